/*
 * Checks CCadxy, a drawing target that turns strokes, texts and ellipses into DXF entities, by
 * comparing whole files byte for byte with text assembled here. The small builders spell one table
 * entry or entity each, kHeader300 and kEnd frame them, and Crlf turns their line feeds into the
 * file's line ends. Most tests go through Draw, which opens, draws, closes and reads back in that
 * order, because a drawing replaces the file at its path only once CloseDxf has succeeded. The
 * later tests give finished files to ogrinfo and ezdxf, so that the format is also judged by
 * independent readers.
 */
#include "app/drawing/Cadxy.h"

#include "model/GridModel.h"
#include "model/ModelTestSupport.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "support/DecimalCommaLocale.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

// A line type from its fields: the dash pattern's length is the sum of its dash lengths.
std::string LineType(const std::string& name, const std::string& description,
                     const std::vector<double>& dashes)
{
    // Gaps are the negative entries, so magnitudes are added: DASHDOT's 0.6, -0.2, 0.2, -0.2 make
    // 1.2, where a plain sum would give 0.4. With no dashes the loop does not run, and both the
    // count and the length are written as 0.
    double length = 0.0;
    std::string pattern;
    for (double d : dashes) {
        length += std::fabs(d);
        pattern += " 49\n" + Sprintf("%g", d) + "\n";
    }
    // Each builder ends with the group code 0 that introduces the next item and leaves its value
    // to the piece that follows. That is why the pieces can simply be concatenated, and why none
    // of them begins with a 0 group of its own.
    return "LTYPE\n  2\n" + name + "\n 70\n64\n  3\n" + description + "\n 72\n65\n 73\n" +
           std::to_string(dashes.size()) + "\n 40\n" + Sprintf("%g", length) + "\n" + pattern + "  0\n";
}

// DXF pairs every group code with a value line, so group 4 gets its line even when bigFont is
// empty; dropping it would shift all later pairs by one line.
std::string TextStyle(const std::string& name, const std::string& bigFont)
{
    return "STYLE\n  2\n" + name + "\n 70\n64\n 40\n0\n 41\n1\n 42\n0\n 50\n0\n 71\n0\n  3\ntxt\n  4\n" +
           bigFont + "\n  0\n";
}

// The tables every drawing carries: five line types, layer "1" in colour 1, and the text styles
// STANDARD and KANJI (the latter with the extended font), each table headed by its entry count.
const std::string kTables =
    "SECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n 70\n5\n  0\n" + LineType("CONTINUOUS", "SOLID", {}) +
    LineType("HIDDEN", "DASHED", {0.25, -0.25}) + LineType("DOT", "DOT", {0.1, -0.4}) +
    LineType("DASHDOT", "DASHDOT", {0.6, -0.2, 0.2, -0.2}) +
    LineType("DIVIDE", "DIVIDE", {0.6, -0.2, 0.2, -0.2, 0.2, -0.2}) +
    "ENDTAB\n 0\nTABLE\n  2\nLAYER\n 70\n1\n  0\n"
    "LAYER\n  2\n1\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\n"
    "TABLE\n  2\nSTYLE\n 70\n2\n  0\n" +
    TextStyle("STANDARD", "") + TextStyle("KANJI", "EXTFONT") + "ENDTAB\n  0\nENDSEC\n  0\n";

// The header and tables of a drawing over 0..300 x 0..300, up to the open ENTITIES section.
const std::string kHeader300 = "  0\nSECTION\n  2\nHEADER\n  9\n"
                               "$INSBASE\n 10\n0.0\n 20\n0.0\n  9\n"
                               "$EXTMIN\n 10\n0.000000\n 20\n0.000000\n  9\n"
                               "$EXTMAX\n 10\n 300.000000\n 20\n 300.000000\n  9\n"
                               "$LIMMIN\n 10\n 0.000000\n 20\n 0.000000\n  9\n"
                               "$LIMMAX\n 10\n 300.000000\n 20\n 300.000000\n  9\n"
                               "$LTSCALE\n 40\n100.000000\n  0\nENDSEC\n  0\n" +
                               kTables + "SECTION\n  2\nENTITIES\n  0\n";

// The first word completes the group code 0 left open by the last entity or by the header. The
// comparison is by bytes, so the single blank before the 0 here matters as much as the two used
// elsewhere.
const std::string kEnd = "ENDSEC\n 0\nEOF\n";

