/*
 * Stores and loads a section's polygon mesh and derives the outline of its highest edges. Loading
 * works on local containers: nodes come first, then each polygon copies its corners' coordinates
 * from them and computes its centroid, and the members are replaced once the last byte has been
 * read. Those corner copies feed both the centroid and the edge searches, so a polygon must be
 * resolved before either is meaningful. GetTopAt answers for one x by scanning the edges of the
 * polygons, while FindTopSurface gets the same answers for a whole row of x values with a sorted
 * sweep.
 */
#include "model/geosection/Model2D.h"

#include "foundation/helpers/Globals.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"
#include "platform/xml/XmlNumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace
{

// Mesh counts have no capacity of their own: only the data left bounds them.
constexpr int32_t kAnyCount = std::numeric_limits<int32_t>::max();

// An edge may run in either direction, so both orders are tested. The ends are included, which
// lets a vertical edge span its own x, and a NaN fails every comparison.
bool Spans(float x, float x0, float x1)
{
    return (x0 <= x && x <= x1) || (x1 <= x && x <= x0);
}

// Linear interpolation along the edge: from (0, 10) to (4, 20), x = 1 gives 10 + 1/4 * 10 = 12.5.
float EdgeHeight(float x, float x0, float z0, float x1, float z1)
{
    // A vertical edge would divide by zero below; its upper end is the height that counts.
    if (x1 == x0)
        return std::max(z0, z1);
    return z0 + (x - x0) / (x1 - x0) * (z1 - z0);
}

// One polygon edge, numbered in the order GetTopAt meets it.
struct Edge {
    // The x range in ascending order, for the sweep. The end points below keep the polygon's
    // direction, so that heights round exactly as in GetTopAt and the two node indices come out in
    // the same order.
    float lo, hi;
    float x0, z0, x1, z1;
    int32_t node0, node1;
    // Position in GetTopAt's scan, which decides between edges of equal height.
    size_t order;
};

std::vector<Edge> CollectEdges(const std::vector<CMeshPolygon>& polygons)
{
    std::vector<Edge> edges;
    size_t order = 0;
    for (const CMeshPolygon& p : polygons) {
        const int n = p.CornerCount();
        if (p.m_cornerX.size() < static_cast<size_t>(n) || p.m_cornerZ.size() < static_cast<size_t>(n)) {
            // A skipped polygon still uses up its numbers, so the order remains the position among
            // all corners.
            order += static_cast<size_t>(n);
            continue;
        }
        for (int j = 0; j < n; ++j, ++order) {
            // The last corner joins back to the first: four corners give the edges 0-1, 1-2, 2-3
            // and 3-0.
            const int k = j + 1 < n ? j + 1 : 0;
            const float x0 = p.m_cornerX[j], x1 = p.m_cornerX[k];
            // True for NaN, the one value unequal to itself. Besides spanning nothing, a NaN in lo
            // would break the ordering that std::sort relies on.
            if (!(x0 == x0) || !(x1 == x1))
                continue; // spans no x
            edges.push_back({std::min(x0, x1), std::max(x0, x1), x0, p.m_cornerZ[j], x1, p.m_cornerZ[k],
                             p.m_nodeIndex[j], p.m_nodeIndex[k], order});
        }
    }
    return edges;
}

// Keeps the list ascending and free of duplicates: lower_bound finds the first entry not below id,
// which is either id itself or the place to insert it.
void InsertSorted(std::vector<int32_t>& list, int32_t id)
{
    auto at = std::lower_bound(list.begin(), list.end(), id);
    if (at == list.end() || *at != id)
        list.insert(at, id);
}

} // namespace

// Five fields of four bytes: the 20 bytes per node that LoadMesh uses to bound the node count.
// Load must read them in the same order.
void CMeshNode::Store(CArchive& archive) const
{
    archive << m_x << m_z << m_value << m_a << m_b;
}

void CMeshNode::Load(CArchive& archive)
{
    archive >> m_x >> m_z >> m_value >> m_a >> m_b;
}

