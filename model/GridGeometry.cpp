/*
 * Checks geometry numbers before a grid is built on them and answers with a phrase for the first
 * problem found, or an empty string. Cell sizes and coordinates pass through one range check,
 * MeasureProblem; the cell count of an extent is rounded and bounded separately.
 */
#include "model/GridGeometry.h"

#include "platform/Format.h"

#include <cmath>
#include <limits>

namespace
{

// Judged as the float the model keeps, told as given.
std::string MeasureProblem(const char* what, const char* name, double given)
{
    if (std::isnan(given))
        return Sprintf("the %s %s is not a number", what, name);
    // Beyond the float range the value has no float to become.
    const bool fits = std::fabs(given) <= static_cast<double>(std::numeric_limits<float>::max());
    // A value beyond the float range is never cast, as that conversion is undefined. Comparing
    // after the cast lets a typed 1e12 pass: it becomes 999999995904, exactly the float limit,
    // which the double itself exceeds.
    if (!fits || !(std::fabs(static_cast<float>(given)) <= kMaxGridMeasure))
        return Sprintf("the %s %s (%g) is beyond %g", what, name, given,
                       static_cast<double>(kMaxGridMeasure));
    return {};
}

} // namespace

std::string CoordinateProblem(const char* name, double value)
{
    return MeasureProblem("coordinate", name, value);
}

std::string GridGeometryProblem(const CGridGeometry& g)
{
    const struct {
        const char* name;
        float size;
        int32_t count;
    } cells[] = {{"DX", g.dx, g.nx}, {"DY", g.dy, g.ny}, {"DZ", g.dz, g.nz}};
    for (const auto& c : cells) {
        if (std::string problem = MeasureProblem("cell size", c.name, c.size); !problem.empty())
            return problem;
        if (c.size < 0.0f)
            return Sprintf("the cell size %s is negative (%g)", c.name, static_cast<double>(c.size));
        // Size 0 passes only where the dimension has no cells, so an all-zero geometry is
        // accepted.
        if (c.size == 0.0f && c.count > 0)
            return Sprintf("the cell size %s is 0, but cells need a positive size", c.name);
    }
    const struct {
        const char* name;
        float value;
    } extent[] = {{"x min", g.xmin}, {"y min", g.ymin}, {"z min", g.zmin},
                  {"x max", g.xmax}, {"y max", g.ymax}, {"z max", g.zmax}};
    for (const auto& e : extent)
        if (std::string problem = CoordinateProblem(e.name, e.value); !problem.empty())
            return problem;
    return {};
}

std::string CellsAcrossProblem(const char* axis, double extent, float size, int32_t& count)
{
    count = 0;
    const double n = size > 0.0f ? std::floor(extent / size + 0.5) : 0.0;
    // Written as a negation so that NaN ends here too, with count 0. At size 2.5 an extent of 1.2
    // gives floor(0.98) = 0 cells, and 1.25 gives 1.
    if (!(n >= 1.0))
        return {};
    if (n > kMaxCellsAcross)
        return Sprintf("there are %.0f cells along %s, more than %d", n, axis, kMaxCellsAcross);
    count = static_cast<int32_t>(n);
    return {};
}
