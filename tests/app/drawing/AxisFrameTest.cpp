#include "app/drawing/AxisFrame.h"

#include "app/drawing/CairoDC.h"
#include "app/drawing/TextScale.h"
#include "geo/georef/GeoReference.h"
#include "platform/Format.h"
#include "support/FreshSettings.h"
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Op = CRecordingDC::Op;

struct Segment {
    CPoint from, to;
    CPen pen;
};

std::vector<Segment> Segments(const CRecordingDC& dc)
{
    std::vector<Segment> lines;
    for (const auto& c : dc.Calls())
        if (c.op == Op::LineTo)
            lines.push_back({c.position, {c.args[0], c.args[1]}, c.pen});
    return lines;
}

struct Label {
    CPoint at;
    std::string text;
    int height;
    COLORREF colour;
};

std::vector<Label> Labels(const CRecordingDC& dc)
{
    std::vector<Label> texts;
    for (const auto& c : dc.Calls())
        if (c.op == Op::TextOutString || c.op == Op::TextOutChars)
            texts.push_back({{c.args[0], c.args[1]}, c.text, c.font.height, c.textColor});
    return texts;
}

const CPen kThick{PS_SOLID, 4, RGB(50, 50, 50)};
const CPen kThin{PS_SOLID, 2, RGB(100, 100, 100)};

// 0 to 100 across by 10, 0 to 50 up by 10; the frame 1000 by 500 at (200, 300): one unit a metre
// across, ten down.
CAxisSetting Plan()
{
    CAxisSetting a;
    a.valid = 1;
    a.axis[0].minimum = 0, a.axis[0].maximum = 100, a.axis[0].interval = 10;
    a.axis[1].minimum = 0, a.axis[1].maximum = 50, a.axis[1].interval = 10;
    a.nDecimalPlaces = 0;
    return a;
}

int Draw(CQuellionDC& dc, CAxisSetting& a, int showGrid, int showText, const CGeoReference* geo = nullptr,
         float offset1 = 0, float offset2 = 0)
{
    int maxX = 0, maxY = 0;
    CAxisFrame(a).DrawAxes(dc, 200, 300, 500, 1000, "X (m)", "Y (m)", maxX, maxY, offset1, offset2, geo,
                           showGrid, showText, 0);
    EXPECT_EQ(maxX, 1200);
    return maxY;
}

TEST(AxisFrame, TicksGridLinesAndThickEdges)
{
    for (int grid : {1, 0}) {
        SCOPED_TRACE(grid);
        CAxisSetting a = Plan();
        CRecordingDC dc;
        EXPECT_EQ(Draw(dc, a, grid, 1), 800);
        EXPECT_EQ(a.axis[0].tickCount, 11);
        EXPECT_EQ(a.axis[1].tickCount, 6);
        std::vector<Segment> lines = Segments(dc);
        auto has = [&](CPoint from, CPoint to, const CPen& pen) {
            return std::any_of(lines.begin(), lines.end(), [&](const Segment& s) {
                return s.from == from && s.to == to && s.pen == pen;
            });
        };
        for (int i = 0; i < 6; ++i) {
            const int y = -(300 + 100 * i);
            EXPECT_TRUE(has({195, y}, {200, y}, kThin)) << i;
            EXPECT_TRUE(has({1200, y}, {1205, y}, kThick)) << i;
            const bool edge = i == 0 || i == 5;
            EXPECT_EQ(has({200, y}, {1200, y}, edge ? kThick : kThin), edge || grid == 1) << i;
        }
        for (int i = 0; i < 11; ++i) {
            const int x = 200 + 100 * i;
            EXPECT_TRUE(has({x, -295}, {x, -300}, kThick)) << i;
            EXPECT_TRUE(has({x, -800}, {x, -805}, kThick)) << i;
            const bool edge = i == 0 || i == 10;
            EXPECT_EQ(has({x, -300}, {x, -800}, edge ? kThick : kThin), edge || grid == 1) << i;
        }
        // Whole multiples: no remainder edges beyond the first and last lines.
        const size_t frameLines = static_cast<size_t>(grid == 1 ? 6 + 11 : 4);
        EXPECT_EQ(lines.size(), 6 * 2 + 11 * 2 + frameLines);
        // Every pen put back.
        EXPECT_EQ(dc.CurrentPen(), CPen{});
        EXPECT_EQ(dc.CurrentFont(), CRecordingDC().CurrentFont());
    }
}

