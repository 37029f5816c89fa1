// The .md3 model file on the program's own path: the document's File Save and File Open of a
// 200 x 160 x 50 model with a surface, 1,000,000 picks and a few thousand survey points, with the
// document, view and global records made as the program makes them. Each save writes a file of
// its own name and the open reads that file back into the program's model. Reference, in the same
// run and pair by pair: `cp` of a file of the same bytes followed by `fsync` of the copy. The
// first (cold) pair is reported apart; warm figures are medians of the later pairs.
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchDocument.h"
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace
{

struct Program;
Program& TheProgram();

constexpr int kNX = 200, kNY = 160, kNZ = 50, kPicks = 1000000, kReceivers = 5000, kSources = 200;

struct Program {
    CScriptedUserInteraction ui;
    CVoxtraDoc doc{BenchBlockName()};
    CVoxtraView view{doc};
    std::string folder;
    std::string reference; // a file of the bytes a save writes, for the copy reference
    int files = 0;
    std::string path;

    Program()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-md3-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        std::filesystem::current_path(folder);
        CGridModel& model = Model();
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(300.0f, 3000.0f), x(0.0f, 1000.0f), y(0.0f, 800.0f);
        model.DX = model.DY = 5.0f;
        model.DZ = 1.0f;
        model.Allocate(kNX, kNY, kNZ);
        model.modelNX = kNX, model.modelNY = kNY, model.modelNZ = kNZ;
        for (size_t c = 0; c < model.CellCount(); ++c)
            model.Values()[c] = value(random);
        model.surfaceMap.Allocate(kNX, kNY, 0.0f);
        for (int i = 0; i < kNX; ++i)
            for (int j = 0; j < kNY; ++j)
                model.surfaceMap(i, j) = 100.0f - 0.01f * i - 0.02f * j;
        model.topographyPointCount = kNX * kNY;
        model.xmax = 1000.0f, model.ymax = 800.0f, model.zmax = 100.0f, model.zmin = 50.0f;
        model.MaximumDistance = 1.0e9f;
        CTraveltimeData& data = g_traveltimeData;
        for (int n = 0; n < kSources; ++n)
            data.AppendSource({x(random), y(random), 100.0f, 0});
        for (int n = 0; n < kReceivers; ++n) {
            data.AppendReceiver({x(random), y(random), 100.0f, 0});
            data.AppendPoint({x(random), y(random), 100.0f, 0});
        }
        data.picks.resize(kPicks);
        for (int n = 0; n < kPicks; ++n)
            data.picks[static_cast<size_t>(n)] = {n % kSources, n % kReceivers, 0.01f * (n % 97), 1, 0, n,
                                                  -1.0f};
        // The reference's input: the same bytes, written once before any pair is timed.
        reference = folder + "/reference.md3";
        if (!doc.WriteModelFile(reference))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(TheProgram().folder, ec);
        });
    }
    static CGridModel& Model() { return *g_dataSetTable.pGridModel; }

    // A new file name for the next pair; the last pair's file goes.
    void NextPath()
    {
        if (!path.empty())
            std::filesystem::remove(path);
        path = folder + "/model" + std::to_string(files++) + ".md3";
    }
    const std::string& Path() const { return path; }
    void Save(const std::string& path)
    {
        if (!doc.SaveFile(path))
            std::abort();
    }
    void Open(const std::string& path)
    {
        if (!doc.OpenFile(path))
            std::abort();
        ui.Clear();
    }
    // `cp` and `fsync` of the copy.
    void CopyAndSync()
    {
        const std::string copy = folder + "/copy.md3";
        std::filesystem::copy_file(reference, copy, std::filesystem::copy_options::overwrite_existing);
        const int fd = open(copy.c_str(), O_WRONLY);
        if (fd < 0 || fsync(fd) != 0)
            std::abort();
        close(fd);
    }
};

Program& TheProgram()
{
    static Program* p = new Program; // lives as the program's document does
    return *p;
}

void BM_SaveAndOpen(benchmark::State& state)
{
    Program& p = TheProgram();
    AgainstReference(
        state,
        [&] {
            p.Save(p.Path());
            p.Open(p.Path());
        },
        [&] { p.CopyAndSync(); }, [&] { p.NextPath(); });
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(p.reference));
}

void BM_Save(benchmark::State& state)
{
    Program& p = TheProgram();
    AgainstReference(
        state, [&] { p.Save(p.Path()); }, [&] { p.CopyAndSync(); }, [&] { p.NextPath(); });
}

void BM_Open(benchmark::State& state)
{
    Program& p = TheProgram();
    // Each open reads a file saved just before, as after a save.
    AgainstReference(
        state, [&] { p.Open(p.Path()); }, [&] { p.CopyAndSync(); },
        [&] {
            p.NextPath();
            p.Save(p.Path());
        });
}

// The floors of the two halves: the file's bytes written through the temporary-file path (with
// its sync and rename) and read whole into memory, against the same reference.
void BM_WriteBytesFloor(benchmark::State& state)
{
    Program& p = TheProgram();
    std::string bytes;
    if (!ReadWholeFile(p.reference, bytes))
        std::abort();
    AgainstReference(
        state,
        [&] {
            if (!WriteFileAtomically(p.Path(), bytes))
                std::abort();
        },
        [&] { p.CopyAndSync(); }, [&] { p.NextPath(); });
}

void BM_ReadBytesFloor(benchmark::State& state)
{
    Program& p = TheProgram();
    AgainstReference(
        state,
        [&] {
            CBinaryReader file;
            if (!file.LoadFile(p.reference))
                std::abort();
        },
        [&] { p.CopyAndSync(); });
}

} // namespace

BENCHMARK(BM_SaveAndOpen)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytesFloor)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytesFloor)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
