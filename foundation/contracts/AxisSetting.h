// The two axes of one drawing: per axis minimum, maximum, tick interval, tick count, an offset
// added to every tick label, and the caption's label and unit; plus the number of decimal
// places of the tick labels and the vertical-axis choice, both kept in the profile.
// Caption pair 1 goes with the first numeric block, pair 2 with the second; in the three-axis
// form block 1 is X, block 2 Y, while pair 1 holds the Y caption and pair 2 the X caption.
// Ranges, intervals and tick counts start unset (zero here); every user fills them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CAxisSetting
{
public:
    // One numeric block with the caption pair of the same number.
    struct Axis {
        float minimum = 0.0f;
        float maximum = 0.0f;
        float interval = 0.0f;
        int32_t tickCount = 0;
        float labelOffset = 0.0f;
        std::string label;
        std::string unit = "m";
    };

    // Labels "Y" and "X", units "m"; nDecimalPlaces and iVerticalAxis from the profile.
    CAxisSetting();
    CAxisSetting(const CAxisSetting&) = default;
    CAxisSetting& operator=(const CAxisSetting&) = default;
    // Writes the two profile values, as every setting does when it goes away.
    ~CAxisSetting();

    // Profile "General": "nDecimalPlaces", then "iVerticalAxis".
    void SaveProfile() const;

    int32_t valid = 0; // 1 once filled for drawing or read from a model file
    int32_t reserved = 0;
    // Blocks 1 and 2, with caption pairs 1 and 2.
    std::array<Axis, 2> axis = {Axis{.label = "Y"}, Axis{.label = "X"}};
    int32_t nDecimalPlaces = 0; // 1 "%.1f", 2 "%.2f", other "%.0f"
    int32_t iVerticalAxis = 0;
};
