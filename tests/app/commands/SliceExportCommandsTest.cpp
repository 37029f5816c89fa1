/*
 * Checks the commands that save the current slice or map as text, as a snapshot or as a UCD file,
 * down to the bytes written. A test builds a model of one or a few cells, queues the file name and
 * then the dialog's answer, calls the command and compares the file and the messages. Which plane
 * is exported follows from the document's 2D mode and the display threshold, and what coordinates
 * are possible from the georeference of data set 0. All of these are program-wide, as is the
 * stored latitude/longitude choice, so the fixture sets or resets them around each test.
 */
#include "app/commands/SliceExportCommands.h"

#include "app/ProgramDocument.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/ModelFileCommands.h"
#include "app/dialogs/DlgExportAsciiData.h"
#include "app/dialogs/DlgSelectCoordinate.h"
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

// Works on the program's own document and view instead of fresh ones, so its constructor and
// destructor have to put back the shared state that the tests change.
class SliceCommands : public ::testing::Test
{
protected:
    SliceCommands() : context{ProgramDocument(), ProgramView()}
    {
        // QUELLION_HOME must be set in the environment, because getenv gives null otherwise and no
        // path can be made from that.
        folder = fs::path(std::getenv("QUELLION_HOME")) / "slice-commands";
        // Files of an earlier run are removed, since several tests conclude from a missing file
        // that nothing was written.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // A threshold far below the values used here hides no cell; tests about hidden cells raise
        // it themselves.
        ProgramView().Display().m_fNullValue = -1.0e8f;
        ProgramView().Display().m_nSlice = 0;
        ProgramDocument().m_iMode2D = PlanSlice;
        g_dataSetTable.DataSet(0)->geoReference.reset();
        Model().geoReference.reset();
    }
    ~SliceCommands() override
    {
        g_dataSetTable.DataSet(0)->geoReference.reset();
        Model().geoReference.reset();
        // The choice is stored in the profile and not in an object, so it would carry over into
        // the next test.
        WriteProfileInt("General", "EXPORT_LATLON", 0);
    }

    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }

    // One column of 10 x 10 from the origin, nz cells of 10 below 100 holding 7, a surface at 50.
    static CGridModel& Build(int nz)
    {
        // With nz = 1 the model reaches from 90 to 100. With nz = 0 zmin equals zmax, the loop
        // over the levels does nothing and the surface at 50 is all there is to export.
        CGridModel& model = Model();
        model.Allocate(1, 1, nz);
        model.xmin = 0.0f, model.xmax = 10.0f, model.ymin = 0.0f, model.ymax = 10.0f;
        model.DX = model.DY = model.DZ = 10.0f;
        model.zmax = 100.0f, model.zmin = 100.0f - 10.0f * nz;
        model.MaximumDistance = 1.0e9f;
        model.iUnit = 0;
        model.lengthUnit = "m";
        for (int k = 0; k < nz; ++k)
            model.Value(0, 0, k) = 7.0f;
        model.surfaceMap.Allocate(1, 1, 50.0f);
        return model;
    }

    static void GiveDataSetCorners(double latitude, double longitude)
    {
        auto reference = std::make_unique<CGeoReference>();
        // The corners are held by pointer, so they must exist before the loop below writes through
        // them.
        reference->EnsureCornerPoints();
        for (auto& corner : reference->corners) {
            corner->latitude = latitude;
            corner->longitude = longitude;
        }
        // Three corners share one point and the fourth lies 0.001 degrees further north. That is
        // enough for the tests that need corners to be present, but no projection and no model
        // points are set here.
        reference->corners[CGeoReference::TopRight]->latitude = latitude + 0.001;
        g_dataSetTable.DataSet(0)->geoReference = std::move(reference);
    }

    std::string Saved(const fs::path& path) const
    {
        return "Current section/map was saved in " + path.string();
    }

    CScriptedUserInteraction ui;
    CommandContext context;
    fs::path folder;
};

