/*
 * Draws one borehole log: first the samples as boxes or a curve, then the soil column, the water
 * mark and last the flag post with the name. The parts share one origin, X across and yT at the
 * log's top, and turn depths into positions through the lambda y. The order matters, because the
 * sample part records in labelsAbove how high its labels reach and the post is sized from that.
 * The first curve drawing also stores the value range and tick steps in the log, so drawing
 * changes its argument. Pens, brushes, fonts and background modes are put back after use.
 */
#include "app/drawing/BoreholeLogs.h"

#include "app/drawing/TextScale.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Language.h"
#include "model/logs/Log.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr size_t kMaxNameBytes = 100;
// Bounds the depth tick loop for a tiny step: at 0.1 m the last tick falls at 10 m, however deep
// the log is.
constexpr int kMaxDepthTicks = 100;
const CPen kThinPen{PS_SOLID, 1, RGB(0, 0, 0)};

// The caller's pen is selected again before returning, so the helpers can be mixed with drawing
// that has a pen of its own selected.
void Line(CQuellionDC& dc, const CPen& pen, int x1, int y1, int x2, int y2)
{
    const CPen old = dc.SelectObject(pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectObject(old);
}

void Box(CQuellionDC& dc, const CPen& pen, int left, int top, int right, int bottom)
{
    const CPen old = dc.SelectObject(pen);
    dc.MoveTo(left, top);
    dc.LineTo(left, bottom);
    dc.LineTo(right, bottom);
    dc.LineTo(right, top);
    dc.LineTo(left, top);
    dc.SelectObject(old);
}

// Without the transparent mode the text's background cell would blot out the lines and fills
// already drawn beneath it.
void TransparentText(CQuellionDC& dc, int x, int y, const std::string& text)
{
    const int old = dc.SetBkMode(TRANSPARENT);
    dc.TextOut(x, y, text);
    dc.SetBkMode(old);
}

} // namespace

std::string LogFileNamePart(const std::string& name)
{
    std::string safe;
    for (size_t k = 0; k < name.size(); ++k) {
        const auto c = static_cast<unsigned char>(name[k]);
        // Two dots are consumed together and become two underscores, so "a..b" gives "a__b", while
        // a single dot stays. The length test keeps the look-ahead inside the name.
        if (c == '.' && k + 1 < name.size() && name[k + 1] == '.') {
            safe += "__";
            ++k;
        } else if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
            safe += '_';
        } else {
            safe += static_cast<char>(c);
        }
    }
    if (safe.size() > kMaxNameBytes) {
        // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With a
        // three-byte character at bytes 99 to 101, the cut moves from 100 to 99 and the whole
        // character goes.
        size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80)
            --cut;
        safe.resize(cut);
    }
    return safe;
}

