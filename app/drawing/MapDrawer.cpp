/*
 * Draws a 2D slice or map of the grid model with its frame, overlays and colour legend, working on
 * the shared map drawing fields rather than on state of its own. DrawMap runs the whole sequence:
 * it stores units and property names, settles the axes, refreshes the colour scale, paints the
 * cells, then lays logs or plan overlays on them, and last the frame, captions and legend. The
 * order matters, since titles and legend read the stored units, marks reuse the scale of the
 * cells, and later steps build on the extents that the frame reports. Logical y is negative going
 * down, so positions counted downwards are negated when drawn.
 */
#include "app/drawing/MapDrawer.h"

#include "app/drawing/AxisFrame.h"
#include "app/drawing/BoreholeLogs.h"
#include "app/drawing/CairoDC.h"
#include "app/drawing/CellPainter.h"
#include "app/drawing/MapOverlays.h"
#include "app/drawing/TextScale.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "foundation/helpers/StringHelpers.h"
#include "foundation/helpers/Units.h"
#include "geo/georef/GeoReference.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// One axis from its minimum over the span; without a positive span up to the maximum given.
void DefaultAxis(float& minimum, float& maximum, float& interval, int32_t& tickCount, float low, float high,
                 double span)
{
    // The interval is a float tenth of the span, so the tick count can truncate one short. With
    // low 0 and span 1 the interval is 0.1f, slightly above 0.1; 1 / 0.1f truncates to 9, nine
    // intervals reach about 0.9, less than 1, and the count is raised to 10.
    minimum = low;
    if (span > 0.0) {
        maximum = static_cast<float>(low + span);
    } else {
        maximum = high;
        span = static_cast<double>(maximum) - minimum;
    }
    interval = static_cast<float>(span / 10.0);
    // Equal ends give interval 0; leaving here keeps the division below from running on zero.
    if (interval == 0.0f) {
        tickCount = 0;
        return;
    }
    tickCount = static_cast<int32_t>(span / interval);
    if (static_cast<double>(maximum) - minimum > static_cast<double>(tickCount) * interval)
        ++tickCount;
}

// Clips a cairo drawing to a rectangle while it lives; other back ends draw everything.
class FrameClip
{
public:
    // The cast gives null both when no clip is wanted and when the device is not a cairo one, so
    // the destructor ends exactly the clip that was begun here.
    FrameClip(CQuellionDC& dc, bool wanted, const CRect& rect)
        : m_dc(wanted ? dynamic_cast<CCairoDC*>(&dc) : nullptr)
    {
        if (m_dc)
            m_dc->BeginClip(rect);
    }
    ~FrameClip()
    {
        if (m_dc)
            m_dc->EndClip();
    }
    // A copy would end the same clip a second time.
    FrameClip(const FrameClip&) = delete;
    FrameClip& operator=(const FrameClip&) = delete;

private:
    CCairoDC* m_dc;
};

} // namespace

// Writes the model's range into the shared valueMinimum and valueMaximum, which DrawMap reads
// afterwards to decide on the range text and the legend. Without a slice the range stored by an
// earlier call is used. The result refers to the scale held by the map drawing, so changes to that
// scale show through it.
CColorScale& CMapDrawer::GetColorScale(int mode, int columns, int rows, CGridModel& model, float threshold)
{
    CColorScale& scale = m_map.ScaleOfMode(mode, model.bShowElevationForBedrock == 1);
    if (columns > 0 && rows > 0) {
        // The range is always the drawn mode's, which the caption tells; fixed levels only keep
        // the scale as it is.
        model.GetValueRange(mode, m_map.valueMinimum, m_map.valueMaximum, threshold);
        // Leaves after the range is stored, so the caption tells the drawn values even though the
        // levels stay put.
        if (scale.levelsFixed)
            return scale;
    }
    // An empty range leaves the markers of no value as its bounds: no scale is built from them.
    if (scale.FollowsModel() && m_map.valueMinimum <= m_map.valueMaximum)
        SetColorScaleRange(model, mode, m_map.valueMinimum, m_map.valueMaximum, scale.n);
    return scale;
}

void CMapDrawer::SetColorScaleRange(const CGridModel& model, int mode, float minimum, float maximum, int n)
{
    // A uniform model would otherwise give levels of no width: a single value 5 becomes -5 to 15.
    // The arguments are copies, so the stored value range still tells the true minimum and
    // maximum.
    if (minimum == maximum) {
        minimum -= 10.0f;
        maximum += 10.0f;
    }
    m_map.ScaleOfMode(mode, model.bShowElevationForBedrock == 1).SetRange(minimum, maximum, n);
}

