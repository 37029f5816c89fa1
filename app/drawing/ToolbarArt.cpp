/*
 * Draws the toolbar's pictures and the program icon as cairo shapes on a square of 16 by 16 units.
 * DrawToolbarPicture picks a routine by command id and DrawProgramIcon runs its own; both scale
 * the context to the wanted size first and restore it afterwards, so the routines work in fixed
 * coordinates with y growing downwards. ToolbarPicture and ProgramIconPicture send these two
 * through Rasterise to get pixels. Within a picture the path, colour, line width and dash carry
 * over from step to step, so the order of the calls matters.
 */
#include "app/drawing/ToolbarArt.h"

#include "app/CommandIds.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{

struct Rgb {
    double r, g, b;
};

constexpr Rgb kInk{0.13, 0.17, 0.30};
constexpr Rgb kAccent{0.16, 0.44, 0.86};
constexpr Rgb kGrey{0.55, 0.58, 0.64};
// Low to high, as the colour scales run.
constexpr Rgb kRamp[] = {{0.15, 0.30, 0.90}, {0.10, 0.70, 0.85}, {0.25, 0.75, 0.25},
                         {0.95, 0.85, 0.15}, {0.95, 0.50, 0.10}, {0.85, 0.15, 0.15}};
constexpr double kPi = 3.14159265358979323846;

