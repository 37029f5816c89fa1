// The .md3 reader on arbitrary bytes. A refused file (result 0 with a message) leaves the model,
// the traveltime record, the map drawing, the camera and the data set exactly as they were; an
// accepted one holds only counts within the capacities, a cell block of the stated size and a
// finite geometry.
#include "FuzzHome.h"
#include "foundation/contracts/BedrockParameters.h"
#include "foundation/contracts/Camera3D.h"
#include "foundation/contracts/MapDrawing.h"
#include "foundation/helpers/Globals.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/BinaryStream.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = MakeFuzzHome();
    if (!folder.empty()) {
        std::filesystem::current_path(folder);
        g_currentFolder = folder; // the georeference writes its trace there
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScriptedUserInteraction ui;
    static CGridModel model;
    ui.Clear();
    model.Allocate(2, 1, 1);
    model.Value(1, 0, 0) = 7.0f;
    model.logs.clear();
    model.propertyName = "before";
    CTraveltimeData record;
    record.sources = {{1, 2, 3, 0}};
    CMapDrawing map;
    map.Scale = 33.0f;
    COrvandelData3D dataSet;
    CCamera3D camera;
    camera.zoom = 3.0f;
    CBedrockParameters bedrock;

    CBinaryReader file(std::string(reinterpret_cast<const char*>(data), size));
    const int version = model.ReadMd3(file, record, map, dataSet, camera, bedrock, 0.0f);
    const bool refused = version == CGridModel::kMd3Refused && !ui.Messages().empty() &&
                         ui.Messages().back().find("cannot be read") != std::string::npos;
    if (refused || (version == CGridModel::kMd3Refused && !ui.Messages().empty() &&
                    ui.Messages().back().find("newer than") != std::string::npos)) {
        if (model.NX != 2 || model.Value(1, 0, 0) != 7.0f || model.propertyName != "before" ||
            record.SourceCount() != 1 || map.Scale != 33.0f || camera.zoom != 3.0f ||
            dataSet.LineCount() != 0)
            std::abort();
        return 0;
    }
    if (version < -1 || version > CGridModel::kMd3Version || !model.CellsFit() ||
        model.CellCount() !=
            static_cast<size_t>(model.NX) * static_cast<size_t>(model.NY) * static_cast<size_t>(model.NZ) ||
        static_cast<int>(model.logs.size()) > CGridModel::kMaxLogs ||
        record.SourceCount() > CTraveltimeData::kMaxSources ||
        record.ReceiverCount() > CTraveltimeData::kMaxReceivers ||
        record.PickCount() > CTraveltimeData::kMaxPicks ||
        record.PointCount() > CTraveltimeData::kMaxPoints || map.colorScale.n > CColorScale::kMaxLevels ||
        !model.MapFits(model.distanceMap))
        std::abort();
    // A model that was taken has a geometry the views can compute with.
    for (float measure : {model.DX, model.DY, model.DZ, model.xmin, model.ymin, model.zmin, model.xmax,
                          model.ymax, model.zmax})
        if (!std::isfinite(measure))
            std::abort();
    return 0;
}
