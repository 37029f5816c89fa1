// The axis frame of a 2D map drawn from a two-axis setting: ticks, optional grid lines, tick
// labels, the two captions, the remainder edges and, for a georeferenced model, the latitudes and
// longitudes of the frame's corners. The setting's axis 1 is horizontal, axis 2 vertical.
// Positions in logical units (0.1 mm, y up): the frame's top-left corner at (ox, -oy), W wide and
// H high; offsets below the page top (oy, y) are positive downwards and drawn at -y.
// The vertical remainder of a span that is not a whole multiple of the interval lies at the top,
// in plans and sections alike; every label states the value at its tick plus the label offset.
// A horizontal axis's labels are centred on their ticks (by the label width of TextScale).
// Ticks too close for their labels carry a label only at every n-th tick from the minimum's, the
// least n that keeps the labels apart, so no label is drawn over another.
// An axis with a zero span or interval gets a single tick; nothing divides by zero.
#pragma once

#include "foundation/contracts/AxisSetting.h"
#include "foundation/contracts/QuellionDC.h"

#include <string>

class CGeoReference;

// A logarithmic label of value: "%4.0f" above 1, "%4.1f" from 0.09, "%4.2f" from 0.009, "%4.3f"
// from 0.0009, "%4.4f" from 0.00009; a smaller value leaves the text as it was.
void FormatTickLabel(std::string& text, double value);

// The tick label of a linear axis: nDecimalPlaces 1 "%.1f", 2 "%.2f", any other "%.0f".
std::string FormatAxisValue(int nDecimalPlaces, double value);

class CAxisFrame
{
public:
    static constexpr int kMaxTicks = 1000;

    // The vertical caption begins this far left of the frame, on a line 70 units above its top.
    static constexpr int kVerticalCaptionLeft = 150;

    explicit CAxisFrame(CAxisSetting& axes) : m_axes(axes) {}

    // The most the vertical caption reaches to the right (its label width from where it begins).
    static int VerticalCaptionRight(int ox, const std::string& vCaption);

    // Intervals a tenth of each span when the setting is not valid; tick counts
    // int(|span| / interval + 0.1) + 1 (one tick for a zero span or interval, at most kMaxTicks);
    // then the frame on linear axes.
    void DrawAxes(CQuellionDC& dc, int ox, int oy, int frameHeight, int frameWidth,
                  const std::string& hCaption, const std::string& vCaption, int& maxX, int& maxY,
                  float labelOffset1, float labelOffset2, const CGeoReference* geo, int showGrid,
                  int showText, int isSection);

    struct Frame {
        int ox = 0;
        int oy = 0;
        int height = 0;
        int width = 0;
        double spanH = 0; // value spans that W and H stand for
        double spanV = 0;
        std::string hCaption;
        std::string vCaption;
        float labelOffset1 = 0;
        float labelOffset2 = 0;
        const CGeoReference* geo = nullptr;
        int showGrid = 1;
        int showText = 1;
        int isSection = 0;
        bool logarithmicH = false;
        bool logarithmicV = false;
    };
    // Draws the frame with the setting's tick counts; raises maxX and maxY to the largest |x| and
    // |y| the frame reaches.
    void DrawAxisFrame(CQuellionDC& dc, const Frame& frame, int& maxX, int& maxY) const;

private:
    CAxisSetting& m_axes;
};
