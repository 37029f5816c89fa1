// Value-to-colour mapping of n levels: level i covers the values from its level value up to the
// next one, the last level everything above its value; each level has a red, green and blue
// colour of 0..255. The model file stores n, the level values and the colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CColorScale
{
public:
    // The most levels a scale takes; a larger count read from a file is refused.
    static constexpr int32_t kMaxLevels = 1 << 20;

    // Replaces the four level arrays with arrays of n entries (cleared) and sets n. False, with
    // the scale unchanged, when n is negative or above kMaxLevels.
    bool Allocate(int32_t count);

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
};