// Changes only the source, not the path, so it can be called between building a shape and painting
// it, or between its fill and its outline.
void Colour(cairo_t* cr, Rgb c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Leaves the closed path unpainted, so the caller can fill it, stroke it or do both. A path still
// pending would be painted along with it.
void Polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points)
{
    bool first = true;
    for (auto [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

// Strokes at once, together with any path still pending, and leaves its width set for the strokes
// that follow.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double width)
{
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// A filled triangle pointing left (direction -1) or right (+1) with its tip at x.
void Arrowhead(cairo_t* cr, double tip, int direction)
{
    // The base lies 7 units behind the tip: a tip at 11 pointing right has it at 4, a tip at 5
    // pointing left has it at 12.
    const double back = tip - direction * 7.0;
    Polygon(cr, {{tip, 8.0}, {back, 2.5}, {back, 13.5}});
    cairo_fill(cr);
}

void SliceStep(cairo_t* cr, int direction, bool five)
{
    Colour(cr, kInk);
    if (five) {
        // The second tip touches the first head's base: pointing right the tips are at 15 and 8,
        // pointing left at 1 and 8, and either pair spans 1 to 15.
        const double first = direction < 0 ? 1.0 : 15.0;
        Arrowhead(cr, first, direction);
        Arrowhead(cr, first - direction * 7.0, direction);
        return;
    }
    // The bar marks the next slice the step stops at.
    const double bar = direction < 0 ? 2.0 : 12.0;
    // Going back, the bar covers 2 to 4 and the head 5 to 12; going on, the head covers 4 to 11
    // and the bar 12 to 14. The two are mirror images with a gap of one unit.
    cairo_rectangle(cr, bar, 2.5, 2.0, 11.0);
    cairo_fill(cr);
    Arrowhead(cr, direction < 0 ? 5.0 : 11.0, direction);
}

void Magnifier(cairo_t* cr, bool in)
{
    Colour(cr, {1.0, 1.0, 1.0});
    cairo_arc(cr, 6.5, 6.5, 4.75, 0, 2 * kPi);
    // Keeping the path lets the stroke below outline the same circle; a plain fill would empty it.
    cairo_fill_preserve(cr);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Round caps lengthen the handle by half its width, 1.25 units, at both ends. The butt cap is
    // put back so that the strokes of the sign end exactly at 4 and 9.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Line(cr, 10.2, 10.2, 14.5, 14.5, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    Colour(cr, kAccent);
    Line(cr, 4.0, 6.5, 9.0, 6.5, 1.5);
    if (in)
        Line(cr, 6.5, 4.0, 6.5, 9.0, 1.5);
}

// An arrow along three quarters of an ellipse around an axis: horizontal turns go round the
// upright axis, vertical ones round the lying axis.
void Turn(cairo_t* cr, bool horizontal, int direction)
{
    const double cx = 8.0, cy = 8.0, rx = horizontal ? 6.0 : 3.0, ry = horizontal ? 3.0 : 6.0;
    Colour(cr, kGrey);
    if (horizontal)
        Line(cr, 8.5, 1.0, 8.5, 15.0, 1.0);
    else
        Line(cr, 1.0, 8.5, 15.0, 8.5, 1.0);
    // Horizontal arcs open towards the back (top), vertical ones towards the right.
    const double gap = horizontal ? -kPi / 2 : 0.0;
    // The arc runs from 45 to 315 degrees past the middle of the gap, which leaves a quarter open.
    // For a horizontal turn that is -45 to 225 degrees, with the gap at the top because y grows
    // downwards.
    const double from = gap + kPi / 4, to = gap + 7 * kPi / 4;
    Colour(cr, kAccent);
    // The unit circle is stretched into the ellipse while the path is built. The scale must be
    // gone before the stroke, or the line would be thicker along one axis than along the other.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1.0, from, to);
    cairo_restore(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    // The head sits at the end the turn runs to, along the ellipse's tangent there.
    const double t = direction > 0 ? to : from;
    const double sign = direction > 0 ? 1.0 : -1.0;
    const double px = cx + rx * std::cos(t), py = cy + ry * std::sin(t);
    // The derivative of the ellipse at t, reversed when the turn runs towards smaller angles. For
    // a vertical turn with direction 1, t is 315 degrees and (dx, dy) is about (2.1, 4.2), down
    // and to the right. Both radii are above zero, so the length is too.
    double dx = -rx * std::sin(t) * sign, dy = ry * std::cos(t) * sign;
    const double length = std::hypot(dx, dy);
    dx /= length;
    dy /= length;
    // The tip lies 3.5 units ahead of the arc's end and the base 1 unit behind it, 2.75 to either
    // side along the perpendicular (dy, -dx).
    Polygon(cr, {{px + 3.5 * dx, py + 3.5 * dy},
                 {px - 1.0 * dx + 2.75 * dy, py - 1.0 * dy - 2.75 * dx},
                 {px - 1.0 * dx - 2.75 * dy, py - 1.0 * dy + 2.75 * dx}});
    cairo_fill(cr);
}

// A wire cube (front face lower left, back face raised to the right) with one plane through it:
// 'Z' the horizontal one, 'Y' the one facing the viewer, 'X' the side one.
void Plane(cairo_t* cr, char plane)
{
    Colour(cr, kAccent);
    switch (plane) {
    case 'Z':
        // The planes cut the cube in the middle: the front face spans 5.5 to 14.5 downwards, so
        // its half height is 10, and 6 on the back face, which is 4 units higher.
        Polygon(cr, {{1.5, 10.0}, {10.5, 10.0}, {14.5, 6.0}, {5.5, 6.0}});
        break;
    case 'Y':
        // Halfway between the front corner (1.5, 5.5) and the back corner (5.5, 1.5).
        cairo_rectangle(cr, 3.5, 3.5, 9.0, 9.0);
        break;
    default:
        Polygon(cr, {{6.0, 5.5}, {10.0, 1.5}, {10.0, 10.5}, {6.0, 14.5}});
        break;
    }
    cairo_fill(cr);
    // The edges go on after the plane so that they stay visible across it.
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    // At 16 pixels a line one unit wide centred on a half coordinate fills one whole row or
    // column; on a whole coordinate it would blur over two.
    cairo_rectangle(cr, 1.5, 5.5, 9.0, 9.0);
    cairo_rectangle(cr, 5.5, 1.5, 9.0, 9.0);
    for (auto [x, y] : {std::pair{1.5, 5.5}, {10.5, 5.5}, {1.5, 14.5}, {10.5, 14.5}}) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 4.0, y - 4.0);
    }
    cairo_stroke(cr);
}

void FlatCells(cairo_t* cr)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // The sum runs from 0 to 4, so the colours rise along the diagonal from the lower left
            // cell to the upper right one.
            Colour(cr, kRamp[row + column]);
            // Row 0 is the bottom row, at y = 2 + 4 * 2 = 10.
            cairo_rectangle(cr, 2.0 + 4.0 * column, 2.0 + 4.0 * (2 - row), 4.0, 4.0);
            cairo_fill(cr);
        }
}

// Bands of equal value round a low corner, with or without the lines between them.
void Bands(cairo_t* cr, bool contours)
{
    cairo_save(cr);
    cairo_rectangle(cr, 2.0, 2.0, 12.0, 12.0);
    cairo_clip(cr);
    const double radii[] = {17.0, 14.0, 11.0, 8.0, 5.0, 2.5};
    // From the largest disc to the smallest, each covering the middle of the one before, so that
    // only rings remain. The first, of radius 17, fills the square: its far corner is about 16.97
    // away.
    for (int i = 0; i < 6; ++i) {
        Colour(cr, kRamp[5 - i]);
        cairo_arc(cr, 2.0, 14.0, radii[i], 0, 2 * kPi);
        cairo_fill(cr);
    }
    if (contours) {
        Colour(cr, kInk);
        cairo_set_line_width(cr, 1.0);
        // Circle 0 is left out because it passes just outside the far corner.
        for (int i = 1; i < 6; ++i) {
            // Without a new sub-path cairo would draw a line from the end of one circle to the
            // start of the next.
            cairo_new_sub_path(cr);
            cairo_arc(cr, 2.0, 14.0, radii[i], 0, 2 * kPi);
        }
        cairo_stroke(cr);
    }
    // Lifts the clip, since the frame's stroke runs from 1 to 2 and from 14 to 15, wholly outside
    // the clipped square.
    cairo_restore(cr);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, 1.5, 1.5, 13.0, 13.0);
    cairo_stroke(cr);
}

