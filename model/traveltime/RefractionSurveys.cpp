// Synthetic refraction models (velocities in km/s over a grid in metres) with a survey of four
// straight lines (1 and 2 along x, 3 and 4 along y): receivers, sources every 25 m and one pick
// of observed time 0 per source and receiver, for testing the tomography chain end to end.
#include "model/traveltime/RefractionSurveys.h"

#include "model/GridModel.h"
#include "model/TruncateToInt.h"
#include "model/building/ModelBuilding.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace
{

// Written above the surface by three of the generators; the two that take a modelStatus write the
// model's own airValue there instead.
constexpr float kAir = 1.0e-4f;
constexpr float kSourceSpacing = 25.0f;

// The survey of a generator: the fixed coordinates of the four lines, the receivers' first
// position, spacing and count per line, the sources' first position and count per line, and
// what is added to the surface for a point's z.
struct SurveyLayout {
    std::array<float, 4> fixed; // y of lines 1 and 2, x of lines 3 and 4
    float receiverStart;
    float receiverSpacing;
    // Receivers are numbered through the lines in this order, so a line's first receiver index is
    // the sum of the counts before it. LineOfReceiver and MakeOrvandelFiles both rely on that.
    std::array<int, 4> receivers;
    float sourceStart;
    std::array<int, 4> sources;
    // Where k counts downward as depth, +1.5 puts a station below the surface: a surface of -0.1
    // gives z = 1.4.
    float zOffset;
};

// Lines along x end at 10.5 + 36 * 5 = 190.5 and lines along y at 10.5 + 28 * 5 = 150.5, so a 200
// x 160 m plan holds every station. It makes 28 sources, 132 receivers and 3696 picks.
constexpr SurveyLayout kLargeSurvey = {
    {40.5f, 120.5f, 40.5f, 160.5f}, 10.5f, 5.0f, {37, 37, 29, 29}, 12.5f, {8, 8, 6, 6}, 1.5f};
// Fits a 100 x 80 m plan: the last receivers stand at 95.5 along x and 75.5 along y. A smaller
// model would put stations outside surfaceMap.
constexpr SurveyLayout kSmallSurvey = {
    {20.5f, 60.5f, 20.5f, 80.5f}, 5.5f, 5.0f, {19, 19, 15, 15}, 6.5f, {4, 4, 3, 3}, 1.5f};
// Doubling the spacing while roughly halving the counts keeps the last receivers at 85.5 and 65.5,
// inside a 90 x 70 m plan.
constexpr SurveyLayout kSmallerSurvey = {
    {20.5f, 60.5f, 20.5f, 80.5f}, 5.5f, 10.0f, {9, 9, 7, 7}, 6.5f, {4, 4, 3, 3}, 1.5f};
// "Generate": the large survey on the surface itself.
constexpr SurveyLayout kTestSurvey = {
    {40.5f, 120.5f, 40.5f, 160.5f}, 10.5f, 5.0f, {37, 37, 29, 29}, 12.5f, {8, 8, 6, 6}, 0.0f};

// A fresh model of nx x ny x nz cells of `cell` metres with the surface s(i, j).
void ResizeModel(CGridModel& model, int nx, int ny, int nz, float cell,
                 const std::function<float(int, int)>& surface)
{
    model.NX = model.modelNX = nx;
    model.NY = model.modelNY = ny;
    model.NZ = model.modelNZ = nz;
    // The spacing must be set before the surface is sampled below, because Cone reads DX and DY
    // from this same model.
    model.cellSize = model.DX = model.DY = model.DZ = cell;
    model.Allocate(nx, ny, nz);
    model.surfaceMap.Allocate(nx, ny, 0.0f);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            model.surfaceMap(i, j) = surface(i, j);
    // The cached range and the top indices describe the surface that was replaced.
    model.surfaceRangeCached = 0;
    model.topIndexMap.Release();
}

void FillCells(CGridModel& model, const std::function<float(int, int, int)>& value)
{
    // The callbacks read surfaceMap and DZ of the model being filled, so ResizeModel has to come
    // first.
    for (int i = 0; i < model.NX; ++i)
        for (int j = 0; j < model.NY; ++j)
            for (int k = 0; k < model.NZ; ++k)
                model.Value(i, j, k) = value(i, j, k);
}

// Surface height or depth on a circular cone with its apex at plan position (100, 80), where it
// equals `top`. With DX = DY = 1, column (130, 40) is 50 m away, so slope 0.25 and top 0 give
// 12.5; a negative slope makes a hill.
float Cone(const CGridModel& model, int i, int j, double slope, float top)
{
    const double dx = i * static_cast<double>(model.DX) - 100.0;
    const double dy = j * static_cast<double>(model.DY) - 80.0;
    return static_cast<float>(top + slope * std::sqrt(dx * dx + dy * dy));
}

// Replaces the record's sources, receivers and picks with the layout's survey over the model's
// surface; `beforePicks` runs when the stations stand and the picks are still to be made.
void LayOutSurvey(const CGridModel& model, const SurveyLayout& layout, CTraveltimeData& data,
                  const std::function<void()>& beforePicks = {})
{
    // The Append calls add behind what is there, so the old survey has to go first. The record's
    // point list and line geometry stay.
    data.sources.clear();
    data.receivers.clear();
    data.picks.clear();
    auto station = [&](float x, float y) {
        // Takes the surface of the column that contains the point, without interpolation: with 2 m
        // cells, x = 40.5 reads column 20.
        const float z =
            model.surfaceMap(TruncateToInt(x / model.DX), TruncateToInt(y / model.DY)) + layout.zOffset;
        return CSurveyPoint{x, y, z, 0};
    };
    for (int line = 0; line < 4; ++line) {
        const bool alongX = line < 2;
        const float fixed = layout.fixed[static_cast<size_t>(line)];
        for (int n = 0; n < layout.receivers[static_cast<size_t>(line)]; ++n) {
            // Computed from n rather than by repeated addition, so rounding does not build up
            // along the line.
            const float along = layout.receiverStart + static_cast<float>(n) * layout.receiverSpacing;
            data.AppendReceiver(alongX ? station(along, fixed) : station(fixed, along));
        }
        for (int n = 0; n < layout.sources[static_cast<size_t>(line)]; ++n) {
            const float along = layout.sourceStart + static_cast<float>(n) * kSourceSpacing;
            data.AppendSource(alongX ? station(along, fixed) : station(fixed, along));
        }
    }
    // The default is an empty std::function, and calling one throws.
    if (beforePicks)
        beforePicks();
    data.picks.reserve(static_cast<size_t>(data.SourceCount()) * static_cast<size_t>(data.ReceiverCount()));
    // Sources are the outer loop, so the pick of source s and receiver r has index s *
    // ReceiverCount() + r.
    for (int s = 0; s < data.SourceCount(); ++s)
        for (int r = 0; r < data.ReceiverCount(); ++r) {
            CPickRecord pick;
            pick.source = s;
            pick.receiver = r;
            pick.observedTime = 0.0f;
            data.AppendPick(pick);
        }
}

// The line (0..3) of receiver r in the layout, -1 beyond its receivers.
int LineOfReceiver(const SurveyLayout& layout, int r)
{
    for (int line = 0, first = 0; line < 4; first += layout.receivers[static_cast<size_t>(line)], ++line)
        if (r >= first && r < first + layout.receivers[static_cast<size_t>(line)])
            return line;
    return -1;
}

} // namespace

