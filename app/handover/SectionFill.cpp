/*
 * Fills the first section of a Strovik buffer from sampled cells and writes it as a geo file.
 * FillStrovikDataFromSlice samples one Y or X plane of the grid, and StoreSampledSection turns the
 * samples into nodes, values, colour levels and texts. Only then are the axes, boreholes and end
 * positions added, because StoreSampledSection begins by setting the buffer's defaults. Boreholes
 * are chosen by their distance from the plane, or from a polyline by way of
 * ProjectPointOnPolyline, and the user is asked for the limit.
 */
#include "app/handover/SectionFill.h"

#include "foundation/helpers/Settings.h"
#include "interchange/geofile/StrovikData.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <cmath>

// Takes the columns as a double so that a computed count too large for an int, or not finite, can
// still be refused with a message.
bool SectionFitsBuffer(const CStrovikData& buffer, double columns, int rows)
{
    if (columns < 1 || rows < 1) {
        UI().Message("The section has no cell to hand over to Strovik.");
        return false;
    }
    // Written as a negated <= because a NaN fails every comparison: it passes the test above, and
    // `columns > capacity` would let it through here.
    if (!(columns <= buffer.ColumnCapacity()) || rows > buffer.RowCapacity()) {
        const std::string across = std::isfinite(columns) ? Sprintf("%.0f", columns) : "too many";
        UI().Message(Sprintf("The section of %s x %d cells is larger than Strovik's %d x %d cells.",
                             across.c_str(), rows, buffer.ColumnCapacity(), buffer.RowCapacity()));
        return false;
    }
    return true;
}

// Needs one columnStart for each column, and values and reliability for columns x rows cells,
// stored column by column from the top down. A section that doesn't fit is refused before the
// buffer is touched.
bool StoreSampledSection(CStrovikData& buffer, const CSampledSection& in, const CSectionLook& look)
{
    if (!SectionFitsBuffer(buffer, in.columns, in.rows))
        return false;
    const int n1 = in.columns, n2 = in.rows;
    buffer.SetDefaults(1);
    buffer.m_sectionCount = 1;
    buffer.m_currentSection = 1;
    buffer.m_valueA = 10.0f;
    buffer.m_valueB = 1.0f;
    buffer.m_valueC = -1;
    buffer.m_valueD = 1;
    buffer.m_valueI = 1;
    buffer.m_language = look.language == 1 ? 1 : 0;

    CStrovikData::SectionSettings& st = buffer.Settings(0);
    CSection& section = buffer.Section(0);
    section.m_valueLocation = 0;
    st.SetGridSize(n1, n2, 0);
    section.SetGridSize(n1, n2);
    // Cells have one more node line than rows, so nodes and values use different strides. With 4
    // rows, node (2, 1) is at 2 * 5 + 1 = 11, but cell (2, 1) is at 2 * 4 + 1 = 9.
    const size_t perLine = static_cast<size_t>(n2) + 1;
    bool ranged = false;
    // Only values above the threshold count for the range, and the first of them sets both ends.
    // With threshold 0, the values -1, 5, 3 give 3 to 5; if none is above, both ends stay at the
    // threshold.
    float minimum = look.threshold, maximum = look.threshold;
    // Node lines past the last cell extend by one cell: the same as extrapolating from the two
    // last lines, and defined for a single column or row too.
    for (int i = 0; i <= n1; ++i) {
        const float x = i < n1 ? in.columnStart[i] : in.columnStart[n1 - 1] + in.columnStep;
        for (int j = 0; j <= n2; ++j) {
            st.nodeX[i * perLine + j] = x;
            st.nodeZ[i * perLine + j] = in.top - static_cast<float>(j) * in.rowStep;
        }
        // The last pass only adds the closing node line; there is no cell column n1 to read.
        if (i == n1)
            break;
        for (int j = 0; j < n2; ++j) {
            const size_t n = static_cast<size_t>(i) * n2 + j;
            const float v = in.values[n];
            st.values[n] = v;
            section.SetCell(i, j, in.reliability[n]);
            if (v > look.threshold) {
                if (!ranged || v < minimum)
                    minimum = v;
                if (!ranged || v > maximum)
                    maximum = v;
                ranged = true;
            }
        }
    }
    st.valueMinimum = minimum;
    st.valueMaximum = maximum;
    st.settings[6] = -1;

    // There is one level for each colour, up to the buffer's limit; colours beyond it are dropped.
    const size_t levels = std::min(look.scale.colours.size(), static_cast<size_t>(CStrovikData::kMaxLevels));
    st.levels.assign(levels, CStrovikData::Level{});
    st.levelColours = {};
    for (size_t n = 0; n < levels; ++n) {
        // A level holds the lower bound of its colour, so the scale's bounds shift by one and the
        // first colour gets a very low value. Bounds 10 and 20 with four colours give -10000000,
        // 10, 20, 20: colours without a bound repeat the last one.
        st.levels[n].value = n == 0                             ? -10000000.0f
                             : n - 1 < look.scale.levels.size() ? look.scale.levels[n - 1]
                             : look.scale.levels.empty()        ? 0.0f
                                                                : look.scale.levels.back();
        const uint32_t c = look.scale.colours[n];
        // The colour is stored twice, packed and as three parts starting with the lowest byte; the
        // top byte is dropped. 0xC08040 gives the parts 64, 128, 192.
        st.levels[n].colour = static_cast<int32_t>(c & 0xFFFFFF);
        st.levelColours[n][0] = static_cast<int32_t>(c & 0xFF);
        st.levelColours[n][1] = static_cast<int32_t>((c >> 8) & 0xFF);
        st.levelColours[n][2] = static_cast<int32_t>((c >> 16) & 0xFF);
    }
    st.levelColoursPresent = 1;
    st.sectionSwitch = 1;
    // The plot runs from the first node line to the last; both indices point to the top node of
    // their line.
    st.plotValue1 = st.nodeX[0];
    st.plotValue2 = st.nodeX[static_cast<size_t>(n1) * perLine];

    section.m_sectionText = look.title;
    section.m_legendUnit = "(" + look.propertyUnit + ")";
    section.m_legendTitle = look.propertyName;
    section.m_horizontalUnit = "(" + look.lengthUnit + ")";
    section.m_verticalUnit = "(" + look.lengthUnit + ")";
    // Intermediate nodes of an earlier waypoint section do not belong to this one.
    section.m_nodes.clear();
    return true;
}

