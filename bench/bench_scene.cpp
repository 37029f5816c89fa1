// The 3D scene as the view meets it, each against a reference measured in the same run:
//   SortByDepth131072   the depth order of a full display list (the eye distances of a real cube
//                       render, repeated up to 131,072 keys), against std::sort of the same keys;
//                       the stable order equals the old minimum selection, checked on 4,096 keys,
//                       whose time (scaled by n^2) is reported for 131,072;
//   Cube                a 200 x 160 x 50 model with a hollow (inner faces) rendered into a
//                       1600 x 900 image at the screen mapping, against cairo filling and
//                       outlining the same projected polygons directly;
//   PaintFromCache      a cached picture copied onto a 1600 x 900 window image as the view copies
//                       it, against a plain cairo paint of the surface;
//   PreRender60         the 60 azimuths of a turn rendered and cached once (time and cache memory).
#include "app/drawing/CairoDC.h"
#include "app/drawing/Scene3D.h"
#include "foundation/shell/ColorScale.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "support/RecordingDC.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{

constexpr int kWidth = 1600, kHeight = 900;
constexpr double kUnitsPerPixel = 1.795;
const int kLogicalWidth = static_cast<int>(kWidth * kUnitsPerPixel);
const int kLogicalHeight = static_cast<int>(kHeight * kUnitsPerPixel);

// The model as the program holds one: made once and never released, like the view's.
CGridModel& Model()
{
    static CGridModel* model = [] {
        auto* m = new CGridModel;
        m->Allocate(200, 160, 50);
        m->DX = m->DY = 5.0f;
        m->DZ = 2.0f;
        m->xmin = 0, m->xmax = 1000, m->ymin = 0, m->ymax = 800, m->zmin = -100, m->zmax = 0;
        std::mt19937 rng(7);
        std::normal_distribution<float> noise(0.0f, 20.0f);
        for (int i = 0; i < 200; ++i)
            for (int j = 0; j < 160; ++j)
                for (int k = 0; k < 50; ++k) {
                    const float di = i - 100.0f, dj = j - 80.0f, dk = (k - 25.0f) * 2.5f;
                    const bool hollow = di * di + dj * dj + dk * dk < 40.0f * 40.0f;
                    m->Value(i, j, k) = hollow ? kMissingValue : 300.0f + 30.0f * k + 2.0f * i + noise(rng);
                }
        m->FlagCellsBelowThreshold(0.0f);
        g_dataSetTable.pGridModel = m;
        return m;
    }();
    return *model;
}

const CColorScale& Scale()
{
    static const CColorScale scale = [] {
        CColorScale s;
        s.SetRange(0.0f, 2400.0f, 29);
        return s;
    }();
    return scale;
}

void PrepareScene(CScene3D& scene)
{
    Model();
    scene.imageWidth = kLogicalWidth;
    scene.imageHeight = kLogicalHeight;
    scene.SetZoomTable(10.0f);
}

CCairoDC RenderCube(CScene3D& scene)
{
    CCairoDC image = CCairoDC::Image(kWidth, kHeight, kUnitsPerPixel);
    const CBrush white{BS_SOLID, RGB(255, 255, 255)};
    image.FillRect(CRect{0, 0, kLogicalWidth, -kLogicalHeight}, &white);
    scene.largestX = scene.largestAbsY = 0;
    int x = 0, y = 0;
    scene.DrawModel(image, &Scale(), 0.0f, x, y);
    return image;
}

// Sorting

const std::vector<float>& RenderKeys()
{
    static const std::vector<float> keys = [] {
        CScene3D scene;
        PrepareScene(scene);
        CRecordingDC dc;
        // The list of a render, rebuilt here to read its keys before it is released.
        int x = 0, y = 0;
        scene.DrawModel(dc, &Scale(), 0.0f, x, y);
        scene.pDrawingList = std::make_unique<CDrawingList>(scene.eyeDistance);
        scene.AddAxes(scene.transform);
        scene.AddCubeFaces(0.0f);
        const CCamera3D& c = scene.Camera();
        scene.pDrawingList->Project(c.eyeDistance, c.azimuth, c.elevation);
        std::vector<float> made;
        for (int n = 0; n < scene.pDrawingList->Count(); ++n)
            made.push_back(static_cast<float>(scene.pDrawingList->Element(n)->eyeDistance));
        std::printf("cube render: %zu elements\n", made.size());
        const size_t rendered = made.size();
        while (made.size() < CDrawingList::kCapacity)
            made.push_back(made[made.size() % rendered]);
        scene.pDrawingList.reset();
        return made;
    }();
    return keys;
}

// The old order: repeated selection of the smallest key below 1e9, ties to the lower index.
std::vector<int> SelectionOrder(std::vector<float> keys)
{
    std::vector<int> order(keys.size());
    for (size_t round = 0; round < keys.size(); ++round) {
        int best = -1;
        for (size_t n = 0; n < keys.size(); ++n)
            if (keys[n] < 1e9f && (best < 0 || keys[n] < keys[best]))
                best = static_cast<int>(n);
        order[round] = best;
        keys[best] = 1e9f;
    }
    return order;
}

