// The standard XML form of the metadata block (the "header" element of the standard XML
// documents). Leaves go through the node helpers, each followed by a line feed; grouping
// elements are appended without whitespace between them.
#include "interchange/metadata/SiteAndDataInformation.h"

#include "interchange/standardxml/StandardXMLTag3D.h"
#include "interchange/xml/XmlElement.h"
#include "interchange/xml/XmlNodeHelpers.h"

#include <pugixml.hpp>

namespace
{

// The type is checked as well as the name because pugixml gives processing instructions and
// declarations a name too. The comparison is exact, case included, and a null node fails it
// because its type is node_null.
bool IsElementNamed(pugi::xml_node node, const std::string& name)
{
    return node.type() == pugi::node_element && name == node.name();
}

} // namespace

// Fills a group that the caller has already appended. The element names come from `tags`, so a
// document has to be read back with the same vocabulary it was written with.
void CInvestigationInformation::WriteXml(CXmlElement& group, const CStandardXMLTag3D& tags) const
{
    XmlAddChildText(group.element, tags.m_project, m_project);
    XmlAddChildText(group.element, tags.m_investigation_name, m_investigationName);
    XmlAddChildText(group.element, tags.m_client, m_client);
    XmlAddChildText(group.element, tags.m_contractor, m_contractor);
    XmlAddChildText(group.element, tags.m_application, m_application);
    XmlAddChildText(group.element, tags.m_site_name, m_site);
}

// `first` is the first child of the group, not the group itself. Each lookup starts again from it,
// so none depends on where the one before it stopped.
void CInvestigationInformation::ReadXml(pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildText(first, tags.m_project, m_project);
    XmlReadChildText(first, tags.m_investigation_name, m_investigationName);
    XmlReadChildText(first, tags.m_client, m_client);
    XmlReadChildText(first, tags.m_contractor, m_contractor);
    XmlReadChildText(first, tags.m_application, m_application);
    XmlReadChildText(first, tags.m_site_name, m_site);
}

void CSiteInformation::WriteXml(CXmlElement& group, const CStandardXMLTag3D& tags) const
{
    // Coordinates go through the double helper: near 100 degrees, neighbouring floats lie about
    // 0.0000076 apart, which is close to a metre on the ground.
    XmlAddChildDouble(group.element, tags.m_location_latitude, m_latitude);
    XmlAddChildDouble(group.element, tags.m_location_longitude, m_longitude);
    XmlAddChildFloat(group.element, tags.m_location_elevation, m_elevation);
    // This name is separate from m_site in the investigation part, which has its own element;
    // nothing here keeps the two equal.
    XmlAddChildText(group.element, tags.m_location_site, m_name);
}

void CSiteInformation::ReadXml(pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildDouble(first, tags.m_location_latitude, m_latitude);
    XmlReadChildDouble(first, tags.m_location_longitude, m_longitude);
    XmlReadChildFloat(first, tags.m_location_elevation, m_elevation);
    XmlReadChildText(first, tags.m_location_site, m_name);
}

void CAcquisitionInformation::WriteXml(CXmlElement& group, const CStandardXMLTag3D& tags) const
{
    XmlAddChildText(group.element, tags.m_operator, m_operator);
    XmlAddChildText(group.element, tags.m_acquisition_date, m_acquisitionDate);
    XmlAddChildText(group.element, tags.m_acquisition_method, m_method);
    XmlAddChildText(group.element, tags.m_instrument, m_instrument);
}

void CAcquisitionInformation::ReadXml(pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildText(first, tags.m_operator, m_operator);
    XmlReadChildText(first, tags.m_acquisition_date, m_acquisitionDate);
    XmlReadChildText(first, tags.m_acquisition_method, m_method);
    XmlReadChildText(first, tags.m_instrument, m_instrument);
}

void CAnalysisInformation::WriteXml(CXmlElement& group, const CStandardXMLTag3D& tags) const
{
    XmlAddChildText(group.element, tags.m_analyst, m_analyst);
    // The acquisition part has an m_method as well; the two stay apart through their tags and
    // their enclosing groups.
    XmlAddChildText(group.element, tags.m_analysis_method, m_method);
    XmlAddChildText(group.element, tags.m_analysys_software, m_software);
}

