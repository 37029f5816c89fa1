// The 2D map's hot paths as a paint meets them:
// - 400 x 320 cells of a smooth field painted in colour bands with contour lines on a 36-level
//   scale through the cairo back end onto a 1600 x 900 image, against the same cells painted flat
//   (one polygon a cell) in the same run;
// - the settings written after every paint (the map drawing's switches and the two values a
//   two-axis setting writes as it goes away) to the SQLite store, against one profile write;
// - the axis frame of 11 x 11 ticks with grid lines and labels on a 1600 x 900 image, against the
//   same frame without its texts;
// - the whole 2D map of a 400 x 320 plan with 50,000 data points in the traveltime record (their
//   distance masking the cells), flat and banded, onto a 1600 x 900 image, against the same map in
//   the geometry mode (frame and texts without cells); the distances come from the map that the
//   model's load leaves;
// - the program's own paint of that plan: the document, the view and its parts on a fresh profile
//   (default display, so the 50,000 point symbols are drawn) painting a 1600 x 900 window, flat,
//   banded with contour lines, and with the points left out of the record; and "Save display
//   image" through the command table. The paints against the view's geometry-mode paint, the
//   saved image against encoding an image of its size to PNG.
#include "app/ViewParts.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/PictureExportCommands.h"
#include "app/drawing/AxisFrame.h"
#include "app/drawing/CairoDC.h"
#include "app/drawing/CellPainter.h"
#include "app/drawing/ImageFiles.h"
#include "app/drawing/MapDrawer.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Settings.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/SettingsStore.h"
#include "platform/UserInteraction.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchDocument.h"
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{

constexpr int kWidth = 1600, kHeight = 900;
constexpr double kUnitsPerPixel = 1.795; // the screen's 0.1 mm mapping
constexpr int kColumns = 400, kRows = 320;
constexpr int kCellX = 7, kCellY = 5; // logical units: 2800 x 1600, the image's extent

// Node values of a smooth field over the grid, 0 to 100.
float Field(int i, int j)
{
    return 50.0f + 30.0f * std::sin(i * 0.031f) * std::cos(j * 0.027f) + 20.0f * std::sin((i + j) * 0.011f);
}

const std::vector<float>& Nodes()
{
    static const std::vector<float> nodes = [] {
        std::vector<float> v(static_cast<size_t>(kColumns + 1) * (kRows + 1));
        for (int i = 0; i <= kColumns; ++i)
            for (int j = 0; j <= kRows; ++j)
                v[static_cast<size_t>(i) * (kRows + 1) + j] = Field(i, j);
        return v;
    }();
    return nodes;
}

CCellCorner Node(int i, int j)
{
    return {i * kCellX, -j * kCellY, Nodes()[static_cast<size_t>(i) * (kRows + 1) + j]};
}

int g_polygons = 0;

void PaintBanded()
{
    CColorScale scale(36);
    scale.SetRange(0.0f, 100.0f, 36);
    CCellPainter painter;
    painter.colorScale = &scale;
    painter.contourLines = 1;
    CCairoDC dc = CCairoDC::Image(kWidth, kHeight, kUnitsPerPixel);
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            const CCellCorner cell[4] = {Node(i, j), Node(i + 1, j), Node(i + 1, j + 1), Node(i, j + 1)};
            painter.DrawQuadCell(dc, cell);
        }
    g_polygons = painter.polygonCount;
    benchmark::DoNotOptimize(dc.Pixel(800, 450));
}

void PaintFlat()
{
    CColorScale scale(36);
    scale.SetRange(0.0f, 100.0f, 36);
    CCairoDC dc = CCairoDC::Image(kWidth, kHeight, kUnitsPerPixel);
    const CGdiObject pen = dc.SelectStockObject(NULL_PEN);
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            int r, g, b;
            scale.GetLevelColor(Node(i, j).value, r, g, b);
            const CBrush old = dc.SelectObject(CBrush{BS_SOLID, RGB(r, g, b)});
            const CPoint box[4] = {{i * kCellX, -j * kCellY},
                                   {(i + 1) * kCellX, -j * kCellY},
                                   {(i + 1) * kCellX, -(j + 1) * kCellY},
                                   {i * kCellX, -(j + 1) * kCellY}};
            dc.Polygon(box, 4);
            dc.SelectObject(old);
        }
    RestoreObject(dc, pen);
    benchmark::DoNotOptimize(dc.Pixel(800, 450));
}

