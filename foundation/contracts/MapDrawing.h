// The document's 2D display settings: the switches of what the map shows, the map scale
// (1 : Scale) and the vertical exaggeration of sections, the colour scales of the display modes,
// the cell painter's own scale, the X, Y and depth axes and the origin of the axis frame. The
// model file stores and restores the switches, the scale, the ratio, the axes and the data scale.
// Logical units are 0.1 mm with y upwards: 10000 / Scale units per metre.
// The operations that need the grid model or draw live with the application's drawing code.
//
// 2D display modes: -4 average-value map, -3 bedrock depth or elevation, -2 survey geometry,
// -1 topography, 0 horizontal plane, 1 Y plane (X-Z section), 2 X plane (Y-Z section),
// 3 equi-depth map; 1 and 2 are sections, the others plans.
#pragma once

#include "foundation/contracts/AxisSetting3D.h"
#include "foundation/contracts/ColorScale.h"

#include <cstdint>
#include <string>

class CMapDrawing
{
public:
    static constexpr float kDefaultScale = 10000.0f;
    static constexpr float kDefaultVHRatio = 1.0f;
    static constexpr int kStandardLevels = CColorScale::kPresetLevels;

    // The defaults, then the profile's values.
    CMapDrawing();

    // Profile "General", each value defaulting to the current one: "Scale", "VHRatio", then
    // "bShowGrid", "bShowCell", "bShowText", "bShowPosition", "ShowLine", "ShowSourceAndReceiver",
    // "ShowGeometry", "iMapColorMode", "bShowScale", "Unit", "ShowBorehole", "ShowStationName".
    // A Scale or VHRatio that is not finite and positive takes its default.
    void LoadSettings();
    // The same values in the same order, except "Unit", which is only read.
    void SaveSettings() const;

    // The scale of a display mode: -4 the average map, -3 bedrock elevation or depth, -1
    // topography, any other the data scale.
    CColorScale& ScaleOfMode(int mode, bool bedrockAsElevation);
    // Replaces the data scale by a standard preset: unit flag 1 the ft/s levels, 0 the km/s levels
    // times 1000 (m/s, top 1e8), any other the km/s levels; all three flags set. Returns 29.
    int LoadStandardColorScale(int unitFlag);

    // The axis pair of a mode into a two-axis setting, each numeric block with its own caption:
    // mode 1 X and depth, mode 2 Y and depth, every other mode X and Y. Valid set; returns 1.
    int GetAxisSetting(int mode, CAxisSetting& axes) const;
    // The inverse copy; then the axes' profile values are saved and axesEdited set. Returns 1.
    int SetAxisSetting(int mode, const CAxisSetting& axes);

    // Scale and VHRatio as drawing uses them: the defaults in place of values that are not finite
    // and positive (a damaged model file can carry such values).
    float DrawingScale() const;
    float DrawingVHRatio() const;
    // Logical units per metre of the plan: 10000 / Scale, in single precision.
    float UnitsPerMetre() const;

    int32_t iMapColorMode = 0; // 0 flat cells, 1 colour bands, 2 bands with contour lines
    // The value range of the map or slice last prepared for drawing, starting at the scales' own.
    float valueMaximum = CColorScale::kDefaultMaximum;
    float valueMinimum = CColorScale::kDefaultMinimum;
    int32_t ShowSourceAndReceiver = 1;
    int32_t ShowGeometry = 1;
    int32_t bShowPosition = 1;
    int32_t ShowLine = 1;
    int32_t bShowGrid = 1;
    int32_t bShowText = 1;
    int32_t bShowCell = 0;
    int32_t bShowScale = 0;
    int32_t ShowBorehole = 0;
    int32_t ShowStationName = 0;
    float Scale = kDefaultScale;
    float VHRatio = kDefaultVHRatio;
    int32_t drawnWidth = 0; // the drawn cell area in logical units, written by every 2D draw
    int32_t drawnHeight = 0;
    std::string Unit = "m";
    std::string PropertyUnit;
    std::string Property;
    CAxisSetting3D axisSetting;
    CColorScale cellPainterScale; // the cell painter's own scale, the km/s preset
    CColorScale colorScale;       // the data scale: modes 0, 1, 2, 3 and any not named below
    CColorScale topographyScale = CColorScale::Default();
    CColorScale bedrockDepthScale = CColorScale::Default();
    CColorScale bedrockElevationScale = CColorScale::Default();
    CColorScale averageMapScale = CColorScale::Default();
    int32_t gridLinePenWidth = 0; // pen of the cell outlines
    int32_t spare1 = 0;
    int32_t originX = 200; // top-left corner of the axis frame; its top edge lies at y = -originY
    int32_t originY = 300;
    int32_t scaleCaptionLine = 2; // line of the scale caption below the frame, 80 units a line
    int32_t spare2 = 1;
    int32_t axesEdited = 0;
    std::string fontFace = "Times New Roman";
};
