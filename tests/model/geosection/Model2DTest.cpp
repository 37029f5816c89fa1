/*
 * Tests the triangulated section of CModel2D from single polygons up to a whole mesh read from an
 * archive. Polygons are built by hand and asked for their centroid and for the highest edge over
 * an x, and FindTopSurface, which repeats that question in steps of 0.1, is compared with GetTopAt
 * step by step. Because the walk writes a trace file, its tests share a fixture that redirects the
 * global data folder and puts it back afterwards. Loading is checked for node lookup, for an exact
 * round trip and for refusing impossible counts.
 */
#include "model/geosection/Model2D.h"
#include "foundation/helpers/Globals.h"

#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "support/ByteBuilder.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace
{

// Without ids the corners are numbered 0, 1, 2 and so on; given ids have to match the corners in
// number. Corner values are 1 to n, so the expected mean is (n + 1) / 2, such as 2.5 for a square.
CMeshPolygon Polygon(std::vector<std::pair<float, float>> corners, std::vector<int32_t> ids = {})
{
    CMeshPolygon p;
    if (ids.empty())
        for (size_t n = 0; n < corners.size(); ++n)
            ids.push_back(static_cast<int32_t>(n));
    p.m_nodeIndex = ids;
    // One slot more than there are corners is kept for the closing corner, which ComputeCentroid
    // fills with a copy of the first.
    p.m_cornerX.assign(corners.size() + 1, 0.0f);
    p.m_cornerZ.assign(corners.size() + 1, 0.0f);
    p.m_cornerValue.assign(corners.size() + 1, 0.0f);
    for (size_t n = 0; n < corners.size(); ++n) {
        p.m_cornerX[n] = corners[n].first;
        p.m_cornerZ[n] = corners[n].second;
        p.m_cornerValue[n] = static_cast<float>(n + 1);
    }
    return p;
}

// FindTopSurface writes its trace into the current data folder, never the working folder; each
// test gets a data folder and a working folder of its own.
class Mesh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both the working folder and the data folder are process-wide, so they are saved here
        // before they are changed; otherwise later tests would inherit folders that TearDown
        // deletes.
        m_old = std::filesystem::current_path();
        m_oldDataFolder = g_currentFolder;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id together keep tests apart that run at the same time in
        // several processes.
        m_folder = std::filesystem::temp_directory_path() /
                   (std::string("quellion-mesh-") + info->name() + "-" + std::to_string(::getpid()));
        m_working = m_folder / "working";
        std::filesystem::create_directories(m_working);
        std::filesystem::current_path(m_working);
        g_currentFolder = m_folder.string();
    }
    void TearDown() override
    {
        // A trace written to the working folder by mistake would leave a file here and fail the
        // test. This has to be looked at before the folder is removed.
        EXPECT_TRUE(std::filesystem::is_empty(m_working));
        g_currentFolder = m_oldDataFolder;
        // The process leaves the working folder before it is deleted, so that it does not stay in
        // a folder that is gone. The removal takes an error code and so reports a failure without
        // throwing.
        std::filesystem::current_path(m_old);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::vector<std::string> TraceLines() const
    {
        // Lines are split at LF, so the CR of each line end stays on the string, and expected
        // lines end in "\r". If there is no file, the result is empty.
        std::ifstream in(m_folder / "FindSurface.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::filesystem::path m_old, m_folder, m_working;
    std::string m_oldDataFolder;
};

} // namespace

TEST(MeshPolygon, ComputeCentroid_AreaCentroidMeanValueAndDegenerateRings)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> corners;
        bool ok;
        float x, z, mean;
    };
    // The L consists of a 1 x 2 and a 1 x 1 block, so x is (2 x 0.5 + 1 x 1.5) / 3 = 5/6, and z is
    // the same by symmetry. Its clockwise order makes the signed area negative, which must cancel
    // out. The collinear ring has no area to divide by and falls back to the mean of its corners,
    // while two corners are refused.
    const Case cases[] = {
        {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true, 1.0f, 1.0f, 2.5f},
        {"triangle", {{0, 0}, {3, 0}, {0, 3}}, true, 1.0f, 1.0f, 2.0f},
        {"clockwise L",
         {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}},
         true,
         5.0f / 6.0f,
         5.0f / 6.0f,
         3.5f},
        {"two corners", {{0, 0}, {1, 1}}, false, 0, 0, 0},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, true, 1.0f, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeshPolygon p = Polygon(c.corners);
        ASSERT_EQ(p.ComputeCentroid(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_NEAR(p.m_centroidX, c.x, 1e-5);
        EXPECT_NEAR(p.m_centroidZ, c.z, 1e-5);
        EXPECT_FLOAT_EQ(p.m_meanValue, c.mean);
        EXPECT_EQ(p.m_cornerX[c.corners.size()], p.m_cornerX[0]);
    }
}

