// The working memory of the lateral gridding kept from one level of a grid to the next (the
// equations, the solver's set-up and levels, the result), so that a grid's set-up is done for its
// first level only. The process keeps one for each worker of "Create model", which gives each
// worker thread its own for the levels it takes; CGridModel::InterpolateLayer uses the first.
// The grid model frees them all when it is released. One object serves one thread at a time.
#pragma once

#include "model/gridding/GridInterpolation.h"
#include "model/gridding/SparseNormalSolver.h"

#include <vector>

class CSurveyPoint;
class CWorkerTeam;

struct LayerGridding {
    CSparseNormalSolver solver;
    CGridInterpolation gridder;
    std::vector<float> values; // the last result, nx rows of ny values
};

// Grids the points (x, y from the grid origin, z the value) onto the centres of an nx x ny grid
// with the given weights, into layer.values; 0, or -2 with layer.values untouched. Points without
// a position, missing values (-1e8 and below -10000) and infinite values are left out. Another
// grid than the last frees the old grid's memory before the new one's is taken. A team, when
// given, helps with the solve's sweeps; the result is the same to the bit without it.
int GridLayerPoints(LayerGridding& layer, int nx, int ny, float dx, float dy, float alpha, float pm1,
                    float pm2, const CSurveyPoint* points, int pointCount, CWorkerTeam* team = nullptr);

// The working memory one level's gridding on an nx x ny grid takes (the gridder, its solver and
// the result), and what the process's own hold now.
double LayerGriddingBytes(int nx, int ny);
double HeldLayerGriddingBytes();

// The process's own for `count` workers (at least one), made at their first use; the kept ones
// beyond the count are freed. Called on one thread, never while a worker grids.
std::vector<LayerGridding*> ProcessLayerGriddings(unsigned count);
// The first of them.
LayerGridding& ProcessLayerGridding();
void ReleaseLayerGridding() noexcept;
