// The working memory that CGridModel::InterpolateLayer keeps from one level of a grid to the
// next (the equations, the solver's set-up and levels, the result). Gridding on another grid
// frees it first; the grid model frees it when it is released.
#pragma once

void ReleaseLayerGridding() noexcept;