TEST(Model2D, GetTopAt_HighestEdgeOverXFirstEdgeOnATie)
{
    CModel2D mesh;
    // A vertical edge at x = 1 from 0 to 5, and two polygons sharing a top edge at z = 2.
    mesh.m_meshPolygons.push_back(Polygon({{0, 0}, {1, 0}, {1, 5}}, {10, 11, 12}));
    mesh.m_meshPolygons.push_back(Polygon({{2, 0}, {4, 0}, {4, 2}, {2, 2}}, {20, 21, 22, 23}));
    mesh.m_meshPolygons.push_back(Polygon({{4, 2}, {2, 2}, {3, 1}}, {30, 31, 32}));
    int a = -1, b = -1;
    // Along a vertical edge the upper end counts: both ends are at x = 1, and 5 is reported, not
    // the 0 of the bottom edge.
    EXPECT_FLOAT_EQ(mesh.GetTopAt(1.0f, &a, &b), 5.0f);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 12);
    EXPECT_FLOAT_EQ(mesh.GetTopAt(0.5f, &a, &b), 2.5f); // on the slanted edge 12 -> 10
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 10);
    EXPECT_FLOAT_EQ(mesh.GetTopAt(3.0f, &a, &b), 2.0f);
    EXPECT_EQ(a, 22); // the first polygon's top edge, not the later one's
    EXPECT_EQ(b, 23);
    // The preset -7 shows that the node outputs are left alone where no edge lies over x.
    a = b = -7;
    EXPECT_FLOAT_EQ(mesh.GetTopAt(9.0f, &a, &b), CModel2D::kNoHeight);
    EXPECT_EQ(a, -7);
}

TEST_F(Mesh, FindTopSurface_StepsOfATenthOverTheExtent)
{
    CModel2D mesh;
    mesh.m_meshNodes = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}};
    mesh.m_meshPolygons.push_back(Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    mesh.m_xMinimum = 0.0f;
    mesh.m_xMaximum = 1.0f;
    EXPECT_EQ(mesh.FindTopSurface(), 3);
    // Node 0 is absent because of the tie at x = 0: edge 2 -> 3 and edge 3 -> 0 both reach height
    // 1, and the earlier one wins. At x = 1 the tie goes to edge 1 -> 2, which brings in node 1
    // although it lies at the bottom.
    EXPECT_EQ(mesh.m_topSurfaceNodes, (std::vector<int32_t>{1, 2, 3}));
    const std::vector<std::string> lines = TraceLines();
    // A width of 1 gives 1 / 0.1 + 1 = 11 steps, followed by one line for each top node with its
    // position in the list, its number, x and z.
    ASSERT_EQ(lines.size(), 11u + 3u);
    EXPECT_EQ(lines[0], "0 0.000000 1.000000 2 3\r");   // the top edge before the vertical 3 -> 0
    EXPECT_EQ(lines[10], "10 1.000000 1.000000 1 2\r"); // the vertical edge 1 -> 2 before the top
    EXPECT_EQ(lines[11], "0 1 1.000000 0.000000 \r");
}

TEST_F(Mesh, FindTopSurface_EmptyMeshHasNoTop)
{
    CModel2D mesh;
    EXPECT_EQ(mesh.FindTopSurface(), 0);
    mesh.m_xMinimum = -3.0e38f;
    // The width of 6e38 is beyond the largest float, about 3.4e38, so a step count taken straight
    // from it would not fit an int.
    mesh.m_xMaximum = 3.0e38f; // a damaged extent walks a bounded number of steps
    EXPECT_EQ(mesh.FindTopSurface(), 0);
}

