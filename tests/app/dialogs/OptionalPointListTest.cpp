/*
 * Imports text files of x, y and value and checks how lines become slots. Import empties the list,
 * then adds one slot per read and fills it if three numbers are found; its result is the number of
 * points, not of slots. Slots keeps the gaps and Points leaves them out, so an index into one does
 * not fit the other.
 */
#include "app/dialogs/OptionalPointList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(OptionalPointList, OneSlotPerLineAPointWhereALineHoldsThreeNumbers)
{
    // The file mixes CR LF and LF, spaces and tabs, and ends without a line end, yet the last line
    // still counts. Exponents are read as well: -1e2 is -100 and 2e1 is 20.
    const std::string path = WriteFile("optional5.txt", "10 20 300\r\n"
                                                        "x y value\r\n"
                                                        "11.5\t21.5\t310.25\n"
                                                        "12 22\n"
                                                        "-1e2 2e1 1.5e2");
    COptionalPointList list;
    EXPECT_EQ(list.Import(path), 3);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.PointCount(), 3);
    const auto& slots = list.Slots();
    // The slots must be known to be filled before they are dereferenced below.
    ASSERT_TRUE(slots[0] && slots[2] && slots[4]);
    EXPECT_FALSE(slots[1]);
    EXPECT_FALSE(slots[3]);
    EXPECT_EQ(slots[2]->m_x, 11.5);
    EXPECT_EQ(slots[2]->m_y, 21.5);
    EXPECT_EQ(slots[2]->m_value, 310.25f);
    EXPECT_EQ(slots[4]->m_x, -100.0);
    // The markers of coordinates that are not set.
    EXPECT_EQ(slots[0]->m_latitude, 1000.0);
    EXPECT_EQ(slots[0]->m_longitude, 1000.0);
    EXPECT_EQ(slots[0]->m_zone, -1);
    EXPECT_EQ(slots[0]->m_easting, -1e7);
    EXPECT_EQ(slots[0]->m_northing, -1e7);
    EXPECT_EQ(slots[0]->m_elevation, 0.0);

    const auto points = list.Points();
    ASSERT_EQ(points.size(), 3u);
    // Points skips the gaps: point 1 is slot 2 and point 2 is slot 4. The imported value becomes
    // z.
    EXPECT_EQ(points[1].x, 11.5f);
    EXPECT_EQ(points[1].z, 310.25f);
    EXPECT_EQ(points[2].y, 20.0f);
}

TEST(OptionalPointList, ALineLongerThanOneReadTakesSeveralSlots)
{
    // 1023 characters and its line end: the line end is a read of its own. 1022 and the line end
    // fit one read.
    const std::string longLine = "1 2 3" + std::string(1018, ' ');
    ASSERT_EQ(longLine.size(), 1023u);
    const std::string fits = "1 2 3" + std::string(1017, ' ');
    // A read takes up to 1023 characters, line end included. The 2100 blanks and their line end
    // split into 1023, 1023 and 55, which makes three slots without a point.
    const struct {
        std::string bytes;
        int slots, points;
    } cases[] = {
        {longLine + "\n4 5 6\n", 3, 2},
        {longLine + "\r\n4 5 6\r\n", 3, 2}, // CR LF is one character, as in
                                            // text mode
        {fits + "\n4 5 6\n", 2, 2},
        {std::string(2100, ' ') + "\n", 3, 0},
        {"", 0, 0},
        {"\n\n", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        COptionalPointList list;
        EXPECT_EQ(list.Import(WriteFile("optional_long.txt", c.bytes)), c.points);
        EXPECT_EQ(list.Count(), c.slots);
    }
}

TEST(OptionalPointList, AnUnopenableFileLeavesTheListEmpty)
{
    COptionalPointList list;
    list.Import(WriteFile("optional_one.txt", "1 2 3\n"));
    // The list must hold something first, or the empty list after the failed import would prove
    // nothing.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Import((std::filesystem::path(testing::TempDir()) / "no such folder" / "x.txt").string()),
              0);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
