/*
 * Runs the picture commands against real files in a temporary folder and checks what they wrote:
 * PNG and BMP headers, the end of a DXF, the text of a KML. The base fixture supplies the folder,
 * a view on the shared ProgramDocument() and a scripted user that answers file prompts and
 * collects messages; KmlExport adds a georeferenced data set and a plan picture of its own. A test
 * queues its file name before it runs the command. The document, the installed callbacks and
 * g_currentFolder outlive a test, so changes to them have to be undone.
 */
#include "app/commands/PictureExportCommands.h"

#include "app/ProgramDocument.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Globals.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Reads four bytes, most significant first, as PNG stores its sizes: 00 00 20 00 gives 8192. The
// cast keeps bytes of 0x80 and above from being sign-extended where char is signed. The caller
// checks beforehand that the string is long enough.
uint32_t BigEndian(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// The BMP counterpart, least significant byte first: 36 00 00 00 gives 54. The loop starts at the
// last byte, and testing before the decrement lets the unsigned counter stop after 0.
uint32_t LittleEndian(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Margins of 250 and 200 are added before the division by the scale, and the fraction is cut off:
// 2000 / 3.55 = 563.4 gives 563 and 1500 / 1.795 = 835.7 gives 835. A plan of size zero still
// yields the margins, 139 by 111.
TEST(PictureExportSizes, DisplayImage)
{
    struct Case {
        int width, height;
        float scale;
        int pixelsX, pixelsY;
    } cases[] = {
        {1750, 1300, 3.55f, 563, 422},
        {1750, 1300, 1.795f, 1114, 835},
        {0, 0, 1.795f, 139, 111},
    };
    for (const Case& c : cases) {
        const CImagePixels pixels = DisplayImagePixels(c.width, c.height, c.scale);
        EXPECT_EQ(pixels.width, c.pixelsX) << c.width << " at " << c.scale;
        EXPECT_EQ(pixels.height, c.pixelsY) << c.height << " at " << c.scale;
    }
}

class PictureExportCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart; a folder left under
        // the same id is removed first.
        m_folder = fs::temp_directory_path() / ("picture-export-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_view.Display().m_nDrawnWidth = 1750;
        m_view.Display().m_nDrawnHeight = 1300;
        // The shared document's display as it was made: a caption left on widens the pictures.
        *ProgramDocument().m_pMapDrawing = CMapDrawing{};
    }
    void TearDown() override
    {
        // The clipboard test's sink captures local strings by reference, so it must not stay
        // installed after the test.
        SetClipboardPictureSink({});
        fs::remove_all(m_folder);
    }

    CVoxtraView m_view{ProgramDocument()};
    // Declared after the view it takes, since members are built in this order.
    CommandContext m_context{ProgramDocument(), m_view};
    CScriptedUserInteraction m_ui;
    fs::path m_folder;
};

// The format follows the extension, with upper case accepted: display.png gives a PNG and
// display.BMP a bitmap.
TEST_F(PictureExportCommands, DisplayImageIsWrittenAsPngOrBmpBySize)
{
    const CImagePixels expected = DisplayImagePixels(1750, 1300, GetImagePixelScale());
    m_ui.AnswerFileNext((m_folder / "display.png").string());
    // The leading :: picks the function that supplies the command entries; without it the name
    // would mean this fixture class.
    EntryOf(::PictureExportCommands(), ID_SAVE_DISPLAY_IMAGE).run(m_context);
    const std::string png = ReadBytes(m_folder / "display.png");
    // Eight signature bytes, four of chunk length and four of chunk type put the width at 16 and
    // the height at 20, so the header fields end at 24.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian(png, 16), static_cast<uint32_t>(expected.width));
    EXPECT_EQ(BigEndian(png, 20), static_cast<uint32_t>(expected.height));
    EXPECT_EQ(m_view.Display().m_bExporting, 0);

    ASSERT_TRUE(SaveDisplayImage(m_view, (m_folder / "display.BMP").string()));
    const std::string bmp = ReadBytes(m_folder / "display.BMP");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(LittleEndian(bmp, 2), bmp.size());
    EXPECT_EQ(LittleEndian(bmp, 18), static_cast<uint32_t>(expected.width));
    EXPECT_EQ(LittleEndian(bmp, 22), static_cast<uint32_t>(expected.height));
    // After 54 bytes of headers come four bytes a pixel, so rows need no padding: 1114 by 835
    // pixels would make 54 + 3720760 bytes.
    EXPECT_EQ(bmp.size(), 54u + 4u * expected.width * expected.height);
    // The window colour fills what nothing draws on: the top-left pixel is white (B, G, R) of
    // the last row of the bottom-up file.
    const size_t topLeft = 54 + 4 * static_cast<size_t>(expected.width) * (expected.height - 1);
    EXPECT_EQ(bmp.substr(topLeft, 3), "\xff\xff\xff");
    EXPECT_TRUE(m_ui.Messages().empty());
}

// A .tif name is refused with the old bytes intact, and a missing folder is reported as a failed
// write, one message for each. m_bExporting must be 0 again after a failure too.
TEST_F(PictureExportCommands, ImageFailuresSaySoAndKeepTheOldFile)
{
    const fs::path old = m_folder / "old.tif";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the save is tried.
    std::ofstream(old, std::ios::binary) << "old";
    EXPECT_FALSE(SaveDisplayImage(m_view, old.string()));
    EXPECT_EQ(ReadBytes(old), "old");
    EXPECT_FALSE(SaveDisplayImage(m_view, (m_folder / "missing" / "x.png").string()));
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_NE(m_ui.Messages()[1].find("Unable to write"), std::string::npos);
    EXPECT_EQ(m_view.Display().m_bExporting, 0);
}

TEST_F(PictureExportCommands, DxfExportWritesAClosedDrawingWithExtentsTo300)
{
    m_ui.AnswerFileNext((m_folder / "plan.dxf").string());
    EntryOf(::PictureExportCommands(), ID_SAVE_DXF).run(m_context);
    const std::string dxf = ReadBytes(m_folder / "plan.dxf");
    EXPECT_NE(dxf.find("$EXTMAX\r\n 10\r\n 300.000000\r\n 20\r\n 300.000000\r\n"), std::string::npos)
        << dxf.substr(0, 400);
    const std::string end = "ENDSEC\r\n 0\r\nEOF\r\n";
    // Without this check the subtraction below would wrap for a short file and substr would throw.
    ASSERT_GE(dxf.size(), end.size());
    EXPECT_EQ(dxf.substr(dxf.size() - end.size()), end);
    EXPECT_TRUE(m_ui.Messages().empty());

    // The first export was silent, so the one message expected below belongs to this run into a
    // folder that does not exist.
    m_ui.AnswerFileNext((m_folder / "missing" / "plan.dxf").string());
    EntryOf(::PictureExportCommands(), ID_SAVE_DXF).run(m_context);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].find("Unable to write"), std::string::npos);
}

