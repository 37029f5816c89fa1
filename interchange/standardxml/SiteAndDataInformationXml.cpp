// The standard XML form of the metadata block (the "header" element of the standard XML
// documents). Leaves go through the node helpers, each followed by a line feed; grouping
// elements are appended without whitespace between them.
#include "interchange/standardxml/SiteAndDataInformationXml.h"

#include "survey/metadata/SiteAndDataInformation.h"

#include "interchange/standardxml/StandardXMLTag3D.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlNodeHelpers.h"

#include <pugixml.hpp>

#include <string>
#include <type_traits>
#include <variant>

namespace
{

// Declarations and processing instructions have names in pugixml, so a name match alone would not
// prove that the node is an element.
bool IsElementNamed(pugi::xml_node node, const std::string& name)
{
    return node.type() == pugi::node_element && name == node.name();
}

// One leaf of a record: its element name in the vocabulary and the field it holds, whose type
// picks the number text ("%d", "%f", "%lf") or plain text.
template <typename R> struct Leaf {
    // A pointer to a member rather than a text: the tables stay constant, and the actual name is
    // looked up in whichever vocabulary object the call passes.
    std::string CStandardXMLTag3D::*tag;
    // Each alternative is a distinct pointer type, so a table entry selects exactly one from the
    // field's declared type. A new type needs an alternative here and a branch in both visitors,
    // because their last `else` sends whatever is left to the int helper.
    std::variant<std::string R::*, double R::*, float R::*, int32_t R::*> field;
};

// N is deduced from the array, so a table can grow without a count to update. Table order is the
// order of the elements in the document.
template <typename R, size_t N>
void WriteLeaves(const R& part, const Leaf<R> (&leaves)[N], CXmlElement& group, const CStandardXMLTag3D& tags)
{
    for (const Leaf<R>& leaf : leaves) {
        const std::string& name = tags.*leaf.tag;
        // The visitor is compiled once for each alternative of the variant, even those a given
        // table never uses. For m_latitude held as a double, `field` is a `double
        // CSiteInformation::*`, T becomes double and XmlAddChildDouble is called.
        std::visit(
            [&](auto field) {
                // decltype gives a reference to const here; without decay_t none of the type tests
                // below would match and each field would fall to the int branch.
                const auto& value = part.*field;
                using T = std::decay_t<decltype(value)>;
                // The branches must be `if constexpr`: with a plain `if`, each helper call would
                // have to compile for each field type, for instance a string handed to
                // XmlAddChildInt.
                if constexpr (std::is_same_v<T, std::string>)
                    XmlAddChildText(group.Node(), name, value);
                else if constexpr (std::is_same_v<T, double>)
                    XmlAddChildDouble(group.Node(), name, value);
                else if constexpr (std::is_same_v<T, float>)
                    XmlAddChildFloat(group.Node(), name, value);
                else
                    XmlAddChildInt(group.Node(), name, value);
            },
            leaf.field);
    }
}

// The counterpart of WriteLeaves, working from the same table. Each lookup starts from the same
// `first`, so the table order does not have to match the document.
template <typename R, size_t N>
void ReadLeaves(R& part, const Leaf<R> (&leaves)[N], pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    for (const Leaf<R>& leaf : leaves) {
        const std::string& name = tags.*leaf.tag;
        std::visit(
            [&](auto field) {
                // A non-const reference into the record, so the helper stores straight into the
                // field.
                auto& value = part.*field;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>)
                    XmlReadChildText(first, name, value);
                else if constexpr (std::is_same_v<T, double>)
                    XmlReadChildDouble(first, name, value);
                else if constexpr (std::is_same_v<T, float>)
                    XmlReadChildFloat(first, name, value);
                else
                    XmlReadChildInt(first, name, value);
            },
            leaf.field);
    }
}

using T3 = CStandardXMLTag3D;

// One table serves both directions: a line added here is written and read alike, and the element
// name cannot differ between the two.
const Leaf<CInvestigationInformation> kInvestigationLeaves[] = {
    {&T3::m_project, &CInvestigationInformation::m_project},
    {&T3::m_investigation_name, &CInvestigationInformation::m_investigationName},
    {&T3::m_client, &CInvestigationInformation::m_client},
    {&T3::m_contractor, &CInvestigationInformation::m_contractor},
    {&T3::m_application, &CInvestigationInformation::m_application},
    {&T3::m_site_name, &CInvestigationInformation::m_site},
};

// The table does not state number formats; they follow from the field types. Changing a field
// between float and double in the record switches its helper without an edit here.
const Leaf<CSiteInformation> kSiteLeaves[] = {
    {&T3::m_location_latitude, &CSiteInformation::m_latitude},
    {&T3::m_location_longitude, &CSiteInformation::m_longitude},
    {&T3::m_location_elevation, &CSiteInformation::m_elevation},
    {&T3::m_location_site, &CSiteInformation::m_name},
};

