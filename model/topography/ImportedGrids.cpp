#include "model/topography/ImportedGrids.h"

#include "foundation/helpers/Globals.h"
#include "foundation/helpers/TopographyBuffer.h"
#include "model/section/SectionScanner.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <cmath>

namespace
{

// Adds the value unless one listed lies within 1.0; the list stays ascending.
void InsertPosition(std::vector<float>& list, float value)
{
    for (float v : list)
        if (std::fabs(v - value) < 1.0f)
            return;
    list.insert(std::upper_bound(list.begin(), list.end(), value), value);
}

// Indices of the listed positions within 1.0 of the value.
std::pair<size_t, size_t> Near(const std::vector<float>& list, float value)
{
    auto lo = std::upper_bound(list.begin(), list.end(), value - 1.0f);
    auto hi = std::lower_bound(list.begin(), list.end(), value + 1.0f);
    return {static_cast<size_t>(lo - list.begin()), static_cast<size_t>(std::max(lo, hi) - list.begin())};
}

// Ten million cells is several times the largest model the program builds; a file that claims more
// is refused before anything is allocated.
constexpr int64_t kMaxAftCells = 10000000;

} // namespace

int ReadGriddedTopography(CGridModel& model, float& xOrigin, float& yOrigin,
                          const CGridModel::Progress& progress, CTopographyBuffer& buffer)
{
    auto draw = [&](int x, int y, const std::string& text) {
        if (progress.draw)
            progress.draw(x, y, text);
    };
    const int unchanged = model.NX * model.NY;
    FileDialogRequest request;
    request.title = "Topography data(*.*)";
    request.filter = "Topography data(*.*)|*.*";
    request.initialFolder = g_currentFolder;
    std::optional<std::string> path = UI().FileOpen(request);
    if (!path)
        return unchanged;
    CLineReader file;
    FileReadResult why{};
    // At most kMaxGridPositions columns and rows of numbers.
    if (!file.Open(*path, TextDecoding::Raw, size_t(64) << 20, &why)) {
        TellFileCannotBeRead(*path, why);
        return unchanged;
    }
    buffer.Clear();
    std::string line;
    while (!buffer.Full() && file.ReadLine(line)) {
        float first, second, elevation;
        // The first number is y, the second x.
        if (ScanFields(line, first, second, elevation) == 3 && std::isfinite(first) && std::isfinite(second))
            buffer.Append(second, first, elevation);
    }
    std::vector<float> xs, ys;
    for (const CTopographyRecord& r : buffer.Records()) {
        InsertPosition(xs, r.x);
        InsertPosition(ys, r.y);
        if (xs.size() > kMaxGridPositions || ys.size() > kMaxGridPositions) {
            UI().Message(Sprintf("The topography grid has more than %d X or Y positions; it was not read.",
                                 kMaxGridPositions));
            return unchanged;
        }
    }
    if (xs.size() < 2 && ys.size() < 2) {
        UI().Message(
            Sprintf("The topography file \"%s\" holds no grid of two or more positions; it was not read.",
                    path->c_str()));
        return unchanged;
    }

    CTextWriter trace("topography.txt", TextEncoding::Utf8);
    for (size_t n = 0; n < xs.size(); ++n)
        trace.Printf("%d %f \n", static_cast<int>(n), xs[n]);
    for (size_t n = 0; n < ys.size(); ++n)
        trace.Printf("%d %f \n", static_cast<int>(n), ys[n]);
    trace.Close();
    draw(10, 10,
         Sprintf("# of X positions = %d # of Y positions = %d", static_cast<int>(xs.size()),
                 static_cast<int>(ys.size())));

    // Each direction keeps its own spacing; a single position takes the other's.
    const float dx = xs.size() >= 2 ? xs[1] - xs[0] : ys[1] - ys[0];
    const float dy = ys.size() >= 2 ? ys[1] - ys[0] : dx;
    xOrigin = xs.front();
    yOrigin = ys.front();
    model.DX = dx;
    model.DY = dy;
    model.cellSize = std::min(dx, dy);
    model.NX = model.modelNX = static_cast<int>(xs.size());
    model.NY = model.modelNY = static_cast<int>(ys.size());
    model.xmax = xOrigin + static_cast<float>(model.NX) * dx;
    model.ymax = yOrigin + static_cast<float>(model.NY) * dy;
    model.surfaceMap.Allocate(model.NX, model.NY, 0.0f);
    // Maps of the old grid describe no column of this one.
    model.ClearDistanceMap();
    model.hasReliability = 0;
    model.minReliableDepth.Release();
    model.maxReliableDepth.Release();
    model.topIndexMap.Release();

    // The first record near a position gives it its elevation.
    std::vector<char> filled(static_cast<size_t>(model.NX) * static_cast<size_t>(model.NY), 0);
    for (const CTopographyRecord& r : buffer.Records()) {
        auto [i0, i1] = Near(xs, r.x);
        auto [j0, j1] = Near(ys, r.y);
        for (size_t i = i0; i < i1; ++i)
            for (size_t j = j0; j < j1; ++j) {
                char& done = filled[i * static_cast<size_t>(model.NY) + j];
                if (!done) {
                    model.surfaceMap(static_cast<int>(i), static_cast<int>(j)) = r.z;
                    done = 1;
                }
            }
    }
    // The columns count as the levels of the work, so a window that follows them closes at the
    // last, before the result is told.
    for (int i = 0; i < model.NX; ++i) {
        draw(10, 40, Sprintf("X = %d", i));
        if (progress.levels)
            progress.levels(i + 1, model.NX);
    }
    UI().Message(Sprintf("n=%d nx=%d ny=%d", static_cast<int>(buffer.Size()), model.NX, model.NY));
    model.surfaceRangeCached = 0;
    model.topographyPointCount = model.NX * model.NY;
    return model.topographyPointCount;
}

