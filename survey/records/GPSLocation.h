// The position part of a .geo section's flag objects: five doubles (elevation, latitude and
// longitude in degrees, plane x as easting and y as northing), all 0 when new.
#pragma once

class CGPSLocation
{
public:
    virtual ~CGPSLocation() = default;
    // Copies all five; 1.
    virtual int Copy(const CGPSLocation& other)
    {
        m_elevation = other.m_elevation;
        m_latitude = other.m_latitude;
        m_longitude = other.m_longitude;
        m_x = other.m_x;
        m_y = other.m_y;
        return 1;
    }

    double m_elevation = 0.0;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    double m_x = 0.0;
    double m_y = 0.0;
};
