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
// builder gave up. Repaints nothing.
int CreateTopography(CVoxtraDoc& doc);
