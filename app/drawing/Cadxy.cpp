/*
 * Records drawing calls as entities of an ASCII DXF file instead of painting them. OpenDxf writes
 * the header and tables, lines, circles and texts follow, and CloseDxf adds the end marks without
 * which the file is incomplete. Every block ends with the group code 0 that introduces the next
 * one, so a writer starts with its entity name and must leave such a code behind. MoveTo and
 * LineTo share the current position, and m_colorIndex goes into each entity. Calls with no
 * counterpart here write nothing and return a neutral value.
 */
#include "app/drawing/Cadxy.h"

#include <cmath>
#include <string_view>

namespace
{

// The tables every drawing carries: five line types, layer "1" and the text styles STANDARD
// and KANJI. Group codes keep their spacing exactly as readers of the suite's files expect.
constexpr const char* kTables = "$LTSCALE\n 40\n100.000000\n  0\nENDSEC\n  0\n"
                                "SECTION\n  2\nTABLES\n  0\nTABLE\n  2\n"
                                "LTYPE\n 70\n5\n  0\nLTYPE\n  2\n"
                                "CONTINUOUS\n 70\n64\n  3\n"
                                "SOLID\n 72\n65\n 73\n0\n 40\n0\n  0\n"
                                "LTYPE\n  2\nHIDDEN\n 70\n64\n  3\n"
                                "DASHED\n 72\n65\n 73\n2\n 40\n0.5\n 49\n"
                                "0.25\n 49\n-0.25\n  0\nLTYPE\n  2\n"
                                "DOT\n 70\n64\n  3\n"
                                "DOT\n 72\n65\n 73\n2\n 40\n0.5\n 49\n0.1\n"
                                " 49\n-0.4\n  0\n"
                                "LTYPE\n  2\nDASHDOT\n 70\n64\n  3\n"
                                "DASHDOT\n 72\n65\n 73\n4\n 40\n1.2\n 49\n0.6\n"
                                " 49\n-0.2\n 49\n0.2\n 49\n-0.2\n  0\n"
                                "LTYPE\n  2\nDIVIDE\n 70\n64\n  3\n"
                                "DIVIDE\n 72\n65\n 73\n6\n 40\n1.6\n 49\n0.6\n"
                                " 49\n-0.2\n 49\n0.2\n 49\n-0.2\n 49\n0.2\n"
                                " 49\n-0.2\n  0\n"
                                "ENDTAB\n 0\nTABLE\n  2\nLAYER\n 70\n1\n  0\n"
                                "LAYER\n  2\n1\n 70\n0\n 62\n1\n  6\n"
                                "CONTINUOUS\n  0\nENDTAB\n  0\nTABLE\n  2\n"
                                "STYLE\n 70\n2\n  0\nSTYLE\n  2\n"
                                "STANDARD\n 70\n64\n 40\n0\n 41\n1\n 42\n0\n"
                                " 50\n0\n 71\n0\n  3\ntxt\n  4\n\n  0\n"
                                "STYLE\n  2\nKANJI\n 70\n64\n 40\n0\n 41\n1\n"
                                " 42\n0\n 50\n0\n 71\n0\n  3\n"
                                "txt\n  4\n"
                                "EXTFONT\n  0\n"
                                "ENDTAB\n  0\n"
                                "ENDSEC\n  0\n"
                                "SECTION\n  2\n"
                                "ENTITIES\n  0\n";

// Goes through float, the precision the entities' coordinates have too: whole numbers are exact up
// to 16777216 in magnitude and rounded beyond that.
double F(int v)
{
    return static_cast<double>(static_cast<float>(v));
}

// A group value is one line: a line break or another control character inside it would start
// a group of its own.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    // The cast to unsigned keeps bytes from 0x80 upwards, so multi-byte characters pass unchanged.
    // Each control character becomes one space: a line break between "a" and "b" gives "a b".
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return line;
}

} // namespace

bool CCadxy::OpenDxf(const std::string& path, int xmin, int xmax, int ymin, int ymax, int textFlag,
                     int shiftFlag)
{
    // On failure the flags and colour stay as they were, and the entity writers then find no open
    // file and write nothing.
    if (!m_file.Open(path, TextEncoding::Cp932))
        return false;
    m_textFlag = textFlag;
    m_shiftFlag = shiftFlag;
    m_file.Write("  0\nSECTION\n  2\nHEADER\n  9\n"
                 "$INSBASE\n 10\n0.0\n 20\n0.0\n  9\n");
    m_file.Printf("$EXTMIN\n 10\n%f\n 20\n%f\n  9\n", F(xmin), F(ymin));
    m_file.Printf("$EXTMAX\n 10\n %f\n 20\n %f\n  9\n", F(xmax), F(ymax));
    m_file.Printf("$LIMMIN\n 10\n %f\n 20\n %f\n  9\n", F(xmin), F(ymin));
    m_file.Printf("$LIMMAX\n 10\n %f\n 20\n %f\n  9\n", F(xmax), F(ymax));
    // The header text ends with group code 9, which the $LTSCALE at the start of the tables
    // completes, so nothing may be written in between.
    m_file.Write(kTables);
    m_colorIndex = 7;
    return true;
}

bool CCadxy::CloseDxf()
{
    if (!m_file.IsOpen())
        return false;
    // The last entity has already written its 0, so ENDSEC follows directly; this also holds for a
    // drawing without entities.
    m_file.Write("ENDSEC\n 0\nEOF\n");
    return m_file.Close();
}