// Here k counts downward and surfaceMap holds a depth, from 0 at the cone's apex to about 32 m at
// column (0, 0), which the 50 layers of 1 m still contain.
void CGridModel::GenerateRefractionModel()
{
    ResizeModel(*this, 200, 160, 50, 1.0f, [&](int i, int j) { return Cone(*this, i, j, 0.25, 0.0f); });
    FillCells(*this, [&](int i, int j, int k) {
        const float w = static_cast<float>(k) * DZ;
        const float s = surfaceMap(i, j);
        // The base of the middle layer steps from 10 to 20 m below the surface across the diagonal
        // i = j.
        const float b = i < j ? 10.0f : 20.0f;
        // The first test that holds decides, from the top down. At column (130, 40) s is 12.5 and
        // b is 20, so k up to 12 is air, 13 to 15 get 0.3, 16 to 32 get 1.0 and the rest 3.0.
        return w < s ? kAir : w < s + 3.0f ? 0.3f : w < s + b ? 1.0f : 3.0f;
    });
    LayOutSurvey(*this, kLargeSurvey, g_traveltimeData);
    g_traveltimeData.WriteObsFile("obs.dat");
}

void CGridModel::CreateSimpleRefractionModelSmall(int modelStatus)
{
    // A surface just above depth 0 leaves no cell in the air, since even k = 0 has w = 0, which is
    // not less than -0.1.
    ResizeModel(*this, 100, 80, 25, 1.0f, [](int, int) { return -0.1f; });
    FillCells(*this, [&](int i, int j, int k) {
        const float w = static_cast<float>(k) * DZ;
        const float s = surfaceMap(i, j);
        if (w < s)
            return airValue;
        // Status 1 gives a linear increase with depth, from 0.3 at k = 0 to 0.3 + 24 * 1.7 / 25 =
        // 1.932 at the last layer. Other values give two layers that meet between k = 9 and k =
        // 10.
        if (modelStatus == 1)
            return 0.3f + static_cast<float>(k) * 1.7f / static_cast<float>(NZ);
        return w < s + 10.0f ? 0.3f : 2.0f;
    });
    LayOutSurvey(*this, kSmallSurvey, g_traveltimeData);
    g_traveltimeData.WriteObsFile("obs.dat");
}

