// The program's one 3D grid model: NX x NY x NZ float cells (velocity, resistivity or another
// named property) below a surface topography, with per-column maps, a display flag record per
// cell, extents and cell sizes, unit and property texts and the model's survey metadata.
//
// Cells (i, j, k): i = 0..NX-1 along x, j = 0..NY-1 along y, k = 0..NZ-1 downwards; layer k
// spans the elevations zmax - (k+1) DZ to zmax - k DZ. Values and flag records each lie in one
// contiguous block addressed [i][j][k] (k fastest). Lengths are in the length unit ("m" or
// "ft"); -1e8 marks a missing cell or map entry.
//
// Allocate replaces the cells and flags. A column map keeps the dimensions it was made with;
// Allocate drops every map whose dimensions differ from the new NX x NY, so a map that exists
// with the grid's dimensions (MapFits) is one of this grid. No cell or map access checks its
// indices in a release build; callers stay inside the grid.
#pragma once

#include "foundation/contracts/DisplayMode2D.h"
#include "model/CellBlocks.h"
#include "model/CellFlagBlock.h"
#include "model/ColumnMap.h"
#include "model/GridCellFlags.h"
#include "survey/metadata/RecordVersion.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBinaryReader;
class CBinaryWriter;
class CCamera3D;
class CDataSetTable;
class CDlgModelSize;
class CMapDrawing;
struct CBedrockParameters;
class CNearestPointIndex;
class CGeoReference;
class CLog;
class COrvandelData3D;
class CSurveyPoint;
class CTextWriter;
class CTraveltimeData;
template <typename T> class CMatrix;
class CSiteAndDataInformation;

inline constexpr float kMissingValue = -1.0e8f;

class CGridModel
{
public:
    static constexpr int kMaxWaypoints = 256;
    static constexpr int kMaxSoilNames = 256;
    static constexpr int kMaxLogs = 50;

    // Defaults, then the shared "iUnit" and the profile values (see LoadSettings).
    CGridModel();
    ~CGridModel();
    CGridModel(const CGridModel&) = delete;
    CGridModel& operator=(const CGridModel&) = delete;

    // Profile section "General": "CellSizeHOrg", "CellSizeVOrg", "Iterpolation_pm1",
    // "Iterpolation_pm2", "Iterpolation_alpha", "bShowElevationForBedrock",
    // "sBedrockSoilName", "MaximumDistance"; an absent value keeps the current one.
    void LoadSettings();
    // The eight values plus "PropertyUnit" and "Property".
    void SaveSettings() const;
    // "PropertyUnit" and "Property" alone: the name and unit of what the cells hold, which the
    // map's legend reads.
    void SavePropertySettings() const;

    // Long work reports (done, total) as it goes, the last call with done == total.
    using StepProgress = std::function<void(int done, int total)>;

    // New cells (all kMissingValue) and flag records (all 0) for nx x ny x nz; sets NX, NY, NZ
    // and the allocated dimensions (the model size record is the caller's). Negative
    // dimensions count as 0. Maps of another lateral size are released. Running out of memory
    // throws std::bad_alloc with the model as it was.
    void Allocate(int nx, int ny, int nz);
    // A block of nx x ny x nz cells, all kMissingValue, for InstallCells; std::bad_alloc when it
    // cannot be had.
    static CellValueBlock MissingCells(int nx, int ny, int nz);

    // Limits of the surface map, cached until surfaceRangeCached is cleared; 1e8 / -1e8 (not
    // cached) while no surface map of this grid exists.
    void GetSurfaceElevationRange(float& minimum, float& maximum);
    // Builds the top index map (whole cells between the grid top and the surface) and sets zmax
    // to the highest surface point. False, with no top index map and zmax unchanged, when there
    // is no surface map of this grid or DZ is not a positive number.
    bool ComputeTopCellIndex();
    // Classifies every cell against the threshold: hidden at or below it, otherwise shown, with
    // a face flagged towards each neighbour inside the grid that is hidden (or, across i and j,
    // masked). Faces of an earlier classification are cleared first. 0 when no cells were ever
    // allocated, else 1.
    int FlagCellsBelowThreshold(float threshold);
    // Grids the points (x, y from the grid origin, z the value) onto the cell centres of result
    // [1..nx][1..ny] by least squares (model/gridding); 0, or -2 with result untouched.
    int InterpolateLayer(int nx, int ny, float dx, float dy, CMatrix<float>& result,
                         const CSurveyPoint* points, int pointCount);

