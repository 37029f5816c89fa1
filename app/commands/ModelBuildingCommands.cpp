#include "app/commands/ModelBuildingCommands.h"

#include "app/TheGridModel.h"
#include "app/ViewDisplayState.h"
#include "app/VoxtraDoc.h"
#include "app/commands/ModelFileCommands.h"
#include "app/dialogs/DlgInterpolation.h"
#include "app/dialogs/DlgModelStatus.h"
#include "app/dialogs/DlgProgress.h"
#include "app/drawing/MapDrawer.h"
#include "model/DataSetTable.h"
#include "model/building/ModelBuilding.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"

#include <algorithm>

namespace
{

ModelBuilders& Builders()
{
    static ModelBuilders builders;
    return builders;
}

// Every generator ends with a repaint, also after a cancelled dialog; the cells changed, so the
// cached 3D pictures are stale, and the view's level may lie beyond the new grid. The map's
// legend names what the cells hold, from the stored settings.
void Repaint(CommandContext& context)
{
    TheGridModel().SavePropertySettings();
    context.display.KeepSliceWithin(TheGridModel().NZ);
    context.display.m_bRedraw3D = 1;
    if (context.doc.m_pScene)
        context.doc.m_pScene->ClearImageCache();
    context.doc.UpdateAllViews();
}

void RunModelStatus(CommandContext& context, void (CGridModel::*create)(int))
{
    CDlgModelStatus dialog;
    dialog.status = 0;
    if (dialog.DoModal() == IDOK)
        (TheGridModel().*create)(dialog.status);
    Repaint(context);
}

} // namespace

void SetModelBuilders(ModelBuilders builders)
{
    Builders() = std::move(builders);
}

void OnCreateModel(CommandContext& context)
{
    CGridModel& model = TheGridModel();
    g_traveltimeData.SnapSourceElevations();
    if (g_dataSetTable.count <= 0) {
        if (Builders().gradientStartModel)
            Builders().gradientStartModel();
        else
            model.CreateGradientStartModel();
    } else {
        float minimum = 0.0f, maximum = 0.0f;
        int depthsDiffer = 0;
        if (PenetrationDepthRange(g_dataSetTable, g_dataSetTable.count, minimum, maximum) &&
            minimum != maximum) {
            UI().Message(Sprintf("Minimum and maximum penetration depths %.1f %.1f", double(minimum),
                                 double(maximum)));
            depthsDiffer = 1;
        }
        // The builder's lines go into the progress window, which opens once the model size is
        // chosen and its dialog has closed, counts the levels as they are gridded and closes
        // after the last. Its first line heads the window throughout; the counts line goes below.
        CDlgProgress window;
        std::string heading;
        const CGridModel::Progress progress{
            [&window, &heading](int, int, const std::string& text) {
                if (heading.empty())
                    heading = text;
                window.SetText(text == heading ? text : heading + "\n" + text);
            },
            [&window](int finished, int total) {
                if (!window.IsShown()) {
                    window.SetRange(0, total);
                    window.SetStep(1);
                    window.Create();
                }
                window.SetPos(finished);
                if (finished >= total)
                    window.DestroyWindow(); // before the builder's closing messages
            }};
        if (Builders().velocityModel)
            Builders().velocityModel(progress, kMissingValue, depthsDiffer, maximum);
        else
            model.CreateVelocityModel(progress, kMissingValue, depthsDiffer, maximum);
    }
    // Also after a cancelled build: the display follows whatever the model now holds.
    CVoxtraDoc& doc = context.doc;
    doc.m_iMode2D = PlanSlice;
    model.MaskCellsBeyondMaxDistance(g_traveltimeData);
    model.FlagCellsBelowThreshold(context.display.m_fNullValue);
    CMapDrawer(*doc.m_pMapDrawing).SetDefaultAxisRanges(model);
    Repaint(context);
}

void OnInterpolation(CommandContext&)
{
    CGridModel& model = TheGridModel();
    CDlgInterpolation dialog;
    dialog.parameter1 = model.Iterpolation_pm1;
    dialog.parameter2 = model.Iterpolation_pm2;
    dialog.alpha = model.Iterpolation_alpha;
    if (dialog.DoModal() != IDOK)
        return;
    model.Iterpolation_pm1 = dialog.parameter1;
    model.Iterpolation_pm2 = dialog.parameter2;
    model.Iterpolation_alpha = dialog.alpha;
    model.SaveSettings();
}

void OnSmallModel(CommandContext& context)
{
    CGridModel& model = TheGridModel();
    // Allocate drops the maps of the old lateral size, so nothing of the old grid is read.
    model.Allocate(20, 20, 20);
    model.DX = model.DY = model.DZ = 1.0f;
    model.cellSize = 1.0f;
    std::fill(model.Values(), model.Values() + model.CellCount(), 1.0f);
    // The new flag records are classified, so the 3D display shows the cells.
    model.FlagCellsBelowThreshold(context.display.m_fNullValue);
    Repaint(context);
}

void OnRefractionModel(CommandContext& context)
{
    TheGridModel().GenerateRefractionModel();
    Repaint(context);
}

void OnGenerate(CommandContext& context)
{
    TheGridModel().GenerateTestRefractionModel();
    Repaint(context);
}

void OnRefractionModelSimpleLarge(CommandContext& context)
{
    TheGridModel().CreateSimpleRefractionModelLarge();
    Repaint(context);
}

void OnRefractionModelSimpleSmall(CommandContext& context)
{
    RunModelStatus(context, &CGridModel::CreateSimpleRefractionModelSmall);
}

void OnRefractionModelSimpleSmaller(CommandContext& context)
{
    RunModelStatus(context, &CGridModel::CreateSimpleRefractionModelSmaller);
}

std::span<const CommandEntry> ModelBuildingCommands()
{
    static const CommandEntry entries[] = {
        {ID_CREATE_MODEL, OnCreateModel,
         [](const CommandContext&) { return OnUpdateGridCommands(g_dataSetTable.pGridModel); }},
        {ID_INTERPOLATION, OnInterpolation, {}},
        {ID_SMALL_MODEL, OnSmallModel, {}},
        {ID_REFRACTION_MODEL, OnRefractionModel, {}},
        {ID_GENERATE, OnGenerate, {}},
        {ID_REFRACTION_MODEL_SIMPLE_LARGE, OnRefractionModelSimpleLarge, {}},
        {ID_REFRACTION_MODEL_SIMPLE_SMALL, OnRefractionModelSimpleSmall, {}},
        {ID_REFRACTION_MODEL_SIMPLE_SMALLER, OnRefractionModelSimpleSmaller, {}},
    };
    return entries;
}