void CMapDrawer::SetDefaultAxisRanges(const CGridModel& model)
{
    CAxisSetting3D& a = m_map.axisSetting;
    const bool cells = model.NX > 0 && model.NY > 0;
    // The counts are widened to double before multiplying, so long spans keep their digits until
    // the axis stores them as float. The cell span may differ from the extents, and it wins
    // whenever there are cells.
    const double spanX = cells ? double(model.NX) * model.DX : double(model.xmax) - model.xmin;
    const double spanY = cells ? double(model.NY) * model.DY : double(model.ymax) - model.ymin;
    const double spanZ = cells ? double(model.NZ) * model.DZ : double(model.zmax) - model.zmin;
    DefaultAxis(a.axis[0].minimum, a.axis[0].maximum, a.axis[0].interval, a.axis[0].tickCount, model.xmin,
                model.xmax, spanX);
    DefaultAxis(a.axis[1].minimum, a.axis[1].maximum, a.axis[1].interval, a.axis[1].tickCount, model.ymin,
                model.ymax, spanY);
    // Depth is anchored at the top: the low end is zmax less the span, so a model with zmax 100
    // and 20 layers of 2 starts at 60.
    DefaultAxis(a.depth.minimum, a.depth.maximum, a.depth.interval, a.depth.tickCount,
                static_cast<float>(model.zmax - spanZ), model.zmax, spanZ);
    // Low end plus span can miss zmax by a rounding step in float; the exact top is put back.
    a.depth.maximum = model.zmax;
}

bool CMapDrawer::ScreenToModel(int mode, int x, int y, const CGridModel* model, float& modelX,
                               float& modelY) const
{
    if (mode == 1 || mode == 2 || mode == -2 || !model || model->NX == 0 || model->NY == 0)
        return false;
    // Undoes the plan's placement: x = originX gives xmin, and y = -originY gives the top edge,
    // ymin + NY * DY. With 2 units a metre and both origins 100, the point (300, -300) lies 100 m
    // right of the left edge and 100 m below the top edge. An axis frame that starts elsewhere
    // than the model would shift the result.
    const float u = m_map.UnitsPerMetre();
    modelX = (static_cast<float>(x) - static_cast<float>(m_map.originX)) / u + model->xmin;
    modelY = model->ymin + static_cast<float>(model->NY) * model->DY -
             (static_cast<float>(-y) - static_cast<float>(m_map.originY)) / u;
    return true;
}

