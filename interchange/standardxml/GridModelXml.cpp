// The grid model's cube form in the standard XML 3D model document.
#include "interchange/standardxml/GridModelXml.h"

#include "interchange/standardxml/StandardXMLTag3D.h"
#include "model/GridModel.h"
#include "platform/Format.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlElementList.h"
#include "platform/xml/XmlException.h"

#include <cstdint>
#include <limits>

namespace
{

// The number that the element's text begins with, as the XML layer scans it.
template <typename T> bool ScanText(pugi::xml_node element, const char* format, T& value)
{
    pugi::xml_node text = element.first_child();
    if (text.type() != pugi::node_pcdata && text.type() != pugi::node_cdata)
        return false;
    T scanned;
    if (Sscanf(text.value(), format, &scanned) != 1)
        return false;
    value = scanned;
    return true;
}

template <typename T>
bool ReadRequired(const CXmlElement& cube, const std::string& name, const char* format, T& value,
                  std::string& problem)
{
    std::optional<CXmlElement> child = cube.FindChild(name);
    if (!child) {
        problem = "the cube has no \"" + name + "\" element";
        return false;
    }
    if (!ScanText(child->element, format, value)) {
        problem = "the \"" + name + "\" element holds no number";
        return false;
    }
    return true;
}

} // namespace

void WriteXmlBody(const CGridModel& model, CXmlElement& model3d, const CStandardXMLTag3D& tags)
{
    if (!model.CellsFit())
        throw CXmlException(XmlErrorCode::InvalidArgument, "the model's cells do not match its dimensions");
    CXmlElement cube = model3d.AppendChild(tags.m_cube);
    cube.AppendChildInt(tags.m_cube_nx, model.NX);
    cube.AppendChildInt(tags.m_cube_ny, model.NY);
    cube.AppendChildInt(tags.m_cube_nz, model.NZ);
    cube.AppendChildFloat(tags.m_cube_dx, model.DX);
    cube.AppendChildFloat(tags.m_cube_dy, model.DY);
    cube.AppendChildFloat(tags.m_cube_dz, model.DZ);
    cube.AppendChildFloat(tags.m_cube_x_min, model.xmin);
    cube.AppendChildFloat(tags.m_cube_x_max, model.xmax);
    cube.AppendChildFloat(tags.m_cube_y_min, model.ymin);
    cube.AppendChildFloat(tags.m_cube_y_max, model.ymax);
    cube.AppendChildFloat(tags.m_cube_z_min, model.zmin);
    cube.AppendChildFloat(tags.m_cube_z_max, model.zmax);
    const std::string names[] = {"i", "j", "k"};
    for (int32_t i = 0; i < model.NX; ++i)
        for (int32_t j = 0; j < model.NY; ++j)
            for (int32_t k = 0; k < model.NZ; ++k) {
                const int32_t indices[] = {i, j, k};
                cube.AppendChildFloatWithAttributes(tags.m_cube_data, model.Value(i, j, k), names, indices);
            }
}

int ReadXmlBody(CGridModel& model, const CXmlElement& model3d, const CStandardXMLTag3D& tags, float threshold,
                std::string& problem)
{
    std::optional<CXmlElement> cube = model3d.FindChild(tags.m_cube);
    if (!cube) {
        problem = "it holds no \"" + tags.m_cube + "\" element";
        return -1;
    }
    int32_t nx = 0, ny = 0, nz = 0;
    float dx = 0, dy = 0, dz = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    if (!ReadRequired(*cube, tags.m_cube_nx, "%d", nx, problem) ||
        !ReadRequired(*cube, tags.m_cube_ny, "%d", ny, problem) ||
        !ReadRequired(*cube, tags.m_cube_nz, "%d", nz, problem) ||
        !ReadRequired(*cube, tags.m_cube_dx, "%f", dx, problem) ||
        !ReadRequired(*cube, tags.m_cube_dy, "%f", dy, problem) ||
        !ReadRequired(*cube, tags.m_cube_dz, "%f", dz, problem) ||
        !ReadRequired(*cube, tags.m_cube_x_min, "%f", x0, problem) ||
        !ReadRequired(*cube, tags.m_cube_x_max, "%f", x1, problem) ||
        !ReadRequired(*cube, tags.m_cube_y_min, "%f", y0, problem) ||
        !ReadRequired(*cube, tags.m_cube_y_max, "%f", y1, problem) ||
        !ReadRequired(*cube, tags.m_cube_z_min, "%f", z0, problem) ||
        !ReadRequired(*cube, tags.m_cube_z_max, "%f", z1, problem))
        return -1;
    if (nx < 0 || ny < 0 || nz < 0) {
        problem = Sprintf("the model size %d x %d x %d is not valid", nx, ny, nz);
        return -1;
    }
    // The declared size is checked against the cells the document really holds before any
    // block is made, so a forged size costs nothing. Three int32 factors can pass 64 bits, so
    // the count is divided by the size rather than the size multiplied out.
    CXmlElementList cells = cube->FindChildren(tags.m_cube_data);
    const uint64_t held = cells.items.size();
    const uint64_t plane = static_cast<uint64_t>(nx) * static_cast<uint64_t>(ny);
    const bool sizeMatches =
        plane == 0 || nz == 0 ? held == 0 : held % plane == 0 && held / plane == static_cast<uint64_t>(nz);
    if (!sizeMatches) {
        problem = Sprintf("it declares %d x %d x %d cells but holds %zu", nx, ny, nz, cells.items.size());
        return -1;
    }
    std::vector<float> values(cells.items.size());
    for (size_t n = 0; n < values.size(); ++n) {
        if (!ScanText(cells.items[n].element, "%f", values[n])) {
            problem = Sprintf("the value of cell %zu is not a number", n);
            return -1;
        }
    }

    model.modelNX = nx;
    model.modelNY = ny;
    model.modelNZ = nz;
    model.DX = dx;
    model.DY = dy;
    model.DZ = dz;
    model.xmin = x0;
    model.xmax = x1;
    model.ymin = y0;
    model.ymax = y1;
    model.zmin = z0;
    model.zmax = z1;
    model.InstallCells(nx, ny, nz, std::move(values));
    if (held == 0)
        return 0;
    model.FlagCellsBelowThreshold(threshold);
    model.sliceYZ = model.sliceXZ = model.slicePlan = 0;
    return 1;
}
