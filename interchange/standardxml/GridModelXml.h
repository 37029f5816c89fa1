// The grid model's "cube" element in the standard XML 3D model document. The sizes and extents
// are DOM nodes; the cells, one "cube_data" element each, go straight between the file and the
// model, so a model of any size is written and read without a node per cell.
#pragma once

#include "model/CellBlocks.h"
#include "platform/xml/XmlStreamReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CGridModel;
class CStandardXMLTag3D;
class CXmlElement;
class CXmlStreamWriter;

// Appends "cube" under "model_3d" with the sizes and extents, and returns it for the cells to be
// streamed into by WriteXmlCells. Throws CXmlException when the cells do not match the model's
// dimensions.
CXmlElement WriteXmlBody(const CGridModel& model, CXmlElement& model3d, const CStandardXMLTag3D& tags);
// One "cube_data" element per cell, i outermost and k innermost: the value "%f" with the integer
// attributes "i", "j", "k".
void WriteXmlCells(const CGridModel& model, CXmlStreamWriter& out, const CStandardXMLTag3D& tags);

// Takes the content of the "model_3d" element from the stream and keeps the cube apart until
// Install: the first "cube", in it the first element of each size or extent (in any order) and
// every "cube_data", whose value is its first child's text. Depths count from the children of
// "model_3d" (0). The cells are kept only while the declared size can still be right: never more
// than the file can hold, so a forged size allocates nothing.
class CGridModelXmlReader
{
public:
    CGridModelXmlReader(const CStandardXMLTag3D& tags, uint64_t fileBytes);

    XmlStreamChoice StartElement(std::string_view name, int depth);
    void EndElement(int depth);
    void Text(std::string_view text, int depth);
    void OtherNode(int depth);

    // After the whole document was read: 1 when cells were put into the model (and classified
    // against `threshold`), 0 for a cube of no cells, -1 when the cube is refused (the model
    // unchanged, `problem` says why).
    int Install(CGridModel& model, float threshold, std::string& problem);

private:
    enum Field { NX, NY, NZ, DX, DY, DZ, X0, X1, Y0, Y1, Z0, Z1, FieldCount, Cell = FieldCount, Other };
    enum class FieldState { Missing, NoNumber, Read };

    void Resolve(const std::string_view* text); // the first child of the open field or cell
    void StartCell();

    const CStandardXMLTag3D& m_tags;
    const uint64_t m_fileBytes;
    bool m_sawCube = false;
    bool m_inCube = false;
    Field m_open = Other;    // the field or cell being read
    bool m_awaiting = false; // its first child is still to come
    FieldState m_state[FieldCount] = {};
    int64_t m_sizes[3] = {}; // as written, so a size beyond int32 can be told as too large
    float m_reals[FieldCount] = {};
    uint64_t m_cells = 0;
    uint64_t m_firstBadCell = UINT64_MAX;
    bool m_storing = true;
    uint64_t m_storeLimit = 0;
    CellValueBlock m_values;
};