// Corner copies, centroid and mean value are not stored; LoadMesh rebuilds them from the nodes.
void CMeshPolygon::Store(CArchive& archive) const
{
    archive << static_cast<int32_t>(m_nodeIndex.size()) << m_a << m_b;
    archive.Write(m_nodeIndex.data(), m_nodeIndex.size() * sizeof(int32_t));
}

void CMeshPolygon::Load(CArchive& archive)
{
    const int32_t n = archive.ReadCount(kAnyCount, 4, "mesh count out of range");
    archive >> m_a >> m_b;
    // The two integers read since the count took eight bytes, so the corners are measured against
    // what is left now, before anything is allocated.
    if (static_cast<size_t>(n) > archive.Reader().Remaining() / 4)
        throw CArchiveException("mesh polygon corners beyond the data");
    m_nodeIndex.assign(static_cast<size_t>(n), 0);
    archive.Read(m_nodeIndex.data(), m_nodeIndex.size() * sizeof(int32_t));
    // One entry more than corners, for the closing copy ComputeCentroid makes. The zeros stand for
    // corners whose node is not found.
    m_cornerX.assign(static_cast<size_t>(n) + 1, 0.0f);
    m_cornerZ.assign(static_cast<size_t>(n) + 1, 0.0f);
    m_cornerValue.assign(static_cast<size_t>(n) + 1, 0.0f);
    m_resolved = false;
}

// Expects the corner arrays to be sized already, as Load does; it writes into them without growing
// them.
bool CMeshPolygon::ResolveNodes(int nodeCount, const std::vector<CMeshNode>& nodes)
{
    const int limit = std::min(nodeCount, static_cast<int>(nodes.size()));
    m_resolved = false;
    for (size_t j = 0; j < m_nodeIndex.size(); ++j) {
        const int32_t id = m_nodeIndex[j];
        if (id < 0 || id >= limit)
            return false;
        m_cornerX[j] = nodes[id].m_x;
        m_cornerZ[j] = nodes[id].m_z;
        m_cornerValue[j] = nodes[id].m_value;
    }
    m_resolved = true;
    return true;
}

// Shoelace sums over the closed ring. For the square (0,0), (2,0), (2,2), (0,2) the cross products
// are 0, 4, 4, 0, so area2 is 8 and sumX is 4*4 + 4*2 = 24; 24/6 divided by the area 4 gives the
// centroid x of 1. A ring in the other direction flips both signs and gives the same result.
bool CMeshPolygon::ComputeCentroid()
{
    const size_t n = m_nodeIndex.size();
    if (n < 3 || m_cornerX.size() < n + 1)
        return false;
    // Closes the ring, so that i + 1 is valid for the last corner without a wrap.
    m_cornerX[n] = m_cornerX[0];
    m_cornerZ[n] = m_cornerZ[0];
    m_cornerValue[n] = m_cornerValue[0];
    float sumValue = 0.0f, sumX = 0.0f, sumZ = 0.0f, area2 = 0.0f, cornersX = 0.0f, cornersZ = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const float c = m_cornerX[i] * m_cornerZ[i + 1] - m_cornerX[i + 1] * m_cornerZ[i];
        area2 += c;
        sumX += c * (m_cornerX[i] + m_cornerX[i + 1]);
        sumZ += c * (m_cornerZ[i] + m_cornerZ[i + 1]);
        sumValue += m_cornerValue[i];
        cornersX += m_cornerX[i];
        cornersZ += m_cornerZ[i];
    }
    m_meanValue = sumValue / static_cast<float>(n);
    // Without a usable area the division below would give infinity or NaN.
    if (area2 == 0.0f || !std::isfinite(area2)) {
        m_centroidX = cornersX / static_cast<float>(n);
        m_centroidZ = cornersZ / static_cast<float>(n);
        return true;
    }
    m_centroidX = static_cast<float>(sumX * (1.0 / 6.0) / (area2 * 0.5));
    m_centroidZ = static_cast<float>(sumZ * (1.0 / 6.0) / (area2 * 0.5));
    return true;
}