// Coordinates come as ready strings, so the expected digits and signs stand literally in each test
// and do not pass through any number formatting that could share a mistake with the writer.
std::string Line(const char* x1, const char* y1, const char* x2, const char* y2)
{
    return std::string("LINE\n  8\n1\n 62\n7\n  6\nCONTINUOUS\n 10\n") + x1 + "\n 20\n" + y1 + "\n 11\n" +
           x2 + "\n 21\n" + y2 + "\n  0\n";
}

// The position is the one expected in the file, after the writer's own offsets, not the one passed
// to TextOut. The blanks after group codes 10 and 20 belong to the expected bytes; tidying them
// away makes every text comparison fail.
std::string Text(const char* x, const char* y, const std::string& text)
{
    return std::string("TEXT\n  8\n1\n 62\n7\n  6\nCONTINUOUS\n 10 \n") + x + "\n 20 \n" + y +
           "\n 40\n27\n 41\n1\n  1\n" + text + "\n  7\nKANJI\n 50\n0\n 51\n0.0\n  0\n";
}

// Group code 10 has two leading blanks here but one in Line, because that is how the writer spells
// each of them.
std::string Circle(const char* x, const char* y, const char* r)
{
    return std::string("CIRCLE\n  8\n1\n 62\n7\n  6\nCONTINUOUS\n  10\n") + x + "\n 20\n" + y + "\n 40\n" +
           r + "\n  0\n";
}

// The file a drawing over 0..300 with the given flags makes.
std::string Draw(const CWorkingFolder& folder, int textFlag, int shiftFlag,
                 const std::function<void(CCadxy&)>& draw)
{
    // Uses EXPECT and not ASSERT because GoogleTest's fatal assertions need a function returning
    // void; after a failure the rest still runs and the byte comparison fails as well. The name
    // out.dxf is reused, so in a test that loops over cases each drawing replaces the one before
    // it.
    CCadxy dxf;
    EXPECT_TRUE(dxf.OpenDxf(folder.File("out.dxf"), 0, 300, 0, 300, textFlag, shiftFlag));
    draw(dxf);
    EXPECT_TRUE(dxf.CloseDxf());
    return ReadBytes(folder.File("out.dxf"));
}

