// The section data set imports: one dispersion-curve file (.pvs) appended, or several replacing
// the loaded data sets with the choice of geographic placement.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>
#include <string>
#include <vector>

std::span<const CommandEntry> SectionImportCommands();

// The appending import after its file dialog. False, with a message and no slot taken, when the
// table is full, the file cannot be read or it is a section whose stations cannot be placed or do
// not fit the traveltime record; such a section leaves the model's origin where it was.
bool ImportDispersionCurveFile(CVoxtraDoc& doc, const std::string& path);
// The replacing import of `paths`: files the reader refuses are named and skipped, and the table
// stops at its capacity with a message. The number of data sets loaded; with none read the data
// sets, the traveltime record and the model's extents stay as they were.
int ImportDispersionCurveFiles(CVoxtraDoc& doc, const std::vector<std::string>& paths);