// Returns the distance along the line to the point's foot, and gives the distance from the line in
// offset. For the line (0,0), (100,0), (100,100) and the point (90,50), the first segment gives 90
// with offset 50; the second gives 100 + 50 = 150 with offset 10 and wins, so segment is 1.
double ProjectPointOnPolyline(int count, const double* xs, const double* ys, double px, double py,
                              double& offset, int& segment)
{
    offset = 0.0;
    segment = 0;
    if (count < 1)
        return 0.0;
    // lengths[i] is the length of the line up to point i, which turns a position on a segment into
    // one on the whole line.
    std::vector<float> lengths(static_cast<size_t>(count), 0.0f);
    for (int i = 1; i < count; ++i) {
        const float dx = static_cast<float>(xs[i] - xs[i - 1]);
        const float dy = static_cast<float>(ys[i] - ys[i - 1]);
        lengths[i] = lengths[i - 1] + std::sqrt(dx * dx + dy * dy);
    }
    // A single point has no direction, so only the distance to it is given.
    if (count < 2) {
        offset = std::hypot(px - xs[0], py - ys[0]);
        return 0.0;
    }
    double result = 0.0;
    for (int j = 0; j + 1 < count; ++j) {
        const double sx = xs[j + 1] - xs[j], sy = ys[j + 1] - ys[j];
        const double ax = px - xs[j], ay = py - ys[j];
        const double length = std::hypot(sx, sy);
        // Signed distance along the segment and distance from its line; a point on the
        // segment's start lies on it, and a segment of no length leaves only the distance.
        double along = 0.0, distance = std::hypot(ax, ay);
        if (length > 0.0) {
            along = (sx * ax + sy * ay) / length;
            distance = std::fabs(sx * ay - sy * ax) / length;
        }
        // The first segment is taken unconditionally as the result to beat, so a point before the
        // line's start can give a negative position. A later segment must be strictly nearer, and
        // the foot may lie at most 5 length units past either of its ends.
        if (j == 0) {
            offset = distance;
            result = lengths[0] + along;
        } else if (along >= -5.0 && along <= static_cast<double>(lengths[j + 1] - lengths[j]) + 5.0 &&
                   distance < offset) {
            offset = distance;
            segment = j;
            result = lengths[j] + along;
        }
    }
    return result;
}

