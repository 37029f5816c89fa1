// Saving the program's grid model as an .md3 file (the format: CGridModel::WriteMd3).
#pragma once

#include "platform/AtomicFile.h"

#include <cstdint>
#include <string>

class CBinaryReader;
struct CBedrockParameters;
class CCamera3D;
class CMapDrawing;
class COrvandelData3D;
class CTraveltimeData;

// Writes g_dataSetTable's grid model to `path` through a temporary file that replaces the old
// file only when the whole model was written. 1 saved; 0, with the old file kept, on failure.
int SaveGridModelFile(const std::string& path, const CTraveltimeData& data, const CMapDrawing& map,
                      const COrvandelData3D& dataSet, const CCamera3D& camera,
                      const CBedrockParameters& bedrock, int32_t documentValue);

// Reads an .md3 file into `file` for CGridModel::ReadMd3: its head first, and the rest only when
// the head can give a model (a file without a head must give at least one cell, and no more than
// it holds). 1 read; 0 refused, with the reason told through UI(); -1 when it could not be opened
// or read, with `why` set and nothing told.
int LoadMd3File(const std::string& path, CBinaryReader& file, FileReadResult& why);