void CellOutlines(cairo_t* cr)
{
    Colour(cr, {0.75, 0.90, 0.95});
    cairo_rectangle(cr, 1.5, 1.5, 13.0, 13.0);
    cairo_fill(cr);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    // The cells are 4, 5 and 4 units wide: equal thirds of 13 would take the inner lines off the
    // half coordinates. The first and last lines form the frame.
    for (double p : {1.5, 5.5, 10.5, 14.5}) {
        cairo_move_to(cr, p, 1.5);
        cairo_line_to(cr, p, 14.5);
        cairo_move_to(cr, 1.5, p);
        cairo_line_to(cr, 14.5, p);
    }
    cairo_stroke(cr);
}

// An axis corner with dashed grid lines over the plot.
void GridLines(cairo_t* cr)
{
    Colour(cr, kGrey);
    const double dash[] = {1.0, 1.0};
    cairo_set_dash(cr, dash, 2, 0.0);
    cairo_set_line_width(cr, 1.0);
    for (double p : {5.5, 9.5, 13.5}) {
        // The grid stops at x = 3 and y = 13, the inner edges of the axes, which are 1.5 wide
        // around 2.25 and 13.75.
        cairo_move_to(cr, p, 1.0);
        cairo_line_to(cr, p, 13.0);
        cairo_move_to(cr, 3.0, 15.0 - p);
        cairo_line_to(cr, 15.0, 15.0 - p);
    }
    cairo_stroke(cr);
    // Back to solid lines, or the axes would be dashed as well.
    cairo_set_dash(cr, nullptr, 0, 0.0);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.5);
    // One path for both axes, so that they meet in a mitred corner instead of two butt ends.
    cairo_move_to(cr, 2.25, 1.0);
    cairo_line_to(cr, 2.25, 13.75);
    cairo_line_to(cr, 15.0, 13.75);
    cairo_stroke(cr);
}

void Positions(cairo_t* cr)
{
    Colour(cr, kRamp[5]);
    for (auto [x, y] : {std::pair{3.5, 4.0}, {11.5, 3.0}, {7.5, 8.0}, {3.0, 12.5}, {12.5, 12.0}}) {
        cairo_arc(cr, x, y, 1.75, 0, 2 * kPi);
        // Filling dot by dot empties the path, so no line joins one arc to the next.
        cairo_fill(cr);
    }
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, 0.5, 0.5, 15.0, 15.0);
    cairo_stroke(cr);
}