void CModel2D::StoreMesh(CArchive& archive) const
{
    archive << m_meshHeader << static_cast<int32_t>(m_meshNodes.size());
    for (const CMeshNode& node : m_meshNodes)
        node.Store(archive);
    archive << static_cast<int32_t>(m_meshPolygons.size());
    for (const CMeshPolygon& polygon : m_meshPolygons)
        polygon.Store(archive);
    archive << static_cast<int32_t>(m_meshIntegers.size());
    archive.Write(m_meshIntegers.data(), m_meshIntegers.size() * sizeof(int32_t));
}

void CModel2D::LoadMesh(CArchive& archive)
{
    int32_t header = 0;
    archive >> header;
    std::vector<CMeshNode> nodes(
        static_cast<size_t>(archive.ReadCount(kAnyCount, 20, "mesh count out of range")));
    // Starts from the present extent, so the mesh can widen it but not shrink it.
    float xMin = m_xMinimum, xMax = m_xMaximum, zMin = m_zMinimum, zMax = m_zMaximum;
    for (CMeshNode& node : nodes) {
        node.Load(archive);
        xMin = std::min(xMin, node.m_x);
        xMax = std::max(xMax, node.m_x);
        zMin = std::min(zMin, node.m_z);
        zMax = std::max(zMax, node.m_z);
    }
    // A polygon takes at least 12 bytes: its corner count and two integers, with no corners.
    std::vector<CMeshPolygon> polygons(
        static_cast<size_t>(archive.ReadCount(kAnyCount, 12, "mesh count out of range")));
    std::vector<bool> missing(polygons.size(), false);
    for (size_t p = 0; p < polygons.size(); ++p) {
        polygons[p].Load(archive);
        // A polygon with a missing corner stays in the mesh; the loss is noted here and told after
        // the read.
        missing[p] = !polygons[p].ResolveNodes(static_cast<int>(nodes.size()), nodes);
        polygons[p].ComputeCentroid();
    }
    std::vector<int32_t> integers(
        static_cast<size_t>(archive.ReadCount(kAnyCount, 4, "mesh count out of range")));
    archive.Read(integers.data(), integers.size() * sizeof(int32_t));

    // Nothing above has touched the members, so an exception from a damaged mesh leaves the
    // previous one whole.
    m_meshNodes = std::move(nodes);
    m_meshPolygons = std::move(polygons);
    m_meshIntegers = std::move(integers);
    m_xMinimum = xMin;
    m_xMaximum = xMax;
    m_zMinimum = zMin;
    m_zMaximum = zMax;
    // Shown once the whole mesh is read, so a damaged mesh shows none.
    for (bool m : missing)
        if (m)
            UI().Message("Could not find node index");
    // Needs the new nodes, polygons and extent in place.
    FindTopSurface();
}

float CModel2D::GetTopAt(float x, int* node0, int* node1) const
{
    float best = kNoHeight;
    for (const CMeshPolygon& p : m_meshPolygons) {
        const int n = p.CornerCount();
        if (p.m_cornerX.size() < static_cast<size_t>(n) || p.m_cornerZ.size() < static_cast<size_t>(n))
            continue;
        for (int j = 0; j < n; ++j) {
            const int k = j + 1 < n ? j + 1 : 0;
            const float x0 = p.m_cornerX[j], x1 = p.m_cornerX[k];
            if (!Spans(x, x0, x1))
                continue;
            const float h = EdgeHeight(x, x0, p.m_cornerZ[j], x1, p.m_cornerZ[k]);
            // Must run before best is raised. The strict comparison leaves the first of several
            // equally high edges in the outputs.
            if (h > best && node0 != nullptr && node1 != nullptr) {
                *node0 = p.m_nodeIndex[j];
                *node1 = p.m_nodeIndex[k];
            }
            best = std::max(best, h);
        }
    }
    return best;
}