bool CopyBoreholesToSection(CSection& section, const CGridModel& model, int pathMode, int mode, int slice,
                            int count, const double* xs, const double* ys, float& maxLogDistance,
                            const AskFloat& ask)
{
    GetProfileFloat("fMaxLogDistanceOnCrossSection", maxLogDistance);
    // The question works on a copy: on Cancel the typed number goes neither to the caller nor into
    // the profile, and the section keeps its logs.
    float entered = maxLogDistance;
    if (!ask || !ask("Maximum distance to boreholes to be plotted.", entered))
        return false;
    maxLogDistance = entered;
    WriteProfileFloat("fMaxLogDistanceOnCrossSection", maxLogDistance);

    std::vector<CLog> copied;
    // Copies one log with its position along the section, not its distance from it. Once kMaxLogs
    // are held, further logs are left out in the model's order.
    auto take = [&](const CLog& log, double along) {
        if (copied.size() >= static_cast<size_t>(CSection::kMaxLogs))
            return;
        copied.emplace_back();
        copied.back().Copy(log);
        copied.back().m_distance = static_cast<float>(along);
    };
    // pathMode 1 measures to the polyline, pathMode 0 to a grid plane. Other combinations copy
    // nothing, but the section's logs are still replaced, by an empty list.
    if (pathMode == 1 && count > 1 && xs != nullptr && ys != nullptr) {
        for (const auto& log : model.logs) {
            double offset = 0.0;
            int segment = 0;
            const double along = ProjectPointOnPolyline(count, xs, ys, log->m_x, log->m_y, offset, segment);
            if (offset <= maxLogDistance)
                take(*log, along);
        }
    } else if (pathMode == 0 && (mode == 1 || mode == 2)) {
        // Distances are taken from the middle of the slice: with ymin 100, DY 10 and slice 2 the
        // plane is at 125, so a log at y 132 is 7 away. Its position is then its model x, which
        // fits the columns that FillStrovikDataFromSlice starts at xmin.
        const double p =
            mode == 1 ? model.ymin + (slice + 0.5) * model.DY : model.xmin + (slice + 0.5) * model.DX;
        for (const auto& log : model.logs) {
            const double distance = std::fabs(p - (mode == 1 ? log->m_y : log->m_x));
            if (distance <= maxLogDistance)
                take(*log, mode == 1 ? log->m_x : log->m_y);
        }
    }
    // Counted before the move, which takes the logs out of `copied`.
    const int k = static_cast<int>(copied.size());
    section.m_logs = std::move(copied);
    section.m_logSpare = 1;
    UI().Message(Sprintf("%d boring data were copied to the section", k));
    return true;
}

// The range counts from the grid's edge and not in model coordinates: slice 2 with DY 10 reads
// "Y=20.0 to 30.0", whatever ymin is. Other modes give an empty title.
std::string PlaneTitle(const CGridModel& model, int mode, int slice)
{
    if (mode == 1)
        return Sprintf("Y=%.1f to %.1f (%s)", slice * model.DY, (slice + 1) * model.DY,
                       model.lengthUnit.c_str());
    if (mode == 2)
        return Sprintf("X=%.1f to %.1f (%s)", slice * model.DX, (slice + 1) * model.DX,
                       model.lengthUnit.c_str());
    return {};
}

// The model position is the fallback. When the conversion returns 1, m_x and m_y change to
// longitude and latitude, in that order, while easting and northing keep the model position.
void PlaceSectionLocation(CLocation& location, double x, double y, const LatLonConversion& toLatLon)
{
    location.m_x = x;
    location.m_y = y;
    location.m_easting = x;
    location.m_northing = y;
    double latitude = 0.0, longitude = 0.0;
    if (toLatLon && toLatLon(x, y, latitude, longitude) == 1) {
        location.m_x = longitude;
        location.m_y = latitude;
        location.m_latitude = latitude;
        location.m_longitude = longitude;
    }
}

