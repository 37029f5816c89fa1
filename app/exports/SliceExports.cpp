/*
 * Writes one slice or map of the grid model to disk as tab-separated text, an AVS UCD file or a
 * binary snapshot. Each writer first checks that the slice is readable, then takes its column and
 * row counts from one helper, so a model without cells yields no columns rather than a failed
 * call. Cell values come from the model by column and row, and those at or below the threshold
 * count as empty. The writers other than the UCD one also empty columns beyond the distance limit
 * in certain modes, using a mask computed once before the loops. Success is reported only after
 * the final close or save succeeds.
 */
#include "app/exports/SliceExports.h"

#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/PlaneRectangular.h"
#include "geo/georef/GeoReference.h"
#include "model/GridModel.h"
#include "model/TruncateToInt.h"
#include "platform/BinaryStream.h"
#include "platform/StdoutTrace.h"
#include "platform/TextFile.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{

constexpr int kPlaneRectangularCoordinates = 2;
// Must equal the bytes written before the first value in ExportSliceSnapshot: four integers, two
// floats and three integers of 4 bytes each make 36. It serves only to size the buffer.
constexpr size_t kSnapshotHeaderBytes = 36;

bool IsVertical(int m)
{
    return m == XZSection || m == YZSection;
}

// Whether (m, s) names a slice or map of this model whose cells can be read.
bool IsReadableSlice(const CGridModel& model, int m, int s)
{
    // Negative sizes are refused for every mode, because the counts later enter index arithmetic
    // and unsigned conversions.
    if (model.NX < 0 || model.NY < 0 || model.NZ < 0)
        return false;
    // The maps return before the slice index is looked at, so any s is accepted for them. Only the
    // four cell-reading modes check it.
    switch (m) {
    case SurfaceElevationMap:
    case SurveyGeometryMap:
    case LayerBoundaryMap:
    case AverageValueMap:
        return true;
    case PlanSlice:
    case XZSection:
    case YZSection:
    case BelowSurfaceSlice: {
        // The equi-depth levels go on below the grid: there every cell is air.
        const int count = m == PlanSlice   ? model.NZ
                          : m == XZSection ? model.NY
                          : m == YZSection ? model.NX
                                           : std::numeric_limits<int>::max();
        const bool cells = model.NX > 0 && model.NY > 0 && model.NZ > 0;
        // A model with a zero dimension passes with any s, leaving GetSliceGrid to supply no
        // columns. Otherwise the cells must be allocated and fit the model's size before anything
        // may read them.
        return !cells || (model.IsAllocated() && model.CellsFit() && s >= 0 && s < count);
    }
    default:
        return false;
    }
}

// The slice's columns and rows with their sizes; none for a model without cells in a mode that
// reads them.
struct SliceGrid {
    int n1 = 0, n2 = 0;
    float d1 = 0.0f, d2 = 0.0f;
};

// Either both counts are positive or both are zero, so callers can loop without further tests and
// need only look at n1 to detect an empty slice. The cell sizes are left as the model gave them.
SliceGrid GetSliceGrid(const CGridModel& model, int m)
{
    SliceGrid grid;
    model.GetSliceGridSize(m, grid.n1, grid.n2, grid.d1, grid.d2);
    // The cell modes are numbered from 0 up and the maps below 0, so a map can have entries even
    // when NZ is 0.
    const bool readsCells = m >= 0;
    if (grid.n1 <= 0 || grid.n2 <= 0 || (readsCells && model.NZ <= 0))
        grid.n1 = grid.n2 = 0;
    return grid;
}

// The distance-to-data test of the writers: whether column (i, j) lies beyond MaximumDistance.
class CDistanceMask
{
public:
    // Runs the distance search once for all columns, so that the per-cell test is a mere lookup.
    // When the mask does not apply, the vector stays empty and Masks answers false for everything.
    CDistanceMask(const CGridModel& model, const CTraveltimeData& data, int m, bool applies) : m_ny(model.NY)
    {
        if (applies && model.NX > 0 && model.NY > 0)
            m_beyond = model.FindColumnsBeyondDistance(data, m, model.MaximumDistance);
    }
    // The columns are stored with j running fastest: with NY = 50, column (2, 3) is entry 2 * 50 +
    // 3 = 103. Indices are not range-checked, so i must be below NX and j below NY; in a vertical
    // section the second index is a depth row and must not be passed here.
    bool Masks(int i, int j) const
    {
        return !m_beyond.empty() &&
               m_beyond[static_cast<size_t>(i) * static_cast<size_t>(m_ny) + static_cast<size_t>(j)] != 0;
    }

private:
    int m_ny;
    std::vector<uint8_t> m_beyond;
};

