// The element names of the standard XML 3D model document: the vocabulary a save or open of
// that document builds for the duration of the call.
#pragma once

#include "interchange/standardxml/StandardXMLTag_2010_01.h"

#include <string>

class CStandardXMLTag3D : public CStandardXMLTag_2010_01
{
public:
    std::string m_site = "site";
    std::string m_model_3d = "model_3d";
    std::string m_cube = "cube";
    std::string m_cube_nx = "cube_nx";
    std::string m_cube_ny = "cube_ny";
    std::string m_cube_nz = "cube_nz";
    std::string m_cube_dx = "cube_dx";
    std::string m_cube_dy = "cube_dy";
    std::string m_cube_dz = "cube_dz";
    std::string m_cube_x_min = "cube_x_min";
    std::string m_cube_x_max = "cube_x_max";
    std::string m_cube_y_min = "cube_y_min";
    std::string m_cube_y_max = "cube_y_max";
    std::string m_cube_z_min = "cube_z_min";
    std::string m_cube_z_max = "cube_z_max";
    std::string m_cube_data = "cube_data";
    std::string m_polyhedron = "polyhedron";
};
