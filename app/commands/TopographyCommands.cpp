#include "app/commands/TopographyCommands.h"

#include "app/CommandFileDialog.h"
#include "app/VoxtraDoc.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/DlgProgress.h"
#include "app/drawing/MapDrawer.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/TopographyBuffer.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridGeometry.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/topography/ImportedGrids.h"
#include "model/topography/RandomTopography.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{

bool UpdateCreateTopography(const CommandContext&)
{
    return g_dataSetTable.count > 0 || g_traveltimeData.PointCount() > 0;
}

void SetAxes(CVoxtraDoc& doc, const CGridModel& model)
{
    if (doc.m_pMapDrawing)
        CMapDrawer(*doc.m_pMapDrawing).SetDefaultAxisRanges(model);
}

void OnCreateTopography(CommandContext& context)
{
    CTraveltimeData& data = g_traveltimeData;
    // The points without a flag are the last build's receivers, dropped for this build's: kept
    // when the build is cancelled, refused or runs out of memory.
    std::vector<CSurveyPoint> points;
    data.RecountFlaggedPoints();
    if (data.flaggedPointCount == 0)
        points.swap(data.points);
    auto putBack = [&] {
        if (!points.empty()) {
            data.points.swap(points);
            data.RecountFlaggedPoints();
        }
    };
    try {
        if (CreateTopography(context.doc) == 1) {
            context.doc.UpdateAllViews();
            return;
        }
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

void OnOpenGriddedTopography(CommandContext& context)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (model == nullptr)
        return;
    CTopographyBuffer buffer;
    // The reader's lines go into the progress window, opened at the first, after the file dialog,
    // and closed after the last column, before the reader tells its result.
    CDlgProgress window;
    bool done = false;
    const CGridModel::Progress progress{[&window, &done](int, int, const std::string& text) {
                                            window.SetText(text);
                                            if (!window.IsShown() && !done)
                                                window.Create();
                                        },
                                        [&window, &done](int finished, int total) {
                                            if (window.IsShown()) {
                                                window.SetRange(0, total);
                                                window.SetPos(finished);
                                            }
                                            if (finished >= total) {
                                                done = true;
                                                window.DestroyWindow();
                                            }
                                        }};
    const float before[4] = {model->xmin, model->ymin, model->xmax, model->ymax};
    const int nx = model->NX, ny = model->NY;
    const bool cellsFitted = model->CellCount() > 0 && model->CellsFit();
    ReadGriddedTopography(*model, model->xmin, model->ymin, progress, buffer);
    window.DestroyWindow();
    // The cells stay as they were, under a grid they no longer fit: no view draws them and no
    // save writes them until the model is made again.
    if (cellsFitted && !model->CellsFit())
        UI().Message(
            Sprintf("The topography grid (%d x %d) replaces the model's lateral grid (%d x %d): create "
                    "the model again (Model > Create model) before its cells show and it can be saved.",
                    model->NX, model->NY, nx, ny));
    // A grid of another origin or extent: what is drawn over it follows.
    if (model->xmin != before[0] || model->ymin != before[1] || model->xmax != before[2] ||
        model->ymax != before[3])
        FollowModelOrigin(context.doc, before[0], before[1]);
    context.doc.UpdateAllViews();
}

void OnOpenRandomTopography(CommandContext& context)
{
    if (g_traveltimeData.PointCount() > 0 && !UI().AskYesNo("Do you want to clear current topography data ?"))
        return;
    const auto path = UI().FileOpen(
        CommandFileDialog(ID_OPEN_RANDOM_TOPOGRAPHY, "Random topography data file (*.*)|*.*", "*.*"));
    if (!path)
        return;
    bool truncated = false;
    const int n = ReadRandomTopography(*path, g_traveltimeData, truncated);
    // A file that cannot be read has said why.
    if (n < 0)
        return;
    if (truncated)
        UI().Message("Caution. Number of data was larger than dimension size.");
    if (g_dataSetTable.pGridModel != nullptr)
        g_dataSetTable.pGridModel->topographyBuilt = 0;
    UI().Message(Sprintf("Number of topography data=%d", n));
    context.doc.UpdateAllViews();
}

void OnShiftTopography(CommandContext& context)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (model == nullptr)
        return;
    CDlgFloatInput dialog;
    dialog.value = 0.0f;
    dialog.prompt = Sprintf("Enter elevation shift (%s)", model->lengthUnit.c_str());
    if (dialog.DoModal() != IDOK)
        return;
    const float s = dialog.value;
    if (model->MapFits(model->surfaceMap))
        for (int i = 0; i < model->NX; ++i)
            for (int j = 0; j < model->NY; ++j)
                model->surfaceMap(i, j) += s;
    model->zmin += s;
    model->zmax += s;
    SetAxes(context.doc, *model);
    model->surfaceRangeCached = 0;
    context.doc.UpdateAllViews();
}

const CommandEntry kCommands[] = {
    {ID_CREATE_TOPOGRAPHY, OnCreateTopography, UpdateCreateTopography},
    {ID_OPEN_GRIDDED_TOPOGRAPHY, OnOpenGriddedTopography, {}},
    {ID_OPEN_RANDOM_TOPOGRAPHY, OnOpenRandomTopography, {}},
    {ID_SHIFT_TOPOGRAPHY, OnShiftTopography,
     [](const CommandContext&) { return OnUpdateGridPresent(g_dataSetTable.pGridModel); }},
};

} // namespace

