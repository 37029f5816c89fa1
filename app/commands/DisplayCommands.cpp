/*
 * Builds the table of display commands, each entry pairing a handler with the function that gives
 * its enabled and ticked state. Handlers write into state that outlives the command: the
 * document's 2D mode, the view's display state, the map drawing, the grid model or the 3D scene. A
 * handler whose change reaches the cached 3D pictures calls Redraw3D before Repaint, while the
 * others only repaint. The plain on/off items of the map come from a table of rows, so they share
 * one handler and one state function. The contour functions at the end know no context: the dialog
 * and file handlers give them a scale with a range or a text.
 */
#include "app/commands/DisplayCommands.h"

#include "app/CommandFileDialog.h"
#include "app/TheGridModel.h"
#include "app/ViewDisplayState.h"
#include "app/VoxtraDoc.h"
#include "app/commands/NavigationCommands.h"
#include "app/commands/TopographyCommands.h"
#include "app/dialogs/DlgContour.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/DlgScale.h"
#include "app/drawing/Scene3D.h"
#include "foundation/contracts/ColorScale.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Settings.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// The last level of a set-up scale, so high that the band above the chosen maximum is in effect
// open. ContourRangeInUse therefore reads the maximum from the level before the last.
constexpr float kTopLevel = 1.0e8f;

// The pointer is followed without a test, so the document must own a map drawing before a command
// here runs or is asked for its state.
CMapDrawing& Map(const CommandContext& context)
{
    return *context.doc.m_pMapDrawing;
}

void Toggle(int32_t& value)
{
    // Only 1 counts as on: a stored 0, -1 or 5 all become 1, and 1 becomes 0.
    value = value != 1 ? 1 : 0;
}

// The sign shows or hides; a stored 0 stays 0.
void ToggleSigned(int32_t& value)
{
    value = -value;
}

// A slice needs cells in all three directions; the modes that cut the volume are enabled by this.
bool GridFilled(const CGridModel& model)
{
    return model.NX > 0 && model.NY > 0 && model.NZ > 0;
}

// Leaves NZ out, because items such as topography, boreholes and site names need only a plan to be
// drawn on.
bool PlanPresent(const CGridModel& model)
{
    return model.NX > 0 && model.NY > 0;
}

// The equi-depth map draws the level the slice names below the surface: an X or Y index kept
// from a section may lie beyond NZ.
void SetMode2D(CommandContext& context, int mode)
{
    // With NZ 20, a slice index of 35 kept from a section becomes 19. With no layers NZ - 1 is -1,
    // and the inner max lifts the upper bound to 0, since clamp requires a range that is not
    // reversed.
    context.doc.m_iMode2D = mode;
    if (mode == BelowSurfaceSlice)
        context.display.m_nSlice =
            std::clamp(context.display.m_nSlice, 0, std::max(TheGridModel().NZ - 1, 0));
    Repaint(context);
}

// When a switch's new value is saved.
enum class Save { WithNextDrawing, AtOnce, ProfileInteger };

// One on/off item of the map: which field it flips, how the new value is saved and when the item
// is enabled. RunSwitch and SwitchState work from the row alone.
struct SwitchRow {
    int id;
    int32_t CMapDrawing::*value;
    // True for a field kept as 1 or -1 and flipped by its sign; the other fields go between 1 and
    // 0.
    bool isSigned;
    Save save;
    const char* profileName; // for Save::ProfileInteger
    // Set when the 3D pictures have to be made again; otherwise the repaint is enough.
    bool redraw;
    bool (*enabled)(const CGridModel&, const CTraveltimeData&); // null: always enabled
};

