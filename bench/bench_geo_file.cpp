// The .geo data set: the top-surface search of a 500 m section whose mesh has 8,000 edges (2,000
// quadrilaterals of 5 m x 2 m), trace included, against the scan of every edge at every step
// with the same trace, which the search stands in for; reading and writing a .geo file of 100
// sections of 100 x 20 cells as the document's data set holds them, against reading and writing
// the same bytes alone, and making its bytes in memory against one copy of them; and the start-up
// cost of the document's and the view's data sets with the resident memory they add.
#include "interchange/geofile/StrovikData.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/SettingsStore.h"
#include "platform/TextFile.h"
#include "support/ScriptedUserInteraction.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

std::string g_folder;

double ResidentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The stored mesh of a 500 m section, 40 m deep, with a gently rolling top.
std::string MeshBytes()
{
    CBinaryWriter out;
    CArchive ar(out);
    const int columns = 100, rows = 20;
    ar << int32_t{0} << int32_t{(columns + 1) * (rows + 1)};
    for (int i = 0; i <= columns; ++i)
        for (int k = 0; k <= rows; ++k) {
            const float top = 3.0f * static_cast<float>((i * 7) % 5);
            ar << 5.0f * static_cast<float>(i) << top - 2.0f * static_cast<float>(k) << 1.0f << int32_t{0}
               << int32_t{0};
        }
    ar << int32_t{columns * rows};
    for (int i = 0; i < columns; ++i)
        for (int k = 0; k < rows; ++k) {
            const int32_t n = i * (rows + 1) + k;
            ar << int32_t{4} << int32_t{0} << int32_t{0} << n << n + rows + 1 << n + rows + 2 << n + 1;
        }
    ar << int32_t{0};
    return out.TakeBytes();
}

// GetTopAt at every step with the same trace, the top-surface search as it was first written.
int ScanEveryEdge(const CModel2D& mesh, std::vector<int32_t>& list)
{
    list.clear();
    CTextWriter trace("FindSurfaceScan.txt");
    const int steps = static_cast<int>((mesh.m_xMaximum - mesh.m_xMinimum) / 0.1 + 1);
    for (int c = 0; c < steps; ++c) {
        int a = -1, b = -1;
        const float x = static_cast<float>(mesh.m_xMinimum + 0.1 * c);
        const float h = mesh.GetTopAt(x, &a, &b);
        trace.Printf("%d %f %f %d %d\n", c, static_cast<double>(x), static_cast<double>(h), a, b);
        for (int id : {a, b})
            if (id >= 0) {
                auto at = std::lower_bound(list.begin(), list.end(), id);
                if (at == list.end() || *at != id)
                    list.insert(at, id);
            }
    }
    for (size_t p = 0; p < list.size(); ++p)
        trace.Printf("%d %d %f %f \n", static_cast<int>(p), list[p],
                     static_cast<double>(mesh.m_meshNodes[list[p]].m_x),
                     static_cast<double>(mesh.m_meshNodes[list[p]].m_z));
    trace.Close();
    return static_cast<int>(list.size());
}

void BM_FindTopSurface500mOf8000Edges(benchmark::State& state)
{
    CSection section;
    const std::string bytes = MeshBytes();
    CBinaryReader in(bytes);
    CArchive ar(in);
    section.LoadMesh(ar); // as a .geo section gets its mesh; the search runs once here
    std::vector<int32_t> scanned;
    AgainstReference(
        state, [&] { benchmark::DoNotOptimize(section.FindTopSurface()); },
        [&] { benchmark::DoNotOptimize(ScanEveryEdge(section, scanned)); });
    if (section.m_topSurfaceNodes != scanned)
        state.SkipWithError("the search and the scan differ");
    state.counters["edges"] = 8000;
    state.counters["top_nodes"] = static_cast<double>(scanned.size());
}
BENCHMARK(BM_FindTopSurface500mOf8000Edges)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// The document's data set holding 100 sections of 100 x 20 cells, each with 20 nodes.
void Fill(CStrovikData& data)
{
    data.Allocate(1000, 50, 100);
    data.SetDefaults(100);
    data.m_sectionCount = 100;
    for (int s = 0; s < 100; ++s) {
        CStrovikData::SectionSettings& st = data.Settings(s);
        st.SetGridSize(100, 20, 0);
        for (size_t n = 0; n < st.nodeX.size(); ++n) {
            st.nodeX[n] = static_cast<float>(n / 21) * 5.0f;
            st.nodeZ[n] = -static_cast<float>(n % 21) * 2.0f;
        }
        for (size_t n = 0; n < st.values.size(); ++n)
            st.values[n] = 0.2f + 0.001f * static_cast<float>(n % 1000);
        CSection& section = data.Section(s);
        section.SetGridSize(100, 20);
        section.m_nodes.resize(20);
    }
}