float Single(double v)
{
    return static_cast<float>(v);
}

// The first coordinate of slice column i and the second of output row j (counted from the top).
float ColumnCoordinate(const CGridModel& model, int m, int i)
{
    // The half cell moves the point from the cell's edge to its centre: with ymin = 100 and DY =
    // 10, column 2 lies at 125. The sum is made in double and rounded once at the end.
    if (m == YZSection)
        return Single(static_cast<double>(model.ymin) + (i + 0.5) * static_cast<double>(model.DY));
    return Single(static_cast<double>(model.xmin) + (i + 0.5) * static_cast<double>(model.DX));
}

// Rows are measured down from the top edge in every mode, so j is the output row and not
// necessarily the row GetCellValue expects. With ymax = 200 and DY = 10, row 0 lies at 195.
float RowCoordinate(const CGridModel& model, int m, int j)
{
    if (IsVertical(m))
        return Single(static_cast<double>(model.zmax) - (j + 0.5) * static_cast<double>(model.DZ));
    return Single(static_cast<double>(model.ymax) - (j + 0.5) * static_cast<double>(model.DY));
}

// The slice cell (u, v), as GetCellValue counts them, holding the grid point (x, y) of the area;
// false outside the model.
bool FindSliceCell(const CGridModel& model, int m, float x, float y, int& u, int& v)
{
    if (m == SurveyGeometryMap)
        return false;
    if (IsVertical(m)) {
        const bool alongY = m == YZSection;
        u = TruncateToGridIndex(alongY ? (x - model.ymin) / model.DY : (x - model.xmin) / model.DX);
        v = TruncateToGridIndex((model.zmax - y) / model.DZ);
        // The index tests alone are not enough: a point half a cell before the edge gives -0.5,
        // which truncation toward zero turns into cell 0. Comparing the coordinates with the edges
        // keeps such points out.
        return u >= 0 && u < (alongY ? model.NY : model.NX) && v >= 0 && v < model.NZ &&
               x >= (alongY ? model.ymin : model.xmin) && y <= model.zmax;
    }
    // The map lookup's own cell, for the slices too.
    model.GetMapValueAt(x, y, m, u, v);
    return u >= 0 && u < model.NX && v >= 0 && v < model.NY && x >= model.xmin && y >= model.ymin;
}

} // namespace

bool ExportSliceText(const CGridModel& model, const CTraveltimeData& data, int m, int s, float t,
                     const LatLonConversion& toLatLon, const std::string& path,
                     const ExportProgress& progress)
{
    // An empty conversion function tests as false and selects plain x and y. Vertical sections
    // ignore the conversion, since their second coordinate is a height.
    const bool geographic = toLatLon && !IsVertical(m);
    if (!IsReadableSlice(model, m, s))
        return false;
    CTextWriter out;
    if (!out.Open(path))
        return false;
    const SliceGrid grid = GetSliceGrid(model, m);
    const bool masked =
        m == PlanSlice || m == SurfaceElevationMap || m == BelowSurfaceSlice || m == LayerBoundaryMap;
    const CDistanceMask mask(model, data, m, masked);
    for (int i = 0; i < grid.n1; ++i) {
        const float a = ColumnCoordinate(model, m, i);
        for (int j = 0; j < grid.n2; ++j) {
            // Plan rows count up in y: the output starts at the top row.
            const int r = IsVertical(m) ? j : grid.n2 - 1 - j;
            // The value and the mask use the model's row r, while the coordinate below uses the
            // output row j. With 4 plan rows, j = 0 reads r = 3, the row next to ymax; mixing the
            // two would mirror the map.
            const float v = model.GetCellValue(m, s, i, r);
            if (v <= t || (masked && mask.Masks(i, r)))
                continue;
            const float b = RowCoordinate(model, m, j);
            if (geographic) {
                // Through the model's georeference: x and y are the model's own, not a projection's.
                double longitude = 0.0, latitude = 0.0;
                // Leaves before Close, so one point that cannot be placed abandons the whole
                // export rather than leaving a gap in it.
                if (!toLatLon(a, b, latitude, longitude))
                    return false;
                out.Printf("%.8lf\t%.8lf\t%f\n", latitude, longitude, static_cast<double>(v));
            } else {
                out.Printf("%f\t%f\t%f\n", static_cast<double>(a), static_cast<double>(b),
                           static_cast<double>(v));
            }
        }
        if (progress)
            progress(i + 1, grid.n1);
    }
    return out.Close();
}

