// The database record a data set is filed under: database name, id (-1 while there is none),
// file name and folder path. The metadata block stores it.
#pragma once

#include <cstdint>
#include <string>

namespace pugi
{
class xml_node;
}
class CStandardXMLTag3D;
class CXmlElement;

class CDatabaseInformation
{
public:
    // Standard XML form ("database_information"): each text only when not empty, the id only when
    // it is 0 or more.
    void WriteXml(CXmlElement& group, const CStandardXMLTag3D& tags) const;
    void ReadXml(pugi::xml_node first, const CStandardXMLTag3D& tags);

    std::string m_databaseName;
    int32_t m_databaseId = -1;
    std::string m_fileName;
    std::string m_folderPath;
};
