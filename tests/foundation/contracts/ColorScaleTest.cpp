/*
 * Checks a colour scale made of four parallel arrays: level values, red, green and blue. Allocate
 * sizes them, SetRange spreads levels over a range and colours them from a ramp, and two presets
 * load fixed tables. GetLevelColor answers with the level a value lies in, GetColor with the
 * colour one level higher, held at the last level. Refused level counts must leave the scale as it
 * was, and lookups must stay inside the arrays even when these are empty or shorter than n.
 */
#include "foundation/contracts/ColorScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// The ramp as the suite publishes it, point by point.
const int kRampTable[37][3] = {
    {255, 0, 255}, {255, 0, 200}, {255, 0, 150}, {255, 0, 100}, {255, 0, 50},  {255, 0, 0},   {255, 35, 0},
    {255, 70, 0},  {255, 105, 0}, {255, 135, 0}, {255, 165, 0}, {255, 195, 0}, {255, 225, 0}, {255, 255, 0},
    {240, 255, 0}, {220, 255, 0}, {200, 255, 0}, {180, 255, 0}, {160, 255, 0}, {140, 255, 0}, {120, 255, 0},
    {100, 255, 0}, {75, 255, 0},  {50, 255, 0},  {25, 255, 0},  {0, 255, 0},   {0, 225, 25},  {0, 200, 50},
    {0, 170, 75},  {0, 150, 100}, {0, 125, 125}, {0, 100, 150}, {0, 75, 175},  {0, 50, 200},  {0, 25, 225},
    {0, 0, 255},   {0, 0, 255},
};

// rgb must point to three values. The level goes into the message because callers loop, and the
// numbers alone would not tell which level differs.
void ExpectLevelColour(const CColorScale& s, int level, const int rgb[3])
{
    EXPECT_EQ(s.red[level], rgb[0]) << "level " << level;
    EXPECT_EQ(s.green[level], rgb[1]) << "level " << level;
    EXPECT_EQ(s.blue[level], rgb[2]) << "level " << level;
}

TEST(ColorScale, AllocateReplacesTheFourArraysEachTime)
{
    CColorScale scale;
    // The counts rise and fall, so arrays left at an earlier size are noticed.
    for (int n : {36, 29, 74, 1, 36}) {
        ASSERT_TRUE(scale.Allocate(n));
        EXPECT_EQ(scale.n, n);
        EXPECT_EQ(scale.levelValues.size(), static_cast<size_t>(n));
        EXPECT_EQ(scale.red.size(), static_cast<size_t>(n));
        EXPECT_EQ(scale.green.size(), static_cast<size_t>(n));
        EXPECT_EQ(scale.blue.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            scale.levelValues[i] = static_cast<float>(i);
            scale.blue[i] = 255;
        }
    }
}

TEST(ColorScale, AllocateRefusesACountItCannotTakeAndKeepsTheLevels)
{
    CColorScale scale;
    ASSERT_TRUE(scale.Allocate(3));
    scale.levelValues = {1, 2, 3};
    scale.coloursSet = 1;
    // Zero, negative counts and the first count above the limit. The check has to come before the
    // arrays are touched, or the three levels would be lost.
    for (int n : {0, -1, -3, CColorScale::kMaxLevels + 1, INT32_MIN}) {
        EXPECT_FALSE(scale.Allocate(n));
        EXPECT_EQ(scale.n, 3);
        EXPECT_EQ(scale.levelValues, (std::vector<float>{1, 2, 3}));
    }
    EXPECT_EQ(scale.coloursSet, 1); // flags are the caller's
}

TEST(ColorScale, AllocateGivesDefinedValuesAndRampColours)
{
    CColorScale scale(36);
    // Marks the old levels with 77, so a leftover would show. After Allocate the values are 0
    // while the colours already follow the ramp.
    scale.levelValues.assign(36, 77.0f);
    ASSERT_TRUE(scale.Allocate(10));
    // Integer results of i * 37 / 10: level 3 gives 111 / 10 = 11, level 9 gives 333 / 10 = 33.
    const int points[10] = {0, 3, 7, 11, 14, 18, 22, 25, 29, 33};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(scale.levelValues[i], 0.0f);
        ExpectLevelColour(scale, i, kRampTable[points[i]]);
    }
}

TEST(ColorScale, ConstructorSpreadsOneToThirtyFiveWithFlagsCleared)
{
    const CColorScale s(36);
    EXPECT_EQ(s.n, 36);
    EXPECT_EQ(s.minimum, 1.0f);
    EXPECT_EQ(s.maximum, 35.0f);
    EXPECT_EQ(s.step, 34.0f / 36.0f);
    EXPECT_EQ(s.levelValues[0], 1.0f);
    EXPECT_EQ(s.levelsFixed + s.coloursSet + s.levelsLoaded, 0);
}

