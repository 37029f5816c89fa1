// Drawing through the cairo back end as the cell painters do: 131,072 four-point polygons, each
// with its own pen and brush, onto a fresh 1600 x 900 image at the screen's 0.1 mm mapping; against
// the same quadrilaterals filled and outlined with cairo directly in the same run.
// One rotation tick as the running program meets it, after the rotation command's own pre-render
// of a 200 x 160 x 50 cube in the program's view parts with the default display: the timer's index
// step, the paint of the view from the stored 1600 x 900 picture of the new angle (with the colour
// bar drawn on it) and the map settings' save after the drawing; against a bare copy of the same
// picture onto the window.
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/drawing/CairoDC.h"

#include "BenchTiming.h"
#include "ViewProgram.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int kWidth = 1600, kHeight = 900;
constexpr int kColumns = 512, kRows = 256; // 131,072 cells
constexpr double kUnitsPerPixel = 1.795;

struct Quad {
    CPoint corners[4];
    COLORREF colour;
};

const std::vector<Quad>& Quads()
{
    static const std::vector<Quad> quads = [] {
        std::vector<Quad> made;
        made.reserve(kColumns * kRows);
        const double cellX = kWidth * kUnitsPerPixel / kColumns, cellY = kHeight * kUnitsPerPixel / kRows;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                // Slightly sheared cells, as a section's cells under a vertical exaggeration.
                const auto at = [&](int c, int r) {
                    return CPoint{static_cast<int>(std::lround(c * cellX + r * 0.3)),
                                  -static_cast<int>(std::lround(r * cellY))};
                };
                made.push_back(
                    Quad{{at(column, row), at(column + 1, row), at(column + 1, row + 1), at(column, row + 1)},
                         RGB(column % 256, row % 256, (column * row) % 256)});
            }
        return made;
    }();
    return quads;
}

void DrawThroughInterface()
{
    CCairoDC dc = CCairoDC::Image(kWidth, kHeight, kUnitsPerPixel);
    for (const Quad& quad : Quads()) {
        const CPen pen = dc.SelectObject(CPen{PS_SOLID, 0, quad.colour ^ 0x202020});
        const CBrush brush = dc.SelectObject(CBrush{BS_SOLID, quad.colour});
        dc.Polygon(quad.corners, 4);
        dc.SelectObject(brush);
        dc.SelectObject(pen);
    }
    benchmark::DoNotOptimize(dc.Pixel(800, 450));
}

void DrawWithCairo()
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_width(cr, 1.0);
    for (const Quad& quad : Quads()) {
        for (int i = 0; i < 4; ++i) {
            const double x = std::round(quad.corners[i].x / kUnitsPerPixel);
            const double y = std::round(-quad.corners[i].y / kUnitsPerPixel);
            i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, GetRValue(quad.colour) / 255.0, GetGValue(quad.colour) / 255.0,
                             GetBValue(quad.colour) / 255.0);
        cairo_fill_preserve(cr);
        const COLORREF line = quad.colour ^ 0x202020;
        cairo_set_source_rgb(cr, GetRValue(line) / 255.0, GetGValue(line) / 255.0, GetBValue(line) / 255.0);
        cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void BM_Polygons131072(benchmark::State& state)
{
    AgainstReference(state, DrawThroughInterface, DrawWithCairo);
}
BENCHMARK(BM_Polygons131072)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_RotationTick(benchmark::State& state)
{
    static CViewProgram* program = new CViewProgram(kWidth, kHeight);
    CViewProgram& p = *program;
    // The pictures of all 60 angles, as the rotation command stores them before the turn starts.
    p.view->OnRotation();
    CCairoDC screen = CCairoDC::Image(kWidth, kHeight, GetImagePixelScale());
    const CCairoDC* picture = p.Scene().CachedImage(screen.DeviceWidth(), screen.DeviceHeight());
    if (!picture) {
        state.SkipWithError("the pre-render left no picture for the window");
        return;
    }
    AgainstReference(
        state,
        [&] {
            p.view->OnTimer(CVoxtraView::kRotationTimer);
            p.view->OnDraw(screen);
            benchmark::DoNotOptimize(screen.Pixel(10, 10));
        },
        [&] {
            const int w = static_cast<int>(kWidth * GetImagePixelScale()),
                      h = static_cast<int>(kHeight * GetImagePixelScale());
            screen.StretchBlt(0, 0, w, -h, picture, 0, 0, w, -h, SRCCOPY);
            benchmark::DoNotOptimize(screen.Pixel(10, 10));
        });
    p.view->OnRotation(); // stops the turn
}
BENCHMARK(BM_RotationTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithTemporaryHome(argc, argv);
}
