/*
 * Checks how a CMapDrawing gets its defaults, saves and reloads its settings, picks a colour scale
 * and an axis pair by mode, and falls back when its scale or ratio is unusable. The fixture points
 * the process-wide CSettingsStore at an empty database before the test body runs, because a
 * CMapDrawing reads that store while it is being constructed. Axis settings write to the same
 * store when they are destroyed, so inner blocks in the tests fix the moment at which those writes
 * happen. Profile helpers and direct store calls meet under one key, which lets a test write by
 * one way and check by the other.
 */
#include "foundation/contracts/MapDrawing.h"

#include "foundation/helpers/Settings.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

namespace
{

// Where the profile section "General" lives in the store. What WriteProfileString("General", ...)
// writes is found under this key, so it must match the path the profile helpers build.
const char kGeneral[] = "Software\\Quellion Applications\\Strovik3D\\General";

// Each test gets an empty store of its own.
class MapDrawingSettings : public ::testing::Test
{
protected:
    // The folder carries the name of the running test and is deleted first; a database left by an
    // earlier run would otherwise feed its values to the constructors and spoil the checks of
    // defaults.
    void SetUp() override
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_folder = JoinPath(JoinPath(HomeFolder(), "map-drawing-tests"), name);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        EnsureFolder(m_folder);
        // Must follow the removal and the creation of the folder, and must come before any
        // CMapDrawing exists.
        CSettingsStore::Instance().Reopen(JoinPath(m_folder, "settings.db"));
    }
    // The store is one object for the whole process: without this, tests that run later would go
    // on using this test's database.
    void TearDown() override { CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath()); }

    // Gathers names without their values. As a set it does not depend on the order of EnumValues,
    // and comparing it with a literal set fails on a missing name as well as on an extra one.
    static std::set<std::string> StoredNames()
    {
        std::set<std::string> names;
        for (auto& [name, value] : CSettingsStore::Instance().EnumValues(kGeneral))
            names.insert(name);
        return names;
    }

    std::string m_folder;
};

TEST_F(MapDrawingSettings, DefaultsOfAFreshMapDrawing)
{
    // The store is empty here, so what the checks below see are the values built into the
    // constructor.
    CMapDrawing m;
    EXPECT_EQ(m.iMapColorMode, 0);
    for (int32_t on : {m.ShowSourceAndReceiver, m.ShowGeometry, m.bShowPosition, m.ShowLine, m.bShowGrid,
                       m.bShowText, m.spare2})
        EXPECT_EQ(on, 1);
    for (int32_t off : {m.bShowCell, m.bShowScale, m.ShowBorehole, m.ShowStationName, m.drawnWidth,
                        m.drawnHeight, m.gridLinePenWidth, m.spare1, m.axesEdited})
        EXPECT_EQ(off, 0);
    EXPECT_EQ(m.Scale, 10000.0f);
    EXPECT_EQ(m.VHRatio, 1.0f);
    EXPECT_EQ(m.Unit, "m");
    EXPECT_EQ(m.PropertyUnit, "");
    EXPECT_EQ(m.originX, 200);
    EXPECT_EQ(m.originY, 300);
    EXPECT_EQ(m.scaleCaptionLine, 2);
    EXPECT_EQ(m.fontFace, "Times New Roman");
    EXPECT_EQ(m.axisSetting.depth.label, "Depth");
    EXPECT_EQ(m.axisSetting.depth.unit, "m");
    EXPECT_EQ(m.valueMinimum, 1.0f);
    EXPECT_EQ(m.valueMaximum, 35.0f);
    for (const CColorScale* s : {&m.colorScale, &m.topographyScale, &m.bedrockDepthScale,
                                 &m.bedrockElevationScale, &m.averageMapScale}) {
        EXPECT_EQ(s->n, 36);
        EXPECT_EQ(s->minimum, 1.0f);
        EXPECT_EQ(s->maximum, 35.0f);
    }
    // Asserted rather than expected, since index 28 below is the last of 29 levels and would be
    // out of range in a shorter scale.
    ASSERT_EQ(m.cellPainterScale.n, 29);
    EXPECT_EQ(m.cellPainterScale.levelValues[0], 0.04f);
    EXPECT_EQ(m.cellPainterScale.levelValues[28], 100000.0f);
    // A fresh store holds nothing the constructor wrote.
    EXPECT_TRUE(StoredNames().empty());
}

