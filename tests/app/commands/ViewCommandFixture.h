// One document, view and 3D scene for the command tests, with a repaint counter and a picture in
// the scene's cache whose loss shows that a command asked for a new 3D render.
#pragma once

#include "app/ProgramDocument.h"
#include "app/SceneLink.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandEntries.h"
#include "app/commands/CommandRegistry.h"
#include "app/commands/NavigationCommands.h"
#include "app/drawing/Scene3D.h"
#include "foundation/contracts/MapDrawing.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

// The document and view are references to the program's own objects and outlive a test. The
// constructor therefore puts the state it relies on back to known values, and the destructor takes
// out what belongs to the fixture.
class ViewCommandTest : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration, so scene must stay declared before
    // link, which is constructed from it.
    ViewCommandTest() : doc(ProgramDocument()), view(ProgramView()), link(scene), context{doc, view}
    {
        doc.AttachScene(&link);
        SetCommandScene(&scene);
        doc.SetUpdateAllViews([this] { ++repaints; });
        SetGrid(0, 0, 0);
        model().slicePlan = model().sliceXZ = model().sliceYZ = 0;
        model().iUnit = 0;
        g_dataSetTable.count = 0;
        g_traveltimeData.sources.clear();
        g_traveltimeData.receivers.clear();
        g_traveltimeData.picks.clear();
        g_traveltimeData.points.clear();
        doc.m_iMode2D = PlanSlice;
        *doc.m_pMapDrawing = CMapDrawing{};
        view.Display().m_b3D = 0;
        view.Display().m_nSlice = 0;
        view.Display().m_fNullValue = -1.0e8f;
        view.Display().m_bRedraw3D = 0;
        FillCache();
    }
    ~ViewCommandTest() override
    {
        // The scene, the link and the lambda that captures this fixture end with it, so they must
        // be detached while they still exist.
        SetCommandScene(nullptr);
        doc.AttachScene(nullptr);
        doc.SetUpdateAllViews({});
        g_dataSetTable.count = 0;
        SetGrid(0, 0, 0);
    }

    static CGridModel& model() { return *g_dataSetTable.pGridModel; }
    static void SetGrid(int nx, int ny, int nz)
    {
        // Sets the counts and their model twins together but allocates no cells; a test that reads
        // cell values has to provide them.
        CGridModel& m = model();
        m.NX = m.modelNX = nx;
        m.NY = m.modelNY = ny;
        m.NZ = m.modelNZ = nz;
    }

    void Run(int id)
    {
        const CommandEntry* entry = FindCommand(id);
        // Returns from Run on an unknown id, so the null entry is not used.
        ASSERT_NE(entry, nullptr) << id;
        entry->run(context);
    }
    CommandState State(int id)
    {
        const CommandEntry* entry = FindCommand(id);
        // A fatal check cannot be used in a function that returns a value, so an unknown id is
        // reported and a default state is returned.
        EXPECT_NE(entry, nullptr) << id;
        return entry ? StateOf(*entry, context) : CommandState{};
    }

    void FillCache()
    {
        // The size must be the 4 x 4 that Redrawn asks the cache for.
        CCairoDC image = CCairoDC::Image(4, 4, 1.0);
        scene.StoreImage(std::move(image));
        view.Display().m_bRedraw3D = 0;
    }
    // The picture stored by FillCache is gone and the view renders anew.
    bool Redrawn() { return scene.CachedImage(4, 4) == nullptr && view.Display().m_bRedraw3D == 1; }

    CScriptedUserInteraction ui;
    CVoxtraDoc& doc;
    CVoxtraView& view;
    CScene3D scene;
    CSceneLink link;
    CommandContext context;
    int repaints = 0;
};