// Bands are laid from the frame's bottom upwards, each a whole number of units high. Truncation
// can leave the bar short of the frame's top: 1000 units over 30 levels give bands of 33 and a bar
// of 990.
void CMapDrawer::DrawColorLegend(CQuellionDC& dc, const CGridModel& model, int mode, double frameWidth,
                                 double frameHeight, int& maxX, const CColorScale& scale) const
{
    const int n = scale.LevelCount();
    if (n < 1)
        return;
    const CTextScale ts;
    const int ox = m_map.originX, oy = m_map.originY;
    const int H = static_cast<int>(frameHeight);
    const int b = static_cast<int>(static_cast<float>(H) / static_cast<float>(n));
    const int labelStep = b < 10 ? 8 : b < 20 ? 4 : b < 40 ? 2 : 1;
    const int L = static_cast<int>(frameWidth) + 70 + ox;
    const int R = static_cast<int>(frameWidth) + 110 + ox;
    const CFont oldFont = dc.SelectObject(ts.LabelFont(35));
    // Bands under a millimetre would show only their outlines, a black bar: they are filled
    // without one and the bar is outlined once.
    const bool thinBands = b < 10;
    // The null pen must be selected before the bands and taken back before the closing outline,
    // which needs the former pen.
    const CGdiObject oldPen = thinBands ? dc.SelectStockObject(NULL_PEN) : CGdiObject{};
    // The labels stand on every labelStep-th band from the bottom and on the top one below the
    // last band, which tells how far the values reach. Where two would overlap, the bottom's and
    // the top's stay and one of the others gives way, the upper one of two neighbours.
    const int top = n - 2;
    // The fewest bands between two labels at this font height; both the fixed ends and the labels
    // between them keep this distance.
    const int apart = CTextScale::LabelStride(b, std::abs(ts.LabelFont(35).height));
    std::vector<bool> labelled(static_cast<size_t>(n), false);
    if (top >= 0) {
        labelled[0] = true;
        // When the bar is too short for two labels, the bottom one stands alone and the loop below
        // adds none.
        const bool topShown = top >= apart;
        if (topShown)
            labelled[static_cast<size_t>(top)] = true;
        // With 20 levels, bands of 15 units and a needed distance of 3, the step is 4 and the top
        // label is 18: bands 4, 8 and 12 are labelled, while 16 is dropped for being 2 below the
        // top.
        for (int i = labelStep, below = 0; topShown && i < top; i += labelStep)
            if (i - below >= apart && top - i >= apart) {
                labelled[static_cast<size_t>(i)] = true;
                below = i;
            }
    }
    for (int i = 0; i < n; ++i) {
        const float w = scale.levelValues[i] - 0.000001f;
        // Band 0 starts at the frame's bottom edge, -oy - H, and larger i moves up.
        const int lower = i * b - oy - H, upper = (i + 1) * b - oy - H;
        const CBrush oldBrush =
            dc.SelectObject(CBrush{BS_SOLID, RGB(scale.red[i], scale.green[i], scale.blue[i])});
        dc.Rectangle(L, lower, R, upper);
        dc.SelectObject(oldBrush);
        if (labelled[static_cast<size_t>(i)]) {
            dc.TextOut(R + 10, (lower + upper) / 2 + 35, Sprintf("%.2f", w));
            maxX = std::max(maxX, R + 100);
        }
    }
    if (thinBands) {
        RestoreObject(dc, oldPen);
        // The hollow brush keeps the closing outline from painting over the bands.
        const CGdiObject oldBrush = dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(L, -oy - H, R, n * b - oy - H);
        RestoreObject(dc, oldBrush);
    }
    // Map modes -3 and -1 show lengths and take the length unit; the others show the chosen
    // property with its own unit. Both texts come from the shared fields, which DrawMap fills
    // before calling this.
    std::string title, unit;
    if (mode == -3) {
        title = model.bShowElevationForBedrock == 1 ? "Elevation" : "Depth";
        unit = Sprintf("(%s)", m_map.Unit.c_str());
    } else if (mode == -1) {
        title = "Elevation";
        unit = Sprintf("(%s)", m_map.Unit.c_str());
    } else {
        title = m_map.Property;
        unit = Sprintf("(%s)", m_map.PropertyUnit.c_str());
    }
    dc.TextOut(L - 10, 60 - oy, title);
    dc.TextOut(L + 10, -10 - oy - H, unit);
    dc.SelectObject(oldFont);
}

