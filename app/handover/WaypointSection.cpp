/*
 * Turns a list of waypoints into a vertical section through the grid model and hands it to the
 * plotting program. Points come from a file or from those already in the model; they are brought
 * to model x/y, measured along the path, sampled column by column, and stored in the section
 * buffer with logs, flags and bends. The model's waypoint arrays are the shared state: reading
 * fills them, conversion overwrites them in place, and a finished extraction empties them. The
 * small functions at the end decide when the related commands are available.
 */
#include "app/handover/WaypointSection.h"

#include "app/CommandFileDialog.h"
#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "interchange/geofile/StrovikData.h"
#include "model/GridModel.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <cmath>

int ReadWaypointFile(const std::string& path, CGridModel& model)
{
    CLineReader file;
    FileReadResult why{};
    // kMaxWaypoints lines of two numbers.
    if (!file.Open(path, TextDecoding::Raw, size_t(1) << 20, &why)) {
        TellFileCannotBeRead(path, why);
        return -1;
    }
    // Cleared only once the file is open, so a file that cannot be read leaves the earlier
    // waypoints in place.
    model.waypointCount = 0;
    std::string line;
    while (model.waypointCount < CGridModel::kMaxWaypoints && file.ReadLine(line)) {
        double x = 0.0, y = 0.0;
        // A line whose numbers are no place (NaN, infinite) is refused as a line of words is.
        if (ScanFields(std::string_view(line).substr(0, kWaypointLineLength), x, y) != 2 ||
            !std::isfinite(x) || !std::isfinite(y))
            continue;
        model.waypointX[model.waypointCount] = x;
        model.waypointY[model.waypointCount] = y;
        ++model.waypointCount;
    }
    return model.waypointCount;
}

// Returns 1 for latitude and longitude, 0 for model x/y. The first number of each pair is tested
// as latitude, the second as longitude, and every point is compared with both the georeference's
// corner box and the model's own box. Without valid corners the answer is 0, since no conversion
// would be possible.
int IsWaypointDataLatLon(const CGeoReference* geo, const CGridModel& model, int count, const double* firsts,
                         const double* seconds)
{
    if (geo == nullptr || geo->HasValidCorners() != 1)
        return 0;
    double latMin = 1e300, latMax = -1e300, lonMin = 1e300, lonMax = -1e300;
    for (const auto& corner : geo->corners) {
        latMin = std::min(latMin, corner->latitude);
        latMax = std::max(latMax, corner->latitude);
        lonMin = std::min(lonMin, corner->longitude);
        lonMax = std::max(lonMax, corner->longitude);
    }
    // The margins, 0.01 degree here and 10 length units for the model below, let points slightly
    // outside the area still count as fitting.
    latMin -= 0.01, latMax += 0.01, lonMin -= 0.01, lonMax += 0.01;
    const double xMin = model.xmin - 10.0, xMax = model.xmax + 10.0;
    const double yMin = model.ymin - 10.0, yMax = model.ymax + 10.0;
    int local = 0, geographic = 0;
    for (int k = 0; k < count; ++k) {
        const double a = firsts[k], b = seconds[k];
        // One pair outside the range of degrees settles it for the whole list: (452300, 6781000)
        // can only be x/y. The negated form also catches NaN.
        if (!(a >= -90.0 && a <= 90.0) || !(b >= -180.0 && b <= 180.0))
            return 0;
        if (a >= xMin && a <= xMax && b >= yMin && b <= yMax)
            ++local;
        if (a >= latMin && a <= latMax && b >= lonMin && b <= lonMax)
            ++geographic;
    }
    if (geographic == count && local != count)
        return 1;
    if (local == count && geographic != count)
        return 0;
    // Reached when both boxes hold all points or neither does. With a model from 0 to 100 both
    // ways and corners at latitude 50 to 51 and longitude 4 to 5, the point (50.5, 4.5) fits both,
    // so the user decides.
    return UI().AskYesNo("XY (Yes) or Lat. Lon. (No)?") ? 0 : 1;
}

// Running length of the path at each waypoint: (0,0), (3,4), (3,10) give 0, 5, 11. The values
// never decrease for finite points, which the search for the current segment relies on.
std::vector<double> WaypointDistances(int count, const double* xs, const double* ys)
{
    std::vector<double> D(static_cast<size_t>(std::max(count, 0)), 0.0);
    for (int k = 1; k < count; ++k)
        D[k] = D[k - 1] + std::sqrt((xs[k] - xs[k - 1]) * (xs[k] - xs[k - 1]) +
                                    (ys[k] - ys[k - 1]) * (ys[k] - ys[k - 1]));
    return D;
}