    // Read side (model/GridModelQueries.cpp); `orientation` and `type` are a DisplayMode2D. Indices are the
    // caller's to keep inside the grid (nodes up to NX, NY, NZ); a map that does not exist for this grid
    // reads as kMissingValue, a missing top index map as 0.
    void GetValueRangeAboveThreshold(float& minimum, float& maximum, float threshold) const;
    void GetValueRange(int type, float& minimum, float& maximum, float threshold);
    void GetSliceGridSize(int orientation, int& columns, int& rows, float& columnSize, float& rowSize) const;
    float GetCellValue(int orientation, int s, int u, int v) const;
    float GetNodeValue(int orientation, int s, int u, int v, float threshold) const;
    // Every node value of a slice, (columns + 1) x (rows + 1) with u outermost, as GetNodeValue
    // gives them; each cell is read once and in the order the block holds it.
    void GetNodeValues(int orientation, int s, float threshold, std::vector<float>& nodes) const;
    // i, j are written for every type but the vertical sections; 0 outside the grid.
    float GetMapValueAt(float x, float y, int type, int& i, int& j) const;
    int IsWithinReliableDepth(int orientation, int s, int u, int v) const;
    // Re-reads the profile's "Unit" into lengthUnit.
    void GetSliceAxisLabels(int orientation, std::string& horizontal, std::string& vertical);
    int SetCurrentSlice(int orientation, int index);
    // Value of the cell holding the point (layers counted down from zmax, the bottom layer below
    // them); kMissingValue beside the grid or above its top.
    float GetValueAtPoint(float x, float y, float z) const;
    // The same cell as GetValueAtPoint: layers are counted down from zmax here too, not up from
    // zmin, which would read the vertically mirrored cell. `reliable` (when given) is 1 when the
    // reliable depth maps are missing or the point is beside the grid, else IsWithinReliableDepth
    // of that cell.
    float GetValueAtPointWithReliability(float x, float y, float z, int* reliable) const;
    // World X/Y of a slice or cell corner from the georeference (metres; a model in feet is
    // scaled by 0.3048), Z from zmax. 0 without a georeference.
    int CellToWorld(int orientation, int s, int u, int v, double& X, double& Y, double& Z) const;
    int CellToWorld3D(int i, int j, int k, double& X, double& Y, double& Z) const;

    // Distance to data (model/traveltime). The points of the record: those flagged 1 when kind
    // is -1 and the record has such points, else those flagged 0. The plan distance from the
    // column centre to the nearest of them, stored in the distance map; -1, with the map entry
    // left alone, when there is no such point.
    float ComputeDistanceToData(int i, int j, const CTraveltimeData& data, int kind);
    // Per column, i outermost: 1 where ComputeDistanceToData of the same kind exceeds `maximum`,
    // answered through buckets of the maximum's size without measuring the distance itself (the
    // distance map is left alone).
    std::vector<uint8_t> FindColumnsBeyondDistance(const CTraveltimeData& data, int kind,
                                                   float maximum) const;
    // A distance map of this grid with every entry -1.
    void ClearDistanceMap();
    // Masks the cells of every column farther than MaximumDistance from the record's points
    // flagged 0 (a column without such points stays visible); returns the masked cell count.
    int MaskCellsBeyondMaxDistance(const CTraveltimeData& data);
    // Copies the survey lines of the first `count` data sets of the table into the record's
    // line geometry, in the model frame (at most the record's line capacity).
    void SetLineGeometry(CDataSetTable& table, int count, CTraveltimeData& data);