bool ExportSliceTextOnGrid(const CGridModel& model, const CTraveltimeData& data, int m, int s, float t,
                           float x0, float x1, float y0, float y1, float dx, float dy,
                           const std::string& path, const ExportProgress& progress)
{
    // The negated comparisons also reject NaN, which a test for dx <= 0 would let through.
    // Infinite steps are refused separately.
    if (!IsReadableSlice(model, m, s) || !(dx > 0.0f) || !(dy > 0.0f) || !std::isfinite(dx) ||
        !std::isfinite(dy))
        return false;
    // Only whole cells are kept: an extent of 105 with dx = 10 gives 10 columns, and the last 5
    // units before x1 are not covered. In y the remainder falls at y0, as rows start from y1. A
    // reversed area gives 0 and thus a file without points.
    const int nx = std::max(TruncateToInt((x1 - x0) / dx), 0);
    const int ny = std::max(TruncateToInt((y1 - y0) / dy), 0);
    CTextWriter out;
    if (!out.Open(path))
        return false;
    const SliceGrid grid = GetSliceGrid(model, m);
    const bool masked = m == PlanSlice || m == SurfaceElevationMap || m == BelowSurfaceSlice;
    const CDistanceMask mask(model, data, m, masked);
    // The loop runs over the requested grid, not the slice's own, so the test on n1 is what
    // prevents lookups in a slice without cells.
    for (int i = 0; grid.n1 > 0 && i < nx; ++i) {
        const float x = x0 + (static_cast<float>(i) + 0.5f) * dx;
        for (int j = 0; j < ny; ++j) {
            const float y = y1 - (static_cast<float>(j) + 0.5f) * dy;
            int u = 0, v = 0;
            // Several output points may fall into one slice cell and repeat its value; there is no
            // interpolation. The u and v found here are already the model's own row order, so no
            // flip is needed.
            if (!FindSliceCell(model, m, x, y, u, v))
                continue;
            const float value = model.GetCellValue(m, s, u, v);
            if (value <= t || (masked && mask.Masks(u, v)))
                continue;
            out.Printf("%f\t%f\t%f\n", static_cast<double>(x), static_cast<double>(y),
                       static_cast<double>(value));
        }
        if (progress)
            progress(i + 1, nx);
    }
    return out.Close();
}

