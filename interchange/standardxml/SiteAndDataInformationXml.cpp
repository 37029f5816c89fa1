// The standard XML form of the metadata block (the "header" element of the standard XML
// documents). Leaves go through the node helpers, each followed by a line feed; grouping
// elements are appended without whitespace between them.
#include "interchange/standardxml/SiteAndDataInformationXml.h"

#include "survey/metadata/SiteAndDataInformation.h"

#include "interchange/standardxml/StandardXMLTag3D.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlNodeHelpers.h"

#include <pugixml.hpp>

namespace
{

bool IsElementNamed(pugi::xml_node node, const std::string& name)
{
    return node.type() == pugi::node_element && name == node.name();
}

} // namespace

void WriteXml(const CInvestigationInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    XmlAddChildText(group.element, tags.m_project, part.m_project);
    XmlAddChildText(group.element, tags.m_investigation_name, part.m_investigationName);
    XmlAddChildText(group.element, tags.m_client, part.m_client);
    XmlAddChildText(group.element, tags.m_contractor, part.m_contractor);
    XmlAddChildText(group.element, tags.m_application, part.m_application);
    XmlAddChildText(group.element, tags.m_site_name, part.m_site);
}

void ReadXml(CInvestigationInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildText(first, tags.m_project, part.m_project);
    XmlReadChildText(first, tags.m_investigation_name, part.m_investigationName);
    XmlReadChildText(first, tags.m_client, part.m_client);
    XmlReadChildText(first, tags.m_contractor, part.m_contractor);
    XmlReadChildText(first, tags.m_application, part.m_application);
    XmlReadChildText(first, tags.m_site_name, part.m_site);
}

void WriteXml(const CSiteInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    XmlAddChildDouble(group.element, tags.m_location_latitude, part.m_latitude);
    XmlAddChildDouble(group.element, tags.m_location_longitude, part.m_longitude);
    XmlAddChildFloat(group.element, tags.m_location_elevation, part.m_elevation);
    XmlAddChildText(group.element, tags.m_location_site, part.m_name);
}

void ReadXml(CSiteInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildDouble(first, tags.m_location_latitude, part.m_latitude);
    XmlReadChildDouble(first, tags.m_location_longitude, part.m_longitude);
    XmlReadChildFloat(first, tags.m_location_elevation, part.m_elevation);
    XmlReadChildText(first, tags.m_location_site, part.m_name);
}

void WriteXml(const CAcquisitionInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    XmlAddChildText(group.element, tags.m_operator, part.m_operator);
    XmlAddChildText(group.element, tags.m_acquisition_date, part.m_acquisitionDate);
    XmlAddChildText(group.element, tags.m_acquisition_method, part.m_method);
    XmlAddChildText(group.element, tags.m_instrument, part.m_instrument);
}

void ReadXml(CAcquisitionInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildText(first, tags.m_operator, part.m_operator);
    XmlReadChildText(first, tags.m_acquisition_date, part.m_acquisitionDate);
    XmlReadChildText(first, tags.m_acquisition_method, part.m_method);
    XmlReadChildText(first, tags.m_instrument, part.m_instrument);
}

void WriteXml(const CAnalysisInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    XmlAddChildText(group.element, tags.m_analyst, part.m_analyst);
    XmlAddChildText(group.element, tags.m_analysis_method, part.m_method);
    XmlAddChildText(group.element, tags.m_analysys_software, part.m_software);
}

void ReadXml(CAnalysisInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildText(first, tags.m_analyst, part.m_analyst);
    XmlReadChildText(first, tags.m_analysis_method, part.m_method);
    XmlReadChildText(first, tags.m_analysys_software, part.m_software);
}

void WriteXml(const CSurveyInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags,
              int32_t sectionIndex)
{
    XmlAddChildText(group.element, tags.m_survey_method, part.m_methodText);
    XmlAddChildInt(group.element, tags.m_survey_section_index, sectionIndex);
    CXmlElement acquisition = group.AppendChild(tags.m_acquisition);
    WriteXml(part.m_acquisition, acquisition, tags);
    CXmlElement analysis = group.AppendChild(tags.m_analysis);
    WriteXml(part.m_analysis, analysis, tags);
}

void ReadXml(CSurveyInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags,
             int32_t& sectionIndex)
{
    XmlReadChildText(first, tags.m_survey_method, part.m_methodText);
    XmlReadChildInt(first, tags.m_survey_section_index, sectionIndex);
    part.FindMethodIndex(tags.m_languageNumber);
    for (pugi::xml_node node = first; node; node = node.next_sibling()) {
        if (IsElementNamed(node, tags.m_acquisition))
            ReadXml(part.m_acquisition, node.first_child(), tags);
        else if (IsElementNamed(node, tags.m_analysis))
            ReadXml(part.m_analysis, node.first_child(), tags);
    }
}

void WriteXml(const CDatabaseInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    XmlAddChildText(group.element, tags.m_database_name, part.m_databaseName);
    XmlAddChildText(group.element, tags.m_file_name, part.m_fileName);
    XmlAddChildText(group.element, tags.m_folder_path, part.m_folderPath);
    if (part.m_databaseId >= 0)
        XmlAddChildInt(group.element, tags.m_database_id, part.m_databaseId);
}

void ReadXml(CDatabaseInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildText(first, tags.m_database_name, part.m_databaseName);
    XmlReadChildText(first, tags.m_file_name, part.m_fileName);
    XmlReadChildText(first, tags.m_folder_path, part.m_folderPath);
    XmlReadChildInt(first, tags.m_database_id, part.m_databaseId);
}

void WriteXml(const CSiteAndDataInformation& part, CXmlElement& header, const CStandardXMLTag3D& tags)
{
    CXmlElement investigation = header.AppendChild(tags.m_investigation);
    WriteXml(part.m_investigation, investigation, tags);
    CXmlElement site = header.AppendChild(tags.m_investigation_site);
    WriteXml(part.m_site, site, tags);
    CXmlElement survey = header.AppendChild(tags.m_survey);
    WriteXml(part.m_survey, survey, tags, 0);
    CXmlElement database = header.AppendChild(tags.m_database_information);
    WriteXml(part.m_database, database, tags);
}

void ReadXml(CSiteAndDataInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    for (pugi::xml_node node = first; node; node = node.next_sibling()) {
        if (IsElementNamed(node, tags.m_investigation)) {
            ReadXml(part.m_investigation, node.first_child(), tags);
        } else if (IsElementNamed(node, tags.m_investigation_site)) {
            ReadXml(part.m_site, node.first_child(), tags);
        } else if (IsElementNamed(node, tags.m_survey)) {
            int32_t sectionIndex = 0; // read and dropped
            ReadXml(part.m_survey, node.first_child(), tags, sectionIndex);
        } else if (IsElementNamed(node, tags.m_database_information)) {
            ReadXml(part.m_database, node.first_child(), tags);
        }
    }
}