// The enable tests ask whether there is anything to show: sources or receivers, picks, points, or
// a plan to draw on. The grid, text, line, colour bar and cell outline rows have no test.
const SwitchRow kSwitches[] = {
    {ID_SHOW_SOURCE_AND_RECEIVER, &CMapDrawing::ShowSourceAndReceiver, true, Save::WithNextDrawing, nullptr,
     false,
     [](const CGridModel&, const CTraveltimeData& d) {
         return d.SourceCount() > 0 || d.ReceiverCount() > 0;
     }},
    {ID_SHOW_GEOMETRY, &CMapDrawing::ShowGeometry, true, Save::WithNextDrawing, nullptr, false,
     [](const CGridModel&, const CTraveltimeData& d) { return d.PickCount() > 0; }},
    {ID_SHOW_POSITION, &CMapDrawing::bShowPosition, false, Save::AtOnce, nullptr, false,
     [](const CGridModel&, const CTraveltimeData& d) { return d.PointCount() > 0; }},
    {ID_SHOW_GRID, &CMapDrawing::bShowGrid, false, Save::AtOnce, nullptr, true, nullptr},
    {ID_SHOW_TEXT, &CMapDrawing::bShowText, false, Save::WithNextDrawing, nullptr, false, nullptr},
    {ID_SHOW_LINE, &CMapDrawing::ShowLine, false, Save::WithNextDrawing, nullptr, false, nullptr},
    // The colour bar is drawn beside the 3D picture, not into it.
    {ID_SHOW_SCALE, &CMapDrawing::bShowScale, false, Save::ProfileInteger, "bShowScale", false, nullptr},
    {ID_SHOW_BOREHOLE, &CMapDrawing::ShowBorehole, false, Save::AtOnce, nullptr, false,
     [](const CGridModel& m, const CTraveltimeData&) { return PlanPresent(m); }},
    {ID_SHOW_SITE_NAME, &CMapDrawing::ShowStationName, false, Save::AtOnce, nullptr, false,
     [](const CGridModel& m, const CTraveltimeData&) { return PlanPresent(m); }},
    {ID_CELL_OUTLINES, &CMapDrawing::bShowCell, false, Save::ProfileInteger, "bShowCell", true, nullptr},
};

// The id must be that of a row, since the search result is followed without comparing it with the
// end. SwitchEntry is given ids taken from the rows themselves, which keeps this true.
const SwitchRow& SwitchOf(int id)
{
    return *std::find_if(std::begin(kSwitches), std::end(kSwitches),
                         [id](const SwitchRow& r) { return r.id == id; });
}

void RunSwitch(CommandContext& context, const SwitchRow& row)
{
    CMapDrawing& map = Map(context);
    // A reference into the map, so the flip changes the field itself and the saving below sees the
    // new value.
    int32_t& value = map.*row.value;
    if (row.isSigned)
        ToggleSigned(value);
    else
        Toggle(value);
    // Saving comes after the flip because it stores the field as it stands. A WithNextDrawing row
    // passes both tests and writes nothing here.
    if (row.save == Save::AtOnce)
        map.SaveSettings();
    else if (row.save == Save::ProfileInteger)
        WriteProfileInt("General", row.profileName, value);
    if (row.redraw)
        Redraw3D(context);
    Repaint(context);
}

CommandState SwitchState(const CommandContext& context, const SwitchRow& row)
{
    const bool enabled = !row.enabled || row.enabled(TheGridModel(), g_traveltimeData);
    // The test for exactly 1 serves both kinds of field: 0 and -1 both leave the item unticked.
    return {enabled, Map(context).*row.value == 1};
}

void SetColorMode(CommandContext& context, int mode)
{
    Map(context).iMapColorMode = mode;
    WriteProfileInt("General", "iMapColorMode", mode);
    Redraw3D(context);
    Repaint(context);
}

// The mode in use is ticked and disabled, so choosing it again cannot make the 3D pictures be
// rebuilt for nothing.
CommandState ColorModeState(const CommandContext& context, int mode)
{
    const bool current = Map(context).iMapColorMode == mode;
    return {!current, current};
}

// The colour scale that the current 2D mode shows.
CColorScale& CurrentScale(CommandContext& context)
{
    // The result refers to the map's own scale, so what the contour dialog or file writes is what
    // later paints use. The elevation flag goes along because the mode alone does not settle which
    // scale is meant.
    return Map(context).ScaleOfMode(context.doc.m_iMode2D, TheGridModel().bShowElevationForBedrock != 0);
}

