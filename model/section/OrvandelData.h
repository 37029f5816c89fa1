// A section data set: one result of the suite's 2D programs, either a section along a survey
// line (dimension 2) or a set of one-dimensional soundings placed in a plan grid (dimension 3, a
// "site set", one line per site). The 3D grid model is built from up to 100 of them.
//
// Contents: survey lines of nodes, a grid of node columns (x and elevation per node), a value
// table of layer values per value column with boundaries and three optional uncertainty grids,
// boundary polylines, extra records, points, flag points and a georeference. Lengths are in the
// data set's unit ("m" after construction); values as the file or block gave them (the view
// scales them by 1000 with ScaleValues).
//
// Capacities: Allocate(L, N, M) fixes the limits every filler checks: L + 1 lines of at most
// N + 1 nodes, N + 1 grid and value columns of at most M + 1 nodes or layers, L + 1 polylines of
// N + 1 points, L + 1 extra records of 201 points, 102 points, 1000 flag points. They are
// limits, not reservations: storage follows the content, so a data set that holds little costs
// little, and an unallocated one almost nothing. Tables read beyond their content give 0, as
// the cleared tables of a fresh allocation do.
#pragma once

#include "model/section/SectionTable.h"
#include "platform/SharedMemory.h"
#include "survey/records/FlagLocation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGeoReference;

// The hand-over block of the sibling refraction program.
inline constexpr const char* kOrvandelBlockName = "/OrvandelData";
inline constexpr size_t kOrvandelBlockSize = 69213080;

class COrvandelData
{
public:
    static constexpr int kMaxExtraRecordPoints = 201;
    static constexpr int kMaxPoints = 102;
    static constexpr int kMaxFlagPoints = 1000;

    // Results of the readers and the import besides their own codes.
    static constexpr int kRefused = -2; // damaged, or counts beyond the capacities: nothing changed

    struct Node {
        float x = 0.0f;
        float elevation = 0.0f;
        float value = 0.0f;
        float weight = 0.0f; // 1.0 where the source has none
        int32_t layer = 0;
    };
    struct Line {
        float position = 0.0f;         // along the survey; a site's plan x
        float secondCoordinate = 0.0f; // a site's plan y
        std::vector<Node> nodes;
        int32_t cellI = 0; // plan grid cell of a site
        int32_t cellJ = 0;
        float avsValue = 0.0f;
        std::string siteClass;
    };
    struct PolylinePoint {
        float x = 0.0f;
        float z = 0.0f;
    };
    struct BoundaryPolyline {
        std::array<float, 3> values{};
        std::vector<PolylinePoint> points;
    };
    struct ExtraRecord {
        float first = 0.0f;
        float second = 0.0f;
        std::vector<std::array<float, 4>> points; // at most kMaxExtraRecordPoints
    };

    COrvandelData();
    virtual ~COrvandelData();
    COrvandelData(const COrvandelData&) = delete;
    COrvandelData& operator=(const COrvandelData&) = delete;

    // Keeps the five values, allocates and clears the counts.
    virtual void Init(int lines, int nodes, int columns, int a, int b);
    // Sets the capacities (see above) with empty contents and marks the data set allocated; 1, or
    // 0 (not allocated) for a negative dimension.
    virtual int Allocate(int lines, int nodes, int columns);
    // Drops the contents and the allocated mark.
    virtual void FreeArrays();
    // Keeps the six values, allocates, clears the counts, sets the scale to 1.0 and the extra
    // records' point form to 0; returns what Allocate returns.
    virtual int InitAndClear(int lines, int nodes, int columns, int a, int b, int c);
    // Empties lines, grid, value table, polylines, extra records and points; data type, spare
    // count and double-grid flag to 0.
    virtual void ClearCounts();
    // Node x over all nodes of all lines; (1e7, -1e7) without nodes.
    virtual void GetXRange(float& minimum, float& maximum) const;
    // Imports the hand-over block opened by MapSharedMemory, read into memory of its own; -1 when
    // none is open, kRefused (and the block closed) when it has shrunk since it was opened, else
    // as ImportSharedBlock.
    virtual int ImportSharedMemory(std::string& folder);
    // Imports a hand-over block given as bytes: the block's status word (offset 0; a negative
    // word, which like every word but 2 and 3 means no georeference, gives 0), or kRefused,
    // with the data set unchanged, when the block is smaller than kOrvandelBlockSize or one of
    // its counts exceeds its field in the block or the data set's capacity. `folder` takes the
    // block's data folder only when that names an existing directory of the user.
    virtual int ImportSharedBlock(const unsigned char* block, size_t size, std::string& folder);

