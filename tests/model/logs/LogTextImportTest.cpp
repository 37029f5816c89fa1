/*
 * Feeds small text logs to CLog::ImportText and checks the fields it fills. Write puts the bytes
 * into log.txt in a temporary folder that SetUp made for the running test, ImportText reads that
 * path, and TearDown deletes the folder. The number of fields decides what a line means: key lines
 * set position and elevation, two fields give a sample, three a layer, five or more a sample from
 * fields three and five. The import returns false if neither a sample nor a layer was read.
 */
#include "model/logs/Log.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

class LogTextImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep folders apart, so tests running at the same time
        // in separate processes do not overwrite each other's log.txt.
        m_folder = std::filesystem::temp_directory_path() /
                   ("logtext-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        CSettingsStore::Instance().DeleteKey("SOFTWARE\\Quellion Applications");
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a failed clean-up cannot end the test
        // run.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::string Write(const std::string& bytes)
    {
        const std::string path = (m_folder / "log.txt").string();
        // EXPECT is needed here because ASSERT can only be used in functions that return void. A
        // second Write in one test replaces the first file.
        EXPECT_TRUE(WriteFileAtomically(path, bytes));
        return path;
    }
    std::filesystem::path m_folder;
};

} // namespace

TEST_F(LogTextImportTest, KeysAndTwoFieldSamples)
{
    CLog log;
    // The plot settings go back to the defaults, whatever the log had.
    log.m_curveStyle = 0, log.m_soilColumnShown = 0, log.m_soilColumnWidth = 1, log.m_curveWidth = 2;
    log.m_labelFontHeight = 3, log.m_valueMinimum = 4.0f;
    ASSERT_TRUE(log.ImportText(Write("XY 100 200\r\nELEVATION 12.5\r\n1.0 5\r\n2.0 12\r\n3.0 8\r\n")));
    EXPECT_EQ(log.m_x, 100.0);
    EXPECT_EQ(log.m_y, 200.0);
    EXPECT_EQ(log.m_xyGiven, 1);
    EXPECT_EQ(log.m_latLonGiven, 0);
    EXPECT_EQ(log.m_elevation, 12.5);
    ASSERT_EQ(log.SampleCount(), 3);
    const float expected[3][2] = {{1.0f, 5.0f}, {2.0f, 12.0f}, {3.0f, 8.0f}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(log.m_samples[k].depth, expected[k][0]);
        EXPECT_EQ(log.m_samples[k].value, expected[k][1]);
    }
    EXPECT_EQ(log.m_samplesPresent, 1);
    EXPECT_EQ(log.m_layersPresent, 0);
    EXPECT_EQ(log.m_valueMaximum, 12.0f);
    // The value tick is a fifth of the largest value: 12 / 5 = 2.4.
    EXPECT_EQ(log.m_valueTick, 12.0f / 5.0f);
    EXPECT_EQ(log.m_depthTick, 5.0f);
    EXPECT_EQ(log.m_curveStyle, 3);
    EXPECT_EQ(log.m_soilColumnShown, 1);
    EXPECT_EQ(log.m_soilColumnWidth, 30);
    EXPECT_EQ(log.m_curveWidth, 150);
    EXPECT_EQ(log.m_labelFontHeight, 20);
    EXPECT_EQ(log.m_valueMinimum, 0.0f);
}

TEST_F(LogTextImportTest, ThreeFieldLinesAreColouredLayersInTheJapaneseCodePage)
{
    CLog log;
    // The names go in as code page 932 bytes and must come back as UTF-8. The mixed-case LatLon
    // also shows that the key need not be in capitals.
    ASSERT_TRUE(log.ImportText(Write("LatLon 35.5 139.25\n1.5 B " + Utf8ToCp932("盛土") + "\n4.0 Sg " +
                                     Utf8ToCp932("砂礫") + "\n")));
    EXPECT_EQ(log.m_latitude, 35.5);
    EXPECT_EQ(log.m_longitude, 139.25);
    EXPECT_EQ(log.m_latLonGiven, 1);
    EXPECT_EQ(log.m_elevation, -1e8) << "no ELEVATION line: unknown";
    EXPECT_EQ(log.SampleCount(), 0);
    EXPECT_EQ(log.m_samplesPresent, 0);
    EXPECT_EQ(log.m_layersPresent, 1);
    EXPECT_EQ(log.m_valueMaximum, -1e8f);
    ASSERT_EQ(log.LayerCount(), 2);
    EXPECT_EQ(log.m_layers[0]->m_depth, 1.5f);
    EXPECT_EQ(log.m_layers[0]->m_soilSymbol, "B");
    EXPECT_EQ(log.m_layers[0]->m_soilName, "盛土");
    // The file holds no colour, so it has to follow from the layer's text: B and Sg lead to
    // different ones.
    EXPECT_EQ(log.m_layers[0]->m_color1, (std::array<int32_t, 3>{128, 64, 64}));
    EXPECT_EQ(log.m_layers[1]->m_soilName, "砂礫");
    EXPECT_EQ(log.m_layers[1]->m_color1, (std::array<int32_t, 3>{255, 255, 128}));
}

