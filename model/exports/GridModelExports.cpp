// The grid model's text and AVS UCD exports, and the text file read back. Written as 8-bit text
// with CR LF line ends, numbers in the C locale, whole to a temporary file that replaces the
// target only when all of it was written.
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/PlaneRectangular.h"
#include "geo/georef/GeoReference.h"
#include "model/GridModel.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int kPlaneRectangularMode = 2;

// The cells the exports walk: those of the model size record, which must lie inside the
// allocated block.
struct ExportExtent {
    int nx = 0, ny = 0, nz = 0;
};

bool GetExportExtent(const CGridModel& model, ExportExtent& extent)
{
    extent = {model.modelNX, model.modelNY, model.modelNZ};
    if (extent.nx < 0 || extent.ny < 0 || extent.nz < 0)
        return false;
    const bool empty = extent.nx == 0 || extent.ny == 0 || extent.nz == 0;
    return empty || (model.IsAllocated() && extent.nx <= model.AllocatedNX() &&
                     extent.ny <= model.AllocatedNY() && extent.nz <= model.AllocatedNZ());
}

bool IsExported(const CGridModel& model, int i, int j, int k)
{
    return model.CellMasked(i, j, k) == 0 && model.Value(i, j, k) > kMissingValue;
}

// The plane-rectangular zone of the export: that of the bottom-left corner, for every node, so
// that a model near the border between two zones stays in one plane. 0 when there is none.
int PlaneRectangularZoneOf(const CGeoCornerPoint& corner)
{
    double east = 0.0, north = 0.0;
    int zone = 0;
    CGeoTools(0).LatLonToPlaneRectangular(corner.longitude, corner.latitude, east, north, zone);
    return zone >= 1 && zone <= kPlaneRectangularZones ? zone : 0;
}

void Report(const CGridModel::StepProgress& progress, int done, int total)
{
    if (progress)
        progress(done, total);
}

} // namespace

int CGridModel::ExportText(const std::string& path, const StepProgress& progress) const
{
    ExportExtent n;
    if (!GetExportExtent(*this, n))
        return 0;
    CTextWriter out;
    if (!out.Open(path, TextEncoding::Utf8))
        return 0;
    for (int i = 0; i < n.nx; ++i) {
        Report(progress, i, n.nx);
        for (int j = 0; j < n.ny; ++j)
            for (int k = 0; k < n.nz; ++k) {
                if (!IsExported(*this, i, j, k))
                    continue;
                const double x = static_cast<double>(xmin) + (i + 0.5) * static_cast<double>(DX);
                const double y = static_cast<double>(ymin) + (j + 0.5) * static_cast<double>(DY);
                const double z = static_cast<double>(zmax) - (k + 0.5) * static_cast<double>(DZ);
                out.Printf("%.6f %.6f %.6f %.6f\n", x, y, z, static_cast<double>(Value(i, j, k)));
            }
    }
    Report(progress, n.nx, n.nx);
    return out.Close() ? 1 : 0;
}

int CGridModel::ImportText(const std::string& path)
{
    CLineReader in;
    FileReadResult why{};
    // One line per cell of the model it fills, none longer than some hundred characters.
    const size_t cells = static_cast<size_t>(std::max(NX, 0)) * static_cast<size_t>(std::max(NY, 0)) *
                         static_cast<size_t>(std::max(NZ, 0));
    if (!in.Open(path, TextDecoding::Raw, (size_t(1) << 20) + cells * 128, &why)) {
        TellFileCannotBeRead(path, why);
        return -1;
    }
    const int nx = std::min(NX, AllocatedNX()), ny = std::min(NY, AllocatedNY()),
              nz = std::min(NZ, AllocatedNZ());
    // The index of the cell a centre coordinate lies in, or -1 outside [0, n).
    auto cellOf = [](double offset, float size, int n) {
        if (!(size > 0.0f))
            return -1;
        const double index = std::floor(offset / static_cast<double>(size));
        return index >= 0.0 && index < static_cast<double>(n) ? static_cast<int>(index) : -1;
    };
    struct CellValue {
        int i, j, k;
        float value;
    };
    std::vector<CellValue> read;
    std::string line;
    while (in.ReadLine(line)) {
        double x = 0.0, y = 0.0, z = 0.0;
        float value = 0.0f;
        // A value that is not a finite number is no velocity or resistivity: the cell keeps its own.
        if (ScanFields(line, x, y, z, value) != 4 || !std::isfinite(value))
            continue;
        const int i = cellOf(x - static_cast<double>(xmin), DX, nx);
        const int j = cellOf(y - static_cast<double>(ymin), DY, ny);
        const int k = cellOf(static_cast<double>(zmax) - z, DZ, nz);
        if (i < 0 || j < 0 || k < 0)
            continue;
        read.push_back({i, j, k, value});
    }
    // Every line of the writer ends with a line end: without one the file was cut, and its last
    // value may be cut too. Known only once the file has been read.
    if (in.EndsInsideALine())
        return -2;
    for (const CellValue& cell : read)
        Value(cell.i, cell.j, cell.k) = cell.value;
    return static_cast<int>(read.size());
}

