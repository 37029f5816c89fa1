#include "app/CommandTable.h"

namespace
{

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

constexpr ItemKind K = ItemKind::Check, R = ItemKind::Radio;

constexpr MenuRow kMenu[] = {
    {F, 57601, "&Open Strovik file (.geo) or 3D grid model (.md3)...\tCtrl+O"},
    {F, 0, ""},
    {F, 32772, "Open 3D grid model (.md3)"},
    {F, 32771, "Save 3D grid model (.md3)"},
    {F, 0, ""},
    {F, 32908, "Upload a current 3D model to database"},
    {F, 0, ""},
    {F, 32897, "Open 3D grid model (.xml)"},
    {F, 32896, "Save 3D grid model (.xml)"},
    {F, 0, ""},
    {F, 32788, "Open a dispersion curve file (.pvs : 3D data from Brevka)"},
    {F, 32865, "Open dispersion curve files (.pvs : 3D data from Brevka) with option"},
    {F, 0, ""},
    {F, 32829, "Save text format file"},
    {F, 32912, "Open text format file"},
    {F, 32814, "Save current slice to text (for surfer) format file"},
    {F, 32917, "Save current display image to a DXF file"},
    {F, 0, ""},
    {F, 32906, "Save current slice to an UCD file (.inp)"},
    {F, 32880, "Save 3D model to an UCD file (.inp)"},
    {F, 0, ""},
    {F, 32828, "Save current plan view to a KML file "},
    {F, 0, ""},
    {F, 32786, "Open gridded topography data"},
    {F, 32810, "Open random topography data"},
    {F, 32808, "Create topography or 2D data"},
    {F, 0, ""},
    {FO, 32820, "Open 2D text data"},
    {FO, 32801, "Save no header file"},
    {FO, 32822, "Save current slice as snapshot (Pellion) format"},
    {F, 0, ""},
    {F, 57607, "&Print...\tCtrl+P"},
    {F, 57609, "Print Pre&view"},
    {F, 57606, "P&rint Setup..."},
    {F, 0, ""},
    {F, 57616, "Recent File"},
    {F, 0, ""},
    {F, 57665, "E&xit"},
    {V, 59392, "&Toolbar", K},
    {V, 59393, "&Status Bar", K},
    {V, 0, ""},
    {V, 32836, "&Axis configuration... \tCtrl+A"},
    {V, 0, ""},
    {V, 32860, "Show current slice by Strovik"},
    {V, 32864, "Extract a 2D section from a file and show it by Strovik"},
    {VW, 32884, "Set waypoints", K},
    {VW, 32885, "Show a section by Strovik"},
    {V, 0, ""},
    {V3, 32843, "3D", K},
    {V3, 32851, "Cube", R},
    {V3, 32852, "Cross sections", R},
    {V3, 32854, "2D cross sections (raw data)", R},
    {V3, 32857, "Topography", R},
    {V3, 32859, "Layer-boundary/bedrock-depth or -elevation", R},
    {V3, 0, ""},
    {V3A, 32902, "Horizontal rotation", K},
    {V3A, 32904, "Flip rotation direction"},
    {V3, 0, ""},
    {V3O, 32876, "Show axis number", K},
    {V3O, 32879, "Transparent number", K},
    {V, 0, ""},
    {V, 32793, "Velocity model", K},
    {V, 32794, "Topography", K},
    {V, 32795, "Equi-depth map", K},
    {V, 32840, "Bedrock depth or elevation", K},
    {V, 32842, "AVS", K},
    {V, 0, ""},
    {V, 32797, "Show source and receiver", K},
    {V, 32796, "Show geometry", K},
    {V, 32811, "Show position", K},
    {V, 32816, "Show grid line", K},
    {V, 32824, "Show text", K},
    {V, 32825, "Show line", K},
    {V, 32839, "Show scale", K},
    {V, 32871, "Show borehole", K},
    {V, 32891, "Show site name", K},
    {V, 0, ""},
    {V, 32809, "Set up maximum distance"},
    {VC, 32799, "Setup contour"},
    {VC, 32817, "Open contour file"},
    {VC, 0, ""},
    {VC, 32827, "Surface-wave method standard contour"},
    {V, 32815, "Scale"},
    {V, 0, ""},
    {VO, 32890, "Show reliability", K},
    {M, 32805, "Show XY origin "},
    {M, 32874, "Set latitude and longitude at corners"},
    {M, 32791, "Create model"},
    {M, 0, ""},
    {M, 32800, "Increasing with depth"},
    {E, 32812, "Median filter"},
    {E, 32813, "Moving average"},
    {E, 0, ""},
    {E, 32888, "Shift topography"},
    {E, 0, ""},
    {E, 32899, "Extract data at imported file "},
    {E, 0, ""},
    {E, 32818, "Copy to clipboard"},
    {E, 32894, "Save display image to a file\tCtrl+I"},
    {E, 32895, "Save 3D display images to a files"},
    {I, 32821, "Calculating average value"},
    {I, 32823, "Get layer-boundary/bedrock-depth"},
    {I, 0, ""},
    {IO, 32819, "Modify to AVS30 Model"},
    {DL, 32870, "Import log data files (text file)"},
    {DL, 32886, "Import log data files (XML file)"},
    {OS, 32909, "Investigation information"},
    {OS, 32911, "Data, acquisition and processing information"},
    {O, 0, ""},
    {OSe, 32856, "Interpolation"},
    {O, 0, ""},
    {OR, 32774, "Small model"},
    {OR, 32773, "Refraction model"},
    {ORS, 32806, "Generate"},
    {ORS, 32807, "Make orvandel files"},
    {OR, 32785, "Refraction model(simple large)"},
    {OR, 32784, "Refraction model(simple small)"},
    {OR, 32787, "Refraction model(simple smaller)"},
    {OT, 32804, "Read 3D traveltime data"},
    {OT, 32792, "Read 3D traveltime data and save comparison"},
    {OT, 32803, "Clear all traveltime data"},
    {OT, 32802, "Read and save orvandel file"},
    {ORT, 32798, "Open aft file"},
    {ORT, 32790, "Open obs file"},
    {ORT, 32789, "Save obs file"},
    {O, 0, ""},
    {O, 32872, "m and m/sec", R},
    {O, 32873, "ft and ft/sec", R},
    {O, 0, ""},
    {OU, 32863, "Coordinate change"},
    {OU, 32866, "Coordinate change (file)"},
    {O, 0, ""},
    {OA, 32915, "Default value"},
    {H, 57664, "&About Strovik3D..."},
};

constexpr ToolbarButton kToolbar[] = {
    {57600, "New", ItemKind::Plain, "New"},
    {57601, "Open"},
    {57603, "Save", ItemKind::Plain, "Save"},
    {0, "separator"},
    {57635, "Cut", ItemKind::Plain, "Cut"},
    {57634, "Copy", ItemKind::Plain, "Copy"},
    {57637, "Paste", ItemKind::Plain, "Paste"},
    {0, "separator"},
    {57607, "Print"},
    {0, "separator"},
    {57664, "About"},
    {57669, "context help", ItemKind::Plain, "Context help"},
    {0, "separator"},
    {32775, "previous slice (one step)", ItemKind::Plain, "Previous slice"},
    {32776, "next slice (one step)", ItemKind::Plain, "Next slice"},
    {32777, "previous slice (five steps)", ItemKind::Plain, "Five slices back"},
    {32778, "next slice (five steps)", ItemKind::Plain, "Five slices on"},
    {32779, "zoom in", ItemKind::Plain, "Zoom in"},
    {32780, "zoom out", ItemKind::Plain, "Zoom out"},
    {32844, "3D horizontal angle up", ItemKind::Plain, "Horizontal angle up"},
    {32845, "3D horizontal angle down", ItemKind::Plain, "Horizontal angle down"},
    {32846, "3D vertical angle up", ItemKind::Plain, "Vertical angle up"},
    {32847, "3D vertical angle down", ItemKind::Plain, "Vertical angle down"},
    {32781, "Z plane (horizontal slice)", K, "Z plane (horizontal slice)"},
    {32782, "Y plane", K, "Y plane"},
    {32783, "X plane", K, "X plane"},
    {32830, "flat cell colours", R, "Flat cell colours"},
    {32831, "colour bands", R, "Colour bands"},
    {32832, "colour bands with contour lines", R, "Colour bands with contour lines"},
    {32833, "cell outlines on or off", K, "Cell outlines"},
    {32816, "Show grid line", K},
    {32811, "Show position", K},
    {32843, "3D", K},
};

constexpr int C = Accelerator::kCtrl, S = Accelerator::kShift, A = Accelerator::kAlt;
constexpr Accelerator kAccelerators[] = {
    {C, Key::Letter, 'N', 57600}, {C, Key::Letter, 'O', 57601}, {C, Key::Letter, 'S', 57603},
    {C, Key::Letter, 'P', 57607}, {C, Key::Letter, 'A', 32836}, {C, Key::Letter, 'C', 57634},
    {C, Key::Insert, 0, 57634},   {C, Key::Letter, 'X', 57635}, {S, Key::Delete, 0, 57635},
    {C, Key::Letter, 'V', 57637}, {S, Key::Insert, 0, 57637},   {C, Key::Letter, 'Z', 57643},
    {A, Key::Back, 0, 57643},     {0, Key::F1, 0, 57670},       {S, Key::F1, 0, 57669},
    {0, Key::F6, 0, 57680},       {S, Key::F6, 0, 57681},
};

constexpr StatusPane kPanes[] = {{0, ""}, {59137, "CAP"}, {59138, "NUM"}, {59139, "SCRL"}, {59140, "OVR"}};

} // namespace

std::span<const MenuRow> Menu128()
{
    return kMenu;
}

std::span<const ToolbarButton> Toolbar128()
{
    return kToolbar;
}

std::string MenuCaption(int id)
{
    for (const MenuRow& row : kMenu) {
        if (row.id != id)
            continue;
        std::string caption;
        for (char c : row.text.substr(0, row.text.find('\t')))
            if (c != '&')
                caption += c;
        while (!caption.empty() && caption.back() == ' ')
            caption.pop_back();
        return caption;
    }
    return {};
}

std::string ToolbarTip(const ToolbarButton& button)
{
    std::string tip = MenuCaption(button.id);
    return tip.empty() ? std::string(button.name) : tip;
}

ItemKind ItemKindOf(int id)
{
    for (const MenuRow& row : kMenu)
        if (row.id == id)
            return row.kind;
    for (const ToolbarButton& button : kToolbar)
        if (button.id == id)
            return button.kind;
    return ItemKind::Plain;
}

std::span<const Accelerator> Accelerators128()
{
    return kAccelerators;
}

std::span<const StatusPane> StatusPanes()
{
    return kPanes;
}