TEST(Cadxy, EmptyDrawingIsHeaderTablesAndAnEmptyEntitiesSection)
{
    CWorkingFolder folder;
    const std::string bytes = Draw(folder, 1, 0, [](CCadxy&) {});
    EXPECT_EQ(bytes, Crlf(kHeader300 + kEnd));
    // These ends are spelled with explicit CR LF and do not go through Crlf, so a mistake in that
    // helper cannot hide behind the comparison above.
    const std::string head = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
    const std::string tail = "ENTITIES\r\n  0\r\nENDSEC\r\n 0\r\nEOF\r\n";
    // Sizes are unsigned: if the file were shorter than the tail, the subtraction below would wrap
    // round and substr would throw, so the test stops here instead.
    ASSERT_GT(bytes.size(), head.size() + tail.size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

TEST(Cadxy, ExtentsAreWrittenWithTheirSigns)
{
    CWorkingFolder folder;
    CCadxy dxf;
    // The arguments run x from, x to, y from, y to: -12 and -5 become the minimum corner, 3400 and
    // 77 the maximum.
    ASSERT_TRUE(dxf.OpenDxf(folder.File("e.dxf"), -12, 3400, -5, 77, 1, 0));
    ASSERT_TRUE(dxf.CloseDxf());
    const std::string bytes = ReadBytes(folder.File("e.dxf"));
    // EXTMIN's values have no leading blank while those of the other three corners do, and the
    // search text keeps that difference. Reaching on to $LTSCALE pins that nothing stands between
    // the limits and the scale.
    EXPECT_NE(bytes.find(Crlf("$EXTMIN\n 10\n-12.000000\n 20\n-5.000000\n  9\n"
                              "$EXTMAX\n 10\n 3400.000000\n 20\n 77.000000\n  9\n"
                              "$LIMMIN\n 10\n -12.000000\n 20\n -5.000000\n  9\n"
                              "$LIMMAX\n 10\n 3400.000000\n 20\n 77.000000\n  9\n$LTSCALE")),
              std::string::npos);
}

TEST(Cadxy, StrokesBecomeLinesThatChainEndToStart)
{
    CWorkingFolder folder;
    struct Case {
        const char* name;
        std::function<void(CCadxy&)> draw;
        std::string entities;
    };
    // A polyline of n points gives n - 1 lines, so none and one point both give an empty section,
    // and a null pointer is accepted when the count is 0.
    const CPoint three[] = {{1, 2}, {3, -4}, {-5, 6}};
    const Case cases[] = {
        {"MoveTo and three LineTo",
         [](CCadxy& dc) {
             // Coordinates pass through unchanged: -40 stays -40, because DXF's y axis points up
             // like the logical one. MoveTo writes nothing itself and only sets the start of the
             // next line.
             dc.MoveTo(10, 20);
             dc.LineTo(30, 20);
             dc.LineTo(30, -40);
             dc.LineTo(10, 20);
         },
         Line("10.000000", "20.000000", "30.000000", "20.000000") +
             Line("30.000000", "20.000000", "30.000000", "-40.000000") +
             Line("30.000000", "-40.000000", "10.000000", "20.000000")},
        {"Polyline of no point", [](CCadxy& dc) { dc.Polyline(nullptr, 0); }, ""},
        {"Polyline of one point", [&](CCadxy& dc) { dc.Polyline(three, 1); }, ""},
        {"Polyline of three points", [&](CCadxy& dc) { dc.Polyline(three, 3); },
         Line("1.000000", "2.000000", "3.000000", "-4.000000") +
             Line("3.000000", "-4.000000", "-5.000000", "6.000000")},
        // The pen ends where the polyline ends.
        {"LineTo after a Polyline",
         [&](CCadxy& dc) {
             dc.Polyline(three, 2);
             dc.LineTo(7, 8);
         },
         Line("1.000000", "2.000000", "3.000000", "-4.000000") +
             Line("3.000000", "-4.000000", "7.000000", "8.000000")},
        // A float holds every logical coordinate a drawing reaches exactly.
        {"Large coordinates",
         [](CCadxy& dc) {
             // 16777216 is 2 to the 24th, the end of the range in which a float represents every
             // integer; -1234567 lies well inside it.
             dc.MoveTo(-1234567, 0);
             dc.LineTo(16777216, 1);
         },
         Line("-1234567.000000", "0.000000", "16777216.000000", "1.000000")},
    };
    // Each case draws with a new CCadxy, so no pen position carries over from the case before.
    for (const Case& c : cases)
        EXPECT_EQ(Draw(folder, 1, 0, c.draw), Crlf(kHeader300 + c.entities + kEnd)) << c.name;
}

TEST(Cadxy, MoveToAndLineToReturnThePointGiven)
{
    // No file has been opened, yet both calls work. They return the point just given and not the
    // previous position, which is what CCairoDC's MoveTo returns.
    CCadxy dxf;
    EXPECT_EQ(dxf.MoveTo(3, -4), (CPoint{3, -4}));
    EXPECT_EQ(dxf.LineTo(-7, 9), (CPoint{-7, 9}));
}

TEST(Cadxy, TextsFollowTheTextAndShiftFlags)
{
    CWorkingFolder folder;
    struct Case {
        int textFlag, shiftFlag;
        std::string entities;
    };
    // Each text is lowered by 35, so y -60 becomes -95 and 100 becomes 65. A shift flag of 1 or -1
    // also moves it left by 40: x 10 becomes -30 and -3 becomes -43.
    const Case cases[] = {
        {1, 0, Text("10.000000", "-95.000000", "Depth") + Text("-3.000000", "65.000000", "X (m)")},
        {0, 0, ""},
        {2, 0, ""}, // only 1 writes texts
        {1, 1, Text("-30.000000", "-95.000000", "Depth") + Text("-43.000000", "65.000000", "X (m)")},
        {1, -1, Text("-30.000000", "-95.000000", "Depth") + Text("-43.000000", "65.000000", "X (m)")},
    };
    for (const Case& c : cases) {
        const std::string bytes = Draw(folder, c.textFlag, c.shiftFlag, [](CCadxy& dc) {
            // The result is 1 even in the cases where the text flag keeps the text out of the
            // file, so it does not tell a caller whether anything was written.
            EXPECT_EQ(dc.TextOut(10, -60, "Depth"), 1);
            EXPECT_EQ(dc.TextOut(-3, 100, std::string("X (m)")), 1);
        });
        EXPECT_EQ(bytes, Crlf(kHeader300 + c.entities + kEnd)) << c.textFlag << " " << c.shiftFlag;
    }
}

TEST(Cadxy, TextIsWrittenInCp932)
{
    CWorkingFolder folder;
    // A y of 35 cancels the lowering, which leaves 0 in the file. The two Japanese characters take
    // two bytes each in CP932, and the expected text spells those bytes out so that it does not
    // depend on a converter.
    const std::string bytes = Draw(folder, 1, 0, [](CCadxy& dc) { dc.TextOut(0, 35, "深さ (m)"); });
    EXPECT_EQ(bytes, Crlf(kHeader300 + Text("0.000000", "0.000000", "\x90\x5B\x82\xB3 (m)") + kEnd));
}

// A unit read from a model file keeps its line feed; written as it is, it would end the group
// value and make the rest of the text a group code of its own.
TEST(Cadxy, ControlCharactersInATextBecomeBlanks)
{
    CWorkingFolder folder;
    const std::string bytes = Draw(folder, 1, 0, [](CCadxy& dc) {
        dc.TextOut(0, 0, "Depth (m\n)");
        // The literal is split after \x1b because a hex escape would swallow the following d as
        // another digit. The 9 counts the characters: a, CR, LF, b, tab, c, escape, d, delete.
        // Each control character becomes one blank, so the text keeps its length and CR LF leaves
        // two blanks.
        dc.TextOut(0, 0,
                   std::string("a\r\nb\tc\x1b"
                               "d\x7f",
                               9));
    });
    EXPECT_EQ(bytes, Crlf(kHeader300 + Text("0.000000", "-35.000000", "Depth (m )") +
                          Text("0.000000", "-35.000000", "a  b c d ") + kEnd));
}

TEST(Cadxy, EllipsesBecomeCircles)
{
    CWorkingFolder folder;
    const std::string bytes = Draw(folder, 1, 0, [](CCadxy& dc) {
        // The form the map drawing uses: (x + r, y + r, x - r, y - r).
        EXPECT_EQ(dc.Ellipse(120, -30, 80, -70), 1);
        // A rectangle with its top above its bottom in the y-up space.
        EXPECT_EQ(dc.Ellipse(CRect{10, 25, 20, 15}), 1);
        // Odd extents: the centre and the radius keep their halves and quarters.
        dc.Ellipse(0, 0, 3, 3);
    });
    EXPECT_EQ(bytes, Crlf(kHeader300 + Circle("100.000000", "-50.000000", "20.000000") +
                          Circle("15.000000", "20.000000", "5.000000") +
                          Circle("1.500000", "1.500000", "1.500000") + kEnd));
}

// The map's marks pass corners whose two extents have opposite signs: a source or receiver
// (x - 2, y + 2, x + 2, y - 2), a data point (x - 7, -y + 7, x + 7, -y - 7). Each is a circle
// of the half-extent, whatever the corner order.
TEST(Cadxy, CirclesTakeTheExtentsMagnitudes)
{
    // In the first row the signed extents are 4 and -4, which would cancel to 0 if they were
    // added; their magnitudes give the radius 2. The last two rows pass the same circle from other
    // corners and must produce the same bytes.
    const struct {
        int x1, y1, x2, y2;
        const char *cx, *cy, *r;
    } cases[] = {
        {98, 52, 102, 48, "100.000000", "50.000000", "2.000000"},        // source or receiver
        {-7, 7, 7, -7, "0.000000", "0.000000", "7.000000"},              // data point at the origin
        {193, -293, 207, -307, "200.000000", "-300.000000", "7.000000"}, // data point
        {102, 48, 98, 52, "100.000000", "50.000000", "2.000000"},        // both extents negative-positive
        {98, 48, 102, 52, "100.000000", "50.000000", "2.000000"},        // both positive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x1);
        CWorkingFolder folder;
        const std::string bytes = Draw(folder, 1, 0, [&](CCadxy& dc) { dc.Ellipse(c.x1, c.y1, c.x2, c.y2); });
        EXPECT_EQ(bytes, Crlf(kHeader300 + Circle(c.cx, c.cy, c.r) + kEnd));
    }
}

TEST(Cadxy, FillsPolygonsRectanglesAndPicturesAreDropped)
{
    CWorkingFolder folder;
    const CPoint square[] = {{0, 0}, {10, 0}, {10, 10}};
    const std::string bytes = Draw(folder, 1, 0, [&](CCadxy& dc) {
        const CPen pen{PS_DASH, 3, RGB(1, 2, 3)};
        const CBrush brush{BS_SOLID, RGB(4, 5, 6)};
        CFont font;
        font.height = 40;
        // The given object comes straight back, not the one selected before. A caller that saves
        // the result to restore it later therefore reselects its own object, which does no harm
        // here because pens, brushes and fonts leave no trace in the file.
        EXPECT_EQ(dc.SelectObject(pen), pen);
        EXPECT_EQ(dc.SelectObject(brush), brush);
        EXPECT_EQ(dc.SelectObject(font), font);
        EXPECT_EQ(dc.SelectStockObject(NULL_PEN), CGdiObject{});
        // Dropped drawing calls return 0, in contrast to TextOut and Ellipse, which return 1.
        EXPECT_EQ(dc.StretchBlt(0, 0, 5, 5, nullptr, 0, 0, 5, 5, SRCCOPY), 0);
        EXPECT_EQ(dc.FillRect(CRect{0, 10, 10, 0}, &brush), 0);
        EXPECT_EQ(dc.Polygon(square, 3), 0);
        EXPECT_EQ(dc.SetPolyFillMode(ALTERNATE), 0);
        EXPECT_EQ(dc.Rectangle(0, 0, 10, 10), 0);
        EXPECT_EQ(dc.Rectangle(CRect{0, 10, 10, 0}), 0);
        // Device and logical coordinates are the same for this target, so the rectangle must come
        // back untouched.
        CRect client{1, 2, 3, 4};
        dc.DPtoLP(client);
        EXPECT_EQ(client, (CRect{1, 2, 3, 4}));
        dc.SetTextColor(RGB(9, 9, 9));
        EXPECT_EQ(dc.SetBkMode(OPAQUE), 0);
    });
    // Nothing at all may be left of the calls above: the file equals that of an empty drawing.
    EXPECT_EQ(bytes, Crlf(kHeader300 + kEnd));
}

TEST(Cadxy, NumbersIgnoreTheProcessLocale)
{
    CWorkingFolder folder;
    DecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    // Formatting that follows the locale would write 1,500000 here, which is not a DXF number. The
    // expected kHeader300 was already built when the program started, so the locale set in this
    // test cannot alter its dash lengths.
    const std::string bytes = Draw(folder, 1, 0, [](CCadxy& dc) {
        dc.MoveTo(1, 2);
        dc.LineTo(3, 4);
        dc.Ellipse(0, 0, 3, 3);
    });
    EXPECT_EQ(bytes, Crlf(kHeader300 + Line("1.000000", "2.000000", "3.000000", "4.000000") +
                          Circle("1.500000", "1.500000", "1.500000") + kEnd));
}

TEST(Cadxy, AFileThatCannotBeCreatedWritesNothing)
{
    CWorkingFolder folder;
    // The parent folder does not exist, so opening fails. The calls below must still return their
    // usual values, since drawing code does not check for an open file, and only CloseDxf reports
    // the failure again. The final check pins that OpenDxf does not create the folder.
    const std::string path = folder.File("missing/out.dxf");
    CCadxy dxf;
    EXPECT_FALSE(dxf.OpenDxf(path, 0, 300, 0, 300, 1, 0));
    dxf.MoveTo(0, 0);
    EXPECT_EQ(dxf.LineTo(5, 5), (CPoint{5, 5}));
    EXPECT_EQ(dxf.TextOut(0, 0, "x"), 1);
    EXPECT_EQ(dxf.Ellipse(0, 0, 2, 2), 1);
    EXPECT_FALSE(dxf.CloseDxf());
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

TEST(Cadxy, AnUnfinishedDrawingKeepsTheOldFile)
{
    CWorkingFolder folder;
    const std::string path = folder.File("old.dxf");
    WriteBytes(path, "old drawing");
    {
        // The object goes out of scope without CloseDxf, as when drawing is abandoned halfway. Its
        // destructor must discard what was drawn and leave the earlier file alone.
        CCadxy dxf;
        ASSERT_TRUE(dxf.OpenDxf(path, 0, 300, 0, 300, 1, 0));
        dxf.MoveTo(0, 0);
        dxf.LineTo(1, 1);
    }
    EXPECT_EQ(ReadBytes(path), "old drawing");
    // The folder holds no leftover beside it.
    int files = 0;
    // Any working file left next to old.dxf would raise this count to 2.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST(Cadxy, ASecondCloseFails)
{
    CWorkingFolder folder;
    CCadxy dxf;
    ASSERT_TRUE(dxf.OpenDxf(folder.File("a.dxf"), 0, 300, 0, 300, 1, 0));
    EXPECT_TRUE(dxf.CloseDxf());
    // The first call ended the drawing, so there is nothing left to finish. The refusal must not
    // damage the file already in place, which the next comparison checks.
    EXPECT_FALSE(dxf.CloseDxf());
    EXPECT_EQ(ReadBytes(folder.File("a.dxf")), Crlf(kHeader300 + kEnd));
}

// Outside readers: GDAL's DXF driver (gdal-bin) and ezdxf's audit (python3-ezdxf). The header
// names no code page, so both are told the texts' one.
void DrawAPlan(CCadxy& dc)
{
    // The first point is repeated to close the frame, so five points give four lines, and the
    // diagonal makes five. The callers open the drawing with extents of 0..300 although the frame
    // reaches 2000: entities are written without being clipped to the extents.
    const CPoint frame[] = {{0, 0}, {2000, 0}, {2000, 1500}, {0, 1500}, {0, 0}};
    dc.Polyline(frame, 5);
    dc.MoveTo(100, 100);
    dc.LineTo(1900, 1400);
    dc.TextOut(10, -60, "Depth (m\n)");
    dc.TextOut(500, 800, "深さ");
    dc.Ellipse(620, 520, 580, 480);
}

// Runs the command with its output (and errors) into `out`, or discarded.
bool Runs(const std::string& command, const std::string& out = "/dev/null")
{
    // Only exit status 0 counts as success. A program that is not installed makes the shell return
    // another status, so the same function also serves to probe whether a tool is there.
    return std::system((command + " > " + out + " 2>&1").c_str()) == 0;
}

TEST(Cadxy, GdalReadsTheLinesTextsAndCircle)
{
    if (!Runs("ogrinfo --version"))
        GTEST_SKIP() << "ogrinfo (Debian gdal-bin) is not installed";
    CWorkingFolder folder;
    const std::string path = folder.File("plan.dxf");
    CCadxy dxf;
    ASSERT_TRUE(dxf.OpenDxf(path, 0, 300, 0, 300, 1, 0));
    DrawAPlan(dxf);
    ASSERT_TRUE(dxf.CloseDxf());
    const std::string out = folder.File("ogr.txt");
    // The option -al lists every feature with its geometry and fields, which is the text the
    // searches below rely on.
    ASSERT_TRUE(Runs("ogrinfo -ro -al -q --config DXF_ENCODING CP932 " + path, out));
    const std::string text = ReadBytes(out);
    size_t lines = 0, texts = 0;
    // Searching again from at + 1 steps past the start of the last match, so each occurrence is
    // counted once.
    for (size_t at = text.find("LINESTRING ("); at != std::string::npos;
         at = text.find("LINESTRING (", at + 1))
        ++lines;
    for (size_t at = text.find("Text (String) = "); at != std::string::npos;
         at = text.find("Text (String) = ", at + 1))
        ++texts;
    // The circle comes as a line string of its own, starting at angle 0.
    EXPECT_EQ(lines, 6u) << text;
    // Angle 0 of the circle about (600, 500) with radius 20 is the point (620, 500). Four frame
    // lines, the diagonal and this outline make the six line strings.
    EXPECT_NE(text.find("LINESTRING (620 500,"), std::string::npos) << text;
    EXPECT_EQ(texts, 2u) << text;
    EXPECT_NE(text.find("Text (String) = Depth (m )"), std::string::npos) << text;
    EXPECT_NE(text.find("Text (String) = 深さ"), std::string::npos) << text;
    EXPECT_NE(text.find("LINESTRING (100 100,1900 1400)"), std::string::npos) << text;
    EXPECT_NE(text.find("POINT (10 -95)"), std::string::npos) << text;
}

TEST(Cadxy, PassesEzdxfsAudit)
{
    // The absolute path picks the system's own interpreter, for which Debian's package installs
    // the module; another python3 found first on the PATH might lack it.
    if (!Runs("/usr/bin/python3 -c 'import ezdxf'"))
        GTEST_SKIP() << "python3 with ezdxf (Debian python3-ezdxf) is not installed";
    CWorkingFolder folder;
    const std::string path = folder.File("plan.dxf");
    CCadxy dxf;
    ASSERT_TRUE(dxf.OpenDxf(path, 0, 300, 0, 300, 1, 0));
    DrawAPlan(dxf);
    ASSERT_TRUE(dxf.CloseDxf());
    WriteBytes(folder.File("audit.py"),
               "import sys\n"
               "import ezdxf\n"
               "doc = ezdxf.readfile(sys.argv[1], encoding='cp932')\n"
               "auditor = doc.audit()\n"
               "msp = doc.modelspace()\n"
               "print('errors', len(auditor.errors), 'fixes', len(auditor.fixes))\n"
               "print('lines', len(msp.query('LINE')))\n"
               "print('texts', len(msp.query('TEXT')))\n"
               "print('circles', len(msp.query('CIRCLE')))\n"
               "for t in msp.query('TEXT'):\n"
               "    print('text', t.dxf.text, t.dxf.layer, t.dxf.style, t.dxf.height, '%g %g' % "
               "(t.dxf.insert.x, t.dxf.insert.y))\n"
               "for c in msp.query('CIRCLE'):\n"
               "    print('circle', '%g %g %g' % (c.dxf.center.x, c.dxf.center.y, c.dxf.radius))\n");
    const std::string out = folder.File("audit.txt");
    ASSERT_TRUE(Runs("/usr/bin/python3 " + folder.File("audit.py") + " " + path, out)) << ReadBytes(out);
    // The whole output is compared, so even a defect that ezdxf could repair by itself fails the
    // test. There are 5 lines here against GDAL's 6 because ezdxf keeps the circle as an entity of
    // its own. The second text stands at 800 - 35 = 765.
    EXPECT_EQ(ReadBytes(out), "errors 0 fixes 0\n"
                              "lines 5\n"
                              "texts 2\n"
                              "circles 1\n"
                              "text Depth (m ) 1 KANJI 27.0 10 -95\n"
                              "text 深さ 1 KANJI 27.0 500 765\n"
                              "circle 600 500 20\n");
}

TEST(Cadxy, MarksOfTheTraveltimeRecordKeepTheirRadiiForEzdxf)
{
    if (!Runs("/usr/bin/python3 -c 'import ezdxf'"))
        GTEST_SKIP() << "python3 with ezdxf (Debian python3-ezdxf) is not installed";
    CGridModel model;
    CTraveltimeData data;
    data.receivers = {{10.0f, 20.0f, 0.0f}, {30.0f, 20.0f, 0.0f}};
    data.sources = {{20.0f, 40.0f, 0.0f}};
    data.points.resize(1);
    data.points[0].x = 50.0f, data.points[0].y = 5.0f;
    CWorkingFolder folder;
    const std::string path = folder.File("marks.dxf");
    CCadxy dxf;
    ASSERT_TRUE(dxf.OpenDxf(path, 0, 300, 0, 300, 1, 0));
    // With zero offsets and scales of 1 the marks keep the record's coordinates. Receivers are
    // drawn before the source, and the expected lines follow that order: two receivers and one
    // source of radius 2, then the data point of radius 7.
    data.DrawSourcesAndReceivers(dxf, model, 0, 0, 0, 1.0f, 1.0f, 0.0, 0.0);
    data.DrawPointMarks(dxf, model, 0, 0, 0, 1.0f, 1.0f, 0.0, 0.0);
    ASSERT_TRUE(dxf.CloseDxf());
    WriteBytes(folder.File("radii.py"),
               "import sys\n"
               "import ezdxf\n"
               "doc = ezdxf.readfile(sys.argv[1], encoding='cp932')\n"
               "for c in doc.modelspace().query('CIRCLE'):\n"
               "    print('%g %g %g' % (c.dxf.center.x, c.dxf.center.y, c.dxf.radius))\n");
    const std::string out = folder.File("radii.txt");
    ASSERT_TRUE(Runs("/usr/bin/python3 " + folder.File("radii.py") + " " + path, out)) << ReadBytes(out);
    // The point's height is its own y (no model rows): it is drawn at -(5 - 5) = 0.
    EXPECT_EQ(ReadBytes(out), "10 20 2\n30 20 2\n20 40 2\n50 0 7\n");
}

} // namespace
