// The slice or map the view shows, written for other programs: tab-separated text at the
// model's cells or at the centres of a chosen grid (for surface-gridding programs), an AVS UCD
// file of quadrilaterals with one cell value, and the binary snapshot of the finite-difference
// simulation program Pellion.
//
// The slice is the 2D display mode m (0 plan, 1 Y plane, 2 X plane, 3 equi-depth, -1
// topography, -3 bedrock, -4 average value, -2 survey geometry, which has no cells), the slice
// index s and the threshold t: a cell at or below t is empty. For the modes each writer names,
// a cell is also empty when its column lies farther than the model's MaximumDistance from the
// points of the traveltime record.
//
// Text files are 8-bit with CR LF line ends and numbers in the C locale; coordinates are
// computed in double precision and rounded to single precision. Every writer saves through a
// temporary file: false (0) when nothing was written, an old file then staying as it was; a
// slice index outside the model (for the equi-depth map, a negative one: its levels past NZ are
// air), an unknown mode or a model whose cells are not those of its size writes nothing.
#pragma once

#include <functional>
#include <string>

class CGridModel;
class CTraveltimeData;

// Model x, y (the model's length unit) to latitude and longitude in degrees; false when the point
// cannot be placed.
using LatLonConversion = std::function<bool(double x, double y, double& latitude, double& longitude)>;

// Called by the writers after each slice column with the columns done and their total, so that a
// progress window can follow a large slice.
using ExportProgress = std::function<void(int done, int total)>;

// "x y v" per non-empty cell, column by column, each column from the top row (ymax, or the grid
// top for the vertical planes) down. With a conversion, the plan-type modes write latitude and
// longitude in place of x and y; a point it cannot place writes nothing at all. Distance mask:
// modes 0, -1, 3 and -3.
bool ExportSliceText(const CGridModel& model, const CTraveltimeData& data, int m, int s, float t,
                     const LatLonConversion& toLatLon, const std::string& path,
                     const ExportProgress& progress = {});

// "x y v" at the centres of a grid over the area (x0..x1, y0..y1) in cells of dx x dy, column by
// column from y1 down: the value of the slice cell or map entry holding each point. Points outside
// the model are left out; distance mask: modes 0, -1 and 3. Grid sizes that are not positive
// write nothing.
bool ExportSliceTextOnGrid(const CGridModel& model, const CTraveltimeData& data, int m, int s, float t,
                           float x0, float x1, float y0, float y1, float dx, float dy,
                           const std::string& path, const ExportProgress& progress = {});

// The slice's corners as nodes (coordinates 1: the model georeference's projected plane; 2: the
// plane-rectangular zone of its bottom-left corner, east as x) and its non-empty cells as
// quadrilaterals with their values. 1 when written; 0 without a georeference (or, with
// coordinates 2, without a zone).
int ExportSliceUcd(const CGridModel& model, int m, int s, float t, int coordinates, const std::string& path,
                   const ExportProgress& progress = {});

// A 36-byte header and one record of single-precision values per slice column, empty cells
// holding t itself. Distance mask: modes 0, 3 and -1.
bool ExportSliceSnapshot(const CGridModel& model, const CTraveltimeData& data, int m, int s, float t,
                         const std::string& path);
