// The File menu's model files: the .md3 model file, the standard XML model file, the plain text
// model file, the AVS UCD file, the headerless "velocity.dat", and the display threshold. None of
// them changes the document's path or recent files; an open names its file in the title and
// makes Save ask for a name (CVoxtraDoc::ModelReadFrom).
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>
#include <string>

class CGridModel;

// Shared update rules of the commands over the grid: a lateral grid (NX and NY at least 1), and
// a grid with cells (NX, NY and NZ at least 1).
bool OnUpdateGridCommands(const CGridModel* model);
bool OnUpdateModelCells(const CGridModel* model);
// The UCD files place the model through data set 0's georeference: both exports need it.
bool OnUpdateUcdExports();
// What a UCD export says when it was reached without that georeference.
extern const char* const kUcdNeedsGeoReference;

// Writes every cell as a little-endian float32, x fastest, then y, then depth from the top, in
// one write. False when the file could not be written whole.
bool WriteNoHeaderFile(const CGridModel& model, const std::string& path);

// After the document took a model read from a file (`cells` its cell count): the view's slice on
// the model's stored level, a fresh 3D picture, and a repaint when the model has cells.
void AfterModelLoad(CommandContext& context, int cells);

void OnOpenGridModel(CommandContext& context);
void OnSaveGridModel(CommandContext& context);
void OnOpenGridModelXml(CommandContext& context);
void OnSaveGridModelXml(CommandContext& context);
void OnSaveTextFormat(CommandContext& context);
void OnOpenTextFormat(CommandContext& context);
void OnSaveModelUcd(CommandContext& context);
void OnSaveNoHeaderFile(CommandContext& context);
void OnDefaultValue(CommandContext& context);

std::span<const CommandEntry> ModelFileCommands();