// In a vertical section the dialog reports the box as unavailable while its field still holds the
// stored 1. The export must go by the first, so the row has plain x and z: the centre 5, the
// middle 95 of 90 to 100, and the value 7.
TEST_F(SliceCommands, SliceTextIgnoresAStoredLatitudeLongitudeChoiceWhoseBoxIsHidden)
{
    Build(1);
    GiveDataSetCorners(52.0, 10.0);
    // Stored before the command runs, because the dialog takes its starting value from the
    // profile.
    WriteProfileInt("General", "EXPORT_LATLON", 1);
    ProgramDocument().m_iMode2D = XZSection;
    const fs::path path = folder / "plane.txt";
    ui.AnswerFileNext(path.string());
    ui.AnswerDialogNext([](CDialogRecord& record) {
        auto& dialog = dynamic_cast<CDlgExportAsciiData&>(record);
        EXPECT_EQ(dialog.latitudeLongitudeAvailable, 0);
        EXPECT_EQ(dialog.edits.withLatitudeLongitude, 1);
        EXPECT_EQ(dialog.edits.areaMode, 0);
        EXPECT_EQ(dialog.edits.start2, 90.0f); // depth zmin..zmax of the Y plane
        EXPECT_EQ(dialog.edits.end2, 100.0f);
        EXPECT_EQ(dialog.edits.gridSize2, 10.0f);
        return IDOK;
    });
    OnSaveSliceText(context);
    EXPECT_EQ(ReadBytes(path), "5.000000\t95.000000\t7.000000\r\n");
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{Saved(path)});
}

// The constructor has left the mode at the plan slice, which together with the data set's corners
// makes the box available. The stored choice is 1 and the dialog answers 0, so a change must be
// written back.
TEST_F(SliceCommands, SliceTextShowsTheBoxForAPlanOfAGeoreferencedSetAndStoresTheChoice)
{
    Build(1);
    GiveDataSetCorners(52.0, 10.0);
    WriteProfileInt("General", "EXPORT_LATLON", 1);
    const fs::path path = folder / "plan.txt";
    ui.AnswerFileNext(path.string());
    ui.AnswerDialogNext([](CDialogRecord& record) {
        auto& dialog = dynamic_cast<CDlgExportAsciiData&>(record);
        EXPECT_EQ(dialog.latitudeLongitudeAvailable, 1);
        dialog.edits.withLatitudeLongitude = 0;
        return IDOK;
    });
    OnSaveSliceText(context);
    // The fallback is 1 on purpose: a 0 can then only come from a stored value.
    EXPECT_EQ(GetProfileInt("General", "EXPORT_LATLON", 1), 0);
    EXPECT_EQ(ReadBytes(path), "5.000000\t5.000000\t7.000000\r\n");
}