TEST(ColorScale, SetRangeTakesRampPointsByTruncatedProportion)
{
    struct Case {
        int n;
        std::vector<int> points; // ramp point of each level, worked out by hand from i * 37 / n
    } cases[] = {
        {10, {0, 3, 7, 11, 14, 18, 22, 25, 29, 33}},
        {36, {}}, // point i
        {74, {}}, // point i / 2
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.n);
        CColorScale s;
        ASSERT_TRUE(s.SetRange(0.0f, 100.0f, c.n));
        ASSERT_EQ(s.n, c.n);
        for (int i = 0; i < c.n; ++i) {
            // With 36 levels, i * 37 / 36 is i up to the last one (1295 / 36 = 35), so ramp point
            // 36 is not reached. With 74 levels each point serves two, and level 73 takes point
            // 36.
            int point = c.n == 36 ? i : c.n == 74 ? i / 2 : c.points[i];
            ExpectLevelColour(s, i, kRampTable[point]);
        }
    }
}

TEST(ColorScale, SetRangeZeroToHundredInTenLevels)
{
    CColorScale s(36);
    // Set beforehand to show that SetRange leaves these flags alone, unlike the presets, which
    // clear them.
    s.levelsFixed = 1;
    s.levelsLoaded = 1;
    ASSERT_TRUE(s.SetRange(0.0f, 100.0f, 10));
    // The range is divided by the number of levels, not by the gaps between them: 100 / 10 = 10.
    // The last level therefore starts at 90, and the maximum is not a level of its own.
    EXPECT_EQ(s.step, 10.0f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.levelValues[i], 10.0f * i);
    EXPECT_EQ(s.levelsFixed, 1); // untouched
    EXPECT_EQ(s.levelsLoaded, 1);

    // A level starts at its own value, so 10 lies in level 1 and 89.99 still in level 8. GetColor
    // goes one higher, except that -5, below the first level, stays at 0, and 95 and 150 stay at
    // 9.
    struct {
        float value;
        int level;     // GetLevelColor
        int nextLevel; // GetColor's level
    } rows[] = {
        {95.0f, 9, 9},  {-5.0f, 0, 0}, {10.0f, 1, 2},  {5.0f, 0, 1},
        {150.0f, 9, 9}, {0.0f, 0, 1},  {89.99f, 8, 9},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.value);
        // -1 is not a colour part, so an output that was not written fails below.
        int r = -1, g = -1, b = -1;
        EXPECT_EQ(s.GetLevelColor(row.value, r, g, b), row.level);
        EXPECT_EQ(r, s.red[row.level]);
        EXPECT_EQ(g, s.green[row.level]);
        EXPECT_EQ(b, s.blue[row.level]);
        const int l = row.nextLevel;
        // A COLORREF holds red in the low byte, then green, then blue.
        EXPECT_EQ(s.GetColor(row.value),
                  static_cast<COLORREF>(s.red[l] | (s.green[l] << 8) | (s.blue[l] << 16)));
    }
}

TEST(ColorScale, EqualMinimumAndMaximumGiveStepZeroAndTheLastLevelAtOrAbove)
{
    CColorScale s;
    // A range without width gives step 0, so a lookup must not divide by the step. With equal
    // levels, 5 and above reach the last one, while 4 lies below them and gives level 0.
    ASSERT_TRUE(s.SetRange(5.0f, 5.0f, 8));
    EXPECT_EQ(s.step, 0.0f);
    int r, g, b;
    for (float v : {5.0f, 6.0f, 1e9f})
        EXPECT_EQ(s.GetLevelColor(v, r, g, b), 7) << v;
    EXPECT_EQ(s.GetLevelColor(4.0f, r, g, b), 0);
}

TEST(ColorScale, SetRangeRefusesALevelCountBelowOneAndKeepsTheScale)
{
    CColorScale s;
    ASSERT_TRUE(s.SetRange(0.0f, 100.0f, 10));
    // The refused calls pass a different range, 1 to 2, so storing it before the count is checked
    // would show in minimum and step.
    const CColorScale before = s;
    for (int n : {0, -3}) {
        EXPECT_FALSE(s.SetRange(1.0f, 2.0f, n));
        EXPECT_EQ(s.n, 10);
        EXPECT_EQ(s.levelValues, before.levelValues);
        EXPECT_EQ(s.red, before.red);
        EXPECT_EQ(s.minimum, 0.0f);
        EXPECT_EQ(s.step, 10.0f);
        int r, g, b;
        EXPECT_EQ(s.GetLevelColor(95.0f, r, g, b), 9);
    }
}