void BM_BandedCells400x320(benchmark::State& state)
{
    AgainstReference(state, PaintBanded, PaintFlat);
    state.counters["polygons"] = g_polygons;
}
BENCHMARK(BM_BandedCells400x320)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void SettingsOfOnePaint(const CMapDrawing& map)
{
    map.SaveSettings();
    CAxisSetting axes; // the paint's two-axis setting, written as it goes away
}

void BM_MapSettingsOfOnePaint(benchmark::State& state)
{
    CMapDrawing map;
    AgainstReference(
        state, [&] { SettingsOfOnePaint(map); }, [] { WriteProfileInt("General", "bShowGrid", 1); });
}
BENCHMARK(BM_MapSettingsOfOnePaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

CAxisSetting FrameAxes()
{
    CAxisSetting a;
    a.valid = 1;
    a.axis[0].minimum = 0, a.axis[0].maximum = 1000, a.axis[0].interval = 100;
    a.axis[1].minimum = -50, a.axis[1].maximum = 0, a.axis[1].interval = 5;
    return a;
}

void DrawFrame(int showText)
{
    CCairoDC dc = CCairoDC::Image(kWidth, kHeight, kUnitsPerPixel);
    CAxisSetting a = FrameAxes();
    int maxX = 0, maxY = 0;
    CAxisFrame(a).DrawAxes(dc, 200, 300, 1200, 2400, "X (m)", "Depth (m)", maxX, maxY, 0, 0, nullptr, 1,
                           showText, 0);
    benchmark::DoNotOptimize(dc.Pixel(800, 450));
}

void BM_AxisFrame11x11(benchmark::State& state)
{
    AgainstReference(
        state, [] { DrawFrame(1); }, [] { DrawFrame(0); });
}
BENCHMARK(BM_AxisFrame11x11)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The plan as a model load leaves it: 400 x 320 x 4 cells of 5 m, 50,000 points spread over it.
struct MapWorld {
    CGridModel model;
    CTraveltimeData data;
    CMapDrawing map;
    COrvandelData3D first;

    MapWorld()
    {
        model.Allocate(kColumns, kRows, 4);
        model.DX = model.DY = 5.0f;
        model.DZ = 2.0f;
        model.xmax = kColumns * 5.0f, model.ymax = kRows * 5.0f, model.zmin = 92.0f, model.zmax = 100.0f;
        for (int i = 0; i < kColumns; ++i)
            for (int j = 0; j < kRows; ++j)
                for (int k = 0; k < 4; ++k)
                    model.Value(i, j, k) = Field(i, j) + k;
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
        };
        data.points.resize(50000);
        for (CSurveyPoint& p : data.points) {
            p.x = next() * model.xmax * 0.8f; // the east fifth lies beyond the points' reach
            p.y = next() * model.ymax;
        }
        model.MaximumDistance = 20.0f;
        model.MaskCellsBeyondMaxDistance(data); // as the model file's reader leaves it
        CMapDrawer(map).SetDefaultAxisRanges(model);
        map.Scale = 5000.0f; // 2 units a metre: 4000 x 3200 units, the image at 2.5 units a pixel
    }

    void Paint(int mode)
    {
        CCairoDC dc = CCairoDC::Image(kWidth, kHeight, 2.5);
        int ex = 0, ey = 0;
        CMapDrawer(map).DrawMap(dc, model, data, mode, 0, 0.0f, nullptr, ex, ey, 0, &first, "m");
        benchmark::DoNotOptimize(dc.Pixel(800, 450));
    }
};

void BM_FlatMap400x320With50000Points(benchmark::State& state)
{
    MapWorld w;
    AgainstReference(
        state, [&] { w.Paint(0); }, [&] { w.Paint(-2); });
}
BENCHMARK(BM_FlatMap400x320With50000Points)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BandedMap400x320With50000Points(benchmark::State& state)
{
    MapWorld w;
    w.map.iMapColorMode = 2;
    AgainstReference(
        state, [&] { w.Paint(0); }, [&] { w.Paint(-2); });
}
BENCHMARK(BM_BandedMap400x320With50000Points)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

class CWindow1600x900 : public IViewWindow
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

// The program as it runs: one document, its view and parts, the grid model of the data-set table
// and the process-wide traveltime record, the map switches as a fresh profile leaves them.
struct Program {
    CVoxtraDoc* doc = new CVoxtraDoc(BenchBlockName()); // all live as the program's do
    CViewParts* parts = new CViewParts(*doc);
    CVoxtraView* view = new CVoxtraView(*doc);
    CWindow1600x900 window;
    std::vector<CSurveyPoint> points;

