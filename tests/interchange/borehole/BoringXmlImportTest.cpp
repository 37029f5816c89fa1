/*
 * Checks the import of Japanese boring-log XML at three levels: ExtractNumberFromText on bare
 * strings, ImportBoringXml into a CBoringXmlData, and ImportLogXml into a CLog. Document and
 * PenetrationTest build the XML text, the fixture's Write stores it with or without its DTD in a
 * folder of the test's own, and the importer is given the path. Results are then read from the
 * filled structure, from the messages caught by the scripted user interaction and from the text
 * file left in the current folder. ImportBoringXml returns the number of samples, so a file with
 * layers alone gives 0 without having failed.
 */
#include "interchange/borehole/BoringXmlImport.h"
#include "support/ScriptedUserInteraction.h"

#include "foundation/helpers/Globals.h"
#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{

// Shown when the document cannot be loaded, with a hint to look for the DTD in the same folder.
// Faults with a known reason get an English message instead, as the last test of this file
// expects.
const std::string kLoadFailed =
    "XMLファイルを開けませんでした。\n\n同じフォルダーにdtdファイルがあることを確認してください。";

// Gives each test an empty settings key, a private folder for the XML and its DTD, and a current
// folder below it. The document and the current folder are kept apart, so a DTD that is found was
// found beside the document.
class BoringXmlImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings store is one instance for the whole process, so values left by an earlier
        // test are dropped before the importer can read them.
        CSettingsStore::Instance().DeleteKey("SOFTWARE\\Quellion Applications");
        // The process id and the test name together keep tests that run at the same time out of
        // each other's files.
        m_folder = std::filesystem::temp_directory_path() /
                   ("boringxml-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder / "data");
        // The current folder is a global; it is saved here and put back in TearDown so that later
        // tests in this process do not inherit a deleted folder.
        m_savedFolder = g_currentFolder;
        g_currentFolder = (m_folder / "data").string();
    }
    void TearDown() override
    {
        g_currentFolder = m_savedFolder;
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(m_folder, ec);
    }
    // The file, with the fixture DTD beside it unless told otherwise.
    std::string Write(const std::string& bytes, bool withDtd = true, const std::string& name = "boring.xml")
    {
        // Only ever adds the DTD. A test that needs it absent after an earlier Write in the same
        // folder must remove it first.
        if (withDtd)
            std::filesystem::copy_file(std::string(QUELLION_FIXTURES) + "/borehole/boring.dtd",
                                       m_folder / "boring.dtd",
                                       std::filesystem::copy_options::overwrite_existing);
        const std::string path = (m_folder / name).string();
        // The bytes go to disk as given, which lets tests store Shift_JIS text and malformed
        // documents.
        EXPECT_TRUE(WriteFileAtomically(path, bytes));
        return path;
    }

    std::filesystem::path m_folder;
    std::string m_savedFolder;
    // Never handed to the importer, yet the importer's messages arrive here. They pile up until
    // Clear, so loops clear it before each import.
    CScriptedUserInteraction m_ui;
};

// A document of the dialect around the given header and log block contents; `second` is its
// second line.
std::string Document(const std::string& header, const std::string& log,
                     const std::string& second = "<!DOCTYPE ボーリング情報 SYSTEM \"boring.dtd\">")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + second +
           "\n<ボーリング情報 DTD_version=\"3.00\">\n" + "<標題情報>" + header + "</標題情報>\n<コア情報>" +
           log + "</コア情報>\n</ボーリング情報>\n";
}

// One penetration test element: start depth in metres, total blows, and total penetration in the
// file's unit, centimetres before version 4 and millimetres from it. An empty argument leaves its
// element out altogether, which is how a missing quantity is made. The text is not escaped.
std::string PenetrationTest(const std::string& depth, const std::string& blows, const std::string& length)
{
    std::string t = "<標準貫入試験>";
    if (!depth.empty())
        t += "<標準貫入試験_開始深度>" + depth + "</標準貫入試験_開始深度>";
    if (!blows.empty())
        t += "<標準貫入試験_合計打撃回数>" + blows + "</標準貫入試験_合計打撃回数>";
    if (!length.empty())
        t += "<標準貫入試験_合計貫入量>" + length + "</標準貫入試験_合計貫入量>";
    return t + "</標準貫入試験>";
}

} // namespace

