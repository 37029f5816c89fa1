// The polygon mesh of a .geo section: nodes (x along the section, z elevation, a value), polygons
// over those nodes with their corner copies and centroids, and the top surface (the nodes of the
// highest edges, found at 0.1 steps of x). Lengths in the section's unit.
//
// Stored form (inside the section block): header value, node count and nodes (x, z, value
// float32, two int32), polygon count and polygons (corner count, two int32, the corner node
// indices), integer-list count and integers. A reader refuses a count that is negative or larger
// than the bytes that remain could hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CArchive;

class CMeshNode
{
public:
    void Store(CArchive& archive) const;
    void Load(CArchive& archive);

    float m_x = 0.0f;
    float m_z = 0.0f;
    float m_value = 0.0f;
    int32_t m_a = 0;
    int32_t m_b = 0;
};

class CMeshPolygon
{
public:
    void Store(CArchive& archive) const;
    // Throws CArchiveException on a corner count that is negative or beyond the remaining bytes.
    void Load(CArchive& archive);
    // Copies x, z and value of each corner's node; false at the first corner index outside the
    // table (the corners before it stay resolved).
    bool ResolveNodes(int nodeCount, const std::vector<CMeshNode>& nodes);
    // Mean value and centroid of the closed ring; false below 3 corners. A ring without area
    // (collinear or repeated corners) takes the mean of its corners as centroid.
    bool ComputeCentroid();

    int CornerCount() const { return static_cast<int>(m_nodeIndex.size()); }

    std::vector<int32_t> m_nodeIndex;
    int32_t m_a = 0;
    int32_t m_b = 0;
    // Corner count + 1 entries; the last closes the ring.
    std::vector<float> m_cornerX;
    std::vector<float> m_cornerZ;
    std::vector<float> m_cornerValue;
    float m_centroidX = 0.0f;
    float m_centroidZ = 0.0f;
    float m_meanValue = 0.0f;
    bool m_resolved = false;
};

class CModel2D
{
public:
    static constexpr float kNoHeight = -1.0e8f;
    static constexpr float kTopStep = 0.1f;
    // The top-surface search walks at most this many steps (20 km of section at 0.1), so a
    // damaged extent cannot make it walk, and trace, without end.
    static constexpr int kMaxTopSteps = 200000;

    virtual ~CModel2D() = default;

    void StoreMesh(CArchive& archive) const;
    // Replaces the mesh by the stored one, widens the extent by its nodes, resolves the polygons
    // ("Could not find node index" once per polygon with a missing corner) and finds the top
    // surface. Throws CArchiveException on damaged data.
    void LoadMesh(CArchive& archive);

    // The height of the highest mesh edge over x (kNoHeight when none spans it). When both
    // outputs are given they receive the corner node indices of the first edge, in polygon and
    // corner order, that reaches that height.
    float GetTopAt(float x, int* node0 = nullptr, int* node1 = nullptr) const;
    // Walks x from the extent's minimum in steps of 0.1 and collects the node indices of the top
    // edges, ascending and unique, as GetTopAt gives them; traces to "FindSurface.txt" in the
    // current data folder. The number of top-surface nodes.
    int FindTopSurface();

    int32_t m_geologicalItemsPresent = 0;
    int32_t m_meshPresent = 0;
    int32_t m_meshHeader = 0;
    int32_t m_language = 0;
    int32_t m_valueLocation = 0; // 0: values belong to cells, otherwise to grid nodes
    int32_t m_nx = 0;
    int32_t m_nz = 0;
    std::string m_legendUnit;
    std::string m_legendTitle;
    std::vector<CMeshNode> m_meshNodes;
    std::vector<CMeshPolygon> m_meshPolygons;
    std::vector<int32_t> m_meshIntegers;
    float m_xMinimum = 1.0e9f;
    float m_xMaximum = -1.0e9f;
    float m_zMinimum = 1.0e9f;
    float m_zMaximum = -1.0e9f;
    std::vector<int32_t> m_topSurfaceNodes;
};