TEST(ColorScale, LookupsOnAnEmptyOrShortenedScaleStayInsideTheArrays)
{
    CColorScale empty;
    // Starts at 1, so the zeros expected below must come from the lookup.
    int r = 1, g = 1, b = 1;
    EXPECT_EQ(empty.GetLevelColor(3.0f, r, g, b), 0);
    EXPECT_EQ(r + g + b, 0);
    EXPECT_EQ(empty.GetColor(3.0f), RGB(0, 0, 0));

    // A reader that hands over shorter arrays than n.
    CColorScale s(36);
    // n stays 36 while the arrays hold two entries. LevelCount goes by the arrays, and so must the
    // lookups: 50 is above 10, so both end at index 1.
    s.levelValues = {0.0f, 10.0f};
    s.red = {1, 2};
    s.green = {3, 4};
    s.blue = {5, 6};
    EXPECT_EQ(s.LevelCount(), 2);
    EXPECT_EQ(s.GetLevelColor(50.0f, r, g, b), 1);
    EXPECT_EQ(s.GetColor(50.0f), RGB(2, 4, 6));
}

TEST(ColorScale, RepeatedSetRangeReplacesTheLevels)
{
    CColorScale s(36);
    for (int k = 1; k <= 200; ++k) {
        // The count climbs to 50 and drops back to 1 at multiples of 50; levels have to be
        // replaced, not appended.
        ASSERT_TRUE(s.SetRange(0.0f, static_cast<float>(k), 1 + k % 50));
        ASSERT_EQ(s.levelValues.size(), static_cast<size_t>(1 + k % 50));
    }
}

TEST(ColorScale, NonFiniteValuesFallIntoTheLastLevel)
{
    CColorScale s;
    ASSERT_TRUE(s.SetRange(0.0f, 100.0f, 10));
    int r, g, b;
    // NaN compares false with every number, so no level counts as above it and the last one
    // answers. Minus infinity is below the first level and gives 0.
    EXPECT_EQ(s.GetLevelColor(std::numeric_limits<float>::quiet_NaN(), r, g, b), 9);
    EXPECT_EQ(s.GetLevelColor(-std::numeric_limits<float>::infinity(), r, g, b), 0);
}

// One row serves both presets: they share the colours and differ only in the level value.
struct PresetRow {
    int r, g, b;
    float kmPerSecond, feetPerSecond;
};

// The two standard tables, as published.
const PresetRow kPresets[29] = {
    {255, 0, 255, 0.04f, 130},
    {255, 0, 200, 0.05f, 160},
    {255, 0, 100, 0.06f, 190},
    {255, 0, 50, 0.07f, 220},
    {255, 0, 0, 0.08f, 250},
    {255, 90, 0, 0.09f, 280},
    {255, 165, 0, 0.10f, 310},
    {255, 180, 0, 0.11f, 340},
    {255, 195, 0, 0.12f, 380},
    {255, 210, 0, 0.13f, 420},
    {255, 225, 0, 0.14f, 460},
    {255, 240, 0, 0.15f, 500},
    {255, 255, 0, 0.16f, 540},
    {200, 255, 0, 0.18f, 600},
    {150, 255, 0, 0.20f, 660},
    {90, 255, 0, 0.22f, 720},
    {20, 255, 0, 0.24f, 780},
    {0, 255, 0, 0.26f, 850},
    {0, 225, 30, 0.28f, 920},
    {0, 155, 100, 0.30f, 990},
    {0, 55, 200, 0.33f, 1080},
    {0, 0, 255, 0.36f, 1180},
    {40, 0, 255, 0.40f, 1310},
    {60, 0, 255, 0.45f, 1480},
    {80, 0, 255, 0.50f, 1640},
    {100, 0, 255, 0.57f, 1870},
    {120, 0, 255, 0.66f, 2170},
    {140, 0, 255, 0.76f, 2500},
    {160, 0, 255, 100000.0f, 100000.0f},
};

TEST(ColorScale, PresetsHoldTheTwoStandardTablesWithFlagsCleared)
{
    for (bool feet : {false, true}) {
        SCOPED_TRACE(feet);
        CColorScale s(36);
        // Set to 1 because the constructor leaves them at 0, which would hide a preset that does
        // not clear them.
        s.levelsFixed = s.coloursSet = s.levelsLoaded = 1;
        if (feet)
            s.LoadPresetFeetPerSecond();
        else
            s.LoadPresetKmPerSecond();
        ASSERT_EQ(s.n, 29);
        ASSERT_EQ(s.LevelCount(), 29);
        for (int i = 0; i < 29; ++i) {
            EXPECT_EQ(s.levelValues[i], feet ? kPresets[i].feetPerSecond : kPresets[i].kmPerSecond) << i;
            const int rgb[3] = {kPresets[i].r, kPresets[i].g, kPresets[i].b};
            ExpectLevelColour(s, i, rgb);
        }
        // The range is not taken from the table: it stays at 1 to 35 although the values start at
        // 0.04 or 130.
        EXPECT_EQ(s.minimum, 1.0f);
        EXPECT_EQ(s.maximum, 35.0f);
        EXPECT_EQ(s.levelsFixed + s.coloursSet + s.levelsLoaded, 0);
    }
}

} // namespace