void BM_SortByDepth131072(benchmark::State& state)
{
    const std::vector<float>& keys = RenderKeys();
    const std::vector<float> small(keys.begin(), keys.begin() + 4096);
    const double selection = SecondsOf([&] {
        const std::vector<int> old = SelectionOrder(small);
        if (old != SortByDepth(small.data(), static_cast<int>(small.size())))
            state.SkipWithError("the stable order differs from the selection order");
    });
    AgainstReference(
        state,
        [&] {
            std::vector<int> order = SortByDepth(keys.data(), static_cast<int>(keys.size()));
            benchmark::DoNotOptimize(order.data());
            FreeDepthOrder(order);
        },
        [&] {
            std::vector<float> copy = keys;
            std::sort(copy.begin(), copy.end());
            benchmark::DoNotOptimize(copy.data());
        });
    state.counters["selection_4096_ms"] = selection * 1e3;
    state.counters["selection_131072_estimated_s"] = selection * 32.0 * 32.0;
}
BENCHMARK(BM_SortByDepth131072)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Rendering

struct ProjectedPolygon {
    std::vector<CPoint> points;
    CBrush brush;
    CPen pen;
};

const std::vector<ProjectedPolygon>& CubePolygons()
{
    static const std::vector<ProjectedPolygon> polygons = [] {
        CScene3D scene;
        PrepareScene(scene);
        CRecordingDC dc;
        int x = 0, y = 0;
        scene.DrawModel(dc, &Scale(), 0.0f, x, y);
        std::vector<ProjectedPolygon> made;
        for (const auto& call : dc.Calls())
            if (call.op == CRecordingDC::Op::Polygon)
                made.push_back({call.points, call.brush, call.pen});
        std::printf("cube render: %zu polygons drawn\n", made.size());
        return made;
    }();
    return polygons;
}

void DrawPolygonsWithCairo()
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const ProjectedPolygon& p : CubePolygons()) {
        for (size_t i = 0; i < p.points.size(); ++i) {
            const double x = std::round(p.points[i].x / kUnitsPerPixel);
            const double y = std::round(-p.points[i].y / kUnitsPerPixel);
            i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        const COLORREF fill = p.brush.color, line = p.pen.color;
        cairo_set_source_rgb(cr, GetRValue(fill) / 255.0, GetGValue(fill) / 255.0, GetBValue(fill) / 255.0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, GetRValue(line) / 255.0, GetGValue(line) / 255.0, GetBValue(line) / 255.0);
        cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void BM_Cube200x160x50(benchmark::State& state)
{
    CScene3D scene;
    PrepareScene(scene);
    CubePolygons();
    AgainstReference(
        state,
        [&] {
            CCairoDC image = RenderCube(scene);
            benchmark::DoNotOptimize(image.Pixel(800, 450));
        },
        DrawPolygonsWithCairo);
}
BENCHMARK(BM_Cube200x160x50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_PaintFromCache(benchmark::State& state)
{
    CScene3D scene;
    PrepareScene(scene);
    scene.StoreImage(RenderCube(scene));
    const CCairoDC* cached = scene.CachedImage(kWidth, kHeight);
    if (!cached) {
        state.SkipWithError("no cached picture");
        return;
    }
    CCairoDC window = CCairoDC::Image(kWidth, kHeight, kUnitsPerPixel);
    const int width = kLogicalWidth, height = kLogicalHeight;
    AgainstReference(
        state,
        [&] {
            const CCairoDC* picture = scene.CachedImage(kWidth, kHeight);
            window.StretchBlt(0, 0, width, -height, picture, 0, 0, width, -height, SRCCOPY);
            benchmark::DoNotOptimize(window.Pixel(800, 450));
        },
        [&] {
            cairo_t* cr = window.Cairo();
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, cached->Surface(), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            benchmark::DoNotOptimize(window.Pixel(800, 450));
        });
}
BENCHMARK(BM_PaintFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PreRender60(benchmark::State& state)
{
    for (auto _ : state) {
        CScene3D scene;
        PrepareScene(scene);
        const double seconds = SecondsOf([&] {
            for (int a = 0; a < scene.azimuthCount; ++a) {
                scene.Camera().azimuthIndex = a;
                scene.ApplyHorizontalIndex();
                scene.StoreImage(RenderCube(scene));
            }
        });
        state.SetIterationTime(seconds);
        state.counters["pictures"] = static_cast<double>(scene.imageCache.PictureCount());
        state.counters["cache_MB"] = static_cast<double>(scene.imageCache.MemoryBytes()) / (1 << 20);
        state.counters["per_angle_ms"] = seconds * 1e3 / scene.azimuthCount;
    }
}
BENCHMARK(BM_PreRender60)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