    // The .md3 model file (model/GridModelMd3.cpp), with the traveltime record, the map drawing's
    // view state, the first section data set's georeference and site labels, the camera and the
    // bedrock parameters. WriteMd3 writes the current version from the writer's position and fills
    // blockOffsets; 0, with nothing written, when a table exceeds what the file may hold.
    // ReadMd3 returns the file's version (-1 without a header, else 0 to kMd3Version), or
    // kMd3Refused when the file is newer than this program or refused as damaged (with a
    // message); a refused file changes nothing. Version 0 is a layout of its own, no refusal.
    // The .md3 version decides the rest: the header's magic text is "STROVIK3D %03d" of it, and
    // Md3RecordVersion gives the stream version of the log and metadata records inside a file of
    // each version, from the table kMd3RecordVersions: a stored file keeps the record version it
    // was written with for good. A change of a record (kRecordVersion raised) so needs a new file
    // version and a row of its own; the current file version must give kRecordVersion.
    static constexpr int kMd3Version = 11;
    static constexpr int kMd3Refused = -2;
    static constexpr char kMd3Magic[] = "STROVIK3D 011";
    struct Md3RecordVersionRow {
        int firstFileVersion; // the row holds from this file version up to the next row's
        int recordVersion;
    };
    static constexpr Md3RecordVersionRow kMd3RecordVersions[] = {{-1, 27}, {10, 31}};
    static constexpr int Md3RecordVersion(int fileVersion)
    {
        int record = kMd3RecordVersions[0].recordVersion;
        for (const Md3RecordVersionRow& row : kMd3RecordVersions)
            if (fileVersion >= row.firstFileVersion)
                record = row.recordVersion;
        return record;
    }
    int WriteMd3(CBinaryWriter& file, const CTraveltimeData& data, const CMapDrawing& map,
                 const COrvandelData3D& dataSet, const CCamera3D& camera, const CBedrockParameters& bedrock,
                 int32_t documentValue);
    int ReadMd3(CBinaryReader& file, CTraveltimeData& data, CMapDrawing& map, COrvandelData3D& dataSet,
                CCamera3D& camera, CBedrockParameters& bedrock, float threshold);

    // Topography and model area (model/topography). Each talks to the user through UI().
    // The area and lateral grid from two dialogs and the surface gridded from the record's
    // points and the data sets of g_dataSetTable; 1 built, 0 cancelled or refused, with the
    // model and the record as they were. The area dialog proposes `area` when given, else the
    // model's extent, and refuses, before it closes, an area no model can have; the model takes
    // the area only with its new grid. A grid larger than the machine's memory is asked about
    // first; memory running out on the way throws std::bad_alloc with the model and the record
    // as they were. `progress` steps over the grids it makes, from (0, total) once the dialogs
    // have closed.
    struct PlanArea {
        float xmin, xmax, ymin, ymax;
    };
    int CreateTopographyOr2DData(const StepProgress& progress = {}, const PlanArea* area = nullptr);
    // Appends one receiver per grid column (2D section) or per line (site set) with its
    // surface elevation; false when the record's receivers are full (what fitted is kept).
    bool PickElevationAlongLine(COrvandelData3D& dataSet, CTraveltimeData& data);
    // "Min. and max. area" with the origin only; 1 after OK, 0 after Cancel. The whole extent
    // moves with the origin (the far edges by as much); the dialog refuses, before it closes, an
    // origin that would put an edge beyond the model files' rule.
    int EditModelOrigin();
    // Cell values of a whole model from an aft file (16-byte records: 1-based i, j, k and the
    // value); a model without cells is first sized by the largest indices (at most 10,000,000
    // cells) and takes every record, a model with cells keeps its size and its air. Returns the
    // number of records read, NX * NY * NZ for a whole file; -1, with the reason told and the
    // model unchanged, for a file that cannot be read or gives no model size. `cellsSet` gets
    // the number of records that gave a cell its value.
    int ReadAftFile(const std::string& path, int* cellsSet = nullptr);

