// The operations of the document's map drawing that need the grid model: the colour scale of a
// display mode refreshed from the model's value range, the default axis ranges and the conversion
// of a logical point of a plan to model coordinates. A CMapDrawer is a light handle on the map
// drawing's fields, made where it is needed.
#pragma once

#include "foundation/contracts/MapDrawing.h"
#include "foundation/contracts/QuellionDC.h"

#include <string>

class CGridModel;
class COrvandelData3D;
class CTraveltimeData;

class CMapDrawer
{
public:
    explicit CMapDrawer(CMapDrawing& map) : m_map(map) {}

    // The scale of the mode, refreshed: with a slice (columns and rows positive) the model's value
    // range of the mode above the threshold becomes the value range, and a fixed scale is then
    // returned as it is; a scale neither fixed nor loaded is spread over the value range.
    CColorScale& GetColorScale(int mode, int columns, int rows, CGridModel& model, float threshold);
    // Spreads the mode's scale over minimum to maximum in n levels; equal ends widened by 10 each.
    void SetColorScaleRange(const CGridModel& model, int mode, float minimum, float maximum, int n);
    // The X, Y and depth axes from the model: its cell spans when NX and NY are positive, else its
    // extents; intervals a tenth of the span, as many ticks as fit and one more for a remainder.
    // A zero span gives interval 0 and tick count 0. Labels, units and offsets stay.
    void SetDefaultAxisRanges(const CGridModel& model);
    // Model x and y of a logical point of a plan drawn with the default axis frame (its top-left
    // corner at the model's top-left corner). False, outputs untouched, in modes 1, 2 and -2,
    // without a model or when NX or NY is 0.
    bool ScreenToModel(int mode, int x, int y, const CGridModel* model, float& modelX, float& modelY) const;

    // The colour bar beside an axis frame W wide and H high at the map drawing's origin: band i of
    // the n levels, bottom to top, in level i's colour, labels "%.2f" of the levels (every first,
    // second, fourth or eighth band by the band height, never the top one), the title and unit of
    // the mode. Raises maxX to the labels' right end. A scale without levels draws nothing.
    void DrawColorLegend(CQuellionDC& dc, const CGridModel& model, int mode, double frameWidth,
                         double frameHeight, int& maxX, const CColorScale& scale) const;

    // Marks every borehole log of the model on a plan: filled with the colour of its top elevation
    // (mode -1) or of its bedrock depth or elevation (mode -3), white otherwise or without a
    // value, its name beside it. In mode -3 with logs, writes "bedrock_elevation_comparison.txt"
    // or "bedrock_depth_comparison.txt" in the current data folder, one row a log. `scale` is the
    // scale the cells were painted with, so marks and cells agree.
    void DrawBedrockComparison(CQuellionDC& dc, CGridModel& model, int mode, int ox, int oy, float u, float v,
                               double offH, double offV, const CColorScale& scale) const;

    // The title of a 2D display mode, as drawn and returned by DrawMap.
    std::string MapTitle(const CGridModel& model, int mode, int slice) const;

    // Draws the 2D display mode: title and information texts, the cells of the slice or map
    // (flat: one pixel a cell stretched to the drawn size; banded through the cell painter), cell
    // outlines, the logs of a section or the overlays of a plan, the axis frame with captions, the
    // scale caption and the colour legend. For export (1): origin (0, 0), no texts, no frame.
    // Axes of the mode that span nothing give way to the model's default ranges first. drawnAxes
    // (may be null) receives the drawn axes; extentX and extentY the largest x and |y| the frame,
    // the legend and the cells reach. Writes the trace "draw_2d_map.txt". Returns the title.
    std::string DrawMap(CQuellionDC& dc, CGridModel& model, const CTraveltimeData& data, int mode, int slice,
                        float threshold, CAxisSetting* drawnAxes, int& extentX, int& extentY, int forExport,
                        const COrvandelData3D* firstDataSet, const std::string& unitText);

private:
    CMapDrawing& m_map;
};