int CGridModel::ExportUcd(const std::string& path, int coordinateMode, const StepProgress& progress)
{
    ExportExtent n;
    // Every node is written, so that the node numbers of the cells are the lines' numbers.
    if (!GetExportExtent(*this, n) || !geoReference)
        return 0;
    const bool planeRectangular = coordinateMode == kPlaneRectangularMode;
    int planeZone = 0;
    if (planeRectangular) {
        geoReference->EnsureCornerPoints();
        CGeoCornerPoint& corner = *geoReference->corners[CGeoReference::BottomLeft];
        geoReference->zone = LatLonToUtm(corner);
        planeZone = PlaneRectangularZoneOf(corner);
        if (planeZone == 0)
            return 0;
    }
    const bool twoComponents = hasReliability == 1 && reliabilityInUse == 1 && MapFits(minReliableDepth) &&
                               MapFits(maxReliableDepth);

    CTextWriter out;
    if (!out.Open(path, TextEncoding::Utf8))
        return 0;
    out.Write("# Strovik3D to UCD\n");
    int cellCount = 0;
    for (int i = 0; i < n.nx; ++i)
        for (int j = 0; j < n.ny; ++j)
            for (int k = 0; k < n.nz; ++k)
                cellCount += IsExported(*this, i, j, k) ? 1 : 0;
    const int nodeCount = (n.nx + 1) * (n.ny + 1) * (n.nz + 1);
    out.Printf("%d %d 0 %d 0\n", nodeCount, cellCount, twoComponents ? 2 : 1);

    // A node's X and Y depend on its column alone: one conversion per column, one Z per layer.
    std::vector<double> layerZ(static_cast<size_t>(n.nz) + 1);
    for (int k = 0; k <= n.nz; ++k) {
        double X, Y;
        CellToWorld3D(0, 0, k, X, Y, layerZ[static_cast<size_t>(k)]);
    }
    const CGeoTools metres(0);
    const CPlaneRectangular plane;
    int node = 0;
    // The node columns and then the cell columns are the steps of the work.
    const int steps = 2 * n.nx + 1;
    for (int i = 0; i <= n.nx; ++i) {
        Report(progress, i, steps);
        for (int j = 0; j <= n.ny; ++j) {
            double X, Y, Z;
            CellToWorld3D(i, j, 0, X, Y, Z);
            if (planeRectangular) {
                double longitude = 0.0, latitude = 0.0, north = 0.0, east = 0.0;
                metres.UtmToLatLon(X, Y, geoReference->zone, longitude, latitude);
                plane.LatLonToXY(planeZone, latitude, longitude, north, east);
                X = east;
                Y = north;
            }
            for (int k = 0; k <= n.nz; ++k)
                out.Printf("%d %.6f %.6f %.2f\n", node++, X, Y, layerZ[static_cast<size_t>(k)]);
        }
    }

    std::vector<double> values, reliable;
    values.reserve(static_cast<size_t>(cellCount));
    if (twoComponents)
        reliable.reserve(static_cast<size_t>(cellCount));
    auto nodeNumber = [&](int i, int j, int k) { return (i * (n.ny + 1) + j) * (n.nz + 1) + k; };
    int cell = 0;
    for (int i = 0; i < n.nx; ++i) {
        Report(progress, n.nx + 1 + i, steps);
        for (int j = 0; j < n.ny; ++j)
            for (int k = 0; k < n.nz; ++k) {
                if (!IsExported(*this, i, j, k))
                    continue;
                // The hexahedron's first face is its lower one (layer k + 1, z falls with k),
                // counter-clockwise seen from above, then the upper one: the corner order of the
                // format, under which every cell has a positive volume.
                out.Printf("%d 1 hex %d %d %d %d %d %d %d %d\n", cell++, nodeNumber(i, j, k + 1),
                           nodeNumber(i + 1, j, k + 1), nodeNumber(i + 1, j + 1, k + 1),
                           nodeNumber(i, j + 1, k + 1), nodeNumber(i, j, k), nodeNumber(i + 1, j, k),
                           nodeNumber(i + 1, j + 1, k), nodeNumber(i, j + 1, k));
                values.push_back(Value(i, j, k));
                if (twoComponents)
                    reliable.push_back(IsWithinReliableDepth(PlanSlice, k, i, j));
            }
    }

    // Component lines in the format's "label, unit" form: a reader takes the label up to the
    // comma, and two components need two labels to stay two arrays.
    if (twoComponents)
        out.Write("2 1 1\nprop, unit\nreliability, unit\n");
    else
        out.Write("1 1\nprop, unit\n");
    for (size_t c = 0; c < values.size(); ++c) {
        if (twoComponents)
            out.Printf("%d %.5f %.5f\n", static_cast<int>(c), values[c], reliable[c]);
        else
            out.Printf("%d %.5f\n", static_cast<int>(c), values[c]);
    }
    Report(progress, steps, steps);
    return out.Close() ? 1 : 0;
}