TEST_F(BoringXmlImportTest, SamplesFromThePenetrationTests)
{
    // Eight tests, of which three must be dropped: the one at 2.0 has no blows, the one at 6.0 has
    // unreadable blows and the one at 7 gives its depth twice. Units after a number, as in "8.0
    // m", do no harm.
    const std::string log = PenetrationTest("3.0", "15", "30") + PenetrationTest("1.0", "50", "10") +
                            PenetrationTest("2.0", "", "30") + PenetrationTest("4.0", "50", "1") +
                            PenetrationTest("5.0", "50", "0") + PenetrationTest("6.0", "x", "30") +
                            "<標準貫入試験><標準貫入試験_開始深度>7</標準貫入試験_開始深度>"
                            "<標準貫入試験_開始深度>7</標準貫入試験_開始深度>"
                            "<標準貫入試験_合計打撃回数>5</標準貫入試験_合計打撃回数>"
                            "<標準貫入試験_合計貫入量>30</標準貫入試験_合計貫入量></標準貫入試験>" +
                            PenetrationTest(" 8.0 m", "12 回", "30");
    CBoringXmlData data;
    ASSERT_EQ(ImportBoringXml(Write(Document("", log)), data, 0), 5);
    // Depth is the middle of the driven length: 3.0 m and 30 cm give 3.0 + 0.15 = 3.15. The value
    // is the blows scaled to 30 cm: 50 blows over 10 cm give 50 * 30 / 10 = 150. It stops at 1000,
    // so 1 cm (1500 by the formula) and 0 cm both give 1000. Samples keep the document's order and
    // are not sorted by depth.
    struct Expected {
        float depth, value, width;
    };
    // Missing, unreadable and doubled quantities give no sample; the indices stay consecutive.
    const Expected expected[] = {
        {3.15f, 15.0f, 30.0f}, {1.05f, 150.0f, 10.0f}, {4.005f, 1000.0f, 1.0f},
        {5.0f, 1000.0f, 0.0f}, {8.15f, 12.0f, 30.0f},
    };
    ASSERT_EQ(data.samples.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_FLOAT_EQ(data.samples[k].depth, expected[k].depth) << k;
        EXPECT_FLOAT_EQ(data.samples[k].value, expected[k].value) << k;
        EXPECT_FLOAT_EQ(data.samples[k].penetration, expected[k].width) << k;
    }
    EXPECT_TRUE(data.layers.empty());
    EXPECT_TRUE(m_ui.Messages().empty());
    // The last argument of ImportBoringXml is the number in this file's name. The file is made in
    // the current folder and stays empty here.
    EXPECT_TRUE(std::filesystem::exists(m_folder / "data" / "OpenXMLFile_0.txt"));
    EXPECT_EQ(std::filesystem::file_size(m_folder / "data" / "OpenXMLFile_0.txt"), 0u);
}

TEST_F(BoringXmlImportTest, AVersion4FileGivesLengthsInMillimetres)
{
    // The same 300 is read in two ways. As millimetres it is 30 cm: depth 3.0 + 0.15, value 15. As
    // centimetres it is 3 m: depth 3.0 + 1.5 = 4.5, value 15 * 30 / 300 = 1.5.
    const std::string log = PenetrationTest("3.0", "15", "300");
    for (const std::string& second :
         {std::string("<!DOCTYPE ボーリング情報 SYSTEM \"boring.dtd\"><!-- 4.00 -->"),
          std::string("<!-- no version here -->")}) {
        CBoringXmlData data;
        std::string text = Document("", log, second);
        ASSERT_EQ(ImportBoringXml(Write(text, true), data, 1), 1);
        const bool version4 = second.find("4.") != std::string::npos;
        EXPECT_FLOAT_EQ(data.samples[0].depth, version4 ? 3.15f : 4.5f);
        EXPECT_FLOAT_EQ(data.samples[0].value, version4 ? 15.0f : 1.5f);
        EXPECT_FLOAT_EQ(data.samples[0].penetration, version4 ? 30.0f : 300.0f);
    }
    // The third line counts too, the first does not.
    CBoringXmlData third;
    ImportBoringXml(Write("<?xml version=\"1.0\"?>\n<!-- -->\n<ボーリング情報 v=\"4.0\"><コア情報>" + log +
                          "</コア情報></ボーリング情報>"),
                    third, 0);
    ASSERT_EQ(third.samples.size(), 1u);
    EXPECT_FLOAT_EQ(third.samples[0].penetration, 30.0f);
    // Here 4.0 stands on the first line only, where an XML declaration has its own version number,
    // so the length stays in centimetres.
    CBoringXmlData first;
    ImportBoringXml(Write("<?xml version=\"1.0\"?><!-- 4.0 -->\n<ボーリング情報><コア情報>" + log +
                          "</コア情報></ボーリング情報>"),
                    first, 0);
    ASSERT_EQ(first.samples.size(), 1u);
    EXPECT_FLOAT_EQ(first.samples[0].penetration, 300.0f);
}