void Cube3D(cairo_t* cr)
{
    const std::pair<double, double> top[] = {{8.0, 1.0}, {14.5, 4.5}, {8.0, 8.0}, {1.5, 4.5}};
    const std::pair<double, double> left[] = {{1.5, 4.5}, {8.0, 8.0}, {8.0, 15.0}, {1.5, 11.5}};
    const std::pair<double, double> right[] = {{8.0, 8.0}, {14.5, 4.5}, {14.5, 11.5}, {8.0, 15.0}};
    const Rgb shades[] = {{0.55, 0.75, 1.0}, kAccent, {0.08, 0.25, 0.55}};
    int face = 0;
    // The faces come in the order of `shades`: the top light, the left in the accent colour, the
    // right dark. They share their corners, so their outlines coincide along the common edges.
    for (const auto* points : {top, left, right}) {
        Polygon(cr, {points[0], points[1], points[2], points[3]});
        Colour(cr, shades[face++]);
        cairo_fill_preserve(cr);
        Colour(cr, kInk);
        cairo_set_line_width(cr, 0.75);
        cairo_stroke(cr);
    }
}

// A sheet of paper with its top right corner folded down, at (x, y) and `w` by `h`.
void Page(cairo_t* cr, double x, double y, double w, double h)
{
    const double fold = 3.5;
    // The cut corner leaves room for the flap: a page at x = 2.5 and 10 wide is cut from x = 9 on
    // the top edge to 3.5 units down the right one.
    Polygon(cr, {{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}});
    Colour(cr, {1.0, 1.0, 1.0});
    cairo_fill_preserve(cr);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The flap is only stroked, with the ink and width still set from the outline.
    Polygon(cr, {{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}});
    cairo_stroke(cr);
}

void NewFile(cairo_t* cr)
{
    Page(cr, 2.5, 1.5, 10.0, 13.0);
    // The spark of something new at the lower right.
    Colour(cr, kRamp[3]);
    // Four points 3.5 units from the centre (12.5, 12.5) alternate with inner corners one unit off
    // in x and y. The right and bottom points just reach the edge of the square.
    Polygon(cr, {{12.5, 9.0},
                 {13.5, 11.5},
                 {16.0, 12.5},
                 {13.5, 13.5},
                 {12.5, 16.0},
                 {11.5, 13.5},
                 {9.0, 12.5},
                 {11.5, 11.5}});
    cairo_fill(cr);
}

void OpenFolder(cairo_t* cr)
{
    const Rgb folder{0.93, 0.73, 0.30};
    Polygon(cr, {{1.5, 3.5}, {6.0, 3.5}, {7.5, 5.0}, {13.5, 5.0}, {13.5, 13.5}, {1.5, 13.5}});
    // The back leaf takes 80 percent of the folder's colour, so that the front leaf stands out
    // against it.
    Colour(cr, {folder.r * 0.8, folder.g * 0.8, folder.b * 0.8});
    cairo_fill_preserve(cr);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The front leaf, swung open.
    Polygon(cr, {{3.5, 7.5}, {14.5, 7.5}, {13.0, 13.5}, {1.5, 13.5}});
    Colour(cr, folder);
    cairo_fill_preserve(cr);
    Colour(cr, kInk);
    // Its sharp corners bevelled, so that no mitre reaches past the square.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_stroke(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

void SaveDisk(cairo_t* cr)
{
    Polygon(cr, {{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}});
    Colour(cr, kAccent);
    cairo_fill_preserve(cr);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The label and the shutter.
    Colour(cr, {1.0, 1.0, 1.0});
    // The label starts at y = 2 and the shutter ends at 14, the inner edges of the outline, so
    // neither covers it.
    cairo_rectangle(cr, 4.0, 2.0, 8.0, 5.0);
    cairo_fill(cr);
    Colour(cr, {0.85, 0.87, 0.90});
    cairo_rectangle(cr, 4.0, 10.0, 8.0, 4.0);
    cairo_fill(cr);
    Colour(cr, kInk);
    cairo_rectangle(cr, 9.0, 11.0, 2.0, 2.0);
    cairo_fill(cr);
}

void Scissors(cairo_t* cr)
{
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.25);
    // Two blades crossing at the pivot, their handles below.
    Line(cr, 5.0, 10.0, 11.0, 1.0, 1.5);
    // The blades cross at (8, 5.5), and their lower ends at y = 10 fall within the stroke of the
    // rings drawn next.
    Line(cr, 11.0, 10.0, 5.0, 1.0, 1.5);
    Colour(cr, kRamp[5]);
    cairo_set_line_width(cr, 1.5);
    for (double x : {4.5, 11.5}) {
        // Keeps the two rings apart in the one path; otherwise a line would join them.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, 12.25, 2.5, 0, 2 * kPi);
    }
    cairo_stroke(cr);
}

