// The display state of one grid cell against the display threshold: hidden or shown, which of its
// six faces are exposed to a hidden or masked neighbour, and whether its column lies too far
// from every data point. Eight int32 words, all 0 when created.
#pragma once

#include <cstdint>

struct CGridCellFlags {
    enum State : int32_t { Shown = 0, Hidden = 1, ShownWithFaces = 2 };

    int32_t state = Shown;
    int32_t faceUp = 0;   // towards k - 1 (the upper face); 1 = exposed
    int32_t faceDown = 0; // towards k + 1
    int32_t faceJMinus = 0;
    int32_t faceJPlus = 0;
    int32_t faceIMinus = 0;
    int32_t faceIPlus = 0;
    int32_t masked = 0; // 1 = farther than MaximumDistance from every data point
};

static_assert(sizeof(CGridCellFlags) == 8 * sizeof(int32_t));
