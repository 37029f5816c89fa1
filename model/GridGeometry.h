// The geometry a stored grid model may have, one rule for every reader of a model file: cell
// sizes and extents are finite numbers no larger than kMaxGridMeasure (so that sums and products
// of them with the dimensions stay finite in float), a cell size is never negative, and one is
// positive along every dimension that holds cells. A file outside the rule is damaged: nothing a
// view computes from it would be a number.
#pragma once

#include <cstdint>
#include <string>

inline constexpr float kMaxGridMeasure = 1.0e12f;
// The most cells a grid that is built here may have along x or y.
inline constexpr int32_t kMaxCellsAcross = 99999;

struct CGridGeometry {
    int32_t nx = 0, ny = 0, nz = 0;
    float dx = 0, dy = 0, dz = 0;
    float xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
};

// Empty when the geometry keeps the rule, else why not, as a phrase: "the cell size DX is 0, but
// cells need a positive size".
std::string GridGeometryProblem(const CGridGeometry& geometry);

// Empty when a coordinate given in double (as typed) becomes a float the rule above keeps, else
// why not, naming the value as given: "the coordinate x min (-1e+308) is beyond 1e+12".
std::string CoordinateProblem(const char* name, double value);

// The cells a grid that is built here has across `extent` at cells of `size`, truncate(extent /
// size + 0.5), into `count` (0 when the size gives none); empty unless that is more than
// kMaxCellsAcross, else why the grid is too large, naming the axis: "there are 100000 cells
// along x, more than 99999". Count 0 then.
std::string CellsAcrossProblem(const char* axis, double extent, float size, int32_t& count);
