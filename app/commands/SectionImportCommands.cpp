#include "app/commands/SectionImportCommands.h"

#include "app/CommandFileDialog.h"
#include "app/VoxtraDoc.h"
#include "app/commands/TopographyCommands.h"
#include "app/drawing/MapDrawer.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/StringHelpers.h"
#include "geo/coordinates/PlaneRectangular.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/topography/RandomTopography.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <array>
#include <memory>

namespace
{

// The file into `set`; false, with a message naming the file and why, when the reader refused it.
bool ReadInto(COrvandelData3D& set, const std::string& path)
{
    g_currentFolder = GetFolderOfPath(path);
    set.AllocateAll(2000, 2000, 100);
    const int read = set.ReadSectionFile(path);
    // A file that cannot be opened has said why.
    if (read == COrvandelData::kRefused)
        UI().Message(Sprintf("The file \"%s\" could not be read as a section file.", path.c_str()));
    return read >= 0;
}

// The file into the table's next slot, which it takes only when it was read. Null when the
// table is full or the reader refused the file (each with a message).
COrvandelData3D* ReadIntoNextSlot(const std::string& path)
{
    COrvandelData3D* set = g_dataSetTable.NextDataSet();
    if (set == nullptr) {
        UI().Message(Sprintf("The table of data sets is full (%d); \"%s\" was not imported.",
                             CDataSetTable::kMaxDataSets, path.c_str()));
        return nullptr;
    }
    return ReadInto(*set, path) ? set : nullptr;
}

void SetPlanArea(CGridModel& model, const CGridModel::PlanArea& area)
{
    model.xmin = area.xmin;
    model.xmax = area.xmax;
    model.ymin = area.ymin;
    model.ymax = area.ymax;
}

void LoadColorScale(CVoxtraDoc& doc)
{
    if (doc.m_pMapDrawing)
        doc.m_pMapDrawing->LoadStandardColorScale(g_dataSetTable.pGridModel->iUnit);
}

void OnOpenDispersionCurveFile(CommandContext& context)
{
    const auto path = UI().FileOpen(
        CommandFileDialog(ID_OPEN_DISPERSION_CURVE_FILE, "3D Orvandel file (*.pvs)|*.pvs", "*.pvs"));
    if (path)
        ImportDispersionCurveFile(context.doc, *path);
}

void OnOpenDispersionCurveFiles(CommandContext& context)
{
    const std::vector<std::string> paths = UI().FileOpenMultiple(
        CommandFileDialog(ID_OPEN_DISPERSION_CURVE_FILES, "3D Orvandel files(*.pvs)|*.pvs", "*.pvs"));
    if (!paths.empty())
        ImportDispersionCurveFiles(context.doc, paths);
}

bool UpdateOpenDispersionCurveFiles(const CommandContext&)
{
    const CGridModel* m = g_dataSetTable.pGridModel;
    const bool empty = m == nullptr || (m->NX == 0 && m->NY == 0 && m->NZ == 0);
    return empty && g_dataSetTable.count == 0;
}

void OnOpen2DTextData(CommandContext&)
{
    const CPlaneRectangular converter;
    const auto path =
        UI().FileOpen(CommandFileDialog(ID_OPEN_2D_TEXT_DATA, "2D text data file(*.*)|*.*", "*.*"));
    if (!path)
        return;
    std::vector<std::array<float, 3>> points;
    const int n = Read2DTextData(*path, points);
    // A file that cannot be read has said why.
    if (n < 0)
        return;
    UI().Message(Sprintf("Number of data = %d", n));
    // No point, no data set: the one loaded stays.
    if (n == 0)
        return;
    CTextWriter trace("2D_data.txt");
    g_dataSetTable.count = 0;
    COrvandelData3D& set = *g_dataSetTable.DataSet(0);
    // A sounding is a line of the data set, so the lines are sized for the points.
    set.AllocateAll(std::max(n, 1), n, 1);
    const bool toXY = UI().AskYesNo("Change coordinate to XY ?");
    // One sounding a point: its label holds the plan position, its first grid entry the value.
    set.lines.assign(static_cast<size_t>(n), COrvandelData::Line{});
    set.dimension = 3;
    set.gridNodeElevation.Assign(n, 1);
    for (int j = 0; j < n; ++j) {
        std::array<float, 3>& p = points[static_cast<size_t>(j)];
        trace.Printf("%d %f %f ", j, double(p[0]), double(p[1]));
        if (toXY) {
            double x = 0, y = 0;
            converter.LatLonToXYBessel(p[0] / 180.0 * 3.141592654, p[1] / 180.0 * 3.141592654, x, y);
            p[0] = static_cast<float>(x);
            p[1] = static_cast<float>(y);
        }
        CSiteLabel& label = set.SiteLabel(j);
        label.m_x = p[1];
        label.m_y = p[0];
        set.gridNodeElevation(j, 0) = p[2];
        trace.Printf(" %f %f \n", double(label.m_x), double(label.m_y));
    }
    trace.Close();
    g_dataSetTable.count = 1;
}

const CommandEntry kCommands[] = {
    {ID_OPEN_DISPERSION_CURVE_FILE, OnOpenDispersionCurveFile, {}},
    {ID_OPEN_DISPERSION_CURVE_FILES, OnOpenDispersionCurveFiles, UpdateOpenDispersionCurveFiles},
    {ID_OPEN_2D_TEXT_DATA, OnOpen2DTextData, {}},
};

} // namespace