    // Model building (model/building). `Progress` draws a line of text at logical (x, y) of the
    // view, and counts the levels as they are gridded: first (0, total) once the model size is
    // chosen, then after each level (or while a level runs long) the number finished. Both are
    // called on the caller's thread and either may be empty.
    struct Progress {
        std::function<void(int x, int y, const std::string& text)> draw;
        std::function<void(int finished, int total)> levels;
    };
    // "Create model" for at least one data set of g_dataSetTable; 1 built, 0 cancelled or
    // refused. Sections without a place in the plan are left out, and named.
    int CreateVelocityModel(const Progress& progress, float threshold, int depthsDiffer, float maxDepth);
    // Appends the points of one data set for the level `depth` below the top (none for a section
    // without a place in the plan); false when `points` would grow beyond `capacity` (nothing
    // appended then).
    bool SampleDataSetAtDepth(const COrvandelData3D& dataSet, float depth, float dz,
                              std::vector<CSurveyPoint>& points, size_t capacity, float threshold,
                              int depthsDiffer, float maxDepth) const;
    // The velocity-gradient start model (km/s) below the surface; 0, with the model unchanged
    // and the reason told, without a lateral grid or when the surface's relief gives no level.
    int CreateGradientStartModel();
    // Raises the cell of every source and receiver to at least `minimum`, tracing to
    // "CheckModel.txt" in the working folder; the number of cells changed. The cell is picked by
    // floor (0.001 + x / DX and so on), not by truncation, so that a point just outside the low
    // edges or above the top is outside rather than in cell 0.
    int EnforceMinimumAtStations(const CTraveltimeData& data, float minimum);

    // Maps derived from the finished model and the bookkeeping of its borehole logs (model/maps,
    // model/logs). Trace files go to the current data folder.
    //
    // Average map: per column the harmonic mean of the cell values over `depth` below the
    // column's top cell (the top index map's, else the grid top), the last cell counted in part;
    // cells without a positive value count neither time nor thickness. kMissingValue where
    // nothing was counted.
    void CalculateAverageVelocity(float depth);
    // Boundary map entry (i, j): the depth below the surface at which the values, from
    // `minimumDepth` below the surface down, first reach the threshold, interpolated between cell
    // centres (NZ DZ below the grid top when never). Mode 0: threshold baseValue + slope x depth
    // below the surface; mode 1: the value (z) of the reference point nearest to the column
    // centre in plan (points in model x/y). Either is capped at `maximum`. Trace lines go to
    // `trace` when given. A caller that picks every column passes `nearest`, an index over the
    // references' x and y, which finds the same point as the scan of every reference.
    // Two rules of our own: the bottom cell is examined too (a boundary in it is found rather than
    // put at NZ DZ), and when the cell above stayed below its own threshold but already reaches
    // this cell's (a threshold that falls with depth), the boundary is put at that upper cell's
    // centre instead of interpolated beyond it.
    void PickBoundaryInColumn(float baseValue, int i, int j, float slope, float maximum, float minimumDepth,
                              CTextWriter* trace, int mode, const CSurveyPoint* references,
                              int referenceCount, const CNearestPointIndex* nearest = nullptr);
    // Model value and boundary pick at the bedrock layer ("sBedrockSoilName") of every log;
    // trace "bedrock_velocity_at_boreholes.txt". The number of logs.
    int BedrockVelocityAtBoreholes(float baseValue, float slope, float maximum, float minimumDepth);
    // Rebuilds the sorted soil-name (symbol) and soil-explanation (name) lists from the logs;
    // trace "CreateSoilNameArray.txt"; report 1 shows the counts. The number of soil names.
    int CreateSoilNameArray(int report);
    // Gives every log the grid column whose centre lies nearest (the lower index on a tie);
    // trace "SetLogLocation.txt".
    void SetLogLocation();

    // Exports (model/exports), over the cells of the model size record that are not masked and
    // hold more than kMissingValue, i outermost and k innermost. 1 when the file was written, 0
    // when not (an old file then stays). `progress` steps as the columns i are written.
    //
    // Text: per cell its centre x, y, z and its value.
    int ExportText(const std::string& path, const StepProgress& progress = {}) const;
    // Reads such a file back into the grid as it stands: each line's value goes to the cell whose
    // centre its x, y and z lie in; lines that do not read as four numbers or lie outside the
    // grid are skipped, and cells no line names keep their values. The number of cells set; -1
    // when the file cannot be opened, -2 when its last line has no line end (a file cut short),
    // with no cell changed.
    int ImportText(const std::string& path);
    // AVS UCD: the cell corners as nodes and the cells as hexahedra with their values (and, with
    // reliable depths in use, a reliability flag); nodes in the projected plane of the
    // georeference, or (coordinateMode 2) in the plane-rectangular zone of its bottom-left
    // corner. 0, with nothing written, without a georeference or such a zone.
    int ExportUcd(const std::string& path, int coordinateMode, const StepProgress& progress = {});

