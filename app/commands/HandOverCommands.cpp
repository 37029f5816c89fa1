/*
 * Gathers what the document, the view and the first data set hold and passes it to the hand-over
 * code, which fills a Strovik section from the current slice or a waypoint path, or uploads the
 * model. The handlers do no extraction or transfer themselves: they check that model and slice
 * data exist, fill an input structure and supply dialogs as callbacks. LookOf and ToLatLon prepare
 * the colours, names and coordinate conversion that the slice and waypoint routes share. The state
 * functions test for a model again, since it can be null.
 */
#include "app/commands/HandOverCommands.h"

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/dialogs/DlgDatabaseInformation.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/DlgUsernameAndPassword.h"
#include "app/handover/ModelUpload.h"
#include "app/handover/SectionFill.h"
#include "app/handover/WaypointSection.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Language.h"
#include "geo/georef/GeoReference.h"
#include "interchange/database/GeophysicalDatabase.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "survey/metadata/SiteAndDataInformation.h"

namespace
{

// Empty unless the first data set's georeference has valid corners.
LatLonConversion ToLatLon(const CGridModel& model)
{
    const CGeoReference* geo = g_dataSetTable.FirstGeoReference();
    if (!geo || geo->HasValidCorners() != 1)
        return {};
    // The unit is copied so that the conversion does not hold on to the model; a later change of
    // unit does not reach a conversion already made.
    const int unit = model.iUnit;
    return [unit](double x, double y, double& latitude, double& longitude) {
        return g_dataSetTable.LocalXYToLatLong(x, y, unit, latitude, longitude);
    };
}

// The value is both the proposal and the answer, and it is unchanged when the dialog is cancelled.
bool AskFloatValue(const std::string& prompt, float& value)
{
    CDlgFloatInput dialog;
    dialog.prompt = prompt;
    dialog.value = value;
    if (dialog.DoModal() != IDOK)
        return false;
    value = dialog.value;
    return true;
}

CSectionLook LookOf(const CommandContext& context, const CGridModel& model)
{
    CSectionLook look;
    look.threshold = context.display.m_fNullValue;
    // Without a map drawing the look keeps no levels, colours or property names, but still gets
    // threshold, length unit and language.
    if (const CMapDrawing* drawing = context.doc.m_pMapDrawing.get()) {
        const CColorScale& scale = drawing->colorScale;
        const int n = scale.LevelCount();
        for (int i = 0; i < n; ++i) {
            look.scale.levels.push_back(scale.levelValues[i]);
            // Red goes in the lowest byte, then green, then blue: 255, 128, 0 becomes 0x000080FF.
            // The masks keep a component from spilling into its neighbour.
            look.scale.colours.push_back(static_cast<uint32_t>(scale.red[i] & 0xFF) |
                                         static_cast<uint32_t>(scale.green[i] & 0xFF) << 8 |
                                         static_cast<uint32_t>(scale.blue[i] & 0xFF) << 16);
        }
        look.propertyName = drawing->Property;
        look.propertyUnit = drawing->PropertyUnit;
    }
    look.lengthUnit = model.lengthUnit;
    look.language = g_language;
    return look;
}

void OnShowSliceInStrovik(CommandContext& context)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    CVoxtraView& view = context.view;
    CViewDisplayState& display = context.display;
    if (!model || !display.m_pSliceData)
        return;
    CSliceHandOver in;
    in.mode = context.doc.m_iMode2D;
    in.slice = display.m_nSlice;
    // Axes exist only once a picture has drawn them; until then the hand-over keeps its default
    // axes.
    if (display.m_pDrawnAxes) {
        for (int a = 0; a < 2; ++a) {
            const CDrawnAxes::Axis& drawn = display.m_pDrawnAxes->axes[a];
            in.axes[a] = CHandOverAxis{drawn.minimum, drawn.maximum, drawn.interval, drawn.ticks};
        }
    }
    in.look = LookOf(context, *model);
    in.toLatLon = ToLatLon(*model);
    in.ask = AskFloatValue;
    // Passed by address, so a distance written there stays in the display state for the next
    // hand-over.
    in.maxLogDistance = &display.m_fMaxLogDistance;
    // The lambda refers to locals of this handler, so it has to be run before the handler returns
    // and must not be stored.
    view.HandOverToStrovik([&](const std::string& path) {
        return FillStrovikDataFromSlice(*display.m_pSliceData, path, *model, in);
    });
}

// Runs ExtractWaypointSection or ExtractSectionFromFile on the view's buffer, then repaints: the
// path is gone once handed over.
template <typename Extract> void RunWaypointExtraction(CommandContext& context, Extract extract)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    CVoxtraView& view = context.view;
    CViewDisplayState& display = context.display;
    if (!model || !display.m_pSliceData)
        return;
    // The model and slice buffer are handed over in place, and the callback brings the fill step
    // back to the view, so the extraction code needs no view of its own.
    CWaypointExtraction in{*model, *display.m_pSliceData, g_dataSetTable.FirstGeoReference(),
                           CWaypointHandOver{},
                           [&view](const StrovikFillStep& fill) { return view.HandOverToStrovik(fill); }};
    in.look.look = LookOf(context, *model);
    in.look.mode = context.doc.m_iMode2D;
    in.look.slice = display.m_nSlice;
    in.look.toLatLon = ToLatLon(*model);
    in.look.ask = AskFloatValue;
    in.look.maxLogDistance = &display.m_fMaxLogDistance;
    // The result is not looked at, so the views are updated even when the extraction handed
    // nothing over.
    extract(in);
    context.doc.UpdateAllViews();
}

