// The text scale of one drawing and the two label fonts that every map, axis and legend routine
// writes its texts with. The program takes the values of the system version the layouts were
// tuned on: Windows-6 flag 1 and text scale 1.0.
#pragma once

#include "foundation/contracts/DrawingTypes.h"

#include <string_view>

// One pair per thread, so that pictures drawn at once on several threads (the rotation's
// pre-render) never share the records the routines change.
// Japanese texts: height 40, Shift-JIS, fixed pitch roman, the device's default face.
extern thread_local CFont g_labelFont;
// Every other language: height 40, ANSI, fixed pitch roman, "Arial".
extern thread_local CFont g_labelFontArial;

class CTextScale
{
public:
    // Also puts both label fonts back to their defaults.
    CTextScale();

    int m_bWindows6;
    float m_fTextScale;

    // The font for a text of `height` logical units: g_labelFont at that height when g_language is
    // 1, else g_labelFontArial at the height times the text scale, truncated. The chosen record
    // keeps the height, as the routines that read it afterwards expect.
    CFont LabelFont(int height) const;
    // The most a label of `text` written in LabelFont(height) can reach to the right of its point:
    // a digit or sign takes at most 0.55 of the cell height, a point 0.3, any other character 0.65.
    int LabelWidth(int height, std::string_view text) const;
    // The tick labels' stride that keeps labels `extent` units long (along the axis) from
    // touching when their ticks lie `spacing` units apart: 1 when they fit, else the least
    // multiple that does, so a label is drawn at every stride-th tick.
    static int LabelStride(double spacing, int extent);
};