    // Synthetic refraction models with their survey (model/traveltime/RefractionSurveys.cpp):
    // each replaces the cells and surface and the sources, receivers and picks of
    // g_traveltimeData, and writes "obs.dat" in the working folder. modelStatus 0 is the true
    // model, 1 the initial one.
    void GenerateRefractionModel();
    void CreateSimpleRefractionModelSmall(int modelStatus);
    void CreateSimpleRefractionModelLarge();
    void CreateSimpleRefractionModelSmaller(int modelStatus);
    // Asks "Flat surface ?".
    void GenerateTestRefractionModel();
    // Fills the cell values of g_refractionSection from this model (per section cell the
    // overlap-weighted mean of the model cells of the column below it) and traces them to
    // "pick_velocity.txt" in the working folder; the number of cells plus one per column.
    int WritePickVelocityFile();

    // Installs a complete block of nx x ny x nz values, [i][j][k], with fresh flag records;
    // std::bad_alloc, with the model as it was, when the flag records cannot be had.
    void InstallCells(int nx, int ny, int nz, CellValueBlock&& values);

    // Cells, [i][j][k] in the allocated block.
    float& Value(int i, int j, int k) { return m_values[CellIndex(i, j, k)]; }
    float Value(int i, int j, int k) const { return m_values[CellIndex(i, j, k)]; }
    // A cell's flag record, as the classification and the distance mask left it (held compactly).
    CGridCellFlags CellFlags(int i, int j, int k) const { return m_flags.Get(CellIndex(i, j, k)); }
    void SetCellFlags(int i, int j, int k, const CGridCellFlags& flags)
    {
        m_flags.Set(CellIndex(i, j, k), flags);
    }
    int32_t CellMasked(int i, int j, int k) const { return m_flags.Masked(CellIndex(i, j, k)); }
    void SetCellMasked(int i, int j, int k, int32_t masked) { m_flags.SetMasked(CellIndex(i, j, k), masked); }
    // The whole blocks, i outermost and k innermost, for whole-array reads and writes.
    float* Values() { return m_values.data(); }
    const float* Values() const { return m_values.data(); }
    size_t CellCount() const { return m_values.size(); }

    bool IsAllocated() const { return m_allocated != 0; }
    int AllocatedNX() const { return m_allocatedNX; }
    int AllocatedNY() const { return m_allocatedNY; }
    int AllocatedNZ() const { return m_allocatedNZ; }
    // True when the cell block matches NX x NY x NZ (also for an empty model).
    bool CellsFit() const { return m_allocatedNX == NX && m_allocatedNY == NY && m_allocatedNZ == NZ; }
    // Why no save may write the model as it stands, as every save tells the user: cells that no
    // longer fit the grid (a topography replaced the lateral grid under them) are written by
    // none. Empty while the cells fit.
    std::string SaveRefusal() const;
    template <typename T> bool MapFits(const CColumnMap<T>& map) const { return map.Fits(NX, NY); }