// A plan of 2 x 2 cells of 500 x 400 m whose model (0, 0) lies on UTM zone 54 easting 317000,
// northing 3874000 (near 35 N 139 E), the model's axes along the grid's. Corners and expected
// points are PROJ's (GDAL 3.6.2):
//   printf '317000 3874000\n...' | gdaltransform -s_srs EPSG:32654 -t_srs EPSG:4326
// Each cell centre is written as its latitude and longitude.
TEST_F(SliceCommands, SliceTextLatitudeLongitudePlacesTheCellsThroughTheGeoreference)
{
    CGridModel& model = Model();
    model.Allocate(2, 2, 1);
    model.xmin = 0.0f, model.xmax = 1000.0f, model.ymin = 0.0f, model.ymax = 800.0f;
    model.DX = 500.0f, model.DY = 400.0f, model.DZ = 10.0f;
    model.zmax = 100.0f, model.zmin = 90.0f;
    model.MaximumDistance = 1.0e9f;
    model.iUnit = 0;
    // The value 10 * i + j names its cell, so 11 in the output is column 1, row 1, and a mix-up of
    // the axes would show.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            model.Value(i, j, 0) = float(10 * i + j);
    auto reference = std::make_unique<CGeoReference>();
    reference->EnsureCornerPoints();
    const struct {
        int corner;
        double latitude, longitude;
    } corners[] = {
        {CGeoReference::BottomLeft, 34.9920664547699, 138.994891720586},  // 317000 3874000
        {CGeoReference::BottomRight, 34.9922468938268, 139.005842687603}, // 318000 3874000
        {CGeoReference::TopLeft, 34.9992759824473, 138.994715799778},     // 317000 3874800
        {CGeoReference::TopRight, 34.9994564695507, 139.005667726036},    // 318000 3874800
    };
    for (const auto& c : corners) {
        reference->corners[size_t(c.corner)]->latitude = c.latitude;
        reference->corners[size_t(c.corner)]->longitude = c.longitude;
    }
    // As "Set corner latitude/longitude" places them.
    reference->CornersToUtm(0);
    // Ties the corners to the model's own extent, 0 to 1000 by 0 to 800, so model x 250
    // corresponds to easting 317250.
    reference->SetCornerModelPoints(0.0, 1000.0, 0.0, 800.0, 0);
    g_dataSetTable.DataSet(0)->geoReference = std::move(reference);
    ui.Clear();

    const fs::path path = folder / "plan-ll.txt";
    ui.AnswerFileNext(path.string());
    ui.AnswerDialogNext([](CDialogRecord& record) {
        auto& dialog = dynamic_cast<CDlgExportAsciiData&>(record);
        EXPECT_EQ(dialog.latitudeLongitudeAvailable, 1);
        dialog.edits.withLatitudeLongitude = 1;
        return IDOK;
    });
    OnSaveSliceText(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{Saved(path)});
    // The rows come column by column, and within a column from the larger y down. The first is i =
    // 0, j = 1 with its centre at x 250, y 600 and the value 1.
    const struct {
        double latitude, longitude;
        float value;
    } expected[] = {
        {34.9975188127239, 138.99749769831, 1.0f},   // x 250, y 600: 317250 3874600
        {34.9939140428671, 138.99758553881, 0.0f},   // x 250, y 200: 317250 3874200
        {34.9976090502699, 139.002973541526, 11.0f}, // x 750, y 600: 317750 3874600
        {34.9940042684014, 139.003061142216, 10.0f}, // x 750, y 200: 317750 3874200
    };
    std::istringstream lines(ReadBytes(path));
    std::string line;
    for (const auto& e : expected) {
        ASSERT_TRUE(std::getline(lines, line));
        double latitude = 0, longitude = 0;
        float value = 0;
        // All three fields must be read, or the comparisons below would run on the zeros set
        // above.
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf\t%lf\t%f", &latitude, &longitude, &value), 3) << line;
        EXPECT_NEAR(latitude, e.latitude, 1e-7) << line; // about a centimetre
        EXPECT_NEAR(longitude, e.longitude, 1e-7) << line;
        EXPECT_EQ(value, e.value);
    }
    // Four cells give four lines and nothing after them.
    EXPECT_FALSE(std::getline(lines, line));
}

// Corners without a projection (no UTM zone) cannot place a point: the choice is refused with a
// message and no file is written.
TEST_F(SliceCommands, SliceTextLatitudeLongitudeWithoutAZoneWritesNothingAndSaysSo)
{
    Build(1);
    GiveDataSetCorners(35.0, 139.0);
    const fs::path path = folder / "plan-ll.txt";
    ui.AnswerFileNext(path.string());
    ui.AnswerDialogNext([](CDialogRecord& record) {
        dynamic_cast<CDlgExportAsciiData&>(record).edits.withLatitudeLongitude = 1;
        return IDOK;
    });
    OnSaveSliceText(context);
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("nothing was written"), std::string::npos);
}

