/*
 * Manages the model's settings and cell blocks, derives the grid top from the surface and
 * classifies the cells for display. Allocate prepares a value block and hands it to InstallCells,
 * which renews the flags and drops maps of another lateral size. The surface range is cached, so
 * code that changes surfaceMap in place must clear surfaceRangeCached before the range or the top
 * indices are asked for again. FlagCellsBelowThreshold reads the masked bits and rewrites the rest
 * of each flag word, so masking has to come before it.
 */
#include "model/GridModel.h"

#include "foundation/helpers/NumericArrays.h"
#include "foundation/helpers/Settings.h"
#include "foundation/helpers/Units.h"
#include "geo/georef/GeoReference.h"
#include "model/TruncateToInt.h"
#include "model/gridding/LayerGridding.h"
#include "model/logs/Log.h"
#include "platform/Format.h"
#include "platform/WorkerPool.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{

const std::string kGeneral = "General";

// The block size for nx x ny x nz cells; AllocationFailure when it cannot be had.
size_t CellBlockSize(int nx, int ny, int nz)
{
    size_t count = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    // Unsigned products wrap silently, so each is divided back to detect it. With a 32-bit size_t,
    // 65536 x 65536 wraps to 0, and 0 / 65536 is not 65536.
    if (ny != 0 && count / static_cast<size_t>(ny) != static_cast<size_t>(nx))
        AllocationFailure();
    size_t cells = count * static_cast<size_t>(nz);
    if (nz != 0 && cells / static_cast<size_t>(nz) != count)
        AllocationFailure();
    // A full flag record takes 32 bytes, more than a cell's float or its packed flag word, so this
    // bound also keeps the byte size of either block from overflowing.
    if (cells > std::numeric_limits<size_t>::max() / sizeof(CGridCellFlags))
        AllocationFailure();
    return cells;
}

} // namespace

CGridModel::CGridModel() : metadata(std::make_unique<CSiteAndDataInformation>())
{
    sBedrockSoilName.clear();
    LoadSettings();

    // The unit flag alone decides, as the Option menu shows it: without a stored flag, metres.
    GetAppRegistryInt("iUnit", iUnit);
    // The name taken from the flag is the default for the profile reads below. The default of the
    // property unit is built before the stored length unit is read, so it follows the flag.
    lengthUnit = LengthUnitName(iUnit);
    propertyUnit = lengthUnit + "/sec";
    lengthUnit = GetProfileString(kGeneral, "Unit", lengthUnit);
    propertyUnit = GetProfileString(kGeneral, "PropertyUnit", propertyUnit);
    propertyName = "S-wave velocity";
    propertyName = GetProfileString(kGeneral, "Property", propertyName);
}

CGridModel::~CGridModel()
{
    ReleaseLayerGridding();
}

void CGridModel::LoadSettings()
{
    GetProfileFloat("CellSizeHOrg", CellSizeHOrg);
    GetProfileFloat("CellSizeVOrg", CellSizeVOrg);
    // "Iterpolation_*" is the stored spelling of these names, kept on purpose.
    GetProfileFloat("Iterpolation_pm1", Iterpolation_pm1);
    GetProfileFloat("Iterpolation_pm2", Iterpolation_pm2);
    GetProfileFloat("Iterpolation_alpha", Iterpolation_alpha);
    bShowElevationForBedrock = GetProfileInt(kGeneral, "bShowElevationForBedrock", bShowElevationForBedrock);
    sBedrockSoilName = GetProfileString(kGeneral, "sBedrockSoilName", sBedrockSoilName);
    GetProfileFloat("MaximumDistance", MaximumDistance);
}

// Each name written here is read back by LoadSettings or, for the two property texts, by the
// constructor. A name changed on one side alone loses the user's stored value.
void CGridModel::SaveSettings() const
{
    WriteProfileFloat("CellSizeHOrg", CellSizeHOrg);
    WriteProfileFloat("CellSizeVOrg", CellSizeVOrg);
    WriteProfileFloat("Iterpolation_pm1", Iterpolation_pm1);
    WriteProfileFloat("Iterpolation_pm2", Iterpolation_pm2);
    WriteProfileFloat("Iterpolation_alpha", Iterpolation_alpha);
    WriteProfileInt(kGeneral, "bShowElevationForBedrock", bShowElevationForBedrock);
    WriteProfileString(kGeneral, "sBedrockSoilName", sBedrockSoilName);
    WriteProfileFloat("MaximumDistance", MaximumDistance);
    SavePropertySettings();
}

void CGridModel::SavePropertySettings() const
{
    WriteProfileString(kGeneral, "PropertyUnit", propertyUnit);
    WriteProfileString(kGeneral, "Property", propertyName);
}

