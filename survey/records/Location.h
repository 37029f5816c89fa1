// One survey point in three coordinate systems at once: model x/y (also the UTM easting/northing
// where the model is laid out in UTM), latitude/longitude in degrees and UTM zone/easting/
// northing in metres, plus an elevation.
//
// "Not set" values: latitude outside [-90, 90], longitude outside [-180, 180], a zone outside
// 1..60, an easting or northing at or beyond +-1e7.
//
// Forms, written and read by the containers that hold the records (each passes its own file
// version): a text form, and a binary form that the raw file and the archive share byte for byte
// (little-endian zone int32, easting, northing, latitude, longitude, elevation float64, then x
// and y; a reader of version 26 or older takes x and y alone, a flag makes them float32). The
// trailing value and distance words are carried by CNodeLocation's forms only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

class CArchive;
class CBinaryReader;
class CBinaryWriter;
class CLineReader;
class CTextWriter;

class CLocation
{
public:
    // The first container version whose records carry zone, easting ... elevation.
    static constexpr int kFullFormVersion = 27;

    virtual ~CLocation() = default;

    // One line "%lf%lf" into x and y (blank lines skipped): the number of fields read, or -1 when
    // the text ended first.
    virtual int ReadText(CLineReader& file);
    // Throws CArchiveException, with the record unchanged, when the data ends inside it.
    virtual void Load(CArchive& archive, int version, int xyAsFloat);
    // The byte count of the record's last field as read: its width, or less when the data ended
    // inside the record (the record then unchanged and the rest of the data consumed).
    virtual int ReadRaw(CBinaryReader& file, int version, int xyAsFloat);
    // "%f %f \n" with x and y.
    virtual void WriteText(CTextWriter& file) const;
    virtual void Store(CArchive& archive) const;
    virtual void WriteRaw(CBinaryWriter& file) const;
    // Coordinates and elevation; neither trailing word.
    virtual void Copy(const CLocation& other);

    // Fills a not-set easting or northing from x or y; then, when convert is 1, computes latitude
    // and longitude from x and y taken as UTM metres in `zone` (1..60), or in the record's zone
    // when `zone` is not one. 1 when they were computed, else 0. The feet flag (1) only moves the
    // not-set limit to the same distance in feet.
    int UtmToLatLon(int convert, int ignored, int zone, int feet);

    // A flag point's integer (shared-memory import) shares the word of a node's value.
    int32_t ValueWord() const { return std::bit_cast<int32_t>(m_value); }
    void SetValueWord(int32_t word) { m_value = std::bit_cast<float>(word); }

    double m_x = 0.0;
    double m_y = 0.0;
    double m_latitude = 1000.0;
    double m_longitude = 1000.0;
    int32_t m_zone = -1;
    double m_easting = -1e7;
    double m_northing = -1e7;
    double m_elevation = 0.0;
    float m_value = 0.0f;
    float m_distance = 0.0f; // position of a node along its survey line

protected:
    // The binary form with, when `value` is given, the float32 value after it.
    void WriteRecord(CBinaryWriter& file, const float* value) const;
    int ReadRawRecord(CBinaryReader& file, int version, int xyAsFloat, float* value);
    void LoadRecord(CArchive& archive, int version, int xyAsFloat, float* value);

private:
    // Reads the record from a reader known to hold all of it.
    void ReadFields(CBinaryReader& file, int version, int xyAsFloat, float* value);
};