int CreateTopography(CVoxtraDoc& doc)
{
    CGridModel* pModel = g_dataSetTable.pGridModel;
    if (pModel == nullptr)
        return 0;
    CGridModel& m = *pModel;
    const CGeoTools tools(m.iUnit);
    // The model keeps its extent while the user is asked: the views painted meanwhile show it,
    // and a build that is cancelled, refused or runs out of memory leaves it as it was. The
    // search area's extent, widened below, is the area dialog's proposal, and its depth range
    // the model's once the build is done; the georeferences and the document change only then.
    CGridGeometry search;
    doc.WriteSearchAreaFile(&search);
    CTextWriter trace(JoinPath(g_currentFolder, "CreateTopography.txt"));

    std::function<void()> georeferenced = [] {};
    COrvandelData3D* set0 = g_dataSetTable.count > 0 ? g_dataSetTable.DataSet(0) : nullptr;
    CGeoReference* g = set0 != nullptr ? set0->geoReference.get() : nullptr;
    CGridModel::PlanArea proposal{search.xmin, search.xmax, search.ymin, search.ymax};
    if (g != nullptr && g->kind == CGeoReference::CornersAndGrid) {
        if (doc.m_bGeoUtm == 0) {
            proposal.xmin = std::min(proposal.xmin, static_cast<float>(g->originX));
            proposal.xmax =
                std::max(proposal.xmax, static_cast<float>(g->originX + g->NX * double(g->cellSizeX)));
            proposal.ymin = std::min(proposal.ymin, static_cast<float>(g->originY));
            proposal.ymax =
                std::max(proposal.ymax, static_cast<float>(g->originY + g->NY * double(g->cellSizeY)));
        }
        georeferenced = [g, &m, p = proposal] {
            if (g->HasValidCorners())
                g->CornersToUtm(m.iUnit);
            g->SetCornerModelPoints(p.xmin, p.xmax, p.ymin, p.ymax, m.iUnit);
        };
    } else if (set0 != nullptr && set0->dimension == 3 && set0->LineCount() > 0) {
        proposal = {1.0e30f, -1.0e30f, 1.0e30f, -1.0e30f};
        for (const auto& line : set0->lines) {
            proposal.xmin = std::min(proposal.xmin, line.position);
            proposal.xmax = std::max(proposal.xmax, line.position);
            proposal.ymin = std::min(proposal.ymin, line.secondCoordinate);
            proposal.ymax = std::max(proposal.ymax, line.secondCoordinate);
        }
        if (g != nullptr)
            georeferenced = [g, &doc, &tools] {
                // The conversion gives data set 0 its zone.
                if (const auto& corner = g->corners[CGeoReference::BottomLeft]) {
                    double e = 0, n = 0;
                    tools.LatLonToUtm(corner->longitude, corner->latitude, e, n, g->zone);
                }
                if (g->HasValidCorners())
                    doc.m_bGeoUtm = 1;
            };
    }

    // The gridding of many points takes a while: a window follows it, closed before any message.
    CDlgProgress window;
    const int built = m.CreateTopographyOr2DData(
        [&window](int done, int total) { window.Follow("Creating topography", done, total); }, &proposal);
    window.DestroyWindow();
    if (built == 0)
        return 0;
    m.zmin = search.zmin;
    m.zmax = search.zmax;
    georeferenced();

    if (doc.m_bGeoUtm == 1) {
        // Zone 0 is no zone: without one of data set 0 the document's zone places the corners.
        int zone = g != nullptr && g->zone != 0 ? g->zone : doc.m_iUtmZone;
        if (!doc.m_pGlobalGeoReference) {
            doc.m_pGlobalGeoReference = std::make_unique<CGeoReference>();
            zone = doc.m_iUtmZone;
        }
        CGeoReference& global = *doc.m_pGlobalGeoReference;
        global.EnsureCornerPoints();
        const double xs[4] = {m.xmin, m.xmax, m.xmin, m.xmax};
        const double ys[4] = {m.ymin, m.ymin, m.ymax, m.ymax};
        trace.Printf("%d\n", zone);
        trace.Printf("%lf %lf : %lf %lf\n", double(m.xmin), double(m.xmax), double(m.ymin), double(m.ymax));
        for (int c = 0; c < 4; ++c) {
            CGeoCornerPoint& corner = *global.corners[static_cast<size_t>(c)];
            tools.UtmToLatLon(xs[c], ys[c], zone, corner.longitude, corner.latitude);
        }
        for (int c = 0; c < 4; ++c)
            trace.Printf("%lf %lf\n", global.corners[static_cast<size_t>(c)]->latitude,
                         global.corners[static_cast<size_t>(c)]->longitude);
        if (set0 != nullptr) {
            if (!set0->geoReference)
                set0->geoReference = std::make_unique<CGeoReference>();
            set0->geoReference->CopyFrom(global);
        }
    } else {
        UI().Message("Caution : no global coordinate information");
    }

    SetAxes(doc, m);
    doc.m_iMode2D = SurfaceElevationMap;
    if (!m.logs.empty())
        m.SetLogLocation();
    trace.Close();
    return 1;
}

void FollowModelOrigin(CVoxtraDoc& doc, float fromX, float fromY)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    g_traveltimeData.FollowOrigin(fromX, fromY, m.xmin, m.ymin);
    if (!m.logs.empty())
        m.SetLogLocation();
    SetAxes(doc, m);
}

bool EditModelOrigin(CVoxtraDoc& doc)
{
    CGridModel& m = *g_dataSetTable.pGridModel;
    const float fromX = m.xmin, fromY = m.ymin;
    if (m.EditModelOrigin() != 1)
        return false;
    FollowModelOrigin(doc, fromX, fromY);
    return true;
}

std::span<const CommandEntry> TopographyCommands()
{
    return kCommands;
}
