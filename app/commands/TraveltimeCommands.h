// The traveltime commands: the obs file, the calculated traveltimes of an outside calculation,
// the traveltime section files of the sibling refraction program and the aft file of cell values.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>
#include <string>

std::span<const CommandEntry> TraveltimeCommands();

// "Read and save orvandel file" after its file dialog: writes the calculated times of the picks
// of `lineNumber` into the section read from `sectionPath`. The number of picks matched; -1 when
// the section could not be read.
int WriteCalculatedTimesToSection(const std::string& sectionPath, int lineNumber);