void CopyPages(cairo_t* cr)
{
    Page(cr, 1.5, 1.5, 8.0, 10.0);
    // Drawn second, so its white fill hides the part of the first page that it overlaps.
    Page(cr, 6.5, 4.5, 8.0, 10.0);
}

void PasteBoard(cairo_t* cr)
{
    // Painted from the back forwards: the board, the clip centred over its top edge, then the
    // sheet, whose fill covers the board's lower right part.
    cairo_rectangle(cr, 1.5, 2.5, 10.0, 12.0);
    Colour(cr, {0.72, 0.52, 0.30});
    cairo_fill_preserve(cr);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The clip at the top, and the sheet being laid on.
    Colour(cr, kGrey);
    cairo_rectangle(cr, 4.0, 1.0, 5.0, 3.0);
    cairo_fill(cr);
    Page(cr, 6.5, 6.5, 8.0, 8.0);
}

void Printer(cairo_t* cr)
{
    // The sheet going in at the back, the body, and the sheet coming out.
    Colour(cr, {1.0, 1.0, 1.0});
    cairo_rectangle(cr, 4.5, 1.5, 7.0, 5.0);
    cairo_fill_preserve(cr);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The body is painted over the foot of the ingoing sheet. The outgoing sheet follows and
    // starts at 10.5, two units above the body's lower edge, so it seems to come out of the front.
    cairo_rectangle(cr, 1.5, 6.5, 13.0, 6.0);
    Colour(cr, kGrey);
    cairo_fill_preserve(cr);
    Colour(cr, kInk);
    cairo_stroke(cr);
    Colour(cr, {1.0, 1.0, 1.0});
    cairo_rectangle(cr, 4.5, 10.5, 7.0, 4.0);
    cairo_fill_preserve(cr);
    Colour(cr, kInk);
    cairo_stroke(cr);
    Colour(cr, kRamp[2]);
    cairo_rectangle(cr, 12.0, 8.0, 1.5, 1.5);
    cairo_fill(cr);
}

// A round badge with a letter drawn in strokes: 'i' for information, '?' for help.
void Badge(cairo_t* cr, char letter)
{
    cairo_arc(cr, 8.0, 8.0, 7.0, 0, 2 * kPi);
    Colour(cr, letter == 'i' ? kAccent : kRamp[2]);
    cairo_fill(cr);
    Colour(cr, {1.0, 1.0, 1.0});
    if (letter == 'i') {
        cairo_rectangle(cr, 7.0, 3.0, 2.0, 2.0);
        cairo_rectangle(cr, 7.0, 6.5, 2.0, 6.5);
        cairo_fill(cr);
        return;
    }
    cairo_set_line_width(cr, 2.0);
    // The hook runs from the left over the top to 45 degrees below the right, at about (9.8, 7.8).
    // The line continues from there to the stem's foot, so both are one stroke.
    cairo_arc(cr, 8.0, 6.0, 2.5, kPi, 2.25 * kPi);
    cairo_line_to(cr, 8.0, 10.0);
    cairo_stroke(cr);
    cairo_rectangle(cr, 7.0, 11.0, 2.0, 2.0);
    cairo_fill(cr);
}

