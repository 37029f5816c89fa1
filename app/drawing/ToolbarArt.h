// The pictures of the toolbar buttons (the file, edit, print and help commands, slice steps,
// zoom, 3D angles, planes, colour modes, cell outlines, grid lines, positions, 3D), the mark of the
// toolbar's overflow and the program's window icon, drawn as vector art on a 16-unit square so
// that every scale gets its own sharp drawing rather than a stretched one. None comes from the
// desktop's icon theme: loading a theme costs every start some ten milliseconds.
#pragma once

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;

// The id under which the overflow mark is drawn; no command has it.
inline constexpr int kOverflowPicture = -1;

// Draws the picture of command `id` into the square of `size` device units at the origin of `cr`;
// false, drawing nothing, when the command has no picture of its own.
bool DrawToolbarPicture(cairo_t* cr, int id, double size);

// The picture as `pixels` by `pixels` premultiplied ARGB32 values, row by row; empty when the
// command has no picture or `pixels` is not positive.
std::vector<uint32_t> ToolbarPicture(int id, int pixels);

// The program's window icon in the square of `size` device units at the origin of `cr`.
bool DrawProgramIcon(cairo_t* cr, double size);
// The icon as `pixels` by `pixels` premultiplied ARGB32 values; empty when `pixels` is not positive.
std::vector<uint32_t> ProgramIconPicture(int pixels);
