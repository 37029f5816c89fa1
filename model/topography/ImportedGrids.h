// Grids read from outside files into the grid model: a surface that is already a regular grid
// of points (text, one "y x elevation" point a line) and the cell values of a whole model (an
// aft file, read by CGridModel::ReadAftFile).
#pragma once

#include "model/GridModel.h"

class CTopographyBuffer;

// Asks for the file and makes its regular grid the model's lateral grid and surface: the
// distinct x and y positions (values 1.0 or more apart, at most kMaxGridPositions each) give
// the origin (written to xOrigin and yOrigin, which the view passes as the model's xmin and
// ymin), the counts and the cell sizes. Reads at most the buffer's capacity of points. Returns
// NX * NY; a cancelled, unreadable or unusable file leaves the model unchanged. The progress
// counts the grid's columns as its levels, the last before the closing message.
int ReadGriddedTopography(CGridModel& model, float& xOrigin, float& yOrigin,
                          const CGridModel::Progress& progress, CTopographyBuffer& buffer);

inline constexpr int kMaxGridPositions = 500;
