// The grid model's cube form in the standard XML 3D model document.
#include "interchange/standardxml/GridModelXml.h"

#include "interchange/standardxml/StandardXMLTag3D.h"
#include "model/GridGeometry.h"
#include "model/GridModel.h"
#include "platform/Format.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlException.h"
#include "platform/xml/XmlNumberText.h"
#include "platform/xml/XmlStreamWriter.h"

namespace
{

// The shortest well-formed cell with a value, "<cube_data>1</cube_data>": no file of N bytes
// holds more than N / kMinCellBytes cells that can be read.
constexpr uint64_t kMinCellBytes = 24;

} // namespace

CXmlElement WriteXmlBody(const CGridModel& model, CXmlElement& model3d, const CStandardXMLTag3D& tags)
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
    return cube;
}

void WriteXmlCells(const CGridModel& model, CXmlStreamWriter& out, const CStandardXMLTag3D& tags)
{
    // As the DOM writes an element with three attributes: <cube_data i="0" j="0" k="0">0.250000</cube_data>
    const std::string open = "<" + tags.m_cube_data + " i=\"";
    const std::string close = "</" + tags.m_cube_data + ">";
    std::string row;
    for (int32_t i = 0; i < model.NX; ++i)
        for (int32_t j = 0; j < model.NY; ++j) {
            row = open + XmlIntText(i) + "\" j=\"" + XmlIntText(j) + "\" k=\"";
            for (int32_t k = 0; k < model.NZ; ++k) {
                out.Markup(row);
                out.Int(k);
                out.Markup("\">");
                out.Fixed(model.Value(i, j, k));
                out.Markup(close);
            }
        }
}

CGridModelXmlReader::CGridModelXmlReader(const CStandardXMLTag3D& tags, uint64_t fileBytes)
    : m_tags(tags), m_fileBytes(fileBytes)
{
}

XmlStreamChoice CGridModelXmlReader::StartElement(std::string_view name, int depth)
{
    if (depth == 0) {
        if (m_sawCube || name != m_tags.m_cube)
            return XmlStreamChoice::Skip;
        m_sawCube = m_inCube = true;
        return XmlStreamChoice::Enter;
    }
    if (depth == 1 && m_inCube) {
        const std::string* names[FieldCount] = {
            &m_tags.m_cube_nx,    &m_tags.m_cube_ny,    &m_tags.m_cube_nz,    &m_tags.m_cube_dx,
            &m_tags.m_cube_dy,    &m_tags.m_cube_dz,    &m_tags.m_cube_x_min, &m_tags.m_cube_x_max,
            &m_tags.m_cube_y_min, &m_tags.m_cube_y_max, &m_tags.m_cube_z_min, &m_tags.m_cube_z_max};
        if (name == m_tags.m_cube_data) {
            StartCell();
            m_open = Cell;
            m_awaiting = true;
            return XmlStreamChoice::Enter;
        }
        for (int f = 0; f < FieldCount; ++f)
            if (name == *names[f]) {
                if (m_state[f] != FieldState::Missing)
                    return XmlStreamChoice::Skip; // only the first one counts
                m_open = static_cast<Field>(f);
                m_awaiting = true;
                return XmlStreamChoice::Enter;
            }
        return XmlStreamChoice::Skip;
    }
    // An element as the first child of a field or cell: it has no text.
    if (depth == 2 && m_awaiting)
        Resolve(nullptr);
    return XmlStreamChoice::Skip;
}

void CGridModelXmlReader::EndElement(int depth)
{
    if (depth == 0) {
        m_inCube = false;
    } else if (depth == 1 && m_inCube) {
        if (m_awaiting)
            Resolve(nullptr);
        m_open = Other;
    }
}

void CGridModelXmlReader::Text(std::string_view text, int depth)
{
    if (depth == 1 && m_awaiting)
        Resolve(&text);
}

void CGridModelXmlReader::OtherNode(int depth)
{
    if (depth == 1 && m_awaiting)
        Resolve(nullptr);
}

void CGridModelXmlReader::StartCell()
{
    if (m_cells > 0)
        return;
    // The storage is fixed at the first cell: the declared size, when the sizes came first and
    // the file can hold that many; nothing when it cannot (the cube is then refused, and only
    // counted for the message); else as the cells come, never past what the file can hold.
    m_storeLimit = m_fileBytes / kMinCellBytes;
    if (m_state[NX] == FieldState::Read && m_state[NY] == FieldState::Read &&
        m_state[NZ] == FieldState::Read) {
        m_storing = false;
        if (m_sizes[0] >= 0 && m_sizes[1] >= 0 && m_sizes[2] >= 0 && m_sizes[0] <= INT32_MAX &&
            m_sizes[1] <= INT32_MAX && m_sizes[2] <= INT32_MAX) {
            const unsigned __int128 declared =
                static_cast<unsigned __int128>(static_cast<uint64_t>(m_sizes[0])) *
                static_cast<uint64_t>(m_sizes[1]) * static_cast<uint64_t>(m_sizes[2]);
            if (declared <= m_storeLimit) {
                m_storeLimit = static_cast<uint64_t>(declared);
                m_values.reserve(static_cast<size_t>(declared));
                m_storing = true;
            }
        }
    }
}