TEST_F(BoringXmlImportTest, HeaderGivesNamePositionAndElevation)
{
    // Repeated elements follow different rules. The name and the elevation take the last one,
    // while the second longitude degree, 1, does not replace the 139 already read.
    const std::string header =
        "<調査基本情報><ボーリング名>first</ボーリング名><ボーリング名> B-1 北 </ボーリング名></調査基本情報>"
        "<経度緯度情報><経度_度>139</経度_度><経度_分>45</経度_分><経度_秒>0</経度_秒>"
        "<緯度_度>35</緯度_度><緯度_分>30</緯度_分><緯度_秒>36</緯度_秒><経度_度>1</経度_度></経度緯度情報>"
        "<ボーリング基本情報><孔口標高>1.0</孔口標高><孔口標高>TP+12.5m "
        "above</孔口標高></ボーリング基本情報>";
    CBoringXmlData data;
    data.name = "preset";
    EXPECT_EQ(ImportBoringXml(Write(Document(header, "")), data, 0), 0);
    EXPECT_EQ(data.name, " B-1 北 ") << "the last name, its whole text";
    // Degrees, minutes and seconds add up: 139 + 45/60 = 139.75, and 35 + 30/60 + 36/3600 = 35.51.
    EXPECT_DOUBLE_EQ(data.longitude, 139.75);
    EXPECT_DOUBLE_EQ(data.latitude, 35.51);
    EXPECT_TRUE(data.positionRead);
    EXPECT_FLOAT_EQ(data.elevation, 12.5f);
}

TEST_F(BoringXmlImportTest, APositionBlockWithoutComponentsLeavesThePosition)
{
    CBoringXmlData data;
    // Preset values show that a position block with no known component neither overwrites the
    // position nor sets positionRead.
    data.latitude = 36.0;
    data.longitude = 140.0;
    ImportBoringXml(Write(Document("<経度緯度情報><other>1</other></経度緯度情報>", "")), data, 0);
    EXPECT_FALSE(data.positionRead);
    EXPECT_EQ(data.latitude, 36.0);
    EXPECT_EQ(data.longitude, 140.0);

    // One component is enough to count as a position. With -35 degrees the 30 minutes are
    // subtracted, giving -35.5 and not -34.5.
    CBoringXmlData south;
    ImportBoringXml(
        Write(Document("<経度緯度情報><緯度_度>-35</緯度_度><緯度_分>30</緯度_分></経度緯度情報>", "")),
        south, 0);
    EXPECT_TRUE(south.positionRead);
    EXPECT_DOUBLE_EQ(south.latitude, -35.5) << "the minutes go the way of the degrees";
    EXPECT_DOUBLE_EQ(south.longitude, 0.0);
}

