// What the display shows and how: the 2D display modes, the map's display switches, the colour
// modes, the contour levels, the map scale, the maximum distance, the units, the axis dialog, the
// model origin and the 3D options.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <optional>
#include <span>
#include <string_view>

class CColorScale;

// The number of contour levels from the minimum up to the maximum by the interval, plus the top
// level: floor((maximum - minimum) / interval + a small tolerance) + 2; nothing when the count
// is not a usable level count of a colour scale.
std::optional<int> ContourLevelCount(float minimum, float maximum, float interval);
// The scale's levels from the minimum by the interval, the last one 1e8, coloured from the ramp
// (reversed when inverted); the scale becomes fixed and loaded. False, with the scale unchanged,
// when the count cannot be held.
bool SetUpContourLevels(CColorScale& scale, float minimum, float maximum, float interval, bool invert);
// A contour file's text: the level count, then one line a level of value, red, green and blue.
// The scale takes the level lines present, at most the count; a level with all four values
// takes its colours too, the others keep the resized scale's ramp colour. False, with the scale
// unchanged, when the count or the lines present are fewer than 2.
bool ReadContourLevels(std::string_view text, CColorScale& scale);

std::span<const CommandEntry> DisplayCommands();
