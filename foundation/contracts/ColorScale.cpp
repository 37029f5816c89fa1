/*
 * Builds the levels of a colour scale, either as equal steps coloured from the ramp or by
 * overwriting such a spread with a preset table, and looks colours up by linear search. The builds
 * go through Allocate, which checks the count before it changes anything and sizes the four arrays
 * together. Both lookups bound their search by LevelCount instead of n, but they compare with
 * different ends of a level, so one value can get neighbouring colours from them.
 */
#include "foundation/contracts/ColorScale.h"

#include <algorithm>

namespace
{

struct Rgb {
    int r, g, b;
};

constexpr Rgb kRamp[CColorScale::kRampPoints] = {
    {255, 0, 255}, {255, 0, 200}, {255, 0, 150}, {255, 0, 100}, {255, 0, 50},  {255, 0, 0},   {255, 35, 0},
    {255, 70, 0},  {255, 105, 0}, {255, 135, 0}, {255, 165, 0}, {255, 195, 0}, {255, 225, 0}, {255, 255, 0},
    {240, 255, 0}, {220, 255, 0}, {200, 255, 0}, {180, 255, 0}, {160, 255, 0}, {140, 255, 0}, {120, 255, 0},
    {100, 255, 0}, {75, 255, 0},  {50, 255, 0},  {25, 255, 0},  {0, 255, 0},   {0, 225, 25},  {0, 200, 50},
    {0, 170, 75},  {0, 150, 100}, {0, 125, 125}, {0, 100, 150}, {0, 75, 175},  {0, 50, 200},  {0, 25, 225},
    {0, 0, 255},   {0, 0, 255},
};

constexpr Rgb kPresetColours[CColorScale::kPresetLevels] = {
    {255, 0, 255}, {255, 0, 200}, {255, 0, 100}, {255, 0, 50},  {255, 0, 0},   {255, 90, 0},
    {255, 165, 0}, {255, 180, 0}, {255, 195, 0}, {255, 210, 0}, {255, 225, 0}, {255, 240, 0},
    {255, 255, 0}, {200, 255, 0}, {150, 255, 0}, {90, 255, 0},  {20, 255, 0},  {0, 255, 0},
    {0, 225, 30},  {0, 155, 100}, {0, 55, 200},  {0, 0, 255},   {40, 0, 255},  {60, 0, 255},
    {80, 0, 255},  {100, 0, 255}, {120, 0, 255}, {140, 0, 255}, {160, 0, 255},
};

// The closing 100000 keeps a value such as 5 in level 27 for GetLevelColor, while GetColor gives
// it level 28's colour.
constexpr float kKmPerSecond[CColorScale::kPresetLevels] = {
    0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.10f, 0.11f, 0.12f,     0.13f,
    0.14f, 0.15f, 0.16f, 0.18f, 0.20f, 0.22f, 0.24f, 0.26f, 0.28f,     0.30f,
    0.33f, 0.36f, 0.40f, 0.45f, 0.50f, 0.57f, 0.66f, 0.76f, 100000.0f,
};

constexpr float kFeetPerSecond[CColorScale::kPresetLevels] = {
    130, 160, 190, 220, 250, 280,  310,  340,  380,  420,  460,  500,  540,  600,    660,
    720, 780, 850, 920, 990, 1080, 1180, 1310, 1480, 1640, 1870, 2170, 2500, 100000,
};

} // namespace

int CColorScale::RampPoint(int i, int count)
{
    // With 10 levels, level 9 gives 9 * 37 / 10 = 33.3, so point 33: a short scale stops before
    // the ramp's end.
    const float d = static_cast<float>(i) * static_cast<float>(kRampPoints) / static_cast<float>(count);
    return std::clamp(static_cast<int>(d), 0, kRampPoints - 1);
}

void CColorScale::RampColour(int point, int32_t& r, int32_t& g, int32_t& b)
{
    const Rgb& c = kRamp[std::clamp(point, 0, kRampPoints - 1)];
    r = c.r;
    g = c.g;
    b = c.b;
}

CColorScale::CColorScale(int32_t count)
{
    // A refused count leaves n at 0 and the arrays empty, and the lookups then give black.
    SetRange(kDefaultMinimum, kDefaultMaximum, count);
}

bool CColorScale::Allocate(int32_t count)
{
    if (count < 1 || count > kMaxLevels)
        return false;
    auto size = static_cast<size_t>(count);
    levelValues.assign(size, 0.0f);
    red.resize(size);
    green.resize(size);
    blue.resize(size);
    levelValues.shrink_to_fit();
    red.shrink_to_fit();
    green.shrink_to_fit();
    blue.shrink_to_fit();
    for (int i = 0; i < count; ++i) {
        const Rgb& c = kRamp[RampPoint(i, count)];
        red[i] = c.r;
        green[i] = c.g;
        blue[i] = c.b;
    }
    n = count;
    return true;
}

bool CColorScale::SetRange(float minimumValue, float maximumValue, int32_t count)
{
    if (!Allocate(count))
        return false;
    minimum = minimumValue;
    maximum = maximumValue;
    // 1 to 35 in 36 levels gives a step of 34 / 36 = 0.944: level 1 starts at 1.944 and level 35
    // at 34.056, so the maximum is not itself a level's start.
    step = (maximum - minimum) / static_cast<float>(count);
    for (int i = 0; i < count; ++i)
        levelValues[i] = static_cast<float>(i) * step + minimum;
    return true;
}

int CColorScale::LevelCount() const
{
    // A negative n becomes 0 before the cast, which would otherwise turn it into a huge unsigned
    // count.
    size_t count = std::min({levelValues.size(), red.size(), green.size(), blue.size()});
    return static_cast<int>(std::min(count, static_cast<size_t>(std::max(n, 0))));
}

int CColorScale::GetLevelColor(float value, int& r, int& g, int& b) const
{
    const int count = LevelCount();
    if (count < 1) {
        r = g = b = 0;
        return 0;
    }
    int i = 0;
    // A value equal to a boundary belongs to the level that starts there, and the negated test
    // sends NaN to the last level.
    while (i < count - 1 && !(value < levelValues[i + 1]))
        ++i;
    r = red[i];
    g = green[i];
    b = blue[i];
    return i;
}

COLORREF CColorScale::GetColor(float value) const
{
    const int count = LevelCount();
    if (count < 1)
        return RGB(0, 0, 0);
    int i = 0;
    // In the km/s preset 0.045 stops at level 1, whose boundary 0.05 is the first above it;
    // GetLevelColor gives level 0.
    while (i < count && !(levelValues[i] > value))
        ++i;
    if (i == count)
        i = count - 1;
    return RGB(red[i], green[i], blue[i]);
}

// Assigning a fresh scale first clears the flags and gives arrays of 29 entries for the loop to
// fill; minimum, maximum and step stay those of the default spread.
void CColorScale::LoadPreset(const float* values)
{
    *this = CColorScale(kPresetLevels);
    for (int i = 0; i < kPresetLevels; ++i) {
        levelValues[i] = values[i];
        red[i] = kPresetColours[i].r;
        green[i] = kPresetColours[i].g;
        blue[i] = kPresetColours[i].b;
    }
}

void CColorScale::LoadPresetKmPerSecond()
{
    LoadPreset(kKmPerSecond);
}

void CColorScale::LoadPresetFeetPerSecond()
{
    LoadPreset(kFeetPerSecond);
}
