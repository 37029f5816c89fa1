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
//   PreRender60         the rotation command's pre-render of the 60 angles through the view, on
//                       every core, against the same on one thread (and the cache's memory);
//   ViewRender3D        a paint of the view that renders the cube, against the Cube reference;
//   ViewRender3DFine    a paint of the view that renders a 400 x 300 x 100 model of 0.5 m cells
//                       under a rolling ground (some 300,000 faces), against the Cube reference,
//                       with the faces drawn and the process's peak memory before and after;
//   SaveDisplayImage3D  "Save display image" of the cube in 3D to a PNG file, against the view's
//                       paint that renders the same scene (ViewRender3D's call), with the time of
//                       the PNG encoding of a picture of the export's size apart.
#include "app/commands/PictureExportCommands.h"
#include "app/drawing/CairoDC.h"
#include "app/drawing/ImageFiles.h"
#include "app/drawing/MapDrawer.h"
#include "app/drawing/Scene3D.h"
#include "foundation/contracts/ColorScale.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Globals.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "platform/WorkerPool.h"
#include "support/RecordingDC.h"

#include "BenchTiming.h"
#include "ViewProgram.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

constexpr int kWidth = 1600, kHeight = 900;
constexpr double kUnitsPerPixel = 1.795;
const int kLogicalWidth = static_cast<int>(kWidth * kUnitsPerPixel);
const int kLogicalHeight = static_cast<int>(kHeight * kUnitsPerPixel);

