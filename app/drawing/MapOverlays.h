// What the 2D map draws on top of or beside its cells on a plan: the cell outlines, the waypoint
// path picked for a section, the site names of the survey lines. Positions in logical units
// (0.1 mm, y up) from the origin (ox, oy) of the axis frame, u and v logical units per metre and
// the model's offsets inside the frame (offH, offV, metres).
#pragma once

#include "foundation/contracts/QuellionDC.h"

class CGridModel;
class CMapDrawing;
class COrvandelData3D;

// A model point (x, y) on a plan: page x, and py, its distance below the page top (drawn at -py).
// The plan's vertical span is ymax - ymin in mode -2 and NY DY otherwise.
CPoint PlacePlanPoint(const CGridModel& model, int mode, int ox, int oy, float u, float v, double offH,
                      double offV, double x, double y);

// The closed outline of every cell with a black pen of the map drawing's grid-line width.
void DrawCellGridLines(CQuellionDC& dc, float dh, float dv, int columns, int rows, int ox, int oy,
                       double offH, double offV, const CMapDrawing& map, float u, float v);
// A yellow dot at each of the model's waypoints and, from the second on, a segment from the one
// before with an arrow head pointing at it. Returns 1.
int DrawWaypointPath(CQuellionDC& dc, int mode, const CGridModel& model, int ox, int oy, float u, float v,
                     double offH, double offV);
// A grey dot and the site name at the label of each survey line of the data set that has a
// named label. Returns 1.
int DrawStationNames(CQuellionDC& dc, const CGridModel& model, const COrvandelData3D& dataSet, int mode,
                     int ox, int oy, float u, float v, double offH, double offV);
