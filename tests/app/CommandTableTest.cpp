/*
 * Compares the application's command tables with lists typed out here: menu rows, separators,
 * toolbar, keys, status panes, item kinds and toolbar tips. An id of 0 marks a separator in the
 * menu and on the toolbar, and a submenu is known only by its path, with the levels joined by " >
 * ". The menu tests find rows by id through RowOf and judge nesting through InMenu, so they allow
 * rows to be added between the listed ones. The toolbar, the status bar and the radio groups are
 * compared exactly, and a change there needs a change here.
 */
#include "app/CommandTable.h"

#include "app/commands/CommandRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace
{

// One wanted menu row. The path is the full chain of menus down to the row, and the text is
// compared as stored, with its ampersand, its tab and shortcut, and any trailing blank.
struct Expected {
    const char* path;
    int id;
    const char* text;
};

// The product's own menu commands in their order, with their places and texts. The menu may hold
// further rows between them.
const Expected kMenuCommands[] = {
    {"&File", ID_FILE_OPEN, "&Open Strovik file (.geo) or 3D grid model (.md3)...\tCtrl+O"},
    {"&File", ID_OPEN_GRID_MODEL, "Open 3D grid model (.md3)"},
    {"&File", ID_SAVE_MD3, "Save 3D grid model (.md3)"},
    {"&File", ID_UPLOAD_MODEL, "Upload a current 3D model to database"},
    {"&File", ID_OPEN_GRID_MODEL_XML, "Open 3D grid model (.xml)"},
    {"&File", ID_SAVE_GRID_MODEL_XML, "Save 3D grid model (.xml)"},
    {"&File", ID_OPEN_DISPERSION_CURVE_FILE, "Open a dispersion curve file (.pvs : 3D data from Brevka)"},
    {"&File", ID_OPEN_DISPERSION_CURVE_FILES,
     "Open dispersion curve files (.pvs : 3D data from Brevka) with option"},
    {"&File", ID_SAVE_TEXT_FORMAT, "Save text format file"},
    {"&File", ID_OPEN_TEXT_FORMAT, "Open text format file"},
    {"&File", ID_SAVE_SLICE_TEXT, "Save current slice to text (for surfer) format file"},
    {"&File", ID_SAVE_DXF, "Save current display image to a DXF file"},
    {"&File", ID_SAVE_SLICE_UCD, "Save current slice to an UCD file (.inp)"},
    {"&File", ID_SAVE_MODEL_UCD, "Save 3D model to an UCD file (.inp)"},
    {"&File", ID_SAVE_KML, "Save current plan view to a KML file "},
    {"&File", ID_OPEN_GRIDDED_TOPOGRAPHY, "Open gridded topography data"},
    {"&File", ID_OPEN_RANDOM_TOPOGRAPHY, "Open random topography data"},
    {"&File", ID_CREATE_TOPOGRAPHY, "Create topography or 2D data"},
    {"&File > Options", ID_OPEN_2D_TEXT_DATA, "Open 2D text data"},
    {"&File > Options", ID_SAVE_NO_HEADER_FILE, "Save no header file"},
    {"&File > Options", ID_SAVE_SLICE_SNAPSHOT, "Save current slice as snapshot (Pellion) format"},
    {"&File", ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {"&File", ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    {"&File", ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {"&File", ID_FILE_MRU_FILE1, "Recent File"},
    {"&File", ID_APP_EXIT, "E&xit"},
    {"&View", ID_VIEW_TOOLBAR, "&Toolbar"},
    {"&View", ID_VIEW_STATUS_BAR, "&Status Bar"},
    {"&View", ID_AXIS_CONFIGURATION, "&Axis configuration... \tCtrl+A"},
    {"&View", ID_SHOW_SLICE_IN_STROVIK, "Show current slice by Strovik"},
    {"&View", ID_EXTRACT_SECTION_FROM_FILE, "Extract a 2D section from a file and show it by Strovik"},
    {"&View > Extract a 2D section along waypoints", ID_SET_WAYPOINTS, "Set waypoints"},
    {"&View > Extract a 2D section along waypoints", ID_SHOW_WAYPOINT_SECTION, "Show a section by Strovik"},
    {"&View > 3D", ID_3D, "3D"},
    {"&View > 3D", ID_3D_CUBE, "Cube"},
    {"&View > 3D", ID_3D_CROSS_SECTIONS, "Cross sections"},
    {"&View > 3D", ID_3D_RAW_SECTIONS, "2D cross sections (raw data)"},
    {"&View > 3D", ID_3D_TOPOGRAPHY, "Topography"},
    {"&View > 3D", ID_3D_LAYER_BOUNDARY, "Layer-boundary/bedrock-depth or -elevation"},
    {"&View > 3D > Animation", ID_HORIZONTAL_ROTATION, "Horizontal rotation"},
    {"&View > 3D > Animation", ID_FLIP_ROTATION, "Flip rotation direction"},
    {"&View > 3D > Advanced options", ID_SHOW_AXIS_NUMBER, "Show axis number"},
    {"&View > 3D > Advanced options", ID_TRANSPARENT_NUMBER, "Transparent number"},
    {"&View", ID_VELOCITY_MODEL, "Velocity model"},
    {"&View", ID_TOPOGRAPHY, "Topography"},
    {"&View", ID_EQUI_DEPTH, "Equi-depth map"},
    {"&View", ID_BEDROCK, "Bedrock depth or elevation"},
    {"&View", ID_AVS, "AVS"},
    {"&View", ID_SHOW_SOURCE_AND_RECEIVER, "Show source and receiver"},
    {"&View", ID_SHOW_GEOMETRY, "Show geometry"},
    {"&View", ID_SHOW_POSITION, "Show position"},
    {"&View", ID_SHOW_GRID, "Show grid line"},
    {"&View", ID_SHOW_TEXT, "Show text"},
    {"&View", ID_SHOW_LINE, "Show line"},
    {"&View", ID_SHOW_SCALE, "Show scale"},
    {"&View", ID_SHOW_BOREHOLE, "Show borehole"},
    {"&View", ID_SHOW_SITE_NAME, "Show site name"},
    {"&View", ID_MAXIMUM_DISTANCE, "Set up maximum distance"},
    {"&View > Contour", ID_SETUP_CONTOUR, "Setup contour"},
    {"&View > Contour", ID_OPEN_CONTOUR, "Open contour file"},
    {"&View > Contour", ID_STANDARD_CONTOUR, "Surface-wave method standard contour"},
    {"&View", ID_SCALE, "Scale"},
    {"&View > Advanced options", ID_SHOW_RELIABILITY, "Show reliability"},
    {"Model", ID_MODEL_ORIGIN, "Show XY origin "},
    {"Model", ID_SET_CORNER_LAT_LONG, "Set latitude and longitude at corners"},
    {"Model", ID_CREATE_MODEL, "Create model"},
    {"Model", ID_INCREASING_WITH_DEPTH, "Increasing with depth"},
    {"Edit", ID_MEDIAN_FILTER, "Median filter"},
    {"Edit", ID_MOVING_AVERAGE, "Moving average"},
    {"Edit", ID_SHIFT_TOPOGRAPHY, "Shift topography"},
    {"Edit", ID_EXTRACT_DATA_AT_FILE, "Extract data at imported file "},
    {"Edit", ID_COPY_TO_CLIPBOARD, "Copy to clipboard"},
    {"Edit", ID_SAVE_DISPLAY_IMAGE, "Save display image to a file\tCtrl+I"},
    {"Edit", ID_SAVE_3D_IMAGES, "Save 3D display images to a files"},
    {"Interpretation", ID_CALCULATE_AVERAGE_VALUE, "Calculating average value"},
    {"Interpretation", ID_GET_LAYER_BOUNDARY, "Get layer-boundary/bedrock-depth"},
    {"Interpretation > Options", ID_MODIFY_TO_AVS, "Modify to AVS30 Model"},
    {"Drawing tools > Log/boring data", ID_IMPORT_LOG_TEXT, "Import log data files (text file)"},
    {"Drawing tools > Log/boring data", ID_IMPORT_LOG_XML, "Import log data files (XML file)"},
    {"Option > Site and data information", ID_INVESTIGATION_INFORMATION, "Investigation information"},
    {"Option > Site and data information", ID_DATA_ACQUISITION_INFORMATION,
     "Data, acquisition and processing information"},
    {"Option > Setting", ID_INTERPOLATION, "Interpolation"},
    {"Option > Refraction model", ID_SMALL_MODEL, "Small model"},
    {"Option > Refraction model", ID_REFRACTION_MODEL, "Refraction model"},
    {"Option > Refraction model > Refraction model (small)", ID_GENERATE, "Generate"},
    {"Option > Refraction model > Refraction model (small)", ID_MAKE_ORVANDEL_FILES, "Make orvandel files"},
    {"Option > Refraction model", ID_REFRACTION_MODEL_SIMPLE_LARGE, "Refraction model(simple large)"},
    {"Option > Refraction model", ID_REFRACTION_MODEL_SIMPLE_SMALL, "Refraction model(simple small)"},
    {"Option > Refraction model", ID_REFRACTION_MODEL_SIMPLE_SMALLER, "Refraction model(simple smaller)"},
    {"Option > Traveltime data", ID_READ_TRAVELTIME, "Read 3D traveltime data"},
    {"Option > Traveltime data", ID_READ_TRAVELTIME_AND_COMPARE,
     "Read 3D traveltime data and save comparison"},
    {"Option > Traveltime data", ID_CLEAR_TRAVELTIME_DATA, "Clear all traveltime data"},
    {"Option > Traveltime data", ID_READ_AND_SAVE_ORVANDEL_FILE, "Read and save orvandel file"},
    {"Option > Refraction tomography", ID_OPEN_AFT_FILE, "Open aft file"},
    {"Option > Refraction tomography", ID_OPEN_OBS_FILE, "Open obs file"},
    {"Option > Refraction tomography", ID_SAVE_OBS_FILE, "Save obs file"},
    {"Option", ID_METRES, "m and m/sec"},
    {"Option", ID_FEET, "ft and ft/sec"},
    {"Option > Utilities", ID_COORDINATE_CHANGE, "Coordinate change"},
    {"Option > Utilities", ID_COORDINATE_CHANGE_FILE, "Coordinate change (file)"},
    {"Option > Advanced options", ID_DEFAULT_VALUE, "Default value"},
    {"&Help", ID_APP_ABOUT, "&About Strovik3D..."},
};

// Finds the row of a command by a search from the top. A command without a row gives the size of
// the menu, which is no valid index, so callers compare the result with the size before they use
// it.
size_t RowOf(int id)
{
    const auto menu = MainMenu();
    for (size_t i = 0; i < menu.size(); ++i)
        if (menu[i].id == id)
            return i;
    return menu.size();
}

// True for the menu itself and for menus nested in it at any depth. "&View > 3D > Animation" is in
// "&View > 3D" and in "&View", but a name that merely starts with the same letters is not, because
// " > " must follow.
bool InMenu(std::string_view path, std::string_view menu)
{
    // The length is tested first, so the later substr calls stay inside the path. For "Option >
    // Setting" in "Option", 16 is more than 6 + 3, the first 6 characters agree and the next 3 are
    // " > ".
    return path == menu || (path.size() > menu.size() + 3 && path.substr(0, menu.size()) == menu &&
                            path.substr(menu.size(), 3) == " > ");
}

// One row a command: two rows of one id would run and tick as one.
TEST(CommandTable, MainMenu_EachCommandHasOneRow)
{
    std::map<int, int> rows;
    // Separators share the id 0 and would count as one command with many rows, so they are left
    // out.
    for (const MenuRow& row : MainMenu())
        if (row.id != 0)
            ++rows[row.id];
    for (const auto& [id, count] : rows)
        EXPECT_EQ(count, 1) << "command " << id;
}

TEST(CommandTable, MainMenu_TheProductsCommandsKeepTheirPlaceTextAndOrder)
{
    // Empty until the first command has been placed, since that one has no predecessor to be
    // compared with.
    std::optional<size_t> previous;
    for (const Expected& e : kMenuCommands) {
        const size_t i = RowOf(e.id);
        // ASSERT and not EXPECT, because the index is used right below and a missing command would
        // point past the last row.
        ASSERT_LT(i, MainMenu().size()) << "command " << e.id << " has no row";
        EXPECT_EQ(MainMenu()[i].path, e.path) << e.id;
        EXPECT_EQ(MainMenu()[i].text, e.text) << e.id;
        if (previous) {
            // The index only has to grow, not to grow by one, which is what lets separators and
            // further rows stand between two listed commands.
            EXPECT_GT(i, *previous) << e.id << " stands out of order";
        }
        previous = i;
    }
}

// The separator lines: after a command (by id) or after a submenu (by its path), within a menu.
TEST(CommandTable, MainMenu_SeparatorsStandWhereTheMenuHasThem)
{
    struct After {
        const char* menu;
        int id;              // 0: after the submenu below
        const char* submenu; // its full path
    };
    // The first column is the menu whose separator is wanted, which for a submenu entry is the
    // parent and not the submenu itself. Entries with an id leave the submenu null, and it must
    // not be read for them.
    const After expected[] = {
        {"&File", ID_FILE_OPEN, nullptr},
        {"&File", ID_SAVE_MD3, nullptr},
        {"&File", ID_UPLOAD_MODEL, nullptr},
        {"&File", ID_SAVE_GRID_MODEL_XML, nullptr},
        {"&File", ID_OPEN_DISPERSION_CURVE_FILES, nullptr},
        {"&File", ID_SAVE_DXF, nullptr},
        {"&File", ID_SAVE_MODEL_UCD, nullptr},
        {"&File", ID_SAVE_KML, nullptr},
        {"&File", ID_CREATE_TOPOGRAPHY, nullptr},
        {"&File", 0, "&File > Options"},
        {"&File", ID_FILE_PRINT_SETUP, nullptr},
        {"&File", ID_FILE_MRU_FILE1, nullptr},
        {"&View", ID_VIEW_STATUS_BAR, nullptr},
        {"&View", ID_AXIS_CONFIGURATION, nullptr},
        {"&View", 0, "&View > Extract a 2D section along waypoints"},
        {"&View", 0, "&View > 3D"},
        {"&View", ID_AVS, nullptr},
        {"&View", ID_SHOW_SITE_NAME, nullptr},
        {"&View", ID_SCALE, nullptr},
        {"&View > 3D", ID_3D_LAYER_BOUNDARY, nullptr},
        {"&View > 3D", 0, "&View > 3D > Animation"},
        {"&View > Contour", ID_OPEN_CONTOUR, nullptr},
        {"Model", ID_CREATE_MODEL, nullptr},
        {"Edit", ID_MOVING_AVERAGE, nullptr},
        {"Edit", ID_SHIFT_TOPOGRAPHY, nullptr},
        {"Edit", ID_EXTRACT_DATA_AT_FILE, nullptr},
        {"Interpretation", ID_GET_LAYER_BOUNDARY, nullptr},
        {"Option", 0, "Option > Site and data information"},
        {"Option", 0, "Option > Setting"},
        {"Option", 0, "Option > Refraction tomography"},
        {"Option", ID_FEET, nullptr},
        {"Option", 0, "Option > Utilities"},
    };
    const auto menu = MainMenu();
    // Looks strictly between the two rows and wants the path to be equal, so a separator inside a
    // submenu does not count for its parent.
    auto separatorBetween = [&](std::string_view path, size_t from, size_t to) {
        for (size_t i = from + 1; i < to; ++i)
            if (menu[i].id == 0 && menu[i].path == path)
                return true;
        return false;
    };
    // Each of the product's separators stands after its row or submenu, before the next of the
    // product's rows in that menu; rows added since may stand beside it.
    for (const After& a : expected) {
        // The string is built from the submenu only where the id is 0; in the other entries that
        // pointer is null, and a std::string cannot be made from null.
        SCOPED_TRACE(a.id ? std::to_string(a.id) : std::string(a.submenu));
        // The row after which the separator is due. For a command it is the command's own row; for
        // a submenu the loop goes on to the last row in it or below it, so that the separator is
        // looked for after the whole submenu.
        size_t last = menu.size();
        for (size_t i = 0; i < menu.size(); ++i)
            if (a.id ? menu[i].id == a.id : InMenu(menu[i].path, a.submenu))
                last = i;
        ASSERT_LT(last, menu.size());
        // The nearest listed command after that row, in the same menu or in a submenu of it. After
        // ID_CREATE_TOPOGRAPHY this is ID_OPEN_2D_TEXT_DATA in "&File > Options", so the separator
        // must stand before the submenu begins. If nothing follows, the search runs to the end of
        // the menu.
        size_t next = menu.size();
        for (const Expected& e : kMenuCommands) {
            const size_t i = RowOf(e.id);
            if (i > last && i < next && InMenu(e.path, a.menu))
                next = i;
        }
        EXPECT_TRUE(separatorBetween(a.menu, last, next));
    }
    // No menu begins or ends with a separator or shows two together.
    for (size_t i = 0; i < menu.size(); ++i) {
        if (menu[i].id != 0)
            continue;
        // The checks below cover each separator in the table, including ones that are not in the
        // list above. Rows of submenus count as content of the menu, so a separator may stand
        // directly before or after a submenu.
        const std::string_view path = menu[i].path;
        bool before = false;
        for (size_t j = 0; j < i; ++j)
            before = before || InMenu(menu[j].path, path);
        EXPECT_TRUE(before) << path << " begins with a separator";
        // Rows of other menus may lie in between, so the next row of this menu is searched for and
        // not simply taken as i + 1.
        size_t k = i + 1;
        while (k < menu.size() && !InMenu(menu[k].path, path))
            ++k;
        // Ends the test if nothing follows, as the next line reads menu[k].
        ASSERT_LT(k, menu.size()) << path << " ends with a separator";
        EXPECT_FALSE(menu[k].id == 0 && menu[k].path == path) << path << " shows two separators together";
    }
}

TEST(CommandTable, MainToolbar_ButtonsLeftToRight)
{
    // Left to right with 0 for a separator: 33 entries, of which 29 are buttons and 4 are
    // separators. Unlike the menu list, this one must be complete, since the sizes are compared.
    const int expected[] = {ID_FILE_NEW,
                            ID_FILE_OPEN,
                            ID_FILE_SAVE,
                            0,
                            ID_EDIT_CUT,
                            ID_EDIT_COPY,
                            ID_EDIT_PASTE,
                            0,
                            ID_FILE_PRINT,
                            0,
                            ID_APP_ABOUT,
                            ID_CONTEXT_HELP,
                            0,
                            ID_SLICE_BACK,
                            ID_SLICE_ON,
                            ID_SLICE_BACK_FIVE,
                            ID_SLICE_ON_FIVE,
                            ID_ZOOM_IN,
                            ID_ZOOM_OUT,
                            ID_HORIZONTAL_ON,
                            ID_HORIZONTAL_BACK,
                            ID_VERTICAL_ON,
                            ID_VERTICAL_BACK,
                            ID_PLANE_Z,
                            ID_PLANE_Y,
                            ID_PLANE_X,
                            ID_FLAT_CELLS,
                            ID_COLOUR_BANDS,
                            ID_BANDS_WITH_CONTOURS,
                            ID_CELL_OUTLINES,
                            ID_SHOW_GRID,
                            ID_SHOW_POSITION,
                            ID_3D};
    const auto toolbar = MainToolbar();
    // Has to hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(toolbar.size(), std::size(expected));
    int separators = 0;
    for (size_t i = 0; i < toolbar.size(); ++i) {
        EXPECT_EQ(toolbar[i].id, expected[i]) << "position " << i + 1;
        // The comparison yields 0 or 1, so the sum is the number of separators.
        separators += toolbar[i].id == 0;
    }
    EXPECT_EQ(separators, 4);
}

TEST(CommandTable, ToolbarOnlyCommandsHaveNoMenuEntry)
{
    std::set<int> menuIds;
    for (const MenuRow& row : MainMenu())
        menuIds.insert(row.id);
    std::vector<int> toolbarOnly;
    // The three loops step through the numeric values of the ids, so they rely on each group being
    // numbered in one run, with the first and last named here as its ends. An id placed inside a
    // run is checked as well, without a change to this test.
    for (int id = ID_SLICE_BACK; id <= ID_PLANE_X; ++id)
        toolbarOnly.push_back(id);
    for (int id = ID_FLAT_CELLS; id <= ID_CELL_OUTLINES; ++id)
        toolbarOnly.push_back(id);
    for (int id = ID_HORIZONTAL_ON; id <= ID_VERTICAL_BACK; ++id)
        toolbarOnly.push_back(id);
    // A toolbar command that is later given a menu row has to leave these ranges, or this check
    // fails.
    for (int id : toolbarOnly)
        EXPECT_EQ(menuIds.count(id), 0u) << id;
}

// The product's keys are all there, each key means one command, and that command has its entry;
// the table may hold further keys.
TEST(CommandTable, MainAccelerators_KeysAreUniqueAndBound)
{
    struct Row {
        int modifiers;
        Key key;
        char letter;
        int id;
    };
    const int C = Accelerator::kCtrl, S = Accelerator::kShift, A = Accelerator::kAlt;
    // Modifiers, key, letter and command; 0 in the first column means no modifier, and keys that
    // are not letters have 0 as their letter. A command may appear twice: ID_EDIT_COPY has both
    // Ctrl+C and Ctrl+Insert. Only the key combination has to be unique.
    const Row products[] = {
        {C, Key::Letter, 'N', ID_FILE_NEW},
        {C, Key::Letter, 'O', ID_FILE_OPEN},
        {C, Key::Letter, 'S', ID_FILE_SAVE},
        {C, Key::Letter, 'P', ID_FILE_PRINT},
        {C, Key::Letter, 'A', ID_AXIS_CONFIGURATION},
        {C, Key::Letter, 'C', ID_EDIT_COPY},
        {C, Key::Insert, 0, ID_EDIT_COPY},
        {C, Key::Letter, 'X', ID_EDIT_CUT},
        {S, Key::Delete, 0, ID_EDIT_CUT},
        {C, Key::Letter, 'V', ID_EDIT_PASTE},
        {S, Key::Insert, 0, ID_EDIT_PASTE},
        {C, Key::Letter, 'Z', ID_EDIT_UNDO},
        {A, Key::Back, 0, ID_EDIT_UNDO},
        {0, Key::F1, 0, ID_HELP},
        {S, Key::F1, 0, ID_CONTEXT_HELP},
        {0, Key::F6, 0, ID_NEXT_PANE},
        {S, Key::F6, 0, ID_PREV_PANE},
    };
    using Keys = std::tuple<int, Key, char>;
    std::map<Keys, int> commandOf;
    for (const Accelerator& a : MainAccelerators()) {
        // The letter counts only for Key::Letter. For other keys it is set to '\0', so that two
        // entries for the same key cannot pass as different because of a letter that has no
        // meaning there, and so that the lookup below, which uses 0, finds them.
        const Keys keys{a.modifiers, a.key, a.key == Key::Letter ? a.letter : '\0'};
        // emplace does not replace an existing entry; its second result is false when the
        // combination is already taken, which is how a duplicate shows.
        EXPECT_TRUE(commandOf.emplace(keys, a.id).second)
            << "keys " << a.modifiers << "+" << static_cast<int>(a.key) << a.letter << " mean two commands";
        // A key needs a registered command to run, whether or not that command also has a menu
        // row.
        EXPECT_NE(FindCommand(a.id), nullptr) << "command " << a.id << " has a key and no entry";
        // Ctrl+I is menu text only.
        EXPECT_FALSE(a.key == Key::Letter && a.letter == 'I');
    }
    for (const Row& r : products) {
        const auto it = commandOf.find(Keys{r.modifiers, r.key, r.letter});
        // Ends the test before the iterator is read, as the end iterator must not be dereferenced.
        ASSERT_NE(it, commandOf.end()) << "command " << r.id;
        EXPECT_EQ(it->second, r.id);
    }
}

TEST(CommandTable, StatusBar_FivePanesInOrder)
{
    const auto panes = StatusPanes();
    // Guards the loop below, which reads as many expected entries as there are panes.
    ASSERT_EQ(panes.size(), 5u);
    const std::pair<int, const char*> expected[] = {{0, ""},
                                                    {ID_INDICATOR_CAPS, "CAP"},
                                                    {ID_INDICATOR_NUM, "NUM"},
                                                    {ID_INDICATOR_SCRL, "SCRL"},
                                                    {ID_INDICATOR_OVR, "OVR"}};
    for (size_t i = 0; i < panes.size(); ++i) {
        EXPECT_EQ(panes[i].id, expected[i].first);
        EXPECT_EQ(panes[i].text, expected[i].second);
    }
}

// The rows and buttons whose rules set a tick, with the kind that shows it: a choice of which
// exactly one is always current is a radio group; one that can stand with none current (the 2D
// modes in the survey-geometry mode, the planes outside the slice modes) and every switch are
// check items.
TEST(CommandTable, ItemKinds_EveryTickingCommandShowsItsTick)
{
    const ItemKind K = ItemKind::Check, R = ItemKind::Radio;
    // Commands that are not listed must be Plain. ID_FLIP_ROTATION is an example: it stands beside
    // ID_HORIZONTAL_ROTATION in the menu but shows no tick. A command that gains a tick has to be
    // added here with its kind.
    const std::pair<int, ItemKind> ticking[] = {
        {ID_VIEW_TOOLBAR, K},
        {ID_VIEW_STATUS_BAR, K},
        {ID_SET_WAYPOINTS, K},
        {ID_3D, K},
        {ID_3D_CUBE, R},
        {ID_3D_CROSS_SECTIONS, R},
        {ID_3D_RAW_SECTIONS, R},
        {ID_3D_TOPOGRAPHY, R},
        {ID_3D_LAYER_BOUNDARY, R},
        {ID_HORIZONTAL_ROTATION, K},
        {ID_SHOW_AXIS_NUMBER, K},
        {ID_TRANSPARENT_NUMBER, K},
        {ID_VELOCITY_MODEL, K},
        {ID_TOPOGRAPHY, K},
        {ID_EQUI_DEPTH, K},
        {ID_BEDROCK, K},
        {ID_AVS, K},
        {ID_SHOW_SOURCE_AND_RECEIVER, K},
        {ID_SHOW_GEOMETRY, K},
        {ID_SHOW_POSITION, K},
        {ID_SHOW_GRID, K},
        {ID_SHOW_TEXT, K},
        {ID_SHOW_LINE, K},
        {ID_SHOW_SCALE, K},
        {ID_SHOW_BOREHOLE, K},
        {ID_SHOW_SITE_NAME, K},
        {ID_SHOW_RELIABILITY, K},
        {ID_METRES, R},
        {ID_FEET, R},
        {ID_PLANE_Z, K},
        {ID_PLANE_Y, K},
        {ID_PLANE_X, K},
        {ID_FLAT_CELLS, R},
        {ID_COLOUR_BANDS, R},
        {ID_BANDS_WITH_CONTOURS, R},
        {ID_CELL_OUTLINES, K},
    };
    std::map<int, ItemKind> wanted(std::begin(ticking), std::end(ticking));
    // Goes through the whole menu and not just the list, so that a row with an unexpected tick is
    // found too. Separators have the id 0, are not in the map and must come out Plain.
    for (const MenuRow& row : MainMenu()) {
        const auto it = wanted.find(row.id);
        EXPECT_EQ(ItemKindOf(row.id), it == wanted.end() ? ItemKind::Plain : it->second)
            << row.id << " " << row.text;
    }
    // The buttons need their own pass, because the planes and the cell styles among them have no
    // menu row.
    for (const ToolbarButton& button : MainToolbar()) {
        const auto it = wanted.find(button.id);
        EXPECT_EQ(ItemKindOf(button.id), it == wanted.end() ? ItemKind::Plain : it->second) << button.id;
    }
    // Checks the listed ids directly, so that one which has dropped out of both the menu and the
    // toolbar is still tested.
    for (const auto& [id, kind] : ticking)
        EXPECT_EQ(ItemKindOf(id), kind) << id;
    EXPECT_EQ(ItemKindOf(ID_ZOOM_IN), ItemKind::Plain);
    // An id that no list here mentions: the lookup has to answer Plain for it as well.
    EXPECT_EQ(ItemKindOf(12345), ItemKind::Plain);
}

// The toolkit makes a radio group of radio items that stand next to each other: each group must
// be whole, and nothing else may join it.
TEST(CommandTable, ItemKinds_RadioGroupsStandTogether)
{
    // The groups in menu order, each with its members in order. The comparison below is exact, so
    // an extra radio item, a missing one or a group split in two makes it fail.
    const std::vector<std::vector<int>> groups = {
        {ID_3D_CUBE, ID_3D_CROSS_SECTIONS, ID_3D_RAW_SECTIONS, ID_3D_TOPOGRAPHY, ID_3D_LAYER_BOUNDARY},
        {ID_METRES, ID_FEET}};
    std::vector<std::vector<int>> found;
    std::string path;
    bool open = false;
    for (const MenuRow& row : MainMenu()) {
        const bool radio = ItemKindOf(row.id) == ItemKind::Radio;
        // A radio row starts a new group when the row before it was not radio or belonged to
        // another menu. ID_3D_CUBE opens the first group and the four rows after it join; the
        // separator after ID_3D_LAYER_BOUNDARY is Plain and closes it. ID_METRES then opens the
        // second group, and ID_FEET joins.
        if (radio && (!open || row.path != path))
            found.emplace_back();
        if (radio)
            found.back().push_back(row.id);
        // Both are updated on each row, radio or not, as the next row is compared with its direct
        // neighbour.
        open = radio;
        path = row.path;
    }
    EXPECT_EQ(found, groups);
    std::vector<std::vector<int>> buttons;
    // Reset, because the menu pass leaves behind the state of its last row.
    open = false;
    for (const ToolbarButton& button : MainToolbar()) {
        const bool radio = ItemKindOf(button.id) == ItemKind::Radio;
        // The toolbar has no paths, so only a button or separator that is not radio ends a group.
        // ID_CELL_OUTLINES is a check item and therefore stays out of the group it follows.
        if (radio && !open)
            buttons.emplace_back();
        if (radio)
            buttons.back().push_back(button.id);
        open = radio;
    }
    EXPECT_EQ(buttons,
              (std::vector<std::vector<int>>{{ID_FLAT_CELLS, ID_COLOUR_BANDS, ID_BANDS_WITH_CONTOURS}}));
}

// Every button has a tip that names it, so that none is a blank entry where the bar overflows.
TEST(CommandTable, ToolbarTip_EveryButtonIsNamed)
{
    // In toolbar order, without the separators. Where a command also has a menu row, the tip
    // wanted here is the menu text less its ampersand and shortcut: "&Print...\tCtrl+P" becomes
    // "Print...".
    const std::pair<int, const char*> expected[] = {
        {ID_FILE_NEW, "New"},
        {ID_FILE_OPEN, "Open Strovik file (.geo) or 3D grid model (.md3)..."},
        {ID_FILE_SAVE, "Save"},
        {ID_EDIT_CUT, "Cut"},
        {ID_EDIT_COPY, "Copy"},
        {ID_EDIT_PASTE, "Paste"},
        {ID_FILE_PRINT, "Print..."},
        {ID_APP_ABOUT, "About Strovik3D..."},
        {ID_CONTEXT_HELP, "Context help"},
        {ID_SLICE_BACK, "Previous slice"},
        {ID_SLICE_ON, "Next slice"},
        {ID_SLICE_BACK_FIVE, "Five slices back"},
        {ID_SLICE_ON_FIVE, "Five slices on"},
        {ID_ZOOM_IN, "Zoom in"},
        {ID_ZOOM_OUT, "Zoom out"},
        {ID_HORIZONTAL_ON, "Horizontal angle up"},
        {ID_HORIZONTAL_BACK, "Horizontal angle down"},
        {ID_VERTICAL_ON, "Vertical angle up"},
        {ID_VERTICAL_BACK, "Vertical angle down"},
        {ID_PLANE_Z, "Z plane (horizontal slice)"},
        {ID_PLANE_Y, "Y plane"},
        {ID_PLANE_X, "X plane"},
        {ID_FLAT_CELLS, "Flat cell colours"},
        {ID_COLOUR_BANDS, "Colour bands"},
        {ID_BANDS_WITH_CONTOURS, "Colour bands with contour lines"},
        {ID_CELL_OUTLINES, "Cell outlines"},
        {ID_SHOW_GRID, "Show grid line"},
        {ID_SHOW_POSITION, "Show position"},
        {ID_3D, "3D"},
    };
    std::vector<std::pair<int, std::string>> tips;
    // Leaving out the separators makes the positions of the two lists agree: the 33 toolbar
    // entries give 29 tips.
    for (const ToolbarButton& button : MainToolbar())
        if (button.id != 0)
            tips.emplace_back(button.id, ToolbarTip(button));
    // A button added without a line in the list stops the test here, before the loop could read
    // past the end of expected.
    ASSERT_EQ(tips.size(), std::size(expected));
    for (size_t i = 0; i < tips.size(); ++i) {
        EXPECT_EQ(tips[i].first, expected[i].first);
        EXPECT_EQ(tips[i].second, expected[i].second) << expected[i].first;
    }
}

} // namespace