void CGridModel::CreateSimpleRefractionModelLarge()
{
    ResizeModel(*this, 200, 160, 50, 1.0f, [](int, int) { return -0.1f; });
    FillCells(*this, [&](int i, int j, int k) {
        const float w = static_cast<float>(k) * DZ;
        const float s = surfaceMap(i, j);
        // With s = -0.1 the limits fall at 2.9 and 9.9: k = 0 to 2 get 0.3, 3 to 9 get 1.0 and
        // deeper cells 3.0.
        return w < s ? kAir : w < s + 3.0f ? 0.3f : w < s + 10.0f ? 1.0f : 3.0f;
    });
    LayOutSurvey(*this, kLargeSurvey, g_traveltimeData);
    g_traveltimeData.WriteObsFile("obs.dat");
}

void CGridModel::CreateSimpleRefractionModelSmaller(int modelStatus)
{
    ResizeModel(*this, 90, 70, 18, 1.0f, [](int, int) { return -0.1f; });
    FillCells(*this, [&](int i, int j, int k) {
        const float w = static_cast<float>(k) * DZ;
        const float s = surfaceMap(i, j);
        if (w < s)
            return airValue;
        // Reaches 0.3 + 17 * 0.7 / 18, about 0.96, in the deepest of the 18 layers.
        if (modelStatus == 1)
            return 0.3f + static_cast<float>(k) * 0.7f / static_cast<float>(NZ);
        if (w < s + 10.0f)
            return 0.3f;
        // Below the top layer a slower band crosses the plan diagonally: column (35, 35) has the
        // sum 70 and gets 1.0, column (50, 50) has 100 and gets 2.0.
        return i + j >= 70 && i + j < 100 ? 1.0f : 2.0f;
    });
    LayOutSurvey(*this, kSmallerSurvey, g_traveltimeData);
    g_traveltimeData.WriteObsFile("obs.dat");
}

