#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

struct Expected {
    const char* path;
    int id;
    const char* text;
};

// Menu 128's commands in menu order, as the product's tables give them.
const Expected kMenuCommands[] = {
    {"&File", 57601, "&Open Strovik file (.geo) or 3D grid model (.md3)...\tCtrl+O"},
    {"&File", 32772, "Open 3D grid model (.md3)"},
    {"&File", 32771, "Save 3D grid model (.md3)"},
    {"&File", 32908, "Upload a current 3D model to database"},
    {"&File", 32897, "Open 3D grid model (.xml)"},
    {"&File", 32896, "Save 3D grid model (.xml)"},
    {"&File", 32788, "Open a dispersion curve file (.pvs : 3D data from Brevka)"},
    {"&File", 32865, "Open dispersion curve files (.pvs : 3D data from Brevka) with option"},
    {"&File", 32829, "Save text format file"},
    {"&File", 32912, "Open text format file"},
    {"&File", 32814, "Save current slice to text (for surfer) format file"},
    {"&File", 32917, "Save current display image to a DXF file"},
    {"&File", 32906, "Save current slice to an UCD file (.inp)"},
    {"&File", 32880, "Save 3D model to an UCD file (.inp)"},
    {"&File", 32828, "Save current plan view to a KML file "},
    {"&File", 32786, "Open gridded topography data"},
    {"&File", 32810, "Open random topography data"},
    {"&File", 32808, "Create topography or 2D data"},
    {"&File > Options", 32820, "Open 2D text data"},
    {"&File > Options", 32801, "Save no header file"},
    {"&File > Options", 32822, "Save current slice as snapshot (Pellion) format"},
    {"&File", 57607, "&Print...\tCtrl+P"},
    {"&File", 57609, "Print Pre&view"},
    {"&File", 57606, "P&rint Setup..."},
    {"&File", 57616, "Recent File"},
    {"&File", 57665, "E&xit"},
    {"&View", 59392, "&Toolbar"},
    {"&View", 59393, "&Status Bar"},
    {"&View", 32836, "&Axis configuration... \tCtrl+A"},
    {"&View", 32860, "Show current slice by Strovik"},
    {"&View", 32864, "Extract a 2D section from a file and show it by Strovik"},
    {"&View > Extract a 2D section along waypoints", 32884, "Set waypoints"},
    {"&View > Extract a 2D section along waypoints", 32885, "Show a section by Strovik"},
    {"&View > 3D", 32843, "3D"},
    {"&View > 3D", 32851, "Cube"},
    {"&View > 3D", 32852, "Cross sections"},
    {"&View > 3D", 32854, "2D cross sections (raw data)"},
    {"&View > 3D", 32857, "Topography"},
    {"&View > 3D", 32859, "Layer-boundary/bedrock-depth or -elevation"},
    {"&View > 3D > Animation", 32902, "Horizontal rotation"},
    {"&View > 3D > Animation", 32904, "Flip rotation direction"},
    {"&View > 3D > Advanced options", 32876, "Show axis number"},
    {"&View > 3D > Advanced options", 32879, "Transparent number"},
    {"&View", 32793, "Velocity model"},
    {"&View", 32794, "Topography"},
    {"&View", 32795, "Equi-depth map"},
    {"&View", 32840, "Bedrock depth or elevation"},
    {"&View", 32842, "AVS"},
    {"&View", 32797, "Show source and receiver"},
    {"&View", 32796, "Show geometry"},
    {"&View", 32811, "Show position"},
    {"&View", 32816, "Show grid line"},
    {"&View", 32824, "Show text"},
    {"&View", 32825, "Show line"},
    {"&View", 32839, "Show scale"},
    {"&View", 32871, "Show borehole"},
    {"&View", 32891, "Show site name"},
    {"&View", 32809, "Set up maximum distance"},
    {"&View > Contour", 32799, "Setup contour"},
    {"&View > Contour", 32817, "Open contour file"},
    {"&View > Contour", 32827, "Surface-wave method standard contour"},
    {"&View", 32815, "Scale"},
    {"&View > Advanced options", 32890, "Show reliability"},
    {"Model", 32805, "Show XY origin "},
    {"Model", 32874, "Set latitude and longitude at corners"},
    {"Model", 32791, "Create model"},
    {"Model", 32800, "Increasing with depth"},
    {"Edit", 32812, "Median filter"},
    {"Edit", 32813, "Moving average"},
    {"Edit", 32888, "Shift topography"},
    {"Edit", 32899, "Extract data at imported file "},
    {"Edit", 32818, "Copy to clipboard"},
    {"Edit", 32894, "Save display image to a file\tCtrl+I"},
    {"Edit", 32895, "Save 3D display images to a files"},
    {"Interpretation", 32821, "Calculating average value"},
    {"Interpretation", 32823, "Get layer-boundary/bedrock-depth"},
    {"Interpretation > Options", 32819, "Modify to AVS30 Model"},
    {"Drawing tools > Log/boring data", 32870, "Import log data files (text file)"},
    {"Drawing tools > Log/boring data", 32886, "Import log data files (XML file)"},
    {"Option > Site and data information", 32909, "Investigation information"},
    {"Option > Site and data information", 32911, "Data, acquisition and processing information"},
    {"Option > Setting", 32856, "Interpolation"},
    {"Option > Refraction model", 32774, "Small model"},
    {"Option > Refraction model", 32773, "Refraction model"},
    {"Option > Refraction model > Refraction model (small)", 32806, "Generate"},
    {"Option > Refraction model > Refraction model (small)", 32807, "Make orvandel files"},
    {"Option > Refraction model", 32785, "Refraction model(simple large)"},
    {"Option > Refraction model", 32784, "Refraction model(simple small)"},
    {"Option > Refraction model", 32787, "Refraction model(simple smaller)"},
    {"Option > Traveltime data", 32804, "Read 3D traveltime data"},
    {"Option > Traveltime data", 32792, "Read 3D traveltime data and save comparison"},
    {"Option > Traveltime data", 32803, "Clear all traveltime data"},
    {"Option > Traveltime data", 32802, "Read and save orvandel file"},
    {"Option > Refraction tomography", 32798, "Open aft file"},
    {"Option > Refraction tomography", 32790, "Open obs file"},
    {"Option > Refraction tomography", 32789, "Save obs file"},
    {"Option", 32872, "m and m/sec"},
    {"Option", 32873, "ft and ft/sec"},
    {"Option > Utilities", 32863, "Coordinate change"},
    {"Option > Utilities", 32866, "Coordinate change (file)"},
    {"Option > Advanced options", 32915, "Default value"},
    {"&Help", 57664, "&About Strovik3D..."},
};