void CGridModel::Allocate(int nx, int ny, int nz)
{
    nx = std::max(nx, 0);
    ny = std::max(ny, 0);
    nz = std::max(nz, 0);
    const size_t size = CellBlockSize(nx, ny, nz);
    CellValueBlock values;
    // Only the total counts: a 10 x 20 x 5 block serves a 20 x 10 x 5 grid, both 1000 cells. Every
    // value is overwritten, so the old layout does not matter. m_values stays empty until
    // InstallCells moves the block back.
    if (m_values.size() == size && size > 0) {
        // The block of the same size is reused: a fresh one costs a page fault per 4 KiB. The
        // flag block then has the size too, so nothing below can fail.
        values.swap(m_values);
        FillOnEveryCore(values.data(), values.size(), kMissingValue);
    } else {
        // The old block is kept while the new one is made, so a failed allocation leaves the model
        // intact, at the price of holding both for a moment.
        values = MissingCells(nx, ny, nz);
    }
    InstallCells(nx, ny, nz, std::move(values));
}

std::string CGridModel::SaveRefusal() const
{
    if (CellsFit())
        return {};
    if (CellCount() == 0)
        return Sprintf("The model cannot be saved: it has no cells for its lateral grid (%d x %d) yet. "
                       "Create the model first.",
                       NX, NY);
    if (m_allocatedNX != NX || m_allocatedNY != NY)
        return Sprintf("The model cannot be saved: its cells (%d x %d) do not fit the lateral grid (%d x "
                       "%d). Create the model again first.",
                       m_allocatedNX, m_allocatedNY, NX, NY);
    // The lateral sizes agree by now, so only NZ differs.
    return Sprintf("The model cannot be saved: its cells (%d x %d x %d) do not fit the grid (%d x %d x %d). "
                   "Create the model again first.",
                   m_allocatedNX, m_allocatedNY, m_allocatedNZ, NX, NY, NZ);
}

CellValueBlock CGridModel::MissingCells(int nx, int ny, int nz)
{
    CellValueBlock values(CellBlockSize(std::max(nx, 0), std::max(ny, 0), std::max(nz, 0)));
    FillOnEveryCore(values.data(), values.size(), kMissingValue);
    return values;
}

// The caller must pass dimensions that are not negative and a block of exactly nx x ny x nz
// values. Neither is checked here, and CellIndex computes its offsets from these dimensions alone.
void CGridModel::InstallCells(int nx, int ny, int nz, CellValueBlock&& values)
{
    // A grid memory cannot hold throws std::bad_alloc with the model as it was.
    m_flags.Reset(values.size());
    m_values = std::move(values);
    NX = m_allocatedNX = nx;
    NY = m_allocatedNY = ny;
    NZ = m_allocatedNZ = nz;
    m_allocated = 1;
    // Fresh flag words carry no masked bit. The hidden and face counts stay as they are until the
    // next classification.
    maskedCellCount = 0;

    // A map of another lateral size describes no column of this grid.
    auto dropIfStale = [&](auto& map) {
        if (map.Exists() && !map.Fits(nx, ny))
            map.Release();
    };
    // This has to precede the release of surfaceMap: afterwards Exists() is false, and the cached
    // range of the old surface would stay marked as valid.
    if (surfaceMap.Exists() && !surfaceMap.Fits(nx, ny))
        surfaceRangeCached = 0;
    dropIfStale(surfaceMap);
    dropIfStale(boundaryMap);
    dropIfStale(averageMap);
    dropIfStale(minReliableDepth);
    dropIfStale(maxReliableDepth);
    dropIfStale(topIndexMap);
    dropIfStale(distanceMap);
    if (!minReliableDepth.Exists() || !maxReliableDepth.Exists())
        hasReliability = 0;
}

void CGridModel::GetSurfaceElevationRange(float& minimum, float& maximum)
{
    if (surfaceRangeCached && MapFits(surfaceMap)) {
        minimum = surfaceMinimum;
        maximum = surfaceMaximum;
        return;
    }
    minimum = 1.0e8f;
    maximum = -1.0e8f;
    if (!MapFits(surfaceMap))
        return;
    for (int i = 0; i < NX; ++i) {
        for (int j = 0; j < NY; ++j) {
            float z = surfaceMap(i, j);
            // The inverted start limits let the first ordinary elevation set both ends. NaN fails
            // both comparisons and is passed over.
            if (z < minimum)
                minimum = z;
            if (z > maximum)
                maximum = z;
        }
    }
    surfaceMinimum = minimum;
    surfaceMaximum = maximum;
    surfaceRangeCached = 1;
}

bool CGridModel::ComputeTopCellIndex()
{
    // The negated comparison also catches a NaN DZ; infinity passes it and needs the second test.
    if (!MapFits(surfaceMap) || !(DZ > 0.0f) || !std::isfinite(DZ)) {
        topIndexMap.Release();
        return false;
    }
    zmax = TopCellIndices(DZ, topIndexMap);
    return true;
}

// The map is a parameter so that indices can be built aside for another cell height. dz must be
// positive, which is not checked here. With the top at 100, a surface at 92.6 and dz 2.5, 7.4 /
// 2.5 = 2.96 gives index 2, the layer from 92.5 to 95 that contains the surface.
float CGridModel::TopCellIndices(float dz, CColumnMap<int32_t>& map)
{
    map.Allocate(NX, NY, 0);
    float minimum, maximum;
    GetSurfaceElevationRange(minimum, maximum);
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j)
            map(i, j) = TruncateToInt((maximum - surfaceMap(i, j)) / dz);
    return maximum;
}

