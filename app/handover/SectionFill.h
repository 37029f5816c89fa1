// Filling the view's section buffer (a CStrovikData of one section) from a vertical section of
// the grid model, and copying nearby borehole logs onto it, for the hand-over to the 2D
// plotting program.
//
// Where the hand-over's values live in the buffer (one place for the slice and waypoint fills):
// data set: section count 1, count word (current section) 1, scale words A and B 10.0 and 1.0,
// words C and D -1 and 1, last word I 1, language 1 when the suite language is 1; section 0's
// settings: grid, values, value range, display word (setting 1) 0, level table and its colour
// table (present flag 1), the word after the levels (setting 7) -1, axis style words
// (settings 8 and 9) 2 and 1, axis minimum, maximum, tick interval and tick count (the
// axis-set-by-user word), start and end along the axis (plot values 1 and 2), switch 1; the
// section object: values at cells, reliability as its cell grid, show-reliability flag (value
// F), title (section text), legend and unit texts, start and end locations, intermediate nodes,
// flags and logs with their spare words as the list flags, coordinate kind (value B).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CGridModel;
class CLocation;
class CSection;
class CStrovikData;

// One axis of the last 2D drawing.
struct CHandOverAxis {
    float minimum = 0.0f;
    float maximum = 0.0f;
    float tick = 10.0f;
    int32_t tickCount = 0;
};

// The map drawing's data colour scale: n levels and n colours (red in the low byte).
struct CHandOverScale {
    std::vector<float> levels;
    std::vector<uint32_t> colours;
};

// Model x/y to latitude and longitude (LocalXYToLatLong with the model's unit bound): 1 when
// converted. Empty when the first data set has no georeference with valid corners.
using LatLonConversion = std::function<int(double x, double y, double& latitude, double& longitude)>;
// A float input dialog (CDlgFloatInput) with its prompt and preset; false on Cancel.
using AskFloat = std::function<bool(const std::string& prompt, float& value)>;

// A vertical section sampled on a regular grid of columns and rows: column i starts at
// columnStart[i] along the section, each column is columnStep wide; row j spans top - j step
// down to top - (j + 1) step. Values and reliability column by column (i rows + j).
struct CSampledSection {
    int columns = 0;
    int rows = 0;
    std::vector<float> columnStart;
    float columnStep = 0.0f;
    float top = 0.0f;
    float rowStep = 0.0f;
    std::vector<float> values;
    std::vector<float> reliability;
};

// What both fills take besides the section itself.
struct CSectionLook {
    float threshold = 0.0f; // the view's display threshold: range over values above it
    CHandOverScale scale;
    std::string propertyName;
    std::string propertyUnit;
    std::string lengthUnit = "m";
    int language = 0; // g_language
    std::string title;
};

// False, with the message, when the section does not fit the buffer or has no cell; the column
// count may be one no int holds.
bool SectionFitsBuffer(const CStrovikData& buffer, double columns, int rows);

// Resets the buffer to one section and stores the sampled grid and the look; the node column and
// row past the last cell extend by one column step and one row step. False (with the message)
// when the section does not fit the buffer.
bool StoreSampledSection(CStrovikData& buffer, const CSampledSection& section, const CSectionLook& look);

// The projection of (px, py) on the polyline: the distance along it; `offset` the distance from
// the chosen segment, `segment` its index. Segment 0 is taken first; a later one replaces it when
// the projection lies within 5 units beyond its ends and is nearer. Lengths in single precision.
double ProjectPointOnPolyline(int count, const double* xs, const double* ys, double px, double py,
                              double& offset, int& segment);

// The borehole logs of the model within the maximum distance of the section go into its log
// list, each with its position along the section. pathMode 0: the current plane (mode 1 a
// Y plane, 2 an X plane, slice s; other modes copy none); 1: the polyline (count, xs, ys).
// Reads and stores "fMaxLogDistanceOnCrossSection", asks the distance first; false on Cancel
// (the list then unchanged).
bool CopyBoreholesToSection(CSection& section, const CGridModel& model, int pathMode, int mode, int slice,
                            int count, const double* xs, const double* ys, float& maxLogDistance,
                            const AskFloat& ask);

struct CSliceHandOver {
    int mode = 1;  // the document's 2D mode: 1 Y plane, 2 X plane
    int slice = 0; // m_nSlice
    std::array<CHandOverAxis, 2> axes;
    CSectionLook look;
    LatLonConversion toLatLon;
    AskFloat ask;
    float* maxLogDistance = nullptr; // m_fMaxLogDistance
};

// FillStrovikDataFromSlice: the current Y or X plane into the buffer and the flat file at path.
// False, with the message, when the plane does not fit or the file cannot be written.
bool FillStrovikDataFromSlice(CStrovikData& buffer, const std::string& path, const CGridModel& model,
                              const CSliceHandOver& in);

// An end or bend of a section at model (x, y): x, y, easting and northing the position; with a
// conversion that succeeds, x the longitude, y the latitude and the latitude and longitude set.
void PlaceSectionLocation(CLocation& location, double x, double y, const LatLonConversion& toLatLon);

// The title of the current plane: "Y=%.1f to %.1f (%s)" or "X=..."; empty in other modes.
std::string PlaneTitle(const CGridModel& model, int mode, int slice);