void DrawBoreholeLogs(CQuellionDC& dc, int ox, int oy, CLog& log, float position, float depthOfTop,
                      float depthInterval, float u, float v)
{
    // The trace is opened before the visibility test, so a hidden log opens and closes it without
    // writing a line. Drawing doesn't depend on it: each write is guarded by IsOpen.
    CTextWriter trace(JoinPath(g_currentFolder, "logplot " + LogFileNamePart(log.m_name) + ".txt"));
    if (log.m_visible == 0) {
        if (trace.IsOpen())
            trace.Close();
        return;
    }
    const int X = ox + static_cast<int>(position * u);
    const int T = oy + static_cast<int>(v * depthOfTop);
    const int yT = -T;
    // The log's top and the depth below it are truncated separately, so y(0) is exactly yT. With
    // oy 300, v 100 and a top depth of 1.5, T is 450 and depth 2.5 lies at -250 - 450 = -700.
    auto y = [&](float d) { return -static_cast<int>(d * v) - T; };
    const int count = log.SampleCount();
    const int fontSize = log.m_labelFontHeight;
    if (trace.IsOpen()) {
        trace.Printf("%d %d\n", log.m_samplesPresent, log.m_curveStyle);
        trace.Printf("%s\n", log.m_name.c_str());
        trace.Printf("dist=%f x=%f y=%f elev=%f\n", position, log.m_x, log.m_y, log.m_elevation);
        trace.Printf("%f %f\n", u, v);
        trace.Printf("log_n_boundary=%d nSoil=%d \n", count, log.LayerCount());
    }

    const CTextScale ts;
    const CFont oldFont = dc.SelectObject(ts.LabelFont(fontSize));
    const int columnWidth = log.m_soilColumnWidth;
    // The soil column takes the place left of the log, where the curve's depths would go.
    const bool soilColumn = log.m_layersPresent == 1 && log.LayerCount() > 0;
    // The highest text above the log's top, which the flag's post must rise above.
    int labelsAbove = 0;

    // The count test must come before back(), which needs at least one sample. The last sample is
    // taken as the deepest and sets the lower end of the boxes or the plot.
    if (log.m_samplesPresent == 1 && count > 0) {
        const float lastDepth = log.m_samples.back().depth;
        if (log.m_curveStyle == 0) {
            if (log.m_optionB == 1) {
                TransparentText(dc, X + 3, fontSize + yT, log.m_text);
                labelsAbove = fontSize;
            }
            const int right = X + columnWidth;
            for (int i = 0; i < count; ++i) {
                const CLogSample& sample = log.m_samples[i];
                // A sample's box reaches from the previous sample's depth to its own, and the
                // first one starts at the log's top. This relies on samples ordered by depth.
                const int upper = i == 0 ? yT : y(log.m_samples[i - 1].depth);
                const int lower = y(sample.depth);
                if (trace.IsOpen())
                    trace.Printf("%d %d %d %d %f \n", count, i, upper, lower, sample.depth);
                Box(dc, kThinPen, X, upper, right, lower);
                if (log.m_optionB == 1) {
                    // Half the font height above the middle centres the text, as y grows upwards.
                    // Values below 1 get a second decimal: 0.85 prints as 0.85, but 12.34 as 12.3.
                    TransparentText(dc, X, (lower + upper) / 2 + fontSize / 2,
                                    sample.value >= 1.0f ? Sprintf(" %2.1f", sample.value)
                                                         : Sprintf(" %1.2f", sample.value));
                    // The last sample's depth isn't labelled; only the boundaries between boxes
                    // are.
                    if (i < count - 1)
                        TransparentText(dc, right, lower + fontSize / 2, Sprintf(" %4.1f", sample.depth));
                }
            }
            Box(dc, CPen{PS_SOLID, 4, RGB(0, 0, 0)}, X, yT, right, y(lastDepth));
        } else {
            // Runs once per log while no range is set. Later drawings reuse the stored range, so
            // new sample values don't rescale the axis until m_rangeSet is 0 again.
            if (log.m_rangeSet == 0) {
                float smallest = 10000.0f, largest = -10000.0f;
                for (const CLogSample& sample : log.m_samples) {
                    smallest = std::min(smallest, sample.value);
                    largest = std::max(largest, sample.value);
                }
                // A constant curve would give a zero span and be skipped below. Widening by 1 on
                // both sides puts it mid-plot: samples all at 3 get an axis from 2 to 4 with a
                // tick of 0.4.
                if (largest == smallest) {
                    smallest -= 1.0f;
                    largest += 1.0f;
                }
                log.m_valueMinimum = smallest;
                log.m_valueMaximum = largest;
                log.m_valueTick = (largest - smallest) / 5.0f;
                log.m_depthTick = depthInterval > 0.0f ? depthInterval : 5.0f;
                log.m_rangeSet = 1;
            }
            const float minimum = log.m_valueMinimum, maximum = log.m_valueMaximum, step = log.m_valueTick;
            const float span = maximum - minimum;
            const int plotWidth = log.m_curveWidth;
            // A range already stored in the log may be empty, reversed or not finite. The curve
            // and its axis are then left out, while the soil column, water mark and post are still
            // drawn.
            if (span > 0.0f && std::isfinite(span)) {
                const float s = static_cast<float>(plotWidth) / span;
                const int yLast = y(lastDepth);
                Box(dc, kThinPen, X, yT, X + plotWidth, yLast);
                // The small addend keeps a quotient just under a whole number from losing its last
                // tick: 4.999999 still gives 5. A step that isn't positive gives no ticks, which
                // also avoids the division.
                const int valueTicks =
                    step > 0.0f ? std::min(static_cast<int>(span / step + 0.00001f), 1000) : 0;
                for (int t = 1; t <= valueTicks; ++t) {
                    const int x = X + static_cast<int>(t * step * s);
                    Line(dc, kThinPen, x, yT, x, yLast);
                    const float value = minimum + t * step;
                    // The decimals follow the tick step, not the value, so neighbouring labels
                    // stay distinct: a step of 0.05 gets two, 0.4 one and 2 none.
                    const std::string label = step < 0.1f    ? Sprintf(" %4.2f", value)
                                              : step >= 1.0f ? Sprintf(" %2.0f", value)
                                                             : Sprintf(" %3.1f", value);
                    TransparentText(dc, x - fontSize, yT + 3 + fontSize, label);
                    labelsAbove = 3 + fontSize;
                }
                const float depthStep = log.m_depthTick > 0.0f ? log.m_depthTick : 5.0f;
                const int k = g_language == 1 ? -3 : -2;
                for (int t = 1; t <= kMaxDepthTicks; ++t) {
                    const float d = t * depthStep;
                    // Stops before the last depth, where the plot's box already has its edge: a 20
                    // m log with a 5 m step gets lines at 5, 10 and 15. Written as a negation, it
                    // also ends the loop on a NaN.
                    if (!(d < lastDepth))
                        break;
                    Line(dc, kThinPen, X, y(d), X + plotWidth, y(d));
                    TransparentText(dc, soilColumn ? X + plotWidth + 3 : X + k * fontSize,
                                    y(d) + fontSize / 2, Sprintf(" %4.0f", d));
                }
                TransparentText(dc, X + plotWidth + 5, yT + 2 * fontSize, log.m_text);

                if (log.m_curveStyle == 1 || log.m_curveStyle == 3) {
                    std::vector<CPoint> points;
                    for (int i = 0; i < count; ++i) {
                        const CLogSample& sample = log.m_samples[i];
                        // Values above the axis maximum are held at the right edge: on an axis
                        // from 0 to 10, a sample of 12 is drawn at 10.
                        const CPoint p{X + static_cast<int>((std::min(sample.value, maximum) - minimum) * s),
                                       y(sample.depth)};
                        if (trace.IsOpen())
                            trace.Printf("%d %f %f %d %d\n", i, sample.depth, sample.value, p.x, p.y);
                        points.push_back(p);
                    }
                    const CPen old = dc.SelectObject(CPen{PS_SOLID, 2, RGB(0, 0, 0)});
                    dc.Polyline(points.data(), static_cast<int>(points.size()));
                    if (log.m_curveStyle == 3) {
                        const CBrush oldBrush = dc.SelectObject(CBrush{BS_SOLID, RGB(0, 0, 0)});
                        for (const CPoint& p : points)
                            dc.Ellipse(p.x + 5, p.y + 5, p.x - 5, p.y - 5);
                        dc.SelectObject(oldBrush);
                    }
                    dc.SelectObject(old);
                } else {
                    const CPen old = dc.SelectObject(CPen{PS_SOLID, 4, RGB(0, 0, 0)});
                    // Each value holds from the previous sample's depth down to its own. For
                    // samples at 1 m and 3 m, the line runs down to 1 m, across to the second
                    // value, then down to 3 m.
                    for (int i = 0; i < count; ++i) {
                        const CLogSample& sample = log.m_samples[i];
                        const int x = X + static_cast<int>((sample.value - minimum) * s);
                        if (i == 0)
                            dc.MoveTo(x, yT);
                        else
                            dc.LineTo(x, y(log.m_samples[i - 1].depth));
                        dc.LineTo(x, y(sample.depth));
                    }
                    dc.SelectObject(old);
                }
            }
        }
    }

    if (soilColumn) {
        const int right = X, left = X - columnWidth;
        // Names are wider than the column: each stands left of it, beyond the layers' depth
        // labels, at its layer's middle. Thin layers would stack labels on each other: a name
        // or depth goes no higher than just below the one before it.
        const int namesRight = left - 50 - 4;
        // GDI font heights can be negative, so the row height for stacking is the magnitude.
        const int cell = std::abs(fontSize);
        // Since y grows upwards, lower means smaller. With a row height of 30 and a floor of -120,
        // a label wanted at -100 is placed at -122 and the floor drops to -152. Names and depths
        // keep separate floors because they stand in separate columns.
        auto below = [cell](int wanted, int& floor) {
            const int top = std::min(wanted, floor - 2);
            floor = top - cell;
            return top;
        };
        int nameFloor = yT + cell, depthFloor = yT + cell;
        for (int s = 0; s < log.LayerCount(); ++s) {
            const CGeologicalDataInformationBoring& layer = *log.m_layers[s];
            const int upper = s == 0 ? yT : y(log.m_layers[s - 1]->m_depth);
            const int lower = y(layer.m_depth);
            const CPen oldPen = dc.SelectObject(kThinPen);
            const CBrush oldBrush = dc.SelectObject(
                CBrush{BS_SOLID, RGB(layer.m_color1[0], layer.m_color1[1], layer.m_color1[2])});
            dc.SetPolyFillMode(ALTERNATE);
            const CPoint column[5] = {
                {right, upper}, {right, lower}, {left, lower}, {left, upper}, {right, upper}};
            dc.Polygon(column, 5);
            dc.SelectObject(oldBrush);
            dc.SelectObject(oldPen);
            TransparentText(dc, namesRight - ts.LabelWidth(fontSize, layer.m_soilName),
                            below((upper + lower) / 2 + fontSize / 2, nameFloor), layer.m_soilName);
            if (s < log.LayerCount() - 1)
                TransparentText(dc, left - 50, below(lower + fontSize / 2, depthFloor),
                                Sprintf(" %4.1f", layer.m_depth));
        }
    }

    // A negative depth means that no water level is drawn; zero puts it at the log's top.
    if (log.m_waterLevelDepth >= 0.0f) {
        const int yw = y(log.m_waterLevelDepth);
        // 17.32 is 10 times the square root of 3, the height of an equilateral triangle with side
        // 20. It stands on its point at the water level, with two shorter bars below.
        const int yTip = static_cast<int>(yw + 17.32050807568877);
        const CPen old = dc.SelectObject(CPen{PS_SOLID, 3, RGB(0, 100, 255)});
        const CPoint triangle[4] = {{X + 20, yw}, {X + 10, yTip}, {X + 30, yTip}, {X + 20, yw}};
        dc.Polyline(triangle, 4);
        dc.MoveTo(X + 10, yw - 10);
        dc.LineTo(X + 30, yw - 10);
        dc.MoveTo(X + 15, yw - 20);
        dc.LineTo(X + 25, yw - 20);
        dc.SelectObject(old);
    }

    // The post takes the larger of its own length and the labels' height plus 8. With labels
    // reaching 43, a pole length of 5 gives 50 but the post becomes 51.
    const int y1 =
        yT + std::max(static_cast<int>(log.m_poleLength * 10), labelsAbove > 0 ? labelsAbove + 8 : 0);
    const double a = log.m_leaderAngle * 3.141592653589793 / 180.0;
    {
        const CPen old = dc.SelectObject(CPen{PS_SOLID, 4, RGB(0, 0, 0)});
        dc.MoveTo(X, yT);
        dc.LineTo(X, y1);
        dc.LineTo(X + static_cast<int>(60 * std::cos(a)), y1 + static_cast<int>(60 * std::sin(a)));
        dc.SelectObject(old);
    }
    // The name runs along the leader, on its upper side: a gap clear of the line, so neither the
    // leader nor the post below crosses it, nor does it reach down onto the log's top labels.
    CFont nameFont = g_language == 1 ? g_labelFont : g_labelFontArial;
    // nameFont is a copy, so the shared label fonts keep their height and angle. Escapement counts
    // tenths of a degree: a 30 degree leader needs 300.
    nameFont.height = log.m_textHeight;
    nameFont.escapement = static_cast<int>(log.m_leaderAngle * 10);
    const CFont before = dc.SelectObject(nameFont);
    constexpr double kAlong = 10.0, kGap = 6.0;
    const double above = std::abs(log.m_textHeight) + kGap;
    // Moves 10 along the leader and then at right angles to its upper side. At angle 0 with text
    // height 30, the name starts at X + 10 and y1 + 36.
    TransparentText(dc, X + static_cast<int>(std::lround(kAlong * std::cos(a) - above * std::sin(a))),
                    y1 + static_cast<int>(std::lround(kAlong * std::sin(a) + above * std::cos(a))),
                    log.m_name);
    dc.SelectObject(before);

    dc.SelectObject(oldFont);
    if (trace.IsOpen())
        trace.Close();
}