TEST_F(BoringXmlImportTest, SoilLayersInEachFormAndTheWaterLevel)
{
    // Three element names each make a layer, with their own names for the children. The third
    // layer also holds a name child of the first form, and the last, empty element checks that a
    // layer needs no content.
    const std::string log =
        "<岩石土区分><岩石土区分_下端深度>1.5</岩石土区分_下端深度><岩石土区分_岩石土名>盛土</"
        "岩石土区分_岩石土名>"
        "<岩石土区分_岩石土記号>B</岩石土区分_岩石土記号></岩石土区分>"
        "<土質岩種区分><土質岩種区分_下端深度>3.25 m</土質岩種区分_下端深度>"
        "<土質岩種区分_土質岩種記号1>Dg sandy</土質岩種区分_土質岩種記号1>"
        "<土質岩種区分_土質岩種区分1>砂礫</土質岩種区分_土質岩種区分1><土質岩種区分_土質岩種名1>t3</"
        "土質岩種区分_土質岩種名1>"
        "<土質岩種区分_土質岩種記号2>t4</土質岩種区分_土質岩種記号2><土質岩種区分_土質岩種区分2>t5</"
        "土質岩種区分_土質岩種区分2>"
        "<土質岩種区分_土質岩種名2>t6</土質岩種区分_土質岩種名2></土質岩種区分>"
        "<孔内水位><孔内水位_孔内水位>1.2</孔内水位_孔内水位><孔内水位_孔内水位>2.4</孔内水位_孔内水位></"
        "孔内水位>"
        "<工学的地質区分名現場土質名><工学的地質区分名現場土質名_下端深度>9</"
        "工学的地質区分名現場土質名_下端深度>"
        "<工学的地質区分名現場土質名_工学的地質区分名現場土質名記号>Rk</"
        "工学的地質区分名現場土質名_工学的地質区分名現場土質名記号>"
        "<工学的地質区分名現場土質名_工学的地質区分名現場土質名>軟岩</"
        "工学的地質区分名現場土質名_工学的地質区分名現場土質名>"
        "<岩石土区分_岩石土名>mixed</岩石土区分_岩石土名></工学的地質区分名現場土質名>"
        "<岩石土区分/>";
    CBoringXmlData data;
    EXPECT_EQ(ImportBoringXml(Write(Document("", log)), data, 0), 0) << "layers without tests: no sample";
    ASSERT_EQ(data.layers.size(), 4u) << "an empty layer element is a record too";
    EXPECT_EQ(data.layers[0]->m_soilSymbol, "B");
    EXPECT_EQ(data.layers[0]->m_soilName, "盛土");
    EXPECT_FLOAT_EQ(data.layers[0]->m_depth, 1.5f);
    EXPECT_EQ(data.layers[1]->m_soilSymbol, "Dg") << "the first word";
    EXPECT_EQ(data.layers[1]->m_soilName, "砂礫");
    EXPECT_FLOAT_EQ(data.layers[1]->m_depth, 3.25f);
    // The extra texts do not follow document order: the first name goes to m_text4, and the second
    // symbol, class and name go to m_text1 to m_text3.
    EXPECT_EQ(data.layers[1]->m_text4, "t3");
    EXPECT_EQ(data.layers[1]->m_text1, "t4");
    EXPECT_EQ(data.layers[1]->m_text2, "t5");
    EXPECT_EQ(data.layers[1]->m_text3, "t6");
    EXPECT_EQ(data.layers[2]->m_soilSymbol, "Rk");
    EXPECT_EQ(data.layers[2]->m_soilName, "mixed") << "a child of any form, the last one read";
    EXPECT_FLOAT_EQ(data.layers[2]->m_depth, 9.0f);
    EXPECT_EQ(data.layers[3]->m_soilSymbol, "");
    EXPECT_EQ(data.layers[3]->m_depth, 0.0f);
    // ImportBoringXml leaves layers white. Colouring by symbol shows up only after ImportLogXml.
    EXPECT_EQ(data.layers[0]->m_color1, (std::array<int32_t, 3>{255, 255, 255}))
        << "colours are the caller's";
    // Of the two water levels, 1.2 and 2.4, the later one stays.
    EXPECT_FLOAT_EQ(data.waterLevelDepth, 2.4f);
}

TEST_F(BoringXmlImportTest, NoMoreThan1500TestsOrLayers)
{
    std::string log;
    // Tests and layers alternate, 1501 of each, so both limits are reached in one document and
    // each list must stop at 1500 by itself.
    for (int n = 0; n < 1501; ++n)
        log += PenetrationTest(std::to_string(n), "10", "30") + "<岩石土区分/>";
    CBoringXmlData data;
    EXPECT_EQ(ImportBoringXml(Write(Document("", log)), data, 0), 1500);
    EXPECT_EQ(data.samples.size(), 1500u);
    EXPECT_EQ(data.layers.size(), 1500u);
    // The surplus is cut from the end: the last sample kept is number 1499, at 1499 + 0.15 m.
    EXPECT_FLOAT_EQ(data.samples.back().depth, 1499.15f);
}

