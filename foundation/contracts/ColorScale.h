// Value-to-colour mapping of n levels: level i covers the values from its level value up to the
// next one, the last level everything above its value; each level has a red, green and blue
// colour of 0..255. The levels come from an even spread over a fixed 37-point ramp (magenta over
// red, yellow and green to blue), from one of two 29-level presets, or from a file or a contour
// setup. The model file stores n, the level values and the colours.
// A scale always has at least one level once built with a count; the lookups take the levels
// that all four arrays hold, so arrays a caller replaced with shorter ones are never overrun.
#pragma once

#include "foundation/contracts/DrawingTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CColorScale
{
public:
    // The most levels a scale takes; a larger count read from a file is refused.
    static constexpr int32_t kMaxLevels = 1 << 20;
    static constexpr int kRampPoints = 37;
    static constexpr int kPresetLevels = 29;
    // A new model's scales: this many levels spread from kDefaultMinimum to kDefaultMaximum.
    static constexpr int32_t kDefaultLevels = 36;
    static constexpr float kDefaultMinimum = 1.0f;
    static constexpr float kDefaultMaximum = 35.0f;

    // No levels; the model file's reader and callers that fill a scale themselves start here.
    CColorScale() = default;
    // n levels spread from kDefaultMinimum to kDefaultMaximum; flags cleared.
    explicit CColorScale(int32_t count);
    // The scale of a new model: the default levels, following the model's values.
    static CColorScale Default() { return CColorScale(kDefaultLevels); }

    // A scale that follows the model is spread over the values of the map or slice each time it
    // is drawn. Levels from elsewhere (a .geo file, the model file, a preset, a contour file or
    // setup) replace that: MarkLoaded keeps them, and `fixed` keeps the drawing from even asking
    // the model for its value range. FollowModel returns to the spread.
    bool FollowsModel() const { return levelsFixed == 0 && levelsLoaded == 0; }
    void MarkLoaded(bool fixed)
    {
        levelsLoaded = 1;
        if (fixed)
            levelsFixed = 1;
    }
    void FollowModel() { levelsLoaded = levelsFixed = 0; }

    // Replaces the four level arrays with arrays of n entries, the values 0 and the colours spread
    // over the ramp as SetRange spreads them, and sets n. False, with the scale unchanged, when n
    // is below 1 or above kMaxLevels. The flags are the caller's.
    bool Allocate(int32_t count);
    // n equal steps from the minimum: level i starts at i * step + minimum and takes ramp point
    // RampPoint(i, n), all in single precision. False, with the scale unchanged, when Allocate
    // refuses n. The flags are not touched.
    bool SetRange(float minimumValue, float maximumValue, int32_t count);

    // The first level i below n - 1 whose next boundary lies above the value, else the last one;
    // its colour goes to red, green, blue. An empty scale gives 0 and black.
    int GetLevelColor(float value, int& r, int& g, int& b) const;
    // The first level whose boundary lies above the value, else the last one, as red in the low
    // byte: a value inside level i gets level i + 1's colour (the 3D colouring). Black when empty.
    COLORREF GetColor(float value) const;

    // Construction forms: the scale becomes what CColorScale(29) builds, then takes the 29 levels
    // of the km/s preset (0.04 to 0.76, top sentinel 100000) or the ft/s preset (130 to 2500,
    // 100000), both with the same colours. The flags are left cleared for the caller to set.
    void LoadPresetKmPerSecond();
    void LoadPresetFeetPerSecond();

    // The levels that every one of the four arrays holds, at most n.
    int LevelCount() const;

    // The ramp point of level i of n: int(i * kRampPoints / n) in single precision, within the ramp.
    static int RampPoint(int i, int count);
    // The colour of ramp point 0..36.
    static void RampColour(int point, int32_t& r, int32_t& g, int32_t& b);

    int32_t n = 0;
    std::vector<float> levelValues; // non-decreasing lower boundaries
    std::vector<int32_t> red;
    std::vector<int32_t> green;
    std::vector<int32_t> blue;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;        // (maximum - minimum) / n
    int32_t levelsFixed = 0;  // 1: the map drawing never refreshes the range from the model
    int32_t coloursSet = 0;   // 1: levels set explicitly; only then does the model file store them
    int32_t levelsLoaded = 0; // 1: levels from a file, a preset or the contour setup

private:
    void LoadPreset(const float* values);
};