TEST_F(PictureExportCommands, ClipboardGetsPngAndSvgThroughTheSink)
{
    EntryOf(::PictureExportCommands(), ID_COPY_TO_CLIPBOARD).run(m_context); // no sink: nothing happens
    std::string png, svg;
    SetClipboardPictureSink([&](const std::string& p, const std::string& s) {
        png = p;
        svg = s;
        return true;
    });
    // With a sink set, both formats arrive in one call as complete file contents, so the PNG's
    // size can be read from its header.
    EntryOf(::PictureExportCommands(), ID_COPY_TO_CLIPBOARD).run(m_context);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // As large as the display image, whose margins hold the X-axis caption and the corner label:
    // (1750 + 250) / 1.795 by (1300 + 200) / 1.795 pixels at the screen's scale.
    const CImagePixels display = DisplayImagePixels(1750, 1300, GetImagePixelScale());
    EXPECT_EQ(BigEndian(png, 16), static_cast<uint32_t>(display.width));
    EXPECT_EQ(BigEndian(png, 20), static_cast<uint32_t>(display.height));
}

// Records the camera's horizontal index at each 3D render.
class CTurnParts : public IViewParts
{
public:
    explicit CTurnParts(CVoxtraDoc& doc) : m_doc(doc) {}
    int HorizontalAngleCount() override { return 60; }
    void Render3D(CQuellionDC&, bool, int, int, const CColorScale*, float, int&, int&) override
    {
        // Read from the document at the moment of drawing, so the list keeps the order in which
        // the camera was turned.
        rendered.push_back(m_doc.Camera().azimuthIndex);
    }
    std::vector<int> rendered;

private:
    CVoxtraDoc& m_doc;
};

// The camera is stepped before an image is drawn: from 7 the indices run 8 to 59 and then 0 to 7,
// which makes sixty.
TEST_F(PictureExportCommands, ThreeDImagesTakeOneFullTurn)
{
    CTurnParts parts(ProgramDocument());
    m_view.SetParts(&parts);
    m_view.Display().m_b3D = 1;
    ProgramDocument().Camera().azimuthIndex = 7;
    const std::string previousFolder = g_currentFolder;
    g_currentFolder = m_folder.string();
    EntryOf(::PictureExportCommands(), ID_SAVE_3D_IMAGES).run(m_context);
    // Restored before the first ASSERT, which on failure leaves the function and would leave the
    // folder changed for later tests.
    g_currentFolder = previousFolder;
    // parts is a local while the view belongs to the fixture, so the pointer is cleared before the
    // body ends.
    m_view.SetParts(nullptr);
    m_view.Display().m_b3D = 0;
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "image_%02d.png", i);
        EXPECT_TRUE(fs::exists(m_folder / name)) << name;
    }
    ASSERT_FALSE(parts.rendered.empty());
    // Image 00 shows the angle after the current one, and the turn ends where it began.
    EXPECT_EQ(parts.rendered.front(), 8);
    EXPECT_EQ(parts.rendered.back(), 7);
    EXPECT_EQ(ProgramDocument().Camera().azimuthIndex, 7);
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.Messages().back(), "60 PNG files were saved.");
}