TEST_F(BoringXmlImportTest, RefusedFilesShowTheMessageAndGiveNothing)
{
    const std::string good = Document("", PenetrationTest("1", "2", "30") + "<岩石土区分/>");
    struct Case {
        const char* what;
        std::string bytes;
        bool dtd;
    };
    // The last two rows do have boring.dtd beside the document, but the name they give leads to a
    // file that is not there or to a folder, so the import must still fail.
    const Case cases[] = {
        {"DTD missing", good, false},
        {"not well-formed", "<?xml version=\"1.0\"?>\n<ボーリング情報><コア情報></ボーリング情報>", true},
        {"DTD named by an absolute path", Document("", "", "<!DOCTYPE x SYSTEM \"/etc/boring.dtd.absent\">"),
         true},
        {"DTD named as a folder", Document("", "", "<!DOCTYPE x SYSTEM \"sub/..\">"), true},
    };
    for (const Case& c : cases) {
        // Write leaves an earlier DTD in place, so without this the outcome of a row would depend
        // on the rows before it.
        std::filesystem::remove(m_folder / "boring.dtd");
        m_ui.Clear();
        CBoringXmlData data;
        // Preset fields prove that a refused file leaves the caller's data as it was, not merely
        // empty.
        data.name = "kept";
        data.elevation = 5.0f;
        EXPECT_EQ(ImportBoringXml(Write(c.bytes, c.dtd), data, 0), 0) << c.what;
        EXPECT_TRUE(data.samples.empty() && data.layers.empty()) << c.what;
        EXPECT_EQ(data.name, "kept");
        EXPECT_EQ(data.elevation, 5.0f);
        EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{kLoadFailed}) << c.what;
    }
    m_ui.Clear();
    CBoringXmlData absent;
    EXPECT_EQ(ImportBoringXml((m_folder / "absent.xml").string(), absent, 3), 0);
    // A file that is not there says so, not that the document is at fault.
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"The file \"" + (m_folder / "absent.xml").string() +
                                                        "\" cannot be read: No such file or directory."});
    // The numbered text file is made even when the document itself cannot be opened.
    EXPECT_TRUE(std::filesystem::exists(m_folder / "data" / "OpenXMLFile_3.txt"));
}

TEST_F(BoringXmlImportTest, TheDtdIsLookedForBesideTheFileWhateverItsPath)
{
    // Just the last part of the identifier counts, after a slash or a backslash. The only DTD
    // provided is the one beside the document, so each form must come down to that name.
    for (const char* id : {"boring.dtd", "../elsewhere/boring.dtd", "http://example.invalid/dtd/boring.dtd",
                           "C:\\boring\\boring.dtd"}) {
        m_ui.Clear();
        CBoringXmlData data;
        const std::string second = std::string("<!DOCTYPE ボーリング情報 PUBLIC \"-//x//y\" \"") + id + "\">";
        EXPECT_EQ(ImportBoringXml(Write(Document("", PenetrationTest("1", "2", "30"), second)), data, 0), 1)
            << id;
        EXPECT_TRUE(m_ui.Messages().empty()) << id;
    }
    CBoringXmlData noDtd;
    EXPECT_EQ(ImportBoringXml(Write(Document("", PenetrationTest("1", "2", "30"), "<!-- none -->"), false),
                              noDtd, 0),
              1)
        << "a document that names no DTD needs none";
}

