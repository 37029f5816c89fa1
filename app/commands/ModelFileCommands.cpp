/*
 * Carries the grid model to and from files: md3, XML, text, UCD and a bare array of floats; it
 * also sets the value that marks empty cells. The handlers that ask for a path stop quietly on
 * cancel. Opening an md3 or XML file replaces the model and then passes through AfterModelLoad,
 * which brings the display's slice back within the new grid, whereas the text import sets cells of
 * the model at hand and refreshes the views itself. The null value is shared through the display
 * state: the md3 and XML readers receive it, and changing it redraws everything.
 */
#include "app/commands/ModelFileCommands.h"

#include "app/CommandFileDialog.h"
#include "app/CommandTable.h"
#include "app/TheGridModel.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/DlgProgress.h"
#include "app/dialogs/DlgSelectCoordinate.h"
#include "foundation/helpers/Settings.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/georef/GeoReference.h"
#include "interchange/standardxml/StandardXmlModel.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "platform/WriteTarget.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace
{

// Takes the name before the filter, while CommandFileDialog takes the filter first. Both are plain
// character pointers, so swapped arguments would still compile. An empty result means that no file
// was chosen.
std::optional<std::string> AskOpen(int command, const char* name, const char* filter)
{
    return UI().FileOpen(CommandFileDialog(command, filter, name));
}

std::optional<std::string> AskSave(int command, const char* name, const char* filter)
{
    return UI().FileSave(CommandFileDialog(command, filter, name));
}

constexpr const char* kMd3Filter = "3D model file (*.md3)|*.md3|All files(*.*)|*.*";
constexpr const char* kXmlFilter = "3D model file (*.xml)|*.xml|All files(*.*)|*.*";
constexpr const char* kTextFilter = "Text data file (*.txt)|*.txt";

// A null model counts as having no cells, so the enabling rules may pass the table's pointer
// unchecked.
bool HasCells(const CGridModel* model)
{
    return model && model->NX >= 1 && model->NY >= 1 && model->NZ >= 1;
}

// The UCD coordinate choice is offered only where plane-rectangular zones exist.
bool InPlaneRectangularArea(double latitude, double longitude)
{
    // The limits themselves count as inside. Latitude 35 with longitude 139 passes; latitude 35
    // with longitude 10 does not, and the export then goes ahead without the question.
    return latitude >= 15.0 && latitude <= 49.0 && longitude >= 119.0 && longitude <= 159.0;
}

} // namespace

// Asks for a plan extent only; a grid with NZ = 0 still passes. Commands that need levels as well
// use OnUpdateModelCells.
bool OnUpdateGridCommands(const CGridModel* model)
{
    return model && model->NX >= 1 && model->NY >= 1;
}

bool OnUpdateModelCells(const CGridModel* model)
{
    return HasCells(model);
}

// Tests only that a georeference is there. Whether its corners are usable is decided in
// OnSaveModelUcd, which can still refuse.
bool OnUpdateUcdExports()
{
    const COrvandelData3D* first = g_dataSetTable.DataSet(0);
    return first && first->geoReference;
}

const char* const kUcdNeedsGeoReference =
    "No UCD file was written: the first data set has no georeference to place the model.";

// Writes i fastest, then j, then k, four bytes a cell. With NX = 3 and NY = 2, cell i = 1, j = 1,
// k = 1 is number 1 + 3 * (1 + 2 * 1) = 10 and starts at byte 40. The file does not hold its own
// dimensions, so a reader must be given them.
bool WriteNoHeaderFile(const CGridModel& model, const std::string& path)
{
    const int nx = model.NX, ny = model.NY, nz = model.NZ;
    // Must come before the conversion to size_t below, where a negative dimension would turn into
    // an enormous buffer size.
    if (nx < 0 || ny < 0 || nz < 0 || !model.CellsFit())
        return false;
    static_assert(std::endian::native == std::endian::little, "cells are written as they lie in memory");
    std::string bytes(size_t(nx) * size_t(ny) * size_t(nz) * sizeof(float), '\0');
    char* out = bytes.data();
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // Fetched through Value() cell by cell, so the order in the file depends on these
                // loops and not on how the model stores its cells.
                const float v = model.Value(i, j, k);
                std::memcpy(out, &v, sizeof v);
                out += sizeof v;
            }
    return WriteFileAtomically(path, bytes);
}