void CAnalysisInformation::ReadXml(pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildText(first, tags.m_analyst, m_analyst);
    XmlReadChildText(first, tags.m_analysis_method, m_method);
    XmlReadChildText(first, tags.m_analysys_software, m_software);
}

// The section index is not a field of the record, so the caller supplies it. The two leaves come
// first and the nested groups follow them.
void CSurveyInformation::WriteXml(CXmlElement& group, const CStandardXMLTag3D& tags,
                                  int32_t sectionIndex) const
{
    XmlAddChildText(group.element, tags.m_survey_method, m_methodText);
    XmlAddChildInt(group.element, tags.m_survey_section_index, sectionIndex);
    // The new element is held in a named local because WriteXml takes a non-const reference, which
    // a temporary cannot bind to.
    CXmlElement acquisition = group.AppendChild(tags.m_acquisition);
    m_acquisition.WriteXml(acquisition, tags);
    CXmlElement analysis = group.AppendChild(tags.m_analysis);
    m_analysis.WriteXml(analysis, tags);
}

void CSurveyInformation::ReadXml(pugi::xml_node first, const CStandardXMLTag3D& tags, int32_t& sectionIndex)
{
    XmlReadChildText(first, tags.m_survey_method, m_methodText);
    XmlReadChildInt(first, tags.m_survey_section_index, sectionIndex);
    // Has to stay after the read of m_methodText: the call is given only the language number, so
    // anything else it needs must already be in the record.
    FindMethodIndex(tags.m_languageNumber);
    // The groups may stand in either order among the leaves, and other nodes are passed over. A
    // missing group leaves its part untouched, while a repeated one is read again into the same
    // part. A null `first` ends the loop at once.
    for (pugi::xml_node node = first; node; node = node.next_sibling()) {
        if (IsElementNamed(node, tags.m_acquisition))
            m_acquisition.ReadXml(node.first_child(), tags);
        else if (IsElementNamed(node, tags.m_analysis))
            m_analysis.ReadXml(node.first_child(), tags);
    }
}

void CDatabaseInformation::WriteXml(CXmlElement& group, const CStandardXMLTag3D& tags) const
{
    XmlAddChildText(group.element, tags.m_database_name, m_databaseName);
    XmlAddChildText(group.element, tags.m_file_name, m_fileName);
    XmlAddChildText(group.element, tags.m_folder_path, m_folderPath);
    // Zero counts as a real id, so the test is not "greater than 0"; with -1 the document gets no
    // id element.
    if (m_databaseId >= 0)
        XmlAddChildInt(group.element, tags.m_database_id, m_databaseId);
}

void CDatabaseInformation::ReadXml(pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    XmlReadChildText(first, tags.m_database_name, m_databaseName);
    XmlReadChildText(first, tags.m_file_name, m_fileName);
    XmlReadChildText(first, tags.m_folder_path, m_folderPath);
    XmlReadChildInt(first, tags.m_database_id, m_databaseId);
}

// The four groups are appended even when a record has nothing to put in them, always in this
// order.
void CSiteAndDataInformation::WriteXml(CXmlElement& header, const CStandardXMLTag3D& tags) const
{
    CXmlElement investigation = header.AppendChild(tags.m_investigation);
    m_investigation.WriteXml(investigation, tags);
    CXmlElement site = header.AppendChild(tags.m_investigation_site);
    m_site.WriteXml(site, tags);
    CXmlElement survey = header.AppendChild(tags.m_survey);
    m_survey.WriteXml(survey, tags, 0);
    CXmlElement database = header.AppendChild(tags.m_database_information);
    m_database.WriteXml(database, tags);
}

void CSiteAndDataInformation::ReadXml(pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    // Groups are matched by name, so their order in the document is free. Each match passes on the
    // group's first child, which is a null node for an empty element.
    for (pugi::xml_node node = first; node; node = node.next_sibling()) {
        if (IsElementNamed(node, tags.m_investigation)) {
            m_investigation.ReadXml(node.first_child(), tags);
        } else if (IsElementNamed(node, tags.m_investigation_site)) {
            m_site.ReadXml(node.first_child(), tags);
        } else if (IsElementNamed(node, tags.m_survey)) {
            int32_t sectionIndex = 0; // read and dropped
            m_survey.ReadXml(node.first_child(), tags, sectionIndex);
        } else if (IsElementNamed(node, tags.m_database_information)) {
            m_database.ReadXml(node.first_child(), tags);
        }
    }
}