int CGridModel::FlagCellsBelowThreshold(float threshold)
{
    if (!m_allocated)
        return 0;
    using Word = CCellFlagBlock::Word;
    const int nx = m_allocatedNX, ny = m_allocatedNY, nz = m_allocatedNZ;
    // Neighbours along k, j and i lie 1, nz and ny * nz entries away. In a 4 x 3 x 5 grid the
    // strides are 5 and 15, so cell (1, 2, 3) is entry 15 + 10 + 3 = 28.
    const size_t strideJ = static_cast<size_t>(nz);
    const size_t strideI = static_cast<size_t>(ny) * strideJ;
    const float* v = m_values.data();
    Word* f = m_flags.Words();
    // Neighbours are judged by their values, not by their state bits, so it does not matter
    // whether they have been classified yet. A NaN value compares false and counts as shown.
    auto below = [&](size_t c) { return v[c] <= threshold; };
    auto masked = [&](size_t c) { return (f[c] & CCellFlagBlock::kMasked) != 0; };

    // Planes i of one slab are classified on one worker. A cell reads its neighbours' masked
    // bits across i, which the worker of the next slab rewrites with their faces: even slabs
    // run first, then odd ones, so no slab runs beside a neighbour.
    constexpr int kSlab = 2;
    // Rounded up: 5 planes make 3 slabs, the last holding plane 4 alone.
    const int slabs = (nx + kSlab - 1) / kSlab;
    // Each slab has its own counter entries, so workers share no total. They are 64 bits wide
    // because one cell can add up to six faces.
    std::vector<int64_t> hidden(static_cast<size_t>(slabs), 0), faces(static_cast<size_t>(slabs), 0);
    auto slab = [&](int s) {
        int64_t hiddenHere = 0, facesHere = 0;
        for (int i = s * kSlab; i < std::min(nx, (s + 1) * kSlab); ++i) {
            size_t c = static_cast<size_t>(i) * strideI;
            for (int j = 0; j < ny; ++j) {
                for (int k = 0; k < nz; ++k, ++c) {
                    // Keeping only the masked bit clears the state and faces of an earlier run.
                    // The bit goes back unchanged, so neighbours read the same answer before and
                    // after this cell is rewritten.
                    Word word = f[c] & CCellFlagBlock::kMasked;
                    if (below(c)) {
                        f[c] = word | CGridCellFlags::Hidden;
                        ++hiddenHere;
                        continue;
                    }
                    auto flag = [&](Word face, bool exposed) {
                        if (exposed) {
                            word |= face;
                            ++facesHere;
                        }
                    };
                    // The bounds test comes first, so nothing outside the grid is read and a face
                    // on the grid's edge is never flagged. Masking works on whole columns, so a
                    // masked neighbour along k would share this cell's own mask and is not tested.
                    flag(CCellFlagBlock::kFaceUp, k > 0 && below(c - 1));
                    flag(CCellFlagBlock::kFaceDown, k < nz - 1 && below(c + 1));
                    flag(CCellFlagBlock::kFaceJMinus, j > 0 && (below(c - strideJ) || masked(c - strideJ)));
                    flag(CCellFlagBlock::kFaceJPlus,
                         j < ny - 1 && (below(c + strideJ) || masked(c + strideJ)));
                    flag(CCellFlagBlock::kFaceIMinus, i > 0 && (below(c - strideI) || masked(c - strideI)));
                    flag(CCellFlagBlock::kFaceIPlus,
                         i < nx - 1 && (below(c + strideI) || masked(c + strideI)));
                    // The state bits are not in the word yet, so any bit besides the masked one is
                    // a face.
                    const bool anyFace = (word & ~CCellFlagBlock::kMasked) != 0;
                    f[c] = word | (anyFace ? CGridCellFlags::ShownWithFaces : CGridCellFlags::Shown);
                }
            }
        }
        hidden[static_cast<size_t>(s)] = hiddenHere;
        faces[static_cast<size_t>(s)] = facesHere;
    };
    // The limit is 262,144 cells, so a 64 x 64 x 64 grid already runs in parallel.
    if (m_values.size() < (size_t{1} << 18)) {
        for (int s = 0; s < slabs; ++s) // threads would cost more than they save
            slab(s);
    } else {
        for (int parity = 0; parity < 2; ++parity) {
            // The number of slabs of this parity: of 5 slabs, 3 are even (0, 2, 4) and 2 are odd
            // (1, 3). The order of the passes holds only if ParallelFor returns after all its work
            // is done.
            const size_t count = static_cast<size_t>((slabs - parity + 1) / 2);
            ParallelFor(count, [&](size_t n, unsigned) { slab(static_cast<int>(2 * n) + parity); });
        }
    }
    int64_t hiddenAll = 0, facesAll = 0;
    for (int s = 0; s < slabs; ++s) {
        hiddenAll += hidden[static_cast<size_t>(s)];
        facesAll += faces[static_cast<size_t>(s)];
    }
    hiddenCellCount = static_cast<int32_t>(hiddenAll);
    exposedFaceCount = static_cast<int32_t>(facesAll);
    return 1;
}
