// Writes a small model file for the program's start test: 4 x 3 x 2 cells of 200 to 660 m/sec,
// 5 m cells, no georeference. Usage: make_md3_fixture <path>.
#include "foundation/shell/BedrockParameters.h"
#include "foundation/shell/Camera3D.h"
#include "foundation/shell/MapDrawing.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/GridModelMd3.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_md3_fixture <path>\n");
        return 2;
    }
    CGridModel model;
    model.Allocate(4, 3, 2);
    model.DX = model.DY = model.DZ = 5.0f;
    model.xmax = 20.0f;
    model.ymax = 15.0f;
    model.zmin = -10.0f;
    int v = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                model.Value(i, j, k) = 200.0f + 20.0f * float(v++);
    g_dataSetTable.pGridModel = &model;
    CMapDrawing map;
    COrvandelData3D dataSet;
    CCamera3D camera;
    CBedrockParameters bedrock;
    const int saved = SaveGridModelFile(argv[1], g_traveltimeData, map, dataSet, camera, bedrock, 1);
    g_dataSetTable.pGridModel = nullptr;
    return saved == 1 ? 0 : 1;
}