std::vector<MenuRow> CommandRows()
{
    std::vector<MenuRow> rows;
    for (const MenuRow& row : Menu128())
        if (row.id != 0)
            rows.push_back(row);
    return rows;
}

TEST(CommandTable, Menu128_EveryCommandIdTextAndPlaceInOrder)
{
    const std::vector<MenuRow> rows = CommandRows();
    ASSERT_EQ(rows.size(), std::size(kMenuCommands));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].path, kMenuCommands[i].path) << i;
        EXPECT_EQ(rows[i].id, kMenuCommands[i].id) << i;
        EXPECT_EQ(rows[i].text, kMenuCommands[i].text) << i;
    }
}

// The separator lines: after a command (by id) or after a submenu (by its path), within a menu.
TEST(CommandTable, Menu128_SeparatorsStandWhereTheMenuHasThem)
{
    struct After {
        const char* menu;
        int id;              // 0: after the submenu below
        const char* submenu; // its full path
    };
    const After expected[] = {
        {"&File", 57601, nullptr},
        {"&File", 32771, nullptr},
        {"&File", 32908, nullptr},
        {"&File", 32896, nullptr},
        {"&File", 32865, nullptr},
        {"&File", 32917, nullptr},
        {"&File", 32880, nullptr},
        {"&File", 32828, nullptr},
        {"&File", 32808, nullptr},
        {"&File", 0, "&File > Options"},
        {"&File", 57606, nullptr},
        {"&File", 57616, nullptr},
        {"&View", 59393, nullptr},
        {"&View", 32836, nullptr},
        {"&View", 0, "&View > Extract a 2D section along waypoints"},
        {"&View", 0, "&View > 3D"},
        {"&View", 32842, nullptr},
        {"&View", 32891, nullptr},
        {"&View", 32815, nullptr},
        {"&View > 3D", 32859, nullptr},
        {"&View > 3D", 0, "&View > 3D > Animation"},
        {"&View > Contour", 32817, nullptr},
        {"Model", 32791, nullptr},
        {"Edit", 32813, nullptr},
        {"Edit", 32888, nullptr},
        {"Edit", 32899, nullptr},
        {"Interpretation", 32823, nullptr},
        {"Option", 0, "Option > Site and data information"},
        {"Option", 0, "Option > Setting"},
        {"Option", 0, "Option > Refraction tomography"},
        {"Option", 32873, nullptr},
        {"Option", 0, "Option > Utilities"},
    };
    const auto menu = Menu128();
    // Each separator, named by what stands before it in its own menu.
    std::set<std::string> found;
    for (size_t i = 0; i < menu.size(); ++i) {
        if (menu[i].id != 0)
            continue;
        ASSERT_GT(i, 0u);
        const std::string path(menu[i].path);
        // The last row before it that lies in this menu or one of its submenus.
        size_t j = i;
        std::string before;
        while (j-- > 0) {
            const std::string p(menu[j].path);
            if (p == path) {
                before = path + "|" + std::to_string(menu[j].id);
                break;
            }
            if (p.rfind(path + " > ", 0) == 0) {
                const size_t end = p.find(" > ", path.size() + 3);
                before = path + "|" + p.substr(0, end);
                break;
            }
        }
        ASSERT_FALSE(before.empty()) << i;
        EXPECT_TRUE(found.insert(before).second) << before;
    }
    std::set<std::string> wanted;
    for (const After& a : expected)
        wanted.insert(std::string(a.menu) + "|" + (a.id ? std::to_string(a.id) : std::string(a.submenu)));
    EXPECT_EQ(found, wanted);
}

