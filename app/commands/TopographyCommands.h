// The topography commands: the surface and lateral grid built from the loaded data sets and
// topography points, tied to geographic coordinates; random and gridded topography files; the
// surface shifted up or down.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>
#include <string>

std::span<const CommandEntry> TopographyCommands();

// Builds the surface from the data sets and points and ties the model to the georeferences of
// data set 0 and the document; sets the axes and the topography display. 1 built, 0 when the
// builder gave up, with the model's extent as it was. Repaints nothing.
int CreateTopography(CVoxtraDoc& doc);

// After the model's origin moved from (fromX, fromY): what is drawn over the grid in its frame
// keeps its ground, the boreholes find their columns again and the axes span the grid.
void FollowModelOrigin(CVoxtraDoc& doc, float fromX, float fromY);
// "Show XY origin ": the origin dialog, and on OK what is drawn over the grid follows. True on OK.
// Repaints nothing.
bool EditModelOrigin(CVoxtraDoc& doc);
