// Writes a small model file for the program's start test: 4 x 3 x 2 cells of 200 to 660 m/sec,
// 5 m cells, no georeference. Usage: make_md3_fixture <path> [NX NY NZ [DXY DZ]]; a larger size
// makes the long commands last long enough to be watched. Given cell sizes, the model lies under
// a rolling ground as one made over topography does: the cells above it are missing, the ground
// cell of each column holds 300 m/sec and the speed grows by 25 m/sec a cell below it. A last
// argument "stations" adds a survey line of 27 receivers and 3 sources across the plan near its
// north edge, in the model frame.
// With --georeferenced first the model's corners lie at 35 N, 139 E (UTM zone 54), so the mouse
// position has a latitude and a longitude, and one borehole log at the model's middle names two
// soils.
#include "foundation/contracts/BedrockParameters.h"
#include "foundation/contracts/Camera3D.h"
#include "foundation/contracts/MapDrawing.h"
#include "geo/georef/GeoCornerPoint.h"
#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/GridModelMd3.h"
#include "model/logs/Log.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    const bool georeferenced = argc > 1 && std::string(argv[1]) == "--georeferenced";
    if (georeferenced) {
        --argc;
        ++argv;
    }
    const bool stations = argc > 2 && std::strcmp(argv[argc - 1], "stations") == 0;
    if (stations)
        --argc;
    if (argc != 2 && argc != 5 && argc != 7) {
        std::fprintf(stderr,
                     "usage: make_md3_fixture [--georeferenced] <path> [NX NY NZ [DXY DZ]] [stations]\n");
        return 2;
    }
    const int nx = argc >= 5 ? std::atoi(argv[2]) : 4;
    const int ny = argc >= 5 ? std::atoi(argv[3]) : 3;
    const int nz = argc >= 5 ? std::atoi(argv[4]) : 2;
    if (nx < 1 || ny < 1 || nz < 1 || nx > 4000 || ny > 4000 || nz > 4000) {
        std::fprintf(stderr, "make_md3_fixture: sizes from 1 to 4000\n");
        return 2;
    }
    const bool ground = argc == 7;
    const float dxy = ground ? std::strtof(argv[5], nullptr) : 5.0f;
    const float dz = ground ? std::strtof(argv[6], nullptr) : 5.0f;
    if (!(dxy > 0.0f) || !(dz > 0.0f)) {
        std::fprintf(stderr, "make_md3_fixture: cell sizes above 0\n");
        return 2;
    }
    CGridModel model;
    model.Allocate(nx, ny, nz);
    model.DX = model.DY = dxy;
    model.DZ = dz;
    model.xmax = dxy * float(nx);
    model.ymax = dxy * float(ny);
    model.zmin = -dz * float(nz);
    int v = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            // Between a tenth and a half of the depth, never the top layer.
            const double wave = 0.5 + 0.3 * std::sin(i * 6.0 / nx) * std::cos(j * 5.0 / ny);
            const int top = ground ? std::max(1, static_cast<int>(nz * 0.6 * wave)) : 0;
            for (int k = top; k < nz; ++k)
                model.Value(i, j, k) = ground ? 300.0f + 25.0f * float(k - top)
                                              : 200.0f + 20.0f * float(v++ % 24); // 200 to 660 m/sec
        }
    if (stations) {
        // Near the plan's top edge, where the first screen of the drawing area shows them.
        const float width = model.xmax - model.xmin, y = (model.ymax - model.ymin) * 0.95f;
        for (int n = 0; n < 27; ++n)
            g_traveltimeData.AppendReceiver({width * (0.1f + 0.8f * float(n) / 26.0f), y, 0.0f, 0});
        for (int n = 0; n < 3; ++n)
            g_traveltimeData.AppendSource({width * (0.2f + 0.3f * float(n)), y, 0.0f, 0});
    }
    g_dataSetTable.pGridModel = &model;
    CMapDrawing map;
    COrvandelData3D dataSet;
    if (georeferenced) {
        auto geo = std::make_unique<CGeoReference>();
        geo->kind = CGeoReference::CornersOnly;
        geo->EnsureCornerPoints();
        // About 9 m of longitude and 11 m of latitude a ten-thousandth of a degree.
        const double lat = 35.0, lon = 139.0, dLat = model.ymax / 111000.0, dLon = model.xmax / 91000.0;
        const double corners[4][2] = {
            {lat, lon}, {lat, lon + dLon}, {lat + dLat, lon}, {lat + dLat, lon + dLon}};
        for (int c = 0; c < 4; ++c) {
            geo->corners[static_cast<size_t>(c)]->latitude = corners[c][0];
            geo->corners[static_cast<size_t>(c)]->longitude = corners[c][1];
            geo->zone = LatLonToUtm(*geo->corners[static_cast<size_t>(c)]);
        }
        geo->SetCornerModelPoints(model.xmin, model.xmax, model.ymin, model.ymax, 0);
        dataSet.geoReference = std::move(geo);
        // The log is read by the program's own reader, from a file beside the model.
        const std::string logPath = std::string(argv[1]) + ".log.txt";
        if (FILE* f = std::fopen(logPath.c_str(), "w")) {
            std::fprintf(f, "XY %g %g\nELEVATION 0\n2 CL clay\n%g GR gravel\n", model.xmax / 2,
                         model.ymax / 2, -model.zmin);
            std::fclose(f);
        }
        auto log = std::make_unique<CLog>();
        if (!log->ImportText(logPath)) {
            std::fprintf(stderr, "make_md3_fixture: the borehole log was not read\n");
            return 1;
        }
        std::remove(logPath.c_str());
        model.logs.push_back(std::move(log));
    }
    CCamera3D camera;
    CBedrockParameters bedrock;
    const int saved = SaveGridModelFile(argv[1], g_traveltimeData, map, dataSet, camera, bedrock, 1);
    g_dataSetTable.pGridModel = nullptr;
    return saved == 1 ? 0 : 1;
}
