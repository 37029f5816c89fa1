// The database record a data set is filed under: database name, id (-1 while there is none),
// file name and folder path. The metadata block stores it.
#pragma once

#include <cstdint>
#include <string>

class CDatabaseInformation
{
public:
    std::string m_databaseName;
    int32_t m_databaseId = -1;
    std::string m_fileName;
    std::string m_folderPath;
};