    // Fields, in the model's own order.
    // Gridder parameters; "Iterpolation" is the stored spelling, kept on purpose.
    float Iterpolation_pm1 = 0.5f;
    float Iterpolation_pm2 = 0.5f;
    float Iterpolation_alpha = 32.0f;
    std::array<int32_t, 20> blockOffsets{}; // the .md3 block-offset table
    int32_t iUnit = 0;                      // 1: lengths in feet
    std::string lengthUnit = "m";
    std::string propertyUnit = "m/sec";
    std::string propertyName = "S-wave velocity";
    int32_t hiddenCellCount = 0;  // cells at or below the threshold at the last classification
    int32_t exposedFaceCount = 0; // faces flagged by the last classification
    int32_t maskedCellCount = 0;  // cells masked by the last distance mask
    float MaximumDistance = 1.0e9f;
    int32_t valueColumn = 0;       // 0 value, 1 standard deviation, 2 minimum, 3 maximum
    CColumnMap<float> surfaceMap;  // ground elevation
    CColumnMap<float> boundaryMap; // depth of the layer boundary below the surface
    CColumnMap<float> averageMap;
    int32_t reliabilityInUse = 0;
    int32_t hasReliability = 0; // 1 when both reliable depth maps exist
    CColumnMap<double> minReliableDepth;
    CColumnMap<double> maxReliableDepth;
    CColumnMap<int32_t> topIndexMap; // whole cells between the grid top and the surface
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    int32_t NX = 0, NY = 0, NZ = 0;
    float cellSize = 0;                            // horizontal, min(DX, DY)
    int32_t modelNX = 0, modelNY = 0, modelNZ = 0; // the dimensions as stored in a model file
    float DX = 0, DY = 0, DZ = 0;
    int32_t topographyPointCount = 0; // > 0 when a surface map exists
    int32_t topographyBuilt = 0;
    std::unique_ptr<CGeoReference> geoReference;     // the model's own copy; absent until a file brings one
    int32_t sliceYZ = 0, sliceXZ = 0, slicePlan = 0; // current slices of YZSection, XZSection, PlanSlice
    int32_t bShowElevationForBedrock = 0;
    std::unique_ptr<CSiteAndDataInformation> metadata;
    std::vector<std::unique_ptr<CLog>> logs;   // at most kMaxLogs, no empty slots
    std::vector<std::string> soilNames;        // at most kMaxSoilNames, kept sorted
    std::vector<std::string> soilExplanations; // at most kMaxSoilNames
    std::string sBedrockSoilName;
    int32_t waypointCount = 0; // at most kMaxWaypoints
    std::array<double, kMaxWaypoints> waypointX{};
    std::array<double, kMaxWaypoints> waypointY{};
    int32_t surfaceRangeCached = 0;
    float airValue = 1.0e-6f;
    CColumnMap<float> distanceMap; // plan distance to the nearest data point; -1 = none
    float CellSizeHOrg = 2.5f;
    float CellSizeVOrg = 2.5f;
    float surfaceMinimum = 0, surfaceMaximum = 0;

private:
    // CreateTopographyOr2DData without its undo
    int BuildTopographyOr2DData(const StepProgress& progress, const PlanArea* proposal);
    // CreateVelocityModel once the size is chosen: the cells, top indices and samples built aside
    // and taken when every level is done (std::bad_alloc before that, with nothing changed).
    int BuildVelocityModel(const Progress& progress, const CDlgModelSize& size, int column,
                           const std::string& counts, int64_t levelPoints, float threshold, int depthsDiffer,
                           float maxDepth);
    // The top index map of cells dz high into `map`; returns the grid top, the surface's highest
    // point. Needs a surface map of this grid.
    float TopCellIndices(float dz, CColumnMap<int32_t>& map);
    size_t CellIndex(int i, int j, int k) const
    {
        assert(i >= 0 && i < m_allocatedNX && j >= 0 && j < m_allocatedNY && k >= 0 && k < m_allocatedNZ);
        return (static_cast<size_t>(i) * static_cast<size_t>(m_allocatedNY) + static_cast<size_t>(j)) *
                   static_cast<size_t>(m_allocatedNZ) +
               static_cast<size_t>(k);
    }

    CellValueBlock m_values;
    CCellFlagBlock m_flags;
    int32_t m_allocated = 0;
    int32_t m_allocatedNX = 0, m_allocatedNY = 0, m_allocatedNZ = 0;
};

// The writer writes kRecordVersion records into a file of the current version.
static_assert(CGridModel::Md3RecordVersion(CGridModel::kMd3Version) == kRecordVersion,
              "a raised record version needs a new .md3 version with its row in kMd3RecordVersions");