// The current position moves even when no file is open, so it follows the caller's calls either
// way. Consecutive calls form a connected chain.
void CCadxy::WriteLine(float x, float y)
{
    if (m_file.IsOpen())
        m_file.Printf("LINE\n  8\n1\n 62\n%d\n  6\nCONTINUOUS\n 10\n%f\n 20\n%f\n 11\n%f\n 21\n%f\n  0\n",
                      m_colorIndex, static_cast<double>(m_x), static_cast<double>(m_y),
                      static_cast<double>(x), static_cast<double>(y));
    m_x = x;
    m_y = y;
}

// The radius is a quarter of the two extents' magnitudes summed: the marks' callers pass corners
// whose extents have opposite signs, and the signed sum (the older form) wrote them with radius 0.
void CCadxy::WriteCircle(float x1, float y1, float x2, float y2)
{
    if (!m_file.IsOpen())
        return;
    const float cx = (x1 + x2) * 0.5f;
    const float cy = (y1 + y2) * 0.5f;
    // Corners (5, 5) and (-5, -5) give (10 + 10) / 4 = 5. Unequal extents are averaged into a
    // circle: 20 by 10 gets radius 7.5.
    const float r = (std::abs(x2 - x1) + std::abs(y2 - y1)) * 0.25f;
    m_file.Printf("CIRCLE\n  8\n1\n 62\n%d\n  6\nCONTINUOUS\n  10\n%f\n 20\n%f\n 40\n%f\n  0\n", m_colorIndex,
                  static_cast<double>(cx), static_cast<double>(cy), static_cast<double>(r));
}

// Passing bottom before top does no harm, because the centre and radius come out the same for
// either corner order.
int CCadxy::Ellipse(const CRect& rect)
{
    WriteCircle(static_cast<float>(rect.left), static_cast<float>(rect.bottom),
                static_cast<float>(rect.right), static_cast<float>(rect.top));
    return 1;
}

int CCadxy::Ellipse(int x1, int y1, int x2, int y2)
{
    WriteCircle(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                static_cast<float>(y2));
    return 1;
}

// Nothing is selected: the argument itself comes back, so callers that save and restore work
// unchanged, but pen width, pen colour and fonts don't reach the file.
CFont CCadxy::SelectObject(const CFont& font)
{
    return font;
}
CBrush CCadxy::SelectObject(const CBrush& brush)
{
    return brush;
}
CPen CCadxy::SelectObject(const CPen& pen)
{
    return pen;
}

// Returns the new position, where GDI would report the previous one.
CPoint CCadxy::MoveTo(int x, int y)
{
    m_x = static_cast<float>(x);
    m_y = static_cast<float>(y);
    return {x, y};
}

CPoint CCadxy::LineTo(int x, int y)
{
    WriteLine(static_cast<float>(x), static_cast<float>(y));
    return {x, y};
}

// A null pointer is treated as empty text, since a std::string can't be built from null.
int CCadxy::TextOut(int x, int y, const char* text)
{
    return TextOut(x, y, std::string(text != nullptr ? text : ""));
}

int CCadxy::TextOut(int x, int y, const std::string& text)
{
    if (!m_file.IsOpen() || m_textFlag != 1)
        return 1;
    // GDI places text by its top left by default, DXF by the left end of its baseline, hence the
    // drop of 35 for a text height of 27. With the shift on, (100, 200) becomes (60, 165).
    const float tx = static_cast<float>(x) - (m_shiftFlag != 0 ? 40.0f : 0.0f);
    const float ty = static_cast<float>(y) - 35.0f;
    m_file.Printf("TEXT\n  8\n1\n 62\n%d\n  6\nCONTINUOUS\n 10 \n%f\n 20 \n%f\n 40\n27\n 41\n1\n  1\n",
                  m_colorIndex, static_cast<double>(tx), static_cast<double>(ty));
    // Written apart from the format string, so a percent sign in the text stays literal.
    m_file.Write(OneLine(text));
    m_file.Write("\n  7\nKANJI\n 50\n0\n 51\n0.0\n  0\n");
    return 1;
}

CGdiObject CCadxy::SelectStockObject(int)
{
    return {};
}

int CCadxy::StretchBlt(int, int, int, int, const CQuellionDC*, int, int, int, int, uint32_t)
{
    return 0;
}

int CCadxy::FillRect(const CRect&, const CBrush*)
{
    return 0;
}

// Filled shapes leave no outline either. A caller that needs the edge in the file must draw it
// with lines or Polyline.
int CCadxy::Polygon(const CPoint*, int)
{
    return 0;
}

int CCadxy::SetPolyFillMode(int)
{
    return 0;
}

int CCadxy::Rectangle(int, int, int, int)
{
    return 0;
}

int CCadxy::Rectangle(const CRect&)
{
    return 0;
}

int CCadxy::Polyline(const CPoint* points, int count)
{
    if (points == nullptr)
        return 1;
    // Each pair of neighbours becomes its own LINE, so 4 points give 3 lines and fewer than 2 give
    // none. The shape isn't closed unless the caller repeats the first point.
    for (int n = 0; n + 1 < count; ++n) {
        MoveTo(points[n].x, points[n].y);
        LineTo(points[n + 1].x, points[n + 1].y);
    }
    return 1;
}

int CCadxy::DPtoLP(CRect&)
{
    return 0;
}

// The entity colour stays m_colorIndex, whatever text colour is asked for.
COLORREF CCadxy::SetTextColor(COLORREF)
{
    return 0;
}

// The 0 returned as the old mode may be passed back by a caller restoring it, as it is ignored
// too.
int CCadxy::SetBkMode(int)
{
    return 0;
}
