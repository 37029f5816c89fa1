// The 3D traveltime record: sources, receivers and observed picks collected from refraction
// sections, the data points (topography and level-0 samples) that mask the model by distance,
// and the plan geometry of the survey lines. Positions are in the grid model's own frame (from
// the model origin); z is elevation, -1e6 where it is not known.
//
// Capacities: 200 sources, 50,000 receivers, 50,000 data points, 10,000,000 picks and 100
// lines. They are limits every append checks, not reservations: the tables grow with use.
#pragma once

#include "model/traveltime/SurveyPoint.h"

#include <cstdint>
#include <string>
#include <vector>

class CBinaryReader;
class CBinaryWriter;
class CGridModel;
class COrvandelData3D;
class CQuellionDC;

// One observed traveltime. 28 bytes, as the .md3 file stores it.
struct CPickRecord {
    int32_t source = -1;   // 0-based index into the sources
    int32_t receiver = -1; // 0-based index into the receivers
    float observedTime = -1.0f;
    int32_t dataSet = -1; // 1-based number of the section in the data-set table
    int32_t shot = -1;
    int32_t trace = -1;
    float calculatedTime = -1.0f;
};
static_assert(sizeof(CPickRecord) == 28);

class CTraveltimeData
{
public:
    static constexpr int kMaxSources = 200;
    static constexpr int kMaxReceivers = 50000;
    static constexpr int kMaxPoints = 50000;
    static constexpr int kMaxPicks = 10000000;
    static constexpr int kMaxLines = 100;
    static constexpr float kUnknownElevation = -1.0e6f;

    struct PlanPoint {
        float x = 0.0f;
        float y = 0.0f;
    };
    struct LineGeometry {
        PlanPoint start;
        PlanPoint end;
        std::vector<PlanPoint> vertices;
    };

    int SourceCount() const { return static_cast<int>(sources.size()); }
    int ReceiverCount() const { return static_cast<int>(receivers.size()); }
    int PickCount() const { return static_cast<int>(picks.size()); }
    int PointCount() const { return static_cast<int>(points.size()); }
    int LineCount() const { return static_cast<int>(lines.size()); }

    // Each false, with nothing stored, when its table is full.
    bool AppendSource(const CSurveyPoint& point);
    bool AppendReceiver(const CSurveyPoint& point);
    bool AppendPoint(const CSurveyPoint& point);
    bool AppendPick(const CPickRecord& pick);
    // Counts the points flagged 1 again.
    void RecountFlaggedPoints();
    // The level-0 samples that the last model build appended (see levelSampleCount), never more
    // than the points held; DropLevelSamples removes them.
    int LevelSampleCount() const;
    void DropLevelSamples();

    // Appends the sources, receivers and picks of a refraction section (one shot per line) with
    // plan positions shifted by (-x0, -y0); picks carry the data-set table's count as their
    // data-set number. Shows the new totals. 1 done; 0 when the line has no length (nothing
    // added, with a message); -1 when a table would overflow (nothing added, with a message).
    int CollectTraveltimeGeometry(const COrvandelData3D& section, float x0, float y0);
    // The model's origin moved from (fromX, fromY) to (toX, toY): the line geometry and the
    // stations, kept in the model frame, and the framed points move by the difference, so that
    // all stay over the same ground; the points in world coordinates stay.
    void FollowOrigin(float fromX, float fromY, float toX, float toY);
    // Sources below -100000 take the elevation of the nearest receiver whose elevation is known.
    void SnapSourceElevations();
    // The "obs.dat" text; false when the file could not be written (an old file then stays).
    bool WriteObsFile(const std::string& path) const;
    // Reads an obs file whole, then replaces the sources, receivers and picks (pick records keep
    // their other fields). Picks end at Ns x Nr or at a line the end of the file cuts, so the last
    // line needs its line break. The pick count; -1, with a message and nothing changed, for a
    // file that cannot be read, holds more than the capacities, ends inside its station tables,
    // or has a pick line that is not three numbers or names a station outside its table.
    int ReadObsFile(const std::string& path);
    // Stores the calculated times of the file in the matching picks (a later triple for the same
    // pair wins) and, with the flag 1, writes "traveltime_comparison.txt" in the working folder.
    // Shows the number of triples read and returns the number of picks that met one of them; -1,
    // with the reason told and nothing changed, for a file that cannot be read.
    int ReadCalculatedTraveltimes(const std::string& path, int writeComparison);
    // The .md3 traveltime block; 12-byte points for versions up to 2. A block that ends before
    // its source count empties the sources, receivers and picks (true). False, with the record
    // unchanged, when a count exceeds its capacity or the bytes that remain.
    bool ReadFromFile(CBinaryReader& file, int version);
    // The block in the current layout (16-byte points), each table in one piece.
    void WriteToFile(CBinaryWriter& file) const;

    // The map drawings (logical units; origin and scales in logical units per metre). The
    // positions are in the model frame; the shifts are the model's offsets inside the axis frame,
    // and every mark is placed as the map's cells are (see DrawLineGeometry).
    void DrawSourcesAndReceivers(CQuellionDC& dc, const CGridModel& model, int mode, int ox, int oy, float sx,
                                 float sy, double shiftX, double shiftY) const;
    void DrawRayPaths(CQuellionDC& dc, const CGridModel& model, int mode, int ox, int oy, float sx, float sy,
                      double shiftX, double shiftY) const;
    void DrawPointMarks(CQuellionDC& dc, const CGridModel& model, int kind, int ox, int oy, float sx,
                        float sy, double shiftX, double shiftY) const;
    void DrawLineGeometry(CQuellionDC& dc, const CGridModel& model, int mode, int ox, int oy, float sx,
                          float sy, double shiftX, double shiftY) const;

    std::vector<CSurveyPoint> sources;
    std::vector<CSurveyPoint> receivers;
    std::vector<CPickRecord> picks;
    std::vector<CSurveyPoint> points;
    int32_t flaggedPointCount = 0; // points whose flag is 1
    // The first framedPointCount points are in the model frame of origin (frameX, frameY) (a
    // topography build frames every point; a model file's points come framed, its reader sets
    // the origin); later points are in world coordinates.
    int32_t framedPointCount = 0;
    float frameX = 0.0f;
    float frameY = 0.0f;
    // The last levelSampleCount points are the level-0 samples of the last model build (flag 0,
    // z a model value, not an elevation): they mask the model by distance but are no topography
    // points. Not stored; a model file's reader finds them by their flags. Whoever replaces the
    // point list otherwise sets it to 0.
    int32_t levelSampleCount = 0;
    std::vector<LineGeometry> lines;
};

// The program's one traveltime record; lives from start-up to exit.
extern CTraveltimeData g_traveltimeData;
