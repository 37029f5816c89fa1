// Drawing through the cairo back end as the cell painters do: 131,072 four-point polygons, each
// with its own pen and brush, onto a fresh 1600 x 900 image at the screen's 0.1 mm mapping; against
// the same quadrilaterals filled and outlined with cairo directly in the same run.
// One rotation tick as the running program meets it: the timer's index step, the paint of the
// view from the stored 1600 x 900 picture of the new angle and the map settings' save after the
// drawing (its 13 profile values); against a bare copy of the same picture onto the window.
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/drawing/CairoDC.h"
#include "foundation/helpers/Settings.h"
#include "foundation/shell/MapDrawing.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <tuple>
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

// The scene's cache holding a picture for each of the 60 angles, and the map settings' save as
// the map drawing writes them.
class CStoredPictures : public IViewParts
{
public:
    explicit CStoredPictures(CVoxtraDoc& doc) : m_doc(doc) {}
    const CCairoDC* CachedImage(int, int) override
    {
        auto it = m_cache.find(m_doc.Camera().azimuthIndex);
        return it == m_cache.end() ? nullptr : &it->second;
    }
    void StoreImage(CCairoDC image) override
    {
        m_cache.insert_or_assign(m_doc.Camera().azimuthIndex, std::move(image));
    }
    void Render3D(CQuellionDC& dc, bool, int, int, const CColorScale*, float, int&, int&) override
    {
        DrawQuads(dc, 4096);
    }
    void SaveMapSettings() override
    {
        const CMapDrawing& map = *m_doc.m_pMapDrawing;
        CSettingsBatch batch;
        WriteProfileFloat("Scale", map.Scale);
        WriteProfileFloat("VHRatio", map.VHRatio);
        const int values[] = {map.bShowGrid,
                              map.bShowCell,
                              map.bShowText,
                              map.bShowPosition,
                              map.ShowLine,
                              map.ShowSourceAndReceiver,
                              map.ShowGeometry,
                              0,
                              map.bShowScale,
                              1,
                              1};
        const char* names[] = {"bShowGrid",     "bShowCell",      "bShowText",
                               "bShowPosition", "ShowLine",       "ShowSourceAndReceiver",
                               "ShowGeometry",  "iMapColorMode",  "bShowScale",
                               "ShowBorehole",  "ShowStationName"};
        for (size_t i = 0; i < std::size(values); ++i)
            WriteProfileInt("General", names[i], values[i]);
    }
    static void DrawQuads(CQuellionDC& dc, size_t count)
    {
        for (size_t i = 0; i < count && i < Quads().size(); ++i) {
            dc.SelectObject(CBrush{BS_SOLID, Quads()[i].colour});
            dc.Polygon(Quads()[i].corners, 4);
        }
    }

private:
    CVoxtraDoc& m_doc;
    std::map<int, CCairoDC> m_cache;
};

class CFixedWindow : public IViewWindow
{
public:
    int ClientWidth() const override { return kWidth; }
    int ClientHeight() const override { return kHeight; }
    void Invalidate() override {}
    int SetTimer(int id, int) override { return id; }
    void KillTimer(int) override {}
    void SetStatusPane(int, const std::string&) override {}
    CRect FrameRect() const override { return {0, 0, kWidth, kHeight}; }
};

void BM_RotationTick(benchmark::State& state)
{
    static CVoxtraDoc* doc = new CVoxtraDoc;
    static CVoxtraView* view = new CVoxtraView(*doc);
    static CStoredPictures parts(*doc);
    static CFixedWindow window;
    view->SetParts(&parts);
    view->SetWindow(&window);
    view->m_bFirstPaintDone = 1;
    view->m_b3D = 1;
    doc->m_pMapDrawing->bShowText = 1;
    view->PrerenderRotation(); // the pictures of all 60 angles, as the rotation command stores them
    CCairoDC screen = CCairoDC::Image(kWidth, kHeight, GetImagePixelScale());
    const CCairoDC* picture = parts.CachedImage(screen.DeviceWidth(), screen.DeviceHeight());
    AgainstReference(
        state,
        [&] {
            view->OnTimer(CVoxtraView::kRotationTimer);
            view->OnDraw(screen);
            benchmark::DoNotOptimize(screen.Pixel(10, 10));
        },
        [&] {
            const int w = static_cast<int>(kWidth * GetImagePixelScale()),
                      h = static_cast<int>(kHeight * GetImagePixelScale());
            screen.StretchBlt(0, 0, w, -h, picture, 0, 0, w, -h, SRCCOPY);
            benchmark::DoNotOptimize(screen.Pixel(10, 10));
        });
}
BENCHMARK(BM_RotationTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

// The store goes to a temporary folder, never the user's own.
int main(int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("QUELLION_HOME", home.c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    CScriptedUserInteraction quiet;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
