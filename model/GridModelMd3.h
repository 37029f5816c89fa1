// Saving the program's grid model as an .md3 file (the format: CGridModel::WriteMd3).
#pragma once

#include <cstdint>
#include <string>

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
