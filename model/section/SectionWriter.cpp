// The two writers of the section text file: the version-7 form of the simple writer and the full
// form, in the layout that SectionReader.cpp reads, as 8-bit text with CR LF line ends and numbers
// in "%f" (six decimals) unless a field says otherwise. A file is written whole to a temporary file
// and replaces the old one only when everything was written.
#include "geo/georef/GeoReference.h"
#include "model/section/OrvandelDataN.h"
#include "platform/TextFile.h"

#include <algorithm>

namespace
{

using Node = COrvandelData::Node;

// The node forms of the writers: five values (x, elevation, layer, value, weight) or four
// (x, elevation, layer, weight).
void WriteNodes(CTextWriter& out, const COrvandelData::Line& line, bool fiveValues)
{
    for (const Node& node : line.nodes) {
        // The caller settles the form once for the whole file from its data type, so a file never
        // mixes four-value and five-value node lines.
        if (fiveValues)
            out.Printf("%f %f %d %f %f\n", double(node.x), double(node.elevation), node.layer,
                       double(node.value), double(node.weight));
        else
            out.Printf("%f %f %d %f\n", double(node.x), double(node.elevation), node.layer,
                       double(node.weight));
    }
}

// Each column gives two rows, first the x of its nodes and then their elevations. Both rows hold
// exactly nodesPerColumn numbers whatever the tables store, because Get gives 0 beyond the stored
// extent; the counts in the first line therefore hold even for a table that was never filled.
void WriteGrid(CTextWriter& out, const COrvandelData& data)
{
    out.Printf("%d %d \n", data.gridColumnCount, data.nodesPerColumn);
    for (int i = 0; i < data.gridColumnCount; ++i) {
        for (int j = 0; j < data.nodesPerColumn; ++j)
            out.Printf(" %f ", double(data.gridNodeX.Get(i, j)));
        out.Write(" \n");
        for (int j = 0; j < data.nodesPerColumn; ++j)
            out.Printf(" %f ", double(data.gridNodeElevation.Get(i, j)));
        out.Write(" \n");
    }
}

void WritePolylines(CTextWriter& out, const COrvandelData& data)
{
    out.Printf(" %d \n", static_cast<int>(data.polylines.size()));
    for (const COrvandelData::BoundaryPolyline& polyline : data.polylines) {
        // The point count has to match the points that follow, since numbers are read one after
        // the other across line ends and a wrong count would shift everything after it.
        out.Printf(" %d %f %f %f \n", static_cast<int>(polyline.points.size()), double(polyline.values[0]),
                   double(polyline.values[1]), double(polyline.values[2]));
        for (const COrvandelData::PolylinePoint& point : polyline.points)
            out.Printf(" %f %f \n", double(point.x), double(point.z));
    }
}

// One row of a value column; with data type 0 the last column repeats the one before it.
template <typename T>
void WriteValueRow(CTextWriter& out, const COrvandelData& data, const CSectionTable<T>& table, int column,
                   int dataType)
{
    // With data type 0 and 5 value columns, column 4 is written with the values of column 3, while
    // columns 0 to 3 give their own. The test column > 0 keeps a lone column on its own values
    // instead of index -1.
    int source = column;
    if (dataType == 0 && column == data.valueColumnCount - 1 && column > 0)
        source = column - 1;
    for (int j = 0; j < data.layerCount; ++j)
        out.Printf(" %f ", double(table.Get(source, j)));
    out.Write(" \n");
}

void WriteBoundaryRow(CTextWriter& out, const COrvandelData& data, int column)
{
    // There is one boundary fewer than there are layers: 5 layers give 4 numbers. With one layer
    // or none the loop does not run and only the blank line is written.
    for (int b = 0; b < data.layerCount - 1; ++b)
        out.Printf(" %f ", double(data.boundaries.Get(column, b)));
    out.Write(" \n");
}

void WriteTail(CTextWriter& out, const COrvandelData& data)
{
    out.Printf(" %d \n", data.spareCount);
    out.Printf(" %d %d \n", static_cast<int>(data.extraRecords.size()), data.extraPointForm);
    // Forms 0 and -1 both write three values per point and leave out p[3]; any other form writes
    // all four. The form itself goes out in the line above, ahead of the records it describes.
    const bool fourValues = data.extraPointForm != 0 && data.extraPointForm != -1;
    for (const COrvandelData::ExtraRecord& record : data.extraRecords) {
        out.Printf(" %f %d %f \n", double(record.first), static_cast<int>(record.points.size()),
                   double(record.second));
        for (const std::array<float, 4>& p : record.points) {
            if (fourValues)
                out.Printf(" %f %f %f %f \n", double(p[0]), double(p[1]), double(p[2]), double(p[3]));
            else
                out.Printf(" %f %f %f \n", double(p[0]), double(p[1]), double(p[2]));
        }
    }
    out.Printf("%d \n", static_cast<int>(data.points.size()));
    for (const std::array<float, 4>& p : data.points)
        out.Printf(" %f %f %f %f \n", double(p[0]), double(p[1]), double(p[2]), double(p[3]));
}

// The borings that hold anything: a pair, a soil layer or an item of the second list.
void WriteBorings(CTextWriter& out, const std::vector<CNvalue>& borings)
{
    // The same test serves the count and the loop below, so the number written always equals the
    // borings that follow. Empty borings are left out, which means a boring's index in the file
    // can be lower than its index in the list.
    auto holds = [](const CNvalue& b) {
        return !b.m_pairs.empty() || !b.m_soilLayers.empty() || !b.m_list2.empty();
    };
    out.Printf("%d \n", static_cast<int>(std::count_if(borings.begin(), borings.end(), holds)));
    for (const CNvalue& boring : borings)
        if (holds(boring))
            boring.WriteText(out);
}

} // namespace

