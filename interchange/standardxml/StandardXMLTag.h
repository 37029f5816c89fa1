// The element names of the suite's standard XML format, shared by the suite's programs. Each
// member is named m_ followed by the element name it holds (so m_analysys_software holds
// "analysys_software", spelled as the format spells it). CStandardXMLTag_2010_01 and
// CStandardXMLTag3D add the names of later revisions; only CStandardXMLTag3D is ever built.
#pragma once

#include <cstdint>
#include <string>

// Supplies the element names as plain string members with default initialisers, so that building
// an object is all it takes to get the vocabulary. Saving and opening take a name from the same
// member, which keeps both sides agreed on its spelling. The streaming reader compares names
// exactly and skips what it does not match directly under the root, so an edited string here
// changes the format in both directions. The strings are public and mutable, but the readers and
// writers receive the object by const reference.
class CStandardXMLTag
{
public:
    // Lets an object of a derived vocabulary be deleted through a pointer to this class with the
    // strings it adds released too.
    virtual ~CStandardXMLTag() = default;
    // A fixed text, not derived from m_languageNumber or m_languageName: changing either of those
    // leaves this result as it is, and a derived class has to override it.
    virtual std::string GetLanguage() const { return "ENGLISH"; }

    // 0, English; the metadata readers hand it to CSurveyInformation::FindMethodIndex.
    int32_t m_languageNumber = 0;
    // Holds a value, not an element name, so it falls outside the naming rule above; the element
    // name "language" is in m_language.
    std::string m_languageName = "English";
    // If this stopped matching a document's element, opening would still succeed, with the
    // metadata block left unchanged and no message.
    std::string m_header = "header";
    std::string m_geophysical_sections = "geophysical_sections";
    std::string m_language = "language";
    std::string m_number_of_lines = "number_of_lines";
    std::string m_line = "line";
    std::string m_common_view = "common_view";
    std::string m_investigation = "investigation";
    // Serves twice in a save: as the group under the root and as the leaf inside it that carries
    // the format identifier, giving the path site, database, database.
    std::string m_database = "database";
    std::string m_database_version = "database_version";
    // A group inside the header, unlike m_database, which stands directly under the root.
    std::string m_database_information = "database_information";
    std::string m_database_name = "database_name";
    std::string m_file_name = "file_name";
    std::string m_folder_path = "folder_path";
    std::string m_database_id = "database_id";
    std::string m_scale = "scale";
    std::string m_vertical_horizontal_ratio = "vertical_horizontal_ratio";
    std::string m_section = "section";
    std::string m_physical_property = "physical_property";
    std::string m_unit = "unit";
    std::string m_cell = "cell";
    std::string m_view = "view";
    std::string m_location = "location";
    std::string m_location_type = "location_type";
    std::string m_location_coordinate = "location_coordinate";
    std::string m_location_origin = "location_origin";
    std::string m_location_origin_x = "location_origin_x";
    std::string m_location_origin_y = "location_origin_y";
    std::string m_location_n_node = "location_n_node";
    std::string m_location_node_of_location = "location_node_of_location";
    std::string m_location_i_node = "location_i_node";
    std::string m_location_node_x = "location_node_x";
    std::string m_location_node_y = "location_node_y";
    std::string m_location_latitude = "location_latitude";
    std::string m_location_longitude = "location_longitude";
    std::string m_location_distance = "location_distance";
    std::string m_location_elevation = "location_elevation";
    std::string m_location_site = "location_site";
    std::string m_investigation_site = "investigation_site";
    std::string m_site_information = "site_information";
    std::string m_site_name = "site_name";
    // The "acquisition" and "analysis" groups nest inside this one; placed beside it in the
    // header, they would be passed over.
    std::string m_survey = "survey";
    std::string m_survey_method = "survey_method";
    std::string m_survey_section_index; // filled by CStandardXMLTag_2010_01
    std::string m_acquisition = "acquisition";
    std::string m_operator = "operator";
    std::string m_acquisition_date = "acquisition_date";
    std::string m_acquisition_method = "acquisition_method";
    std::string m_instrument = "instrument";
    std::string m_analysis = "analysis";
    std::string m_analyst = "analyst";
    std::string m_analysis_method = "analysis_method";
    // Respelling this string would leave the software leaf of existing files unmatched, and its
    // field silently as it was.
    std::string m_analysys_software = "analysys_software";
    std::string m_project = "project";
    std::string m_investigation_name = "investigation_name";
    std::string m_client = "client";
    std::string m_contractor = "contractor";
    std::string m_application = "application";
    std::string m_contour = "contour";
    std::string m_n_contour = "n_contour";
    std::string m_contour_boundary = "contour_boundary";
    std::string m_i_contour_boundary = "i_contour_boundary";
    std::string m_r = "r";
    std::string m_g = "g";
    std::string m_b = "b";
    std::string m_boundary_value = "boundary_value";
    std::string m_axis = "axis";
    std::string m_axis_xst = "axis_xst";
    std::string m_axis_xe = "axis_xe";
    std::string m_axis_xi = "axis_xi";
    std::string m_axis_nx = "axis_nx";
    std::string m_axis_yst = "axis_yst";
    std::string m_axis_ye = "axis_ye";
    std::string m_axis_yi = "axis_yi";
    std::string m_axis_ny = "axis_ny";
    std::string m_levee = "levee";
    std::string m_river_name = "river_name";
    std::string m_river_side = "river_side";
    std::string m_levee_location = "levee_location";
    std::string m_distance_post_star = "distance_post_star";
    std::string m_distance_post_star_odd = "distance_post_star_odd";
    std::string m_distance_post_end = "distance_post_end";
    std::string m_distance_post_end_odd = "distance_post_end_odd";
};