// With the target folder missing no image can be written; the failures lower the count and are not
// reported singly, so the summary is the only message.
TEST_F(PictureExportCommands, ThreeDImagesCountOnlyTheWrittenOnes)
{
    m_view.Display().m_b3D = 1;
    const std::string previousFolder = g_currentFolder;
    g_currentFolder = (m_folder / "missing").string();
    EntryOf(::PictureExportCommands(), ID_SAVE_3D_IMAGES).run(m_context);
    g_currentFolder = previousFolder;
    m_view.Display().m_b3D = 0;
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0], "0 PNG files were saved.");
}

// test.png is tried first, then test-0.png, test-1.png and so on. The full path is returned, while
// href gets the file name alone, which is how the KML refers to an image beside it.
TEST_F(PictureExportCommands, KmlImageTakesTheFirstFreeName)
{
    std::string href;
    EXPECT_EQ(FreeKmlImagePath(m_folder.string(), "test", href), (m_folder / "test.png").string());
    EXPECT_EQ(href, "test.png");
    std::ofstream(m_folder / "test.png") << "x";
    std::ofstream(m_folder / "test-0.png") << "x";
    EXPECT_EQ(FreeKmlImagePath(m_folder.string(), "test", href), (m_folder / "test-1.png").string());
    EXPECT_EQ(href, "test-1.png");
}

