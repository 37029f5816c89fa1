/*
 * Adds one trailing depth to each form of the layer record. The readers call the base's field
 * helpers rather than its public readers, so that layer and depth land in one copy and are
 * committed together.
 */
#include "survey/records/GeologicalDataInformationBoring.h"

#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

void CGeologicalDataInformationBoring::WriteBinary(CBinaryWriter& file) const
{
    WriteFields(file);
    file.WriteFloat(m_depth);
}

void CGeologicalDataInformationBoring::WriteText(CTextWriter& file) const
{
    CGeologicalDataInformation::WriteText(file);
    file.Printf("%f\n", m_depth);
}

void CGeologicalDataInformationBoring::Store(CArchive& archive) const
{
    StoreFields(archive);
    archive << m_depth;
}

bool CGeologicalDataInformationBoring::ReadBinary(CBinaryReader& file)
{
    const size_t start = file.Position();
    CGeologicalDataInformationBoring read(*this);
    // A missing depth also rewinds to the layer's first field, so the reader never stops between
    // the two parts.
    if (!read.ReadFields(file) || !file.ReadFloat(read.m_depth)) {
        file.Seek(start);
        return false;
    }
    *this = std::move(read);
    return true;
}

bool CGeologicalDataInformationBoring::ReadText(CLineReader& file)
{
    CGeologicalDataInformationBoring read(*this);
    std::string line;
    // Four good lines without a fifth still fail, and the record keeps its old layer fields.
    if (!read.ReadTextLines(file) || !ReadTextLine(file, line))
        return false;
    Sscanf(line, "%f", &read.m_depth);
    *this = std::move(read);
    return true;
}

void CGeologicalDataInformationBoring::Load(CArchive& archive)
{
    CGeologicalDataInformationBoring read(*this);
    read.LoadFields(archive);
    archive >> read.m_depth;
    *this = std::move(read);
}

void CGeologicalDataInformationBoring::Copy(const CGeologicalDataInformationBoring& other)
{
    // This is an overload, not an override: passing a plain layer selects the base version, which
    // leaves the depth alone.
    CGeologicalDataInformation::Copy(other);
    m_depth = other.m_depth;
}
