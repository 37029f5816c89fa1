/*
 * Keeps the 2D display settings in step with the user profile and translates between the stored X,
 * Y and depth axes and the two axes a mode shows. Construction sets the defaults first and reads
 * the profile last, because each profile read falls back on the value already in the member. Axis
 * reads and writes share the same block views and one copy routine, so both directions follow one
 * mapping. Scale and ratio are checked on loading and again when drawing asks for them, since the
 * public members can change in between.
 */
#include "foundation/contracts/MapDrawing.h"

#include "foundation/contracts/DisplayMode2D.h"
#include "foundation/helpers/Settings.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace
{

// The float helpers take no section and use their own "General", so the two names must stay equal
// for all settings to share one section.
const char kSection[] = "General";

bool FinitePositive(float value)
{
    // Infinity passes the comparison, so the finite test is needed as well.
    return std::isfinite(value) && value > 0.0f;
}

// One axis's numbers and caption, read-only when C is const.
template <typename C> struct AxisBlock {
    // The pointers lead into the viewed setting, so a block must not outlive it.
    template <typename T> using Ref = std::conditional_t<std::is_const_v<C>, const T*, T*>;
    Ref<float> minimum;
    Ref<float> maximum;
    Ref<float> interval;
    Ref<int32_t> tickCount;
    Ref<float> labelOffset;
    Ref<std::string> label;
    Ref<std::string> unit;
};

// Numeric block b (1 X, 2 Y, 3 depth) of the three axes with the caption that belongs to it:
// the X caption is pair 2, the Y caption pair 1.
template <typename A> AxisBlock<A> ThreeAxisBlock(A& a, int b)
{
    switch (b) {
    case 1:
        return {&a.axis[0].minimum,     &a.axis[0].maximum, &a.axis[0].interval, &a.axis[0].tickCount,
                &a.axis[0].labelOffset, &a.axis[1].label,   &a.axis[1].unit};
    case 2:
        return {&a.axis[1].minimum,     &a.axis[1].maximum, &a.axis[1].interval, &a.axis[1].tickCount,
                &a.axis[1].labelOffset, &a.axis[0].label,   &a.axis[0].unit};
    default:
        return {&a.depth.minimum,     &a.depth.maximum, &a.depth.interval, &a.depth.tickCount,
                &a.depth.labelOffset, &a.depth.label,   &a.depth.unit};
    }
}

template <typename A> AxisBlock<A> TwoAxisBlock(A& a, int b)
{
    // Numbers and caption share one index here, unlike in the three-axis block; any b other than 1
    // gives the second axis.
    if (b == 1)
        return {&a.axis[0].minimum,     &a.axis[0].maximum, &a.axis[0].interval, &a.axis[0].tickCount,
                &a.axis[0].labelOffset, &a.axis[0].label,   &a.axis[0].unit};
    return {&a.axis[1].minimum,     &a.axis[1].maximum, &a.axis[1].interval, &a.axis[1].tickCount,
            &a.axis[1].labelOffset, &a.axis[1].label,   &a.axis[1].unit};
}

template <typename F, typename T> void Copy(const AxisBlock<F>& from, const AxisBlock<T>& to)
{
    *to.minimum = *from.minimum;
    *to.maximum = *from.maximum;
    *to.interval = *from.interval;
    *to.tickCount = *from.tickCount;
    *to.labelOffset = *from.labelOffset;
    *to.label = *from.label;
    *to.unit = *from.unit;
}

// The three-axis blocks shown horizontally and vertically in a mode.
void AxesOfMode(int mode, int& horizontal, int& vertical)
{
    // The results are block numbers for ThreeAxisBlock; a mode that is neither section falls to X
    // and Y.
    horizontal = mode == YZSection ? 2 : 1;
    vertical = mode == XZSection || mode == YZSection ? 3 : 2;
}

} // namespace

CMapDrawing::CMapDrawing() : colorScale(CColorScale::Default())
{
    cellPainterScale.LoadPresetKmPerSecond();
    axisSetting.depth.label = "Depth";
    axisSetting.depth.unit = "m";
    LoadSettings();
}

void CMapDrawing::LoadSettings()
{
    // A missing entry sends the current value through "%f" text and back, so it keeps only six
    // decimals.
    GetProfileFloat("Scale", Scale);
    GetProfileFloat("VHRatio", VHRatio);
    // A stored "0" or "-5" scans as a number, so this check must follow the read.
    if (!FinitePositive(Scale))
        Scale = kDefaultScale;
    if (!FinitePositive(VHRatio))
        VHRatio = kDefaultVHRatio;
    // Each pointer supplies both the fallback and the target; an entry that is not a dword leaves
    // the member as it was.
    for (auto [name, value] : {std::pair{"bShowGrid", &bShowGrid},
                               {"bShowCell", &bShowCell},
                               {"bShowText", &bShowText},
                               {"bShowPosition", &bShowPosition},
                               {"ShowLine", &ShowLine},
                               {"ShowSourceAndReceiver", &ShowSourceAndReceiver},
                               {"ShowGeometry", &ShowGeometry},
                               {"iMapColorMode", &iMapColorMode},
                               {"bShowScale", &bShowScale}})
        *value = GetProfileInt(kSection, name, *value);
    // An empty stored text replaces the unit; only a missing or non-text entry keeps the current
    // one.
    Unit = GetProfileString(kSection, "Unit", Unit);
    ShowBorehole = GetProfileInt(kSection, "ShowBorehole", ShowBorehole);
    ShowStationName = GetProfileInt(kSection, "ShowStationName", ShowStationName);
}

