// The 19-zone Japanese plane-rectangular system: transverse Mercator at scale 0.9999 about each
// zone's origin, no false origin, X northward and Y eastward in metres (X before Y throughout).
//
// The general conversions use the WGS84 ellipsoid with b = 6356752.314245 m and a meridian arc
// series to e^16; the inverse finds the footpoint latitude by iteration (to 1e-10 radian, at most
// kMaxFootpointRounds rounds, stopping early on a non-finite value). LatLonToXYBessel is the
// zone-IX conversion on the Bessel ellipsoid alone. The series is accurate to about a millimetre
// within the zone's own area (some 150 km of its origin).
//
// A zone outside 1..19 (or a nearest zone of 0) converts nothing and leaves the outputs as they
// were. LatLonToXY and XYToLatLon write their intermediate values as trace lines to standard
// output when QUELLION_TRACE is 1 (platform/StdoutTrace.h); the lines are buffered per thread and
// reach stdout when the buffer fills, at FlushPlaneRectangularTrace() and when the thread ends.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kPlaneRectangularZones = 19;

class CPlaneRectangular
{
public:
    static constexpr int kMaxFootpointRounds = 50;

    CPlaneRectangular();

    // Origin of the zone in radians; false, with nothing written, for a zone outside 1..19.
    bool GetZoneOrigin(int zone, double& latitude, double& longitude) const;
    // Meridian arc length from the equator (metres).
    double MeridianArc(double latitude) const;
    // Degrees in, metres out. 1; 0 for a zone outside 1..19.
    int LatLonToXY(int zone, double latitude, double longitude, double& x, double& y) const;
    // Metres in, degrees out. 1; 0 for a zone outside 1..19.
    int XYToLatLon(int zone, double x, double y, double& latitude, double& longitude) const;
    // The zone whose origin lies nearest in UTM distance among those in the point's UTM zone (the
    // lower number on a tie); zone 0 when there is none. 1 when converted, else 0.
    int LatLonToXYNearestZone(double latitude, double longitude, int& zone, double& x, double& y) const;
    // Radians on the Bessel ellipsoid in, zone IX metres out.
    void LatLonToXYBessel(double latitude, double longitude, double& x, double& y) const;

    // Zone table, index zone - 1.
    std::array<int32_t, kPlaneRectangularZones> m_latitudeDegrees{};
    std::array<int32_t, kPlaneRectangularZones> m_longitudeDegrees{};
    std::array<int32_t, kPlaneRectangularZones> m_longitudeMinutes{};
    std::array<double, kPlaneRectangularZones> m_originLatitude{};  // degrees
    std::array<double, kPlaneRectangularZones> m_originLongitude{}; // degrees
};

// Hands the calling thread's buffered trace lines to standard output.
void FlushPlaneRectangularTrace();