// True only when the file was written. The sampled look is a copy, so the title and length unit
// set here don't reach the caller's.
bool FillStrovikDataFromSlice(CStrovikData& buffer, const std::string& path, const CGridModel& model,
                              const CSliceHandOver& in)
{
    const int m = in.mode, s = in.slice;
    // Only a Y or X plane of this grid's cells is a section.
    if ((m != 1 && m != 2) || !model.CellsFit() || s < 0 || s >= (m == 1 ? model.NY : model.NX))
        return false;
    CSampledSection sampled;
    float d1 = 0.0f, d2 = 0.0f;
    model.GetSliceGridSize(m, sampled.columns, sampled.rows, d1, d2);
    // StoreSampledSection checks this again, but here it comes before the arrays are sized for the
    // section.
    if (!SectionFitsBuffer(buffer, sampled.columns, sampled.rows))
        return false;
    const int n1 = sampled.columns, n2 = sampled.rows;
    // The columns of a Y plane run along X, and those of an X plane along Y.
    const float origin = m == 1 ? model.xmin : model.ymin;
    sampled.columnStep = d1;
    sampled.rowStep = d2;
    sampled.top = model.zmax;
    sampled.columnStart.resize(n1);
    sampled.values.resize(static_cast<size_t>(n1) * n2);
    sampled.reliability.resize(sampled.values.size());
    for (int i = 0; i < n1; ++i) {
        sampled.columnStart[i] = origin + static_cast<float>(i) * d1;
        for (int j = 0; j < n2; ++j) {
            // The same column-by-column order in which StoreSampledSection reads the cells.
            const size_t n = static_cast<size_t>(i) * n2 + j;
            sampled.values[n] = model.GetCellValue(m, s, i, j);
            sampled.reliability[n] = model.IsWithinReliableDepth(m, s, i, j) == 1 ? 1.0f : 0.0f;
        }
    }
    CSectionLook look = in.look;
    look.title = PlaneTitle(model, m, s);
    look.lengthUnit = model.lengthUnit;
    if (!StoreSampledSection(buffer, sampled, look))
        return false;

    CStrovikData::SectionSettings& st = buffer.Settings(0);
    CSection& section = buffer.Section(0);
    st.settings[0] = 0;
    st.settings[7] = 2;
    st.settings[8] = 1;
    section.m_valueF = model.reliabilityInUse;
    st.axis1Minimum = in.axes[0].minimum;
    st.axis1Maximum = in.axes[0].maximum;
    st.axis1Tick = in.axes[0].tick;
    st.axis1User = in.axes[0].tickCount;
    st.axis2Minimum = in.axes[1].minimum;
    st.axis2Maximum = in.axes[1].maximum;
    st.axis2Tick = in.axes[1].tick;
    st.axis2User = in.axes[1].tickCount;

    // A model without boreholes asks no question, and logs from an earlier section are removed.
    if (model.logs.empty()) {
        section.m_logs.clear();
        section.m_logSpare = 1;
    } else {
        // Takes the entered distance when the caller keeps none. The result of the call is not
        // used, so Cancel at the question doesn't stop the hand-over.
        float unused = 0.0f;
        CopyBoreholesToSection(section, model, 0, m, s, 0, nullptr, nullptr,
                               in.maxLogDistance != nullptr ? *in.maxLogDistance : unused, in.ask);
    }

    // The ends are the plane's top nodes at its model positions.
    const double x0 = m == 1 ? model.xmin : model.xmin + static_cast<double>(s) * model.DX;
    // Uses the slice's lower face, not its middle. With xmin 0, ymin 100, DX 5, DY 10 and 40
    // columns, Y slice 2 runs from (0, 120) to (200, 120).
    const double y0 = m == 1 ? model.ymin + static_cast<double>(s) * model.DY : model.ymin;
    const double x1 = m == 1 ? model.xmin + static_cast<double>(n1) * model.DX : x0;
    const double y1 = m == 1 ? y0 : model.ymin + static_cast<double>(n1) * model.DY;
    PlaceSectionLocation(section.m_start, x0, y0, in.toLatLon);
    PlaceSectionLocation(section.m_end, x1, y1, in.toLatLon);
    section.m_valueB = 0;

    // Comes last, when the whole section is in the buffer; if writing fails, the buffer stays
    // filled.
    if (!buffer.WriteGeoFile(path)) {
        UI().Message("The file for Strovik cannot be written:\n" + path);
        return false;
    }
    return true;
}