void OnShowWaypointSection(CommandContext& context)
{
    const CGridModel* model = g_dataSetTable.pGridModel;
    // The drawn path needs waypoints in the model; the route that reads a section from a file goes
    // without this test.
    if (!model || model->waypointCount <= 0)
        return;
    RunWaypointExtraction(context, [](CWaypointExtraction& in) { return ExtractWaypointSection(in); });
}

void OnExtractSectionFromFile(CommandContext& context)
{
    RunWaypointExtraction(context, [](CWaypointExtraction& in) { return ExtractSectionFromFile(in); });
}

void OnSetWaypoints(CommandContext& context)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (!model)
        return;
    // The waypoints belong to the model and the picking state to the view, so the toggle is given
    // both.
    ToggleWaypointPicking(*model, context.display.m_bPickingWaypoints);
    context.doc.UpdateAllViews();
}

void OnUploadModel(CommandContext& context)
{
    CVoxtraDoc& doc = context.doc;
    const CGridModel* model = g_dataSetTable.pGridModel;
    // The upload takes references to all of these, so each pointer is tested before it is followed
    // below.
    if (!model || !doc.m_pDatabase || !doc.m_pInformation || !doc.m_pInformation->m_locationInformation)
        return;
    // The upload writes the model file: one it may not write is told before the sign-in.
    if (doc.TellSaveRefusal())
        return;
    CUploadDialogs dialogs;
    dialogs.signIn = [](std::string& userName, std::string& password) {
        CDlgUsernameAndPassword dialog;
        dialog.userName = userName;
        dialog.password = password;
        const int result = dialog.DoModal();
        // Name and password are copied back even after a cancel, so the caller has to go by the
        // returned result.
        userName = dialog.userName;
        password = dialog.password;
        return result;
    };
    dialogs.chooseDatabase = [](CGeophysicalDatabase& client, CDatabaseChoice& choice) {
        CDlgDatabaseInformation dialog;
        dialog.database = &client;
        dialog.defaultProjectName = choice.defaultProjectName;
        dialog.signedIn = choice.signedIn;
        dialog.openToPublic = choice.openToPublic;
        if (dialog.DoModal() != IDOK)
            return false;
        // The choice is written only after OK; a cancelled dialog leaves it as it was.
        choice.userIndex = dialog.userIndex;
        choice.projectIndex = dialog.projectIndex;
        choice.openToPublic = dialog.openToPublic;
        return true;
    };
    dialogs.editInvestigation = [&doc] { return doc.EditInvestigationInformation(); };
    dialogs.editAcquisition = [&doc] { return doc.EditAcquisitionInformation(); };
    // Writing the model file and editing the information go through callbacks to the document, so
    // the upload code does not need to know it.
    CModelUpload upload{*doc.m_pDatabase,
                        *model,
                        *doc.m_pInformation->m_locationInformation,
                        *doc.m_pInformation,
                        g_currentFolder,
                        [&doc](const std::string& path) { return doc.WriteModelFile(path); },
                        std::move(dialogs)};
    UploadCurrentModel(upload);
}

bool GridVolumeState(const CommandContext&)
{
    const CGridModel* model = g_dataSetTable.pGridModel;
    // The null test guards the dereference. Upload and extraction from a file share this state.
    return model != nullptr && GridVolumeEnabled(*model);
}

} // namespace

std::span<const CommandEntry> HandOverCommands()
{
    static const CommandEntry entries[] = {
        {ID_UPLOAD_MODEL, OnUploadModel, GridVolumeState},
        {ID_SHOW_SLICE_IN_STROVIK, OnShowSliceInStrovik,
         [](const CommandContext& context) {
             const CGridModel* model = g_dataSetTable.pGridModel;
             return model != nullptr &&
                    ShowSliceInStrovikEnabled(*model, context.display.m_b3D != 0, context.doc.m_iMode2D);
         }},
        {ID_EXTRACT_SECTION_FROM_FILE, OnExtractSectionFromFile, GridVolumeState},
        {ID_SET_WAYPOINTS, OnSetWaypoints, ItemKind::Check,
         [](const CommandContext& context) {
             // Enabling depends on the 2D mode alone, so the item can be chosen with no model
             // loaded; the handler then returns without effect.
             return CommandState{SetWaypointsEnabled(context.doc.m_iMode2D),
                                 context.display.m_bPickingWaypoints == 1};
         }},
        {ID_SHOW_WAYPOINT_SECTION, OnShowWaypointSection,
         [](const CommandContext&) {
             const CGridModel* model = g_dataSetTable.pGridModel;
             return model != nullptr && ShowWaypointSectionEnabled(*model);
         }},
    };
    return entries;
}