// Without levels the plan has no cells to show, so the surface height 50 is written in their
// place. The threshold of 100 lies above it and must not blank it.
TEST_F(SliceCommands, SliceTextOfAModelWithoutLevelsExportsItsTopography)
{
    Build(0);
    ProgramView().Display().m_fNullValue = 100.0f; // would hide the surface at 50
    ProgramDocument().m_iMode2D = PlanSlice;
    // Both area modes have to give the same row: the range 0 to 10 with a step of 10 leaves one
    // point at 5, which is the cell centre.
    for (const int areaMode : {0, 1}) {
        SCOPED_TRACE(areaMode);
        // Each mode gets a file of its own, so the second pass cannot succeed on what the first
        // one wrote.
        const fs::path path = folder / ("topography" + std::to_string(areaMode) + ".txt");
        ui.AnswerFileNext(path.string());
        ui.AnswerDialogNext([areaMode](CDialogRecord& record) {
            auto& dialog = dynamic_cast<CDlgExportAsciiData&>(record);
            dialog.edits.areaMode = areaMode;
            // One grid point at the cell centre.
            dialog.edits.start1 = dialog.edits.start2 = 0.0f;
            dialog.edits.end1 = dialog.edits.end2 = 10.0f;
            dialog.edits.gridSize1 = dialog.edits.gridSize2 = 10.0f;
            return IDOK;
        });
        OnSaveSliceText(context);
        EXPECT_EQ(ReadBytes(path), "5.000000\t5.000000\t50.000000\r\n");
    }
}

// The command does not create a missing folder but passes on the system's reason. Cancelling at
// either of the two prompts ends it without a message and without a file.
TEST_F(SliceCommands, SliceTextTellsWhatItCouldNotWriteAndCancelWritesNothing)
{
    Build(1);
    const fs::path path = folder / "missing" / "slice.txt";
    ui.AnswerFileNext(path.string());
    ui.AnswerDialogNext([](CDialogRecord&) { return IDOK; });
    OnSaveSliceText(context);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Unable to save " + path.string() + ": No such file or directory"});

    ui.Clear();
    ui.AnswerFileNext((folder / "cancelled.txt").string());
    // Only a file name was queued; a dialog that finds no answer counts as cancelled, and in the
    // next call the same holds for the file prompt.
    OnSaveSliceText(context); // the dialog is cancelled
    OnSaveSliceText(context); // the file dialog is cancelled
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_FALSE(fs::exists(folder / "cancelled.txt"));
}

// The same threshold of 100 is used for both kinds of snapshot. The surface at 50 is stored as it
// is, while the plan cell of 7 falls below the threshold and is stored as the threshold itself.
TEST_F(SliceCommands, SnapshotOfTheTopographyTakesItsOwnThreshold)
{
    Build(1);
    ProgramView().Display().m_fNullValue = 100.0f;
    ProgramDocument().m_iMode2D = SurfaceElevationMap;
    const fs::path path = folder / "map.snp";
    ui.AnswerFileNext(path.string());
    OnSaveSliceSnapshot(context);
    const std::string bytes = ReadBytes(path);
    // The map has one cell, whose 4-byte value occupies bytes 36 to 39. The size check is fatal
    // because the copy below reads up to the last of them.
    ASSERT_EQ(bytes.size(), 40u);
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + 36, 4);
    EXPECT_EQ(value, 50.0f);
    EXPECT_TRUE(ui.Messages().empty());

    ProgramDocument().m_iMode2D = PlanSlice;
    ui.AnswerFileNext(path.string());
    OnSaveSliceSnapshot(context);
    // The string returned here lives until the end of the statement, long enough for the copy.
    std::memcpy(&value, ReadBytes(path).data() + 36, 4);
    EXPECT_EQ(value, 100.0f); // the plan cell of 7 is empty below the display threshold

    // One that cannot be written says why, and leaves what stands there.
    const fs::path taken = folder / "taken.snp";
    // A folder under the chosen name makes the write fail, and it must still be a folder
    // afterwards.
    fs::create_directory(taken);
    ui.AnswerFileNext(taken.string());
    OnSaveSliceSnapshot(context);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Unable to save " + taken.string() + ": it is a folder"});
    EXPECT_TRUE(fs::is_directory(taken));
    ui.Clear();

    // A plan slice needs levels.
    fs::remove(path);
    Build(0);
    ui.AnswerFileNext(path.string());
    OnSaveSliceSnapshot(context);
    EXPECT_FALSE(fs::exists(path));
}

