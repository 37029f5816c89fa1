// 1,000,000 latitude/longitude points across Japan converted to UTM and to the plane-rectangular
// zone of the nearest origin, the latter one converter for all points and, as the callers of
// CGeoTools do, a new one per point. The plane-rectangular conversion writes its trace lines to
// standard output; here stdout goes to a temporary file (a real file, not /dev/null) and the
// report to stderr, so the cost of the trace is part of what is measured.
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/PlaneRectangular.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr size_t kPoints = 1000000;

struct Point {
    double latitude, longitude;
};

const std::vector<Point>& Points()
{
    static const std::vector<Point> points = [] {
        std::mt19937_64 random(20261215);
        std::uniform_real_distribution<double> latitude(30.0, 45.0);
        std::uniform_real_distribution<double> longitude(128.0, 146.0);
        std::vector<Point> out(kPoints);
        for (Point& p : out)
            p = {latitude(random), longitude(random)};
        return out;
    }();
    return points;
}

// Converts every point once per iteration; `convert` returns a number to keep the work alive.
template <typename Convert> void OverAllPoints(benchmark::State& state, Convert convert)
{
    const std::vector<Point>& points = Points();
    for (auto _ : state) {
        double sum = 0;
        for (const Point& p : points)
            sum += convert(p);
        benchmark::DoNotOptimize(sum);
    }
    FlushPlaneRectangularTrace();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

void BM_LatLonToUtm(benchmark::State& state)
{
    const CGeoTools tools(0);
    OverAllPoints(state, [&](const Point& p) {
        double e = 0, n = 0;
        int zone = 0;
        tools.LatLonToUtm(p.longitude, p.latitude, e, n, zone);
        return e + n + zone;
    });
}

void BM_LatLonToPlaneRectangularNearestZone(benchmark::State& state)
{
    CPlaneRectangular plane;
    OverAllPoints(state, [&](const Point& p) {
        double x = 0, y = 0;
        int zone = 0;
        plane.LatLonToXYNearestZone(p.latitude, p.longitude, zone, x, y);
        return x + y + zone;
    });
}

void BM_GeoToolsLatLonToPlaneRectangular(benchmark::State& state)
{
    const CGeoTools tools(0);
    OverAllPoints(state, [&](const Point& p) {
        double planeY = 0, planeX = 0;
        int zone = 0;
        tools.LatLonToPlaneRectangular(p.longitude, p.latitude, planeY, planeX, zone);
        return planeX + planeY + zone;
    });
}

BENCHMARK(BM_LatLonToUtm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatLonToPlaneRectangularNearestZone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeoToolsLatLonToPlaneRectangular)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string trace =
        (std::filesystem::temp_directory_path() / ("bench_coordinates_trace_" + std::to_string(getpid())))
            .string();
    if (std::freopen(trace.c_str(), "w", stdout) == nullptr) {
        std::cerr << "cannot redirect the trace to " << trace << "\n";
        return 1;
    }
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    FlushPlaneRectangularTrace();
    std::fflush(stdout);
    std::error_code ec;
    std::cerr << "trace written: " << std::filesystem::file_size(trace, ec) / (1024 * 1024) << " MiB\n";
    std::filesystem::remove(trace, ec);
    return 0;
}