// What the dialog proposes: the range the scale was last spread over while it follows the model;
// otherwise its levels as a contour setup would give them again, the first level, the one below
// the top and the step between them (a preset's or a model file's levels, or a setup of an
// earlier run, keep no range of their own).
struct ContourRange {
    float minimum, maximum, interval;
};
ContourRange ContourRangeInUse(const CColorScale& scale)
{
    // The stored range is also the fallback when the levels below yield no usable interval.
    const ContourRange spread{scale.minimum, scale.maximum, scale.step};
    const int n = scale.LevelCount();
    if (scale.FollowsModel() || n < 2)
        return spread;
    // Levels 1, 2, 3 and 1e8 give n = 4: the minimum is 1, the maximum is level n - 2 = 3, and the
    // interval is (3 - 1) / 2 = 1.
    const float minimum = scale.levelValues[0], maximum = scale.levelValues[static_cast<size_t>(n - 2)];
    // With two levels n - 2 is 0 and cannot divide, so the gap between the two levels serves as
    // the interval.
    const float interval =
        n > 2 ? (maximum - minimum) / static_cast<float>(n - 2) : scale.levelValues[1] - scale.levelValues[0];
    // Written as a negation so that a NaN fails as well; levels that are equal or fall from first
    // to last also end up with the stored range.
    if (!(interval > 0.0f) || !std::isfinite(interval))
        return spread;
    return {minimum, maximum, interval};
}

void SetUpContour(CommandContext& context)
{
    CColorScale& scale = CurrentScale(context);
    const CMapDrawing& map = Map(context);
    CDlgContour dialog;
    const ContourRange proposed = ContourRangeInUse(scale);
    dialog.minimum = proposed.minimum;
    dialog.maximum = proposed.maximum;
    dialog.interval = proposed.interval;
    dialog.unitMinimum = dialog.unitMaximum = dialog.unitInterval = map.Unit;
    // The inversion is kept in the profile and not on the scale, so the dialog proposes the last
    // choice whichever scale is current.
    dialog.invertScale = GetProfileInt("General", "bInvertScale", 0);
    if (dialog.DoModal() != IDOK)
        return;
    // Tested before anything is stored, so a refused range leaves the scale, its stored range and
    // the profile as they were.
    if (!ContourLevelCount(dialog.minimum, dialog.maximum, dialog.interval)) {
        UI().Message("The interval is too small for the range: the colour scale cannot hold so many levels.");
        return;
    }
    // The entered range is stored beside the levels because ContourRangeInUse proposes it again
    // when the scale follows the model or its levels give no interval.
    scale.minimum = dialog.minimum;
    scale.maximum = dialog.maximum;
    scale.step = dialog.interval;
    WriteProfileInt("General", "bInvertScale", dialog.invertScale);
    SetUpContourLevels(scale, dialog.minimum, dialog.maximum, dialog.interval, dialog.invertScale != 0);
    Redraw3D(context);
    Repaint(context);
}

void OpenContourFile(CommandContext& context)
{
    const std::optional<std::string> path =
        UI().FileOpen(CommandFileDialog(ID_OPEN_CONTOUR, "Contour file(*.*)|*.*", "*.*"));
    if (!path)
        return;
    CLineReader reader;
    FileReadResult why{};
    // A few dozen levels of colour and value: a megabyte is far more than any such file.
    if (!reader.Open(*path, TextDecoding::Raw, size_t(1) << 20, &why)) {
        TellFileCannotBeRead(*path, why);
        return;
    }
    // The file is gathered into one text because ReadContourLevels parses a text and does its own
    // splitting into lines.
    std::string text, line;
    while (reader.ReadLine(line)) {
        text += line;
        text += '\n';
    }
    // A refused text leaves the scale unchanged, so there is nothing to restore or redraw after
    // the message.
    if (!ReadContourLevels(text, CurrentScale(context))) {
        UI().Message(Sprintf("The contour file \"%s\" holds no colour levels: it needs a level count of at "
                             "least 2 and as many lines of level, red, green and blue.",
                             path->c_str()));
        return;
    }
    // The cached 3D pictures have the old colours.
    Redraw3D(context);
    Repaint(context);
}

void SetUpScale(CommandContext& context)
{
    CMapDrawing& map = Map(context);
    CDlgScale dialog;
    dialog.scale = map.Scale;
    dialog.ratio = map.VHRatio;
    if (dialog.DoModal() != IDOK)
        return;
    map.Scale = dialog.scale;
    map.VHRatio = dialog.ratio;
    // The scene holds its own copy of the ratio, which has to follow the map's. Where there is no
    // scene the map's value is still set.
    if (CScene3D* scene = CommandScene())
        scene->verticalExaggeration = dialog.ratio;
    Redraw3D(context);
    Repaint(context);
}

