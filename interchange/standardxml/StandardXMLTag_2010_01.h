// The element names that the 2010-01 revision of the standard XML format added (2D section
// grids, node and element definitions, contours). m_contour2010 holds the revision's own
// "contour", a second member of that name.
#pragma once

#include "interchange/standardxml/StandardXMLTag.h"

#include <string>

// Extends the base vocabulary with further names in the same form and completes the one base name
// that has no initialiser. CStandardXMLTag3D derives from it in turn, so a save or open of a 3D
// model carries the names of all three classes in one object. A member added here must not repeat
// a base member's name, since it would hide that one from code that uses the derived type.
class CStandardXMLTag_2010_01 : public CStandardXMLTag
{
public:
    // Assigned in the body because a constructor's initialiser list cannot name a base class's
    // member. The base is already built by then, so nothing overwrites the value afterwards.
    CStandardXMLTag_2010_01() { m_survey_section_index = "survey_section_index"; }

    std::string m_TRUE = "TRUE";
    std::string m_FALSE = "FALSE";
    // Separate from the base's m_survey_section_index, which names the leaf in the "survey" group.
    std::string m_section_index = "section_index";
    std::string m_section_format = "section_format";
    std::string m_data_method = "data_method";
    std::string m_data_area = "data_area";
    std::string m_section_grid = "section_grid";
    std::string m_grid_nx = "grid_nx";
    std::string m_grid_nz = "grid_nz";
    std::string m_ELEMENT = "ELEMENT";
    std::string m_NODE = "NODE";
    std::string m_TETRAGON_GRIDS = "TETRAGON_GRIDS";
    std::string m_POLYGONS = "POLYGONS";
    // Differs from m_element_definition only in case; XML names and string comparison are
    // case-sensitive, so the two never match the same element.
    std::string m_ELEMENT_DEFINITION = "ELEMENT_DEFINITION";
    std::string m_NODE_DEFINITION = "NODE_DEFINITION";
    std::string m_node_definition = "node_definition";
    std::string m_node_n_node = "node_n_node";
    std::string m_node_node = "node_node";
    std::string m_node_x_index = "node_x_index";
    std::string m_node_z_index = "node_z_index";
    std::string m_node_index = "node_index";
    std::string m_node_x = "node_x";
    std::string m_node_z = "node_z";
    std::string m_node_property = "node_property";
    std::string m_node_data = "node_data";
    std::string m_node_data_index = "node_data_index";
    std::string m_surface = "surface";
    std::string m_element_definition = "element_definition";
    std::string m_element_n_element = "element_n_element";
    std::string m_element_element = "element_element";
    std::string m_element_index = "element_index";
    std::string m_element_n_node = "element_n_node";
    std::string m_element_node_index = "element_node_index";
    std::string m_element_data_index = "element_data_index";
    std::string m_element_data = "element_data";
    std::string m_element_x_index = "element_x_index";
    std::string m_element_z_index = "element_z_index";
    std::string m_element_node_order = "element_node_order";
    std::string m_data_definition = "data_definition";
    std::string m_data_n_data = "data_n_data";
    std::string m_data_data = "data_data";
    std::string m_data_index = "data_index";
    std::string m_data_value = "data_value";
    std::string m_contour_method = "contour_method";
    std::string m_contour_line = "contour_line";
    // Equal in text to the base's m_contour, so comparing an element name with either gives the
    // same answer; only its place in the document can tell the two uses apart.
    std::string m_contour2010 = "contour";
    std::string m_grid = "grid";
    std::string m_no_color = "no_color";
};
