/*
 * Moves a node record between memory and its text, archive and raw forms. Text is parsed and
 * printed here, while the other forms hand the address of the node value to the shared record
 * routines of the base class.
 */
#include "survey/records/NodeLocation.h"

#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

#include <string>

int CNodeLocation::ReadText(CLineReader& file)
{
    std::string line;
    while (file.ReadLine(line)) {
        // Blank lines are passed over, so a result of 0 to 2 comes from a line with content: "1 2"
        // gives 2 and leaves m_value as it was.
        if (line.find_first_not_of(" \t\r\v\f") != std::string::npos)
            return Sscanf(line, "%lf%lf%f", &m_x, &m_y, &m_value);
    }
    return -1;
}

void CNodeLocation::WriteText(CTextWriter& file) const
{
    file.Printf("%f %f %f\n", m_x, m_y, m_value);
}

void CNodeLocation::Load(CArchive& archive, int version, int xyAsFloat)
{
    LoadRecord(archive, version, xyAsFloat, &m_value);
}

int CNodeLocation::ReadRaw(CBinaryReader& file, int version, int xyAsFloat)
{
    return ReadRawRecord(file, version, xyAsFloat, &m_value);
}

void CNodeLocation::Store(CArchive& archive) const
{
    WriteRecord(archive.Writer(), &m_value);
}

void CNodeLocation::WriteRaw(CBinaryWriter& file) const
{
    WriteRecord(file, &m_value);
}

void CNodeLocation::Copy(const CNodeLocation& other)
{
    CLocation::Copy(other);
    m_value = other.m_value;
}
