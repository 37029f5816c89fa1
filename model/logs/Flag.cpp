/*
 * Moves a flag between memory and its two stored forms, the raw record and the archive record.
 * Neither form carries field tags, so each reader must take the fields in exactly the order and
 * width its writer used. Both public readers fill a scratch copy and assign it to the flag only
 * after the whole record has been read, so a failed read leaves the flag unchanged.
 */
#include "model/logs/Flag.h"

#include "foundation/helpers/CountedString.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"

void CFlag::WriteRaw(CBinaryWriter& file) const
{
    file.WriteFloat(m_distance);
    file.WriteFloat(m_elevationFloat);
    WriteFileString(file, m_text);
    file.WriteFloat(m_poleLength);
    file.WriteFloat(m_leaderAngle);
    file.WriteFloat(m_spareValue);
    file.WriteInt32(m_textHeight);
    file.WriteInt32(m_visible);
    file.WriteInt32(m_spareSwitch);
    file.WriteDouble(m_latitude);
    file.WriteDouble(m_longitude);
    file.WriteDouble(m_elevation);
    file.WriteDouble(m_x);
    file.WriteDouble(m_y);
    file.WriteInt32(m_spareNumber);
}

void CFlag::Store(CArchive& archive) const
{
    archive << m_distance << m_elevationFloat;
    archive.WriteString(m_text);
    archive << m_poleLength << m_leaderAngle << m_spareValue << m_textHeight << m_visible << m_spareSwitch;
    archive << m_latitude << m_longitude << static_cast<double>(m_elevationFloat) << m_spareNumber;
}

bool CFlag::ReadRawFields(CBinaryReader& file)
{
    // The chain stops at the first read that fails, leaving the later fields as they were; the
    // caller therefore runs it on a copy.
    return file.ReadFloat(m_distance) && file.ReadFloat(m_elevationFloat) &&
           ReadStringFromFile(&file, m_text) && file.ReadFloat(m_poleLength) &&
           file.ReadFloat(m_leaderAngle) && file.ReadFloat(m_spareValue) && file.ReadInt32(m_textHeight) &&
           file.ReadInt32(m_visible) && file.ReadInt32(m_spareSwitch) && file.ReadDouble(m_latitude) &&
           file.ReadDouble(m_longitude) && file.ReadDouble(m_elevation) && file.ReadDouble(m_x) &&
           file.ReadDouble(m_y) && file.ReadInt32(m_spareNumber);
}

bool CFlag::ReadRaw(CBinaryReader& file, int version)
{
    (void)version;
    const size_t start = file.Position();
    // Starting from a copy of this flag, not a fresh one, carries what the record lacks, such as
    // m_gridI and m_latLonGiven, through the assignment below.
    CFlag read(*this);
    if (!read.ReadRawFields(file)) {
        file.Seek(start);
        return false;
    }
    CFlag::operator=(read);
    return true;
}

void CFlag::LoadFields(CArchive& archive, int version)
{
    archive >> m_distance >> m_elevationFloat;
    m_text = archive.ReadString();
    archive >> m_poleLength >> m_leaderAngle >> m_spareValue >> m_textHeight;
    // A field that the version lacks keeps the value the flag had before the load. Version 20, for
    // instance, reads the two switches here but neither the position nor the spare number.
    if (version > 14)
        archive >> m_visible >> m_spareSwitch;
    if (version > 23) {
        archive >> m_latitude >> m_longitude >> m_elevation;
        m_elevationFloat = static_cast<float>(m_elevation);
    }
    if (version >= 25)
        archive >> m_spareNumber;
}

void CFlag::Load(CArchive& archive, int version)
{
    CFlag read(*this);
    read.LoadFields(archive, version);
    CFlag::operator=(read);
}

int CFlag::Copy(const CFlag& other)
{
    CGPSLocation::Copy(other);
    m_distance = other.m_distance;
    m_elevationFloat = other.m_elevationFloat;
    m_text = other.m_text;
    m_poleLength = other.m_poleLength;
    m_leaderAngle = other.m_leaderAngle;
    m_spareValue = other.m_spareValue;
    m_textHeight = other.m_textHeight;
    m_visible = other.m_visible;
    m_spareSwitch = other.m_spareSwitch;
    m_spareNumber = other.m_spareNumber;
    return 1;
}