TEST_F(BoringXmlImportTest, ARootWithoutEitherBlockGivesNothingSilently)
{
    CBoringXmlData data;
    // The penetration test element is well-formed but sits outside the blocks that are searched,
    // so it is passed over without a sample or a message.
    EXPECT_EQ(ImportBoringXml(
                  Write("<?xml version=\"1.0\"?>\n<root><other><標準貫入試験/></other>text</root>"), data, 0),
              0);
    EXPECT_TRUE(data.layers.empty());
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(BoringXmlImportTest, AShiftJisFileIsConverted)
{
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(std::string(QUELLION_FIXTURES) + "/borehole/shift_jis.xml", bytes));
    CLog log;
    // Write stores the Shift_JIS bytes unchanged. The texts expected below are UTF-8, so they
    // match only if the importer converts names and element tags.
    ASSERT_TRUE(ImportLogXml(log, Write(bytes)));
    EXPECT_EQ(log.m_text, "Ｂ－１ 北側");
    EXPECT_FLOAT_EQ(log.m_elevationFloat, 12.5f);
    ASSERT_EQ(log.SampleCount(), 1);
    EXPECT_FLOAT_EQ(log.m_samples[0].depth, 1.15f) << "the file is of version 4";
    EXPECT_FLOAT_EQ(log.m_samples[0].value, 12.0f);
    ASSERT_EQ(log.LayerCount(), 1);
    EXPECT_EQ(log.m_layers[0]->m_soilName, "砂礫");
    EXPECT_EQ(log.m_layers[0]->m_soilSymbol, "Sg");
}

TEST_F(BoringXmlImportTest, ImportLogXmlFillsTheLog)
{
    const std::string header = "<経度緯度情報><経度_度>139</経度_度><緯度_度>35</緯度_度></経度緯度情報>"
                               "<ボーリング基本情報><孔口標高>TP-1.5m</孔口標高></ボーリング基本情報>"
                               "<調査基本情報><ボーリング名>B-7</ボーリング名></調査基本情報>";
    const std::string log = PenetrationTest("3.0", "15", "30") +
                            "<岩石土区分><岩石土区分_岩石土記号>Sg</岩石土区分_岩石土記号></岩石土区分>"
                            "<孔内水位><孔内水位_孔内水位>2.5</孔内水位_孔内水位></孔内水位>";
    CLog target;
    // Old values are set first to show what a successful import replaces: the boring's name goes
    // to m_text, m_name is emptied, and the latitude and longitude take the place of x and y as
    // the given position.
    target.m_name = "old";
    target.m_xyGiven = 1;
    ASSERT_TRUE(ImportLogXml(target, Write(Document(header, log))));
    EXPECT_EQ(target.m_text, "B-7");
    EXPECT_EQ(target.m_name, "");
    EXPECT_EQ(target.m_latitude, 35.0);
    EXPECT_EQ(target.m_longitude, 139.0);
    EXPECT_EQ(target.m_latLonGiven, 1);
    EXPECT_EQ(target.m_xyGiven, 0);
    EXPECT_FLOAT_EQ(target.m_elevationFloat, 1.5f) << "no sign is read";
    EXPECT_DOUBLE_EQ(target.m_elevation, 1.5);
    EXPECT_FLOAT_EQ(target.m_waterLevelDepth, 2.5f);
    EXPECT_EQ(target.m_poleLength, -1.0f);
    EXPECT_EQ(target.m_samplesPresent, 1);
    EXPECT_EQ(target.m_layersPresent, 1);
    ASSERT_EQ(target.LayerCount(), 1);
    EXPECT_EQ(target.m_layers[0]->m_color1, (std::array<int32_t, 3>{255, 255, 128})) << "coloured by symbol";
    // Not taken from the samples, whose only value is 15.
    EXPECT_EQ(target.m_valueMaximum, 50.0f);

    CLog nothing;
    nothing.m_latitude = 10.0;
    // With neither samples nor layers ImportLogXml returns false, and the log keeps the latitude
    // it had.
    EXPECT_FALSE(ImportLogXml(nothing, Write(Document("", ""))));
    EXPECT_EQ(nothing.m_latitude, 10.0);
    EXPECT_EQ(nothing.m_latLonGiven, 0) << "no position block, no position";

    CLog unknownElevation;
    ASSERT_TRUE(ImportLogXml(unknownElevation, Write(Document("", PenetrationTest("1", "1", "30")))));
    // The same -1e8 that ExtractNumberFromText returns when it finds no number; code that uses an
    // elevation has to test for it.
    EXPECT_EQ(unknownElevation.m_elevation, -1e8) << "no elevation element: unknown";
}

