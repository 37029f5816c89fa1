/*
 * Three commands write the displayed slice or map to a file: as text, as a snapshot and as UCD
 * cells. Each asks for the path first and then hands its writer the grid model, a mode, a slice
 * index and a threshold; the text and UCD commands take mode and threshold from ExportedSlice,
 * while the snapshot command chooses its own. Those two also show a progress window, destroyed
 * before the outcome is told. A CWriteProblemNote made before the write gives the reason when it
 * fails. One enabling rule, that of the grid commands, serves the whole table.
 */
#include "app/commands/SliceExportCommands.h"

#include "app/CommandFileDialog.h"
#include "app/ViewDisplayState.h"
#include "app/VoxtraDoc.h"
#include "app/commands/ModelFileCommands.h"
#include "app/dialogs/DlgExportAsciiData.h"
#include "app/dialogs/DlgProgress.h"
#include "app/dialogs/DlgSelectCoordinate.h"
#include "app/exports/SliceExports.h"
#include "foundation/helpers/Settings.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "platform/WriteTarget.h"

#include <optional>
#include <string>

namespace
{

// Takes the place of the display's null value when the topography of a model without levels is
// exported, and in snapshots of the surface map, so the user's setting has no effect there.
constexpr float kTopographyThreshold = -100000.0f;

std::optional<std::string> AskSave(int command, const char* name, const char* filter)
{
    return UI().FileSave(CommandFileDialog(command, filter, name));
}

// Null both when the table has no first data set and when that set carries no georeference, so
// callers test one pointer. The data set keeps ownership.
const CGeoReference* FirstDataSetGeoReference()
{
    COrvandelData3D* first = g_dataSetTable.DataSet(0);
    return first ? first->geoReference.get() : nullptr;
}

void TellSaved(const std::string& path)
{
    UI().Message(Sprintf("Current section/map was saved in %s", path.c_str()));
}

// The mode and threshold of the export: a model without levels is its topography map.
struct Slice {
    int mode;
    float threshold;
};
// The document's mode counts only when there are levels: with NZ = 20 a displayed XZ section is
// exported with the display's null value, with NZ = 0 the result is the surface map with -100000.
Slice ExportedSlice(const CommandContext& context, const CGridModel& model)
{
    if (model.NZ > 0)
        return {context.doc.m_iMode2D, context.display.m_fNullValue};
    return {SurfaceElevationMap, kTopographyThreshold};
}

// The bounds are inclusive and in degrees: latitude 35, longitude 139 is inside and makes the UCD
// export ask for a coordinate system, while longitude 118.9 is outside at any latitude.
bool InPlaneRectangularArea(double latitude, double longitude)
{
    return latitude >= 15.0 && latitude <= 49.0 && longitude >= 119.0 && longitude <= 159.0;
}

} // namespace

void OnSaveSliceText(CommandContext& context)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (!model)
        return;
    const std::optional<std::string> path = AskSave(ID_SAVE_SLICE_TEXT, "*.txt", "Text file (*.txt)|*.txt");
    if (!path)
        return;
    const int m = context.doc.m_iMode2D;
    CDlgExportAsciiData dialog;
    model->GetSliceAxisLabels(m, dialog.label1, dialog.label2);
    // The model's full extent along the slice's two axes is only the proposal. What the user makes
    // of it reaches the file only with areaMode 1, since the other writer takes no ranges.
    if (m == XZSection) {
        dialog.start1 = model->xmin, dialog.end1 = model->xmax;
        dialog.start2 = model->zmin, dialog.end2 = model->zmax;
    } else if (m == YZSection) {
        dialog.start1 = model->ymin, dialog.end1 = model->ymax;
        dialog.start2 = model->zmin, dialog.end2 = model->zmax;
    } else {
        dialog.start1 = model->xmin, dialog.end1 = model->xmax;
        dialog.start2 = model->ymin, dialog.end2 = model->ymax;
    }
    int columns = 0, rows = 0;
    model->GetSliceGridSize(m, columns, rows, dialog.gridSize1, dialog.gridSize2);
    dialog.unit1 = dialog.unit2 = model->lengthUnit;
    dialog.areaMode = 0;
    const CGeoReference* reference = FirstDataSetGeoReference();
    // Vertical sections are left out because one of their axes is depth, which has no latitude or
    // longitude.
    const bool latLonShown =
        reference && reference->HasValidCorners() == 1 && m != XZSection && m != YZSection;
    dialog.latitudeLongitudeAvailable = latLonShown ? 1 : 0;
    dialog.withLatitudeLongitude = GetProfileInt("General", "EXPORT_LATLON", 0);
    if (dialog.DoModal() != IDOK)
        return;
    // Stored as soon as the dialog is accepted, even if the export then fails; a cancelled dialog
    // leaves the earlier choice in place.
    WriteProfileInt("General", "EXPORT_LATLON", dialog.withLatitudeLongitude);
    if (model->NX <= 0 || model->NY <= 0)
        return;
    // A stored choice counts only where the box was offered.
    const bool latLon = latLonShown && dialog.withLatitudeLongitude != 0;
    LatLonConversion toLatLon;
    // In all other cases toLatLon stays empty, and an empty function tells ExportSliceText to
    // write no degrees. The export on a grid takes no conversion at all.
    if (latLon && dialog.areaMode != 1) {
        // The status bar's conversion: model to world through the georeference, then to degrees.
        const int unit = model->iUnit;
        toLatLon = [unit](double x, double y, double& latitude, double& longitude) {
            return g_dataSetTable.LocalXYToLatLong(x, y, unit, latitude, longitude) == 1;
        };
        double latitude = 0.0, longitude = 0.0;
        // One corner is converted as a trial before the writer starts, so a model that cannot be
        // placed is reported while the chosen file is still untouched.
        if (!toLatLon(model->xmin, model->ymin, latitude, longitude)) {
            UI().Message("Latitude and longitude need the model placed by a georeference with a UTM zone "
                         "(set the corners' latitude and longitude first); nothing was written.");
            return;
        }
    }
    const Slice slice = ExportedSlice(context, *model);
    CDlgProgress window;
    CWriteProblemNote why;
    const bool written =
        dialog.areaMode == 1
            ? ExportSliceTextOnGrid(*model, g_traveltimeData, slice.mode, context.display.m_nSlice,
                                    slice.threshold, dialog.start1, dialog.end1, dialog.start2, dialog.end2,
                                    dialog.gridSize1, dialog.gridSize2, *path, FollowSaving(window, *path))
            : ExportSliceText(*model, g_traveltimeData, slice.mode, context.display.m_nSlice, slice.threshold,
                              toLatLon, *path, FollowSaving(window, *path));
    window.DestroyWindow(); // also after a writer that stopped half-way
    if (written)
        TellSaved(*path);
    else
        UI().Message(Sprintf("Unable to save %s", why.PathAndReason(*path).c_str()));
}