TEST_F(MapDrawingSettings, SaveWritesEveryValueButUnitAndLoadReadsThemBack)
{
    {
        // The values set here all differ from the defaults, so a setting that is not written or
        // not read back shows up as its default in the second drawing.
        CMapDrawing m;
        m.Scale = 2500.0f;
        m.VHRatio = 2.0f;
        m.bShowGrid = 0;
        m.bShowCell = 1;
        m.bShowText = 0;
        m.bShowPosition = 0;
        m.ShowLine = 0;
        m.ShowSourceAndReceiver = 0;
        m.ShowGeometry = 0;
        m.iMapColorMode = 2;
        m.bShowScale = 1;
        m.Unit = "ft";
        m.ShowBorehole = 1;
        m.ShowStationName = 1;
        m.SaveSettings();
        // Compared while m is still alive: SaveSettings itself accounts for these thirteen names.
        // "nDecimalPlaces" is not among them and appears only after the block has ended.
        EXPECT_EQ(StoredNames(),
                  (std::set<std::string>{"Scale", "VHRatio", "bShowGrid", "bShowCell", "bShowText",
                                         "bShowPosition", "ShowLine", "ShowSourceAndReceiver", "ShowGeometry",
                                         "iMapColorMode", "bShowScale", "ShowBorehole", "ShowStationName"}));
    }
    // The axes write their two values as the map drawing goes away; "Unit" stays unwritten.
    EXPECT_EQ(StoredNames().count("Unit"), 0u);
    EXPECT_EQ(StoredNames().count("nDecimalPlaces"), 1u);
    auto scale = CSettingsStore::Instance().GetValue(kGeneral, "Scale");
    ASSERT_TRUE(scale);
    // Floats are stored as text with six decimals, so 2500.0f becomes "2500.000000".
    EXPECT_EQ(scale->data, "2500.000000");

    // No LoadSettings call is needed here: the constructor has already read the store.
    CMapDrawing r;
    EXPECT_EQ(r.Scale, 2500.0f);
    EXPECT_EQ(r.VHRatio, 2.0f);
    EXPECT_EQ(r.bShowGrid, 0);
    EXPECT_EQ(r.bShowCell, 1);
    EXPECT_EQ(r.bShowText, 0);
    EXPECT_EQ(r.bShowPosition, 0);
    EXPECT_EQ(r.ShowLine, 0);
    EXPECT_EQ(r.ShowSourceAndReceiver, 0);
    EXPECT_EQ(r.ShowGeometry, 0);
    EXPECT_EQ(r.iMapColorMode, 2);
    EXPECT_EQ(r.bShowScale, 1);
    EXPECT_EQ(r.ShowBorehole, 1);
    EXPECT_EQ(r.ShowStationName, 1);
    EXPECT_EQ(r.Unit, "m"); // never written

    // "Unit" is read when some other writer put it there.
    WriteProfileString("General", "Unit", "ft");
    // An explicit call rereads the store into an existing drawing, which is how a value stored
    // after construction gets in.
    r.LoadSettings();
    EXPECT_EQ(r.Unit, "ft");
}