int ExportSliceUcd(const CGridModel& model, int m, int s, float t, int coordinates, const std::string& path,
                   const ExportProgress& progress)
{
    if (!IsReadableSlice(model, m, s) || !model.geoReference)
        return 0;
    const CGeoReference& geoReference = *model.geoReference;
    const bool planeRectangular = coordinates == kPlaneRectangularCoordinates;
    int planeZone = 0;
    if (planeRectangular) {
        // One zone for every node, that of the bottom-left corner, so that a slice near the border
        // between two zones stays in one plane, as the model's own UCD file does.
        const CGeoCornerPoint* corner = geoReference.corners[CGeoReference::BottomLeft].get();
        double east = 0.0, north = 0.0;
        if (corner != nullptr)
            CGeoTools(0).LatLonToPlaneRectangular(corner->longitude, corner->latitude, east, north,
                                                  planeZone);
        // The zone stays 0 when the corner is absent, so this also catches that case. It stands
        // before the file is opened, leaving an existing file alone.
        if (planeZone < 1 || planeZone > kPlaneRectangularZones)
            return 0;
    }
    const SliceGrid grid = GetSliceGrid(model, m);
    // The cells are collected before writing because the UCD header needs their number ahead of
    // the nodes.
    std::vector<double> values;
    std::vector<int> cells; // base node of each non-empty cell
    for (int i = 0; i < grid.n1; ++i)
        for (int j = 0; j < grid.n2; ++j) {
            const float v = model.GetCellValue(m, s, i, j);
            if (v > t) {
                values.push_back(v);
                // Nodes number one more than cells in each direction, hence the stride n2 + 1.
                // With n2 = 3, cell (1, 2) has base node 1 * 4 + 2 = 6. This holds only while the
                // node loop below runs j inside i and counts from 0.
                cells.push_back(i * (grid.n2 + 1) + j);
            }
        }

    CTextWriter out;
    if (!out.Open(path))
        return 0;
    out.Printf("# Strovik3D to UCD (UTM zone=%d) \n", geoReference.zone);
    out.Printf("%d %d 0 1 0\n", (grid.n1 + 1) * (grid.n2 + 1), static_cast<int>(values.size()));
    const CGeoTools metres(0);
    const CPlaneRectangular plane;
    int node = 0;
    for (int i = 0; i <= grid.n1; ++i) {
        for (int j = 0; j <= grid.n2; ++j) {
            double X = 0.0, Y = 0.0, Z = 0.0;
            model.CellToWorld(m, s, i, j, X, Y, Z);
            if (planeRectangular) {
                double longitude = 0.0, latitude = 0.0, north = 0.0, east = 0.0;
                // The projected point goes back to degrees with the georeference's zone and then
                // forward into the single plane zone. Note the argument order: the first call
                // takes longitude before latitude, the second latitude before longitude and gives
                // north before east.
                metres.UtmToLatLon(X, Y, geoReference.zone, longitude, latitude);
                plane.LatLonToXY(planeZone, latitude, longitude, north, east);
                X = east;
                Y = north;
            }
            out.Printf("%d %.6f %.6f %.2f\n", node++, X, Y, Z);
        }
        // The node columns are the bulk of the file; the last node column ends the count.
        if (progress && i > 0)
            progress(i, grid.n1);
    }
    for (size_t c = 0; c < cells.size(); ++c) {
        const int b = cells[c];
        // The corners go round the cell, not row by row, so that the quadrilateral does not cross
        // itself. With n2 = 3 and base node 6 they are 6, 7, 11 and 10.
        out.Printf("%d 1 quad %d %d %d %d\n", static_cast<int>(c), b, b + 1, b + grid.n2 + 2,
                   b + grid.n2 + 1);
    }
    out.Write("1 1\ndata,unit\n");
    // Values carry the same running number as the quadrilaterals above, which ties each to its
    // cell; both vectors were filled together and must stay in step.
    for (size_t c = 0; c < values.size(); ++c)
        out.Printf("%d %.5f\n", static_cast<int>(c), values[c]);
    return out.Close() ? 1 : 0;
}

bool ExportSliceSnapshot(const CGridModel& model, const CTraveltimeData& data, int m, int s, float t,
                         const std::string& path)
{
    if (!IsReadableSlice(model, m, s))
        return false;
    SliceGrid grid = GetSliceGrid(model, m);
    if (grid.n1 == 0)
        grid.d1 = 0.0f;
    // These modes are both flipped to start at the top row and masked by distance. The others keep
    // the row order of GetCellValue and are tested against the threshold alone.
    const bool topFirst = m == PlanSlice || m == BelowSurfaceSlice || m == SurfaceElevationMap;
    const CDistanceMask mask(model, data, m, topFirst);
    CBinaryWriter file;
    file.Reserve(kSnapshotHeaderBytes + 4 * static_cast<size_t>(grid.n1) * static_cast<size_t>(grid.n2));
    file.WriteInt32(1);
    file.WriteInt32(0);
    // The row count comes first because a record is one slice column, holding n2 values; the
    // number of records follows.
    file.WriteInt32(grid.n2);
    file.WriteInt32(grid.n1);
    file.WriteFloat(grid.d1);
    file.WriteFloat(1.0f);
    for (int n = 0; n < 3; ++n)
        file.WriteInt32(0);
    for (int i = 0; i < grid.n1; ++i)
        for (int j = 0; j < grid.n2; ++j) {
            const int r = topFirst ? grid.n2 - 1 - j : j;
            const float v = model.GetCellValue(m, s, i, r);
            // An empty cell is written as t instead of being skipped, since position alone
            // identifies a value and every record must keep its n2 entries.
            file.WriteFloat(v <= t || (topFirst && mask.Masks(i, r)) ? t : v);
        }
    // Everything has been gathered in the writer up to here, and the file is touched only by this
    // call.
    if (!file.SaveToFile(path))
        return false;
    StdoutTrace("Closing snapshot files ! \n");
    return true;
}