TEST(AxisFrame, LabelsWithOffsetsAndCaptions)
{
    CAxisSetting a = Plan();
    a.nDecimalPlaces = 1;
    CRecordingDC dc;
    // Offset labels ("100.0" to "200.0") that fit between ticks 100 units apart.
    Draw(dc, a, 1, 1, nullptr, 100.0f, 2.0f);
    std::vector<Label> texts = Labels(dc);
    ASSERT_EQ(texts.size(), 6u + 1u + 11u + 1u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(texts[i].at, (CPoint{50, -(300 + 100 * i) + 20})) << i;
        EXPECT_EQ(texts[i].text, Sprintf("%.1f", (5 - i) * 10.0 + 2.0)) << i;
        EXPECT_EQ(texts[i].height, 35);
    }
    EXPECT_EQ(texts[6].text, "Y (m)");
    EXPECT_EQ(texts[6].at, (CPoint{50, -230}));
    // Each "1x0.0" is four digits and a point: 88 units wide at height 35, half of it left of its tick.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(texts[7 + i].at, (CPoint{200 + 100 * i - 44, -830})) << i;
        EXPECT_EQ(texts[7 + i].text, Sprintf("%.1f", i * 10.0 + 100.0)) << i;
    }
    EXPECT_EQ(texts[18].text, "X (m)");
    EXPECT_EQ(texts[18].at, (CPoint{200 + 1000 / 2 - 150, -920}));

    CRecordingDC quiet;
    CAxisSetting b = Plan();
    Draw(quiet, b, 1, 0);
    EXPECT_TRUE(Labels(quiet).empty());
}

TEST(AxisFrame, LabelFormatByDecimalPlaces)
{
    const struct {
        int places;
        double value;
        const char* text;
    } rows[] = {{0, 12.5, "12"},    {0, 13.5, "14"}, {1, 12.25, "12.2"},
                {2, 0.125, "0.12"}, {3, 7.0, "7"},   {-1, -2.4, "-2"}};
    for (auto& row : rows)
        EXPECT_EQ(FormatAxisValue(row.places, row.value), row.text) << row.places << " " << row.value;

    const struct {
        double value;
        const char* text;
    } logs[] = {{1000, "1000"}, {1.5, "   2"},    {1, " 1.0"},        {0.09, " 0.1"},
                {0.05, "0.05"}, {0.001, "0.001"}, {0.0001, "0.0001"}, {0.00001, "kept"}};
    for (auto& row : logs) {
        std::string text = "kept";
        FormatTickLabel(text, row.value);
        EXPECT_EQ(text, row.text) << row.value;
    }
}

