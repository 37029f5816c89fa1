// The interpretation and slice commands on the 200 x 160 x 50 "Refraction model" with 50,000
// survey points: the layer-boundary pick with its trace (threshold by value, and from 10,000
// optional points imported in the dialog, also on a 400 x 320 x 50 model of the same layers
// opened from its .md3 file), the slice text and snapshot of a plan slice under the
// distance mask, and sampling the model at 100,000 points of a file, each through its command and
// against one pass over the cells (the extract against reading its input whole) in the same run.
// The first (cold) call is reported apart.
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/ModelEditingCommands.h"
#include "app/commands/SliceExportCommands.h"
#include "app/dialogs/DlgEquiVelocityDepth.h"
#include "foundation/helpers/Globals.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchDocument.h"
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

struct Program {
    CScriptedUserInteraction ui;
    CVoxtraDoc doc{BenchBlockName()};
    CVoxtraView view{doc};
    CommandContext context{doc, view};
    std::string folder;
    Program()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-model-editing-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        std::filesystem::current_path(folder);
        g_currentFolder = folder;
        UseRefractionModel();
        std::mt19937 random(3);
        std::uniform_real_distribution<float> x(Model().xmin, Model().xmax), y(Model().ymin, Model().ymax),
            z(Model().zmin, Model().zmax);
        for (int n = 0; n < 50000; ++n)
            g_traveltimeData.AppendPoint({x(random), y(random), 50.0f, 0});
        std::ofstream optional(Path("optional.txt"));
        for (int n = 0; n < 10000; ++n)
            optional << x(random) << ' ' << y(random) << ' ' << 0.5f + 0.0125f * float(n % 200) << '\n';
        std::ofstream points(Path("points.txt"));
        for (int n = 0; n < 100000; ++n)
            points << x(random) << ' ' << y(random) << ' ' << z(random) << " p" << n << '\n';
    }
    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }
    std::string Path(const char* name) const { return folder + "/" + name; }
    static void UseRefractionModel()
    {
        Model().GenerateRefractionModel();
        Model().MaximumDistance = 20.0f;
        // The generator leaves the extents to the model file; its cells are in km/s.
        Model().xmin = 0.0f, Model().xmax = Model().DX * float(Model().NX);
        Model().ymin = 0.0f, Model().ymax = Model().DY * float(Model().NY);
        Model().zmax = 0.0f, Model().zmin = -Model().DZ * float(Model().NZ);
    }
    // 400 x 320 x 50 cells of the refraction model's layers under a cone of the same slope over
    // the same plan (cells of 0.5 m), saved and opened again through the document as a user has
    // it; the survey points stay those of the record.
    void UseLargeModel()
    {
        constexpr int nx = 400, ny = 320, nz = 50;
        CGridModel& model = Model();
        model.Allocate(nx, ny, nz);
        model.NX = model.modelNX = nx;
        model.NY = model.modelNY = ny;
        model.NZ = model.modelNZ = nz;
        model.cellSize = model.DX = model.DY = 0.5f;
        model.DZ = 1.0f;
        model.surfaceMap.Allocate(nx, ny, 0.0f);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                model.surfaceMap(i, j) =
                    static_cast<float>(0.25 * std::hypot(0.5 * i - 100.0, 0.5 * j - 80.0));
        model.topographyPointCount = nx * ny;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                for (int k = 0; k < nz; ++k) {
                    const float w = static_cast<float>(k) * model.DZ, s = model.surfaceMap(i, j);
                    const float b = i < j ? 10.0f : 20.0f;
                    model.Values()[(static_cast<size_t>(i) * ny + j) * nz + k] = w < s          ? 1.0e-4f
                                                                                 : w < s + 3.0f ? 0.3f
                                                                                 : w < s + b    ? 1.0f
                                                                                                : 3.0f;
                }
        model.MaximumDistance = 20.0f;
        model.xmin = 0.0f, model.xmax = 200.0f, model.ymin = 0.0f, model.ymax = 160.0f;
        model.zmax = 0.0f, model.zmin = -static_cast<float>(nz);
        const std::string path = Path("large.md3");
        if (!doc.SaveFile(path) || !doc.OpenFile(path) || Model().NX != nx)
            std::abort();
        ui.Clear();
    }
};

Program& TheProgram()
{
    static Program* p = new Program;
    return *p;
}

void OnePass()
{
    const CGridModel& model = TheProgram().Model();
    double sum = 0.0;
    const float* v = model.Values();
    for (size_t n = 0; n < model.CellCount(); ++n)
        sum += v[n];
    benchmark::DoNotOptimize(sum);
}

void Pick(benchmark::State& state, bool optional)
{
    Program& p = TheProgram();
    AgainstReference(
        state,
        [&] {
            if (optional)
                p.ui.AnswerFileNext(p.Path("optional.txt"));
            p.ui.AnswerDialogNext([optional](CDialogRecord& record) {
                auto& dialog = dynamic_cast<CDlgEquiVelocityDepth&>(record);
                if (optional)
                    dialog.OnCommand(CDlgEquiVelocityDepth::IDC_IMPORT_OPTIONAL_DATA);
                dialog.edits.value = 2.0f;
                dialog.edits.maximum = 3.0f;
                dialog.edits.useOptionalData = optional ? 1 : 0;
                return IDOK;
            });
            OnGetLayerBoundary(p.context);
        },
        OnePass);
}

void BM_GetLayerBoundary(benchmark::State& state)
{
    Pick(state, false);
}
BENCHMARK(BM_GetLayerBoundary)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GetLayerBoundaryOptionalPoints(benchmark::State& state)
{
    Pick(state, true);
}
BENCHMARK(BM_GetLayerBoundaryOptionalPoints)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GetLayerBoundaryOptionalPoints400x320(benchmark::State& state)
{
    Program& p = TheProgram();
    p.UseLargeModel();
    Pick(state, true);
    Program::UseRefractionModel(); // the other commands run on the refraction model
}
BENCHMARK(BM_GetLayerBoundaryOptionalPoints400x320)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_SaveSliceTextPlan(benchmark::State& state)
{
    Program& p = TheProgram();
    p.doc.m_iMode2D = PlanSlice;
    p.view.Display().m_nSlice = 10;
    AgainstReference(
        state,
        [&] {
            p.ui.AnswerFileNext(p.Path("slice.txt"));
            p.ui.AnswerDialogNext([](CDialogRecord&) { return IDOK; });
            OnSaveSliceText(p.context);
        },
        OnePass);
}
BENCHMARK(BM_SaveSliceTextPlan)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SaveSliceSnapshotPlan(benchmark::State& state)
{
    Program& p = TheProgram();
    p.doc.m_iMode2D = PlanSlice;
    p.view.Display().m_nSlice = 10;
    // The writer reports on the standard output.
    std::fflush(stdout);
    AgainstReference(
        state,
        [&] {
            p.ui.AnswerFileNext(p.Path("slice.snp"));
            OnSaveSliceSnapshot(p.context);
        },
        OnePass);
}
BENCHMARK(BM_SaveSliceSnapshotPlan)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ExtractDataAtFile(benchmark::State& state)
{
    Program& p = TheProgram();
    const std::string input = p.Path("points.txt");
    AgainstReference(
        state,
        [&] {
            p.ui.AnswerFileNext(input);
            OnExtractDataAtFile(p.context);
        },
        [&] {
            std::ifstream in(input, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            benchmark::DoNotOptimize(s.str().size());
        });
    p.ui.Clear();
}
BENCHMARK(BM_ExtractDataAtFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
