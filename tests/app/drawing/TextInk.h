// Where recorded texts put their ink: each text painted alone by the cairo back end at the scale
// of the picture in question (at screen scales a font's hinting makes texts relatively wider than
// on paper), and its inked pixels gathered, so a drawing test can tell that no text runs into
// another or into a line, and that nothing drawn after a text covers part of it.
#pragma once

#include "support/RecordingDC.h"

#include <string>
#include <vector>

struct TextInk {
    std::string text;
    // Logical, y up: left and right, top above bottom; right == left when the text left no ink.
    CRect box;
    // Device pixels (y down, of a picture whose top-left is the logical origin, at the scale
    // asked for) the text alone covers fully.
    std::vector<CPoint> solid;
};

// The texts of the recording, in order, for a picture `width` by `height` pixels of
// `unitsPerPixel` logical units each.
std::vector<TextInk> TextInks(const CRecordingDC& dc, int width, int height, double unitsPerPixel = 1.0);

// False when either box is empty (a text without ink).
bool BoxesOverlap(const CRect& a, const CRect& b);
