/*
 * Checks both directions of the conversion between the site metadata block and the "header"
 * element of a standard XML document: exact text on the way out, single fields on the way in. Fill
 * supplies a block with known values, HeaderText turns a block into the text of its header, and
 * ReadHeader parses a document with a "site" root and reads its header into a block that may
 * already hold values. Reading leaves a field alone when the header has no usable text for it, so
 * several tests set fields beforehand and look for them afterwards. The method index is the
 * exception, since it follows from the method text.
 */
#include "survey/metadata/SiteAndDataInformation.h"

#include "interchange/standardxml/SiteAndDataInformationXml.h"
#include "interchange/standardxml/StandardXMLTag3D.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElement.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

namespace
{

// The method index 4 disagrees with the method text, for which the reader computes 7, so a test
// can tell whether the index was carried or computed. The coordinates 35.5, -139.25 and 12.5 have
// exact binary forms and fit in six decimals, which lets the tests compare them for equality after
// a round trip.
void Fill(CSiteAndDataInformation& block)
{
    block.m_investigation.m_project = "P";
    block.m_investigation.m_investigationName = "調査";
    block.m_investigation.m_client = "Cl";
    block.m_investigation.m_contractor = "Co";
    block.m_investigation.m_application = "Ap";
    block.m_investigation.m_site = "St";
    block.m_site.m_latitude = 35.5;
    block.m_site.m_longitude = -139.25;
    block.m_site.m_elevation = 12.5f;
    block.m_site.m_name = "Nm";
    block.m_survey.m_methodIndex = 4;
    block.m_survey.m_methodText = "surface_wave_3d";
    block.m_survey.m_acquisition.m_operator = "Op";
    block.m_survey.m_acquisition.m_acquisitionDate = "2020/01/02";
    block.m_survey.m_acquisition.m_furtherText = "Fa";
    block.m_survey.m_acquisition.m_method = "Me";
    block.m_survey.m_acquisition.m_instrument = "In";
    block.m_survey.m_analysis.m_analyst = "An";
    block.m_survey.m_analysis.m_method = "Am";
    block.m_survey.m_analysis.m_software = "Sw";
    block.m_survey.m_analysis.m_furtherText = "Fb";
    block.m_database.m_databaseName = "Db";
    block.m_database.m_databaseId = 77;
    block.m_database.m_fileName = "f.md3";
    block.m_database.m_folderPath = "dir/sub";
}

// Builds the header in a document of its own and prints that one node, so the result holds neither
// an XML declaration nor the root. The document has to outlive the elements, since pugixml nodes
// are handles into the document that owns them.
std::string HeaderText(const CSiteAndDataInformation& block)
{
    CStandardXMLTag3D tags;
    CXmlDocument document;
    CXmlElement root(document, tags.m_site);
    CXmlElement header = root.AppendChild(tags.m_header);
    WriteXml(block, header, tags);
    std::ostringstream text;
    // With format_raw pugixml adds no indentation or line breaks of its own, so a "\n" in the
    // result is text that WriteXml put into the tree.
    header.Node().print(text, "", pugi::format_raw);
    return text.str();
}

// Reads the "header" of a site document text into the block.
void ReadHeader(const std::string& text, CSiteAndDataInformation& block)
{
    // The ASSERT checks need a void function, and a failure returns from this helper alone: the
    // calling test goes on with its block unread.
    CStandardXMLTag3D tags;
    CXmlDocument document;
    document.LoadString(text);
    ASSERT_TRUE(document.LoadError().empty()) << document.LoadError();
    CXmlElement root = document.GetRootElement();
    std::optional<CXmlElement> header = root.FindChild(tags.m_header);
    ASSERT_TRUE(header.has_value());
    // ReadXml gets the header's first child, not the header itself, and goes on from there through
    // the sibling groups. For an empty header this is pugixml's null node.
    ReadXml(block, header->Node().first_child(), tags);
}

// A line break follows each leaf but no group: "</project>" has one, while "</investigation>" runs
// straight into "<investigation_site>". Numbers are written with six decimals, so 12.5 becomes
// "12.500000". The survey_section_index is 0 although the block's method index is 4, and the
// further texts "Fa" and "Fb" appear nowhere.
TEST(SiteAndDataInformationXml, WriteXml_WritesTheFourGroupsInOrder)
{
    CSiteAndDataInformation block;
    Fill(block);
    EXPECT_EQ(HeaderText(block), "<header>"
                                 "<investigation><project>P</project>\n"
                                 "<investigation_name>調査</investigation_name>\n"
                                 "<client>Cl</client>\n<contractor>Co</contractor>\n"
                                 "<application>Ap</application>\n<site_name>St</site_name>\n</investigation>"
                                 "<investigation_site><location_latitude>35.500000</location_latitude>\n"
                                 "<location_longitude>-139.250000</location_longitude>\n"
                                 "<location_elevation>12.500000</location_elevation>\n"
                                 "<location_site>Nm</location_site>\n</investigation_site>"
                                 "<survey><survey_method>surface_wave_3d</survey_method>\n"
                                 "<survey_section_index>0</survey_section_index>\n"
                                 "<acquisition><operator>Op</operator>\n"
                                 "<acquisition_date>2020/01/02</acquisition_date>\n"
                                 "<acquisition_method>Me</acquisition_method>\n"
                                 "<instrument>In</instrument>\n</acquisition>"
                                 "<analysis><analyst>An</analyst>\n<analysis_method>Am</analysis_method>\n"
                                 "<analysys_software>Sw</analysys_software>\n</analysis></survey>"
                                 "<database_information><database_name>Db</database_name>\n"
                                 "<file_name>f.md3</file_name>\n<folder_path>dir/sub</folder_path>\n"
                                 "<database_id>77</database_id>\n</database_information>"
                                 "</header>");
}

TEST(SiteAndDataInformationXml, EmptyTextsAndAMissingIdWriteNoLeaf)
{
    CSiteAndDataInformation block;
    Fill(block);
    // A default database block has empty texts and no id. The group's element is still written,
    // without children, and the id gets no leaf instead of some placeholder number.
    block.m_database = CDatabaseInformation();
    block.m_investigation.m_client = "";
    std::string text = HeaderText(block);
    EXPECT_NE(text.find("<database_information/>"), std::string::npos) << text;
    // The search text stops before the closing bracket, so it would find an empty "<client/>" as
    // well as a filled element.
    EXPECT_EQ(text.find("<client"), std::string::npos) << text;
}

TEST(SiteAndDataInformationXml, RoundTrip_KeepsWhatTheFormCarries)
{
    CSiteAndDataInformation written;
    Fill(written);
    std::string text = "<site>" + HeaderText(written) + "</site>";
    CSiteAndDataInformation read;
    // Set before reading to show that the reader neither clears nor fills these fields: "own" has
    // to survive although the written block held "Fa" in the same place.
    read.m_survey.m_acquisition.m_furtherText = "own";
    read.m_job.m_office = "own office";
    ReadHeader(text, read);
    EXPECT_EQ(read.m_investigation.m_investigationName, "調査");
    EXPECT_EQ(read.m_investigation.m_site, "St");
    EXPECT_EQ(read.m_site.m_latitude, 35.5);
    EXPECT_EQ(read.m_site.m_longitude, -139.25);
    EXPECT_EQ(read.m_site.m_elevation, 12.5f);
    EXPECT_EQ(read.m_site.m_name, "Nm");
    EXPECT_EQ(read.m_survey.m_methodText, "surface_wave_3d");
    // The index is recomputed from the text: the 3D method, not the writer's stale 2D index.
    EXPECT_EQ(read.m_survey.m_methodIndex, 7);
    EXPECT_EQ(read.m_survey.m_acquisition.m_operator, "Op");
    EXPECT_EQ(read.m_survey.m_acquisition.m_instrument, "In");
    EXPECT_EQ(read.m_survey.m_analysis.m_software, "Sw");
    EXPECT_EQ(read.m_database.m_folderPath, "dir/sub");
    EXPECT_EQ(read.m_database.m_databaseId, 77);
    // Not carried by the form.
    EXPECT_EQ(read.m_survey.m_acquisition.m_furtherText, "own");
    EXPECT_EQ(read.m_job.m_office, "own office");
}

// Groups and leaves come in another order than the writer's, with white space between them and a
// database element beside the header. The "project" inside the unknown group must not reach the
// block, so a leaf counts just within the group it belongs to.
TEST(SiteAndDataInformationXml, ReadXml_TakesGroupsInAnyOrderAndIndented)
{
    const std::string text = R"(<?xml version="1.0"?>
<site>
  <database><database>ANY.OTHER.FORMAT</database></database>
  <header>
    <unknown><project>not this</project></unknown>
    <survey>
      <survey_section_index>5</survey_section_index>
      <analysis><analyst>A2</analyst></analysis>
      <survey_method>RESISTIVITY3D</survey_method>
      <acquisition>
        <instrument>I2</instrument>
        <operator>O2</operator>
      </acquisition>
    </survey>
    <investigation>
      <site_name>S2</site_name>
      <project>P2</project>
    </investigation>
    <database_information><database_id>12</database_id></database_information>
    <investigation_site><location_elevation> 3.5</location_elevation></investigation_site>
    <investigation><client>C2</client></investigation>
  </header>
</site>)";
    CSiteAndDataInformation block;
    // Index 1 is there to be overwritten. RESISTIVITY3D gives 6, and neither this 1 nor the
    // document's survey_section_index of 5 may be what remains.
    block.m_survey.m_methodIndex = 1;
    block.m_investigation.m_contractor = "kept";
    ReadHeader(text, block);
    EXPECT_EQ(block.m_survey.m_methodText, "RESISTIVITY3D");
    EXPECT_EQ(block.m_survey.m_methodIndex, 6);
    EXPECT_EQ(block.m_survey.m_analysis.m_analyst, "A2");
    EXPECT_EQ(block.m_survey.m_acquisition.m_operator, "O2");
    EXPECT_EQ(block.m_survey.m_acquisition.m_instrument, "I2");
    EXPECT_EQ(block.m_investigation.m_project, "P2");
    EXPECT_EQ(block.m_investigation.m_site, "S2");
    EXPECT_EQ(block.m_investigation.m_client, "C2"); // the second group is read too
    EXPECT_EQ(block.m_investigation.m_contractor, "kept");
    EXPECT_EQ(block.m_database.m_databaseId, 12);
    // The blank before the number in " 3.5" does not keep it from being read.
    EXPECT_EQ(block.m_site.m_elevation, 3.5f);
    // The site group came without a latitude, so the field still holds the -1000 that a new block
    // starts with.
    EXPECT_EQ(block.m_site.m_latitude, -1000.0);
}

// An element without text and a text that is not a number both count as absent: "north" leaves
// 35.5, and the empty location_site leaves "Nm".
TEST(SiteAndDataInformationXml, ReadXml_EmptyGroupsAndBadNumbersLeaveTheFields)
{
    CSiteAndDataInformation block;
    Fill(block);
    ReadHeader("<site><header><database_information/><investigation_site>"
               "<location_latitude>north</location_latitude><location_site/></investigation_site>"
               "<survey><survey_method/></survey></header></site>",
               block);
    EXPECT_EQ(block.m_database.m_databaseName, "Db");
    EXPECT_EQ(block.m_database.m_databaseId, 77);
    EXPECT_EQ(block.m_site.m_latitude, 35.5);
    EXPECT_EQ(block.m_site.m_name, "Nm");
    EXPECT_EQ(block.m_survey.m_methodText, "surface_wave_3d");
    // The index moves from 4 to 7 even though survey_method is empty, because it is computed from
    // the text the block holds after reading, here the kept "surface_wave_3d".
    EXPECT_EQ(block.m_survey.m_methodIndex, 7);
}

} // namespace