TEST(AxisFrame, TickMathAndTheTopRemainder)
{
    // 0 to 1 by 0.3: int(1 / 0.3 + 0.1) + 1 = 4 ticks, 0.1 left over at the top.
    CAxisSetting a;
    a.valid = 1;
    a.axis[0].minimum = 0, a.axis[0].maximum = 1, a.axis[0].interval = 0.3f;
    a.axis[1].minimum = 0, a.axis[1].maximum = 1, a.axis[1].interval = 0.3f;
    a.nDecimalPlaces = 1;
    CRecordingDC dc;
    int maxX = 0, maxY = 0;
    CAxisFrame(a).DrawAxes(dc, 200, 300, 1000, 1000, "h", "v", maxX, maxY, 0, 0, nullptr, 1, 1, 1);
    EXPECT_EQ(a.axis[0].tickCount, 4);
    EXPECT_EQ(a.axis[1].tickCount, 4);
    std::vector<Label> texts = Labels(dc);
    // The first vertical tick lies the remainder (0.1 of 1000 units) below the top edge and states
    // the value there, 0.9; the last one the minimum on the bottom edge.
    const double rV = 1.0 - 3 * static_cast<double>(0.3f);
    const int y0 = 300 + static_cast<int>(rV * 1000);
    EXPECT_EQ(texts[0].at.y, -y0 + 20);
    EXPECT_EQ(texts[0].text, "0.9");
    EXPECT_EQ(texts[3].text, "0.0");
    EXPECT_EQ(texts[3].at.y, -1300 + 20);
    // A remainder draws the top and the right edge.
    std::vector<Segment> lines = Segments(dc);
    auto has = [&](CPoint from, CPoint to) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Segment& s) { return s.from == from && s.to == to && s.pen == kThick; });
    };
    EXPECT_TRUE(has({200, -300}, {1200, -300}));
    EXPECT_TRUE(has({1200, -300}, {1200, -1300}));

    // The default ranges: a tenth of the span, 11 ticks, the top label the maximum.
    CAxisSetting d;
    d.axis[0].minimum = 0, d.axis[0].maximum = 250;
    d.axis[1].minimum = -30, d.axis[1].maximum = 15;
    d.nDecimalPlaces = 0;
    CRecordingDC dd;
    CAxisFrame(d).DrawAxes(dd, 200, 300, 450, 250, "h", "v", maxX, maxY, 0, 0, nullptr, 1, 1, 0);
    EXPECT_EQ(d.axis[1].interval, 4.5f);
    EXPECT_EQ(d.axis[0].tickCount, 11);
    EXPECT_EQ(d.axis[1].tickCount, 11);
    texts = Labels(dd);
    EXPECT_EQ(texts[0].text, "15");
    EXPECT_EQ(texts[0].at.y, -300 + 20);
    EXPECT_EQ(texts[10].text, "-30");
    EXPECT_EQ(texts[10].at.y, -750 + 20);
}