TEST(ExtractNumberFromText, TheFirstRunOfDigitsAndPoints)
{
    struct Case {
        const char* text;
        float expected;
    };
    // Signs and letters before the number are skipped, so "-3.2" gives 3.2 and "E12" gives 12. A
    // second point ends the number: "1.2.3" is 1.2. Full-width digits are not digits here, so of
    // the full-width 7 followed by .5 only 0.5 remains. A lone point has no digit and counts as no
    // number.
    const Case cases[] = {
        {"TP+12.5m", 12.5f}, {"12.50", 12.5f}, {"GL-12.5m", 12.5f}, {"-3.2", 3.2f},       {"-1.5", 1.5f},
        {"1.2.3", 1.2f},     {"12 34", 12.0f}, {".5", 0.5f},        {"ＴＰ＋７.5", 0.5f}, {"abc", -1e8f},
        {".", -1e8f},        {"", -1e8f},      {"- 4", 4.0f},       {"E12", 12.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ExtractNumberFromText(c.text), c.expected) << c.text;
    // The 7 is the 301st character, beyond the part that is searched.
    EXPECT_FLOAT_EQ(ExtractNumberFromText(std::string(300, 'x') + "7"), -1e8f) << "past the 255th character";
}

TEST_F(BoringXmlImportTest, FilesAtFaultAreRefusedWithTheirReason)
{
    const std::string boring = PenetrationTest("1", "2", "30");
    const std::string declared = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool dtd;
        std::string reason; // after "was not read: "
    };
    // In Shift_JIS 0x82 opens a two-byte character and 0x20 cannot be its second byte. The row
    // without a DTD shows that the encoding is checked first: its message names the encoding, not
    // the DTD that is absent too.
    const Case cases[] = {
        {"an undefined entity in a name",
         Document("<調査基本情報><ボーリング名>&lol9;</ボーリング名></調査基本情報>", boring), true,
         "it refers to an entity that is not defined: lol9"},
        {"an entity of the internal subset",
         Document("<調査基本情報><ボーリング名>&lol;</ボーリング名></調査基本情報>", boring,
                  "<!DOCTYPE x [<!ENTITY lol \"lol\">]>"),
         true, "it declares an entity (<!ENTITY lol ...>); entities are not read"},
        {"Shift_JIS declared, bytes not valid in it",
         declared + "<ボーリング情報><コア情報>\x82\x20</コア情報></ボーリング情報>\n", true,
         "its encoding is wrong (it is not valid Shift_JIS)"},
        {"the same without the DTD beside it",
         declared + "<!DOCTYPE x SYSTEM \"boring.dtd\">\n<ボーリング情報>\x82\x20</ボーリング情報>\n", false,
         "its encoding is wrong (it is not valid Shift_JIS)"},
        {"an encoding that does not exist",
         "<?xml version=\"1.0\" encoding=\"x-none\"?>\n<ボーリング情報/>\n", true,
         "its encoding is wrong (the encoding \"x-none\" is not supported)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_folder / "boring.dtd");
        m_ui.Clear();
        CBoringXmlData data;
        data.name = "kept";
        const std::string path = Write(c.bytes, c.dtd);
        EXPECT_EQ(ImportBoringXml(path, data, 0), 0);
        EXPECT_TRUE(data.samples.empty() && data.layers.empty());
        EXPECT_EQ(data.name, "kept");
        // Exactly one message: the reason replaces the general load failure and is not added to
        // it.
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        EXPECT_EQ(m_ui.Messages()[0], "The XML file \"" + path + "\" was not read: " + c.reason + ".");
    }
    // The predefined entities and character references are text.
    m_ui.Clear();
    CBoringXmlData data;
    EXPECT_EQ(ImportBoringXml(
                  Write(Document("<調査基本情報><ボーリング名>B&amp;1&#x41;</ボーリング名></調査基本情報>",
                                 boring)),
                  data, 0),
              1);
    // The predefined &amp; becomes & and the character reference 0x41 becomes A, so refusing
    // declared entities does not touch ordinary escapes.
    EXPECT_EQ(data.name, "B&1A");
    EXPECT_TRUE(m_ui.Messages().empty());
}