TEST_F(MapDrawingSettings, AScaleOrRatioThatIsNotFiniteAndPositiveTakesItsDefault)
{
    // "nan" and "inf" scan as valid floats, so a test for a number alone would accept them. A
    // check for "not above zero" written as value <= 0 would also miss NaN, because comparisons
    // with NaN are false; the range and the finiteness both matter.
    for (const char* bad : {"0.000000", "-5.000000", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        WriteProfileString("General", "Scale", bad);
        WriteProfileString("General", "VHRatio", bad);
        CMapDrawing m;
        EXPECT_EQ(m.Scale, 10000.0f);
        EXPECT_EQ(m.VHRatio, 1.0f);
    }
    // The store still holds "inf" for both names from the last round, so this drawing also starts
    // from 10000 and 1.
    CMapDrawing m;
    for (float bad :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // The fields can be changed after the constructor has checked them, so the Drawing...
        // getters have to judge the value again when it is used. Code that divides by the scale
        // should go through them and not read the field.
        m.Scale = bad; // as a damaged model file leaves it
        m.VHRatio = bad;
        EXPECT_EQ(m.DrawingScale(), 10000.0f);
        EXPECT_EQ(m.DrawingVHRatio(), 1.0f);
        EXPECT_EQ(m.UnitsPerMetre(), 1.0f);
    }
    m.Scale = 5000.0f;
    // The units per metre are 10000 divided by the scale: 10000 gives 1, 5000 gives 2. With a bad
    // scale the fallback of 10000 is used, hence the 1 expected above.
    EXPECT_EQ(m.UnitsPerMetre(), 2.0f);
}

// Addresses are compared, so ScaleOfMode has to return a reference to the member itself; a copy
// with equal levels would fail. The elevation flag chooses between the two bedrock scales in mode
// -3 but changes nothing in mode 3, and a mode without a scale of its own, such as 7, gets
// colorScale.
TEST_F(MapDrawingSettings, ScaleOfEachMode)
{
    CMapDrawing m;
    const struct {
        int mode;
        bool elevation;
        const CColorScale* scale;
    } rows[] = {
        {-4, false, &m.averageMapScale},   {-3, true, &m.bedrockElevationScale},
        {-3, false, &m.bedrockDepthScale}, {-2, false, &m.colorScale},
        {-1, false, &m.topographyScale},   {0, false, &m.colorScale},
        {1, false, &m.colorScale},         {2, false, &m.colorScale},
        {3, true, &m.colorScale},          {7, false, &m.colorScale},
    };
    for (auto& row : rows)
        EXPECT_EQ(&m.ScaleOfMode(row.mode, row.elevation), row.scale) << row.mode;
}

// A flag outside 0 to 2, here -1, gives the same levels as 2. The levels of flag 0 are a thousand
// times those of flag 2: 0.04 becomes 40, 0.76 becomes 760 and the top 100000 becomes 1.0e8.
TEST_F(MapDrawingSettings, LoadStandardColorScaleByUnitFlag)
{
    const struct {
        int flag;
        float first, last, top;
    } rows[] = {
        {0, 40.0f, 760.0f, 1.0e8f},
        {1, 130.0f, 2500.0f, 100000.0f},
        {2, 0.04f, 0.76f, 100000.0f},
        {-1, 0.04f, 0.76f, 100000.0f},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.flag);
        // A new drawing for each row, so levels left by the previous flag cannot satisfy the
        // checks.
        CMapDrawing m;
        EXPECT_EQ(m.LoadStandardColorScale(row.flag), 29);
        const CColorScale& s = m.colorScale;
        ASSERT_EQ(s.n, 29);
        ASSERT_EQ(s.LevelCount(), 29);
        // Compared with a small tolerance, because levels such as 0.04 have no exact binary form;
        // the top level is a whole number and is compared exactly below.
        EXPECT_FLOAT_EQ(s.levelValues[0], row.first);
        EXPECT_FLOAT_EQ(s.levelValues[27], row.last);
        EXPECT_EQ(s.levelValues[28], row.top);
        EXPECT_EQ(s.red[0], 255);
        EXPECT_EQ(s.blue[28], 255);
        EXPECT_EQ(s.red[28], 160);
        EXPECT_EQ(s.levelsFixed, 1);
        EXPECT_EQ(s.coloursSet, 1);
        EXPECT_EQ(s.levelsLoaded, 1);
    }
}

// Three axes with distinct numbers and captions, so each copy shows where it went.
CAxisSetting3D DistinctAxes()
{
    // Block k (1, 2, 3) holds minimum k, maximum 11k, interval k and tick count 10 + k. The test
    // can therefore derive the other numbers from the minimum: 2 implies 22, 2 and 12. The label
    // offsets are powers of two and compare exactly.
    CAxisSetting3D a;
    a.axis[0].minimum = 1, a.axis[0].maximum = 11, a.axis[0].interval = 1, a.axis[0].tickCount = 11,
    a.axis[0].labelOffset = 0.5f;
    a.axis[1].minimum = 2, a.axis[1].maximum = 22, a.axis[1].interval = 2, a.axis[1].tickCount = 12,
    a.axis[1].labelOffset = 0.25f;
    a.depth.minimum = 3, a.depth.maximum = 33, a.depth.interval = 3, a.depth.tickCount = 13,
    a.depth.labelOffset = 0.125f;
    a.axis[0].label = "North", a.axis[0].unit = "mN";
    a.axis[1].label = "East", a.axis[1].unit = "mE";
    a.depth.label = "Depth", a.depth.unit = "mD";
    a.nDecimalPlaces = 2;
    a.iVerticalAxis = 1;
    return a;
}

