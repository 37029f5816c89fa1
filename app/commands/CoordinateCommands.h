// The coordinate tools of the view: model X/Y to latitude and longitude through the first data
// set's georeference, one point or a whole file of points between latitude/longitude and UTM,
// and the latitude and longitude of the model's corners.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>

// Model x/y (in the model's length unit, feet when unitFlag is 1) to latitude and longitude in
// degrees through data set 0's georeference: 1 when converted; 0, the outputs untouched, without
// a georeference, with corners that are not valid or with a zone outside 1..60. The status bar
// and the section hand-over reach it through this one function.
int LocalXYToLatLong(double x, double y, double& latitude, double& longitude, int unitFlag);

std::span<const CommandEntry> CoordinateCommands();
