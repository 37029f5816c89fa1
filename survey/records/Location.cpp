/*
 * Reads and writes survey points and fills in latitude and longitude from UTM coordinates. The raw
 * and archive forms share one writer and one field reader; they differ in how they treat short
 * data, which raw reading reports through a byte count and archive loading through an exception.
 * Both check the full record size first, so the field reader can work directly on the members.
 */
#include "survey/records/Location.h"

#include "geo/coordinates/GeoTools.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

#include <cmath>
#include <string>

namespace
{

constexpr double kNotSetMetres = 1e7;
// 1e7 metres divided by 0.3048 metres per foot.
constexpr double kNotSetFeet = 32808398.950131234;

bool HasFullForm(int version)
{
    return version >= CLocation::kFullFormVersion;
}

// Bytes of the stored record and of its last field.
size_t RecordSize(int version, int xyAsFloat, bool withValue, size_t& lastField)
{
    // From version 27 with float64 x and y this gives 4 + 40 + 16 = 60 bytes with a last field of
    // 8; a trailing value makes it 64 and 4. An older record with float32 x and y has 8 bytes and
    // a last field of 4.
    const size_t xy = xyAsFloat == 1 ? 4 : 8;
    size_t size = (HasFullForm(version) ? 4 + 5 * 8 : 0) + 2 * xy;
    lastField = xy;
    if (withValue) {
        size += 4;
        lastField = 4;
    }
    return size;
}

// The next line that holds more than blanks, as formatted input skips white space.
bool ReadNonBlankLine(CLineReader& file, std::string& line)
{
    while (file.ReadLine(line)) {
        if (line.find_first_not_of(" \t\r\v\f") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

int CLocation::ReadText(CLineReader& file)
{
    std::string line;
    if (!ReadNonBlankLine(file, line))
        return -1;
    // Only this one line is scanned: a line holding just "12.5" returns 1, sets x and leaves y as
    // it was.
    return Sscanf(line, "%lf%lf", &m_x, &m_y);
}

void CLocation::WriteText(CTextWriter& file) const
{
    file.Printf("%f %f \n", m_x, m_y);
}

void CLocation::Load(CArchive& archive, int version, int xyAsFloat)
{
    LoadRecord(archive, version, xyAsFloat, nullptr);
}

int CLocation::ReadRaw(CBinaryReader& file, int version, int xyAsFloat)
{
    return ReadRawRecord(file, version, xyAsFloat, nullptr);
}

void CLocation::Store(CArchive& archive) const
{
    WriteRecord(archive.Writer(), nullptr);
}

void CLocation::WriteRaw(CBinaryWriter& file) const
{
    WriteRecord(file, nullptr);
}

void CLocation::Copy(const CLocation& other)
{
    m_x = other.m_x;
    m_y = other.m_y;
    m_latitude = other.m_latitude;
    m_longitude = other.m_longitude;
    m_zone = other.m_zone;
    m_easting = other.m_easting;
    m_northing = other.m_northing;
    m_elevation = other.m_elevation;
}

// Writes the full form with float64 x and y whatever version the point was read from, so the
// container must record version 27 or later and no float flag for it to be read back.
void CLocation::WriteRecord(CBinaryWriter& file, const float* value) const
{
    file.WriteInt32(m_zone);
    file.WriteDouble(m_easting);
    file.WriteDouble(m_northing);
    file.WriteDouble(m_latitude);
    file.WriteDouble(m_longitude);
    file.WriteDouble(m_elevation);
    file.WriteDouble(m_x);
    file.WriteDouble(m_y);
    if (value != nullptr)
        file.WriteFloat(*value);
}

void CLocation::ReadFields(CBinaryReader& file, int version, int xyAsFloat, float* value)
{
    // The read results are ignored because both callers have already checked that the whole record
    // is there. For older versions zone, easting, northing, latitude, longitude and elevation keep
    // their previous values.
    if (HasFullForm(version)) {
        file.ReadInt32(m_zone);
        file.ReadDouble(m_easting);
        file.ReadDouble(m_northing);
        file.ReadDouble(m_latitude);
        file.ReadDouble(m_longitude);
        file.ReadDouble(m_elevation);
    }
    if (xyAsFloat == 1) {
        float x = 0.0f, y = 0.0f;
        file.ReadFloat(x);
        file.ReadFloat(y);
        m_x = x;
        m_y = y;
    } else {
        file.ReadDouble(m_x);
        file.ReadDouble(m_y);
    }
    if (value != nullptr)
        file.ReadFloat(*value);
}

int CLocation::ReadRawRecord(CBinaryReader& file, int version, int xyAsFloat, float* value)
{
    size_t lastField = 0;
    const size_t size = RecordSize(version, xyAsFloat, value != nullptr, lastField);
    const size_t remaining = file.Remaining();
    if (remaining < size) {
        // As a file read would: what there was is consumed, the last read delivers its share.
        file.Skip(remaining);
        // With a 60-byte record and 55 bytes left, 52 precede the last field and the result is 3;
        // with 52 or fewer it is 0. Callers detect a short record by comparing the result with the
        // last field's width.
        const size_t beforeLast = size - lastField;
        return remaining > beforeLast ? static_cast<int>(remaining - beforeLast) : 0;
    }
    ReadFields(file, version, xyAsFloat, value);
    return static_cast<int>(lastField);
}

void CLocation::LoadRecord(CArchive& archive, int version, int xyAsFloat, float* value)
{
    size_t lastField = 0;
    CBinaryReader& file = archive.Reader();
    // Tested before the first read, so the exception leaves the archive position as well as the
    // record untouched.
    if (file.Remaining() < RecordSize(version, xyAsFloat, value != nullptr, lastField))
        throw CArchiveException("end of archive data in a location record");
    ReadFields(file, version, xyAsFloat, value);
}

int CLocation::UtmToLatLon(int convert, int /*ignored*/, int zone, int feet)
{
    const double limit = feet == 1 ? kNotSetFeet : kNotSetMetres;
    // This fill happens even when convert is not 1 and the function returns 0.
    if (std::fabs(m_easting) >= limit)
        m_easting = m_x;
    if (std::fabs(m_northing) >= limit)
        m_northing = m_y;
    if (convert != 1)
        return 0;
    // A valid argument replaces the record's own zone for good, even if a later test returns 0.
    if (IsUtmZone(zone))
        m_zone = zone;
    if (!IsUtmZone(m_zone))
        return 0;
    // A coordinate may still be out of range here if x or y was itself beyond the limit. Written
    // as a negated range test so that NaN, which passes the checks above, is rejected too.
    if (!(m_easting > -limit && m_easting < limit) || !(m_northing > -limit && m_northing < limit))
        return 0;
    // x and y as UTM metres; a negative y is the southern distance from the equator as it
    // stands (the UTM forward leaves it so), not a value to shift by the false northing.
    CGeoTools metres(0);
    // The results are passed longitude first, then latitude.
    metres.UtmToLatLon(m_x, m_y, m_zone, m_longitude, m_latitude);
    return 1;
}