void CMapDrawing::SaveSettings() const
{
    // Must stay a named local, so that it lives until the function returns and spans all the
    // writes below.
    CSettingsBatch batch;
    WriteProfileFloat("Scale", Scale);
    WriteProfileFloat("VHRatio", VHRatio);
    for (auto [name, value] : {std::pair{"bShowGrid", bShowGrid},
                               {"bShowCell", bShowCell},
                               {"bShowText", bShowText},
                               {"bShowPosition", bShowPosition},
                               {"ShowLine", ShowLine},
                               {"ShowSourceAndReceiver", ShowSourceAndReceiver},
                               {"ShowGeometry", ShowGeometry},
                               {"iMapColorMode", iMapColorMode},
                               {"bShowScale", bShowScale},
                               {"ShowBorehole", ShowBorehole},
                               {"ShowStationName", ShowStationName}})
        WriteProfileInt(kSection, name, value);
}

// Returns the member itself, so a change made through the reference changes these settings. The
// bedrock flag matters only for the layer boundary mode.
CColorScale& CMapDrawing::ScaleOfMode(int mode, bool bedrockAsElevation)
{
    switch (mode) {
    case AverageValueMap:
        return averageMapScale;
    case LayerBoundaryMap:
        return bedrockAsElevation ? bedrockElevationScale : bedrockDepthScale;
    case SurfaceElevationMap:
        return topographyScale;
    default:
        return colorScale;
    }
}

int CMapDrawing::LoadStandardColorScale(int unitFlag)
{
    CColorScale preset;
    if (unitFlag == 1) {
        preset.LoadPresetFeetPerSecond();
    } else {
        preset.LoadPresetKmPerSecond();
        // Scaled in the local preset before the copy, so colorScale receives finished levels: 1.5
        // km/s becomes 1500 m/s.
        if (unitFlag == 0)
            for (float& value : preset.levelValues)
                value *= 1000.0f;
    }
    colorScale.Allocate(preset.n);
    colorScale.levelValues = preset.levelValues;
    colorScale.red = preset.red;
    colorScale.green = preset.green;
    colorScale.blue = preset.blue;
    colorScale.coloursSet = 1;
    colorScale.MarkLoaded(true);
    return kStandardLevels;
}

int CMapDrawing::GetAxisSetting(int mode, CAxisSetting& axes) const
{
    int horizontal, vertical;
    AxesOfMode(mode, horizontal, vertical);
    // In a plan the X numbers come from axis[0] and their caption from axis[1], and both land in
    // axes.axis[0]. SetAxisSetting undoes this crossing, so a get followed by a set restores every
    // caption to its place.
    Copy(ThreeAxisBlock(axisSetting, horizontal), TwoAxisBlock(axes, 1));
    Copy(ThreeAxisBlock(axisSetting, vertical), TwoAxisBlock(axes, 2));
    axes.nDecimalPlaces = axisSetting.nDecimalPlaces;
    axes.iVerticalAxis = axisSetting.iVerticalAxis;
    axes.valid = 1;
    return 1;
}

int CMapDrawing::SetAxisSetting(int mode, const CAxisSetting& axes)
{
    int horizontal, vertical;
    AxesOfMode(mode, horizontal, vertical);
    // Only the two blocks of the mode are overwritten: an edit in mode 1 changes X and depth and
    // leaves the Y numbers and caption alone.
    Copy(TwoAxisBlock(axes, 1), ThreeAxisBlock(axisSetting, horizontal));
    Copy(TwoAxisBlock(axes, 2), ThreeAxisBlock(axisSetting, vertical));
    axisSetting.nDecimalPlaces = axes.nDecimalPlaces;
    axisSetting.iVerticalAxis = axes.iVerticalAxis;
    // Saved after both copies and the shared fields, so the profile receives the complete new
    // state.
    axisSetting.SaveProfile();
    axesEdited = 1;
    return 1;
}

float CMapDrawing::DrawingScale() const
{
    // The member keeps its bad value; only the result is replaced.
    return FinitePositive(Scale) ? Scale : kDefaultScale;
}

float CMapDrawing::DrawingVHRatio() const
{
    return FinitePositive(VHRatio) ? VHRatio : kDefaultVHRatio;
}

float CMapDrawing::UnitsPerMetre() const
{
    // Going through DrawingScale keeps the divisor from being zero or NaN. A Scale of 5000 gives 2
    // units per metre.
    return static_cast<float>(10000.0 / DrawingScale());
}