// Compares each log's bedrock with the model's map at the same place. Depths in a log count from
// the log's own top, while the map counts from the model's surface, so log depths are shifted to
// that surface before they are coloured and written. Elevations need no shift.
void CMapDrawer::DrawBedrockComparison(CQuellionDC& dc, CGridModel& model, int mode, int ox, int oy, float u,
                                       float v, double offH, double offV, const CColorScale& scale) const
{
    const CTextScale ts;
    const CPen oldPen = dc.SelectObject(CPen{PS_SOLID, 4, RGB(0, 0, 0)});
    const int asElevation = model.bShowElevationForBedrock == 1 ? 1 : 0;
    // Stays closed in other modes and without logs, which the IsOpen tests below rely on.
    CTextWriter file;
    if (mode == -3 && !model.logs.empty())
        file.Open(JoinPath(g_currentFolder, asElevation ? "bedrock_elevation_comparison.txt"
                                                        : "bedrock_depth_comparison.txt"));
    float lowestSurface = 0.0f, highestSurface = 0.0f;
    if (mode == -3)
        model.GetSurfaceElevationRange(lowestSurface, highestSurface);
    auto levelColour = [&](float value) {
        int r, g, b;
        scale.GetLevelColor(value, r, g, b);
        return RGB(r, g, b);
    };

    for (size_t l = 0; l < model.logs.size(); ++l) {
        const CLog& log = *model.logs[l];
        // Placement takes the same offsets and scales as the cells, so a mark lands on the cell it
        // belongs to.
        const CPoint p = PlacePlanPoint(model, mode, ox, oy, u, v, offH, offV, log.m_x, log.m_y);
        COLORREF fill = RGB(255, 255, 255);
        // Logs without a top elevation keep the white fill, as do logs in modes other than -1 and
        // -3.
        if (mode == -1) {
            if (log.m_elevation > -1.0e8)
                fill = levelColour(static_cast<float>(log.m_elevation));
        } else if (mode == -3) {
            float b = log.GetLayerDepth(model.sBedrockSoilName, asElevation);
            int i = 0, j = 0;
            const float m =
                model.GetMapValueAt(static_cast<float>(log.m_x), static_cast<float>(log.m_y), -3, i, j);
            // The lookup reports the cell through i and j; indices outside the grid mean the log
            // lies beyond the model, and surface, difference and cell value then stay 0 in its
            // row.
            const bool inside = i >= 0 && i < model.NX && j >= 0 && j < model.NY;
            const float top = static_cast<float>(log.m_elevation);
            float surface = 0.0f, difference = 0.0f, cellValue = 0.0f;
            if (inside) {
                int si = 0, sj = 0;
                surface =
                    model.GetMapValueAt(static_cast<float>(log.m_x), static_cast<float>(log.m_y), -1, si, sj);
                difference = top - surface;
            }
            if (b > -1.0e8f) {
                // With the log's top at 105, the surface at 100 and bedrock 20 below the top,
                // bedrock lies at 85, which is 15 below the surface: 20 - 5.
                if (inside && asElevation == 0)
                    b -= difference;
                fill = levelColour(b);
            }
            if (inside) {
                // The map's bedrock as an elevation in either case, because the layer index below
                // is counted down from an elevation.
                const float e = asElevation ? m : surface - m;
                // The added 0.001 of a cell keeps a point on a cell boundary in the upper cell
                // when rounding puts it just below: 2.9999 becomes 3, not 2.
                const int ci = static_cast<int>((log.m_x - model.xmin) / model.DX + 0.001);
                const int cj = static_cast<int>((log.m_y - model.ymin) / model.DY + 0.001);
                const int ck = static_cast<int>((highestSurface - e) / model.DZ + 0.001);
                if (ci >= 1 && ci < model.NX && cj >= 1 && cj < model.NY && ck >= 1 && ck < model.NZ)
                    cellValue = model.Value(ci, cj, ck);
                i = ci;
                j = cj;
            }
            // The columns are log index, cell i and j, x, y, model surface, log top, their
            // difference, the log's bedrock, the map's bedrock, the cell value there and the name.
            // The log's bedrock is the shifted one when depths are shown, so it compares directly
            // with the map's.
            if (file.IsOpen())
                file.Printf("%d %d %d %lf %lf %f %f %f %f %f %f %s\n", static_cast<int>(l), i, j, log.m_x,
                            log.m_y, surface, top, difference, b, m, cellValue, log.m_name.c_str());
        }
        const CBrush oldBrush = dc.SelectObject(CBrush{BS_SOLID, fill});
        // The placed y counts downwards and is negated here and for the name.
        dc.Ellipse(p.x + 15, -p.y + 15, p.x - 15, -p.y - 15);
        dc.SelectObject(oldBrush);
        if (!log.m_name.empty()) {
            const CFont oldFont = dc.SelectObject(ts.LabelFont(20));
            dc.TextOut(p.x, -p.y, log.m_name);
            dc.SelectObject(oldFont);
        }
    }
    if (file.IsOpen())
        file.Close();
    dc.SelectObject(oldPen);
}

// Slice numbers start at 0 and each title tells the slab the plane covers. Z planes count down
// from the top: with zmax 100 and DZ 5, slice 0 reads 95.0 to 100.0. X and Y planes count up from
// the minimum. Modes not listed fall to the equi-depth title, counted from zmin.
std::string CMapDrawer::MapTitle(const CGridModel& model, int mode, int slice) const
{
    const char* unit = m_map.Unit.c_str();
    const float n = static_cast<float>(slice);
    switch (mode) {
    case -4:
        return "Average value map";
    case -3:
        return model.bShowElevationForBedrock == 1 ? "Bedrock elevation" : "Bedrock depth";
    case -2:
        return "Geometry";
    case -1:
        return "Topography";
    case 0:
        return Sprintf("Z plane : N = %d (%.1f to %.1f %s)", slice, double(model.zmax - (n + 1) * model.DZ),
                       double(model.zmax - n * model.DZ), unit);
    case 1:
        return Sprintf("Y plane : N = %d (%.1f to %.1f %s)", slice, double(model.ymin + n * model.DY),
                       double(model.ymin + (n + 1) * model.DY), unit);
    case 2:
        return Sprintf("X plane : N = %d (%.1f to %.1f %s)", slice, double(model.xmin + n * model.DX),
                       double(model.xmin + (n + 1) * model.DX), unit);
    default:
        return Sprintf("Equi-depth : N = %d (%.1f to %.1f %s)", slice, double(model.zmin + n * model.DZ),
                       double(model.zmin + (n + 1) * model.DZ), unit);
    }
}