// The mark of the toolbar's overflow: a chevron pointing down.
void Overflow(cairo_t* cr)
{
    Colour(cr, kInk);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, 4.0, 6.0);
    cairo_line_to(cr, 8.0, 10.0);
    cairo_line_to(cr, 12.0, 6.0);
    cairo_stroke(cr);
}

// A block of the subsurface on a rounded badge: its top face plain, its two visible sides banded
// low to high down the ramp, as a model's layers show.
void ProgramIcon(cairo_t* cr)
{
    const double r = 3.0;
    // Keeps the first arc free of any earlier point. The later arcs do rely on cairo joining them
    // to the current point: those lines are the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 16.0 - r, r, r, -kPi / 2, 0);
    cairo_arc(cr, 16.0 - r, 16.0 - r, r, 0, kPi / 2);
    cairo_arc(cr, r, 16.0 - r, r, kPi / 2, kPi);
    cairo_arc(cr, r, r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    Colour(cr, {0.10, 0.16, 0.30});
    cairo_fill(cr);
    Polygon(cr, {{8.0, 2.0}, {14.0, 5.0}, {8.0, 8.0}, {2.0, 5.0}});
    Colour(cr, {0.80, 0.68, 0.45});
    cairo_fill(cr);
    constexpr int kBands = 4;
    for (int b = 0; b < kBands; ++b) {
        // The sides are 7 units high, so a band takes 1.75: the first runs from 5 to 6.75, the
        // fourth from 10.25 to 12.
        const double top = 5.0 + 7.0 * b / kBands, bottom = 5.0 + 7.0 * (b + 1) / kBands;
        // Counted from the end of the ramp: red on top, then orange, yellow and green.
        const Rgb c = kRamp[std::size(kRamp) - 1 - b];
        // The inner edge at x = 8 lies 3 units lower than the outer one, the same slope as the
        // edges of the top face.
        Polygon(cr, {{2.0, top}, {8.0, top + 3.0}, {8.0, bottom + 3.0}, {2.0, bottom}});
        Colour(cr, c);
        cairo_fill(cr);
        Polygon(cr, {{8.0, top + 3.0}, {14.0, top}, {14.0, bottom}, {8.0, bottom + 3.0}});
        // The right side repeats the band at 70 percent, as if in shade.
        Colour(cr, {c.r * 0.7, c.g * 0.7, c.b * 0.7});
        cairo_fill(cr);
    }
    // The white edges come last, over the seams between the faces and bands: the outline first,
    // then the three edges that meet at (8, 8).
    Colour(cr, {1.0, 1.0, 1.0});
    cairo_set_line_width(cr, 0.6);
    Polygon(cr, {{8.0, 2.0}, {14.0, 5.0}, {14.0, 12.0}, {8.0, 15.0}, {2.0, 12.0}, {2.0, 5.0}});
    cairo_stroke(cr);
    Line(cr, 8.0, 8.0, 8.0, 15.0, 0.6);
    Line(cr, 2.0, 5.0, 8.0, 8.0, 0.6);
    Line(cr, 8.0, 8.0, 14.0, 5.0, 0.6);
}

// The picture that `draw` makes on a transparent square of `pixels`, as premultiplied ARGB32
// rows; empty when it draws nothing or the image cannot be made.
template <typename Draw> std::vector<uint32_t> Rasterise(int pixels, Draw draw)
{
    if (pixels <= 0)
        return {};
    // On failure cairo returns a surface in an error state, not null, so drawing can go on and the
    // status is checked once afterwards. A new image starts fully transparent.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    const bool drawn = draw(cr);
    cairo_destroy(cr);
    std::vector<uint32_t> argb;
    if (drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Pending drawing has to reach the memory before its bytes are read directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        argb.resize(static_cast<size_t>(pixels) * static_cast<size_t>(pixels));
        // Copied row by row because cairo chooses the stride, in bytes, while the result has no
        // padding between rows.
        for (int y = 0; y < pixels; ++y)
            std::memcpy(&argb[static_cast<size_t>(y) * static_cast<size_t>(pixels)], data + y * stride,
                        static_cast<size_t>(pixels) * sizeof(uint32_t));
    }
    cairo_surface_destroy(surface);
    return argb;
}

} // namespace