// Looking into these folders fails with an error, not with a plain "not found": a link to itself
// cannot be resolved, and a name of 300 characters exceeds the usual limit of 255. The search must
// not throw and settles on the first name.
TEST_F(PictureExportCommands, KmlImageNameSurvivesHostilePaths)
{
    const fs::path loop = m_folder / "loop";
    fs::create_symlink("loop", loop);
    const std::string longFolder = (m_folder / std::string(300, 'n')).string();
    struct Case {
        std::string folder;
        std::string expectedHref; // the caller's write then reports a folder that cannot be used
    } cases[] = {
        {loop.string(), "test.png"},
        {longFolder, "test.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.substr(0, 80));
        std::string href;
        EXPECT_NO_THROW(FreeKmlImagePath(c.folder, "test", href));
        EXPECT_EQ(href, c.expectedHref);
    }
    // A name held by a link that leads nowhere (or to itself) is not free.
    fs::create_symlink("test.png", m_folder / "test.png");
    // fs::exists follows links and would report absent.png as not there, so the link itself has to
    // count as holding the name.
    fs::create_symlink("absent.png", m_folder / "test-0.png");
    std::string href;
    EXPECT_EQ(FreeKmlImagePath(m_folder.string(), "test", href), (m_folder / "test-1.png").string());
}

class KmlExport : public PictureExportCommands
{
protected:
    void SetUp() override
    {
        // Comes first because it makes the folder that g_currentFolder is set to below.
        PictureExportCommands::SetUp();
        auto& geo = g_dataSetTable.DataSet(0)->geoReference;
        geo = std::make_unique<CGeoReference>();
        // Has to come before the loop writes through corners[i]. The corners run south-west,
        // south-east, north-west, north-east, 0.01 degrees apart.
        geo->EnsureCornerPoints();
        const double lat[] = {35.0, 35.0, 35.01, 35.01}, lon[] = {139.5, 139.51, 139.5, 139.51};
        for (int i = 0; i < 4; ++i) {
            geo->corners[i]->latitude = lat[i];
            geo->corners[i]->longitude = lon[i];
        }
        ProgramDocument().m_bGeoUtm = 1;
        ProgramDocument().m_pGlobalGeoReference.reset();
        // The KML box leaves its trace in the current data folder.
        m_previousFolder = g_currentFolder;
        g_currentFolder = m_folder.string();
    }
    void TearDown() override
    {
        g_dataSetTable.DataSet(0)->geoReference.reset();
        ProgramDocument().m_bGeoUtm = 0;
        ProgramDocument().m_pGlobalGeoReference.reset();
        // The drawing callback holds a pointer to this fixture and must be gone before the fixture
        // is destroyed.
        SetKmlPlanPicture({});
        g_currentFolder = m_previousFolder;
        PictureExportCommands::TearDown();
    }
    // Installs the plan to export as two callbacks: one reports the size, the other draws and
    // returns the title that appears in the KML. They run after Picture() has returned, so the
    // size is captured by value. The drawing also notes m_bExporting, which is 0 again by the time
    // the command ends.
    void Picture(int width, int height)
    {
        SetKmlPlanPicture({[=](int& w, int& h) { w = width, h = height; },
                           [this](CQuellionDC& dc) {
                               m_exportingWhileDrawn = m_view.Display().m_bExporting;
                               const CBrush red{BS_SOLID, RGB(255, 0, 0)};
                               dc.FillRect(CRect{0, 0, 10, -10}, &red);
                               return std::string("Plan title");
                           }});
    }
    int m_exportingWhileDrawn = 0;
    std::string m_previousFolder;
};

// The image is named after test, not after plan.kml; with test.png and test-0.png taken it goes to
// test-1.png, and the KML must link to that same name.
TEST_F(KmlExport, WritesTheImageBesideTheKmlWithTheDataSetBox)
{
    std::ofstream(m_folder / "test.png") << "x";
    std::ofstream(m_folder / "test-0.png") << "x";
    Picture(200, 100);
    m_ui.AnswerFileNext((m_folder / "plan.kml").string());
    m_ui.AnswerNext(IDNO); // UTM, should the corners ask for the plane-rectangular system
    EntryOf(::PictureExportCommands(), ID_SAVE_KML).run(m_context);
    // m_bGeoUtm without a global georeference takes the data set's own box.
    const std::string png = ReadBytes(m_folder / "test-1.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(BigEndian(png, 16), 200u);
    EXPECT_EQ(BigEndian(png, 20), 100u);
    EXPECT_EQ(ReadBytes(m_folder / "test.png"), "x");
    EXPECT_EQ(m_exportingWhileDrawn, 1);
    EXPECT_EQ(m_view.Display().m_bExporting, 0);
    const std::string kml = ReadBytes(m_folder / "plan.kml");
    EXPECT_NE(kml.find("<href>test-1.png</href>"), std::string::npos) << kml;
    EXPECT_NE(kml.find("Plan title"), std::string::npos);
    // The projected box holds the turned corners: a little south of them, and turned.
    EXPECT_NE(kml.find("<south>34.99"), std::string::npos) << kml;
    EXPECT_EQ(kml.find("<rotation>0.000000"), std::string::npos) << kml;
}

// The box takes south and west from corner 0, east from corner 1 and north from corner 2. Corner 3
// has no part: the largest values would have given north 4 and east 8.
TEST_F(KmlExport, GlobalGeoreferenceGivesAnUnturnedBox)
{
    auto& global = ProgramDocument().m_pGlobalGeoReference;
    global = std::make_unique<CGeoReference>();
    global->EnsureCornerPoints();
    const double lat[] = {1.0, 2.0, 3.0, 4.0}, lon[] = {5.0, 6.0, 7.0, 8.0};
    for (int i = 0; i < 4; ++i) {
        global->corners[i]->latitude = lat[i];
        global->corners[i]->longitude = lon[i];
    }
    Picture(20, 20);
    m_ui.AnswerFileNext((m_folder / "plan.kml").string());
    EntryOf(::PictureExportCommands(), ID_SAVE_KML).run(m_context);
    const std::string kml = ReadBytes(m_folder / "plan.kml");
    for (const char* edge : {"<south>1.000000</south>", "<north>3.000000</north>", "<west>5.000000</west>",
                             "<east>6.000000</east>", "<rotation>0.000000</rotation>"})
        EXPECT_NE(kml.find(edge), std::string::npos) << edge << "\n" << kml;
}

// A side of zero stops the export with one message and neither file. A plan of 20000 by 10000 is
// reduced to a longest side of 8192 with its proportions kept: 10000 * 8192 / 20000 = 4096.
TEST_F(KmlExport, RefusesAnEmptyPlanAndScalesDownAHugeOne)
{
    Picture(0, 300);
    m_ui.AnswerFileNext((m_folder / "plan.kml").string());
    EntryOf(::PictureExportCommands(), ID_SAVE_KML).run(m_context);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_FALSE(fs::exists(m_folder / "plan.kml"));
    EXPECT_FALSE(fs::exists(m_folder / "test.png"));

    Picture(20000, 10000);
    m_ui.AnswerFileNext((m_folder / "plan.kml").string());
    EntryOf(::PictureExportCommands(), ID_SAVE_KML).run(m_context);
    const std::string png = ReadBytes(m_folder / "test.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(BigEndian(png, 16), 8192u);
    EXPECT_EQ(BigEndian(png, 20), 4096u);
}

} // namespace
