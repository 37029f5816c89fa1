// Voxtra's view as the running program has it, for the benchmarks of the 3D display: the
// document, the view, the parts the program installs (the real scene, cache and cell painter)
// and a window of a fixed size, over a 200 x 160 x 50 model with a hollow (inner faces) in the
// data-set table. The default display: the document's map drawing as a fresh profile gives it.
#pragma once

#include "BenchDocument.h"
#include "app/ViewParts.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// The model as the program holds one: made once and never released, like the view's.
inline CGridModel& BenchModel200x160x50()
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
        return m;
    }();
    g_dataSetTable.pGridModel = model;
    return *model;
}

class CBenchWindow : public IViewWindow
{
public:
    CBenchWindow(int width, int height) : m_width(width), m_height(height) {}
    int ClientWidth() const override { return m_width; }
    int ClientHeight() const override { return m_height; }
    void Invalidate() override {}
    int SetTimer(int id, int) override { return id; }
    void KillTimer(int) override {}
    void SetStatusPane(int, const std::string&) override {}
    CRect FrameRect() const override { return {0, 0, m_width, m_height}; }

private:
    int m_width, m_height;
};

// Made once and kept, as the program keeps its own; in 3D, cube mode.
struct CViewProgram {
    CVoxtraDoc* doc;
    CVoxtraView* view;
    CViewParts* parts;
    CBenchWindow window;

    CViewProgram(int width, int height)
        : doc(new CVoxtraDoc(BenchBlockName())), view(nullptr), parts(nullptr), window(width, height)
    {
        BenchModel200x160x50();
        view = new CVoxtraView(*doc);
        // The view's construction made a grid model of its own: the benchmark's takes its place.
        g_dataSetTable.pGridModel = &BenchModel200x160x50();
        parts = new CViewParts(*doc);
        doc->AttachScene(parts);
        view->SetParts(parts);
        view->SetWindow(&window);
        SetTheView(view);
        view->m_bFirstPaintDone = 1;
        view->Display().m_b3D = 1;
    }
    CScene3D& Scene() { return parts->Scene(); }
};

// QUELLION_THREADS while the object lives, then what it was.
class CBenchThreads
{
public:
    explicit CBenchThreads(const char* count)
    {
        const char* previous = std::getenv("QUELLION_THREADS");
        m_had = previous != nullptr;
        if (m_had)
            m_previous = previous;
        if (count)
            setenv("QUELLION_THREADS", count, 1);
        else
            unsetenv("QUELLION_THREADS");
    }
    ~CBenchThreads()
    {
        if (m_had)
            setenv("QUELLION_THREADS", m_previous.c_str(), 1);
        else
            unsetenv("QUELLION_THREADS");
    }

private:
    bool m_had = false;
    std::string m_previous;
};

// Runs the benchmarks with the settings in a temporary folder, never the user's own, and the
// messages answered by a script.
inline int RunBenchmarksWithTemporaryHome(int argc, char** argv, CScriptedUserInteraction** ui = nullptr)
{
    std::string home = (std::filesystem::temp_directory_path() / "quellion-bench-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("QUELLION_HOME", home.c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    CScriptedUserInteraction quiet;
    if (ui)
        *ui = &quiet;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