TEST(CommandTable, Toolbar128_ButtonsLeftToRight)
{
    const int expected[] = {57600, 57601, 57603, 0,     57635, 57634, 57637, 0,     57607, 0,     57664,
                            57669, 0,     32775, 32776, 32777, 32778, 32779, 32780, 32844, 32845, 32846,
                            32847, 32781, 32782, 32783, 32830, 32831, 32832, 32833, 32816, 32811, 32843};
    const auto toolbar = Toolbar128();
    ASSERT_EQ(toolbar.size(), std::size(expected));
    int separators = 0;
    for (size_t i = 0; i < toolbar.size(); ++i) {
        EXPECT_EQ(toolbar[i].id, expected[i]) << "position " << i + 1;
        separators += toolbar[i].id == 0;
    }
    EXPECT_EQ(separators, 4);
}

TEST(CommandTable, ToolbarOnlyCommandsHaveNoMenuEntry)
{
    std::set<int> menuIds;
    for (const MenuRow& row : Menu128())
        menuIds.insert(row.id);
    std::vector<int> toolbarOnly;
    for (int id = 32775; id <= 32783; ++id)
        toolbarOnly.push_back(id);
    for (int id = 32830; id <= 32833; ++id)
        toolbarOnly.push_back(id);
    for (int id = 32844; id <= 32847; ++id)
        toolbarOnly.push_back(id);
    for (int id : toolbarOnly)
        EXPECT_EQ(menuIds.count(id), 0u) << id;
}

TEST(CommandTable, Accelerators128_KeysAndCommands)
{
    struct Row {
        int modifiers;
        Key key;
        char letter;
        int id;
    };
    const int C = Accelerator::kCtrl, S = Accelerator::kShift, A = Accelerator::kAlt;
    const Row expected[] = {
        {C, Key::Letter, 'N', 57600}, {C, Key::Letter, 'O', 57601}, {C, Key::Letter, 'S', 57603},
        {C, Key::Letter, 'P', 57607}, {C, Key::Letter, 'A', 32836}, {C, Key::Letter, 'C', 57634},
        {C, Key::Insert, 0, 57634},   {C, Key::Letter, 'X', 57635}, {S, Key::Delete, 0, 57635},
        {C, Key::Letter, 'V', 57637}, {S, Key::Insert, 0, 57637},   {C, Key::Letter, 'Z', 57643},
        {A, Key::Back, 0, 57643},     {0, Key::F1, 0, 57670},       {S, Key::F1, 0, 57669},
        {0, Key::F6, 0, 57680},       {S, Key::F6, 0, 57681},
    };
    const auto table = Accelerators128();
    ASSERT_EQ(table.size(), std::size(expected));
    std::set<int> commands;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].modifiers, expected[i].modifiers) << i;
        EXPECT_EQ(table[i].key, expected[i].key) << i;
        EXPECT_EQ(table[i].letter, expected[i].letter) << i;
        EXPECT_EQ(table[i].id, expected[i].id) << i;
        commands.insert(table[i].id);
        // Ctrl+I is menu text only.
        EXPECT_FALSE(table[i].key == Key::Letter && table[i].letter == 'I');
    }
    EXPECT_EQ(commands.size(), 13u); // the table's 13 rows
}