// `cells` is the number reported by the load. With zero the slice and the 3D flag are still
// brought up to date, but the views are not told to redraw.
void AfterModelLoad(CommandContext& context, int cells)
{
    // The slice of the previous model may lie beyond the new one.
    context.display.m_nSlice = TheGridModel().slicePlan;
    // Has to follow the assignment, or a slicePlan outside the grid would stand.
    context.display.KeepSliceWithin(TheGridModel().NZ);
    context.display.m_bRedraw3D = 1;
    if (cells > 0)
        context.doc.UpdateAllViews();
}

void OnOpenGridModel(CommandContext& context)
{
    const std::optional<std::string> path = AskOpen(ID_OPEN_GRID_MODEL, "*.md3", kMd3Filter);
    if (!path)
        return;
    // The document's own reading: a refused file was told and changed nothing.
    const int cells = context.doc.ReadModelFile(*path, context.display.m_fNullValue);
    if (cells >= 0)
        AfterModelLoad(context, cells);
}

// The refusal is checked before the dialog, so nobody picks a name for a save that cannot happen.
void OnSaveGridModel(CommandContext& context)
{
    if (context.doc.TellSaveRefusal())
        return;
    const std::optional<std::string> chosen = AskSave(ID_SAVE_MD3, "*.md3", "3D model file (*.md3)|*.md3");
    if (!chosen)
        return;
    // The extension is settled before the overwrite question, so the question concerns the file
    // that will really be written and not the name as typed.
    const std::string path = WithModelExtension(*chosen);
    if (!ConfirmOverwrite(path))
        return;
    // The document's writer tells success and failure alike, and leaves the document's path alone.
    context.doc.SaveFile(path);
}

void OnOpenGridModelXml(CommandContext& context)
{
    const std::optional<std::string> path = AskOpen(ID_OPEN_GRID_MODEL_XML, "*.xml", kXmlFilter);
    if (!path)
        return;
    // A refused file was reported by the reader and left the model and the document as they were.
    const int result = OpenModelFromStandardXml(*path, context.doc.m_pInformation.get(), TheGridModel(),
                                                context.display.m_fNullValue);
    // ModelReplacedFrom runs first, as the argument: the document learns of the new model and its
    // path before the display is adjusted, and the count it returns decides on the redraw.
    if (result >= 0)
        AfterModelLoad(context, context.doc.ModelReplacedFrom(result, *path));
}

void OnSaveGridModelXml(CommandContext& context)
{
    if (context.doc.TellSaveRefusal())
        return;
    const std::optional<std::string> path =
        AskSave(ID_SAVE_GRID_MODEL_XML, "*.xml", "3D model file (*.xml)|*.xml");
    if (!path || !ConfirmOverwrite(*path))
        return;
    // A failure was reported by the writer.
    if (SaveModelToStandardXml(*path, context.doc.m_pInformation.get(), &TheGridModel()) == 1)
        UI().Message("3D velocity model was saved as XML file!");
}

// The progress window and the problem note are created before the export and outlive it: the first
// is followed during the writing, the second is asked for the reason afterwards. Success brings no
// message.
void OnSaveTextFormat(CommandContext&)
{
    const std::optional<std::string> path = AskSave(ID_SAVE_TEXT_FORMAT, "*.txt", kTextFilter);
    if (!path)
        return;
    CDlgProgress window;
    CWriteProblemNote why;
    if (TheGridModel().ExportText(*path, FollowSaving(window, *path)) != 1)
        UI().Message(Sprintf("The text file could not be written:\n%s", why.PathAndReason(*path).c_str()));
}

void OnOpenTextFormat(CommandContext& context)
{
    const std::optional<std::string> path = AskOpen(ID_OPEN_TEXT_FORMAT, "*.txt", kTextFilter);
    if (!path)
        return;
    // A positive result means that cells were set. -2 gets its message and then leaves through the
    // general negative test, zero is told separately, and other negative results return without a
    // message here.
    const int set = TheGridModel().ImportText(*path);
    if (set == -2)
        UI().Message(Sprintf("The text file ends inside a line: it is incomplete, and the model was not "
                             "changed.\n%s",
                             path->c_str()));
    if (set < 0)
        return;
    if (set == 0) {
        UI().Message(Sprintf("The file \"%s\" holds no value of a cell of the model; the model was not "
                             "changed.",
                             path->c_str()));
        return;
    }
    context.doc.ModelReadFrom(*path);
    context.display.m_bRedraw3D = 1;
    context.doc.UpdateAllViews();
}