// Walks the path in steps of one cell and reads the model at the middle of each column and layer.
// s is the distance along the path where the column starts; t counts columns since the walk last
// set its origin (sx, sy). D must hold one distance per waypoint. With waypoints (0,0), (10,0),
// (10,10) and cell 4, six columns start at 0, 4, 8, 12, 16 and 20.
CWaypointSamples SampleWaypointPath(const CGridModel& model, int count, const double* xs, const double* ys,
                                    const std::vector<double>& D, float cell, int points)
{
    CWaypointSamples out;
    const int NZ = std::max(model.NZ, 0);
    out.points = points;
    out.start.resize(points);
    out.centreX.resize(points);
    out.centreY.resize(points);
    out.values.resize(static_cast<size_t>(points) * NZ);
    out.reliability.resize(out.values.size());
    if (count < 2 || points < 1)
        return out;
    int g = 0;
    double sx = xs[0], sy = ys[0];
    double theta = std::atan2(ys[1] - ys[0], xs[1] - xs[0]);
    double stepX = std::cos(theta) * cell, stepY = std::sin(theta) * cell;
    double t = 0.0, s = 0.0;
    int lastWithData = -1;
    for (int i = 0; i < points; ++i) {
        // Half a step on from the column's start, so the value belongs to the middle of the cell.
        const float cx = static_cast<float>(sx + (t + 0.5) * stepX);
        const float cy = static_cast<float>(sy + (t + 0.5) * stepY);
        out.start[i] = static_cast<float>(s);
        out.centreX[i] = cx;
        out.centreY[i] = cy;
        bool data = false;
        for (int l = 0; l < NZ; ++l) {
            // Row l is layer l counted from the top, so the section's top row holds the top cell.
            const float z1 = model.zmax - static_cast<float>(l) * model.DZ;
            const float z0 = model.zmax - static_cast<float>(l + 1) * model.DZ;
            int reliable = 1;
            const float v = model.GetValueAtPointWithReliability(cx, cy, (z0 + z1) / 2.0f, &reliable);
            const size_t n = static_cast<size_t>(i) * NZ + l;
            out.values[n] = v;
            out.reliability[n] = reliable == 1 ? 1.0f : 0.0f;
            // One layer with a value is enough for the column to count as having data.
            data = data || v > kMissingValue;
        }
        if (data)
            lastWithData = i;
        s += cell;
        // A step may pass more than one waypoint; the next column starts on the segment s lies on.
        if (s > D[g + 1] && g + 2 < count) {
            // With distances 0, 10, 11, 30 and cell 4, s reaches 12 and g moves from 0 to 2,
            // passing the segment that is only 1 long.
            while (s > D[g + 1] && g + 2 < count)
                ++g;
            theta = std::atan2(ys[g + 1] - ys[g], xs[g + 1] - xs[g]);
            stepX = std::cos(theta) * cell;
            stepY = std::sin(theta) * cell;
            // The origin is set at s itself, not at the waypoint, so columns stay one cell apart
            // along the path. In the example above, s = 12 lies 2 beyond the bend at 10, so the
            // column starts at (10, 2) and its centre is (10, 4).
            sx = xs[g] + (s - D[g]) * std::cos(theta);
            sy = ys[g] + (s - D[g]) * std::sin(theta);
            t = 0.0;
        } else {
            t += 1.0;
        }
    }
    // Only empty columns at the end are dropped; gaps between columns with data stay. A path
    // wholly outside the data gives 0, which the fill then refuses.
    out.dataColumns = lastWithData + 1;
    return out;
}

