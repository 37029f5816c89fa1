// Start-up decisions of the application, apart from the toolkit: the current data folder, the
// geometry mode read from the command line and the main window's rectangle.
#pragma once

#include <string>
#include <vector>

// 0 normal start, 2 random geometry, 3 grid geometry; read and reset by the view's first paint.
extern int g_geometryMode;

// The shared "CurrentFolderPath", else the profile's "CurrentFolderPath" (section "General"), else
// the default data folder ("Data" in the user's home). The folder is not created.
std::string DetermineCurrentFolder();

// The geometry mode from the command-line arguments after the program name, as the parser split
// them (so a quoted path with blanks is one argument): none gives 0; from two on, the second
// containing "GEOMETRY_3D_GRID" gives 3, else one containing "GEOMETRY_3D_RANDOM" gives 2, else
// `current`; a single argument keeps `current`. Case-sensitive substring tests.
int GeometryModeFromArguments(const std::vector<std::string>& arguments, int current);

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 810;
    int height = 580;
};
// Clamps to x, y in 0..200, width 768..2000, height 537..2000.
WindowRect ClampWindowRect(WindowRect rect);
// Profile section "general": "WindowX", "WindowY", "WindowW", "WindowH", clamped.
WindowRect ReadWindowRect();