// Tells two failures apart: no georeference at all, which has its own message, and one without
// corner points, which ends in the general one. Neither leaves a file behind.
TEST_F(SliceCommands, SliceUcdNeedsTheFirstDataSetsCorners)
{
    Build(1);
    const fs::path path = folder / "slice.inp";
    ui.AnswerFileNext(path.string());
    OnSaveSliceUcd(context); // no georeference: no file, and the reason
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kUcdNeedsGeoReference});
    EXPECT_FALSE(fs::exists(path));
    ui.Clear();

    g_dataSetTable.DataSet(0)->geoReference = std::make_unique<CGeoReference>();
    ui.AnswerFileNext(path.string());
    OnSaveSliceUcd(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unable to save UCD file."});
    EXPECT_FALSE(fs::exists(path));
    // A failed export must not leave a georeference on the model, which a successful one does.
    EXPECT_FALSE(Model().geoReference);
}

// At 52 N 10 E the command runs through without a question. No dialog answer is queued, so a
// dialog would have been cancelled and no file written.
TEST_F(SliceCommands, SliceUcdAsksForTheCoordinatesOnlyInThePlaneRectangularArea)
{
    Build(1);
    const fs::path path = folder / "slice.inp";
    GiveDataSetCorners(52.0, 10.0);
    ui.AnswerFileNext(path.string());
    OnSaveSliceUcd(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{Saved(path)});
    ASSERT_TRUE(Model().geoReference);
    // Longitude 10 lies in the 6-degree strip from 6 to 12 E, which is UTM zone 32.
    EXPECT_EQ(Model().geoReference->zone, 32);
    const std::string text = ReadBytes(path);
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the file. The second line starts with the counts of 4 nodes and 1 cell, the
    // corners of the single cell of the slice.
    EXPECT_EQ(text.rfind("# Strovik3D to UCD (UTM zone=32) \r\n4 1 0 1 0\r\n", 0), 0u) << text;

    // The first half wrote this file, so it has to go before the cancelled export is checked for
    // leaving none.
    fs::remove(path);
    ui.Clear();
    GiveDataSetCorners(35.0, 139.0);
    ui.AnswerFileNext(path.string());
    ui.AnswerDialogNext([](CDialogRecord& record) {
        // The dialog opens with system 1 selected; cancelling it ends the export silently.
        EXPECT_EQ(dynamic_cast<CDlgSelectCoordinate&>(record).edits.system, 1);
        return IDCANCEL;
    });
    OnSaveSliceUcd(context);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_FALSE(fs::exists(path));
}

// The UCD row stands enabled without a georeference too: its work tells what is missing.
TEST_F(SliceCommands, UpdateRulesNeedALateralGridOnly)
{
    // The pass without a georeference must come first: it relies on the reset in the constructor,
    // and nothing in the loop takes the corners away again.
    for (const bool georeferenced : {false, true}) {
        if (georeferenced)
            GiveDataSetCorners(35.0, 139.0);
        for (const int n : {0, 1}) {
            // The model has no levels in either case, so the entries can differ only through the
            // number of columns: disabled with 0, enabled with 1.
            Model().Allocate(n, 1, 0);
            for (const CommandEntry& entry : SliceExportCommands())
                EXPECT_EQ(StateOf(entry, context).enabled, n == 1)
                    << entry.id << " georeferenced " << georeferenced;
        }
    }
}

} // namespace
