/*
 * Keeps the menu, toolbar, accelerator and status-bar tables as constant arrays and derives
 * captions, tips and the ids to bind from them. The accessors return spans over the arrays, whose
 * entries and texts live as long as the program, so callers may keep them. Command ids tie the
 * tables together: ToolbarTip looks a button's id up through MenuCaption, which searches the menu,
 * and falls back on the button's own name. BoundCommandIds works on the tables it is given and
 * merges their ids into one sorted list. Nothing here changes at run time, so the functions can be
 * called in any order.
 */
#include "app/CommandTable.h"

#include <algorithm>

namespace
{

// Submenu paths shared by the menu rows. A deeper path repeats its parent's text exactly, mnemonic
// included: "&View > 3D > Animation" begins with "&View > 3D", which begins with "&View". A
// renamed title has to be changed in every path that contains it, or the rows would name two
// different submenus.
constexpr const char* F = "&File";
constexpr const char* FO = "&File > Options";
constexpr const char* V = "&View";
constexpr const char* VW = "&View > Extract a 2D section along waypoints";
constexpr const char* V3 = "&View > 3D";
constexpr const char* V3A = "&View > 3D > Animation";
constexpr const char* V3O = "&View > 3D > Advanced options";
constexpr const char* VC = "&View > Contour";
constexpr const char* VO = "&View > Advanced options";
constexpr const char* M = "Model";
constexpr const char* E = "Edit";
constexpr const char* I = "Interpretation";
constexpr const char* IO = "Interpretation > Options";
constexpr const char* DL = "Drawing tools > Log/boring data";
constexpr const char* O = "Option";
constexpr const char* OS = "Option > Site and data information";
constexpr const char* OSe = "Option > Setting";
constexpr const char* OR = "Option > Refraction model";
constexpr const char* ORS = "Option > Refraction model > Refraction model (small)";
constexpr const char* OT = "Option > Traveltime data";
constexpr const char* ORT = "Option > Refraction tomography";
constexpr const char* OU = "Option > Utilities";
constexpr const char* OA = "Option > Advanced options";
constexpr const char* H = "&Help";

// The rows of one submenu need not stand together: the View rows go on after the waypoint, 3D and
// contour rows. A separator belongs to the submenu of its own path, so {V3, 0, ""} divides the 3D
// submenu and {V, 0, ""} the View menu. A command should have one row only, because MenuCaption
// stops at the first row with its id.
constexpr MenuRow kMenu[] = {
    {F, ID_FILE_OPEN, "&Open Strovik file (.geo) or 3D grid model (.md3)...\tCtrl+O"},
    {F, 0, ""},
    {F, ID_OPEN_GRID_MODEL, "Open 3D grid model (.md3)"},
    {F, ID_SAVE_MD3, "Save 3D grid model (.md3)"},
    {F, 0, ""},
    {F, ID_UPLOAD_MODEL, "Upload a current 3D model to database"},
    {F, 0, ""},
    {F, ID_OPEN_GRID_MODEL_XML, "Open 3D grid model (.xml)"},
    {F, ID_SAVE_GRID_MODEL_XML, "Save 3D grid model (.xml)"},
    {F, 0, ""},
    {F, ID_OPEN_DISPERSION_CURVE_FILE, "Open a dispersion curve file (.pvs : 3D data from Brevka)"},
    {F, ID_OPEN_DISPERSION_CURVE_FILES,
     "Open dispersion curve files (.pvs : 3D data from Brevka) with option"},
    {F, 0, ""},
    {F, ID_SAVE_TEXT_FORMAT, "Save text format file"},
    {F, ID_OPEN_TEXT_FORMAT, "Open text format file"},
    {F, ID_SAVE_SLICE_TEXT, "Save current slice to text (for surfer) format file"},
    {F, ID_SAVE_DXF, "Save current display image to a DXF file"},
    {F, 0, ""},
    {F, ID_SAVE_SLICE_UCD, "Save current slice to an UCD file (.inp)"},
    {F, ID_SAVE_MODEL_UCD, "Save 3D model to an UCD file (.inp)"},
    {F, 0, ""},
    {F, ID_SAVE_KML, "Save current plan view to a KML file "},
    {F, 0, ""},
    {F, ID_OPEN_GRIDDED_TOPOGRAPHY, "Open gridded topography data"},
    {F, ID_OPEN_RANDOM_TOPOGRAPHY, "Open random topography data"},
    {F, ID_CREATE_TOPOGRAPHY, "Create topography or 2D data"},
    {F, 0, ""},
    {FO, ID_OPEN_2D_TEXT_DATA, "Open 2D text data"},
    {FO, ID_SAVE_NO_HEADER_FILE, "Save no header file"},
    {FO, ID_SAVE_SLICE_SNAPSHOT, "Save current slice as snapshot (Pellion) format"},
    {F, 0, ""},
    {F, ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {F, ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    {F, ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {F, 0, ""},
    {F, ID_FILE_MRU_FILE1, "Recent File"},
    {F, 0, ""},
    {F, ID_APP_EXIT, "E&xit"},
    {V, ID_VIEW_TOOLBAR, "&Toolbar"},
    {V, ID_VIEW_STATUS_BAR, "&Status Bar"},
    {V, 0, ""},
    {V, ID_AXIS_CONFIGURATION, "&Axis configuration... \tCtrl+A"},
    {V, 0, ""},
    {V, ID_SHOW_SLICE_IN_STROVIK, "Show current slice by Strovik"},
    {V, ID_EXTRACT_SECTION_FROM_FILE, "Extract a 2D section from a file and show it by Strovik"},
    {VW, ID_SET_WAYPOINTS, "Set waypoints"},
    {VW, ID_SHOW_WAYPOINT_SECTION, "Show a section by Strovik"},
    {V, 0, ""},
    {V3, ID_3D, "3D"},
    {V3, ID_3D_CUBE, "Cube"},
    {V3, ID_3D_CROSS_SECTIONS, "Cross sections"},
    {V3, ID_3D_RAW_SECTIONS, "2D cross sections (raw data)"},
    {V3, ID_3D_TOPOGRAPHY, "Topography"},
    {V3, ID_3D_LAYER_BOUNDARY, "Layer-boundary/bedrock-depth or -elevation"},
    {V3, 0, ""},
    {V3A, ID_HORIZONTAL_ROTATION, "Horizontal rotation"},
    {V3A, ID_FLIP_ROTATION, "Flip rotation direction"},
    {V3, 0, ""},
    {V3O, ID_SHOW_AXIS_NUMBER, "Show axis number"},
    {V3O, ID_TRANSPARENT_NUMBER, "Transparent number"},
    {V, 0, ""},
    {V, ID_VELOCITY_MODEL, "Velocity model"},
    {V, ID_TOPOGRAPHY, "Topography"},
    {V, ID_EQUI_DEPTH, "Equi-depth map"},
    {V, ID_BEDROCK, "Bedrock depth or elevation"},
    {V, ID_AVS, "AVS"},
    {V, 0, ""},
    {V, ID_SHOW_SOURCE_AND_RECEIVER, "Show source and receiver"},
    {V, ID_SHOW_GEOMETRY, "Show geometry"},
    {V, ID_SHOW_POSITION, "Show position"},
    {V, ID_SHOW_GRID, "Show grid line"},
    {V, ID_SHOW_TEXT, "Show text"},
    {V, ID_SHOW_LINE, "Show line"},
    {V, ID_SHOW_SCALE, "Show scale"},
    {V, ID_SHOW_BOREHOLE, "Show borehole"},
    {V, ID_SHOW_SITE_NAME, "Show site name"},
    {V, 0, ""},
    {V, ID_MAXIMUM_DISTANCE, "Set up maximum distance"},
    {VC, ID_SETUP_CONTOUR, "Setup contour"},
    {VC, ID_OPEN_CONTOUR, "Open contour file"},
    {VC, 0, ""},
    {VC, ID_STANDARD_CONTOUR, "Surface-wave method standard contour"},
    {V, ID_SCALE, "Scale"},
    {V, 0, ""},
    {VO, ID_SHOW_RELIABILITY, "Show reliability"},
    {M, ID_MODEL_ORIGIN, "Show XY origin "},
    {M, ID_SET_CORNER_LAT_LONG, "Set latitude and longitude at corners"},
    {M, ID_CREATE_MODEL, "Create model"},
    {M, 0, ""},
    {M, ID_INCREASING_WITH_DEPTH, "Increasing with depth"},
    {E, ID_MEDIAN_FILTER, "Median filter"},
    {E, ID_MOVING_AVERAGE, "Moving average"},
    {E, 0, ""},
    {E, ID_SHIFT_TOPOGRAPHY, "Shift topography"},
    {E, 0, ""},
    {E, ID_EXTRACT_DATA_AT_FILE, "Extract data at imported file "},
    {E, 0, ""},
    {E, ID_COPY_TO_CLIPBOARD, "Copy to clipboard"},
    {E, ID_SAVE_DISPLAY_IMAGE, "Save display image to a file\tCtrl+I"},
    {E, ID_SAVE_3D_IMAGES, "Save 3D display images to a files"},
    {I, ID_CALCULATE_AVERAGE_VALUE, "Calculating average value"},
    {I, ID_GET_LAYER_BOUNDARY, "Get layer-boundary/bedrock-depth"},
    {I, 0, ""},
    {IO, ID_MODIFY_TO_AVS, "Modify to AVS30 Model"},
    {DL, ID_IMPORT_LOG_TEXT, "Import log data files (text file)"},
    {DL, ID_IMPORT_LOG_XML, "Import log data files (XML file)"},
    {OS, ID_INVESTIGATION_INFORMATION, "Investigation information"},
    {OS, ID_DATA_ACQUISITION_INFORMATION, "Data, acquisition and processing information"},
    {O, 0, ""},
    {OSe, ID_INTERPOLATION, "Interpolation"},
    {O, 0, ""},
    {OR, ID_SMALL_MODEL, "Small model"},
    {OR, ID_REFRACTION_MODEL, "Refraction model"},
    {ORS, ID_GENERATE, "Generate"},
    {ORS, ID_MAKE_ORVANDEL_FILES, "Make orvandel files"},
    {OR, ID_REFRACTION_MODEL_SIMPLE_LARGE, "Refraction model(simple large)"},
    {OR, ID_REFRACTION_MODEL_SIMPLE_SMALL, "Refraction model(simple small)"},
    {OR, ID_REFRACTION_MODEL_SIMPLE_SMALLER, "Refraction model(simple smaller)"},
    {OT, ID_READ_TRAVELTIME, "Read 3D traveltime data"},
    {OT, ID_READ_TRAVELTIME_AND_COMPARE, "Read 3D traveltime data and save comparison"},
    {OT, ID_CLEAR_TRAVELTIME_DATA, "Clear all traveltime data"},
    {OT, ID_READ_AND_SAVE_ORVANDEL_FILE, "Read and save orvandel file"},
    {ORT, ID_OPEN_AFT_FILE, "Open aft file"},
    {ORT, ID_OPEN_OBS_FILE, "Open obs file"},
    {ORT, ID_SAVE_OBS_FILE, "Save obs file"},
    {O, 0, ""},
    {O, ID_METRES, "m and m/sec"},
    {O, ID_FEET, "ft and ft/sec"},
    {O, 0, ""},
    {OU, ID_COORDINATE_CHANGE, "Coordinate change"},
    {OU, ID_COORDINATE_CHANGE_FILE, "Coordinate change (file)"},
    {O, 0, ""},
    {OA, ID_DEFAULT_VALUE, "Default value"},
    {H, ID_APP_ABOUT, "&About Strovik3D..."},
};

// Buttons whose command has a menu row, such as Open, Print and Show grid line, leave `name` out
// because ToolbarTip prefers the menu text. A button without a menu row needs a name, or its tip
// would be empty.
constexpr ToolbarButton kToolbar[] = {
    {ID_FILE_NEW, "New", "New"},
    {ID_FILE_OPEN, "Open"},
    {ID_FILE_SAVE, "Save", "Save"},
    {0, "separator"},
    {ID_EDIT_CUT, "Cut", "Cut"},
    {ID_EDIT_COPY, "Copy", "Copy"},
    {ID_EDIT_PASTE, "Paste", "Paste"},
    {0, "separator"},
    {ID_FILE_PRINT, "Print"},
    {0, "separator"},
    {ID_APP_ABOUT, "About"},
    {ID_CONTEXT_HELP, "context help", "Context help"},
    {0, "separator"},
    {ID_SLICE_BACK, "previous slice (one step)", "Previous slice"},
    {ID_SLICE_ON, "next slice (one step)", "Next slice"},
    {ID_SLICE_BACK_FIVE, "previous slice (five steps)", "Five slices back"},
    {ID_SLICE_ON_FIVE, "next slice (five steps)", "Five slices on"},
    {ID_ZOOM_IN, "zoom in", "Zoom in"},
    {ID_ZOOM_OUT, "zoom out", "Zoom out"},
    {ID_HORIZONTAL_ON, "3D horizontal angle up", "Horizontal angle up"},
    {ID_HORIZONTAL_BACK, "3D horizontal angle down", "Horizontal angle down"},
    {ID_VERTICAL_ON, "3D vertical angle up", "Vertical angle up"},
    {ID_VERTICAL_BACK, "3D vertical angle down", "Vertical angle down"},
    {ID_PLANE_Z, "Z plane (horizontal slice)", "Z plane (horizontal slice)"},
    {ID_PLANE_Y, "Y plane", "Y plane"},
    {ID_PLANE_X, "X plane", "X plane"},
    {ID_FLAT_CELLS, "flat cell colours", "Flat cell colours"},
    {ID_COLOUR_BANDS, "colour bands", "Colour bands"},
    {ID_BANDS_WITH_CONTOURS, "colour bands with contour lines", "Colour bands with contour lines"},
    {ID_CELL_OUTLINES, "cell outlines on or off", "Cell outlines"},
    {ID_SHOW_GRID, "Show grid line"},
    {ID_SHOW_POSITION, "Show position"},
    {ID_3D, "3D"},
};

// Short names that keep the rows below narrow. The values are the separate bits 1, 2 and 4, so
// modifiers can be combined in one number, as C | S giving 3, and 0 means that no modifier is
// held.
constexpr int C = Accelerator::kCtrl, S = Accelerator::kShift, A = Accelerator::kAlt;
// Several keys may lead to one command: Ctrl+C and Ctrl+Insert both give ID_EDIT_COPY, which
// BoundCommandIds then lists once. Rows for keys other than Key::Letter leave the letter at 0. The
// undo, clipboard and help rows are kept here although HasNoHandler makes RuleFor report their
// commands as disabled.
constexpr Accelerator kAccelerators[] = {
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

// The order matters: the prompt pane comes first and the keyboard indicators follow it. These ids
// are not commands to bind, so BoundCommandIds does not take the panes.
constexpr StatusPane kPanes[] = {{0, ""},
                                 {ID_INDICATOR_CAPS, "CAP"},
                                 {ID_INDICATOR_NUM, "NUM"},
                                 {ID_INDICATOR_SCRL, "SCRL"},
                                 {ID_INDICATOR_OVR, "OVR"}};

} // namespace

// The span takes its length from the array, so a row added to kMenu reaches the callers with no
// count to adjust.
std::span<const MenuRow> MainMenu()
{
    return kMenu;
}

// Separators are part of the span, so a caller has to test for id 0 before it treats an entry as a
// command.
std::span<const ToolbarButton> MainToolbar()
{
    return kToolbar;
}

// Cuts the row's text in three steps: the shortcut from the tab on, then the mnemonic marks, then
// the blanks at the end. "&Axis configuration... \tCtrl+A" becomes "&Axis configuration... ", then
// "Axis configuration... " and finally "Axis configuration...". The result serves as a dialog
// title in CommandFileDialog and as a tip in ToolbarTip.
std::string MenuCaption(int id)
{
    for (const MenuRow& row : kMenu) {
        if (row.id != id)
            continue;
        std::string caption;
        // A text without a tab makes find return npos, and substr(0, npos) then keeps the whole of
        // it. Every '&' is dropped wherever it stands, so "Print Pre&view" gives "Print Preview";
        // a menu text cannot pass a literal ampersand on to its caption.
        for (char c : row.text.substr(0, row.text.find('\t')))
            if (c != '&')
                caption += c;
        // Trimming comes last because cutting at the tab can leave a blank at the end, and some
        // rows, such as "Show XY origin ", have one of their own. The empty test has to come
        // first, since back() on an empty string is undefined.
        while (!caption.empty() && caption.back() == ' ')
            caption.pop_back();
        return caption;
    }
    // Id 0 does not get this far: it matches the first separator row, whose empty text gives the
    // same empty result.
    return {};
}

std::string ToolbarTip(const ToolbarButton& button)
{
    // The print button gets "Print..." from the row "&Print...\tCtrl+P", while the zoom-in button
    // finds no row and keeps its own "Zoom in".
    std::string tip = MenuCaption(button.id);
    // An empty caption is taken as the sign that no menu row has the command. A separator has
    // neither caption nor name, so its tip is empty as well.
    return tip.empty() ? std::string(button.name) : tip;
}

// A command id can occur more than once in this span, once for each of its keys.
std::span<const Accelerator> MainAccelerators()
{
    return kAccelerators;
}

std::span<const StatusPane> StatusPanes()
{
    return kPanes;
}

// Gathers the ids with all their repeats first and cleans the list once at the end, so the three
// loops need no test of their own. The tables are parameters, so the result depends on nothing but
// what is passed in; empty spans give an empty list.
std::vector<int> BoundCommandIds(std::span<const MenuRow> menu, std::span<const ToolbarButton> toolbar,
                                 std::span<const Accelerator> accelerators)
{
    std::vector<int> ids;
    for (const MenuRow& row : menu)
        ids.push_back(row.id);
    for (const ToolbarButton& button : toolbar)
        ids.push_back(button.id);
    for (const Accelerator& accelerator : accelerators)
        ids.push_back(accelerator.id);
    // Menu and toolbar separators carry id 0, which is not a command and must not be bound.
    std::erase(ids, 0);
    // std::unique drops equal neighbours only, so the sort has to come before it. Ids 7, 5, 7 sort
    // to 5, 7, 7; unique moves 5, 7 to the front and returns the new end, and erase cuts off what
    // is left behind it.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}
