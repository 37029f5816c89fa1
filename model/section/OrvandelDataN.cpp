/*
 * Keeps the per-line records beside the base class's arrays, and derives from them the distinct
 * node x, a test for reliable depths and the labels' plan positions. The base class owns the main
 * arrays, so each allocation or clearing step runs its base version and then resets the records
 * held here. AllocateAll must come first: labelsAllocated, set there, decides whether labels have
 * any capacity. Labels are then made on first writable access, while reading one leaves the table
 * as it is.
 */
#include "model/section/OrvandelDataN.h"

#include "foundation/helpers/Units.h"
#include "geo/georef/GeoReference.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

COrvandelDataN::COrvandelDataN() = default;

COrvandelDataN::~COrvandelDataN() = default;

void COrvandelDataN::FreeArrays()
{
    // Asked before the base call, which may change the answer. The swap below also gives back the
    // table's memory, which clear() would keep.
    const bool wasAllocated = IsAllocated();
    COrvandelData::FreeArrays();
    if (wasAllocated)
        std::vector<CNvalue>().swap(borings);
}

int COrvandelDataN::InitAndClear(int lineCount, int nodes, int columns, int a, int b, int c)
{
    const int result = COrvandelData::InitAndClear(lineCount, nodes, columns, a, b, c);
    borings.clear();
    return result;
}

void COrvandelDataN::ClearCounts()
{
    COrvandelData::ClearCounts();
    borings.clear();
}

void COrvandelDataN::AllocateAll(int lineCount, int nodes, int columns)
{
    allocatedLines = lineCount;
    allocatedNodes = nodes;
    allocatedColumns = columns;
    initA = initB = 0;
    Allocate(lineCount, nodes, columns);
    ClearCounts();
    std::vector<CSiteLabel>().swap(siteLabels);
    std::vector<std::vector<ExtraPolylinePoint>>().swap(extraPolylines);
    // Taken from the outcome of Allocate, so a failed allocation leaves the label capacity at 0.
    labelsAllocated = IsAllocated() ? 1 : 0;
    extraPolylinesAllocated = labelsAllocated;
}

int COrvandelDataN::LabelCapacity() const
{
    if (labelsAllocated != 1)
        return 0;
    // One label per line and per value column.
    return std::max(LineCapacity(), ColumnCapacity());
}

// Making label 5 in an empty table also makes 0 to 4. Growth can move the table, so a reference
// from an earlier call must not be kept across a call that makes a label.
CSiteLabel& COrvandelDataN::SiteLabel(int i)
{
    if (static_cast<size_t>(i) >= siteLabels.size())
        siteLabels.resize(static_cast<size_t>(i) + 1);
    return siteLabels[static_cast<size_t>(i)];
}

const CSiteLabel& COrvandelDataN::SiteLabelAt(int i) const
{
    static const CSiteLabel initial;
    if (i < 0 || static_cast<size_t>(i) >= siteLabels.size())
        return initial;
    return siteLabels[static_cast<size_t>(i)];
}

void COrvandelDataN::CollectDistinctX()
{
    // A tree keeps each insertion logarithmic in whatever order the nodes come; it holds what a
    // sorted list would, each value going before the first greater one. Entries stay more than
    // 0.001 apart, so the nearest neighbours of a value decide whether any entry lies within
    // 0.001 of it.
    std::multiset<float> kept;
    for (const Line& line : lines)
        for (const Node& node : line.nodes) {
            const float x = node.x;
            // NaN compares false with everything and would break the set's ordering.
            if (std::isnan(x))
                continue;
            auto above = kept.upper_bound(x);
            if (above != kept.end() && std::fabs(*above - x) < 0.001f)
                continue;
            if (above != kept.begin() && std::fabs(*std::prev(above) - x) < 0.001f)
                continue;
            // The first value met wins: 1.0, 1.0005, 1.002 keeps 1.0 and 1.002. The neighbour
            // above is also the exact insertion hint.
            kept.insert(above, x);
        }
    distinctX.assign(kept.begin(), kept.end());
}

// The two maxima may come from different labels: minimum 5 with maximum 0 on one line and 0 with
// 30 on another give true.
bool COrvandelDataN::HasReliableDepths() const
{
    if (labelsAllocated != 1)
        return false;
    double largestMinimum = SiteLabelAt(0).m_minimumReliableDepth;
    double largestMaximum = SiteLabelAt(0).m_maximumReliableDepth;
    for (int i = 1; i < LineCount(); ++i) {
        largestMinimum = std::max(largestMinimum, SiteLabelAt(i).m_minimumReliableDepth);
        largestMaximum = std::max(largestMaximum, SiteLabelAt(i).m_maximumReliableDepth);
    }
    return largestMinimum > 0.0 && largestMaximum > 0.0;
}

// Each label position, taken relative to the georeference's origin, is rotated by the
// georeference's angle about the projected bottom-left corner and moved there.
int COrvandelDataN::RotateToGlobalCoordinates(int index, const std::string& folder, int unitFlag, int logFlag)
{
    if (!geoReference)
        return 0;
    CGeoReference& geo = *geoReference;
    geo.CornersToUtm(unitFlag);
    const CModelToWorld toWorld = geo.ModelToWorldAtCorner(unitFlag, geo.originX, geo.originY);
    const double theta = DegreesToRadians(geo.angle);
    const double x0 = geo.corners[CGeoReference::BottomLeft]->projectedX;
    const double y0 = geo.corners[CGeoReference::BottomLeft]->projectedY;

    CTextWriter trace;
    // A trace file that cannot be opened only turns tracing off; the labels are still moved.
    const bool traced =
        logFlag == 1 && trace.Open(JoinPath(folder, Sprintf("SetGlobalCoordinate_%d.txt", index)));
    if (traced) {
        trace.Printf("%lf %lf\n", geo.angle, theta);
        trace.Printf("%lf %lf \n", x0, y0);
    }
    const int count = std::min(LineCount(), LabelCapacity());
    for (int i = 0; i < count; ++i) {
        // Makes a missing label, which is then moved from its initial position. Positions are
        // overwritten, so a second call would transform them again.
        CSiteLabel& label = SiteLabel(i);
        if (traced)
            trace.Printf("A %d : %lf %lf \n", i, static_cast<double>(label.m_x),
                         static_cast<double>(label.m_y));
        double X = 0.0, Y = 0.0;
        toWorld.ToWorld(label.m_x, label.m_y, X, Y);
        label.m_x = static_cast<float>(X);
        label.m_y = static_cast<float>(Y);
        if (traced)
            trace.Printf("B %d : %lf %lf \n", i, static_cast<double>(label.m_x),
                         static_cast<double>(label.m_y));
    }
    if (traced)
        trace.Close();
    return 1;
}
