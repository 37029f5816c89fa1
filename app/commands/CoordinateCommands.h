// The coordinate tools of the view: one point or a whole file of points between
// latitude/longitude and UTM, and the latitude and longitude of the model's corners. Model X/Y to
// latitude and longitude is CGeoReference::LocalXYToLatLong on data set 0's georeference.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>

std::span<const CommandEntry> CoordinateCommands();