// Needs at least one waypoint and a D of count entries. StoreSampledSection resets the buffer, so
// the logs, flags, locations and nodes have to be set after it, and the file is written last to
// contain them all.
bool FillStrovikDataFromWaypoints(CStrovikData& buffer, const std::string& path, const CGridModel& model,
                                  const CWaypointSamples& samples, float cell, int count, const double* xs,
                                  const double* ys, const std::vector<double>& D,
                                  const std::vector<std::string>& labels, const CWaypointHandOver& in)
{
    const int NZ = model.NZ;
    CSampledSection section;
    section.columns = samples.dataColumns;
    section.rows = NZ;
    // Checked before the copies below, whose sizes come from these counts.
    if (!SectionFitsBuffer(buffer, section.columns, section.rows))
        return false;
    const size_t cells = static_cast<size_t>(section.columns) * NZ;
    section.columnStart.assign(samples.start.begin(), samples.start.begin() + section.columns);
    section.columnStep = cell;
    section.top = model.zmax;
    section.rowStep = model.DZ;
    section.values.assign(samples.values.begin(),
                          samples.values.begin() + static_cast<std::ptrdiff_t>(cells));
    section.reliability.assign(samples.reliability.begin(),
                               samples.reliability.begin() + static_cast<std::ptrdiff_t>(cells));
    CSectionLook look = in.look;
    look.title = PlaneTitle(model, in.mode, in.slice);
    look.lengthUnit = model.lengthUnit;
    if (!StoreSampledSection(buffer, section, look))
        return false;

    CStrovikData::SectionSettings& st = buffer.Settings(0);
    CSection& out = buffer.Section(0);
    if (model.logs.empty()) {
        out.m_logs.clear();
        out.m_logSpare = 1;
    } else {
        float unused = 0.0f;
        // The result is not used: a Cancel at the distance question leaves the log list unchanged
        // and the fill goes on.
        CopyBoreholesToSection(out, model, 1, in.mode, in.slice, count, xs, ys,
                               in.maxLogDistance != nullptr ? *in.maxLogDistance : unused, in.ask);
    }

    out.m_flags.clear();
    // Each waypoint, both ends included, gets a flag at its distance, up to the section's
    // capacity.
    for (int k = 0; k < std::min(count, static_cast<int>(CSection::kMaxFlags)); ++k) {
        CFlag flag;
        flag.m_distance = static_cast<float>(D[k]);
        flag.m_text = k < static_cast<int>(labels.size()) ? labels[k] : std::string();
        out.m_flags.push_back(std::move(flag));
    }
    if (!out.m_flags.empty())
        out.m_flagSpare = 1;

    st.plotValue1 = static_cast<float>(D[0]);
    // The plotted range ends at the last waypoint even where the last cell reaches further: 20 in
    // the example of six columns, whose cells end at 24.
    st.plotValue2 = static_cast<float>(D[count - 1]);
    // The conversion is tried point by point; longitude goes to x and latitude to y, and a point
    // that cannot be converted keeps its model coordinates.
    auto place = [&](CLocation& location, int k) {
        double latitude = 0.0, longitude = 0.0;
        if (in.toLatLon && in.toLatLon(xs[k], ys[k], latitude, longitude) == 1) {
            location.m_x = longitude;
            location.m_y = latitude;
        } else {
            location.m_x = xs[k];
            location.m_y = ys[k];
        }
    };
    place(out.m_start, 0);
    place(out.m_end, count - 1);
    out.m_nodes.clear();
    // Bends beyond the section's node capacity are not named on it.
    for (int m = 1; m + 1 < count && m <= CSection::kMaxNodes; ++m) {
        CNodeLocation node;
        place(node, m);
        node.m_value = static_cast<float>(D[m]);
        out.m_nodes.push_back(std::move(node));
    }
    out.m_valueB = in.toLatLon ? 0 : 1;

    if (!buffer.WriteGeoFile(path)) {
        UI().Message("The file for Strovik cannot be written:\n" + path);
        return false;
    }
    return true;
}