void SetUpMaximumDistance(CommandContext& context)
{
    CGridModel& model = TheGridModel();
    CDlgFloatInput dialog;
    dialog.prompt = "Enter maximum distance";
    dialog.value = model.MaximumDistance;
    if (dialog.DoModal() != IDOK)
        return;
    model.MaximumDistance = dialog.value;
    WriteProfileFloat("MaximumDistance", dialog.value);
    // The masking gets no distance as an argument, so the model must hold the new one by now. The
    // flags for cells below the threshold are then set again on the newly masked grid.
    model.MaskCellsBeyondMaxDistance(g_traveltimeData);
    model.FlagCellsBelowThreshold(context.display.m_fNullValue);
    // Masked cells leave the cube.
    Redraw3D(context);
    Repaint(context);
}

void SetUnit(CommandContext& context, int unit)
{
    // Set before ApplyUnitSettings, which is given no unit of its own. The value is 0 for metres
    // and 1 for feet.
    TheGridModel().iUnit = unit;
    context.doc.ApplyUnitSettings();
    // The axis settings the 3D pictures are drawn from changed units.
    Redraw3D(context);
    Repaint(context);
}

// The pointer to member lets one handler serve both 3D number options. Without a scene nothing is
// flipped or saved.
void ToggleSceneOption(CommandContext& context, int CScene3D::*option)
{
    if (CScene3D* scene = CommandScene()) {
        Toggle(scene->*option);
        scene->SaveOptions();
    }
    Redraw3D(context);
    Repaint(context);
}

CommandState SceneOptionState(const CommandContext& context, int CScene3D::*option)
{
    const CScene3D* scene = CommandScene();
    // Enabling follows the 3D view and not the scene, so an item can be enabled and unticked while
    // there is no scene. The null test must stand before the member is read.
    return {context.display.m_b3D == 1, scene && scene->*option == 1};
}

// The lambdas keep the id and look the row up at each run and each state query, so the row remains
// the one description of the switch.
CommandEntry SwitchEntry(int id)
{
    return {id, [id](CommandContext& c) { RunSwitch(c, SwitchOf(id)); }, ItemKind::Check,
            [id](const CommandContext& c) { return SwitchState(c, SwitchOf(id)); }};
}

