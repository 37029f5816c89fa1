// Vertical sections along a path of waypoints (model x/y, or latitude/longitude read from a
// file until converted), sampled from the grid model column by column at a chosen step and
// handed to the 2D plotting program with a flag per waypoint, its bends as intermediate nodes
// and the boreholes near the path.
#pragma once

#include "app/handover/SectionFill.h"
#include "app/handover/StrovikLink.h"

#include <functional>
#include <string>
#include <vector>

class CGeoReference;
class CGridModel;
class CStrovikData;

// Lines longer than this are cut; the rest of such a line is not read.
inline constexpr size_t kWaypointLineLength = 1024;

// The waypoint list from a file of "x y" lines (other lines skipped), at most 256 pairs; -1,
// with the list unchanged, when the file cannot be read, else the number of waypoints.
int ReadWaypointFile(const std::string& path, CGridModel& model);

// 1 when the pairs are latitude/longitude, 0 when local x/y: by the geographic box of the
// georeference's corners (0.01 degrees wider) against the model's extent (10 units wider), asking
// the user when both or neither hold every pair. No georeference with valid corners, or a pair
// outside -90..90 / -180..180: 0.
int IsWaypointDataLatLon(const CGeoReference* geo, const CGridModel& model, int count, const double* firsts,
                         const double* seconds);

// Cumulative distances along the path, D(0) = 0.
std::vector<double> WaypointDistances(int count, const double* xs, const double* ys);

// The samples of a path: column i starts at s(i) along it, centred on (centreX, centreY); row l
// is the model's layer l (row 0 the top one). Values and reliability i NZ + l.
struct CWaypointSamples {
    int points = 0;      // columns sampled
    int dataColumns = 0; // columns up to the last one holding a value above -1e8
    std::vector<float> start;
    std::vector<float> centreX, centreY;
    std::vector<float> values;
    std::vector<float> reliability;
};

// Samples `points` columns of width `cell` along the path (count >= 2, D its distances); a
// step that passes one or more waypoints carries on along the segment it lands on.
CWaypointSamples SampleWaypointPath(const CGridModel& model, int count, const double* xs, const double* ys,
                                    const std::vector<double>& D, float cell, int points);

struct CWaypointHandOver {
    CSectionLook look; // threshold, scale, property texts, language (title and unit set here)
    int mode = 0;      // the document's 2D mode: the current plane's title in modes 1 and 2
    int slice = 0;
    LatLonConversion toLatLon; // empty when the first data set has no valid georeference
    AskFloat ask;
    float* maxLogDistance = nullptr;
};

// FillStrovikDataFromWaypoints: the samples into the buffer and the flat file at path; labels
// one per waypoint. False, with the message, when the section does not fit or is not written.
bool FillStrovikDataFromWaypoints(CStrovikData& buffer, const std::string& path, const CGridModel& model,
                                  const CWaypointSamples& samples, float cell, int count, const double* xs,
                                  const double* ys, const std::vector<double>& D,
                                  const std::vector<std::string>& labels, const CWaypointHandOver& in);

struct CWaypointExtraction {
    CGridModel& model;
    CStrovikData& buffer;   // the view's section buffer
    CGeoReference* geo;     // the first data set's georeference, or null
    CWaypointHandOver look; // ask runs the cell-size and borehole-distance dialogs
    // Runs the hand-over loop (HandOverToStrovik) with the fill step.
    std::function<bool(const StrovikFillStep&)> handOver;
};

// ExtractWaypointSection: labels, conversion of geographic pairs, the cell size ("CellSize"),
// sampling and the hand-over; the waypoint list is emptied once the hand-over ran. False when
// no section was handed over.
bool ExtractWaypointSection(CWaypointExtraction& in);
// "Extract a 2D section from a file and show it by Strovik": the file dialog, the file, the count
// message and the extraction.
bool ExtractSectionFromFile(CWaypointExtraction& in);

// The update rules and the picking switch of the waypoint and hand-over commands.
// OnUpdateGridVolume (also the upload's): a grid with cells in every direction.
bool GridVolumeEnabled(const CGridModel& model);
// OnUpdateShowSliceInStrovik: the grid, 2D display, a Y or X plane.
bool ShowSliceInStrovikEnabled(const CGridModel& model, bool display3D, int mode);
// OnUpdateSetWaypoints: enabled in the horizontal plane, ticked while picking.
bool SetWaypointsEnabled(int mode);
// OnUpdateShowWaypointSection.
bool ShowWaypointSectionEnabled(const CGridModel& model);
// OnSetWaypoints: a new path each time picking starts; picking toggles.
void ToggleWaypointPicking(CGridModel& model, int& picking);
