// The model file commands on the 200 x 160 x 50 "Refraction model": text save, text open and
// "velocity.dat", each against writing (or reading) the same number of bytes whole in the same
// run; and the steps "Create model" runs after its build (distance mask over 50,000 points,
// classification, axes, through the command with a builder that does nothing) against one pass
// over the cells. The first (cold) call is reported apart.
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/ModelBuildingCommands.h"
#include "app/commands/ModelFileCommands.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchDocument.h"
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

// Times four model file and model building commands, each paired through AgainstReference with a
// plain piece of work of comparable size. The benchmarks share one Program, built on first use,
// which moves the process into a fresh temporary folder and fills the global grid model and
// traveltime points. Where a command needs a path, the benchmark queues it in the scripted ui just
// before the call. The text save and the text open use the same model.txt, so the state one
// benchmark leaves is what the next one meets.
struct Program {
    // Members are constructed in declaration order: the view needs the document, and the context
    // needs both.
    CScriptedUserInteraction ui;
    CVoxtraDoc doc{BenchBlockName()};
    CVoxtraView view{doc};
    CommandContext context{doc, view};
    std::string folder;
    Program()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-model-file-XXXXXX").string();
        // mkdtemp writes the generated name over the X's, so it must be given the string's own
        // writable buffer.
        folder = mkdtemp(tmpl.data());
        std::filesystem::current_path(folder);
        // This must come before the points are drawn, because their ranges are computed from the
        // model's DX, DY, NX and NY.
        Model().GenerateRefractionModel();
        Model().MaximumDistance = 20.0f;
        // The fixed seed gives the same point cloud on every run with the same library.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> x(0.0f, Model().DX * float(Model().NX)),
            y(0.0f, Model().DY * float(Model().NY));
        for (int n = 0; n < 50000; ++n)
            g_traveltimeData.AppendPoint({x(random), y(random), 50.0f, 0});
    }
    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }
    std::string Path(const char* name) const { return folder + "/" + name; }
};

Program& TheProgram()
{
    // Never deleted, so no destructor runs at exit against globals that may already be gone.
    static Program* p = new Program;
    return *p;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_SaveTextFormat(benchmark::State& state)
{
    Program& p = TheProgram();
    const std::string path = p.Path("model.txt");
    std::string same;
    AgainstReference(
        state,
        [&] {
            p.ui.AnswerFileNext(path);
            OnSaveTextFormat(p.context);
        },
        [&] {
            // Filled once, on the first reference call, and reused afterwards. If the saved file
            // is not there yet, the size falls back to 40 bytes for each of 1,600,000 cells,
            // 64,000,000 bytes.
            if (same.empty())
                same.assign(std::filesystem::exists(path) ? std::filesystem::file_size(path) : 40u * 1600000u,
                            'x');
            WriteFileAtomically(p.Path("same.txt"), same);
        });
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveTextFormat)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_OpenTextFormat(benchmark::State& state)
{
    Program& p = TheProgram();
    const std::string path = p.Path("model.txt");
    // When a filter leaves out the save benchmark, the file is exported here, before any timing.
    if (!std::filesystem::exists(path))
        p.Model().ExportText(path);
    AgainstReference(
        state,
        [&] {
            p.ui.AnswerFileNext(path);
            OnOpenTextFormat(p.context);
        },
        [&] { benchmark::DoNotOptimize(ReadAll(path).size()); });
}
BENCHMARK(BM_OpenTextFormat)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SaveNoHeaderFile(benchmark::State& state)
{
    Program& p = TheProgram();
    // One float per cell: 1,600,000 cells at 4 bytes make 6,400,000 bytes.
    const std::string same(p.Model().CellCount() * sizeof(float), 'x');
    AgainstReference(
        state, [&] { OnSaveNoHeaderFile(p.context); },
        [&] { WriteFileAtomically(p.Path("same.dat"), same); });
}
BENCHMARK(BM_SaveNoHeaderFile)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CreateModelSteps(benchmark::State& state)
{
    Program& p = TheProgram();
    SetModelBuilders({[] { return 1; }, {}});
    g_dataSetTable.count = 0;
    AgainstReference(
        state, [&] { OnCreateModel(p.context); },
        [&] {
            double sum = 0.0;
            const float* v = p.Model().Values();
            for (size_t n = 0; n < p.Model().CellCount(); ++n)
                sum += v[n];
            benchmark::DoNotOptimize(sum);
        });
    // Takes the stub builder out again, so it does not outlast this benchmark.
    SetModelBuilders({});
}
BENCHMARK(BM_CreateModelSteps)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