// Built on the first call and not changed afterwards. DisplayCommands returns a span over this
// static vector, which stays valid only because nothing is added to the vector later.
const std::vector<CommandEntry>& Table()
{
    static const std::vector<CommandEntry> table = [] {
        std::vector<CommandEntry> t = {
            // Mode 0 draws the stored Z index: a Y or X index kept from a section may lie beyond NZ.
            {ID_VELOCITY_MODEL,
             [](CommandContext& c) {
                 // Set before SetMode2D, which ends in a repaint and leaves the slice index alone
                 // for this mode.
                 c.display.m_nSlice = TheGridModel().slicePlan;
                 SetMode2D(c, PlanSlice);
             },
             ItemKind::Check,
             [](const CommandContext& c) {
                 const int mode = c.doc.m_iMode2D;
                 // Ticked for modes 0, 1 and 2 although the handler sets only PlanSlice. It stays
                 // enabled while ticked, so that a click leads back to the plan from the other
                 // two.
                 return CommandState{GridFilled(TheGridModel()), mode >= 0 && mode <= 2};
             }},
            {ID_TOPOGRAPHY, [](CommandContext& c) { SetMode2D(c, SurfaceElevationMap); }, ItemKind::Check,
             [](const CommandContext& c) {
                 return CommandState{PlanPresent(TheGridModel()), c.doc.m_iMode2D == SurfaceElevationMap};
             }},
            {ID_EQUI_DEPTH, [](CommandContext& c) { SetMode2D(c, BelowSurfaceSlice); }, ItemKind::Check,
             [](const CommandContext& c) {
                 return CommandState{GridFilled(TheGridModel()), c.doc.m_iMode2D == BelowSurfaceSlice};
             }},
            {ID_BEDROCK, [](CommandContext& c) { SetMode2D(c, LayerBoundaryMap); }, ItemKind::Check,
             [](const CommandContext& c) {
                 const CGridModel& m = TheGridModel();
                 const bool current = c.doc.m_iMode2D == LayerBoundaryMap;
                 // The stored map must fit the model's grid, and the item is disabled while its
                 // map is shown. The average map follows the same rule, while topography and
                 // equi-depth stay enabled when current.
                 return CommandState{m.MapFits(m.boundaryMap) && !current, current};
             }},
            {ID_AVS, [](CommandContext& c) { SetMode2D(c, AverageValueMap); }, ItemKind::Check,
             [](const CommandContext& c) {
                 const CGridModel& m = TheGridModel();
                 const bool current = c.doc.m_iMode2D == AverageValueMap;
                 return CommandState{m.MapFits(m.averageMap) && !current, current};
             }},
            {ID_SHOW_RELIABILITY,
             [](CommandContext& c) {
                 // This flag belongs to the model, so it cannot be a row of kSwitches, whose rows
                 // point to fields of CMapDrawing.
                 Toggle(TheGridModel().reliabilityInUse);
                 Repaint(c);
             },
             ItemKind::Check,
             [](const CommandContext&) {
                 const CGridModel& m = TheGridModel();
                 return CommandState{m.hasReliability == 1, m.reliabilityInUse == 1};
             }},
            {ID_FLAT_CELLS, [](CommandContext& c) { SetColorMode(c, 0); }, ItemKind::Radio,
             [](const CommandContext& c) { return ColorModeState(c, 0); }},
            {ID_COLOUR_BANDS, [](CommandContext& c) { SetColorMode(c, 1); }, ItemKind::Radio,
             [](const CommandContext& c) { return ColorModeState(c, 1); }},
            {ID_BANDS_WITH_CONTOURS, [](CommandContext& c) { SetColorMode(c, 2); }, ItemKind::Radio,
             [](const CommandContext& c) { return ColorModeState(c, 2); }},
            {ID_SETUP_CONTOUR, SetUpContour, {}},
            {ID_OPEN_CONTOUR, OpenContourFile, {}},
            {ID_STANDARD_CONTOUR,
             [](CommandContext& c) {
                 // The map loads its standard scale itself, told the model's unit; this does not
                 // go through CurrentScale.
                 Map(c).LoadStandardColorScale(TheGridModel().iUnit);
                 Redraw3D(c);
                 Repaint(c);
             },
             {}},
            {ID_SCALE, SetUpScale, {}},
            {ID_MAXIMUM_DISTANCE, SetUpMaximumDistance, {}},
            {ID_MODEL_ORIGIN,
             [](CommandContext& c) {
                 // The grid and what is drawn over it moved: the next paint shows them.
                 if (EditModelOrigin(c.doc)) {
                     Redraw3D(c);
                     Repaint(c);
                 }
             },
             [](const CommandContext&) { return OnUpdateGridPresent(&TheGridModel()); }},
            {ID_METRES, [](CommandContext& c) { SetUnit(c, 0); }, ItemKind::Radio,
             [](const CommandContext&) {
                 // The unit in use is ticked and disabled, so the unit settings are not applied a
                 // second time from the menu.
                 const bool metres = TheGridModel().iUnit == 0;
                 return CommandState{!metres, metres};
             }},
            {ID_FEET, [](CommandContext& c) { SetUnit(c, 1); }, ItemKind::Radio,
             [](const CommandContext&) {
                 const bool feet = TheGridModel().iUnit == 1;
                 return CommandState{!feet, feet};
             }},
            {ID_SHOW_AXIS_NUMBER, [](CommandContext& c) { ToggleSceneOption(c, &CScene3D::bShowAxisNumber); },
             ItemKind::Check,
             [](const CommandContext& c) { return SceneOptionState(c, &CScene3D::bShowAxisNumber); }},
            {ID_TRANSPARENT_NUMBER,
             [](CommandContext& c) { ToggleSceneOption(c, &CScene3D::bTransparentNumber); }, ItemKind::Check,
             [](const CommandContext& c) { return SceneOptionState(c, &CScene3D::bTransparentNumber); }},
        };
        // A row added to kSwitches becomes a command here without further work.
        for (const SwitchRow& row : kSwitches)
            t.push_back(SwitchEntry(row.id));
        return t;
    }();
    return table;
}

// The lines of a text, without their line ends.
std::vector<std::string_view> Lines(std::string_view text)
{
    // These are views into the text, which must outlive them. The text "2\r\n5 255 0 0\n" gives
    // "2" and "5 255 0 0", with no empty line after the final line end.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Without a line end the position is npos and substr takes all the rest, so an unfinished
        // last line is kept.
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsBlank(std::string_view line)
{
    // An empty line counts as blank too. A carriage return is not in the set because Lines has
    // already taken it off the end.
    return line.find_first_not_of(" \t\f\v") == std::string_view::npos;
}

} // namespace

