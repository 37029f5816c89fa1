// A marker standing at one point of a 2D section: its position along the section (distance) and
// in elevation, its geographic position (the CGPSLocation part: elevation, latitude, longitude,
// plane x and y), a label and the drawing settings of its pole, slanted leader and label
// (lengths in millimetres, heights in drawing units of 0.1 mm, the angle in degrees).
//
// Raw record (model file, 80 + n bytes): distance, elevation (float32); the label as a counted
// UTF-16LE string of n bytes; pole length, leader angle, spare value (float32); text height,
// visible, spare switch (int32); latitude, longitude, precise elevation, x, y (float64); spare
// number (int32). Archive record (.geo sections): the same without x and y, the float elevation
// widened in place of the precise one, read through the section block's version gates.
#pragma once

#include "model/logs/StrovikDrawingObject.h"
#include "survey/records/GPSLocation.h"

#include <cstdint>
#include <string>

class CFlag : public CStrovikDrawingObject, public CGPSLocation
{
public:
    void WriteRaw(CBinaryWriter& file) const override;
    void Store(CArchive& archive) const override;
    // There is one raw layout; the version is not looked at.
    bool ReadRaw(CBinaryReader& file, int version) override;
    // Versions above 14 add visible and the spare switch, above 23 the geographic position
    // (the float elevation then follows the precise one), from 25 the spare number.
    void Load(CArchive& archive, int version) override;
    using CGPSLocation::Copy;
    // Every stored field (x and y included); not the grid column nor the "given" flags. 1.
    virtual int Copy(const CFlag& other);

    float m_distance = 0.0f;
    float m_elevationFloat = 0.0f; // the float copy of m_elevation after a load
    // The grid column of a log placed in the grid model (CGridModel::SetLogLocation); -1 until
    // then. Neither stored nor copied.
    int32_t m_gridI = -1;
    int32_t m_gridJ = -1;
    // Set by an import that read a latitude and longitude, or x and y. Not stored.
    int32_t m_latLonGiven = 0;
    int32_t m_xyGiven = 0;
    std::string m_text;
    float m_poleLength = 2.0f;
    float m_leaderAngle = 30.0f;
    float m_spareValue = -10000.0f;
    int32_t m_textHeight = 40;
    int32_t m_visible = 1;
    int32_t m_spareSwitch = 1;
    int32_t m_spareNumber = 0;

protected:
    bool ReadRawFields(CBinaryReader& file);
    void LoadFields(CArchive& archive, int version);
};