// The walk with its edge index against GetTopAt called at every step, on random meshes with
// shared heights, vertical edges and steps that fall on corners.
TEST_F(Mesh, FindTopSurface_AgreesWithAScanOfEveryEdgeAtEveryStep)
{
    // A fixed seed repeats the same meshes on every run, so a trial number in a failure message
    // can be found again.
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial) {
        CModel2D mesh;
        std::uniform_int_distribution<int> coordinate(0, 60);
        const int nodes = 30;
        for (int n = 0; n < nodes; ++n) {
            // Coordinates are coarse on purpose: x falls on halves and z on whole numbers from 0
            // to 7, which makes equal heights and vertical edges frequent.
            const float x = static_cast<float>(coordinate(random)) * 0.5f;
            const float z = static_cast<float>(coordinate(random) % 8);
            mesh.m_meshNodes.push_back({x, z, 0, 0, 0});
            mesh.m_xMinimum = std::min(mesh.m_xMinimum, x);
            mesh.m_xMaximum = std::max(mesh.m_xMaximum, x);
        }
        std::uniform_int_distribution<int> node(0, nodes - 1), corners(2, 5);
        for (int p = 0; p < 25; ++p) {
            std::vector<std::pair<float, float>> xz;
            std::vector<int32_t> ids;
            for (int c = corners(random); c > 0; --c) {
                ids.push_back(node(random));
                xz.push_back({mesh.m_meshNodes[ids.back()].m_x, mesh.m_meshNodes[ids.back()].m_z});
            }
            mesh.m_meshPolygons.push_back(Polygon(xz, ids));
        }
        std::vector<int32_t> expected;
        const int steps = static_cast<int>((mesh.m_xMaximum - mesh.m_xMinimum) / 0.1 + 1);
        for (int c = 0; c < steps; ++c) {
            int a = -1, b = -1;
            // x is computed from the step number, not summed up, and with the same rounding to
            // float as the walk; a different rounding could pick another edge at a corner.
            mesh.GetTopAt(static_cast<float>(mesh.m_xMinimum + 0.1 * c), &a, &b);
            for (int id : {a, b})
                if (id >= 0 && std::find(expected.begin(), expected.end(), id) == expected.end())
                    expected.push_back(id);
        }
        // FindTopSurface gives node numbers in ascending order without repeats, so the list
        // collected in walking order is sorted before the comparison.
        std::sort(expected.begin(), expected.end());
        mesh.FindTopSurface();
        EXPECT_EQ(mesh.m_topSurfaceNodes, expected) << "trial " << trial;
    }
}

// Each step's trace line is what printf writes for "%d %f %f %d %d": a walk from a negative,
// fractional start over heights of many magnitudes, and steps over no edge at all.
TEST_F(Mesh, FindTopSurface_TracesEachStepAsPrintfWritesIt)
{
    CModel2D mesh;
    mesh.m_meshNodes = {{-3.3f, 1.0e6f, 0, 0, 0}, {-1.05f, -0.000123f, 0, 0, 0}, {0.7f, 12345.678f, 0, 0, 0}};
    mesh.m_meshPolygons.push_back(
        Polygon({{-3.3f, 1.0e6f}, {-1.05f, -0.000123f}, {0.7f, 12345.678f}}, {0, 1, 2}));
    // The extent reaches past the polygon on both sides: steps 0 to 7 lie left of -3.3 and the
    // last eight lie right of 0.7. Those lines carry the no-height value and -1 for both nodes.
    mesh.m_xMinimum = -4.04f;
    mesh.m_xMaximum = 1.5f;
    mesh.FindTopSurface();
    const std::vector<std::string> lines = TraceLines();
    const int steps = static_cast<int>((mesh.m_xMaximum - mesh.m_xMinimum) / 0.1 + 1);
    ASSERT_GE(lines.size(), static_cast<size_t>(steps));
    for (int c = 0; c < steps; ++c) {
        const float x = static_cast<float>(mesh.m_xMinimum + 0.1 * c);
        int a = -1, b = -1;
        const float height = mesh.GetTopAt(x, &a, &b);
        EXPECT_EQ(lines[c],
                  Sprintf("%d %f %f %d %d\r", c, static_cast<double>(x), static_cast<double>(height), a, b));
    }
}