TEST(CommandTable, StatusBar_FivePanesInOrder)
{
    const auto panes = StatusPanes();
    ASSERT_EQ(panes.size(), 5u);
    const std::pair<int, const char*> expected[] = {
        {0, ""}, {59137, "CAP"}, {59138, "NUM"}, {59139, "SCRL"}, {59140, "OVR"}};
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
    const std::pair<int, ItemKind> ticking[] = {
        {59392, K}, {59393, K}, {32884, K}, {32843, K}, {32851, R}, {32852, R}, {32854, R}, {32857, R},
        {32859, R}, {32902, K}, {32876, K}, {32879, K}, {32793, K}, {32794, K}, {32795, K}, {32840, K},
        {32842, K}, {32797, K}, {32796, K}, {32811, K}, {32816, K}, {32824, K}, {32825, K}, {32839, K},
        {32871, K}, {32891, K}, {32890, K}, {32872, R}, {32873, R}, {32781, K}, {32782, K}, {32783, K},
        {32830, R}, {32831, R}, {32832, R}, {32833, K},
    };
    std::map<int, ItemKind> wanted(std::begin(ticking), std::end(ticking));
    for (const MenuRow& row : Menu128()) {
        const auto it = wanted.find(row.id);
        EXPECT_EQ(row.kind, it == wanted.end() ? ItemKind::Plain : it->second) << row.id << " " << row.text;
    }
    for (const ToolbarButton& button : Toolbar128()) {
        const auto it = wanted.find(button.id);
        EXPECT_EQ(button.kind, it == wanted.end() ? ItemKind::Plain : it->second) << button.id;
    }
    for (const auto& [id, kind] : ticking)
        EXPECT_EQ(ItemKindOf(id), kind) << id;
    EXPECT_EQ(ItemKindOf(32779), ItemKind::Plain);
    EXPECT_EQ(ItemKindOf(12345), ItemKind::Plain);
}

// The toolkit makes a radio group of radio items that stand next to each other: each group must
// be whole, and nothing else may join it.
TEST(CommandTable, ItemKinds_RadioGroupsStandTogether)
{
    const std::vector<std::vector<int>> groups = {{32851, 32852, 32854, 32857, 32859}, {32872, 32873}};
    std::vector<std::vector<int>> found;
    std::string path;
    bool open = false;
    for (const MenuRow& row : Menu128()) {
        const bool radio = row.kind == ItemKind::Radio;
        if (radio && (!open || row.path != path))
            found.emplace_back();
        if (radio)
            found.back().push_back(row.id);
        open = radio;
        path = row.path;
    }
    EXPECT_EQ(found, groups);
    std::vector<std::vector<int>> buttons;
    open = false;
    for (const ToolbarButton& button : Toolbar128()) {
        const bool radio = button.kind == ItemKind::Radio;
        if (radio && !open)
            buttons.emplace_back();
        if (radio)
            buttons.back().push_back(button.id);
        open = radio;
    }
    EXPECT_EQ(buttons, (std::vector<std::vector<int>>{{32830, 32831, 32832}}));
}

// Every button has a tip that names it, so that none is a blank entry where the bar overflows.
TEST(CommandTable, ToolbarTip_EveryButtonIsNamed)
{
    const std::pair<int, const char*> expected[] = {
        {57600, "New"},
        {57601, "Open Strovik file (.geo) or 3D grid model (.md3)..."},
        {57603, "Save"},
        {57635, "Cut"},
        {57634, "Copy"},
        {57637, "Paste"},
        {57607, "Print..."},
        {57664, "About Strovik3D..."},
        {57669, "Context help"},
        {32775, "Previous slice"},
        {32776, "Next slice"},
        {32777, "Five slices back"},
        {32778, "Five slices on"},
        {32779, "Zoom in"},
        {32780, "Zoom out"},
        {32844, "Horizontal angle up"},
        {32845, "Horizontal angle down"},
        {32846, "Vertical angle up"},
        {32847, "Vertical angle down"},
        {32781, "Z plane (horizontal slice)"},
        {32782, "Y plane"},
        {32783, "X plane"},
        {32830, "Flat cell colours"},
        {32831, "Colour bands"},
        {32832, "Colour bands with contour lines"},
        {32833, "Cell outlines"},
        {32816, "Show grid line"},
        {32811, "Show position"},
        {32843, "3D"},
    };
    std::vector<std::pair<int, std::string>> tips;
    for (const ToolbarButton& button : Toolbar128())
        if (button.id != 0)
            tips.emplace_back(button.id, ToolbarTip(button));
    ASSERT_EQ(tips.size(), std::size(expected));
    for (size_t i = 0; i < tips.size(); ++i) {
        EXPECT_EQ(tips[i].first, expected[i].first);
        EXPECT_EQ(tips[i].second, expected[i].second) << expected[i].first;
    }
}

} // namespace