// Runs the whole extraction on the waypoints in the model. An early return, such as a Cancel at
// the cell size, keeps the waypoint count.
bool ExtractWaypointSection(CWaypointExtraction& in)
{
    CGridModel& model = in.model;
    const int n = std::clamp(model.waypointCount, 0, static_cast<int>(CGridModel::kMaxWaypoints));
    // A path of one point has no direction.
    if (n < 2) {
        UI().Message("A section needs at least two waypoints.");
        return false;
    }
    double* X = model.waypointX.data();
    double* Y = model.waypointY.data();
    const bool geoValid = in.geo != nullptr && in.geo->HasValidCorners() == 1 && in.look.toLatLon;
    const int latLon = IsWaypointDataLatLon(in.geo, model, n, X, Y);

    // The labels are made before the conversion below overwrites the coordinates, so points given
    // in degrees are labelled with the numbers as entered.
    std::vector<std::string> labels(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        double latitude = 0.0, longitude = 0.0;
        if (latLon == 1)
            labels[k] = Sprintf("%.5f %.5f", X[k], Y[k]);
        else if (geoValid && in.look.toLatLon(X[k], Y[k], latitude, longitude) == 1)
            labels[k] = Sprintf("%.5f %.5f", latitude, longitude);
        else
            labels[k] = Sprintf("%.1f %.1f", X[k], Y[k]);
    }
    if (latLon == 1) {
        UI().Message("Waypoint data is latitude and longitude");
        for (int k = 0; k < n; ++k) {
            double x = 0.0, y = 0.0;
            // geo cannot be null here, because the test above answers 1 only with valid corners.
            in.geo->LatLonToModelXY(X[k], Y[k], model.iUnit, x, y);
            X[k] = x;
            Y[k] = y;
        }
    } else {
        UI().Message("Waypoint data is local XY coordinates");
    }

    float cell = 2.0f;
    GetProfileFloat("CellSize", cell);
    if (!in.look.ask || !in.look.ask(Sprintf("Enter cell size (%s)", model.lengthUnit.c_str()), cell))
        return false;
    // The negated comparison also refuses NaN. The size is saved only after this check, so a
    // refused one never becomes a stored setting.
    if (!(cell > 0.0f) || !std::isfinite(cell)) {
        UI().Message("The cell size must be larger than 0.");
        return false;
    }
    WriteProfileFloat("CellSize", cell);

    const std::vector<double> D = WaypointDistances(n, X, Y);
    // The extra column covers the remainder: length 21 with cell 4 gives 5 whole cells and 6
    // columns. The count stays a double because a tiny cell can push it past what an int holds; it
    // is cast only after the buffer has accepted it.
    const double columns = std::trunc(D[n - 1] / cell) + 1.0;
    // The count as it is, however large; one that is no number at all is too many to say.
    if (std::isfinite(columns))
        UI().Message(Sprintf("Number of points to be extraced= %.0f", columns));
    else
        UI().Message("Number of points to be extraced= too many to count");
    if (!SectionFitsBuffer(in.buffer, columns, model.NZ))
        return false;
    const int points = static_cast<int>(columns);
    const CWaypointSamples samples = SampleWaypointPath(model, n, X, Y, D, cell, points);

    // With no handOver set, nothing is filled and the result is true. The step refers to locals of
    // this function, so it must not be kept after handOver returns.
    const bool started = !in.handOver || in.handOver([&](const std::string& path) {
        return FillStrovikDataFromWaypoints(in.buffer, path, model, samples, cell, n, X, Y, D, labels,
                                            in.look);
    });
    // The path is used up whether or not the program started.
    model.waypointCount = 0;
    return started;
}

bool ExtractSectionFromFile(CWaypointExtraction& in)
{
    // The dialog of "Extract a 2D section from a file and show it by Strovik".
    const std::optional<std::string> path =
        UI().FileOpen(CommandFileDialog(ID_EXTRACT_SECTION_FROM_FILE, "Waypoints file(*.*)|*.*", "*.*"));
    if (!path)
        return false;
    const int count = ReadWaypointFile(*path, in.model);
    // A negative count means the reader has already told the user why; a count of 0 is still
    // reported below before the extraction is given up.
    if (count < 0)
        return false;
    UI().Message(Sprintf("Number of way points = %d", count));
    return count > 0 && ExtractWaypointSection(in);
}

bool GridVolumeEnabled(const CGridModel& model)
{
    return model.NX >= 1 && model.NY >= 1 && model.NZ >= 1;
}

bool ShowSliceInStrovikEnabled(const CGridModel& model, bool display3D, int mode)
{
    return GridVolumeEnabled(model) && !display3D && (mode == 1 || mode == 2);
}

bool SetWaypointsEnabled(int mode)
{
    return mode == 0;
}

bool ShowWaypointSectionEnabled(const CGridModel& model)
{
    // The same minimum of two points that ExtractWaypointSection demands.
    return model.waypointCount >= 2;
}

void ToggleWaypointPicking(CGridModel& model, int& picking)
{
    // Cleared on both switching on and switching off, so picking starts from an empty path and
    // leaving it discards the points.
    model.waypointCount = 0;
    picking = picking == 1 ? 0 : 1;
}