void BM_WriteGeoFileOf100Sections(benchmark::State& state)
{
    CStrovikData data;
    Fill(data);
    const std::string path = g_folder + "/write.geo", reference = g_folder + "/write-reference.geo";
    CBinaryWriter out;
    CArchive ar(out);
    data.WriteGeoStream(ar);
    const std::string bytes = out.TakeBytes();
    AgainstReference(
        state, [&] { benchmark::DoNotOptimize(data.WriteGeoFile(path)); },
        [&] { benchmark::DoNotOptimize(WriteFileAtomically(reference, bytes)); });
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WriteGeoFileOf100Sections)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// The file's bytes made in memory, without the disk, against writing the same bytes into a
// buffer in one call.
void BM_WriteGeoStreamOf100SectionsInMemory(benchmark::State& state)
{
    CStrovikData data;
    Fill(data);
    std::string bytes;
    AgainstReference(
        state,
        [&] {
            CBinaryWriter out;
            CArchive ar(out);
            data.WriteGeoStream(ar);
            bytes = out.TakeBytes();
        },
        [&] {
            CBinaryWriter out;
            out.WriteBytes(bytes);
            benchmark::DoNotOptimize(out.Size());
        });
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WriteGeoStreamOf100SectionsInMemory)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

void BM_ReadGeoFileOf100Sections(benchmark::State& state)
{
    const std::string path = g_folder + "/read.geo";
    {
        CStrovikData written;
        Fill(written);
        written.WriteGeoFile(path);
    }
    CStrovikData data;
    data.Allocate(1000, 50, 100);
    data.SetDefaults(100);
    std::vector<float> xMax(100), xMin(100), zMax(100), zMin(100);
    int result = 0;
    AgainstReference(
        state,
        [&] {
            data.m_sectionCount = 0;
            result = data.ReadGeoFile(path, 0, xMax, xMin, zMax, zMin);
        },
        [&] {
            std::string bytes;
            benchmark::DoNotOptimize(ReadWholeFile(path, bytes));
        });
    if (result != CStrovikData::kRead || data.m_sectionCount != 100)
        state.SkipWithError("the file did not read");
}
BENCHMARK(BM_ReadGeoFileOf100Sections)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// The two data sets as the document and the view make them at start-up.
void BM_DataSetsAtStartup(benchmark::State& state)
{
    for (auto _ : state) {
        const double before = ResidentBytes();
        auto document = std::make_unique<CStrovikData>();
        document->Allocate(1000, 50, 100);
        document->SetDefaults(100);
        const double afterDocument = ResidentBytes();
        auto view = std::make_unique<CStrovikData>();
        view->Allocate(7000, 501, 10);
        view->SetDefaults(10);
        state.counters["document_resident_added_MB"] = (afterDocument - before) / (1024.0 * 1024.0);
        state.counters["view_resident_added_MB"] = (ResidentBytes() - afterDocument) / (1024.0 * 1024.0);
        // The tables at their capacities, as fixed tables would reserve them.
        state.counters["document_fixed_tables_MB"] = 3.0 * 101 * 1001 * 51 * 4 / (1024.0 * 1024.0);
        state.counters["view_fixed_tables_MB"] = 3.0 * 11 * 7001 * 502 * 4 / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_DataSetsAtStartup)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// The store and the trace files go to a temporary folder, never the user's own.
int main(int argc, char** argv)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return 2;
    g_folder = tmpl;
    setenv("QUELLION_HOME", tmpl.c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(tmpl);
    CScriptedUserInteraction quiet;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
