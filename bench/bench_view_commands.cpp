// The display and navigation commands as the frame runs them, each against a reference measured
// in the same run:
//   IdlePass             every update rule of the two command tables, once each (what the frame
//                        asks at idle time), against the not-built list's rule lookup for the
//                        same ids;
//   CameraStepOnCache    a horizontal angle step after the view's own pre-render of a 200 x 160 x 50
//                        cube (the program's view parts, default display): handler and repaint of a
//                        1600 x 900 window from the cached picture, against the plain copy of it;
//   MaximumDistance      "Set up maximum distance" on a 200 x 160 x 50 model with 50,000 points
//                        (dialog answered, re-mask, reclassify; the points cover half the plan, so the other
//                        half is masked), against one read of all cells.
#include "app/SceneLink.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/DisplayCommands.h"
#include "app/commands/NavigationCommands.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/drawing/CairoDC.h"
#include "app/drawing/Scene3D.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchDocument.h"
#include "BenchTiming.h"
#include "ViewProgram.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

constexpr int kWidth = 1600, kHeight = 900;

CScriptedUserInteraction* g_ui = nullptr;

struct Program {
    CVoxtraDoc* doc = new CVoxtraDoc(BenchBlockName()); // both live as the program's do
    CVoxtraView* view = new CVoxtraView(*doc);
    CScene3D scene;
    CSceneLink link{scene};
    CBenchWindow window{kWidth, kHeight};
    Program()
    {
        doc->AttachScene(&link);
        SetCommandScene(&scene);
        view->SetWindow(&window);
        view->m_bFirstPaintDone = 1;
    }
};

Program& TheProgram()
{
    static Program* program = new Program;
    return *program;
}

void BM_IdlePass(benchmark::State& state)
{
    Program& p = TheProgram();
    CommandContext context{*p.doc, *p.view};
    std::vector<const CommandEntry*> rules;
    for (auto table : {NavigationCommands(), DisplayCommands()})
        for (const CommandEntry& entry : table)
            if (entry.enabled || entry.state)
                rules.push_back(&entry);
    state.counters["rules"] = static_cast<double>(rules.size());
    // Against the frame's finding of the entries alone, which every idle pass does first.
    AgainstReference(
        state,
        [&] {
            for (const CommandEntry* entry : rules)
                benchmark::DoNotOptimize(StateOf(*entry, context));
        },
        [&] {
            for (const CommandEntry* entry : rules)
                benchmark::DoNotOptimize(FindCommand(entry->id));
        });
}
BENCHMARK(BM_IdlePass)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_CameraStepOnCache(benchmark::State& state)
{
    CGridModel* previousModel = g_dataSetTable.pGridModel;
    // The program's own view parts over a 200 x 160 x 50 cube with the default display.
    static CViewProgram* program = new CViewProgram(kWidth, kHeight);
    CViewProgram& p = *program;
    g_dataSetTable.pGridModel = &BenchModel200x160x50();
    SetCommandScene(&p.Scene());
    p.view->PrerenderRotation(); // the pictures of all 60 angles, as the rotation command makes them
    p.view->OnKeyDown(CVoxtraView::VK_ESCAPE);
    CommandContext context{*p.doc, *p.view};
    const CommandEntry* step = FindCommand(ID_HORIZONTAL_ON);
    CCairoDC screen = CCairoDC::Image(kWidth, kHeight, GetImagePixelScale());
    const CCairoDC* picture = p.Scene().CachedImage(screen.DeviceWidth(), screen.DeviceHeight());
    if (!step || !picture) {
        state.SkipWithError("no step command or no pre-rendered picture");
        return;
    }
    AgainstReference(
        state,
        [&] {
            step->run(context);
            p.view->OnDraw(screen);
            benchmark::DoNotOptimize(screen.Pixel(10, 10));
        },
        [&] {
            const int w = static_cast<int>(kWidth * GetImagePixelScale()),
                      h = static_cast<int>(kHeight * GetImagePixelScale());
            screen.StretchBlt(0, 0, w, -h, picture, 0, 0, w, -h, SRCCOPY);
            benchmark::DoNotOptimize(screen.Pixel(10, 10));
        });
    state.counters["pictures"] = static_cast<double>(p.Scene().imageCache.PictureCount());
    // The other benchmarks run on the stand-in program.
    p.parts->ClearImageCache();
    g_dataSetTable.pGridModel = previousModel;
    SetCommandScene(&TheProgram().scene);
}
BENCHMARK(BM_CameraStepOnCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_MaximumDistance(benchmark::State& state)
{
    Program& p = TheProgram();
    CGridModel& model = *g_dataSetTable.pGridModel;
    model.Allocate(200, 160, 50);
    model.modelNX = 200, model.modelNY = 160, model.modelNZ = 50;
    model.DX = model.DY = 5.0f;
    model.DZ = 2.0f;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(100.0f, 900.0f), x(0.0f, 500.0f), y(0.0f, 800.0f);
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 160; ++j)
            for (int k = 0; k < 50; ++k)
                model.Value(i, j, k) = value(rng);
    g_traveltimeData.points.resize(50000);
    for (CSurveyPoint& point : g_traveltimeData.points) {
        point.x = x(rng);
        point.y = y(rng);
        point.flag = 0;
    }
    CommandContext context{*p.doc, *p.view};
    const CommandEntry* command = FindCommand(ID_MAXIMUM_DISTANCE);
    float distance = 20.0f;
    AgainstReference(
        state,
        [&] {
            distance = distance == 20.0f ? 30.0f : 20.0f;
            g_ui->AnswerDialogNext([distance](CDialogRecord& r) {
                static_cast<CDlgFloatInput&>(r).edits.value = distance;
                return IDOK;
            });
            command->run(context);
            benchmark::DoNotOptimize(model.maskedCellCount);
        },
        [&] {
            float sum = 0.0f;
            for (int i = 0; i < 200; ++i)
                for (int j = 0; j < 160; ++j)
                    for (int k = 0; k < 50; ++k)
                        sum += model.Value(i, j, k);
            benchmark::DoNotOptimize(sum);
        });
    state.counters["masked_cells"] = model.maskedCellCount;
    model.Allocate(0, 0, 0);
    g_traveltimeData.points.clear();
}
BENCHMARK(BM_MaximumDistance)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithTemporaryHome(argc, argv, &g_ui);
}