int CGridModel::ReadAftFile(const std::string& path, int* cellsSet)
{
    if (cellsSet)
        *cellsSet = 0;
    CBinaryReader file;
    FileReadResult why{};
    // A record of 16 bytes for each cell of the model at most.
    const size_t cells = static_cast<size_t>(std::max(NX, 0)) * static_cast<size_t>(std::max(NY, 0)) *
                         static_cast<size_t>(std::max(NZ, 0));
    if (!file.LoadFile(path, (size_t(1) << 20) + cells * 16, &why)) {
        TellFileCannotBeRead(path, why);
        return -1;
    }
    struct Record {
        int32_t i, j, k;
        float value;
    };
    auto next = [&](Record& r) {
        return file.ReadInt32(r.i) && file.ReadInt32(r.j) && file.ReadInt32(r.k) && file.ReadFloat(r.value);
    };
    bool fresh = false;
    if (!IsAllocated() || CellCount() == 0) {
        int32_t ni = 0, nj = 0, nk = 0;
        Record r;
        while (next(r)) {
            ni = std::max(ni, r.i);
            nj = std::max(nj, r.j);
            nk = std::max(nk, r.k);
        }
        if (ni < 1 || nj < 1 || nk < 1 || static_cast<int64_t>(ni) * nj > kMaxAftCells / nk) {
            UI().Message("The aft file gives no usable model size.");
            return -1;
        }
        NX = modelNX = ni;
        NY = modelNY = nj;
        NZ = modelNZ = nk;
        cellSize = DX = DY = DZ = 10.0f;
        Allocate(NX, NY, NZ);
        fresh = true;
        file.Seek(0);
    }
    const bool fits = CellsFit();
    const int64_t records = static_cast<int64_t>(NX) * NY * NZ;
    int64_t read = 0;
    Record r;
    for (; read < records && next(r); ++read) {
        if (!fits || r.i < 1 || r.i > NX || r.j < 1 || r.j > NY || r.k < 1 || r.k > NZ)
            continue;
        float& cell = Value(r.i - 1, r.j - 1, r.k - 1);
        // Air keeps its value; a model made for this file has nothing to keep.
        if (fresh || cell > airValue) {
            cell = r.value;
            if (cellsSet)
                ++*cellsSet;
        }
    }
    return static_cast<int>(read);
}