// The drawing runs from back to front: cells first, then their outlines, then logs or plan
// overlays, then the frame. Unit, property texts, drawn size, value range and possibly the axis
// settings of the map drawing change as a side effect. The font selected near the start serves the
// texts drawn directly here and is put back before returning.
std::string CMapDrawer::DrawMap(CQuellionDC& dc, CGridModel& model, const CTraveltimeData& data, int mode,
                                int slice, float threshold, CAxisSetting* drawnAxes, int& extentX,
                                int& extentY, int forExport, const COrvandelData3D* firstDataSet,
                                const std::string& unitText)
{
    CMapDrawing& m = m_map;
    m.Unit = GetProfileString("General", "Unit", m.Unit);
    m.PropertyUnit = GetProfileString("General", "PropertyUnit", m.PropertyUnit);
    m.Property = GetProfileString("General", "Property", m.Property);
    // Must be set before the title is made, since MapTitle and the legend read the unit from the
    // shared fields.
    m.Unit = unitText;
    const int ox = forExport ? 0 : m.originX, oy = forExport ? 0 : m.originY;
    const bool showTexts = m.bShowText == 1 && !forExport;
    const bool section = mode == 1 || mode == 2;
    CTextWriter trace(JoinPath(g_currentFolder, "draw_2d_map.txt"));

    const CTextScale ts;
    const std::string title = MapTitle(model, mode, slice);
    const CFont oldFont = dc.SelectObject(ts.LabelFont(35));
    if (showTexts)
        dc.TextOut(10, -10, title);

    // Horizontal runs along Y in mode 2 and along X otherwise; vertical is elevation in sections
    // and Y in plans.
    const float hMin = mode == 2 ? model.ymin : model.xmin;
    const float vMax = section ? model.zmax : model.ymax;
    int columns = 0, rows = 0;
    float dh = 0.0f, dv = 0.0f;
    model.GetSliceGridSize(mode, columns, rows, dh, dv);
    if (showTexts && mode != -2) {
        const int planes = mode == 0 || mode == 3 ? model.NZ
                           : mode == 1            ? model.NY
                           : mode == 2            ? model.NX
                                                  : 0;
        dc.TextOut(10, -60, Sprintf("X cells = %d Y cells = %d # of planes = %d", columns, rows, planes));
        dc.TextOut(10, -110, Sprintf("NX = %d NY = %d NZ = %d", model.NX, model.NY, model.NZ));
    }

    // Set on the shared axes first, so that the mode's copy fetched next carries the unit into the
    // captions.
    m.axisSetting.axis[0].unit = m.axisSetting.axis[1].unit = LengthUnitName(model.iUnit);
    CAxisSetting axes;
    m.GetAxisSetting(mode, axes);
    // Axes that span nothing were never set for this model (a generated model keeps the axes it
    // found, on a fresh profile 0 to 0): the model's own ranges take their place.
    const bool cellsOrExtents = (model.NX > 0 && model.NY > 0) || model.xmax > model.xmin;
    if (cellsOrExtents && (!(axes.axis[0].maximum != axes.axis[0].minimum) ||
                           !(axes.axis[1].maximum != axes.axis[1].minimum))) {
        SetDefaultAxisRanges(model);
        // The axes fetched before are a copy and have to be read again after the defaults are set.
        m.GetAxisSetting(mode, axes);
    }
    const std::string hCaption = GetTextBeforeTab(axes.axis[0].label) + " (" + axes.axis[0].unit + ")";
    const std::string vCaption = GetTextBeforeTab(axes.axis[1].label) + " (" + axes.axis[1].unit + ")";
    // The site's title shares its line with the vertical axis's caption, which begins left of the
    // frame: it starts after the caption when that reaches past the frame's edge ("Depth (m)").
    if (showTexts && model.metadata)
        dc.TextOut(std::max(ox, CAxisFrame::VerticalCaptionRight(ox, vCaption) + 20), 65 - oy,
                   model.metadata->m_investigation.m_site);

    // Mode -2 paints no cells, so its size comes from the model's extents instead of the slice.
    const double spanH = mode == -2 ? double(model.xmax) - model.xmin : double(columns) * dh;
    const double spanV = mode == -2 ? double(model.ymax) - model.ymin : double(rows) * dv;
    const float u = m.UnitsPerMetre();
    // Vertical exaggeration applies to sections; a plan keeps one scale in both directions so that
    // shapes are not distorted.
    const float v = section ? u * m.DrawingVHRatio() : u;
    m.drawnWidth = static_cast<int>(u * spanH);
    m.drawnHeight = static_cast<int>(v * spanV);
    // Metres from the frame's left and top edges to the cells. An axis from -50 with a model from
    // 0 moves the cells 50 m right; an axis up to 120 over a model up to 100 moves them 20 m down.
    // An export has no frame and starts at the cells.
    const double offH = forExport ? 0.0 : double(hMin) - axes.axis[0].minimum;
    const double offV = forExport ? 0.0 : double(axes.axis[1].maximum) - vMax;

    const CColorScale* cellScale = nullptr;
    bool noValues = false;
    if (mode != -2) {
        CColorScale& scale = GetColorScale(mode, columns, rows, model, threshold);
        cellScale = &scale;
        // No cell or map entry holds a value (cells of a former grid, a map not made yet): there
        // is no range to tell and no legend to draw.
        const bool hasRange = m.valueMinimum <= m.valueMaximum;
        // A fixed scale keeps its legend even when nothing has a value, because its levels do not
        // depend on the range.
        noValues = !scale.levelsFixed && !hasRange;
        CCellPainter painter;
        painter.colorScale = &scale;
        painter.contourLines = m.iMapColorMode == 2 ? 1 : 0;
        if (showTexts && hasRange)
            dc.TextOut(10, -160,
                       Sprintf("Min. = %f Max. = %f n = %d (%d)", double(m.valueMinimum),
                               double(m.valueMaximum), scale.n, scale.levelsFixed));
        // The column of the model a cell (i, k) of the drawing stands on, for the distance mask.
        auto column = [&](int i, int k, int& ci, int& cj) {
            ci = mode == 2 ? slice : i;
            cj = mode == 2 ? i : mode == 1 ? slice : k;
        };
        // The mask needs data points to measure from, and a maximum distance of 1e9 or more
        // switches it off.
        const bool maskByDistance = !data.points.empty() && model.MaximumDistance < 1.0e9f;
        auto tooFar = [&](int i, int k) {
            if (!maskByDistance)
                return false;
            int ci, cj;
            column(i, k, ci, cj);
            if (ci < 0 || ci >= model.NX || cj < 0 || cj >= model.NY)
                return false;
            // The stored distance map is used while it fits the model; otherwise, or where its
            // entry is negative, the distance is computed for this one column.
            float d = model.MapFits(model.distanceMap) ? model.distanceMap(ci, cj) : -1.0f;
            if (d < 0.0f)
                d = model.ComputeDistanceToData(ci, cj, data, mode);
            return d > model.MaximumDistance;
        };

        if (m.iMapColorMode == 0) {
            CCairoDC bitmap = CCairoDC::Image(columns, rows, 1.0);
            if (bitmap.HasDevice()) {
                cairo_surface_t* surface = bitmap.Surface();
                // Cairo requires a flush before its pixels are touched directly and a dirty mark
                // afterwards; without them pending or cached drawing could hide the change.
                cairo_surface_flush(surface);
                unsigned char* pixels = cairo_image_surface_get_data(surface);
                const int stride = cairo_image_surface_get_stride(surface);
                const bool lighten = model.reliabilityInUse == 1 && mode >= 0 && mode <= 2;
                for (int i = 0; i < columns; ++i)
                    for (int j = 0; j < rows; ++j) {
                        // Image rows run from the top. Section rows do too, but plan rows count
                        // from the bottom and are flipped: with 10 rows, image row 0 shows model
                        // row 9.
                        const int k = section ? j : rows - 1 - j;
                        const float value = model.GetCellValue(mode, slice, i, k);
                        int r = 255, g = 255, b = 255;
                        // Cells at or below the threshold, or too far from the data, stay white.
                        if (value > threshold && !tooFar(i, k)) {
                            scale.GetLevelColor(value, r, g, b);
                            if (lighten && !model.IsWithinReliableDepth(mode, slice, i, k)) {
                                // Half the way to white marks cells below the reliable depth: a
                                // red of 100 becomes 177.
                                r += static_cast<int>((255 - r) * 0.5);
                                g += static_cast<int>((255 - g) * 0.5);
                                b += static_cast<int>((255 - b) * 0.5);
                            }
                        }
                        const uint32_t argb = 0xFF000000u | (uint32_t(r & 0xFF) << 16) |
                                              (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
                        // Rows are addressed by the stride, which may exceed 4 bytes a pixel times
                        // the columns. Copying a whole 32-bit value matches cairo's native byte
                        // order on any machine.
                        std::memcpy(pixels + static_cast<size_t>(j) * stride + 4 * static_cast<size_t>(i),
                                    &argb, 4);
                    }
                cairo_surface_mark_dirty(surface);
                // Source and target heights are both negative, so the image is stretched without
                // being mirrored.
                dc.StretchBlt(static_cast<int>(u * offH) + ox, -(static_cast<int>(v * offV) + oy),
                              m.drawnWidth, -m.drawnHeight, &bitmap, 0, 0, columns, -rows, SRCCOPY);
            }
        } else {
            // Edges are computed from the index, not by adding up rounded widths, so neighbouring
            // cells share the same edge without gaps: cells 2.5 units wide have edges at 0, 2, 5
            // and 7.
            auto sx = [&](int i) { return static_cast<int>(u * (i * double(dh) + offH) + ox); };
            auto sy = [&](int j) { return static_cast<int>(v * (j * double(dv) + offV) + oy); };
            std::vector<float> nodes;
            model.GetNodeValues(mode, slice, threshold, nodes);
            // Nodes are the cell corners, one more than the cells each way, stored column after
            // column with rows + 1 entries each.
            auto node = [&](int i, int j) { return nodes[static_cast<size_t>(i) * (rows + 1) + j]; };
            painter.BeginBatch(dc);
            for (int i = 0; i < columns; ++i)
                for (int j = 0; j < rows; ++j) {
                    // In plans the upper corner has the higher node number: with 4 rows, drawing
                    // row 0 is model row 3 with node 4 above and node 3 below. In sections nodes
                    // count downwards like the rows.
                    const int r = rows - 1 - j;
                    const int top = section ? j : r + 1, bottom = section ? j + 1 : r;
                    const float bl = node(i, bottom);
                    const float tl = node(i, top);
                    const float tr = node(i + 1, top);
                    const float br = node(i + 1, bottom);
                    // One corner without a value leaves the whole cell unpainted, since its bands
                    // could not be interpolated.
                    if (!(bl > threshold && tl > threshold && tr > threshold && br > threshold) ||
                        tooFar(i, section ? j : r))
                        continue;
                    const int x0 = sx(i), x1 = sx(i + 1), y0 = sy(j), y1 = sy(j + 1);
                    // Corners go round the cell from top left through bottom left, bottom right
                    // and top right, each position paired with its own node value.
                    const CCellCorner cell[4] = {{x0, -y0, tl}, {x0, -y1, bl}, {x1, -y1, br}, {x1, -y0, tr}};
                    painter.DrawQuadCell(dc, cell);
                }
            painter.EndBatch(dc);
        }
        if (m.bShowCell == 1)
            DrawCellGridLines(dc, dh, dv, columns, rows, ox, oy, offH, offV, m, u, v);
    }

    // The axis frame's width and height.
    const double W = u * (double(axes.axis[0].maximum) - axes.axis[0].minimum);
    const double H = v * (double(axes.axis[1].maximum) - axes.axis[1].minimum);
    if (section) {
        if (trace.IsOpen())
            trace.Printf("nLog=%d\n", static_cast<int>(model.logs.size()));
        for (size_t l = 0; l < model.logs.size(); ++l) {
            CLog& log = *model.logs[l];
            if (trace.IsOpen())
                trace.Printf("%d : %d %d\n", static_cast<int>(l), log.m_gridI, log.m_gridJ);
            // A section shows the logs standing in its own plane: the grid column i is compared in
            // mode 2, j in mode 1.
            if ((mode == 2 ? log.m_gridI : log.m_gridJ) != slice)
                continue;
            // A log without a top elevation stands on the model's surface of its column.
            double top = log.m_elevation;
            if (!(top > kMissingValue)) {
                int si = 0, sj = 0;
                const float surface =
                    model.GetMapValueAt(static_cast<float>(log.m_x), static_cast<float>(log.m_y), -1, si, sj);
                top = surface > kMissingValue ? surface : model.zmax;
            }
            // Counted down from the section's top edge: with zmax 120 and a log top at 100, the
            // log starts 20 m below it.
            const float depthOfTop = static_cast<float>(model.zmax - top);
            const float position =
                static_cast<float>(mode == 2 ? log.m_y - model.ymin : log.m_x - model.xmin);
            DrawBoreholeLogs(dc, ox, oy, log, position, depthOfTop, axes.axis[1].interval, u, v);
        }
    } else {
        // Marks beyond a frame narrower than the survey (a topography gridded over a smaller area)
        // would stand on the titles: they are cut at the frame. The waypoints are the user's own
        // picks and stand where they were picked.
        const bool cut = mode != -2 && !forExport;
        const CRect frame{ox, -oy, ox + static_cast<int>(W), -oy - static_cast<int>(H)};
        {
            const FrameClip clip(dc, cut, frame);
            if (m.ShowLine == 1)
                data.DrawLineGeometry(dc, model, mode, ox, oy, u, v, offH, offV);
            if (!data.points.empty() && m.bShowPosition == 1)
                data.DrawPointMarks(dc, model, mode, ox, oy, u, v, offH, offV);
            if (m.ShowGeometry == 1)
                data.DrawRayPaths(dc, model, mode, ox, oy, u, v, offH, offV);
            if (m.ShowSourceAndReceiver == 1)
                data.DrawSourcesAndReceivers(dc, model, mode, ox, oy, u, v, offH, offV);
            // Mode -2 has no cell scale, so one is refreshed over the whole grid for the marks.
            if (m.ShowBorehole == 1)
                DrawBedrockComparison(dc, model, mode, ox, oy, u, v, offH, offV,
                                      cellScale ? *cellScale
                                                : GetColorScale(mode, model.NX, model.NY, model, -1.0e8f));
        }
        if (model.waypointCount > 0)
            DrawWaypointPath(dc, mode, model, m.originX, m.originY, u, v, offH, offV);
        if (m.ShowStationName == 1 && firstDataSet) {
            const FrameClip clip(dc, cut, frame);
            DrawStationNames(dc, model, *firstDataSet, mode, m.originX, m.originY, u, v, offH, offV);
        }
    }

    int maxX = 0, maxY = 0;
    if (!forExport) {
        // The geographic reference belongs to plan coordinates; sections pass none.
        const CGeoReference* geo = !section && firstDataSet ? firstDataSet->geoReference.get() : nullptr;
        CAxisFrame(axes).DrawAxes(dc, ox, oy, static_cast<int>(H), static_cast<int>(W), hCaption, vCaption,
                                  maxX, maxY, axes.axis[0].labelOffset, axes.axis[1].labelOffset, geo,
                                  m.bShowGrid, m.bShowText, section ? 1 : 0);
        // Just ranges, intervals and tick counts are handed back; the receiver's labels, units and
        // offsets stay as they were.
        if (drawnAxes) {
            drawnAxes->axis[0].tickCount = axes.axis[0].tickCount;
            drawnAxes->axis[0].minimum = axes.axis[0].minimum;
            drawnAxes->axis[0].maximum = axes.axis[0].maximum;
            drawnAxes->axis[0].interval = axes.axis[0].interval;
            drawnAxes->axis[1].tickCount = axes.axis[1].tickCount;
            drawnAxes->axis[1].minimum = axes.axis[1].minimum;
            drawnAxes->axis[1].maximum = axes.axis[1].maximum;
            drawnAxes->axis[1].interval = axes.axis[1].interval;
        }
    }
    // Placed from the extents the frame has just reported, so it has to follow the axes.
    if (showTexts && m.bShowScale == 1)
        dc.TextOut(maxX - 300, -maxY - 80 * m.scaleCaptionLine,
                   Sprintf("Scale=1/%.0f V/H=%.1f", double(m.Scale), double(m.VHRatio)));
    if (cellScale && !noValues)
        DrawColorLegend(dc, model, mode, W, H, maxX, *cellScale);

    // The cells may reach beyond a frame narrower than the model; a picture sized from the
    // extents must hold them too.
    if (mode != -2 && !forExport) {
        // With 2 units a metre, an offset of 50 m, an origin of 100 and cells 400 units wide, the
        // cells reach x = 600.
        maxX = std::max(maxX, static_cast<int>(u * offH) + ox + m.drawnWidth);
        maxY = std::max(maxY, static_cast<int>(v * offV) + oy + m.drawnHeight);
    }
    if (trace.IsOpen())
        trace.Close();
    dc.SelectObject(oldFont);
    extentX = maxX;
    extentY = maxY;
    return title;
}