std::optional<int> ContourLevelCount(float minimum, float maximum, float interval)
{
    // Worked out in double to keep float rounding small. From 0 to 10 by 3 gives 3.33 steps, so 3
    // + 2 = 5 levels: 0, 3, 6, 9 and the top.
    const double steps = (static_cast<double>(maximum) - minimum) / interval;
    // The tolerance keeps a span that is a whole number of intervals from losing its top level to
    // rounding (0.04 to 0.76 by 0.04).
    const double levels = std::floor(steps + 1.0e-4) + 2.0;
    // Tested while still a double, because a huge or non-finite value cannot be converted to int.
    // An interval of 0 gives infinity or NaN and is refused here.
    if (!std::isfinite(levels) || levels < 2.0 || levels > CColorScale::kMaxLevels)
        return std::nullopt;
    return static_cast<int>(levels);
}

bool SetUpContourLevels(CColorScale& scale, float minimum, float maximum, float interval, bool invert)
{
    const std::optional<int> count = ContourLevelCount(minimum, maximum, interval);
    if (!count)
        return false;
    const int n = *count;
    if (!scale.Allocate(n))
        return false;
    for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(i);
        // Each level is taken from the minimum and not from the level before, so rounding does not
        // add up. From 1 to 2 by 0.5 the four levels are 1, 1.5, 2 and 1e8.
        scale.levelValues[at] = i == n - 1 ? kTopLevel : minimum + static_cast<float>(i) * interval;
        // The level's place on the colour ramp. Inverting mirrors it, so place 0 takes the colour
        // of place kRampPoints - 1.
        int c = CColorScale::RampPoint(i, n);
        if (invert)
            c = CColorScale::kRampPoints - 1 - c;
        CColorScale::RampColour(c, scale.red[at], scale.green[at], scale.blue[at]);
    }
    scale.MarkLoaded(true);
    return true;
}

bool ReadContourLevels(std::string_view text, CColorScale& scale)
{
    const std::vector<std::string_view> lines = Lines(text);
    size_t next = 0;
    while (next < lines.size() && IsBlank(lines[next]))
        ++next;
    int32_t count = 0;
    // The end test comes first so that a text of blank lines is never indexed. Refusing counts
    // below 2 also keeps a negative count out of the conversion to size_t.
    if (next == lines.size() || ScanFields(lines[next], count) != 1 || count < 2)
        return false;
    ++next;
    // A count above the scale's limit is cut and not refused; level lines beyond it are left
    // unread.
    const size_t wanted = static_cast<size_t>(std::min(count, CColorScale::kMaxLevels));

    // The levels present come first, so the scale is never sized by the stated count alone.
    struct Level {
        float value = 0.0f;
        int32_t rgb[3] = {0, 0, 0};
        bool hasColour = false;
    };
    std::vector<Level> levels;
    // Blank lines are skipped without being counted. A count of 5 followed by three level lines
    // gives a scale of three levels.
    for (; next < lines.size() && levels.size() < wanted; ++next) {
        if (IsBlank(lines[next]))
            continue;
        Level level;
        const int converted = ScanFields(lines[next], level.value, level.rgb[0], level.rgb[1], level.rgb[2]);
        // A line that does not start with a number ends the list, and the levels before it are
        // kept.
        if (converted < 1)
            break;
        // A colour must be complete: "2.5 255 0" converts three fields, so that level takes its
        // value only.
        level.hasColour = converted == 4;
        levels.push_back(level);
    }
    // Allocate is the last step that can fail and comes after all parsing, so a bad text never
    // touches the scale.
    if (levels.size() < 2 || !scale.Allocate(static_cast<int32_t>(levels.size())))
        return false;
    for (size_t i = 0; i < levels.size(); ++i) {
        scale.levelValues[i] = levels[i].value;
        if (!levels[i].hasColour)
            continue;
        // Colour values outside the byte range are drawn to its ends: 300 becomes 255 and -5
        // becomes 0.
        scale.red[i] = std::clamp(levels[i].rgb[0], 0, 255);
        scale.green[i] = std::clamp(levels[i].rgb[1], 0, 255);
        scale.blue[i] = std::clamp(levels[i].rgb[2], 0, 255);
        // One level with a full colour is enough to set this for the whole scale.
        scale.coloursSet = 1;
    }
    scale.MarkLoaded(false);
    return true;
}

std::span<const CommandEntry> DisplayCommands()
{
    return Table();
}
