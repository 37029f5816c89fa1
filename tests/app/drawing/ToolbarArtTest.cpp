#include "app/drawing/ToolbarArt.h"

#include "app/CommandIds.h"
#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// The toolbar's buttons, left to right, as the frame builds them.
const std::vector<int> kDrawn = [] {
    std::vector<int> ids;
    for (const ToolbarButton& button : MainToolbar())
        if (button.id != 0)
            ids.push_back(button.id);
    return ids;
}();

int Opaque(const std::vector<uint32_t>& argb)
{
    int n = 0;
    for (uint32_t p : argb)
        n += (p >> 24) >= 0x80;
    return n;
}

TEST(ToolbarArt, EveryOwnButtonHasAPictureThatFillsPartOfItsSquare)
{
    for (int id : kDrawn)
        for (int pixels : {16, 32}) {
            const std::vector<uint32_t> argb = ToolbarPicture(id, pixels);
            ASSERT_EQ(argb.size(), static_cast<size_t>(pixels * pixels)) << id;
            const int opaque = Opaque(argb);
            // Something to see, and not a filled square.
            EXPECT_GT(opaque, pixels * pixels / 10) << id << " at " << pixels;
            EXPECT_LT(opaque, pixels * pixels * 9 / 10) << id << " at " << pixels;
        }
}

TEST(ToolbarArt, NoTwoButtonsLookAlike)
{
    for (size_t i = 0; i < std::size(kDrawn); ++i)
        for (size_t j = i + 1; j < std::size(kDrawn); ++j) {
            const std::vector<uint32_t> a = ToolbarPicture(kDrawn[i], 16), b = ToolbarPicture(kDrawn[j], 16);
            int differing = 0;
            for (size_t k = 0; k < a.size(); ++k)
                differing += a[k] != b[k];
            EXPECT_GT(differing, 8) << kDrawn[i] << " and " << kDrawn[j];
        }
}

// Both scales show the one drawing: the 2x picture with each 2x2 block averaged is the 1x one.
TEST(ToolbarArt, BothScalesShowTheSameDrawing)
{
    for (int id : kDrawn) {
        const std::vector<uint32_t> small = ToolbarPicture(id, 16), big = ToolbarPicture(id, 32);
        double difference = 0.0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int alpha = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        alpha +=
                            static_cast<int>(big[static_cast<size_t>((2 * y + dy) * 32 + 2 * x + dx)] >> 24);
                difference +=
                    std::abs(alpha / 4.0 - static_cast<double>(small[static_cast<size_t>(y * 16 + x)] >> 24));
            }
        EXPECT_LT(difference / 256.0, 40.0) << id;
    }
}

// Sharp at each scale: most of what is drawn is fully opaque, not a blur of half-covered pixels
// (straight lines sit on pixel centres; only slanted edges and curves are smoothed, so the
// pictures of round things are left out).
TEST(ToolbarArt, EdgesAreCrispAtOneAndTwoTimes)
{
    for (int id : {ID_SLICE_BACK, ID_SLICE_ON, ID_SLICE_BACK_FIVE, ID_SLICE_ON_FIVE, ID_PLANE_Z, ID_PLANE_Y,
                   ID_PLANE_X, ID_FLAT_CELLS, ID_COLOUR_BANDS, ID_BANDS_WITH_CONTOURS, ID_CELL_OUTLINES,
                   ID_SHOW_GRID, ID_3D})
        for (int pixels : {16, 32}) {
            const std::vector<uint32_t> argb = ToolbarPicture(id, pixels);
            int drawn = 0, solid = 0;
            for (uint32_t p : argb) {
                drawn += (p >> 24) != 0;
                solid += (p >> 24) == 0xff;
            }
            EXPECT_GT(solid, drawn / 2) << id << " at " << pixels;
        }
}

TEST(ToolbarArt, CommandsOffTheToolbarDrawNothing)
{
    for (int id : std::initializer_list<int>{0, ID_SAVE_MD3, ID_FILE_SAVE_AS, 99999})
        EXPECT_TRUE(ToolbarPicture(id, 16).empty()) << id;
    EXPECT_TRUE(ToolbarPicture(ID_ZOOM_IN, 0).empty());
    EXPECT_FALSE(DrawToolbarPicture(nullptr, ID_ZOOM_IN, 16));
}

// The overflow button's mark: a chevron in the middle of its square, pointing down (its lowest
// ink is in the middle column).
TEST(ToolbarArt, TheOverflowMarkPointsDown)
{
    const std::vector<uint32_t> argb = ToolbarPicture(kOverflowPicture, 16);
    ASSERT_EQ(argb.size(), 256u);
    int lowest = -1, lowestColumn = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((argb[static_cast<size_t>(y * 16 + x)] >> 24) >= 0x80 && y > lowest) {
                lowest = y;
                lowestColumn = x;
            }
    EXPECT_GE(lowest, 9);
    EXPECT_LE(lowest, 12);
    EXPECT_NEAR(lowestColumn, 7.5, 1.0);
    EXPECT_GT(Opaque(argb), 12);
}

// The picture stays inside the square it is given, at an offset too.
TEST(ToolbarArt, DrawsOnlyInsideItsSquare)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
    cairo_t* cr = cairo_create(surface);
    for (int id : kDrawn) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 16, 16);
        ASSERT_TRUE(DrawToolbarPicture(cr, id, 16));
        cairo_restore(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int outside = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const bool inside = x >= 16 && x < 32 && y >= 16 && y < 32;
                const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                outside += !inside && p != 0;
            }
        EXPECT_EQ(outside, 0) << id;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The window icon is a picture of its own at every size a window manager asks for, unlike any
// toolbar button's, and fills most of its square (a badge, not a speck).
TEST(ToolbarArt, ProgramIconAtEverySizeUnlikeTheButtons)
{
    for (int pixels : {16, 32, 48, 64}) {
        const std::vector<uint32_t> argb = ProgramIconPicture(pixels);
        ASSERT_EQ(argb.size(), static_cast<size_t>(pixels * pixels)) << pixels;
        EXPECT_GT(Opaque(argb), pixels * pixels * 3 / 4) << pixels;
        // Several colours: the layers, not one flat fill.
        std::vector<uint32_t> colours;
        for (uint32_t p : argb)
            if ((p >> 24) == 0xFF && std::find(colours.begin(), colours.end(), p) == colours.end())
                colours.push_back(p);
        EXPECT_GE(colours.size(), 6u) << pixels;
    }
    const std::vector<uint32_t> icon = ProgramIconPicture(16);
    for (int id : kDrawn) {
        const std::vector<uint32_t> button = ToolbarPicture(id, 16);
        int differing = 0;
        for (size_t k = 0; k < icon.size(); ++k)
            differing += icon[k] != button[k];
        EXPECT_GT(differing, 64) << id;
    }
    EXPECT_TRUE(ProgramIconPicture(0).empty());
}

} // namespace