void CGridModel::GenerateTestRefractionModel()
{
    const bool flat = UI().AskYesNo("Flat surface ?");
    constexpr int nz = 40;
    constexpr float cell = 2.0f;
    // The grid's top, 80 m. Unlike the other generators this one treats surfaceMap as an
    // elevation, so the cone falls away from here with a negative slope.
    const float height = nz * cell;
    // The slope is the double 0.4, not 0.4f: with the float, obs.dat's station heights moved.
    ResizeModel(*this, 100, 80, nz, cell,
                [&](int i, int j) { return flat ? height : Cone(*this, i, j, -0.4, height); });
    // ResizeModel released the top indices and the fill below reads them, so they are rebuilt
    // between the two.
    ComputeTopCellIndex();
    FillCells(*this, [&](int i, int j, int k) {
        const float e = height - static_cast<float>(k) * DZ;
        const float s = surfaceMap(i, j);
        const float b = i < j ? 15.0f : 30.0f;
        // Air is decided by the top index, the layers by elevation. With s = 80 and i < j, e > 75
        // holds up to k = 2 and e > 65 up to k = 7; deeper cells get 3.0.
        return k < topIndexMap(i, j) ? kAir : e > s - 5.0f ? 0.3f : e > s - b ? 1.0f : 3.0f;
    });
    // Passed as the hook because it works on the new stations, which exist only once LayOutSurvey
    // has placed them.
    LayOutSurvey(*this, kTestSurvey, g_traveltimeData, [&] {
        UI().Message(
            Sprintf("Number of modified cells = %d", EnforceMinimumAtStations(g_traveltimeData, 0.3f)));
    });
    // Tags each pick with the line of its receiver, not of its source; MakeOrvandelFiles sorts the
    // picks into files by this number.
    for (CPickRecord& pick : g_traveltimeData.picks)
        pick.dataSet = LineOfReceiver(kTestSurvey, pick.receiver);
    g_traveltimeData.WriteObsFile("obs.dat");
}

int MakeOrvandelFiles()
{
    const CTraveltimeData& data = g_traveltimeData;
    const SurveyLayout& layout = kTestSurvey;
    int sourceTotal = 0, receiverTotal = 0;
    for (int line = 0; line < 4; ++line) {
        sourceTotal += layout.sources[static_cast<size_t>(line)];
        receiverTotal += layout.receivers[static_cast<size_t>(line)];
    }
    // Matching totals also keep the receiver indexing below in range: the last line reads
    // receivers 103 to 131.
    if (data.SourceCount() != sourceTotal || data.ReceiverCount() != receiverTotal) {
        UI().Message(Sprintf("The traveltime data hold %d sources and %d receivers; the section files need "
                             "the survey of \"Generate\" (%d sources, %d receivers).",
                             data.SourceCount(), data.ReceiverCount(), sourceTotal, receiverTotal));
        return 0;
    }
    const int lineOneSources = layout.sources[0] + layout.sources[1]; // sources on lines 1 and 2
    int firstReceiver = 0;
    for (int l = 0; l < 4; ++l) {
        const bool alongX = l < 2;
        const int receiverCount = layout.receivers[static_cast<size_t>(l)];
        auto along = [&](const CSurveyPoint& p) { return alongX ? p.x : p.y; };

        COrvandelData3D section;
        section.Init(7000, 7000, 50, 0, 0);
        // One line per shot of the whole survey, so that shot s is line s in every file.
        section.lines.resize(static_cast<size_t>(data.SourceCount()));
        for (int s = 0; s < data.SourceCount(); ++s) {
            const CSurveyPoint& source = data.sources[static_cast<size_t>(s)];
            // A shot's position is measured along its own line, whichever receiver line the file
            // is for: x for shots 0 to 15, y for 16 to 27.
            section.lines[static_cast<size_t>(s)].position = s < lineOneSources ? source.x : source.y;
        }
        for (const CPickRecord& pick : data.picks) {
            // The index tests come before the two lookups below, which use the pick's source and
            // receiver directly.
            if (pick.dataSet != l || pick.source < 0 || pick.source >= data.SourceCount() ||
                pick.receiver < 0 || pick.receiver >= data.ReceiverCount())
                continue;
            auto& nodes = section.lines[static_cast<size_t>(pick.source)].nodes;
            if (static_cast<int>(nodes.size()) >= section.NodeCapacity())
                continue;
            COrvandelData::Node node;
            node.x = along(data.receivers[static_cast<size_t>(pick.receiver)]);
            // The time travels in the elevation field, where CollectTraveltimeGeometry also looks
            // for it unless dataType is 3.
            node.elevation = pick.calculatedTime;
            nodes.push_back(node);
        }
        // The receivers become the section's surface profile, one column each with a single node.
        section.gridColumnCount = receiverCount;
        section.nodesPerColumn = 1;
        section.gridNodeX.Assign(receiverCount, 1);
        section.gridNodeElevation.Assign(receiverCount, 1);
        for (int c = 0; c < receiverCount; ++c) {
            const CSurveyPoint& receiver = data.receivers[static_cast<size_t>(firstReceiver + c)];
            section.gridNodeX(c, 0) = along(receiver);
            section.gridNodeElevation(c, 0) = receiver.z;
        }
        const CSurveyPoint& first = data.receivers[static_cast<size_t>(firstReceiver)];
        const CSurveyPoint& last = data.receivers[static_cast<size_t>(firstReceiver + receiverCount - 1)];
        section.startDistance = along(first);
        section.startX = first.x;
        section.startY = first.y;
        section.endDistance = along(last);
        section.endX = last.x;
        section.endY = last.y;
        section.WriteSimpleSectionFile(Sprintf("refraction_model_line_%d.vs", l + 1), section.dataType);
        firstReceiver += receiverCount;
    }
    return 0;
}