    // Opens the named block read-only for ImportSharedMemory (owner, permissions and size
    // checked); a block open already is kept. False when there is no usable block.
    bool MapSharedMemory(const std::string& name = kOrvandelBlockName, std::string* problem = nullptr);

    // Value at node (column, node) of the value table, from the cells around it that exceed the
    // threshold; see the .cpp for the corner and edge rules.
    float GetNodeValue(float threshold, int column, int node) const;
    void UpdateRanges();
    // Multiplies the layer values and the three uncertainty grids.
    void ScaleValues(float factor);

    // The version-7 section text file; false when the file could not be written (the old file
    // then stays).
    bool WriteSimpleSectionFile(const std::string& path, int dataType) const;

    bool IsAllocated() const { return allocated != 0; }
    int LineCapacity() const { return IsAllocated() ? allocatedLines + 1 : 0; }
    int NodeCapacity() const { return IsAllocated() ? allocatedNodes + 1 : 0; }
    int ColumnCapacity() const { return IsAllocated() ? allocatedNodes + 1 : 0; }
    int ColumnNodeCapacity() const { return IsAllocated() ? allocatedColumns + 1 : 0; }
    int PolylinePointCapacity() const { return NodeCapacity(); }
    int LineCount() const { return static_cast<int>(lines.size()); }

    // Shared-memory link: the block open read-only, owned by the data set.
    CSharedMemory sharedBlock;
    int32_t mapped = 0;

    std::string unit = "m";
    int32_t dimension = 2;
    int32_t version = 9;
    int32_t dataType = 0; // 3 and 20 change the node form of the section file

    std::vector<Line> lines;

    // Grid: node x and elevation per grid column and node; the column x of each column.
    int32_t gridColumnCount = 0;
    int32_t nodesPerColumn = 0;
    std::vector<float> gridColumnX;
    CSectionTable<float> gridNodeX;
    CSectionTable<float> gridNodeElevation;

    // Value table: per value column its x, an extra value, layerCount - 1 boundaries and
    // layerCount values; with the double-grid flag also their standard deviation, minimum and
    // maximum.
    int32_t valueColumnCount = 0;
    int32_t layerCount = 0;
    std::vector<float> valueColumnX;
    std::vector<float> columnExtraValue;
    CSectionTable<float> boundaries;
    CSectionTable<float> values;
    int32_t doubleGridFlag = 0;
    CSectionTable<double> standardDeviations;
    CSectionTable<double> minimumValues;
    CSectionTable<double> maximumValues;

    std::vector<BoundaryPolyline> polylines;

    float scale = 1.0f; // never below 0.1 when read
    int32_t spareCount = 0;

    int32_t extraPointForm = 0; // 0: three floats per extra point, else four
    std::vector<ExtraRecord> extraRecords;

    std::vector<std::array<float, 4>> points; // at most kMaxPoints

    std::vector<CFlagLocation> flagPoints; // at most kMaxFlagPoints

    std::unique_ptr<CGeoReference> geoReference; // null until a file or the block brings one

    // Ranges (UpdateRanges).
    float nodeXMinimum = 1.0e7f;
    float nodeXMaximum = -1.0e7f;
    float nodeElevationMaximum = 0.0f;
    float nodeElevationMinimum = 10000.0f;
    float gridElevationMaximum = -10000.0f;
    float gridElevationMinimum = 10000.0f;
    float valueMaximum = 0.0f;
    float valueMinimum = 10000.0f;

    // Ends of the survey line in plan coordinates, set by SetGrid.
    float startDistance = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    float endDistance = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;

    // The dimensions and further values given to Init and InitAndClear.
    int32_t allocatedLines = 0;
    int32_t allocatedNodes = 0;
    int32_t allocatedColumns = 0;
    int32_t initA = 0;
    int32_t initB = 0;
    int32_t initC = 0;
    int32_t allocated = 0;

protected:
    void ResetRanges();
    // Empties every content table.
    void ClearContents();
};
