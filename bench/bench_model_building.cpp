// "Create model" as the program runs it: 20 refraction sections in the data-set table, the
// lateral grid of 200 x 160 columns built by "Create topography or 2D data", then 50 levels
// sampled and gridded. The first call (which also sets up the gridder for the grid) is reported
// apart; the reference is one level gridded on the same grid, so the ratio reads as "levels'
// worth of gridding".
#include "foundation/helpers/NumericArrays.h"
#include "foundation/shell/DlgModelSize.h"
#include "foundation/shell/DlgXYOrigin.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "support/ScriptedUserInteraction.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace
{

constexpr float kWidth = 1000.0f, kHeight = 800.0f, kCell = 5.0f;
constexpr int kSections = 20, kColumns = 100, kNodes = 30, kLevels = 50;

float Surface(float x, float y)
{
    return 50.0f + 0.01f * x - 0.005f * y + 3.0f * std::sin(x / 90.0f);
}

// Section s runs along x (even s) or y (odd s) across the area, its columns every few metres,
// nodes 2 m apart downwards, velocities rising with depth and varying along the line.
void MakeSection(COrvandelData3D& set, int s)
{
    const bool alongX = s % 2 == 0;
    const float across =
        (0.05f + 0.9f * static_cast<float>(s / 2) / (kSections / 2 - 1)) * (alongX ? kHeight : kWidth);
    const float length = 0.96f * (alongX ? kWidth : kHeight);
    set.AllocateAll(100, kColumns + 1, kNodes);
    set.dimension = 2;
    set.startDistance = 0.0f;
    set.endDistance = length;
    set.startX = alongX ? 0.02f * kWidth : across;
    set.startY = alongX ? across : 0.02f * kHeight;
    set.endX = alongX ? set.startX + length : across;
    set.endY = alongX ? across : set.startY + length;
    set.gridColumnCount = set.valueColumnCount = kColumns;
    set.layerCount = set.nodesPerColumn = kNodes;
    set.gridNodeX.Assign(kColumns + 1, kNodes);
    set.gridNodeElevation.Assign(kColumns + 1, kNodes);
    set.values.Assign(kColumns, kNodes);
    for (int c = 0; c <= kColumns; ++c) {
        const float d = length * static_cast<float>(c) / kColumns;
        const float x = set.startX + (set.endX - set.startX) * d / length;
        const float y = set.startY + (set.endY - set.startY) * d / length;
        for (int r = 0; r < kNodes; ++r) {
            set.gridNodeX(c, r) = d;
            set.gridNodeElevation(c, r) = Surface(x, y) - 2.0f * static_cast<float>(r);
            if (c < kColumns)
                set.values(c, r) = 300.0f + 40.0f * static_cast<float>(r) + 50.0f * std::sin(d / 70.0f + s);
        }
    }
}

struct Survey {
    std::unique_ptr<CScriptedUserInteraction> ui = std::make_unique<CScriptedUserInteraction>();
    CGridModel model;
    std::vector<CSurveyPoint> topographyPoints;
    std::string folder;

    Survey()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-building-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        std::filesystem::current_path(folder);
        for (int s = 0; s < kSections; ++s)
            MakeSection(*g_dataSetTable.DataSet(s), s);
        g_dataSetTable.count = kSections;
        g_traveltimeData = CTraveltimeData();
        ui->AnswerDialogNext([](CDialogRecord& record) {
            dynamic_cast<CDlgXYOrigin&>(record).edits = {0.0, 0.0, kWidth, kHeight};
            return IDOK;
        });
        ui->AnswerDialogNext([](CDialogRecord& record) {
            auto& size = dynamic_cast<CDlgModelSize&>(record);
            size.edits.DX = size.edits.DY = kCell;
            return IDOK;
        });
        if (model.CreateTopographyOr2DData() != 1 || model.NX != 200 || model.NY != 160)
            std::fprintf(stderr, "topography build failed\n");
        topographyPoints = g_traveltimeData.points;
    }
    ~Survey()
    {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(folder);
    }
    int CreateModel()
    {
        g_traveltimeData.points = topographyPoints;
        g_traveltimeData.framedPointCount = static_cast<int>(topographyPoints.size());
        ui->AnswerDialogNext([](CDialogRecord& record) {
            auto& size = dynamic_cast<CDlgModelSize&>(record);
            size.edits.NZ = kLevels;
            size.edits.DZ = 1.0f;
            return IDOK;
        });
        ui->Clear();
        return model.CreateVelocityModel({}, -1.0e8f, 0, 0.0f);
    }
};

Survey& TheSurvey()
{
    static Survey survey;
    return survey;
}

double g_levelSeconds = 0.0, g_modelSeconds = 0.0;

void ColdCreateModel(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int result = TheSurvey().CreateModel(); // the first call on this grid
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (result != 1)
            state.SkipWithError("Create model refused");
    }
}

void OneLevelReference(benchmark::State& state)
{
    Survey& survey = TheSurvey();
    CGridModel& model = survey.model;
    std::vector<CSurveyPoint> points;
    for (int s = 0; s < kSections; ++s)
        model.SampleDataSetAtDepth(*g_dataSetTable.DataSet(s), 10.0f, 1.0f, points, 1000000, -1.0e8f, 0,
                                   0.0f);
    CMatrix<float> result = AllocMatrix4(1, model.NX, 1, model.NY);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(model.InterpolateLayer(model.NX, model.NY, model.DX, model.DY, result,
                                                        points.data(), static_cast<int>(points.size())));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        g_levelSeconds = seconds;
    }
}

void CreateModel(benchmark::State& state)
{
    Survey& survey = TheSurvey();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int result = survey.CreateModel();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        g_modelSeconds = seconds;
        if (result != 1)
            state.SkipWithError("Create model refused");
    }
    state.counters["levels"] = kLevels;
    state.counters["ratio_to_one_level"] = g_levelSeconds > 0 ? g_modelSeconds / g_levelSeconds : 0.0;
}

BENCHMARK(ColdCreateModel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OneLevelReference)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CreateModel)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
