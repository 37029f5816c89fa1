/*
 * Checks the 840-byte binary form of the axis settings against a block assembled by hand, so
 * writer and reader are each held to the layout and not merely to each other. SampleBlock() gives
 * the bytes expected for SampleSettings(), and the reading tests patch single offsets of it before
 * handing it to a CBinaryReader. ReadBinary returns 1 once it has taken a whole block, even if the
 * numbers are unusable and valid ends at 0; a short block gives 0. The last test covers the two
 * choices that live in the profile between objects.
 */
#include "foundation/contracts/AxisSetting3D.h"

#include "foundation/helpers/Settings.h"
#include "platform/BinaryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace
{

// An 840-byte block built by hand from the layout, independent of the writer.
class Block
{
public:
    // Starts all zero, so an offset that is never set counts as a zero number or an empty text.
    Block() : m_bytes(CAxisSetting3D::kBlockSize, '\0') {}
    Block& I32(size_t offset, int32_t v)
    {
        // memcpy, because the bytes of a string are not promised to be aligned for an int32_t.
        std::memcpy(&m_bytes[offset], &v, 4);
        return *this;
    }
    Block& F32(size_t offset, float v)
    {
        std::memcpy(&m_bytes[offset], &v, 4);
        return *this;
    }
    // Fills the whole 128-byte field: the units, then zeros.
    Block& Text(size_t offset, const std::u16string& units)
    {
        // Swaps 128 bytes for 128, so the block keeps its length. This also wipes a longer text
        // set earlier, which matters to tests that overwrite a field of SampleBlock().
        m_bytes.replace(offset, 128, 128, '\0');
        // Low byte first: "Y" (0x0059) is stored as 59 00. Callers must pass at most 64 units, the
        // size of one field.
        for (size_t k = 0; k < units.size(); ++k) {
            m_bytes[offset + 2 * k] = static_cast<char>(units[k] & 0xFF);
            m_bytes[offset + 2 * k + 1] = static_cast<char>(units[k] >> 8);
        }
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Neighbouring numbers differ, so two swapped fields show up in a comparison. The captions stay at
// the constructor's defaults.
CAxisSetting3D SampleSettings()
{
    CAxisSetting3D s;
    s.reserved = 7;
    s.axis[0].minimum = -10.5f;
    s.axis[0].maximum = 250.0f;
    s.axis[0].interval = 25.0f;
    s.axis[0].tickCount = 11;
    s.axis[0].labelOffset = 1000.0f;
    s.axis[1].minimum = 0.0f;
    s.axis[1].maximum = 120.0f;
    s.axis[1].interval = 20.0f;
    s.axis[1].tickCount = 7;
    s.axis[1].labelOffset = -5.0f;
    s.depth.minimum = -30.0f;
    s.depth.maximum = 15.0f;
    s.depth.interval = 5.0f;
    s.depth.tickCount = 10;
    s.depth.labelOffset = 0.25f;
    // Set here because the constructor takes these two from the profile, which another test
    // changes.
    s.nDecimalPlaces = 2;
    s.iVerticalAxis = 1;
    return s;
}

// The sample with the default captions, laid out by hand: pair 1 ("Y", "m") plain, pair 2
// ("X", "m") and the depth pair with a line feed.
Block SampleBlock()
{
    Block b;
    // Each axis group takes 276 bytes, five 4-byte numbers and two 128-byte texts, so the groups
    // start at 4, 280 and 556. The last text ends at 704 + 128 = 832, where the two choices
    // follow.
    b.I32(0, 7).F32(4, -10.5f).F32(8, 250.0f).F32(12, 25.0f).I32(16, 11).F32(20, 1000.0f);
    b.Text(24, u"Y").Text(152, u"m");
    b.F32(280, 0.0f).F32(284, 120.0f).F32(288, 20.0f).I32(292, 7).F32(296, -5.0f);
    b.Text(300, u"X\n").Text(428, u"m\n");
    b.F32(556, -30.0f).F32(560, 15.0f).F32(564, 5.0f).I32(568, 10).F32(572, 0.25f);
    b.Text(576, u"Depth\n").Text(704, u"m\n");
    b.I32(832, 2).I32(836, 1);
    return b;
}

// Uses EXPECT because a fatal ASSERT needs a function that returns void.
std::string Write(const CAxisSetting3D& s)
{
    CBinaryWriter w;
    EXPECT_EQ(s.WriteBinary(w), 1);
    return w.TakeBytes();
}

TEST(AxisSetting3D, WritesTheBlockByteForByte)
{
    std::string bytes = Write(SampleSettings());
    ASSERT_EQ(bytes.size(), 840u);
    EXPECT_EQ(bytes, SampleBlock().Bytes());
}

TEST(AxisSetting3D, WritesAtTheCurrentPosition)
{
    CBinaryWriter w;
    // Ten bytes are already in the stream, so the layout's offsets must count from where the block
    // starts, not from the start of the stream.
    w.WriteBytes("0123456789");
    SampleSettings().WriteBinary(w);
    ASSERT_EQ(w.Size(), 850u);
    EXPECT_EQ(w.Bytes().substr(10), SampleBlock().Bytes());
}

TEST(AxisSetting3D, ReadsTheBlockAndDropsTheStoredLineFeeds)
{
    // The trailing "next" shows that the reader stops at 840 and leaves what follows for the next
    // read.
    CBinaryReader r(SampleBlock().Bytes() + "next");
    CAxisSetting3D s;
    ASSERT_EQ(s.ReadBinary(r), 1);
    EXPECT_EQ(r.Position(), 840u);
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.reserved, 7);
    EXPECT_EQ(s.axis[0].minimum, -10.5f);
    EXPECT_EQ(s.axis[0].tickCount, 11);
    EXPECT_EQ(s.axis[0].labelOffset, 1000.0f);
    EXPECT_EQ(s.axis[1].maximum, 120.0f);
    EXPECT_EQ(s.axis[1].labelOffset, -5.0f);
    EXPECT_EQ(s.depth.minimum, -30.0f);
    EXPECT_EQ(s.depth.tickCount, 10);
    EXPECT_EQ(s.depth.labelOffset, 0.25f);
    EXPECT_EQ(s.axis[0].label, "Y");
    EXPECT_EQ(s.axis[0].unit, "m");
    EXPECT_EQ(s.axis[1].label, "X");
    EXPECT_EQ(s.axis[1].unit, "m");
    EXPECT_EQ(s.depth.label, "Depth");
    EXPECT_EQ(s.depth.unit, "m");
    EXPECT_EQ(s.nDecimalPlaces, 2);
    EXPECT_EQ(s.iVerticalAxis, 1);
}

TEST(AxisSetting3D, RoundTripsDoNotGrowTheTexts)
{
    CAxisSetting3D s = SampleSettings();
    s.axis[1].label = "Distance";
    s.depth.unit = "ft";
    std::string first = Write(s);
    // Each pass feeds the texts read back into the next write, so a line feed that was added but
    // not removed would pile up and differ from the first bytes.
    for (int cycle = 0; cycle < 3; ++cycle) {
        CBinaryReader r(Write(s));
        CAxisSetting3D t;
        ASSERT_EQ(t.ReadBinary(r), 1);
        EXPECT_EQ(t.axis[1].label, "Distance");
        EXPECT_EQ(t.depth.unit, "ft");
        EXPECT_EQ(Write(t), first);
        s = t;
    }
}

TEST(AxisSetting3D, OlderFilesWithGrownLineFeedsLoseOnlyOne)
{
    Block b = SampleBlock();
    // One field ends in two line feeds and the other in none: the reader takes off one at most and
    // accepts a text without any.
    b.Text(300, u"X\n\n").Text(428, u"m");
    CBinaryReader r(b.Bytes());
    CAxisSetting3D s;
    ASSERT_EQ(s.ReadBinary(r), 1);
    EXPECT_EQ(s.axis[1].label, "X\n");
    EXPECT_EQ(s.axis[1].unit, "m");
    // The plain fields keep a line feed of their own.
    Block c = SampleBlock();
    c.Text(24, u"Y\n");
    CBinaryReader r2(c.Bytes());
    ASSERT_EQ(s.ReadBinary(r2), 1);
    EXPECT_EQ(s.axis[0].label, "Y\n");
}

TEST(AxisSetting3D, CutsLongTextsToSixtyThreeUnitsWithATerminator)
{
    // A field has 64 units, the last kept for the terminator. With 62 letters the line feed
    // becomes unit 63 and is removed on reading; with 63 letters it is the line feed that gets
    // cut, so nothing is left to remove.
    const struct {
        size_t length;
        std::string plainRead;    // label1, written "%s"
        std::string lineFeedRead; // label2, written "%s\n"
        size_t lineFeedStoredUnits;
    } cases[] = {
        {62, std::string(62, 'a'), std::string(62, 'a'), 63}, // the line feed still fits
        {63, std::string(63, 'a'), std::string(63, 'a'), 63}, // no room for the line feed
        {64, std::string(63, 'a'), std::string(63, 'a'), 63},
        {200, std::string(63, 'a'), std::string(63, 'a'), 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CAxisSetting3D s = SampleSettings();
        s.axis[0].label = std::string(c.length, 'a');
        s.axis[1].label = std::string(c.length, 'a');
        std::string bytes = Write(s);
        ASSERT_EQ(bytes.size(), 840u);
        // The last unit of every field is a terminator, and the next field is untouched.
        EXPECT_EQ(bytes.substr(24 + 126, 2), std::string(2, '\0'));
        EXPECT_EQ(bytes.substr(300 + 126, 2), std::string(2, '\0'));
        // The explicit lengths are needed, since a literal with zero bytes would otherwise end at
        // the first one.
        EXPECT_EQ(bytes.substr(152, 2), std::string("m\0", 2));
        EXPECT_EQ(bytes.substr(428, 4), std::string("m\0\n\0", 4));
        // For 63 stored units this is 300 + 2 * 62 = 424, the unit just before the terminator at
        // 426.
        std::string lastStored = bytes.substr(300 + 2 * (c.lineFeedStoredUnits - 1), 2);
        EXPECT_EQ(lastStored, c.length == 62 ? std::string("\n\0", 2) : std::string("a\0", 2));
        CBinaryReader r(bytes);
        CAxisSetting3D t;
        ASSERT_EQ(t.ReadBinary(r), 1);
        EXPECT_EQ(t.axis[0].label, c.plainRead);
        EXPECT_EQ(t.axis[1].label, c.lineFeedRead);
    }
}

TEST(AxisSetting3D, ACutNeverSplitsASurrogatePair)
{
    CAxisSetting3D s = SampleSettings();
    // The four UTF-8 bytes are one character that takes two UTF-16 units. After 62 letters only
    // one unit is free, so both halves must go.
    s.axis[0].label = std::string(62, 'a') + "\xF0\x9F\x98\x80";
    CBinaryReader r(Write(s));
    CAxisSetting3D t;
    ASSERT_EQ(t.ReadBinary(r), 1);
    EXPECT_EQ(t.axis[0].label, std::string(62, 'a'));
}

TEST(AxisSetting3D, AFieldWithoutTerminatorIsReadWithinItsSixtyFourUnits)
{
    Block b = SampleBlock();
    // No zero ends this text. A reader that ran on to offset 152 would add "km" to the label.
    b.Text(24, std::u16string(64, u'A')).Text(152, u"km");
    CBinaryReader r(b.Bytes());
    CAxisSetting3D s;
    ASSERT_EQ(s.ReadBinary(r), 1);
    EXPECT_EQ(s.axis[0].label, std::string(64, 'A'));
    EXPECT_EQ(s.axis[0].unit, "km");
    // Bytes behind a terminator carry no meaning.
    Block c = SampleBlock();
    // The length of 11 counts the embedded zero: 5 letters, line feed, zero, 4 letters. The text
    // has to be cut at the zero before the line feed is removed, or the line feed would not be at
    // the end.
    c.Text(576, std::u16string(u"Depth\n\0junk", 11));
    CBinaryReader r2(c.Bytes());
    ASSERT_EQ(s.ReadBinary(r2), 1);
    EXPECT_EQ(s.depth.label, "Depth");
}

TEST(AxisSetting3D, NumbersTheFrameCannotUseMarkTheBlockNotLoaded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        size_t offset; // of the value changed in the sample block
        // Chooses which of f and i is stored; the other is ignored.
        bool isInt;
        float f;
        int32_t i;
    } rows[] = {
        {"X interval 0", 12, false, 0.0f, 0},       {"Y interval negative", 288, false, -20.0f, 0},
        {"depth interval NaN", 564, false, nan, 0}, {"X minimum NaN", 4, false, nan, 0},
        {"Y maximum infinite", 284, false, inf, 0}, {"depth label offset NaN", 572, false, nan, 0},
        {"X tick count 0", 16, true, 0, 0},         {"Y tick count 10^9", 292, true, 0, 1000000000},
        {"depth tick count -1", 568, true, 0, -1},  {"X tick count 1001", 16, true, 0, 1001},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Block b = SampleBlock();
        if (row.isInt)
            b.I32(row.offset, row.i);
        else
            b.F32(row.offset, row.f);
        CBinaryReader r(b.Bytes());
        CAxisSetting3D s;
        // The result tells that the bytes were taken, valid whether they can be used. The position
        // has to move on for a bad block too, or the next read would start inside it.
        EXPECT_EQ(s.ReadBinary(r), 1);
        EXPECT_EQ(s.valid, 0);
        EXPECT_EQ(r.Position(), 840u);
    }
    // The edges of what is usable.
    Block b = SampleBlock();
    // 1 and 1000 are the outermost tick counts accepted, next to the refused 0 and 1001 above. Any
    // interval above 0 will do, however small; 1e-30 stands for that.
    b.I32(16, 1).I32(292, 1000).F32(12, 1e-30f);
    CBinaryReader r(b.Bytes());
    CAxisSetting3D s;
    ASSERT_EQ(s.ReadBinary(r), 1);
    EXPECT_EQ(s.valid, 1);
}

TEST(AxisSetting3D, AShortBlockIsRefusedAndChangesNothing)
{
    std::string bytes = SampleBlock().Bytes();
    // One byte too few, at 839. The reader must notice before it stores anything, as label,
    // minimum and position all have to stay as they were.
    bytes.pop_back();
    CBinaryReader r(bytes);
    CAxisSetting3D s;
    s.axis[0].label = "kept";
    s.axis[0].minimum = 3.0f;
    EXPECT_EQ(s.ReadBinary(r), 0);
    EXPECT_EQ(s.valid, 0);
    EXPECT_EQ(s.axis[0].label, "kept");
    EXPECT_EQ(s.axis[0].minimum, 3.0f);
    EXPECT_EQ(r.Position(), 0u);
}

TEST(AxisSetting, TakesItsDefaultsAndKeepsTheTwoChoicesInTheProfile)
{
    WriteProfileInt("General", "nDecimalPlaces", 2);
    WriteProfileInt("General", "iVerticalAxis", 1);
    {
        // Constructed after the profile is written, since it takes its two choices from there.
        // Nothing in this scope saves them, so it is the end of the object that stores 1 and 0.
        CAxisSetting3D s;
        EXPECT_EQ(s.valid, 0);
        EXPECT_EQ(s.axis[0].label, "Y");
        EXPECT_EQ(s.axis[1].label, "X");
        EXPECT_EQ(s.depth.label, "Depth");
        EXPECT_EQ(s.axis[0].unit, "m");
        EXPECT_EQ(s.depth.unit, "m");
        EXPECT_EQ(s.nDecimalPlaces, 2);
        EXPECT_EQ(s.iVerticalAxis, 1);
        s.nDecimalPlaces = 1;
        s.iVerticalAxis = 0;
    }
    // The fallback of -1 differs from the expected values, so a missing entry cannot pass for a
    // stored 0.
    EXPECT_EQ(GetProfileInt("General", "nDecimalPlaces", -1), 1);
    EXPECT_EQ(GetProfileInt("General", "iVerticalAxis", -1), 0);
    CAxisSetting plain;
    plain.nDecimalPlaces = 0;
    // Stores at once: this object is still alive when the profile is read below.
    plain.SaveProfile();
    EXPECT_EQ(GetProfileInt("General", "nDecimalPlaces", -1), 0);
}

} // namespace