// Numbers and captions come from different blocks. In mode 0 the first axis takes its minimum 1
// from axis[0] but its caption "East" from axis[1]; in mode 2 it takes 2 from axis[1] and "North"
// from axis[0]. Only the depth block supplies both its numbers and its own caption.
TEST_F(MapDrawingSettings, AxisPairOfEachModeWithItsCaptions)
{
    const struct {
        int mode;
        float hMin, vMin;
        const char *hLabel, *hUnit, *vLabel, *vUnit;
    } rows[] = {
        {0, 1, 2, "East", "mE", "North", "mN"},  {-1, 1, 2, "East", "mE", "North", "mN"},
        {3, 1, 2, "East", "mE", "North", "mN"},  {1, 1, 3, "East", "mE", "Depth", "mD"},
        {2, 2, 3, "North", "mN", "Depth", "mD"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.mode);
        CMapDrawing m;
        m.axisSetting = DistinctAxes();
        CAxisSetting two;
        EXPECT_EQ(m.GetAxisSetting(row.mode, two), 1);
        EXPECT_EQ(two.valid, 1);
        EXPECT_EQ(two.axis[0].minimum, row.hMin);
        EXPECT_EQ(two.axis[0].maximum, row.hMin * 11);
        EXPECT_EQ(two.axis[0].interval, row.hMin);
        EXPECT_EQ(two.axis[0].tickCount, 10 + static_cast<int>(row.hMin));
        EXPECT_EQ(two.axis[1].minimum, row.vMin);
        EXPECT_EQ(two.axis[1].tickCount, 10 + static_cast<int>(row.vMin));
        EXPECT_EQ(two.axis[1].labelOffset, row.vMin == 3 ? 0.125f : 0.25f);
        EXPECT_EQ(two.axis[0].label, row.hLabel);
        EXPECT_EQ(two.axis[0].unit, row.hUnit);
        EXPECT_EQ(two.axis[1].label, row.vLabel);
        EXPECT_EQ(two.axis[1].unit, row.vUnit);
        EXPECT_EQ(two.nDecimalPlaces, 2);
        EXPECT_EQ(two.iVerticalAxis, 1);

        // Back again, edited: the same blocks change, the third stays.
        two.axis[0].minimum = -100;
        // The crossing of captions holds on the way back too: in modes 0, -1 and 3 this text ends
        // up in axis[0].label, in modes 1 and 2 in depth.label.
        two.axis[1].label = "Edited";
        two.nDecimalPlaces = 1;
        EXPECT_EQ(m.SetAxisSetting(row.mode, two), 1);
        EXPECT_EQ(m.axesEdited, 1);
        CAxisSetting again;
        m.GetAxisSetting(row.mode, again);
        EXPECT_EQ(again.axis[0].minimum, -100);
        EXPECT_EQ(again.axis[1].label, "Edited");
        EXPECT_EQ(m.axisSetting.nDecimalPlaces, 1);
        // Here m, two and again are all still alive, so the value reached the store during
        // SetAxisSetting and not through their destruction.
        EXPECT_EQ(GetProfileInt("General", "nDecimalPlaces", -1), 1);
        const CAxisSetting3D orig = DistinctAxes();
        if (row.mode == 1) {
            EXPECT_EQ(m.axisSetting.axis[1].minimum, orig.axis[1].minimum); // Y untouched
            // In mode 1 the numbers of axis[0] change while its caption stays, since the first
            // caption of the pair belongs to axis[1].
            EXPECT_EQ(m.axisSetting.axis[0].label, orig.axis[0].label);
            EXPECT_EQ(m.axisSetting.depth.label, "Edited");
        } else if (row.mode == 2) {
            EXPECT_EQ(m.axisSetting.axis[0].minimum, orig.axis[0].minimum); // X untouched
            EXPECT_EQ(m.axisSetting.axis[1].minimum, -100);
        } else {
            EXPECT_EQ(m.axisSetting.depth.minimum, orig.depth.minimum); // depth untouched
            EXPECT_EQ(m.axisSetting.axis[0].label, "Edited");           // the Y caption is pair 1
        }
    }
}

TEST_F(MapDrawingSettings, ATwoAxisSettingGoingAwayWritesItsProfileValues)
{
    {
        // The block ends the life of a, and with it come the writes checked below; nothing saves
        // explicitly.
        CAxisSetting a;
        a.nDecimalPlaces = 2;
        a.iVerticalAxis = 1;
    }
    // The default -1 differs from the expected value, so a value that was never written cannot
    // pass.
    EXPECT_EQ(GetProfileInt("General", "nDecimalPlaces", -1), 2);
    EXPECT_EQ(GetProfileInt("General", "iVerticalAxis", -1), 1);
    // The constructor of a two-axis setting picks up what the last destroyed one left in the
    // store.
    CAxisSetting b;
    EXPECT_EQ(b.nDecimalPlaces, 2);
    EXPECT_EQ(b.iVerticalAxis, 1);
}

} // namespace