void OnSaveSliceSnapshot(CommandContext& context)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (!model)
        return;
    // The save kind: the open kind of the toolkit cannot name a new file.
    const std::optional<std::string> path =
        AskSave(ID_SAVE_SLICE_SNAPSHOT, "*.snp", "Text file (*.snp)|*.snp");
    // An empty grid ends the command without a message, even after a path was chosen.
    if (!path || model->NX < 1 || model->NY < 1)
        return;
    // A written snapshot is not announced; one that could not be written says why.
    CWriteProblemNote why;
    // Starts true so that the message below follows only a writer that returned false, not a case
    // in which neither writer ran.
    bool written = true;
    if (context.doc.m_iMode2D == SurfaceElevationMap)
        written = ExportSliceSnapshot(*model, g_traveltimeData, SurfaceElevationMap, context.display.m_nSlice,
                                      kTopographyThreshold, *path);
    else if (model->NZ >= 1)
        written = ExportSliceSnapshot(*model, g_traveltimeData, context.doc.m_iMode2D,
                                      context.display.m_nSlice, context.display.m_fNullValue, *path);
    if (!written)
        UI().Message(Sprintf("Unable to save %s", why.PathAndReason(*path).c_str()));
}

void OnSaveSliceUcd(CommandContext& context)
{
    const std::optional<std::string> path = AskSave(ID_SAVE_SLICE_UCD, "*.inp", "UCD file (*.inp)|*.inp");
    if (!path)
        return;
    CGridModel* model = g_dataSetTable.pGridModel;
    const CGeoReference* first = FirstDataSetGeoReference();
    if (!model)
        return;
    if (!first) {
        UI().Message(kUcdNeedsGeoReference);
        return;
    }
    if (first->HasValidCorners() != 1) {
        UI().Message("Unable to save UCD file.");
        return;
    }
    // The model gets its own copy of the first data set's georeference, replacing what it held.
    // The copy stays with the model even if the coordinate dialog below is cancelled.
    if (!model->geoReference)
        model->geoReference = std::make_unique<CGeoReference>();
    CGeoReference& reference = *model->geoReference;
    reference.CopyFrom(*first);
    // Corner points are held by pointer and may be null, so they must exist before the bottom left
    // one is dereferenced.
    reference.EnsureCornerPoints();
    const CGeoCornerPoint& corner = *reference.corners[CGeoReference::BottomLeft];
    double easting = 0.0, northing = 0.0;
    int zone = 0;
    // Only the zone is kept from this conversion; easting and northing are discarded. Longitude
    // goes in before latitude.
    CGeoTools(model->iUnit).LatLonToUtm(corner.longitude, corner.latitude, easting, northing, zone);
    reference.zone = zone;
    // Outside the area the writer gets 1 without a question. Inside it gets the dialog's choice
    // plus one, so accepting the preset 1 passes 2.
    int coordinates = 1;
    if (InPlaneRectangularArea(corner.latitude, corner.longitude)) {
        CDlgSelectCoordinate dialog;
        dialog.system = 1; // Japanese XY
        if (dialog.DoModal() != IDOK)
            return;
        coordinates = dialog.system + 1;
    }
    if (model->NX <= 0 || model->NY <= 0)
        return;
    const Slice slice = ExportedSlice(context, *model);
    CDlgProgress window;
    CWriteProblemNote why;
    const int written = ExportSliceUcd(*model, slice.mode, context.display.m_nSlice, slice.threshold,
                                       coordinates, *path, FollowSaving(window, *path));
    window.DestroyWindow();
    if (written == 1)
        TellSaved(*path);
    else
        UI().Message(why.Appended("Unable to save UCD file."));
}

std::span<const CommandEntry> SliceExportCommands()
{
    // The global pointer is read at each call, so the rule follows a model that is created or
    // replaced later.
    const auto gridRule = [](const CommandContext&) {
        return OnUpdateGridCommands(g_dataSetTable.pGridModel);
    };
    // Static because the returned span only points at the entries; a plain local array would be
    // gone when the function returns.
    static const CommandEntry entries[] = {
        {ID_SAVE_SLICE_TEXT, OnSaveSliceText, gridRule},
        {ID_SAVE_SLICE_SNAPSHOT, OnSaveSliceSnapshot, gridRule},
        // Enabled without a georeference too: its work says what is missing.
        {ID_SAVE_SLICE_UCD, OnSaveSliceUcd, gridRule},
    };
    return entries;
}
