#include "app/commands/SliceExportCommands.h"

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/dialogs/DlgExportAsciiData.h"
#include "app/dialogs/DlgSelectCoordinate.h"
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

CVoxtraDoc& Document()
{
    static CVoxtraDoc* doc = new CVoxtraDoc; // lives as the program's does
    return *doc;
}

CVoxtraView& View()
{
    static CVoxtraView* view = new CVoxtraView(Document());
    return *view;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SliceCommands : public ::testing::Test
{
protected:
    SliceCommands() : context{Document(), View()}
    {
        folder = fs::path(std::getenv("QUELLION_HOME")) / "slice-commands";
        fs::remove_all(folder);
        fs::create_directories(folder);
        View().m_fNullValue = -1.0e8f;
        View().m_nSlice = 0;
        Document().m_iMode2D = CVoxtraDoc::PlanSlice;
        g_dataSetTable.DataSet(0)->geoReference.reset();
        Model().geoReference.reset();
    }
    ~SliceCommands() override
    {
        g_dataSetTable.DataSet(0)->geoReference.reset();
        Model().geoReference.reset();
        WriteProfileInt("General", "EXPORT_LATLON", 0);
    }

    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }

    // One column of 10 x 10 from the origin, nz cells of 10 below 100 holding 7, a surface at 50.
    static CGridModel& Build(int nz)
    {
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
        reference->EnsureCornerPoints();
        for (auto& corner : reference->corners) {
            corner->latitude = latitude;
            corner->longitude = longitude;
        }
        reference->corners[CGeoReference::TopRight]->latitude = latitude + 0.001;
        g_dataSetTable.DataSet(0)->geoReference = std::move(reference);
    }

    std::string Saved(const fs::path& path) const { return "Current section/map was saved in " + path.string(); }

    CScriptedUserInteraction ui;
    CommandContext context;
    fs::path folder;
};

TEST_F(SliceCommands, SliceTextIgnoresAStoredLatitudeLongitudeChoiceWhoseBoxIsHidden)
{
    Build(1);
    GiveDataSetCorners(52.0, 10.0);
    WriteProfileInt("General", "EXPORT_LATLON", 1);
    Document().m_iMode2D = CVoxtraDoc::YPlane;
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
    EXPECT_EQ(GetProfileInt("General", "EXPORT_LATLON", 1), 0);
    EXPECT_EQ(ReadBytes(path), "5.000000\t5.000000\t7.000000\r\n");
}

TEST_F(SliceCommands, SliceTextOfAModelWithoutLevelsExportsItsTopography)
{
    Build(0);
    View().m_fNullValue = 100.0f; // would hide the surface at 50
    Document().m_iMode2D = CVoxtraDoc::PlanSlice;
    for (const int areaMode : {0, 1}) {
        SCOPED_TRACE(areaMode);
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

TEST_F(SliceCommands, SliceTextTellsWhatItCouldNotWriteAndCancelWritesNothing)
{
    Build(1);
    const fs::path path = folder / "missing" / "slice.txt";
    ui.AnswerFileNext(path.string());
    ui.AnswerDialogNext([](CDialogRecord&) { return IDOK; });
    OnSaveSliceText(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unable to save " + path.string()});

    ui.Clear();
    ui.AnswerFileNext((folder / "cancelled.txt").string());
    OnSaveSliceText(context); // the dialog is cancelled
    OnSaveSliceText(context); // the file dialog is cancelled
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_FALSE(fs::exists(folder / "cancelled.txt"));
}

TEST_F(SliceCommands, SnapshotOfTheTopographyTakesItsOwnThreshold)
{
    Build(1);
    View().m_fNullValue = 100.0f;
    Document().m_iMode2D = CVoxtraDoc::Topography;
    const fs::path path = folder / "map.snp";
    ui.AnswerFileNext(path.string());
    OnSaveSliceSnapshot(context);
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 40u);
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + 36, 4);
    EXPECT_EQ(value, 50.0f);
    EXPECT_TRUE(ui.Messages().empty());

    Document().m_iMode2D = CVoxtraDoc::PlanSlice;
    ui.AnswerFileNext(path.string());
    OnSaveSliceSnapshot(context);
    std::memcpy(&value, ReadBytes(path).data() + 36, 4);
    EXPECT_EQ(value, 100.0f); // the plan cell of 7 is empty below the display threshold

    // A plan slice needs levels.
    fs::remove(path);
    Build(0);
    ui.AnswerFileNext(path.string());
    OnSaveSliceSnapshot(context);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SliceCommands, SliceUcdNeedsTheFirstDataSetsCorners)
{
    Build(1);
    const fs::path path = folder / "slice.inp";
    ui.AnswerFileNext(path.string());
    OnSaveSliceUcd(context); // no georeference: nothing at all
    EXPECT_TRUE(ui.Messages().empty());

    g_dataSetTable.DataSet(0)->geoReference = std::make_unique<CGeoReference>();
    ui.AnswerFileNext(path.string());
    OnSaveSliceUcd(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unable to save UCD file."});
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(Model().geoReference);
}

TEST_F(SliceCommands, SliceUcdAsksForTheCoordinatesOnlyInThePlaneRectangularArea)
{
    Build(1);
    const fs::path path = folder / "slice.inp";
    GiveDataSetCorners(52.0, 10.0);
    ui.AnswerFileNext(path.string());
    OnSaveSliceUcd(context);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{Saved(path)});
    ASSERT_TRUE(Model().geoReference);
    EXPECT_EQ(Model().geoReference->zone, 32);
    const std::string text = ReadBytes(path);
    EXPECT_EQ(text.rfind("# Strovik3D to UCD (UTM zone=32) \r\n4 1 0 1 0\r\n", 0), 0u) << text;

    fs::remove(path);
    ui.Clear();
    GiveDataSetCorners(35.0, 139.0);
    ui.AnswerFileNext(path.string());
    ui.AnswerDialogNext([](CDialogRecord& record) {
        EXPECT_EQ(dynamic_cast<CDlgSelectCoordinate&>(record).edits.system, 1);
        return IDCANCEL;
    });
    OnSaveSliceUcd(context);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SliceCommands, UpdateRulesNeedALateralGrid)
{
    for (const int n : {0, 1}) {
        Model().Allocate(n, 1, 0);
        for (const CommandEntry& entry : SliceExportCommands())
            EXPECT_EQ(entry.update(context).enabled, n == 1) << entry.id;
    }
}

} // namespace