TEST_F(Mesh, LoadMesh_ResolvesCornersAndNamesEachPolygonWithAMissingNode)
{
    CScriptedUserInteraction ui;
    CByteBuilder b;
    // The stream holds a header, the nodes as x, z, value and two integers, the polygons as a
    // corner count, two integers and node numbers, and last a counted list of integers.
    b.I32(99).I32(3);
    b.F32(0).F32(0).F32(5).I32(1).I32(2);
    b.F32(2).F32(0).F32(6).I32(0).I32(0);
    b.F32(0).F32(2).F32(7).I32(0).I32(0);
    b.I32(3);
    b.I32(3).I32(8).I32(9).I32(0).I32(1).I32(2);
    b.I32(3).I32(0).I32(0).I32(0).I32(1).I32(3); // corner 3 does not exist
    b.I32(2).I32(0).I32(0).I32(-1).I32(0);       // neither does -1
    b.I32(2).I32(40).I32(41);
    CBinaryReader in(b.Bytes());
    CArchive ar(in);
    CModel2D mesh;
    mesh.LoadMesh(ar);
    // The third polygon has its bad number first, so reaching the end exactly shows that the
    // remaining numbers are still read; stopping early would shift all that follows.
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(mesh.m_meshNodes.size(), 3u);
    EXPECT_EQ(mesh.m_meshNodes[0].m_b, 2);
    ASSERT_EQ(mesh.m_meshPolygons.size(), 3u);
    EXPECT_TRUE(mesh.m_meshPolygons[0].m_resolved);
    EXPECT_EQ(mesh.m_meshPolygons[0].m_a, 8);
    EXPECT_NEAR(mesh.m_meshPolygons[0].m_centroidX, 2.0f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(mesh.m_meshPolygons[0].m_meanValue, 6.0f);
    EXPECT_FALSE(mesh.m_meshPolygons[1].m_resolved);
    EXPECT_FLOAT_EQ(mesh.m_meshPolygons[1].m_cornerX[1], 2.0f); // resolved before the missing one
    EXPECT_EQ(mesh.m_meshIntegers, (std::vector<int32_t>{40, 41}));
    EXPECT_EQ(mesh.m_xMinimum, 0.0f);
    EXPECT_EQ(mesh.m_xMaximum, 2.0f);
    EXPECT_EQ(mesh.m_zMaximum, 2.0f);
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{"Could not find node index", "Could not find node index"}));
    // The load itself has already searched the top surface, which is why this test needs the
    // fixture's folders.
    EXPECT_EQ(mesh.m_topSurfaceNodes, (std::vector<int32_t>{0, 1, 2}));

    CBinaryWriter out;
    CArchive store(out);
    mesh.m_meshHeader = 99;
    mesh.StoreMesh(store);
    // Unresolved polygons are stored with their original numbers, 3 and -1 included, so the bytes
    // match the input. The header is set beforehand, so the comparison does not depend on what the
    // load keeps of it.
    EXPECT_EQ(out.Bytes(), b.Bytes());
}

TEST(Model2D, LoadMesh_RefusesCountsBeyondTheData)
{
    // One bad count for each place that has one: a negative node count, a million nodes with four
    // bytes left, a polygon with 0x7fffffff corners, and five integers announced where one
    // follows. Each has to end in an exception and leave no nodes behind.
    const std::string cases[] = {
        CByteBuilder().I32(0).I32(-1).Bytes(),
        CByteBuilder().I32(0).I32(1000000).F32(0).Bytes(),
        CByteBuilder().I32(0).I32(0).I32(1).I32(0x7fffffff).I32(0).I32(0).Bytes(),
        CByteBuilder().I32(0).I32(0).I32(0).I32(5).I32(1).Bytes(),
    };
    for (const std::string& bytes : cases) {
        CBinaryReader in(bytes);
        CArchive ar(in);
        CModel2D mesh;
        EXPECT_THROW(mesh.LoadMesh(ar), CArchiveException);
        EXPECT_TRUE(mesh.m_meshNodes.empty());
    }
}