// Fills the section's value table with grid values averaged over each section cell and traces
// every cell to a text file. Returns the number of entries set, or 0 when the trace cannot be
// opened or closed.
int CGridModel::WritePickVelocityFile()
{
    COrvandelData3D& section = *g_refractionSection;
    CTextWriter out("pick_velocity.txt", TextEncoding::Utf8);
    // Without its trace the command must not go on to save the section.
    if (!out.IsOpen())
        return 0;
    float lowest, highest;
    GetSurfaceElevationRange(lowest, highest);
    const double top = highest;
    // The plan positions read in the column loop come from this call.
    section.ComputeColumnXY(0);
    const int layers = section.layerCount;
    // Only what the value table holds can be filled.
    const int columns = std::min(section.gridColumnCount - 1, section.values.Rows());
    const int rows = section.values.Columns() >= layers ? layers - 1 : 0;
    const bool cells = IsAllocated() && CellsFit();
    int written = 0;
    for (int c = 0; c < columns; ++c) {
        const size_t a = static_cast<size_t>(c), b = a + 1;
        // Midpoint between two neighbouring node columns, moved into the model's own coordinates.
        const float x = (section.columnPlanX[a] + section.columnPlanX[b]) / 2.0f - xmin;
        const float y = (section.columnPlanY[a] + section.columnPlanY[b]) / 2.0f - ymin;
        // The small addition lifts a quotient that rounding left just under a whole number: 2.9995
        // gives 3 rather than 2.
        const int i = TruncateToInt(x / DX + 0.001);
        const int j = TruncateToInt(y / DY + 0.001);
        const bool inside = cells && i >= 0 && i < NX && j >= 0 && j < NY;
        auto mean = [&](int node) {
            return (section.gridNodeElevation.Get(c, node) + section.gridNodeElevation.Get(c + 1, node)) /
                   2.0f;
        };
        for (int r = 0; r < rows; ++r) {
            const float F = mean(r), E = mean(r + 1);
            double sum = 0.0, weight = 0.0;
            if (inside)
                for (int k = 0; k < NZ; ++k) {
                    // Cells without a value (above the ground of a built model) have no say.
                    const float value = Value(i, j, k);
                    if (value <= kMissingValue)
                        continue;
                    AccumulateOverlap(static_cast<float>(top - k * static_cast<double>(DZ)), sum, weight,
                                      static_cast<float>(top - (k + 1) * static_cast<double>(DZ)), F, E,
                                      value);
                }
            float& cell = section.values(c, r);
            // A cell that no grid value overlaps takes the column's last-layer entry. That entry
            // still holds its earlier value here, because it is replaced only after the row loop.
            cell = weight > 0.0 ? static_cast<float>(sum / weight) : section.values.Get(c, layers - 1);
            out.Printf("%f %f %f %d %d %d %f \n", static_cast<double>(x), static_cast<double>(y),
                       static_cast<double>(F), i, j, TruncateToInt((top - F) / DZ + 0.001),
                       static_cast<double>(cell));
            ++written;
        }
        // The last layer has no lower boundary to average over, so it repeats the layer above.
        if (rows >= 1)
            section.values(c, layers - 1) = section.values(c, layers - 2);
    }
    if (!out.Close())
        return 0;
    // The second term counts the last-layer copies: 4 columns of 3 layers give 8 + 4 = 12. The max
    // covers a section without columns, where `columns` is -1.
    return written + std::max(columns, 0);
}