// Places the model by the first data set's georeference. The reference is copied into the model
// before the coordinate question, so it stays there even if that dialog is cancelled.
void OnSaveModelUcd(CommandContext&)
{
    const std::optional<std::string> path = AskSave(ID_SAVE_MODEL_UCD, "*.inp", "UCD file(*.inp)|*.inp");
    if (!path)
        return;
    COrvandelData3D* first = g_dataSetTable.DataSet(0);
    // The same condition as the menu rule, tested again because the handler dereferences both
    // pointers.
    if (!first || !first->geoReference) {
        UI().Message(kUcdNeedsGeoReference);
        return;
    }
    if (first->geoReference->HasValidCorners() != 1) {
        UI().Message("Unable to save UCD file.");
        return;
    }
    CGridModel& model = TheGridModel();
    if (!model.geoReference)
        model.geoReference = std::make_unique<CGeoReference>();
    CGeoReference& reference = *model.geoReference;
    reference.CopyFrom(*first->geoReference);
    // Must precede the access to the bottom-left corner, which is dereferenced without a test.
    reference.EnsureCornerPoints();
    CGeoCornerPoint& corner = *reference.corners[CGeoReference::BottomLeft];
    double easting = 0.0, northing = 0.0;
    int zone = 0;
    // Only the zone is used; easting and northing are required by the call and then dropped. By
    // the UTM division a corner at longitude 139.7 lies in zone 54.
    CGeoTools(model.iUnit).LatLonToUtm(corner.longitude, corner.latitude, easting, northing, zone);
    reference.zone = zone;
    // Kept when the corner lies outside the plane-rectangular area. Inside it the dialog's
    // zero-based choice is shifted by one, so its preset 1 becomes option 2.
    int option = 1;
    if (InPlaneRectangularArea(corner.latitude, corner.longitude)) {
        CDlgSelectCoordinate dialog;
        dialog.system = 1; // Japanese XY
        if (dialog.DoModal() != IDOK)
            return;
        option = dialog.system + 1;
    }
    CDlgProgress window;
    CWriteProblemNote why;
    const int saved = model.ExportUcd(*path, option, FollowSaving(window, *path));
    window.DestroyWindow(); // closed before the result is told, also after a failure
    if (saved == 1)
        UI().Message("UCD file was successfully saved.");
    else
        UI().Message(why.Appended("Unable to save UCD file."));
}

// Asks for no path: the name is fixed and relative. The closing message shows the dimensions
// because the file itself lacks them.
void OnSaveNoHeaderFile(CommandContext&)
{
    const CGridModel& model = TheGridModel();
    CWriteProblemNote why;
    if (!WriteNoHeaderFile(model, "velocity.dat")) {
        UI().Message(why.Appended("Unable to save velocity.dat."));
        return;
    }
    UI().Message(Sprintf("NX=%d NY=%d NZ=%d", model.NX, model.NY, model.NZ));
}

// Changes no cell, only the limit by which cells count as empty. The 3D image cache is cleared
// before the views update, so that pictures made with the former value are not shown again.
void OnDefaultValue(CommandContext& context)
{
    CDlgFloatInput dialog;
    dialog.value = context.display.m_fNullValue;
    dialog.prompt = "Default value (default=-100000000)";
    if (dialog.DoModal() != IDOK)
        return;
    context.display.m_fNullValue = dialog.value;
    WriteProfileFloat("DEFAULT_VALUE", dialog.value);
    context.display.m_bRedraw3D = 1;
    if (context.doc.m_pScene)
        context.doc.m_pScene->ClearImageCache();
    context.doc.UpdateAllViews();
}

// Each rule reads the table's model pointer when it is asked, so a model set later is seen without
// rebuilding the entries.
std::span<const CommandEntry> ModelFileCommands()
{
    auto rule = [](bool (*predicate)(const CGridModel*)) {
        return [predicate](const CommandContext&) { return predicate(g_dataSetTable.pGridModel); };
    };
    static const CommandEntry entries[] = {
        {ID_OPEN_GRID_MODEL, OnOpenGridModel, {}},
        {ID_SAVE_MD3, OnSaveGridModel, rule(OnUpdateGridPresent)},
        {ID_OPEN_GRID_MODEL_XML, OnOpenGridModelXml, {}},
        {ID_SAVE_GRID_MODEL_XML, OnSaveGridModelXml, rule(OnUpdateModelCells)},
        {ID_SAVE_TEXT_FORMAT, OnSaveTextFormat, rule(OnUpdateModelCells)},
        {ID_OPEN_TEXT_FORMAT, OnOpenTextFormat, rule(OnUpdateModelCells)},
        {ID_SAVE_MODEL_UCD, OnSaveModelUcd, [](const CommandContext&) { return OnUpdateUcdExports(); }},
        {ID_SAVE_NO_HEADER_FILE, OnSaveNoHeaderFile, rule(OnUpdateModelCells)},
        {ID_DEFAULT_VALUE, OnDefaultValue, {}},
    };
    return entries;
}