void CGridModelXmlReader::Resolve(const std::string_view* text)
{
    m_awaiting = false;
    if (m_open == Cell) {
        float value = 0.0f;
        const bool read = text != nullptr && XmlScanFloat(*text, value);
        if (!read && m_firstBadCell == UINT64_MAX)
            m_firstBadCell = m_cells;
        ++m_cells;
        if (m_storing && m_values.size() < m_storeLimit) {
            m_values.push_back(value);
        } else if (m_storing) {
            // More cells than declared or than the file can hold: refused at the end.
            m_storing = false;
            CellValueBlock().swap(m_values);
        }
        return;
    }
    if (m_open >= FieldCount)
        return;
    const int f = m_open;
    bool read = false;
    if (text != nullptr) {
        if (f <= NZ) {
            // Wide, so that a size beyond int32 is told as it stands rather than wrapped around.
            long long scanned;
            read = Sscanf(*text, "%lld", &scanned) == 1;
            if (read)
                m_sizes[f] = scanned;
        } else {
            read = XmlScanFloat(*text, m_reals[f]);
        }
    }
    m_state[f] = read ? FieldState::Read : FieldState::NoNumber;
}

int CGridModelXmlReader::Install(CGridModel& model, float threshold, std::string& problem)
{
    if (!m_sawCube) {
        problem = "it holds no \"" + m_tags.m_cube + "\" element";
        return -1;
    }
    const std::string* names[FieldCount] = {&m_tags.m_cube_nx,    &m_tags.m_cube_ny,    &m_tags.m_cube_nz,
                                            &m_tags.m_cube_dx,    &m_tags.m_cube_dy,    &m_tags.m_cube_dz,
                                            &m_tags.m_cube_x_min, &m_tags.m_cube_x_max, &m_tags.m_cube_y_min,
                                            &m_tags.m_cube_y_max, &m_tags.m_cube_z_min, &m_tags.m_cube_z_max};
    for (int f = 0; f < FieldCount; ++f) {
        if (m_state[f] == FieldState::Missing) {
            problem = "the cube has no \"" + *names[f] + "\" element";
            return -1;
        }
        if (m_state[f] == FieldState::NoNumber) {
            problem = "the \"" + *names[f] + "\" element holds no number";
            return -1;
        }
    }
    const long long wideNx = m_sizes[0], wideNy = m_sizes[1], wideNz = m_sizes[2];
    if (wideNx < 0 || wideNy < 0 || wideNz < 0) {
        problem = Sprintf("the model size %lld x %lld x %lld is not valid", wideNx, wideNy, wideNz);
        return -1;
    }
    if (wideNx > INT32_MAX || wideNy > INT32_MAX || wideNz > INT32_MAX) {
        problem = Sprintf("the model size %lld x %lld x %lld is too large", wideNx, wideNy, wideNz);
        return -1;
    }
    const auto nx = static_cast<int32_t>(wideNx), ny = static_cast<int32_t>(wideNy),
               nz = static_cast<int32_t>(wideNz);
    // Three int32 factors can pass 64 bits, so the count is divided by the size rather than the
    // size multiplied out.
    const uint64_t held = m_cells;
    const uint64_t plane = static_cast<uint64_t>(nx) * static_cast<uint64_t>(ny);
    const bool sizeMatches =
        plane == 0 || nz == 0 ? held == 0 : held % plane == 0 && held / plane == static_cast<uint64_t>(nz);
    if (!sizeMatches) {
        problem = Sprintf("it declares %d x %d x %d cells but holds %llu", nx, ny, nz,
                          static_cast<unsigned long long>(held));
        return -1;
    }
    if (m_firstBadCell != UINT64_MAX) {
        problem = Sprintf("the value of cell %llu is not a number",
                          static_cast<unsigned long long>(m_firstBadCell));
        return -1;
    }
    const std::string geometry =
        GridGeometryProblem({nx, ny, nz, m_reals[DX], m_reals[DY], m_reals[DZ], m_reals[X0], m_reals[Y0],
                             m_reals[Z0], m_reals[X1], m_reals[Y1], m_reals[Z1]});
    if (!geometry.empty()) {
        problem = "it is damaged: " + geometry;
        return -1;
    }
    if (m_values.size() != held) { // cannot happen once the size matched; the model is not risked on it
        problem = "its cells could not be kept";
        return -1;
    }

    model.modelNX = nx;
    model.modelNY = ny;
    model.modelNZ = nz;
    model.DX = m_reals[DX];
    model.DY = m_reals[DY];
    model.DZ = m_reals[DZ];
    model.xmin = m_reals[X0];
    model.xmax = m_reals[X1];
    model.ymin = m_reals[Y0];
    model.ymax = m_reals[Y1];
    model.zmin = m_reals[Z0];
    model.zmax = m_reals[Z1];
    model.InstallCells(nx, ny, nz, std::move(m_values));
    if (held == 0)
        return 0;
    model.FlagCellsBelowThreshold(threshold);
    model.sliceYZ = model.sliceXZ = model.slicePlan = 0;
    return 1;
}
