/*
 * Checks how a georeference is written to and read from the text block of a section file.
 * WriteBlock and ReadBlock wrap the two static functions of CGeoReference, so the tests can
 * compare exact bytes and feed hand-made text. The reader returns 1 for a block taken over, 0 for
 * a block saying there is none and -1 for a damaged one, and only 1 may change the caller's
 * georeference.
 */
#include "GeoReferenceTestSupport.h"
#include "geo/georef/GeoReference.h"
#include "platform/AtomicFile.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Takes a null georeference too. The file is closed before it is read back, so that buffered text
// has reached it, and the raw bytes keep the line ends visible.
std::string WriteBlock(const CGeoReference* geo, const std::string& path)
{
    CTextWriter out(path);
    CGeoReference::WriteSectionBlock(geo, out);
    EXPECT_TRUE(out.Close());
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// Parses from memory; geo may be empty or already hold a georeference, and the reader decides
// whether to replace it.
int ReadBlock(const std::string& text, std::unique_ptr<CGeoReference>& geo)
{
    CLineReader in;
    in.SetText(text);
    return CGeoReference::ReadSectionBlock(in, geo);
}

TEST_F(GeoReferenceTest, SectionBlockOfKindThreeIsWrittenInFullAndReadBack)
{
    auto geo = RecordSample();
    geo->kind = 3;
    // Twelve decimals, two more than the block stores, so the text shows the rounding to
    // 35.1234567890.
    geo->corners[0]->latitude = 35.123456789012;
    const std::string text = WriteBlock(geo.get(), InFolder("block.txt"));
    // The leading 1 announces a grid after the four corners: its size, its origin and its cell
    // size, a pair per line.
    EXPECT_EQ(text, "1\r\n"
                    "35.1234567890 139.0000000000\r\n"
                    "35.1250000000 138.7500000000\r\n"
                    "35.2500000000 138.5000000000\r\n"
                    "35.3750000000 138.2500000000\r\n"
                    "7 9\r\n"
                    "10.250000 -20.500000\r\n"
                    "2.500000 1.250000\r\n");
    std::unique_ptr<CGeoReference> read;
    ASSERT_EQ(ReadBlock(text, read), 1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, 3);
    EXPECT_NEAR(read->corners[0]->latitude, 35.123456789, 1e-12);
    EXPECT_EQ(read->corners[3]->longitude, 138.25);
    EXPECT_EQ(read->NX, 7);
    EXPECT_EQ(read->NY, 9);
    EXPECT_EQ(read->originY, -20.5);
    EXPECT_EQ(read->cellSizeY, 1.25f);
    // The cells are not in the block; reading allocates them from the size, 7 x 9 = 63.
    EXPECT_EQ(read->cellPresent.size(), 63u);
    // The projected position is not stored either, so the expected one is computed on a copy of
    // the corner read.
    CGeoCornerPoint expected = *read->corners[0];
    EXPECT_EQ(LatLonToUtm(expected), 54);
    EXPECT_EQ(read->zone, 54);
    EXPECT_EQ(read->corners[0]->zone, 54);
    EXPECT_EQ(read->corners[0]->projectedX, expected.projectedX);
    EXPECT_EQ(read->corners[1]->projectedX, 0.0) << "only the bottom-left corner is projected";
}

// Corners without a source grid used to be written as no georeference at all and were lost.
TEST_F(GeoReferenceTest, SectionBlockKeepsCornersWithoutAGrid)
{
    auto geo = RecordSample();
    geo->kind = 2;
    const std::string text = WriteBlock(geo.get(), InFolder("block.txt"));
    EXPECT_EQ(text.substr(0, 3), "2\r\n");
    std::unique_ptr<CGeoReference> read;
    ASSERT_EQ(ReadBlock(text, read), 1);
    EXPECT_EQ(read->kind, 2);
    EXPECT_EQ(read->corners[2]->latitude, 35.25);
    EXPECT_EQ(read->NX, 0) << "no grid";

    EXPECT_EQ(WriteBlock(nullptr, InFolder("none.txt")), "0\r\n");
    // Corners that exist but are all zero count as no georeference and give the same block as
    // null.
    CGeoReference zeros;
    zeros.EnsureCornerPoints();
    EXPECT_EQ(WriteBlock(&zeros, InFolder("zeros.txt")), "0\r\n");
}

TEST(GeoReferenceSectionBlock, ReaderTakesCountsAndRefusesDamagedBlocksWithoutChange)
{
    // Four valid corners, shared by the cases so that each differs only in its count or in what
    // follows.
    const std::string corners = "35 139\n35 139.01\n35.01 139\n35.01 139.01\n";
    struct Case {
        const char* name;
        std::string text;
        int result;
        int kind; // of the georeference afterwards; -1 for none
    } cases[] = {
        {"count 0", "0\n", 0, -1},
        {"negative count", "-4\n", 0, -1},
        {"count 5 is corners only", "5\n" + corners, 1, 2},
        {"count 1 with grid", "1\n" + corners + "3 4\n1 2\n0.5 0.5\n", 1, 3},
        {"count 1 with an empty grid", "1\n" + corners + "0 4\n1 2\n0.5 0.5\n", 1, 3},
        {"no count", "x\n", -1, -1},
        {"nothing at all", "", -1, -1},
        {"a corner short", "2\n35 139\n35 139.01\n35.01\n35.01 139.01\n", -1, -1},
        {"ends after the grid size", "1\n" + corners + "3 4\n", -1, -1},
        {"grid too large", "1\n" + corners + "30000 30000\n1 2\n0.5 0.5\n", -1, -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CGeoReference> geo;
        EXPECT_EQ(ReadBlock(c.text, geo), c.result) << c.name;
        EXPECT_EQ(geo ? geo->kind : -1, c.kind) << c.name;
        if (c.kind == 3) {
            // An empty grid of 0 x 4 is accepted and has no cells, while 30000 x 30000, 900
            // million cells, is refused.
            EXPECT_EQ(geo->cellPresent.size(), static_cast<size_t>(geo->NX * geo->NY)) << c.name;
        }

        // An existing georeference is left as it was by a damaged block.
        auto existing = std::make_unique<CGeoReference>();
        existing->kind = 2;
        existing->EnsureCornerPoints();
        // A latitude that occurs in no case, so a partly applied block would be recognised.
        existing->corners[0]->latitude = -7.0;
        const int result = ReadBlock(c.text, existing);
        // Covers the result 0 as well as -1: a block without a georeference does not clear the
        // existing one.
        if (result != 1) {
            EXPECT_EQ(existing->kind, 2) << c.name;
            EXPECT_EQ(existing->corners[0]->latitude, -7.0) << c.name;
        }
    }
}

} // namespace
