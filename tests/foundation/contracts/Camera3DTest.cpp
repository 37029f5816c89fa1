/*
 * Checks the camera's start values and its 16-byte record of four floats. ReadBinary refuses a
 * record that is too short and then leaves camera and position alone. A full record gives true
 * even with unusable numbers, each of which is replaced by its default.
 */
#include "foundation/contracts/Camera3D.h"

#include "platform/BinaryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace
{

TEST(Camera3D, StartsAtTheFirstTableEntries)
{
    CCamera3D camera;
    EXPECT_EQ(camera.eyeDistance, 3000.0f);
    EXPECT_EQ(camera.azimuth, -0.6f);
    EXPECT_EQ(camera.elevation, 0.3f);
    EXPECT_EQ(camera.zoom, 10.0f);
    EXPECT_EQ(camera.zoomIndex, 10);
}

TEST(Camera3D, FileHoldsZoomAzimuthElevationEyeDistance)
{
    CCamera3D camera;
    camera.zoom = 2.5f;
    camera.azimuth = 0.1f;
    camera.elevation = 0.2f;
    camera.eyeDistance = 1234.0f;
    CBinaryWriter w;
    camera.WriteBinary(w);
    ASSERT_EQ(w.Size(), 16u);
    float stored[4];
    // Looks at the raw bytes, since a writer and a reader that shared a wrong order would still
    // agree with each other.
    std::memcpy(stored, w.Bytes().data(), 16);
    EXPECT_EQ(stored[0], 2.5f);
    EXPECT_EQ(stored[1], 0.1f);
    EXPECT_EQ(stored[2], 0.2f);
    EXPECT_EQ(stored[3], 1234.0f);

    CBinaryReader r(w.Bytes());
    CCamera3D read;
    ASSERT_TRUE(read.ReadBinary(r));
    EXPECT_EQ(read.zoom, 2.5f);
    EXPECT_EQ(read.eyeDistance, 1234.0f);
}

TEST(Camera3D, AShortRecordChangesNothing)
{
    // One byte short. The filler is not zero, so a partly stored record would change the zoom.
    CBinaryReader r(std::string(15, '\x01'));
    CCamera3D camera;
    EXPECT_FALSE(camera.ReadBinary(r));
    EXPECT_EQ(camera.zoom, 10.0f);
    EXPECT_EQ(r.Position(), 0u);
}

} // namespace

namespace
{

TEST(Camera3D, DamagedValuesReadAsDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The numbers are judged one by one: the third row replaces the zoom of -2 and the infinite
    // distance but keeps 0.5 and 0.7. Zoom must be above 0, while the last row keeps a negative
    // azimuth.
    struct Case {
        float stored[4]; // zoom, azimuth, elevation, eye distance
        float expected[4];
    } cases[] = {
        {{nan, inf, -inf, nan}, {10.0f, -0.6f, 0.3f, 3000.0f}},
        {{0.0f, 0.5f, 0.7f, 100.0f}, {10.0f, 0.5f, 0.7f, 100.0f}},
        {{-2.0f, 0.5f, 0.7f, inf}, {10.0f, 0.5f, 0.7f, 3000.0f}},
        {{0.25f, -1.0f, 2.0f, 5.0f}, {0.25f, -1.0f, 2.0f, 5.0f}},
    };
    for (const Case& c : cases) {
        std::string bytes(16, '\0');
        std::memcpy(bytes.data(), c.stored, 16);
        CBinaryReader r(bytes);
        CCamera3D camera;
        ASSERT_TRUE(camera.ReadBinary(r));
        EXPECT_EQ(camera.zoom, c.expected[0]);
        EXPECT_EQ(camera.azimuth, c.expected[1]);
        EXPECT_EQ(camera.elevation, c.expected[2]);
        EXPECT_EQ(camera.eyeDistance, c.expected[3]);
    }
}

} // namespace
