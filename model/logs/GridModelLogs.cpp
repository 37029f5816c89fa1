// The grid model's bookkeeping around its borehole logs.
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/StringHelpers.h"
#include "model/GridModel.h"
#include "model/TruncateToInt.h"
#include "model/logs/Log.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <cmath>

namespace
{

// The column n in 0..count-1 whose centre (n + 0.5) size lies nearest to offset; the lower one
// of two equally near; -1 without columns.
int NearestColumn(double offset, float size, int count)
{
    // The -1 also marks that no column has been taken yet, so column 0 is accepted at whatever
    // distance. The strict comparison then keeps the lower of two equals: with size 10 and offset
    // 10 the centres 5 and 15 are both 5 away, and column 0 stays. An offset beyond the grid gets
    // the edge column, not -1.
    int best = -1;
    double bestDistance = 0.0;
    for (int n = 0; n < count; ++n) {
        const double distance = std::fabs((n + 0.5) * size - offset);
        if (best < 0 || distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

// Traces the grid velocity at the bedrock top of each log and runs PickBoundaryInColumn on the
// log's column. The picking does not depend on the trace file being open. Logs outside the lateral
// grid are traced but not picked, and the returned count includes them.
int CGridModel::BedrockVelocityAtBoreholes(float baseValue, float slope, float maximum, float minimumDepth)
{
    CTextWriter trace(JoinPath(g_currentFolder, "bedrock_velocity_at_boreholes.txt"));
    float surfaceLow = 0.0f, surfaceHigh = 0.0f;
    GetSurfaceElevationRange(surfaceLow, surfaceHigh);
    const bool cells = CellsFit();
    const bool surface = MapFits(surfaceMap);
    for (size_t n = 0; n < logs.size(); ++n) {
        const CLog& log = *logs[n];
        // Mode 1 asks for an elevation, not a depth. A log without a bedrock layer gives -1e8
        // here.
        const float e = log.GetLayerDepth(sBedrockSoilName, 1);
        // The 0.001 of a cell lifts a quotient that rounding left just under a whole number: in
        // doubles 0.3 / 0.1 comes out slightly below 3 and would otherwise truncate to 2.
        const int i = TruncateToGridIndex((log.m_x - xmin) / DX + 0.001);
        const int j = TruncateToGridIndex((log.m_y - ymin) / DY + 0.001);
        // Layers are counted downwards from the highest surface elevation, so k grows with depth:
        // with surfaceHigh 100, e 87 and DZ 5 the quotient is 2.6 and k is 2.
        const int k = TruncateToGridIndex((static_cast<double>(surfaceHigh) - e) / DZ + 0.001);
        const bool column = i >= 0 && i < NX && j >= 0 && j < NY;
        const float v = cells && column && k >= 0 && k < NZ ? Value(i, j, k) : 0.0f;
        // Outside the lateral grid there is no surface to measure from.
        const float s = column && surface ? surfaceMap(i, j) : kMissingValue;
        const float depth = column && surface ? s - e : kMissingValue;
        if (trace.IsOpen())
            trace.Printf("%d %lf %lf %lf %lf %f %f %d %d %d %s\n", static_cast<int>(n), log.m_x, log.m_y,
                         static_cast<double>(s), static_cast<double>(e), static_cast<double>(depth),
                         static_cast<double>(v), i, j, k, log.m_text.c_str());
        if (column)
            PickBoundaryInColumn(baseValue, i, j, slope, maximum, minimumDepth, nullptr, 0, nullptr, 0);
    }
    trace.Close();
    return static_cast<int>(logs.size());
}

// Rebuilds both lists from the layers of all logs, skipping empty texts. Only report 1 shows the
// messages, so with another value a cut list goes unreported; the return value counts the symbols,
// not the explanations.
int CGridModel::CreateSoilNameArray(int report)
{
    soilNames.clear();
    soilExplanations.clear();
    CTextWriter trace(JoinPath(g_currentFolder, "CreateSoilNameArray.txt"));
    bool cut = false;
    for (const auto& log : logs) {
        for (const auto& layer : log->m_layers) {
            // The |= evaluates the insertion even when cut is already true; a short-circuiting ||
            // would stop filling the lists after the first refusal.
            if (!layer->m_soilSymbol.empty())
                cut |= !InsertUniqueSorted(soilNames, layer->m_soilSymbol, kMaxSoilNames);
            if (!layer->m_soilName.empty())
                cut |= !InsertUniqueSorted(soilExplanations, layer->m_soilName, kMaxSoilNames);
        }
    }
    if (report == 1) {
        UI().Message(Sprintf("Number of soil name = %d\nNumber of soil explanation = %d",
                             static_cast<int>(soilNames.size()), static_cast<int>(soilExplanations.size())));
        if (cut)
            UI().Message(Sprintf("Only the first %d soil names and soil explanations in order are kept.",
                                 kMaxSoilNames));
    }
    if (trace.IsOpen()) {
        for (size_t n = 0; n < soilNames.size(); ++n)
            trace.Printf("%d %s\n", static_cast<int>(n), soilNames[n].c_str());
        trace.Close();
    }
    return static_cast<int>(soilNames.size());
}

// Gives each log the grid column whose centre is nearest. The indices are computed from the
// present origin, cell size and column counts, so they must be set again after the grid or a log
// moves.
void CGridModel::SetLogLocation()
{
    CTextWriter trace(JoinPath(g_currentFolder, "SetLogLocation.txt"));
    if (trace.IsOpen())
        trace.Printf("z_min = %lf z_max = %lf\n", static_cast<double>(zmin), static_cast<double>(zmax));
    for (size_t n = 0; n < logs.size(); ++n) {
        CLog& log = *logs[n];
        const double dx = log.m_x - xmin, dy = log.m_y - ymin;
        // Unlike the truncated indices in BedrockVelocityAtBoreholes, a log off the grid is drawn
        // to the edge column here; -1 results only when the grid has no columns in that direction.
        log.m_gridI = NearestColumn(dx, DX, NX);
        log.m_gridJ = NearestColumn(dy, DY, NY);
        if (trace.IsOpen())
            trace.Printf("%d %lf %lf %lf : %lf %lf : %d %d : %f %s\n", static_cast<int>(n), log.m_x, log.m_y,
                         log.m_elevation, dx, dy, log.m_gridI, log.m_gridJ,
                         static_cast<double>(log.m_poleLength), log.m_text.c_str());
    }
    trace.Close();
}
