/*
 * Manages the contents of a section data set and derives ranges, scaled values and node values
 * from them. Allocate empties the tables and records limits; storage grows only when a filler
 * assigns content. Counts and tables are separate members, so code that changes one has to keep
 * the other in step. The shared block takes two calls: MapSharedMemory opens it, then
 * ImportSharedMemory copies it and passes the copy to ImportSharedBlock. The range members do not
 * follow the contents by themselves, so UpdateRanges has to run after a change.
 */
#include "model/section/OrvandelData.h"

#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "platform/ByteBlock.h"

#include <algorithm>

namespace
{

// Lies far below ordinary thresholds, so an absent cell fails the comparison in GetNodeValue and
// stays out of the mean.
constexpr float kMissing = -1.0e8f;

} // namespace

COrvandelData::COrvandelData()
{
    // "Unit" is the user's length unit, which other parts read back: a data set only seeds it,
    // never overwrites a stored "ft".
    if (GetProfileString("General", "Unit", std::string()).empty())
        WriteProfileString("General", "Unit", "m");
}

// Defined here because the unique_ptr member needs the complete CGeoReference to delete it, and
// the header only declares that class.
COrvandelData::~COrvandelData() = default;

// Most limits start reversed so that the first value read replaces them. The maxima of node
// elevation and value start at 0 instead, and so never come out negative.
void COrvandelData::ResetRanges()
{
    nodeXMinimum = 1.0e7f;
    nodeXMaximum = -1.0e7f;
    nodeElevationMaximum = 0.0f;
    nodeElevationMinimum = 10000.0f;
    gridElevationMaximum = -10000.0f;
    gridElevationMinimum = 10000.0f;
    valueMaximum = 0.0f;
    valueMinimum = 10000.0f;
}

// shrink_to_fit follows each clear because clear alone keeps a vector's memory. Flag points, the
// georeference, the data type and the ranges are not touched.
void COrvandelData::ClearContents()
{
    lines.clear();
    lines.shrink_to_fit();
    gridColumnCount = nodesPerColumn = 0;
    gridColumnX.clear();
    gridColumnX.shrink_to_fit();
    gridNodeX.Release();
    gridNodeElevation.Release();
    valueColumnCount = layerCount = 0;
    valueColumnX.clear();
    valueColumnX.shrink_to_fit();
    columnExtraValue.clear();
    columnExtraValue.shrink_to_fit();
    boundaries.Release();
    values.Release();
    standardDeviations.Release();
    minimumValues.Release();
    maximumValues.Release();
    polylines.clear();
    polylines.shrink_to_fit();
    extraRecords.clear();
    extraRecords.shrink_to_fit();
    points.clear();
    points.shrink_to_fit();
}

// The result of Allocate is not passed on; a caller learns of refused dimensions through
// IsAllocated. Unlike InitAndClear, this leaves initC, the scale and the extra point form as they
// were.
void COrvandelData::Init(int lineCount, int nodes, int columns, int a, int b)
{
    initA = a;
    initB = b;
    Allocate(lineCount, nodes, columns);
    ClearCounts();
}

int COrvandelData::Allocate(int lineCount, int nodes, int columns)
{
    // The contents go before the dimensions are checked, so a refused call also leaves the data
    // set empty. The old dimensions stay in their members, but the capacity functions give 0 while
    // the mark is off.
    ClearContents();
    if (lineCount < 0 || nodes < 0 || columns < 0) {
        allocated = 0;
        return 0;
    }
    allocatedLines = lineCount;
    allocatedNodes = nodes;
    allocatedColumns = columns;
    allocated = 1;
    return 1;
}

void COrvandelData::FreeArrays()
{
    // Without the allocated mark nothing is released, even if tables have content.
    if (!IsAllocated())
        return;
    ClearContents();
    allocated = 0;
}

int COrvandelData::InitAndClear(int lineCount, int nodes, int columns, int a, int b, int c)
{
    initA = a;
    initB = b;
    initC = c;
    int result = Allocate(lineCount, nodes, columns);
    ClearCounts();
    scale = 1.0f;
    extraPointForm = 0;
    return result;
}

void COrvandelData::ClearCounts()
{
    // Swapping with an empty vector gives the memory back at once. The grid and value tables are
    // not released here; their zero counts keep the loops out of them.
    std::vector<Line>().swap(lines);
    gridColumnCount = nodesPerColumn = layerCount = valueColumnCount = 0;
    polylines.clear();
    dataType = 0;
    spareCount = 0;
    extraRecords.clear();
    points.clear();
    doubleGridFlag = 0;
}

void COrvandelData::GetXRange(float& minimum, float& maximum) const
{
    minimum = 1.0e7f;
    maximum = -1.0e7f;
    for (const Line& line : lines)
        for (const Node& node : line.nodes) {
            minimum = std::min(minimum, node.x);
            maximum = std::max(maximum, node.x);
        }
}