int CModel2D::FindTopSurface()
{
    m_topSurfaceNodes.clear();
    // The extent starts inverted, minimum above maximum, so a model that has received no extent
    // ends here.
    if (!(m_xMaximum >= m_xMinimum))
        return 0;
    // Both ends are counted: an extent from 0 to 1 gives 1 / 0.1 + 1 = 11 steps.
    const double steps = (m_xMaximum - m_xMinimum) / 0.1 + 1;
    // Compared as double before the cast, because converting a double too large for int is
    // undefined.
    const int n = steps < kMaxTopSteps ? static_cast<int>(steps) : kMaxTopSteps;

    // The edges spanning each step, met in ascending x: an edge joins when the walk reaches its
    // lower end and leaves once past its upper end. Among them the highest wins, the first in
    // GetTopAt's order on a tie, which is what GetTopAt's strictly-greater scan gives.
    std::vector<Edge> edges = CollectEdges(m_meshPolygons);
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.lo < b.lo; });
    // Points into edges, which must not grow or be reordered from here on.
    std::vector<const Edge*> active;
    size_t next = 0;

    CTextWriter trace(JoinPath(g_currentFolder, "FindSurface.txt"));
    std::vector<int32_t> list;
    const int nodeCount = static_cast<int>(m_meshNodes.size());
    for (int c = 0; c < n; ++c) {
        // Computed from the step number rather than summed, so rounding errors do not build up.
        const float x = static_cast<float>(m_xMinimum + 0.1 * c);
        while (next < edges.size() && edges[next].lo <= x)
            active.push_back(&edges[next++]);
        const Edge* top = nullptr;
        float height = kNoHeight;
        // No increment here: removing an edge moves the last one into its slot, and that one has
        // to be looked at next.
        for (size_t a = 0; a < active.size();) {
            const Edge* e = active[a];
            // Strictly past the end, since an edge that ends exactly at x still spans it.
            if (e->hi < x) {
                active[a] = active.back();
                active.pop_back();
                continue;
            }
            ++a;
            const float h = EdgeHeight(x, e->x0, e->z0, e->x1, e->z1);
            // Removals shuffle the active list, so a tie is settled by the order number and not by
            // the place in the list.
            if (h > height || (h == height && top != nullptr && e->order < top->order)) {
                top = e;
                height = h;
            }
        }
        const int id0 = top ? top->node0 : -1;
        const int id1 = top ? top->node1 : -1;
        if (trace.IsOpen()) {
            // "%d %f %f %d %d\n" of the step, spelt by the number writers rather than printf: a
            // wide section traces up to kMaxTopSteps lines.
            char line[2 * kXmlNumberChars + 64];
            char* end = XmlFormatInt(line, c);
            *end++ = ' ';
            end = XmlFormatFixedFloat(end, x);
            *end++ = ' ';
            end = XmlFormatFixedFloat(end, height);
            *end++ = ' ';
            end = XmlFormatInt(end, id0);
            *end++ = ' ';
            end = XmlFormatInt(end, id1);
            *end++ = '\n';
            trace.Write(std::string_view(line, static_cast<size_t>(end - line)));
        }
        // Ids outside the node table (a polygon whose corners did not resolve) name no node.
        for (int id : {id0, id1})
            if (id >= 0 && id < nodeCount)
                InsertSorted(list, id);
    }
    m_topSurfaceNodes = std::move(list);
    if (trace.IsOpen()) {
        // The second part of the trace lists the nodes found; the range test above makes each id a
        // valid index.
        for (size_t p = 0; p < m_topSurfaceNodes.size(); ++p) {
            const CMeshNode& node = m_meshNodes[m_topSurfaceNodes[p]];
            trace.Printf("%d %d %f %f \n", static_cast<int>(p), m_topSurfaceNodes[p],
                         static_cast<double>(node.m_x), static_cast<double>(node.m_z));
        }
        trace.Close();
    }
    return static_cast<int>(m_topSurfaceNodes.size());
}
