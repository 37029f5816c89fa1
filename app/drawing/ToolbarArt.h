// The pictures of the toolbar buttons that have no stock image (slice steps, zoom, 3D angles,
// planes, colour modes, cell outlines, grid lines, positions, 3D) and the program's window icon,
// drawn as vector art on a 16-unit square so that every scale gets its own sharp drawing rather
// than a stretched one.
#pragma once

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;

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