    Program()
    {
        doc->AttachScene(parts);
        view->SetParts(parts);
        view->SetWindow(&window);
        view->m_bFirstPaintDone = 1;
        CGridModel& model = g_dataSetTable.EnsureGridModel();
        model.Allocate(kColumns, kRows, 4);
        model.DX = model.DY = 5.0f;
        model.DZ = 2.0f;
        model.xmin = 0, model.ymin = 0;
        model.xmax = kColumns * 5.0f, model.ymax = kRows * 5.0f, model.zmin = 92.0f, model.zmax = 100.0f;
        for (int i = 0; i < kColumns; ++i)
            for (int j = 0; j < kRows; ++j)
                for (int k = 0; k < 4; ++k)
                    model.Value(i, j, k) = Field(i, j) + k;
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
        };
        points.resize(50000);
        for (CSurveyPoint& p : points) {
            p.x = next() * model.xmax;
            p.y = next() * model.ymax;
        }
        g_traveltimeData.points = points;
        doc->m_iMode2D = 0;
        CMapDrawer(*doc->m_pMapDrawing).SetDefaultAxisRanges(model);
    }

    // One paint of the window, as the frame's paint hands the view a context over the window.
    void Paint()
    {
        CCairoDC dc = CCairoDC::Image(kWidth, kHeight, GetImagePixelScale());
        view->DrawModel(dc, 0);
        benchmark::DoNotOptimize(dc.Pixel(800, 450));
    }
    void PaintMode(int mode)
    {
        const int kept = doc->m_iMode2D;
        doc->m_iMode2D = mode;
        Paint();
        doc->m_iMode2D = kept;
    }
};

Program& TheProgram()
{
    static Program* program = new Program;
    return *program;
}

void ProgramPaint(benchmark::State& state, int colorMode, bool withPoints)
{
    Program& p = TheProgram();
    p.doc->m_pMapDrawing->iMapColorMode = colorMode;
    if (!withPoints)
        g_traveltimeData.points.clear();
    AgainstReference(
        state, [&] { p.Paint(); }, [&] { p.PaintMode(-2); });
    g_traveltimeData.points = p.points;
    p.doc->m_pMapDrawing->iMapColorMode = 0;
}

void BM_ProgramPaintFlatWith50000Points(benchmark::State& state)
{
    ProgramPaint(state, 0, true);
}
BENCHMARK(BM_ProgramPaintFlatWith50000Points)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_ProgramPaintBandsAndContours(benchmark::State& state)
{
    ProgramPaint(state, 2, false);
}
BENCHMARK(BM_ProgramPaintBandsAndContours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProgramPaintFlat(benchmark::State& state)
{
    ProgramPaint(state, 0, false);
}
BENCHMARK(BM_ProgramPaintFlat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_ProgramSaveDisplayImage(benchmark::State& state)
{
    Program& p = TheProgram();
    g_traveltimeData.points.clear();
    p.Paint(); // the window's paint sets the drawn size the picture takes
    const CommandEntry* save = nullptr;
    for (const CommandEntry& e : PictureExportCommands())
        if (e.id == ID_SAVE_DISPLAY_IMAGE)
            save = &e;
    CScriptedUserInteraction ui;
    CommandContext context{*p.doc, *p.view};
    const std::string path = (std::filesystem::path(g_currentFolder) / "display.png").string();
    const CImagePixels size = DisplayImagePixels(p.view->Display().m_nDrawnWidth,
                                                 p.view->Display().m_nDrawnHeight, GetImagePixelScale());
    CCairoDC same = CCairoDC::Image(size.width, size.height, GetImagePixelScale());
    p.view->DrawModel(same, 1);
    AgainstReference(
        state,
        [&] {
            ui.AnswerFileNext(path);
            save->run(context);
        },
        [&] { benchmark::DoNotOptimize(PngBytes(same).size()); });
    state.counters["messages"] = static_cast<double>(ui.Messages().size());
    g_traveltimeData.points = p.points;
}
BENCHMARK(BM_ProgramSaveDisplayImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

// The store goes to a temporary folder, never the user's own settings.
int main(int argc, char** argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return 2;
    setenv("QUELLION_HOME", tmpl.c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    g_currentFolder = tmpl;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
