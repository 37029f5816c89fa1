/*
 * Reads and writes a database record in two forms with the same field order. Each reader fills a
 * fresh record and replaces the current one only when every field has been read.
 */
#include "survey/metadata/DatabaseInformation.h"

#include "foundation/helpers/CountedString.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"

void CDatabaseInformation::Load(CArchive& ar)
{
    CDatabaseInformation read;
    // The id is declared second in the class but stored last, so follow this order, not the
    // declaration.
    ar >> read.m_databaseName >> read.m_fileName >> read.m_folderPath >> read.m_databaseId;
    *this = std::move(read);
}

void CDatabaseInformation::Store(CArchive& ar) const
{
    ar << m_databaseName << m_fileName << m_folderPath << m_databaseId;
}

bool CDatabaseInformation::ReadFile(CBinaryReader& file)
{
    CDatabaseInformation read;
    if (!ReadStringFromFile(&file, read.m_databaseName) || !ReadStringFromFile(&file, read.m_fileName) ||
        !ReadStringFromFile(&file, read.m_folderPath) || !file.ReadInt32(read.m_databaseId))
        return false;
    *this = std::move(read);
    return true;
}

void CDatabaseInformation::WriteFile(CBinaryWriter& file) const
{
    WriteFileString(file, m_databaseName);
    WriteFileString(file, m_fileName);
    WriteFileString(file, m_folderPath);
    file.WriteInt32(m_databaseId);
}
