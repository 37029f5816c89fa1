/*
 * Checks CCairoDC, a drawing target that paints on a cairo surface, by reading back single pixels
 * of small images. Logical y points up while pixel rows run down, so what is drawn at negative y
 * shows up in the image, scaled by the logical units per pixel. A typical test makes a white
 * image, selects pen and brush, draws, and then inspects pixels directly or through InkBox,
 * CountOf and SamePixels. The last two tests work with cairo itself, once as the caller who owns
 * the context and once to compute the expected pixels of ellipses.
 */
#include "app/drawing/CairoDC.h"
#include "app/drawing/ImageFiles.h"
#include "app/drawing/WhiteImage.h"

#include "support/RecordingDC.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

// Pixels are compared as whole 32-bit values with alpha in the top byte, then red, green and blue,
// so a colour matches only when it is fully opaque and not blended.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// The box of pixels that differ from white: {left, top, right, bottom} inclusive, or all -1.
CRect InkBox(const CCairoDC& dc)
{
    CRect box{-1, -1, -1, -1};
    for (int y = 0; y < dc.DeviceHeight(); ++y)
        for (int x = 0; x < dc.DeviceWidth(); ++x)
            if (dc.Pixel(x, y) != kWhite) {
                // Rows are scanned from the top, so the first ink found fixes the top and the
                // latest one the bottom. The sides need a comparison for every pixel, because a
                // lower row can reach further left or right.
                if (box.left < 0 || x < box.left)
                    box.left = x;
                if (box.top < 0)
                    box.top = y;
                box.right = std::max(box.right, x);
                box.bottom = y;
            }
    return box;
}

int CountOf(const CCairoDC& dc, uint32_t colour)
{
    int n = 0;
    for (int y = 0; y < dc.DeviceHeight(); ++y)
        for (int x = 0; x < dc.DeviceWidth(); ++x)
            n += dc.Pixel(x, y) == colour;
    return n;
}