TEST(AxisFrame, AZeroSpanOrIntervalDrawsOneTick)
{
    CAxisSetting a = Plan();
    a.axis[1].maximum = a.axis[1].minimum; // a surface without volume
    a.axis[0].interval = 0;
    CRecordingDC dc;
    int maxX = 0, maxY = 0;
    CAxisFrame(a).DrawAxes(dc, 200, 300, 500, 1000, "h", "v", maxX, maxY, 0, 0, nullptr, 1, 1, 1);
    EXPECT_EQ(a.axis[0].tickCount, 1);
    EXPECT_EQ(a.axis[1].tickCount, 1);
    EXPECT_EQ(Labels(dc).size(), 4u);
    // An interval so small that the count would overflow stays bounded.
    CAxisSetting b = Plan();
    b.axis[0].interval = 1e-30f;
    CRecordingDC dc2;
    CAxisFrame(b).DrawAxes(dc2, 200, 300, 500, 1000, "h", "v", maxX, maxY, 0, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(b.axis[0].tickCount, CAxisFrame::kMaxTicks);
}

TEST(AxisFrame, CornerLatitudesAndLongitudesOnlyWithValidCorners)
{
    CGeoReference geo;
    geo.EnsureCornerPoints();
    const double corner[4][2] = {{35.1, 139.1}, {35.1, 139.2}, {35.2, 139.1}, {35.2, 139.2}}; // BL BR TL TR
    for (int c = 0; c < 4; ++c) {
        geo.corners[c]->latitude = corner[c][0];
        geo.corners[c]->longitude = corner[c][1];
    }
    CAxisSetting a = Plan();
    CRecordingDC dc;
    Draw(dc, a, 1, 1, &geo);
    std::vector<Label> texts = Labels(dc);
    ASSERT_EQ(texts.size(), 19u + 4u);
    const Label expected[4] = {{{140, -274}, "35.20000 139.10000", 24, RGB(0, 0, 255)},
                               {{140, -810}, "35.10000 139.10000", 24, RGB(0, 0, 255)},
                               {{1090, -274}, "35.20000 139.20000", 24, RGB(0, 0, 255)},
                               {{1090, -810}, "35.10000 139.20000", 24, RGB(0, 0, 255)}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(texts[19 + k].at, expected[k].at) << k;
        EXPECT_EQ(texts[19 + k].text, expected[k].text) << k;
        EXPECT_EQ(texts[19 + k].height, 24);
        EXPECT_EQ(texts[19 + k].colour, RGB(0, 0, 255));
    }
    EXPECT_EQ(dc.TextColor(), RGB(0, 0, 0));

    // All eight values 0: not valid, no corner text.
    CGeoReference zero;
    zero.EnsureCornerPoints();
    CRecordingDC dz;
    CAxisSetting b = Plan();
    Draw(dz, b, 1, 1, &zero);
    EXPECT_EQ(Labels(dz).size(), 19u);
}

TEST(AxisFrame, RenderedEdgeAndGridColours)
{
    CCairoDC dc = CCairoDC::Image(1600, 900, 1.0);
    const CBrush white{BS_SOLID, RGB(255, 255, 255)};
    dc.FillRect(CRect{0, 0, 1600, -900}, &white);
    CAxisSetting a = Plan();
    Draw(dc, a, 1, 1);
    // One unit a pixel: the left edge at x = 200, an inner grid line at x = 500, both between
    // horizontal grid lines at y = 550.
    EXPECT_EQ(dc.Pixel(200, 550), 0xFF323232u);
    EXPECT_EQ(dc.Pixel(500, 550), 0xFF646464u);
    EXPECT_EQ(dc.Pixel(550, 550), 0xFFFFFFFFu);
    // The bottom edge and an inner horizontal line.
    EXPECT_EQ(dc.Pixel(550, 800), 0xFF323232u);
    EXPECT_EQ(dc.Pixel(550, 400), 0xFF646464u);
}

// A label's box as drawn: from its point to the right and down by its cell; each character of a
// number label stays within 0.6 of the cell height (TextScale's test holds that against the
// rendered font).
CRect LabelBox(const Label& l)
{
    const int width = static_cast<int>(0.6 * l.height * static_cast<double>(l.text.size()) + 0.999);
    return {l.at.x, l.at.y, l.at.x + width, l.at.y - l.height};
}

bool Overlap(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

// At the default 1:10,000 a 100 m survey is a frame 100 units wide with ticks every 10 units,
// where every label would cover its neighbours.
TEST(AxisFrame, TickLabelsAreThinnedUntilNoneOverlap)
{
    CFreshSettings settings; // the axis settings take their decimal places from the profile
    const struct {
        const char* name;
        float min1, max1, interval1, min2, max2, interval2;
        int width, height;
        int labels1, labels2; // the labels expected on each axis
    } cases[] = {
        {"100 m survey at 1:10,000", 0, 100, 10, 0, 100, 10, 100, 100, 2, 3},
        {"roomy plan", 0, 100, 10, 0, 50, 10, 1000, 500, 11, 6},
        {"wide numbers", 10000, 20000, 1000, -50, 0, 5, 700, 120, 6, 3},
        {"one tick", 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAxisSetting a;
        a.valid = 1;
        a.axis[0].minimum = c.min1, a.axis[0].maximum = c.max1, a.axis[0].interval = c.interval1;
        a.axis[1].minimum = c.min2, a.axis[1].maximum = c.max2, a.axis[1].interval = c.interval2;
        CRecordingDC dc;
        int maxX = 0, maxY = 0;
        CAxisFrame(a).DrawAxes(dc, 200, 300, c.height, c.width, "X (m)", "Y (m)", maxX, maxY, 0, 0, nullptr,
                               1, 1, 0);
        std::vector<Label> labels = Labels(dc);
        labels.erase(std::remove_if(labels.begin(), labels.end(),
                                    [](const Label& l) { return l.text.find('(') != std::string::npos; }),
                     labels.end());
        int across = 0, up = 0;
        for (const Label& l : labels)
            (l.at.x == 200 - 150 ? up : across) += 1;
        EXPECT_EQ(across, c.labels1);
        EXPECT_EQ(up, c.labels2);
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(Overlap(LabelBox(labels[i]), LabelBox(labels[j])))
                    << labels[i].text << " at " << labels[i].at.x << "," << labels[i].at.y << " and "
                    << labels[j].text << " at " << labels[j].at.x << "," << labels[j].at.y;
        // The minimum keeps its label on both axes.
        const auto has = [&](const std::string& text, int x) {
            return std::any_of(labels.begin(), labels.end(),
                               [&](const Label& l) { return l.text == text && (x < 0 || l.at.x == x); });
        };
        // Centred on the first tick, whatever the number's length.
        const std::string first = Sprintf("%.0f", double(c.min1));
        EXPECT_TRUE(has(first, 200 - CTextScale().LabelWidth(35, first) / 2));
        EXPECT_TRUE(has(Sprintf("%.0f", double(c.min2)), 200 - 150));
    }
}

// The labels of the horizontal axis as they are painted: the ink of each sits centred on its tick,
// for numbers of one to five digits and for logarithmic labels, whose text is padded.
TEST(AxisFrame, HorizontalLabelsAreCentredOnTheirTicksInThePicture)
{
    const struct {
        const char* name;
        float min1, max1, interval1;
        bool logarithmic;
    } cases[] = {
        {"one to three digits", 0, 500, 100, false},
        {"five digits", 10000, 15000, 1000, false},
        {"logarithmic decades", 0, 3, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAxisSetting a;
        a.valid = 1;
        a.axis[0].minimum = c.min1, a.axis[0].maximum = c.max1, a.axis[0].interval = c.interval1;
        a.axis[1].minimum = 0, a.axis[1].maximum = 10, a.axis[1].interval = 10;
        a.axis[0].tickCount = int((c.max1 - c.min1) / c.interval1 + 0.1f) + 1;
        a.axis[1].tickCount = 2;
        CAxisFrame::Frame f;
        f.ox = 200, f.oy = 100, f.width = 1000, f.height = 200;
        f.spanH = c.max1 - c.min1, f.spanV = 10;
        f.logarithmicH = c.logarithmic;
        // One unit a pixel; the labels' band lies 30 to 65 pixels below the frame's bottom (300).
        CCairoDC dc = CCairoDC::Image(1400, 500, 1.0);
        const CBrush white{BS_SOLID, RGB(255, 255, 255)};
        dc.FillRect(CRect{0, 0, 1400, -500}, &white);
        int maxX = 0, maxY = 0;
        CAxisFrame(a).DrawAxisFrame(dc, f, maxX, maxY);
        // Ink columns of the band, grouped into labels where a gap of 15 pixels parts them.
        std::vector<std::pair<int, int>> inks;
        for (int x = 0; x < 1400; ++x) {
            bool ink = false;
            for (int y = 330; y < 370 && !ink; ++y)
                ink = (dc.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            if (!ink)
                continue;
            if (inks.empty() || x - inks.back().second > 15)
                inks.push_back({x, x});
            else
                inks.back().second = x;
        }
        ASSERT_EQ(inks.size(), size_t(a.axis[0].tickCount));
        for (int i = 0; i < a.axis[0].tickCount; ++i) {
            const int tick = 200 + 1000 * i / (a.axis[0].tickCount - 1);
            const double centre = (inks[i].first + inks[i].second + 1) / 2.0;
            EXPECT_NEAR(centre, tick, 3.0)
                << "label " << i << " inked from " << inks[i].first << " to " << inks[i].second;
        }
    }
}

} // namespace