// Gives false when the output cannot be opened, otherwise the result of Close, so a caller learns
// of success only from the return value. Being const, it leaves the data set as it was, unlike the
// full writer.
bool COrvandelData::WriteSimpleSectionFile(const std::string& path, int type) const
{
    CTextWriter out;
    if (!out.Open(path))
        return false;
    out.Printf("%d %d %f\n", 2000, 7, 3.0);
    out.Printf("%d %d %f\n", type, LineCount(), double(scale));
    for (const Line& line : lines) {
        out.Printf("%f %d %f\n", double(line.position), static_cast<int>(line.nodes.size()),
                   double(line.secondCoordinate));
        WriteNodes(out, line, type == 3);
    }
    WriteGrid(out, *this);
    WritePolylines(out, *this);
    out.Printf(" %d %d \n", valueColumnCount, layerCount);
    // Per column: the x of its first grid node, the boundaries, then the values. The order is
    // fixed, as no row carries a name or a length of its own.
    for (int i = 0; i < valueColumnCount; ++i) {
        out.Printf(" %f \n", double(gridNodeX.Get(i, 0)));
        WriteBoundaryRow(out, *this, i);
        WriteValueRow(out, *this, values, i, type);
    }
    WriteTail(out, *this);
    return out.Close();
}

// Not const, because writing raises the version and stores cell pairs in the site labels. The
// sections up to the unit are positional, while the later blocks are introduced by a marker line.
bool COrvandelDataN::WriteSectionFile(const std::string& path, int type, int withVelocityTable)
{
    CTextWriter out;
    if (!out.Open(path))
        return false;
    // Must come before the header, the labels and the boring placement, which all use the version.
    // A data set at version 7 is written as 17 and keeps 17 afterwards; one at 19 is unchanged.
    version = std::max(version, 17);
    // The code combines both choices: 2000 or 2001 for other dimensions, 2003 or 2004 for
    // dimension 3, the higher of each pair when gaFlag is 1.
    const int code = (dimension == 3 ? 2003 : 2000) + (gaFlag == 1 ? 1 : 0);
    out.Printf("%d %d %f\n", code, version, 3.0);
    // The fourth number appears only together with the three extra rows per value column written
    // further down, so both tests of doubleGridFlag have to stay in step.
    if (doubleGridFlag == 1)
        out.Printf("%d %d %f %d\n", type, LineCount(), double(scale), 1);
    else
        out.Printf("%d %d %f\n", type, LineCount(), double(scale));
    const bool fiveValues = type == 3 || (type == 20 && gaFlag == 1);
    const bool labelled = dimension == 3 && labelsAllocated == 1;
    for (int i = 0; i < LineCount(); ++i) {
        const Line& line = lines[static_cast<size_t>(i)];
        out.Printf("%f %d %f\n", double(line.position), static_cast<int>(line.nodes.size()),
                   double(line.secondCoordinate));
        if (dimension == 3) {
            // A site set's reader expects a label for every line.
            CSiteLabel unused;
            // A reference, not a copy: for a stored label the cell pair set below also changes the
            // data set. Lines without a stored label use the local one, built anew for each line
            // so that no cell pair carries over.
            CSiteLabel& label = labelled && i < LabelCapacity() ? SiteLabel(i) : unused;
            label.m_cellI = line.cellI;
            label.m_cellJ = line.cellJ;
            label.WriteText(out, version);
        }
        WriteNodes(out, line, fiveValues);
    }
    WriteGrid(out, *this);
    WritePolylines(out, *this);
    out.Printf(" %d %d \n", valueColumnCount, layerCount);
    for (int i = 0; i < valueColumnCount; ++i) {
        // columnExtraValue may be shorter than the column count; columns past its end get 0, which
        // keeps two numbers on each of these lines.
        const float extra =
            static_cast<size_t>(i) < columnExtraValue.size() ? columnExtraValue[size_t(i)] : 0.0f;
        out.Printf(" %f %f\n", double(gridNodeX.Get(i, 0)), double(extra));
        WriteBoundaryRow(out, *this, i);
        WriteValueRow(out, *this, values, i, type);
        // These rows go through WriteValueRow too, so with data type 0 their last column repeats
        // the one before it just as the values do.
        if (doubleGridFlag == 1) {
            WriteValueRow(out, *this, standardDeviations, i, type);
            WriteValueRow(out, *this, minimumValues, i, type);
            WriteValueRow(out, *this, maximumValues, i, type);
        }
    }
    WriteTail(out, *this);
    // Borings stand here up to version 18; from version 19 on a reader looks for them in a
    // "Boring_data" block after the unit, where they are written below.
    if (version < 19)
        WriteBorings(out, borings);
    out.Printf("%d \n", LineCount());
    for (int i = 0; i < LineCount(); ++i) {
        static const std::vector<ExtraPolylinePoint> none;
        // Lines beyond the end of extraPolylines get the empty list and so a count of 0, which
        // keeps one entry for each line counted above.
        const auto& polyline =
            static_cast<size_t>(i) < extraPolylines.size() ? extraPolylines[size_t(i)] : none;
        out.Printf("%d \n", static_cast<int>(polyline.size()));
        for (const ExtraPolylinePoint& p : polyline)
            out.Printf("%f %f %f \n", double(p.x), double(p.z), double(p.third));
    }
    if (dimension == 3)
        CGeoReference::WriteSectionBlock(geoReference.get(), out);
    out.Printf("%s\n", sectionName.c_str());
    out.Write("//* UNIT *//\n");
    out.Printf("%s\n", unit.c_str());
    // The complement of the version < 19 test above, so the borings are written exactly once.
    if (version >= 19) {
        out.Write("//* Boring_data *//\n");
        WriteBorings(out, borings);
    }
    if (withVelocityTable == 1) {
        out.Write("//* VELOCITY_MODEL_TABLE *//\n");
        out.Write("Top,Bottom");
        for (int i = 0; i < LineCount(); ++i)
            out.Printf(",X=%.1f Y=%.1f", double(SiteLabelAt(i).m_x), double(SiteLabelAt(i).m_y));
        out.Write("\n");
        // Depths are measured down from the first node of grid column 0. With elevations 100, 95
        // and 80 in three layers, the rows start with 0 to 5, then 5 to 20, then 20 and a dash,
        // because the last layer has no lower end.
        const float z0 = gridNodeElevation.Get(0, 0);
        for (int layer = 0; layer < layerCount; ++layer) {
            const double top = z0 - gridNodeElevation.Get(0, layer);
            if (layer == layerCount - 1)
                out.Printf("%f,-", top);
            else
                out.Printf("%f,%f", top, double(z0 - gridNodeElevation.Get(0, layer + 1)));
            // Line i takes value column i, scaled by 1000: a stored 0.25 is written as 250.000000.
            // A line without a stored column gets 0.
            for (int i = 0; i < LineCount(); ++i)
                out.Printf(",%f", values.Get(i, layer) * 1000.0);
            out.Write("\n");
        }
        // The comma here and the one before each value leave the second field empty, so the values
        // stand under the X/Y headings, past Top and Bottom. The site class row does the same.
        out.Printf("AVS (%s),", unit.c_str());
        for (const Line& line : lines)
            out.Printf(",%f", double(line.avsValue));
        out.Write("\n");
        out.Write("Site class,");
        for (const Line& line : lines)
            out.Printf(",%s", line.siteClass.c_str());
        out.Write("\n");
    }
    return out.Close();
}