bool ImportDispersionCurveFile(CVoxtraDoc& doc, const std::string& path)
{
    CGridModel& model = *g_dataSetTable.pGridModel;
    const int n = g_dataSetTable.count;
    COrvandelData3D* set = ReadIntoNextSlot(path);
    if (set == nullptr)
        return false;
    if (n == 0 && set->geoReference)
        doc.m_iUtmZone = set->geoReference->zone;
    ++g_dataSetTable.count;
    set->ScaleValues(1000.0f);
    UI().Message(Sprintf("# of models = %d # of layers = %d Dimension = %d", set->LineCount(),
                         set->layerCount, set->dimension));
    if (set->dimension == 2) {
        // The origin asked for moves the model only together with the section: the stations are
        // placed in the frame as it stands and follow the origin with everything drawn over the
        // grid. A section whose shots cannot be placed, or that would overflow the traveltime
        // tables, is not added, as the geometry step says, and leaves the model where it was.
        const CGridModel::PlanArea before{model.xmin, model.xmax, model.ymin, model.ymax};
        const bool moved = model.EditModelOrigin() == 1;
        const CGridModel::PlanArea asked{model.xmin, model.xmax, model.ymin, model.ymax};
        SetPlanArea(model, before);
        if (g_traveltimeData.CollectTraveltimeGeometry(*set, model.xmin, model.ymin) != 1) {
            --g_dataSetTable.count;
            doc.UpdateAllViews();
            return false;
        }
        if (moved) {
            SetPlanArea(model, asked);
            FollowModelOrigin(doc, before.xmin, before.ymin);
        }
    } else if (set->dimension == 3) {
        for (int i = 0; i < set->LineCount(); ++i)
            set->lines[static_cast<size_t>(i)].secondCoordinate = set->SiteLabelAt(i).m_y;
        CreateTopography(doc);
    }
    LoadColorScale(doc);
    doc.UpdateAllViews();
    return true;
}

int ImportDispersionCurveFiles(CVoxtraDoc& doc, const std::vector<std::string>& paths)
{
    CGridModel& model = *g_dataSetTable.pGridModel;
    // The files are read aside: the loaded data sets leave the table only for one that was read.
    std::vector<std::unique_ptr<COrvandelData3D>> read;
    int georeferenced = 0;
    for (size_t f = 0; f < paths.size(); ++f) {
        if (read.size() == CDataSetTable::kMaxDataSets) {
            UI().Message(Sprintf("The table of data sets holds %d; the last %d files were not imported.",
                                 CDataSetTable::kMaxDataSets, static_cast<int>(paths.size() - f)));
            break;
        }
        auto set = std::make_unique<COrvandelData3D>();
        if (!ReadInto(*set, paths[f]))
            continue;
        set->ScaleValues(1000.0f);
        if (set->geoReference && set->geoReference->kind == CGeoReference::CornersAndGrid)
            ++georeferenced;
        read.push_back(std::move(set));
    }
    const int n = static_cast<int>(read.size());
    if (n == 0) {
        UI().Message("0 files were imported");
        return 0;
    }
    for (int j = 0; j < n; ++j)
        g_dataSetTable.Put(j, std::move(read[static_cast<size_t>(j)]));
    g_dataSetTable.count = n;
    UI().Message(Sprintf("%d files were imported", n));
    if (georeferenced == n && UI().AskYesNo("Do you want to use global coordinate ?")) {
        for (int j = 0; j < n; ++j)
            g_dataSetTable.DataSet(j)->RotateToGlobalCoordinates(j, g_currentFolder, model.iUnit, 1);
        doc.m_bGeoUtm = 1;
    }
    doc.WriteSearchAreaFile();
    CTraveltimeData& data = g_traveltimeData;
    data.receivers.clear();
    for (int j = 0; j < n; ++j)
        model.PickElevationAlongLine(*g_dataSetTable.DataSet(j), data);
    data.points.clear();
    data.levelSampleCount = 0;
    for (const CSurveyPoint& r : data.receivers)
        data.points.push_back({r.x, r.y, r.z, 0});
    data.RecountFlaggedPoints();
    // The receivers were placed from the model origin that the search area just set.
    data.framedPointCount = data.PointCount();
    data.frameX = model.xmin;
    data.frameY = model.ymin;
    if (doc.m_pMapDrawing)
        CMapDrawer(*doc.m_pMapDrawing).SetDefaultAxisRanges(model);
    doc.UpdateAllViews();
    return n;
}

std::span<const CommandEntry> SectionImportCommands()
{
    return kCommands;
}