const Leaf<CAcquisitionInformation> kAcquisitionLeaves[] = {
    {&T3::m_operator, &CAcquisitionInformation::m_operator},
    {&T3::m_acquisition_date, &CAcquisitionInformation::m_acquisitionDate},
    {&T3::m_acquisition_method, &CAcquisitionInformation::m_method},
    {&T3::m_instrument, &CAcquisitionInformation::m_instrument},
};

// The acquisition record has an m_method too. Leaf is typed by record, so an entry pointing into
// the wrong one does not compile.
const Leaf<CAnalysisInformation> kAnalysisLeaves[] = {
    {&T3::m_analyst, &CAnalysisInformation::m_analyst},
    {&T3::m_analysis_method, &CAnalysisInformation::m_method},
    {&T3::m_analysys_software, &CAnalysisInformation::m_software},
};

// The id is written only once the record has one, so it stands apart from the table.
const Leaf<CDatabaseInformation> kDatabaseLeaves[] = {
    {&T3::m_database_name, &CDatabaseInformation::m_databaseName},
    {&T3::m_file_name, &CDatabaseInformation::m_fileName},
    {&T3::m_folder_path, &CDatabaseInformation::m_folderPath},
};

} // namespace

// The overloads differ by record type, and each ties its record to a table. The caller has already
// appended `group`.
void WriteXml(const CInvestigationInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    WriteLeaves(part, kInvestigationLeaves, group, tags);
}

// Expects the first child of the group, not the group itself.
void ReadXml(CInvestigationInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    ReadLeaves(part, kInvestigationLeaves, first, tags);
}

void WriteXml(const CSiteInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    WriteLeaves(part, kSiteLeaves, group, tags);
}

void ReadXml(CSiteInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    ReadLeaves(part, kSiteLeaves, first, tags);
}

void WriteXml(const CAcquisitionInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    WriteLeaves(part, kAcquisitionLeaves, group, tags);
}

void ReadXml(CAcquisitionInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    ReadLeaves(part, kAcquisitionLeaves, first, tags);
}

void WriteXml(const CAnalysisInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    WriteLeaves(part, kAnalysisLeaves, group, tags);
}

void ReadXml(CAnalysisInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    ReadLeaves(part, kAnalysisLeaves, first, tags);
}

// Written by hand rather than from a table, since the section index comes from the caller and the
// nested parts need groups of their own.
void WriteXml(const CSurveyInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags,
              int32_t sectionIndex)
{
    XmlAddChildText(group.Node(), tags.m_survey_method, part.m_methodText);
    XmlAddChildInt(group.Node(), tags.m_survey_section_index, sectionIndex);
    // The named local is needed because WriteXml takes the group by non-const reference.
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
    // Stays after the method text is read, since the call receives only the language number and
    // finds the rest in the record.
    part.FindMethodIndex(tags.m_languageNumber);
    // Repeated groups are read into the same part one after another; an absent one leaves its part
    // as it was.
    for (pugi::xml_node node = first; node; node = node.next_sibling()) {
        if (IsElementNamed(node, tags.m_acquisition))
            ReadXml(part.m_acquisition, node.first_child(), tags);
        else if (IsElementNamed(node, tags.m_analysis))
            ReadXml(part.m_analysis, node.first_child(), tags);
    }
}

void WriteXml(const CDatabaseInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags)
{
    WriteLeaves(part, kDatabaseLeaves, group, tags);
    // The tables have no conditions, so the id is handled here and comes after the text leaves. An
    // id of 0 is written, -1 is not.
    if (part.m_databaseId >= 0)
        XmlAddChildInt(group.Node(), tags.m_database_id, part.m_databaseId);
}

void ReadXml(CDatabaseInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    ReadLeaves(part, kDatabaseLeaves, first, tags);
    // No condition is needed on this side; a record without an id simply has no such element in
    // its document.
    XmlReadChildInt(first, tags.m_database_id, part.m_databaseId);
}

void WriteXml(const CSiteAndDataInformation& part, CXmlElement& header, const CStandardXMLTag3D& tags)
{
    CXmlElement investigation = header.AppendChild(tags.m_investigation);
    WriteXml(part.m_investigation, investigation, tags);
    CXmlElement site = header.AppendChild(tags.m_investigation_site);
    WriteXml(part.m_site, site, tags);
    CXmlElement survey = header.AppendChild(tags.m_survey);
    // The block for the whole data set uses the fixed section index 0, which the matching read
    // discards.
    WriteXml(part.m_survey, survey, tags, 0);
    CXmlElement database = header.AppendChild(tags.m_database_information);
    WriteXml(part.m_database, database, tags);
}

void ReadXml(CSiteAndDataInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags)
{
    // Elements with other names are ignored and groups may come in any order. Records whose group
    // is absent keep the values they had before the call, so reading into a used object mixes old
    // and new.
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
