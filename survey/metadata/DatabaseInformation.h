// The database record a data set is filed under: database name, id (-1 while there is none),
// file name and folder path. The metadata block stores it.
#pragma once

#include <cstdint>
#include <string>

class CArchive;
class CBinaryReader;
class CBinaryWriter;

class CDatabaseInformation
{
public:
    // Both stored forms: database name, file name, folder path, then the id (int32). Load throws
    // CArchiveException and ReadFile returns false on damaged data, record unchanged.
    void Load(CArchive& ar);
    void Store(CArchive& ar) const;
    bool ReadFile(CBinaryReader& file);
    void WriteFile(CBinaryWriter& file) const;

    std::string m_databaseName;
    int32_t m_databaseId = -1;
    std::string m_fileName;
    std::string m_folderPath;
};
