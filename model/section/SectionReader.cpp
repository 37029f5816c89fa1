// The reader of the suite's section text file (".pvs", "refraction_model_line_%d.vs"). The layout,
// in file order: line 1 (code, version, number); line 2 (data type, line count, scale, double-grid
// flag) from code 1000 on; the lines with their headers, site labels (site sets) and node lines;
// the grid; the boundary polylines; the value table; the spare count; the extra records; the
// points; the borings (before version 19); the extra polylines (version 10 on); the georeference
// (site sets, version 11 on); the name; then free lines, among them "UNIT" followed by the unit
// and "Boring_data" followed by borings (version 19 on). SectionWriter.cpp writes it.
//
// The reader reads into a staging copy and changes the data set only when the whole file was
// understood: a damaged file or one whose counts exceed the data set's capacities leaves it as
// it was. A file that simply ends keeps what came before its end, as the suite's programs have
// always read such files, with each count saying how much was actually read.
#include "foundation/helpers/Globals.h"
#include "geo/georef/GeoReference.h"
#include "model/section/OrvandelDataN.h"
#include "model/section/SectionScanner.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace
{

constexpr size_t kMaxNameUnits = 1023;

using Node = COrvandelData::Node;

struct CStagedLine {
    float position = 0.0f;
    float secondCoordinate = 0.0f;
    std::vector<Node> nodes;
    bool hasCell = false;
    int32_t cellI = 0;
    int32_t cellJ = 0;
};

// Everything the reader may replace, filled in file order. `reached` is the last item the file
// got to; items after it stay as they are in the data set.
struct CStaged {
    enum Item {
        None,
        Header,
        LineTwo,
        Lines,
        Grid,
        Polylines,
        ValueTable,
        Spare,
        ExtraRecords,
        Points,
        Borings,
        ExtraPolylines,
        GeoReference,
        Name,
        Rest
    };
    int reached = None;

    int32_t code = 0;
    int32_t version = 0;
    int32_t dimension = 2;
    int32_t gaFlag = 0;
    int32_t dataType = 0;
    float scale = 1.0f;
    int32_t doubleGridFlag = 0;

    int32_t declaredLines = 0;
    std::vector<CStagedLine> lines;
    std::vector<CSiteLabel> labels;
    int labelCapacity = 0;

    int32_t gridColumnCount = 0;
    int32_t nodesPerColumn = 0;
    std::vector<float> gridColumnX;
    CSectionTable<float> gridNodeX;
    CSectionTable<float> gridNodeElevation;

    std::vector<COrvandelData::BoundaryPolyline> polylines;

    int32_t valueColumnCount = 0;
    int32_t layerCount = 0;
    std::vector<float> valueColumnX;
    std::vector<float> columnExtraValue;
    CSectionTable<float> boundaries;
    CSectionTable<float> values;
    CSectionTable<double> standardDeviations;
    CSectionTable<double> minimumValues;
    CSectionTable<double> maximumValues;

    int32_t spareCount = 0;
    int32_t extraPointForm = 0;
    std::vector<COrvandelData::ExtraRecord> extraRecords;
    std::vector<std::array<float, 4>> points;

    // Items that only some versions have: read or not.
    bool extraPolylinesRead = false;
    std::vector<std::vector<COrvandelDataN::ExtraPolylinePoint>> extraPolylines;
    bool geoReferenceRead = false;

    // The georeference block's lines, read again into the data set's own georeference, and
    // what they gave when read into a new one.
    std::optional<std::string> geoBlock;
    std::unique_ptr<CGeoReference> newGeoReference;

    std::string name;
    std::optional<std::string> unit;

    // The last boring block read, and the size of each block for its message.
    std::optional<std::vector<CNvalue>> borings;
    std::vector<int> boringBlocks;

    CSiteLabel& Label(int i)
    {
        if (static_cast<size_t>(i) >= labels.size())
            labels.resize(static_cast<size_t>(i) + 1);
        return labels[static_cast<size_t>(i)];
    }
    bool HasLabel(int i) const { return i >= 0 && i < labelCapacity; }
};

class CSectionReader
{
public:
    CSectionReader(const COrvandelDataN& data, CSectionScanner& in) : m_data(data), m_in(in) {}

    // Ok: read to the end of the file, or to where it ended early; Bad: refused.
    ScanResult Read(CStaged& s);

private:
    // Each step gives Ok to go on, End when the file ended (reading stops there), Bad to refuse.
    ScanResult ReadHeader(CStaged& s);
    ScanResult ReadLines(CStaged& s);
    ScanResult ReadNode(const CStaged& s, const std::string& line, Node& node);
    ScanResult ReadGrid(CStaged& s);
    ScanResult ReadPolylines(CStaged& s);
    ScanResult ReadValueTable(CStaged& s);
    ScanResult ReadSpare(CStaged& s);
    ScanResult ReadExtraRecords(CStaged& s);
    ScanResult ReadPoints(CStaged& s);
    ScanResult ReadBorings(CStaged& s);
    ScanResult ReadBoringBlock(CStaged& s);
    ScanResult ReadExtraPolylines(CStaged& s);
    ScanResult ReadGeoReference(CStaged& s);
    ScanResult ReadName(CStaged& s);
    ScanResult ReadRest(CStaged& s);

    const COrvandelDataN& m_data;
    CSectionScanner& m_in;
};

ScanResult CSectionReader::Read(CStaged& s)
{
    using Step = ScanResult (CSectionReader::*)(CStaged&);
    const Step steps[] = {&CSectionReader::ReadHeader,       &CSectionReader::ReadLines,
                          &CSectionReader::ReadGrid,         &CSectionReader::ReadPolylines,
                          &CSectionReader::ReadValueTable,   &CSectionReader::ReadSpare,
                          &CSectionReader::ReadExtraRecords, &CSectionReader::ReadPoints,
                          &CSectionReader::ReadBorings,      &CSectionReader::ReadExtraPolylines,
                          &CSectionReader::ReadGeoReference, &CSectionReader::ReadName,
                          &CSectionReader::ReadRest};
    for (Step step : steps) {
        const ScanResult r = (this->*step)(s);
        if (r == ScanResult::Bad)
            return ScanResult::Bad;
        if (r == ScanResult::End)
            break;
    }
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadHeader(CStaged& s)
{
    std::string line;
    if (!m_in.ReadLine(line))
        return ScanResult::End;
    int32_t code = 0;
    int32_t second = 0;
    float number = 0.0f;
    const int n = ScanFields(line, code, second, number);
    if (n < 2 || (code < 1000 && n < 3))
        return ScanResult::Bad;
    s.code = code;
    // The old form (code below 1000) has the line count in the second place, not a version: it
    // is read as version 7 whatever that count is, or a file of nine lines or more would be read
    // with the rules of later versions.
    s.version = code < 1000 ? 7 : std::max(second, 7);
    if (code >= 2003)
        s.dimension = 3;
    s.gaFlag = (code == 2001 || code == 2004) ? 1 : 0;
    s.reached = CStaged::Header;

    int32_t lineCount = 0;
    if (code >= 1000) {
        if (!m_in.ReadLine(line))
            return ScanResult::End;
        int32_t doubleGrid = 0;
        if (ScanFields(line, s.dataType, lineCount, s.scale, doubleGrid) < 3)
            return ScanResult::Bad;
        // The flag follows the file: a file without it has no uncertainty grids to read, whatever
        // the file read before it had.
        s.doubleGridFlag = doubleGrid == 1 ? 1 : 0;
    } else {
        s.dataType = code;
        lineCount = second;
        s.scale = number;
        s.doubleGridFlag = 0;
    }
    if (!(s.scale >= 0.1f))
        s.scale = 0.1f;
    if (lineCount < 0 || lineCount > m_data.LineCapacity())
        return ScanResult::Bad;
    s.declaredLines = lineCount;
    s.reached = CStaged::LineTwo;
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadNode(const CStaged& s, const std::string& line, Node& node)
{
    const bool fiveValues =
        s.code >= 2000 && (s.dataType == 3 || (s.dataType == 20 && s.code == 2001 && s.version >= 14));
    // A GA site set of data type 20 is written with five values; files of other programs may
    // carry four. The line itself tells which.
    const bool fourOrFive = s.code == 2004 && s.dataType == 20 && s.version >= 14;
    node.weight = 1.0f;
    if (fiveValues || fourOrFive) {
        Node read;
        const int n = ScanFields(line, read.x, read.elevation, read.layer, read.value, read.weight);
        if (n == 5) {
            node = read;
            return ScanResult::Ok;
        }
        if (!fourOrFive || n != 4)
            return ScanResult::Bad;
        node = read;
        node.weight = read.value;
        node.value = 0.0f;
        return ScanResult::Ok;
    }
    if (s.code >= 2000)
        return ScanFields(line, node.x, node.elevation, node.layer, node.weight) == 4 ? ScanResult::Ok
                                                                                      : ScanResult::Bad;
    if (s.dataType == 3)
        return ScanFields(line, node.x, node.elevation, node.layer, node.value) == 4 ? ScanResult::Ok
                                                                                     : ScanResult::Bad;
    return ScanFields(line, node.x, node.elevation, node.layer) == 3 ? ScanResult::Ok : ScanResult::Bad;
}

ScanResult CSectionReader::ReadLines(CStaged& s)
{
    s.reached = CStaged::Lines;
    s.lines.reserve(static_cast<size_t>(s.declaredLines));
    std::string line;
    for (int i = 0; i < s.declaredLines; ++i) {
        if (!m_in.ReadLine(line))
            return ScanResult::End;
        CStagedLine staged;
        int32_t nodeCount = 0;
        double a = 0.0;
        double b = 0.0;
        const int n = ScanFields(line, staged.position, nodeCount, staged.secondCoordinate, a, b);
        if (n < 3 || nodeCount < 0 || nodeCount > m_data.NodeCapacity())
            return ScanResult::Bad;
        if (n == 5 && a > -1000.0 && b > -1000.0 && s.HasLabel(i)) {
            s.Label(i).m_valueA = a;
            s.Label(i).m_valueB = b;
        }
        s.lines.push_back(std::move(staged));
        CStagedLine& current = s.lines.back();
        if (s.dimension == 3) {
            CSiteLabel unused;
            CSiteLabel& label = s.HasLabel(i) ? s.Label(i) : unused;
            const CSiteLabel before = label;
            int complete = 0;
            m_in.ReadWholeLines([&](CLineReader& text) {
                label = before;
                complete = label.ReadText(text, s.version);
            });
            if (s.version >= 12) {
                current.hasCell = true;
                current.cellI = label.m_cellI;
                current.cellJ = label.m_cellJ;
            }
            if (complete == 0)
                return ScanResult::End;
        }
        current.nodes.reserve(static_cast<size_t>(nodeCount));
        for (int k = 0; k < nodeCount; ++k) {
            if (!m_in.ReadLine(line))
                return ScanResult::End;
            Node node;
            if (ReadNode(s, line, node) == ScanResult::Bad)
                return ScanResult::Bad;
            current.nodes.push_back(node);
        }
    }
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadGrid(CStaged& s)
{
    int32_t columns = 0;
    int32_t nodes = 0;
    ScanResult r = m_in.ReadCount(columns, m_data.ColumnCapacity());
    if (r == ScanResult::Ok)
        r = m_in.ReadCount(nodes, m_data.ColumnNodeCapacity());
    if (r != ScanResult::Ok)
        return r;
    s.reached = CStaged::Grid;
    s.gridColumnCount = 0;
    s.nodesPerColumn = nodes;
    s.gridColumnX.assign(static_cast<size_t>(columns), 0.0f);
    s.gridNodeX.Assign(columns, nodes);
    s.gridNodeElevation.Assign(columns, nodes);
    for (int i = 0; i < columns; ++i) {
        float& columnX = s.gridColumnX[static_cast<size_t>(i)];
        if (s.code >= 1000) {
            for (int j = 0; j < nodes; ++j)
                if ((r = m_in.Read(s.gridNodeX(i, j))) != ScanResult::Ok)
                    return r;
            columnX = nodes > 0 ? s.gridNodeX(i, 0) : 0.0f;
        } else {
            if ((r = m_in.Read(columnX)) != ScanResult::Ok)
                return r;
            for (int j = 0; j < nodes; ++j)
                s.gridNodeX(i, j) = columnX;
        }
        for (int j = 0; j < nodes; ++j)
            if ((r = m_in.Read(s.gridNodeElevation(i, j))) != ScanResult::Ok)
                return r;
        s.gridColumnCount = i + 1;
    }
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadPolylines(CStaged& s)
{
    int32_t count = 0;
    ScanResult r = m_in.ReadCount(count, m_data.LineCapacity());
    if (r != ScanResult::Ok)
        return r;
    s.reached = CStaged::Polylines;
    for (int p = 0; p < count; ++p) {
        COrvandelData::BoundaryPolyline polyline;
        int32_t points = 0;
        if ((r = m_in.ReadCount(points, m_data.PolylinePointCapacity())) != ScanResult::Ok ||
            (r = m_in.ReadAll(polyline.values[0], polyline.values[1], polyline.values[2])) != ScanResult::Ok)
            return r;
        polyline.points.resize(static_cast<size_t>(points));
        for (COrvandelData::PolylinePoint& point : polyline.points)
            if ((r = m_in.ReadAll(point.x, point.z)) != ScanResult::Ok)
                return r;
        s.polylines.push_back(std::move(polyline));
    }
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadValueTable(CStaged& s)
{
    int32_t columns = 0;
    int32_t layers = 0;
    ScanResult r = m_in.ReadCount(columns, m_data.ColumnCapacity());
    if (r == ScanResult::Ok)
        r = m_in.ReadCount(layers, m_data.ColumnNodeCapacity());
    if (r != ScanResult::Ok)
        return r;
    s.reached = CStaged::ValueTable;
    s.valueColumnCount = 0;
    s.layerCount = layers;
    s.valueColumnX.assign(static_cast<size_t>(columns), 0.0f);
    s.columnExtraValue.assign(static_cast<size_t>(columns), 0.0f);
    s.boundaries.Assign(columns, layers - 1);
    s.values.Assign(columns, layers);
    if (s.doubleGridFlag == 1) {
        s.standardDeviations.Assign(columns, layers);
        s.minimumValues.Assign(columns, layers);
        s.maximumValues.Assign(columns, layers);
    }
    for (int i = 0; i < columns; ++i) {
        if ((r = m_in.Read(s.valueColumnX[static_cast<size_t>(i)])) != ScanResult::Ok)
            return r;
        if (s.version >= 9) {
            float& extra = s.columnExtraValue[static_cast<size_t>(i)];
            if ((r = m_in.Read(extra)) != ScanResult::Ok)
                return r;
            if (extra > 0.0f && s.HasLabel(i))
                s.Label(i).m_valueD = extra;
        }
        for (int b = 0; b < layers - 1; ++b)
            if ((r = m_in.Read(s.boundaries(i, b))) != ScanResult::Ok)
                return r;
        for (int j = 0; j < layers; ++j)
            if ((r = m_in.Read(s.values(i, j))) != ScanResult::Ok)
                return r;
        if (s.doubleGridFlag == 1)
            for (CSectionTable<double>* grid : {&s.standardDeviations, &s.minimumValues, &s.maximumValues})
                for (int j = 0; j < layers; ++j)
                    if ((r = m_in.Read((*grid)(i, j))) != ScanResult::Ok)
                        return r;
        if (s.dimension == 3 && s.HasLabel(i) && s.Label(i).m_layerCount <= 0)
            s.Label(i).m_layerCount = layers;
        s.valueColumnCount = i + 1;
    }
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadSpare(CStaged& s)
{
    const ScanResult r = m_in.Read(s.spareCount);
    if (r == ScanResult::Ok)
        s.reached = CStaged::Spare;
    return r;
}

ScanResult CSectionReader::ReadExtraRecords(CStaged& s)
{
    int32_t count = 0;
    int32_t form = 0;
    ScanResult r = m_in.ReadCount(count, m_data.LineCapacity());
    if (r == ScanResult::Ok)
        r = m_in.Read(form);
    if (r != ScanResult::Ok)
        return r;
    s.reached = CStaged::ExtraRecords;
    s.extraPointForm = form == -1 ? 0 : form;
    for (int e = 0; e < count; ++e) {
        COrvandelData::ExtraRecord record;
        int32_t points = 0;
        if ((r = m_in.Read(record.first)) != ScanResult::Ok ||
            (r = m_in.ReadCount(points, COrvandelData::kMaxExtraRecordPoints)) != ScanResult::Ok ||
            (r = m_in.Read(record.second)) != ScanResult::Ok)
            return r;
        record.points.resize(static_cast<size_t>(points));
        for (std::array<float, 4>& point : record.points) {
            r = s.extraPointForm != 0 ? m_in.ReadAll(point[0], point[1], point[2], point[3])
                                      : m_in.ReadAll(point[0], point[1], point[2]);
            if (r != ScanResult::Ok)
                return r;
        }
        s.extraRecords.push_back(std::move(record));
    }
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadPoints(CStaged& s)
{
    int32_t count = 0;
    ScanResult r = m_in.ReadCount(count, COrvandelData::kMaxPoints);
    if (r == ScanResult::Bad)
        return r;
    // The end of the file here means no points.
    s.reached = CStaged::Points;
    if (r == ScanResult::End)
        return r;
    for (int p = 0; p < count; ++p) {
        std::array<float, 4> point{};
        if ((r = m_in.ReadAll(point[0], point[1], point[2], point[3])) != ScanResult::Ok)
            return r;
        s.points.push_back(point);
    }
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadBorings(CStaged& s)
{
    if (s.version >= 19)
        return ScanResult::Ok;
    const ScanResult r = ReadBoringBlock(s);
    if (r != ScanResult::Bad)
        s.reached = CStaged::Borings;
    return r;
}

// A boring count and that many boring text blocks; the end of the file at the count means none.
ScanResult CSectionReader::ReadBoringBlock(CStaged& s)
{
    int32_t count = 0;
    ScanResult r = m_in.ReadCount(count, COrvandelDataN::kMaxBorings);
    if (r == ScanResult::Bad)
        return r;
    // Each block replaces the borings of the one before; its table is reused, so a file of many
    // blocks does not allocate one per block.
    std::vector<CNvalue> borings;
    if (s.borings) {
        borings = std::move(*s.borings);
        borings.clear();
    }
    // A name line always comes first, and no line holds a line feed: a name still holding one
    // after reading means the text ended before the block.
    const std::string unread = "\n";
    for (int b = 0; b < count && r == ScanResult::Ok; ++b) {
        CNvalue boring;
        m_in.ReadWholeLines([&](CLineReader& text) {
            boring = CNvalue();
            boring.m_name = unread;
            boring.ReadText(text);
        });
        if (boring.m_name == unread)
            r = ScanResult::End;
        else
            borings.push_back(std::move(boring));
    }
    s.boringBlocks.push_back(static_cast<int>(borings.size()));
    s.borings = std::move(borings);
    return r;
}

ScanResult CSectionReader::ReadExtraPolylines(CStaged& s)
{
    if (s.version < 10)
        return ScanResult::Ok;
    int32_t count = 0;
    ScanResult r = m_in.ReadCount(count, m_data.LineCapacity());
    if (r != ScanResult::Ok)
        return r;
    s.reached = CStaged::ExtraPolylines;
    s.extraPolylinesRead = true;
    for (int p = 0; p < count; ++p) {
        int32_t points = 0;
        if ((r = m_in.ReadCount(points, m_data.NodeCapacity())) != ScanResult::Ok)
            return r;
        std::vector<COrvandelDataN::ExtraPolylinePoint> polyline(static_cast<size_t>(points));
        for (COrvandelDataN::ExtraPolylinePoint& point : polyline) {
            r = s.version < 14 ? m_in.ReadAll(point.x, point.z) : m_in.ReadAll(point.x, point.z, point.third);
            if (r != ScanResult::Ok)
                return r;
        }
        s.extraPolylines.push_back(std::move(polyline));
    }
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadGeoReference(CStaged& s)
{
    if (s.version < 11 || s.dimension != 3)
        return ScanResult::Ok;
    if (m_in.AtEnd())
        return ScanResult::End;
    std::unique_ptr<CGeoReference> read;
    int result = -1;
    std::vector<std::string> taken;
    m_in.ReadWholeLines(
        [&](CLineReader& text) {
            read.reset();
            result = CGeoReference::ReadSectionBlock(text, read);
        },
        &taken);
    if (result < 0)
        return ScanResult::Bad;
    s.reached = CStaged::GeoReference;
    s.geoReferenceRead = true;
    if (result == 1) {
        std::string block;
        for (const std::string& line : taken)
            block += line + "\r\n";
        s.geoBlock = std::move(block);
        s.newGeoReference = std::move(read);
    }
    return ScanResult::Ok;
}

ScanResult CSectionReader::ReadName(CStaged& s)
{
    // The name line follows the item before it; an empty line is an empty name.
    const ScanResult r = m_in.ReadWordOfLine(s.name, kMaxNameUnits);
    if (r == ScanResult::Ok)
        s.reached = CStaged::Name;
    return r;
}

ScanResult CSectionReader::ReadRest(CStaged& s)
{
    s.reached = CStaged::Rest;
    std::string line;
    while (m_in.ReadLine(line)) {
        if (line.find("UNIT") != std::string::npos) {
            // The unit without its line end, so that writing it back adds no empty line.
            std::string unit;
            if (!m_in.ReadLine(unit))
                break;
            s.unit = std::move(unit);
        } else if (line.find("Boring_data") != std::string::npos) {
            const ScanResult r = ReadBoringBlock(s);
            if (r != ScanResult::Ok)
                return r;
        }
    }
    return ScanResult::Ok;
}

// One message per block that held borings; a file may hold thousands of blocks, so beyond a few
// the last message sums up the rest.
void ShowBoringCounts(const std::vector<int>& blocks)
{
    constexpr size_t kShownOneByOne = 3;
    std::vector<int> counts;
    std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(counts),
                 [](int count) { return count > 0; });
    const size_t oneByOne = counts.size() <= kShownOneByOne + 1 ? counts.size() : kShownOneByOne;
    for (size_t k = 0; k < oneByOne; ++k)
        UI().Message(Sprintf("Number of boring data=%d", counts[k]));
    if (oneByOne < counts.size()) {
        long long rest = 0;
        for (size_t k = oneByOne; k < counts.size(); ++k)
            rest += counts[k];
        UI().Message(
            Sprintf("Number of boring data=%lld in %zu more blocks", rest, counts.size() - oneByOne));
    }
}

} // namespace

int COrvandelDataN::ReadSectionFile(const std::string& path)
{
    g_sectionName.clear();
    std::string bytes;
    // kMaxBorings borings, kMaxNodeLocations nodes and their records per section.
    const FileReadResult why = ReadWholeFileChecked(path, bytes, size_t(256) << 20);
    if (why != FileReadResult::Ok) {
        TellFileCannotBeRead(path, why);
        return -1;
    }
    return ReadSectionBytes(bytes);
}

int COrvandelDataN::ReadSectionBytes(std::string_view bytes)
{
    g_sectionName.clear();
    if (!IsAllocated())
        return kRefused;
    CSectionScanner in(DecodeSectionText(bytes));
    CStaged s;
    s.dimension = dimension;
    if (labelsAllocated == 1) {
        s.labels = siteLabels;
        s.labelCapacity = LabelCapacity();
    }
    CSectionReader reader(*this, in);
    if (reader.Read(s) == ScanResult::Bad)
        return kRefused;

    if (s.reached >= CStaged::Header) {
        version = s.version;
        dimension = s.dimension;
        gaFlag = s.gaFlag;
    }
    if (s.reached >= CStaged::LineTwo) {
        dataType = s.dataType;
        scale = s.scale;
        doubleGridFlag = s.doubleGridFlag;
        lines.resize(s.lines.size());
        for (size_t i = 0; i < s.lines.size(); ++i) {
            CStagedLine& staged = s.lines[i];
            Line& line = lines[i];
            line.position = staged.position;
            line.secondCoordinate = staged.secondCoordinate;
            line.nodes = std::move(staged.nodes);
            if (staged.hasCell) {
                line.cellI = staged.cellI;
                line.cellJ = staged.cellJ;
            }
        }
    }
    if (labelsAllocated == 1)
        siteLabels = std::move(s.labels);
    if (s.reached >= CStaged::Grid) {
        gridColumnCount = s.gridColumnCount;
        nodesPerColumn = s.nodesPerColumn;
        gridColumnX = std::move(s.gridColumnX);
        gridNodeX = std::move(s.gridNodeX);
        gridNodeElevation = std::move(s.gridNodeElevation);
    }
    if (s.reached >= CStaged::Polylines)
        polylines = std::move(s.polylines);
    if (s.reached >= CStaged::ValueTable) {
        valueColumnCount = s.valueColumnCount;
        layerCount = s.layerCount;
        valueColumnX = std::move(s.valueColumnX);
        columnExtraValue = std::move(s.columnExtraValue);
        boundaries = std::move(s.boundaries);
        values = std::move(s.values);
        standardDeviations = std::move(s.standardDeviations);
        minimumValues = std::move(s.minimumValues);
        maximumValues = std::move(s.maximumValues);
    }
    if (s.reached >= CStaged::Spare)
        spareCount = s.spareCount;
    if (s.reached >= CStaged::ExtraRecords) {
        extraPointForm = s.extraPointForm;
        extraRecords = std::move(s.extraRecords);
    }
    if (s.reached >= CStaged::Points)
        points = std::move(s.points);
    if (s.extraPolylinesRead)
        extraPolylines = std::move(s.extraPolylines);
    if (s.geoReferenceRead) {
        if (s.geoBlock) {
            if (!geoReference) {
                geoReference = std::move(s.newGeoReference);
            } else {
                CLineReader block;
                block.SetText(*s.geoBlock);
                CGeoReference::ReadSectionBlock(block, geoReference);
            }
            CGeoReference& geo = *geoReference;
            if (geo.kind == CGeoReference::CornersAndGrid && geo.NX > 0 && geo.NY > 0)
                for (const Line& line : lines)
                    if (line.cellI >= 0 && line.cellI < geo.cellRowsAllocated && line.cellJ >= 0 &&
                        line.cellJ < geo.cellColumnsAllocated)
                        geo.CellPresent(line.cellI, line.cellJ) = 1;
        }
        if (geoReference && geoReference->kind == CGeoReference::CornersAndGrid)
            for (int i = 0; i < std::min(LineCount(), LabelCapacity()); ++i)
                SiteLabel(i).m_layerCount = layerCount;
    }
    if (s.reached >= CStaged::Name) {
        g_sectionName = s.name;
        sectionName = s.name;
    }
    if (s.unit)
        unit = *s.unit;
    if (s.borings) {
        borings = std::move(*s.borings);
        // A boring without a line goes to the line whose position is nearest to its own; the
        // first of equally near lines keeps it.
        for (CNvalue& boring : borings) {
            if (boring.m_lineIndex != -1)
                continue;
            double best = 100000.0;
            for (int i = 0; i < LineCount(); ++i) {
                const double distance =
                    std::fabs(double(boring.m_position) - double(lines[size_t(i)].position));
                if (distance < best) {
                    best = distance;
                    boring.m_lineIndex = i;
                }
            }
        }
    }

    if (gaFlag == 1 && s.reached >= CStaged::Header)
        UI().Message("Result of GA");
    ShowBoringCounts(s.boringBlocks);
    if (LineCount() > 0)
        CollectDistinctX();
    return 0;
}