bool SamePixels(const CCairoDC& a, const CCairoDC& b)
{
    // The loops run over the size of the first image, so the second must be at least as large.
    for (int y = 0; y < a.DeviceHeight(); ++y)
        for (int x = 0; x < a.DeviceWidth(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

TEST(CairoDC, NegativeYLiesBelowTheOriginAtTheMappingsScale)
{
    // 2 logical units per pixel: the box from (20, -10) to (40, -30) covers pixels 10..19 by 5..14.
    CCairoDC dc = WhiteImage(40, 40, 2.0);
    // Without a pen the fill alone decides the box. Its right edge is 40 / 2 = 20 and its bottom
    // 30 / 2 = 15; both are exclusive, which gives 19 and 14 as the last pixels.
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(CBrush{BS_SOLID, RGB(255, 0, 0)});
    dc.Rectangle(20, -10, 40, -30);
    EXPECT_EQ(InkBox(dc), (CRect{10, 5, 19, 14}));
    EXPECT_EQ(dc.Pixel(10, 5), kRed);
    EXPECT_EQ(dc.Pixel(19, 14), kRed);

    // The image's 40 pixels become 80 logical units, and the bottom turns negative because y
    // points up.
    CRect client{0, 0, 40, 40};
    dc.DPtoLP(client);
    EXPECT_EQ(client, (CRect{0, 0, 80, -80}));
}

TEST(CairoDC, BothRectangleFormsDrawTheSamePixelsInAnyCornerOrder)
{
    CCairoDC a = WhiteImage(30, 30), b = WhiteImage(30, 30), c = WhiteImage(30, 30);
    for (CCairoDC* dc : {&a, &b, &c}) {
        // A pen width of 0 means one pixel, which the outline count at the end depends on.
        dc->SelectObject(CPen{PS_SOLID, 0, RGB(0, 0, 255)});
        dc->SelectObject(CBrush{BS_SOLID, RGB(255, 0, 0)});
    }
    a.Rectangle(5, -5, 25, -20);
    b.Rectangle(CRect{5, -5, 25, -20});
    c.Rectangle(25, -20, 5, -5);
    EXPECT_TRUE(SamePixels(a, b));
    EXPECT_TRUE(SamePixels(a, c));
    // The right and bottom edges stay out: pixels 5..24 by 5..19, outline one pixel wide.
    EXPECT_EQ(InkBox(a), (CRect{5, 5, 24, 19}));
    EXPECT_EQ(a.Pixel(5, 10), kBlue);
    EXPECT_EQ(a.Pixel(24, 10), kBlue);
    EXPECT_EQ(a.Pixel(10, 19), kBlue);
    EXPECT_EQ(a.Pixel(6, 6), kRed);
    // The box is 20 pixels wide and 15 high: two full rows of 20, and two columns of 15 - 2 = 13
    // so that the corners are not counted twice.
    EXPECT_EQ(CountOf(a, kBlue), 2 * 20 + 2 * 13);
}

TEST(CairoDC, SelfCrossingPolygonKeepsItsHoleWithAlternateFill)
{
    // A star of five points: alternate fill leaves the centre pentagon empty, winding fills it.
    const CPoint star[] = {{50, -5}, {79, -95}, {2, -39}, {98, -39}, {21, -95}};
    CCairoDC alternate = WhiteImage(100, 100), winding = WhiteImage(100, 100);
    for (CCairoDC* dc : {&alternate, &winding}) {
        dc->SelectStockObject(NULL_PEN);
        dc->SelectStockObject(BLACK_BRUSH);
    }
    EXPECT_EQ(alternate.SetPolyFillMode(ALTERNATE), ALTERNATE);
    alternate.Polygon(star, 5);
    winding.SetPolyFillMode(WINDING);
    winding.Polygon(star, 5);
    // The star's outline runs twice round its centre. Two is even, so alternate filling leaves the
    // centre empty, while winding filling paints wherever the count is not zero. The arm tested
    // below is enclosed once and is painted under either rule.
    EXPECT_EQ(alternate.Pixel(50, 55), kWhite); // the hole
    EXPECT_EQ(winding.Pixel(50, 55), kBlack);
    EXPECT_EQ(alternate.Pixel(50, 20), kBlack); // a point of the star
    EXPECT_EQ(alternate.Pixel(5, 5), kWhite);
}

TEST(CairoDC, TextIsAnchoredAtTheTopLeftOpaqueOrTransparent)
{
    CFont font;
    font.height = 20;
    font.faceName = "Arial";
    struct Case {
        int bkMode;
        bool cellFilled;
    } cases[] = {{OPAQUE, true}, {TRANSPARENT, false}};
    for (const Case& c : cases) {
        CCairoDC dc = WhiteImage(200, 60);
        // A grey ground shows the opaque cell: the text's background is white.
        const CBrush grey{BS_SOLID, RGB(128, 128, 128)};
        dc.FillRect(CRect{0, 0, 200, -60}, &grey);
        dc.SelectObject(font);
        dc.SetTextColor(RGB(255, 0, 0));
        // The previous mode is returned: OPAQUE comes back even when TRANSPARENT is being set, so
        // OPAQUE is also what a new target starts with.
        EXPECT_EQ(dc.SetBkMode(c.bkMode), OPAQUE);
        dc.TextOut(10, -20, std::string("Hg"));
        EXPECT_EQ(dc.Pixel(5, 30), 0xFF808080u) << c.bkMode;  // left of the anchor
        EXPECT_EQ(dc.Pixel(15, 15), 0xFF808080u) << c.bkMode; // above the anchor
        // This pixel lies just inside the corner of the text cell at (10, 20), where the
        // background shows and not a letter.
        EXPECT_EQ(dc.Pixel(11, 21) == kWhite, c.cellFilled) << c.bkMode;
        int red = 0;
        for (int y = 20; y < 40; ++y)
            for (int x = 10; x < 40; ++x) {
                const uint32_t p = dc.Pixel(x, y);
                // Counts pixels that are nearly pure red. The grey ground fails the test on red
                // (128) and the white cell fails it on blue (255). Only a minimum is required,
                // because the letter shapes depend on the installed font.
                red += ((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 60;
            }
        EXPECT_GT(red, 10) << c.bkMode;
    }
}

TEST(CairoDC, NinetyDegreeTextIsTallerThanWide)
{
    CFont font;
    font.height = 16;
    // Escapement is given in tenths of a degree, so 900 is a quarter turn.
    font.escapement = 900;
    CCairoDC dc = WhiteImage(120, 200);
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(40, -180, "Rotated text");
    const CRect box = InkBox(dc);
    // InkBox gives -1 when nothing was drawn, and the comparisons below would then mean nothing.
    ASSERT_GE(box.left, 0);
    EXPECT_GT(box.bottom - box.top, 3 * (box.right - box.left));
    // Counter-clockwise: the text runs upwards from its anchor, the cell's top along the anchor.
    EXPECT_LE(box.bottom, 180);
    // Turned by a quarter, the cell's height of 16 becomes its width, so the ink must stay between
    // x 40 and 56.
    EXPECT_GE(box.left, 40);
    EXPECT_LE(box.right, 40 + 16);
}

TEST(CairoDC, NegativeHeightBlitFlipsAndNullSourceDrawsNothing)
{
    // Source: 10 by 10 pixels, top row red, the rest blue.
    CCairoDC source = WhiteImage(10, 10);
    const CBrush red{BS_SOLID, RGB(255, 0, 0)}, blue{BS_SOLID, RGB(0, 0, 255)};
    source.FillRect(CRect{0, 0, 10, -10}, &blue);
    source.FillRect(CRect{0, 0, 10, -1}, &red);

    CCairoDC same = WhiteImage(20, 20), flipped = WhiteImage(20, 20), doubled = WhiteImage(20, 20);
    // Both heights are negative, so source and target run downwards from their origins and the
    // picture keeps its orientation.
    EXPECT_NE(same.StretchBlt(0, 0, 10, -10, &source, 0, 0, 10, -10, SRCCOPY), 0);
    EXPECT_EQ(same.Pixel(3, 0), kRed);
    EXPECT_EQ(same.Pixel(3, 9), kBlue);
    EXPECT_EQ(same.Pixel(3, 10), kWhite);
    // Starting at y -10 with a height of +10 covers the same pixel rows 0..9, but the sign now
    // differs from the source's, so the red top row lands in row 9.
    flipped.StretchBlt(0, -10, 10, 10, &source, 0, 0, 10, -10, SRCCOPY);
    EXPECT_EQ(flipped.Pixel(3, 9), kRed);
    EXPECT_EQ(flipped.Pixel(3, 0), kBlue);
    // Nearest neighbour: twice the size gives two crisp red rows.
    doubled.StretchBlt(0, 0, 20, -20, &source, 0, 0, 10, -10, SRCCOPY);
    EXPECT_EQ(doubled.Pixel(7, 1), kRed);
    EXPECT_EQ(doubled.Pixel(7, 2), kBlue);

    CCairoDC untouched = WhiteImage(20, 20);
    EXPECT_EQ(untouched.StretchBlt(0, 0, 10, -10, nullptr, 0, 0, 10, -10, SRCCOPY), 0);
    EXPECT_EQ(untouched.FillRect(CRect{0, 0, 20, -20}, nullptr), 0);
    EXPECT_EQ(CountOf(untouched, kWhite), 400);
}

TEST(CairoDC, NullBrushAndNullPenDrawNothing)
{
    CCairoDC dc = WhiteImage(40, 40);
    // Every shape below has to respect the empty pen and brush by itself, so one that ignored them
    // would change the count of 40 * 40 = 1600 white pixels.
    dc.SelectStockObject(NULL_BRUSH);
    dc.SelectStockObject(NULL_PEN);
    const CPoint triangle[] = {{2, -2}, {30, -2}, {15, -30}};
    dc.Polygon(triangle, 3);
    dc.Rectangle(2, -2, 30, -30);
    dc.Ellipse(2, -2, 30, -30);
    dc.MoveTo(0, 0);
    dc.LineTo(30, -30);
    EXPECT_EQ(CountOf(dc, kWhite), 1600);
    // A null brush still lets the outline through.
    dc.SelectStockObject(BLACK_PEN);
    dc.Rectangle(2, -2, 30, -30);
    EXPECT_EQ(dc.Pixel(2, 10), kBlack);
    EXPECT_EQ(dc.Pixel(10, 10), kWhite);
}

TEST(CairoDC, ZeroWidthPenIsOnePixelAndWidePensScale)
{
    CCairoDC dc = WhiteImage(40, 40, 2.0);
    // Nothing has been selected, so the default black pen draws. The line falls near pixel row 20
    // / 2 = 10 and stays one pixel thick even though a pixel spans two units.
    dc.MoveTo(0, -20);
    dc.LineTo(80, -20);
    int column = 0;
    for (int y = 0; y < 40; ++y)
        column += dc.Pixel(20, y) == kBlack;
    EXPECT_EQ(column, 1);
    // The previous position is returned, and that is where the LineTo above ended.
    EXPECT_EQ(dc.MoveTo(0, -60), (CPoint{80, -20}));
    dc.SelectObject(CPen{PS_SOLID, 6, RGB(0, 0, 0)}); // 3 pixels at 2 units per pixel
    dc.LineTo(80, -60);
    column = 0;
    // Starting at row 20 leaves the first line near row 10 out of the count; the wide one is
    // centred near row 60 / 2 = 30.
    for (int y = 20; y < 40; ++y)
        column += dc.Pixel(20, y) == kBlack;
    EXPECT_EQ(column, 3);
}

TEST(CairoDC, SelectionsHandBackWhatWasSelected)
{
    CCairoDC dc = CCairoDC::Image(4, 4, 1.0);
    const CPen pen{PS_DASH, 3, RGB(1, 2, 3)};
    // Each selection returns what it replaces, which callers use to restore it. The first results
    // therefore also show the defaults: black pen, white brush and black text.
    EXPECT_EQ(dc.SelectObject(pen), std::get<CPen>(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(std::get<CPen>(dc.SelectStockObject(NULL_PEN)), pen);
    EXPECT_EQ(std::get<CBrush>(dc.SelectStockObject(BLACK_BRUSH)),
              std::get<CBrush>(GetStockObject(WHITE_BRUSH)));
    // 99 names no stock object, so the result is the empty alternative.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(dc.SelectStockObject(99)));
    EXPECT_EQ(dc.SetTextColor(RGB(9, 9, 9)), RGB(0, 0, 0));
    EXPECT_EQ(dc.SetTextColor(RGB(0, 0, 0)), RGB(9, 9, 9));
}

TEST(CairoDC, TargetWithoutDeviceIsRecognisedAndDrawsNothing)
{
    CCairoDC none;
    CRecordingDC recording;
    CCairoDC image = CCairoDC::Image(4, 4, 1.0);
    EXPECT_FALSE(HasDevice(none));
    EXPECT_FALSE(HasDevice(recording));
    EXPECT_TRUE(HasDevice(image));
    // An image without width has no pixels to draw on and counts as having no device, just like a
    // default-constructed target.
    EXPECT_FALSE(HasDevice(CCairoDC::Image(0, 10, 1.0)));
    EXPECT_EQ(none.Rectangle(0, 0, 10, -10), 0);
    EXPECT_EQ(none.TextOut(0, 0, "x"), 0);
    // A source without a device is handled like a null source: nothing is copied and the result is
    // 0.
    EXPECT_EQ(image.StretchBlt(0, 0, 4, -4, &none, 0, 0, 4, -4, SRCCOPY), 0);
    EXPECT_TRUE(PngBytes(none).empty());
}

TEST(CairoDC, OverACallersContextDrawsThereAndLeavesItsStateAlone)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(surface);
    // A width that the drawing below does not use, so any change left behind in the caller's
    // context shows up.
    cairo_set_line_width(cr, 7.0);
    {
        // The inner block destroys the target before the line width is checked, so whatever its
        // destructor puts back is part of the test. The context itself must outlive the target,
        // and the test destroys it further down.
        CCairoDC dc(cr, 1.0, 10, 10);
        const CBrush red{BS_SOLID, RGB(255, 0, 0)};
        dc.FillRect(CRect{0, 0, 2, -2}, &red);
        dc.MoveTo(0, -5);
        dc.LineTo(10, -5);
    }
    EXPECT_EQ(cairo_get_line_width(cr), 7.0);
    // Cairo requires a flush before the surface's memory is read directly, as drawing may still be
    // pending.
    cairo_surface_flush(surface);
    uint32_t pixel;
    std::memcpy(&pixel, cairo_image_surface_get_data(surface), sizeof pixel);
    EXPECT_EQ(pixel, kRed);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Small ellipses come from a stamp; each must cover the pixels that filling and stroking its
// own arc gives (whole-pixel box, no antialiasing, the outline through the outermost pixels).
TEST(CairoDC, StampedEllipsesKeepThePixelsOfTheirOwnArcs)
{
    // Equal radii need not give equal pixel sizes. The first mark spans x 33..47, which at 1.795
    // units per pixel rounds to 18..26, 8 pixels; the second spans 64..78, rounded to 36..43, only
    // 7. A stamp chosen by logical radius alone would be wrong for one of them.
    const struct {
        int x, y, r, penWidth;
        COLORREF pen, brush;
    } marks[] = {{40, -40, 7, 0, RGB(0, 0, 0), RGB(255, 255, 255)},
                 {71, -44, 7, 0, RGB(0, 0, 0), RGB(255, 255, 255)},
                 {100, -150, 2, 0, RGB(0, 0, 0), RGB(255, 0, 0)},
                 {123, -77, 15, 4, RGB(0, 0, 255), RGB(9, 9, 9)},
                 {160, -120, 7, 0, RGB(0, 0, 0), RGB(255, 255, 255)}};
    const double unitsPerPixel = 1.795;
    CCairoDC stamped = CCairoDC::Image(120, 100, unitsPerPixel);
    cairo_surface_t* own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 100);
    cairo_t* cr = cairo_create(own);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (int round = 0; round < 2; ++round) // the second round draws from the kept stamps
        for (const auto& m : marks) {
            stamped.SelectObject(CPen{PS_SOLID, m.penWidth, m.pen});
            stamped.SelectObject(CBrush{BS_SOLID, m.brush});
            stamped.Ellipse(m.x + m.r, m.y + m.r, m.x - m.r, m.y - m.r);
            // The corners are rounded to whole pixels first, and centre and radii are derived from
            // the rounded box. Rounding the centre and radius instead would give other pixels. The
            // y values change sign because rows run downwards, which makes m.y + m.r the top.
            const double ax = std::round((m.x - m.r) / unitsPerPixel),
                         bx = std::round((m.x + m.r) / unitsPerPixel);
            const double ay = std::round(-(m.y + m.r) / unitsPerPixel),
                         by = std::round(-(m.y - m.r) / unitsPerPixel);
            // The scale is undone before the path is painted. The path keeps its shape, but the
            // stroke width stays in pixels and is not stretched with the ellipse.
            const auto arc = [&](double rx, double ry) {
                cairo_new_path(cr);
                cairo_save(cr);
                cairo_translate(cr, (ax + bx) / 2, (ay + by) / 2);
                cairo_scale(cr, rx, ry);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
            };
            arc((bx - ax) / 2, (by - ay) / 2);
            cairo_set_source_rgb(cr, GetRValue(m.brush) / 255.0, GetGValue(m.brush) / 255.0,
                                 GetBValue(m.brush) / 255.0);
            cairo_fill(cr);
            // The outline runs half a pixel inside the box on each side: a box 8 wide is filled
            // with radius 4 and stroked with 3.5, so a one-pixel stroke does not spill over the
            // edge.
            arc((bx - ax - 1) / 2, (by - ay - 1) / 2);
            // A width of 4 gives 4 / 1.795 = 2.2, rounded to 2 pixels, and a width of 0 is raised
            // to 1.
            const double width = std::max(1.0, std::round(m.penWidth / unitsPerPixel));
            cairo_set_line_width(cr, width);
            cairo_set_line_cap(cr, width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, width > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
            cairo_set_source_rgb(cr, GetRValue(m.pen) / 255.0, GetGValue(m.pen) / 255.0,
                                 GetBValue(m.pen) / 255.0);
            cairo_stroke(cr);
        }
    cairo_surface_flush(own);
    const unsigned char* data = cairo_image_surface_get_data(own);
    const int stride = cairo_image_surface_get_stride(own);
    int differing = 0, painted = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
            uint32_t expected;
            // Rows are found through the stride, since cairo may pad them beyond 4 bytes per
            // pixel.
            std::memcpy(&expected, data + y * stride + 4 * x, 4);
            // Both images start fully transparent, so 0 means untouched. The count guards against
            // a comparison of two blank images, which would pass with no difference.
            painted += expected != 0;
            differing += stamped.Pixel(x, y) != expected;
        }
    cairo_destroy(cr);
    cairo_surface_destroy(own);
    EXPECT_GT(painted, 100);
    EXPECT_EQ(differing, 0);
}

} // namespace