bool DrawToolbarPicture(cairo_t* cr, int id, double size)
{
    if (!cr || size <= 0.0)
        return false;
    cairo_save(cr);
    // At a size of 24 the factor is 1.5, and line widths and dashes grow with the shapes.
    cairo_scale(cr, size / 16.0, size / 16.0);
    // Set here because the caller's context may carry another join.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    bool drawn = true;
    switch (id) {
    case ID_FILE_NEW:
        NewFile(cr);
        break;
    case ID_FILE_OPEN:
        OpenFolder(cr);
        break;
    case ID_FILE_SAVE:
        SaveDisk(cr);
        break;
    case ID_EDIT_CUT:
        Scissors(cr);
        break;
    case ID_EDIT_COPY:
        CopyPages(cr);
        break;
    case ID_EDIT_PASTE:
        PasteBoard(cr);
        break;
    case ID_FILE_PRINT:
        Printer(cr);
        break;
    case ID_APP_ABOUT:
        Badge(cr, 'i');
        break;
    case ID_CONTEXT_HELP:
        Badge(cr, '?');
        break;
    case kOverflowPicture:
        Overflow(cr);
        break;
    case ID_SLICE_BACK:
        SliceStep(cr, -1, false);
        break;
    case ID_SLICE_ON:
        SliceStep(cr, 1, false);
        break;
    case ID_SLICE_BACK_FIVE:
        SliceStep(cr, -1, true);
        break;
    case ID_SLICE_ON_FIVE:
        SliceStep(cr, 1, true);
        break;
    case ID_ZOOM_IN:
        Magnifier(cr, true);
        break;
    case ID_ZOOM_OUT:
        Magnifier(cr, false);
        break;
    case ID_HORIZONTAL_ON:
        Turn(cr, true, 1);
        break;
    case ID_HORIZONTAL_BACK:
        Turn(cr, true, -1);
        break;
    case ID_VERTICAL_ON:
        // The direction is the reverse of the horizontal pair: -1 puts the head at the lower right
        // end of the arc, pointing up, and 1 at the upper right end, pointing down.
        Turn(cr, false, -1);
        break;
    case ID_VERTICAL_BACK:
        Turn(cr, false, 1);
        break;
    case ID_PLANE_Z:
        Plane(cr, 'Z');
        break;
    case ID_PLANE_Y:
        Plane(cr, 'Y');
        break;
    case ID_PLANE_X:
        Plane(cr, 'X');
        break;
    case ID_FLAT_CELLS:
        FlatCells(cr);
        break;
    case ID_COLOUR_BANDS:
        Bands(cr, false);
        break;
    case ID_BANDS_WITH_CONTOURS:
        Bands(cr, true);
        break;
    case ID_CELL_OUTLINES:
        CellOutlines(cr);
        break;
    case ID_SHOW_GRID:
        GridLines(cr);
        break;
    case ID_SHOW_POSITION:
        Positions(cr);
        break;
    case ID_3D:
        Cube3D(cr);
        break;
    // An unknown id leaves the context unpainted, and the false result makes ToolbarPicture return
    // an empty vector.
    default:
        drawn = false;
        break;
    }
    cairo_restore(cr);
    return drawn;
}

std::vector<uint32_t> ToolbarPicture(int id, int pixels)
{
    // `pixels` is both the side of the image and the drawing size, so the 16 units fill it
    // exactly.
    return Rasterise(pixels, [&](cairo_t* cr) { return DrawToolbarPicture(cr, id, pixels); });
}

bool DrawProgramIcon(cairo_t* cr, double size)
{
    if (!cr || size <= 0.0)
        return false;
    cairo_save(cr);
    cairo_scale(cr, size / 16.0, size / 16.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    ProgramIcon(cr);
    cairo_restore(cr);
    return true;
}

std::vector<uint32_t> ProgramIconPicture(int pixels)
{
    return Rasterise(pixels, [&](cairo_t* cr) { return DrawProgramIcon(cr, pixels); });
}
