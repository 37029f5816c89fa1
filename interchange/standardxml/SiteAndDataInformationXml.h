// The standard XML form of the survey metadata block: the "header" element of the standard XML
// documents. A writer appends its part's leaves to the grouping element it is given (an empty
// text writes no leaf); a reader is given the first child node of its grouping element, looks
// each leaf up by name and leaves a field whose leaf is missing or empty as it was. DOM failures
// throw CXmlException.
#pragma once

#include <cstdint>

namespace pugi
{
class xml_node;
}
class CAcquisitionInformation;
class CAnalysisInformation;
class CDatabaseInformation;
class CInvestigationInformation;
class CSiteAndDataInformation;
class CSiteInformation;
class CStandardXMLTag3D;
class CSurveyInformation;
class CXmlElement;

// "investigation": the leaves "project" ... "site_name".
void WriteXml(const CInvestigationInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags);
void ReadXml(CInvestigationInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags);

// "investigation_site": latitude and longitude "%lf", elevation "%f", name.
void WriteXml(const CSiteInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags);
void ReadXml(CSiteInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags);

// "acquisition": operator, date, method and instrument (no further text).
void WriteXml(const CAcquisitionInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags);
void ReadXml(CAcquisitionInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags);

// "analysis": analyst, method and software (no further text).
void WriteXml(const CAnalysisInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags);
void ReadXml(CAnalysisInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags);

// "survey": "survey_method", "survey_section_index", then the "acquisition" and "analysis"
// groups. The method index is not stored: the reader recomputes it from the text with the
// vocabulary's language and hands the section index to the caller.
void WriteXml(const CSurveyInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags,
              int32_t sectionIndex);
void ReadXml(CSurveyInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags,
             int32_t& sectionIndex);

// "database_information": each text only when not empty, the id only when it is 0 or more.
void WriteXml(const CDatabaseInformation& part, CXmlElement& group, const CStandardXMLTag3D& tags);
void ReadXml(CDatabaseInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags);

// The whole block: "investigation", "investigation_site", "survey" (section index 0) and
// "database_information" under `header`. The reader takes the groups in any order (a group met
// twice is read twice) and passes over other nodes; `first` is the first node of the header's
// content.
void WriteXml(const CSiteAndDataInformation& part, CXmlElement& header, const CStandardXMLTag3D& tags);
void ReadXml(CSiteAndDataInformation& part, pugi::xml_node first, const CStandardXMLTag3D& tags);
