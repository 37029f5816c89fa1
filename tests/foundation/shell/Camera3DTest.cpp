/*
 * Checks a camera's starting values and its binary record, written and read back through the
 * in-memory streams.
 */
#include "foundation/shell/Camera3D.h"

#include "platform/BinaryStream.h"

#include <gtest/gtest.h>

#include <cstring>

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
    // Four floats of four bytes each; zoomIndex is not part of the record.
    ASSERT_EQ(w.Size(), 16u);
    float stored[4];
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
    // One byte short of a full record. The read must fail as a whole, with the zoom kept and the
    // reader back at its start, even though three floats would have fit.
    CBinaryReader r(std::string(15, '\x01'));
    CCamera3D camera;
    EXPECT_FALSE(camera.ReadBinary(r));
    EXPECT_EQ(camera.zoom, 10.0f);
    EXPECT_EQ(r.Position(), 0u);
}

} // namespace
