// Writes a small model file for the program's start test: 4 x 3 x 2 cells of 200 to 660 m/sec,
// 5 m cells, no georeference. Usage: make_md3_fixture <path> [NX NY NZ]; a larger size makes the
// long commands last long enough to be watched.
#include "foundation/shell/BedrockParameters.h"
#include "foundation/shell/Camera3D.h"
#include "foundation/shell/MapDrawing.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/GridModelMd3.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: make_md3_fixture <path> [NX NY NZ]\n");
        return 2;
    }
    const int nx = argc == 5 ? std::atoi(argv[2]) : 4;
    const int ny = argc == 5 ? std::atoi(argv[3]) : 3;
    const int nz = argc == 5 ? std::atoi(argv[4]) : 2;
    if (nx < 1 || ny < 1 || nz < 1 || nx > 4000 || ny > 4000 || nz > 4000) {
        std::fprintf(stderr, "make_md3_fixture: sizes from 1 to 4000\n");
        return 2;
    }
    CGridModel model;
    model.Allocate(nx, ny, nz);
    model.DX = model.DY = model.DZ = 5.0f;
    model.xmax = 5.0f * float(nx);
    model.ymax = 5.0f * float(ny);
    model.zmin = -5.0f * float(nz);
    int v = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                model.Value(i, j, k) = 200.0f + 20.0f * float(v++ % 24); // 200 to 660 m/sec
    g_dataSetTable.pGridModel = &model;
    CMapDrawing map;
    COrvandelData3D dataSet;
    CCamera3D camera;
    CBedrockParameters bedrock;
    const int saved = SaveGridModelFile(argv[1], g_traveltimeData, map, dataSet, camera, bedrock, 1);
    g_dataSetTable.pGridModel = nullptr;
    return saved == 1 ? 0 : 1;
}