CGridModel& Model()
{
    return BenchModel200x160x50();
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

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The program's view in 3D over the model, its window 1600 x 900.
CViewProgram& Program()
{
    static CViewProgram* program = new CViewProgram(kWidth, kHeight);
    return *program;
}

// What the rotation command does before the turn starts: CVoxtraView::PrerenderRotation on
// every core, against the same on one thread (QUELLION_THREADS=1).
void BM_PreRender60(benchmark::State& state)
{
    CViewProgram& p = Program();
    CScriptedUserInteraction quiet;
    // The processor time of the whole process beside the wall time: on a shared machine the
    // workers may get fewer cores than they are, and this shows what the turn costs in all.
    std::vector<double> cpuEvery, cpuOne;
    auto prerender = [&p](const char* threads, std::vector<double>& cpu) {
        CBenchThreads count(threads);
        p.parts->ClearImageCache();
        const double before = ProcessCpuSeconds();
        p.view->PrerenderRotation();
        cpu.push_back(ProcessCpuSeconds() - before);
        p.view->OnKeyDown(CVoxtraView::VK_ESCAPE); // the turn's timer stops
    };
    AgainstReference(
        state, [&] { prerender(nullptr, cpuEvery); }, [&] { prerender("1", cpuOne); });
    state.counters["cpu_s_every_core_median"] = Median(cpuEvery);
    state.counters["cpu_s_one_thread_median"] = Median(cpuOne);
    const CSceneImageCache& cache = p.Scene().imageCache;
    state.counters["pictures"] = static_cast<double>(cache.PictureCount());
    state.counters["cache_MB"] = static_cast<double>(cache.MemoryBytes()) / (1 << 20);
    state.counters["workers"] = static_cast<double>(WorkerCount());
}
BENCHMARK(BM_PreRender60)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// One paint of the 3D view that renders (the picture of a new angle, nothing cached): the view's
// OnDraw onto the 1600 x 900 window.
void PaintThatRenders(CViewProgram& p, CCairoDC& screen)
{
    p.parts->ClearImageCache();
    p.view->Display().m_bRedraw3D = 1;
    p.view->OnDraw(screen);
    benchmark::DoNotOptimize(screen.Pixel(800, 450));
}

// Against cairo filling and outlining the same projected polygons directly.
void BM_ViewRender3D(benchmark::State& state)
{
    CViewProgram& p = Program();
    CScriptedUserInteraction quiet;
    CubePolygons();
    CCairoDC screen = CCairoDC::Image(kWidth, kHeight, kUnitsPerPixel);
    AgainstReference(
        state, [&] { PaintThatRenders(p, screen); }, DrawPolygonsWithCairo);
}
BENCHMARK(BM_ViewRender3D)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// A model built over topography of 0-200 x 0-150 m with 0.5 m cells, 100 layers of 0.3 m: the
// cells above the rolling ground missing, the speed growing with the depth below it.
CGridModel& FineModel()
{
    static CGridModel* model = [] {
        auto* m = new CGridModel;
        m->Allocate(400, 300, 100);
        m->DX = m->DY = 0.5f;
        m->DZ = 0.3f;
        m->xmin = 0, m->xmax = 200, m->ymin = 0, m->ymax = 150, m->zmin = -30, m->zmax = 0;
        for (int i = 0; i < 400; ++i)
            for (int j = 0; j < 300; ++j) {
                const double wave = 0.5 + 0.3 * std::sin(i * 6.0 / 400) * std::cos(j * 5.0 / 300);
                const int top = std::max(1, static_cast<int>(100 * 0.6 * wave));
                for (int k = top; k < 100; ++k)
                    m->Value(i, j, k) = 300.0f + 25.0f * static_cast<float>(k - top);
            }
        m->FlagCellsBelowThreshold(0.0f);
        return m;
    }();
    return *model;
}

double PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ViewRender3DFine400x300x100(benchmark::State& state)
{
    CViewProgram& p = Program();
    CScriptedUserInteraction quiet;
    CubePolygons();
    CGridModel& fine = FineModel();
    CGridModel* const previous = g_dataSetTable.pGridModel;
    CMapDrawing& map = *p.doc->m_pMapDrawing;
    const CAxisSetting3D axes = map.axisSetting;
    // As the program leaves them after building the model.
    g_dataSetTable.pGridModel = &fine;
    CMapDrawer(map).SetDefaultAxisRanges(fine);
    const double memoryBefore = PeakMemoryMB();
    CCairoDC screen = CCairoDC::Image(kWidth, kHeight, kUnitsPerPixel);
    AgainstReference(
        state, [&] { PaintThatRenders(p, screen); }, DrawPolygonsWithCairo);
    const double memoryAfter = PeakMemoryMB();
    // The faces of one render, counted as a recording of it draws them.
    CRecordingDC recording;
    int x = 0, y = 0;
    p.Scene().DrawModel(recording, p.Scene().pLegendColorScale, p.view->Display().m_fNullValue, x, y);
    size_t polygons = 0;
    for (const auto& call : recording.Calls())
        polygons += call.op == CRecordingDC::Op::Polygon;
    state.counters["polygons_drawn"] = static_cast<double>(polygons);
    state.counters["exposed_faces"] = static_cast<double>(fine.exposedFaceCount);
    state.counters["peak_MB_before"] = memoryBefore;
    state.counters["peak_MB_after"] = memoryAfter;
    map.axisSetting = axes;
    g_dataSetTable.pGridModel = previous;
    p.parts->ClearImageCache();
}
BENCHMARK(BM_ViewRender3DFine400x300x100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The command's picture: the whole scene on an image sized from the drawn extent, written as PNG.
// Before it, as whenever the window was uncovered since its render, the window repaints from the
// picture cache (its time is reported apart, as cached_repaint_ms, and is part of the measured).
// The argument is the zoom-in steps from the start: at 2 the scene reaches past the window.
// export_render_ms is the export's render alone, on an image of the export's size.
void BM_SaveDisplayImage3D(benchmark::State& state)
{
    CViewProgram& p = Program();
    CScriptedUserInteraction quiet;
    CCamera3D& camera = p.Scene().Camera();
    const CCamera3D start = camera;
    camera.zoomIndex =
        std::clamp(camera.zoomIndex + static_cast<int>(state.range(0)), 0, p.Scene().zoomCount - 1);
    camera.zoom = static_cast<float>(p.Scene().zoomTable[static_cast<size_t>(camera.zoomIndex)]);
    CCairoDC screen = CCairoDC::Image(kWidth, kHeight, kUnitsPerPixel);
    auto paint = [&] { PaintThatRenders(p, screen); };
    paint(); // the drawn extent the picture is sized from
    const std::string path = (std::filesystem::path(g_currentFolder) / "display3d.png").string();
    bool written = true;
    std::vector<double> repaint;
    AgainstReference(
        state,
        [&] {
            repaint.push_back(SecondsOf([&] { p.view->OnDraw(screen); }));
            written = SaveDisplayImage(*p.view, path, false) && written;
        },
        paint);
    if (!written)
        state.SkipWithError("the picture was not written");
    const CImagePixels size = DisplayImagePixels(p.view->Display().m_nDrawnWidth,
                                                 p.view->Display().m_nDrawnHeight, GetImagePixelScale());
    CCairoDC same = CCairoDC::Image(size.width, size.height, GetImagePixelScale());
    p.view->Display().m_bExporting = 1;
    state.counters["export_render_ms"] = SecondsOf([&] { p.view->DrawModel(same, 1); }) * 1e3;
    p.view->Display().m_bExporting = 0;
    std::vector<double> encode;
    for (int n = 0; n < 3; ++n)
        encode.push_back(SecondsOf([&] { benchmark::DoNotOptimize(PngBytes(same).size()); }));
    state.counters["png_encode_ms"] = Median(encode) * 1e3;
    state.counters["cached_repaint_ms"] = Median(repaint) * 1e3;
    state.counters["picture_pixels"] = static_cast<double>(size.width) * size.height;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    camera = start;
    p.parts->ClearImageCache();
}
BENCHMARK(BM_SaveDisplayImage3D)
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithTemporaryHome(argc, argv);
}
