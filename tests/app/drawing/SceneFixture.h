// A small grid model installed as the data-set table's model for the length of a test, and a
// colour scale of 30 levels of 100 from 0; and a fine model under a rolling ground for the tests
// that a scene of several hundred thousand faces is drawn whole.
#pragma once

#include "app/drawing/Scene3D.h"
#include "foundation/contracts/ColorScale.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

class SceneModelTest : public ::testing::Test
{
protected:
    // 3 x 2 x 2 cells of 10 m, x 0..30, y 0..20, z 0 down to -20; layer 0 holds 1000, layer 1
    // 2000.
    void SetUp() override
    {
        m_model = std::make_unique<CGridModel>();
        CGridModel& m = *m_model;
        m.Allocate(3, 2, 2);
        m.DX = m.DY = m.DZ = 10.0f;
        m.xmin = 0, m.xmax = 30, m.ymin = 0, m.ymax = 20, m.zmin = -20, m.zmax = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
                m.Value(i, j, 0) = 1000.0f;
                m.Value(i, j, 1) = 2000.0f;
            }
        m_previous = g_dataSetTable.pGridModel;
        g_dataSetTable.pGridModel = m_model.get();
        scale.SetRange(0.0f, 3000.0f, 30);
        scene.imageWidth = 1000;
        scene.imageHeight = 800;
    }
    void TearDown() override { g_dataSetTable.pGridModel = m_previous; }

    CGridModel& Model() { return *m_model; }
    COLORREF Colour(float value) const { return scale.GetColor(value); }
    // The camera at table entries, as every camera step leaves it.
    void LookFrom(int azimuthIndex, int elevationIndex)
    {
        CCamera3D& camera = scene.Camera();
        camera.azimuthIndex = azimuthIndex;
        camera.elevationIndex = elevationIndex;
        camera.azimuth = static_cast<float>(scene.azimuthTable[azimuthIndex]);
        camera.elevation = static_cast<float>(scene.elevationTable[elevationIndex]);
    }

    CScene3D scene;
    CColorScale scale;

private:
    std::unique_ptr<CGridModel> m_model;
    CGridModel* m_previous = nullptr;
};

// 400 x 300 x 100 cells of 0.5 x 0.5 x 0.3 m, as a model made over topography of 0-200 x 0-150 m
// holds them: above the ground (cell GroundIndex of each column, never the top layer) the cells
// are missing, the ground cell holds 500 and every cell below it 2500. Made once per test suite
// (it takes some 430 MB with its flags) and installed as the data-set table's model.
class FineModelTest : public ::testing::Test
{
protected:
    static constexpr int kNX = 400, kNY = 300, kNZ = 100;
    static constexpr float kGround = 500.0f, kBelow = 2500.0f;

    static int GroundIndex(int i, int j)
    {
        return 22 + static_cast<int>(std::lround(12.0 * std::sin(i / 40.0) + 8.0 * std::cos(j / 25.0)));
    }
    static void SetUpTestSuite()
    {
        s_model = new CGridModel;
        CGridModel& m = *s_model;
        m.Allocate(kNX, kNY, kNZ);
        m.DX = m.DY = 0.5f;
        m.DZ = 0.3f;
        m.xmin = 0, m.xmax = 200, m.ymin = 0, m.ymax = 150, m.zmin = -30, m.zmax = 0;
        for (int i = 0; i < kNX; ++i)
            for (int j = 0; j < kNY; ++j) {
                const int ground = GroundIndex(i, j);
                for (int k = ground; k < kNZ; ++k)
                    m.Value(i, j, k) = k == ground ? kGround : kBelow;
            }
        m.FlagCellsBelowThreshold(0.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_model;
        s_model = nullptr;
    }
    void SetUp() override
    {
        m_previous = g_dataSetTable.pGridModel;
        g_dataSetTable.pGridModel = s_model;
        scale.SetRange(0.0f, 3000.0f, 30);
    }
    void TearDown() override { g_dataSetTable.pGridModel = m_previous; }

    CScene3D scene;
    CColorScale scale;

private:
    static inline CGridModel* s_model = nullptr;
    CGridModel* m_previous = nullptr;
};