int COrvandelData::ImportSharedMemory(std::string& folder)
{
    if (mapped != 1 || !sharedBlock.IsOpen())
        return -1;
    // The block is parsed from a copy of our own: the sibling program may shrink the object at
    // any time. A block it shrank is dropped, to be opened afresh at the next import.
    CByteBlock copy;
    if (!sharedBlock.ReadAll(copy)) {
        sharedBlock.Close();
        mapped = 0;
        return kRefused;
    }
    // The copy lives until this call returns, so the import must not keep pointers into it.
    return ImportSharedBlock(reinterpret_cast<const unsigned char*>(copy.Data()), copy.Size(), folder);
}

bool COrvandelData::MapSharedMemory(const std::string& name, std::string* problem)
{
    // An open block is kept even when another name is asked for.
    if (mapped == 1 && sharedBlock.IsOpen())
        return true;
    mapped = sharedBlock.OpenReadOnly(name, kOrvandelBlockSize, problem) ? 1 : 0;
    return mapped == 1;
}

// Nodes are the corners of the value cells: columns 0..C, nodes 0..K+1 for C grid columns and K
// layers. A cell (i, j) exists for 0 <= i < C and 0 <= j <= K; a cell that does not counts as
// missing. Corner nodes give their one cell as it is; other nodes the mean of their two (edge) or
// four (inside) cells that exceed the threshold, or the threshold when none does.
float COrvandelData::GetNodeValue(float threshold, int column, int node) const
{
    // With C = 3 and K = 2 there are node columns 0 to 3 and nodes 0 to 3. The corners return
    // before the threshold is applied, so they can give a value below it, or kMissing when there
    // are no columns.
    const int C = gridColumnCount;
    const int K = layerCount;
    auto cell = [&](int i, int j) {
        if (i < 0 || i >= C || j < 0 || j > K)
            return kMissing;
        return values.Get(i, j);
    };
    if (column == 0 && node == 0)
        return cell(0, 0);
    if (column == 0 && node == K + 1)
        return cell(0, K);
    if (column == C && node == 0)
        return cell(C - 1, 0);
    if (column == C && node == K + 1)
        return cell(C - 1, K);

    float used[4];
    int n = 0;
    if (column == 0) {
        used[n++] = cell(0, node - 1);
        used[n++] = cell(0, node);
    } else if (column == C) {
        used[n++] = cell(C - 1, node - 1);
        used[n++] = cell(C - 1, node);
    } else if (node == 0) {
        used[n++] = cell(column - 1, 0);
        used[n++] = cell(column, 0);
    } else if (node == K + 1) {
        used[n++] = cell(column - 1, K);
        used[n++] = cell(column, K);
    } else {
        used[n++] = cell(column - 1, node - 1);
        used[n++] = cell(column, node - 1);
        used[n++] = cell(column - 1, node);
        used[n++] = cell(column, node);
    }
    double sum = 0.0;
    int counted = 0;
    // Cells of 100, 200, 300 and a missing one with threshold 0 give 600 / 3 = 200. The comparison
    // is strict, so a cell equal to the threshold is left out, and so is NaN.
    for (int k = 0; k < n; ++k)
        if (used[k] > threshold) {
            sum += used[k];
            ++counted;
        }
    return counted == 0 ? threshold : static_cast<float>(sum / counted);
}

void COrvandelData::UpdateRanges()
{
    ResetRanges();
    for (const Line& line : lines)
        for (const Node& node : line.nodes) {
            nodeXMinimum = std::min(nodeXMinimum, node.x);
            nodeXMaximum = std::max(nodeXMaximum, node.x);
            nodeElevationMaximum = std::max(nodeElevationMaximum, node.elevation);
        }
    // The value range runs over the grid's counts, not over those of the value table.
    for (int i = 0; i < gridColumnCount; ++i)
        for (int j = 0; j < nodesPerColumn; ++j) {
            const float elevation = gridNodeElevation.Get(i, j);
            gridElevationMaximum = std::max(gridElevationMaximum, elevation);
            gridElevationMinimum = std::min(gridElevationMinimum, elevation);
            const float value = values.Get(i, j);
            valueMaximum = std::max(valueMaximum, value);
            valueMinimum = std::min(valueMinimum, value);
        }
    // Not taken from the nodes: the lower end is fixed at 0, replacing the 10000 of the reset.
    nodeElevationMinimum = 0.0f;
}

// Works in place, so repeated calls multiply: 2 scaled twice by 1000 becomes 2000000. Boundaries
// are lengths and keep their values.
void COrvandelData::ScaleValues(float factor)
{
    // The counts may exceed the table's real size, and writing needs an existing element, so the
    // smaller of the two limits each loop.
    const int columns = std::min(valueColumnCount, values.Rows());
    const int layers = std::min(layerCount, values.Columns());
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < layers; ++j)
            values(i, j) *= factor;
    for (CSectionTable<double>* grid : {&standardDeviations, &minimumValues, &maximumValues}) {
        const int rows = std::min(valueColumnCount, grid->Rows());
        const int cols = std::min(layerCount, grid->Columns());
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                (*grid)(i, j) *= factor;
    }
}