TEST_F(LogTextImportTest, FiveFieldLineGivesValueThreeAtMinusFieldFive)
{
    CLog log;
    // Fields one, two and four need not be numbers. The first line gives value 320 at depth -4.5.
    ASSERT_TRUE(log.ImportText(Write("a b 320 c 4.5\n1 2 3 4 5 6\n")));
    ASSERT_EQ(log.SampleCount(), 2);
    EXPECT_EQ(log.m_samples[0].value, 320.0f);
    EXPECT_EQ(log.m_samples[0].depth, -4.5f);
    EXPECT_EQ(log.m_samples[1].value, 3.0f) << "fields beyond the fifth are not counted";
    EXPECT_EQ(log.m_samples[1].depth, -5.0f);
}

TEST_F(LogTextImportTest, OtherLinesEndTheData)
{
    // An empty line, a line of blanks, four fields and a single word that is no key: after each of
    // them the sample "2 20" must stay unread.
    const char* const stops[] = {"\n", "   \n", "1 2 3 4\n", "lonely\n"};
    for (const char* stop : stops) {
        CLog log;
        ASSERT_TRUE(log.ImportText(Write(std::string("1 10\n") + stop + "2 20\n")));
        EXPECT_EQ(log.SampleCount(), 1) << '"' << stop << '"';
    }
}

TEST_F(LogTextImportTest, TheLastLineWithoutALineBreakIsRead)
{
    CLog log;
    ASSERT_TRUE(log.ImportText(Write("1 10\r\n2 20")));
    ASSERT_EQ(log.SampleCount(), 2);
    EXPECT_EQ(log.m_samples[1].value, 20.0f);
}

TEST_F(LogTextImportTest, AtMost1500LinesAreHandled)
{
    std::string text = "ELEVATION 3\n";
    // With the key line the file has 1601 lines. The 1499 samples that fit run from n = 0 to 1498,
    // hence the last depth.
    for (int n = 0; n < 1600; ++n)
        text += std::to_string(n) + " 1\n";
    CLog log;
    ASSERT_TRUE(log.ImportText(Write(text)));
    EXPECT_EQ(log.SampleCount(), 1499) << "the key line is one of the 1500";
    EXPECT_EQ(log.m_samples.back().depth, 1498.0f);
}

TEST_F(LogTextImportTest, KeyLinesWithoutBothValuesChangeNothing)
{
    CLog log;
    // A value other than the default shows whether an incomplete XY line writes to the field.
    log.m_x = 7.0;
    ASSERT_TRUE(log.ImportText(Write("XY 100\nLATLON\n1 1\n")));
    EXPECT_EQ(log.m_x, 7.0);
    EXPECT_EQ(log.m_xyGiven, 0);
    EXPECT_EQ(log.m_latLonGiven, 0);
}

TEST_F(LogTextImportTest, NothingReadOrNoFileIsFalse)
{
    CLog missing;
    missing.m_elevation = 4.0;
    missing.m_layers.push_back(std::make_unique<CGeologicalDataInformationBoring>());
    EXPECT_FALSE(missing.ImportText((m_folder / "absent.txt").string()));
    EXPECT_EQ(missing.m_elevation, 4.0) << "a file that cannot be opened leaves the log unchanged";
    EXPECT_EQ(missing.LayerCount(), 1);

    // Key lines alone do not count as data, so the result is false although the file was read.
    CLog onlyKeys;
    EXPECT_FALSE(onlyKeys.ImportText(Write("XY 1 2\nELEVATION 3\n")));
    CLog empty;
    EXPECT_FALSE(empty.ImportText(Write("")));
}
