/*
 * Draws pictures with CCairoDC, encodes them as PNG, JPEG, BMP, GIF or SVG, and checks the
 * resulting bytes. For the raster formats a Python script decodes the written file and prints its
 * format, size and colours as text, which the test then parses or compares whole, so the encoder
 * is not judged by its own reader. Tests that read through PIL are skipped where it cannot be
 * imported, while the pixel-for-pixel PNG test needs only Python's standard library. Drawing
 * coordinates go down the page with negative y, but pixel rows count from 0 at the top.
 */
#include "app/drawing/ImageFiles.h"

#include "app/drawing/CairoDC.h"
#include "app/drawing/SampleDrawing.h"
#include "model/ModelTestSupport.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Standard output and standard error both go to the given file, so after a failure it holds
// Python's traceback for the assertion message. Only exit status 0 counts as success.
bool Runs(const std::string& command, const std::string& out)
{
    return std::system((command + " > " + out + " 2>&1").c_str()) == 0;
}

// Tries the import in a separate process. A missing interpreter also gives a non-zero status, so
// either lack leads to a skip instead of a failure.
bool HavePil()
{
    return std::system("/usr/bin/python3 -c 'import PIL.Image' > /dev/null 2>&1") == 0;
}

// 40 x 30 pixels, one logical unit per pixel: four quarters of known colours.
CCairoDC Quarters()
{
    CCairoDC image = CCairoDC::Image(40, 30, 1.0);
    const CBrush red{BS_SOLID, RGB(255, 0, 0)}, green{BS_SOLID, RGB(0, 160, 0)},
        blue{BS_SOLID, RGB(0, 0, 255)}, white{BS_SOLID, RGB(255, 255, 255)};
    // With one unit per pixel, y from 0 to -15 fills pixel rows 0 to 14 and -15 to -30 fills rows
    // 15 to 29. The four rectangles together leave no pixel unpainted.
    image.FillRect(CRect{0, 0, 20, -15}, &red);
    image.FillRect(CRect{20, 0, 40, -15}, &green);
    image.FillRect(CRect{0, -15, 20, -30}, &blue);
    image.FillRect(CRect{20, -15, 40, -30}, &white);
    return image;
}

// The independent reader's view of a file: format, size and the colours at the quarters' centres.
const char* const kReadBack = "import sys\n"
                              "from PIL import Image\n"
                              "im = Image.open(sys.argv[1])\n"
                              "print(im.format, im.size[0], im.size[1])\n"
                              "rgb = im.convert('RGB')\n"
                              "for x, y in ((10, 7), (30, 7), (10, 22), (30, 22)):\n"
                              "    print('%d %d %d' % rgb.getpixel((x, y)))\n";

// Plain ints, so that a value outside 0 to 255 can mark a colour that was not read.
struct Colour {
    int r, g, b;
};

void ExpectColours(const std::string& report, const char* format, int tolerance)
{
    std::istringstream in(report);
    std::string name;
    int width = 0, height = 0;
    in >> name >> width >> height;
    EXPECT_EQ(name, format) << report;
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    // Same order as the points kReadBack samples: top left, top right, bottom left, bottom right.
    // Changing one list means changing the other.
    const Colour expected[] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {255, 255, 255}};
    for (const Colour& e : expected) {
        // Once the stream has ended or failed, extraction leaves its target untouched. A report
        // that is cut short therefore keeps -1000, far outside the tolerances, and cannot pass for
        // black.
        Colour got{-1000, -1000, -1000};
        in >> got.r >> got.g >> got.b;
        EXPECT_NEAR(got.r, e.r, tolerance) << format << "\n" << report;
        EXPECT_NEAR(got.g, e.g, tolerance) << format << "\n" << report;
        EXPECT_NEAR(got.b, e.b, tolerance) << format << "\n" << report;
    }
}

TEST(ImageFiles, FormatFollowsTheExtensionInAnyCase)
{
    // Only what follows the last dot of the last path component counts, with both slash and
    // backslash as separators: "folder.gif\name" has no extension, and "g.png.txt" ends in txt. A
    // bare "png" without a dot names no format.
    const struct {
        const char* path;
        std::optional<ImageFileFormat> format;
    } cases[] = {
        {"a.png", ImageFileFormat::Png},  {"/x/b.PNG", ImageFileFormat::Png},
        {"c.jpg", ImageFileFormat::Jpeg}, {"c.JPEG", ImageFileFormat::Jpeg},
        {"d.bmp", ImageFileFormat::Bmp},  {"e.Gif", ImageFileFormat::Gif},
        {"f.tif", std::nullopt},          {"png", std::nullopt},
        {"/x.png/name", std::nullopt},    {"folder.gif\\name", std::nullopt},
        {"g.png.txt", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageFileFormatOf(c.path), c.format) << c.path;
}

TEST(ImageFiles, EveryFormatReadsBackWithItsSizeAndColours)
{
    if (!HavePil())
        GTEST_SKIP() << "python3 with PIL (Debian python3-pil) is not installed";
    CWorkingFolder folder;
    WriteBytes(folder.File("read.py"), kReadBack);
    const CCairoDC image = Quarters();
    const struct {
        ImageFileFormat format;
        const char* name;
        const char* pilFormat;
        int tolerance;
    } cases[] = {
        {ImageFileFormat::Png, "a.png", "PNG", 0},
        {ImageFileFormat::Bmp, "a.bmp", "BMP", 0},
        // Flat colours inside a block stay close under the lossy coding.
        {ImageFileFormat::Jpeg, "a.jpg", "JPEG", 6},
        // Four colours fit the palette exactly.
        {ImageFileFormat::Gif, "a.gif", "GIF", 0},
    };
    for (const auto& c : cases) {
        const std::string bytes = ImageFileBytes(image, c.format);
        ASSERT_FALSE(bytes.empty()) << c.name;
        WriteBytes(folder.File(c.name), bytes);
        // One report name serves all formats. The shell's redirection truncates it on each run, so
        // no earlier format's colours are left to be read.
        const std::string out = folder.File("out.txt");
        ASSERT_TRUE(Runs("/usr/bin/python3 " + folder.File("read.py") + " " + folder.File(c.name), out))
            << ReadBytes(out);
        ExpectColours(ReadBytes(out), c.pilFormat, c.tolerance);
    }
}

TEST(ImageFiles, GifOfMoreThan256ColoursGetsANearPalette)
{
    if (!HavePil())
        GTEST_SKIP() << "python3 with PIL (Debian python3-pil) is not installed";
    // 600 greys and reds in columns: more colours than a palette holds.
    CCairoDC image = CCairoDC::Image(600, 20, 1.0);
    // Even columns form a red ramp and odd ones a grey ramp. Within a ramp the level rises by
    // about 0.85 per column, so some levels repeat: 255 reds and 256 greys sharing black make 510
    // distinct colours. The script repeats the same integer division to know what each column
    // should be.
    for (int x = 0; x < 600; ++x) {
        const int level = x * 255 / 599;
        const CBrush brush{BS_SOLID, RGB(level, x % 2 ? level : 0, x % 2 ? level : 0)};
        image.FillRect(CRect{x, 0, x + 1, -20}, &brush);
    }
    CWorkingFolder folder;
    WriteBytes(folder.File("a.gif"), ImageFileBytes(image, ImageFileFormat::Gif));
    WriteBytes(folder.File("check.py"), "import sys\n"
                                        "from PIL import Image\n"
                                        "im = Image.open(sys.argv[1])\n"
                                        "rgb = im.convert('RGB')\n"
                                        "worst = 0\n"
                                        "for x in range(600):\n"
                                        "    level = x * 255 // 599\n"
                                        "    want = (level, level, level) if x % 2 else (level, 0, 0)\n"
                                        "    got = rgb.getpixel((x, 10))\n"
                                        "    worst = max(worst, max(abs(a - b) for a, b in zip(got, want)))\n"
                                        "print(im.format, im.size[0], im.size[1], worst)\n");
    const std::string out = folder.File("out.txt");
    ASSERT_TRUE(Runs("/usr/bin/python3 " + folder.File("check.py") + " " + folder.File("a.gif"), out))
        << ReadBytes(out);
    std::istringstream in(ReadBytes(out));
    std::string name;
    // Starts above the limit, so a report without the fourth number fails the last check.
    int width = 0, height = 0, worst = 1000;
    in >> name >> width >> height >> worst;
    EXPECT_EQ(name, "GIF");
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 20);
    // 256 entries over two ramps of 300 columns each: every colour within a few steps.
    EXPECT_LE(worst, 24) << ReadBytes(out);
}

TEST(ImageFiles, RecordingWritesPngAndSvg)
{
    CCairoDC picture = CCairoDC::Recording(120, 80, 10.0);
    DrawSample(picture);
    const std::string png = PngBytes(picture);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const std::string svg = SvgBytes(picture);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // The recording's width appears unchanged, not multiplied or divided by the 10.0 given as its
    // scale.
    EXPECT_NE(svg.find("width=\"120\""), std::string::npos);
}

// The PNG writer is read back by a decoder of its own (Python's zlib, chunk CRCs checked, every
// row filter undone): the size, the colour type and each pixel must be the image's.
TEST(ImageFiles, PngReadsBackPixelForPixel)
{
    const auto folder = std::filesystem::path(std::getenv("QUELLION_HOME")) / "cairo-png";
    std::filesystem::create_directories(folder);
    {
        // The inner block closes the stream, which puts the whole script on disk before Python
        // opens it.
        std::ofstream script(folder / "decode.py");
        // Each row is one filter byte followed by w * bpp bytes, so 37 RGB pixels take 112 bytes.
        // Undoing a filter needs the finished bytes to the left, above and above left, taken as
        // zero outside the image, hence rows are decoded in order. Pixels are printed alpha first
        // to match the expected text.
        script
            << "import sys, struct, zlib\n"
               "data = open(sys.argv[1], 'rb').read()\n"
               "assert data[:8] == b'\\x89PNG\\r\\n\\x1a\\n'\n"
               "at, idat = 8, b''\n"
               "while at < len(data):\n"
               "    n, kind = struct.unpack('>I4s', data[at:at + 8])\n"
               "    body = data[at + 8:at + 8 + n]\n"
               "    assert struct.unpack('>I', data[at + 8 + n:at + 12 + n])[0] == zlib.crc32(kind + body)\n"
               "    if kind == b'IHDR': w, h, depth, ctype = struct.unpack('>IIBB', body[:10])\n"
               "    if kind == b'IDAT': idat += body\n"
               "    at += 12 + n\n"
               "assert kind == b'IEND' and depth == 8\n"
               "bpp = 3 if ctype == 2 else 4\n"
               "raw, rows, prev = zlib.decompress(idat), [], bytearray(w * bpp)\n"
               "for y in range(h):\n"
               "    f, line = raw[y * (w * bpp + 1)], bytearray(raw[y * (w * bpp + 1) + 1:(y + 1) * (w * bpp "
               "+ 1)])\n"
               "    for i in range(len(line)):\n"
               "        a = line[i - bpp] if i >= bpp else 0\n"
               "        b = prev[i]\n"
               "        c = prev[i - bpp] if i >= bpp else 0\n"
               "        p = a + b - c\n"
               "        pr = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) "
               "<= abs(p - c) else c\n"
               "        line[i] = (line[i] + [0, a, b, (a + b) // 2, pr][f]) & 255\n"
               "    rows.append(line)\n"
               "    prev = line\n"
               "print(w, h, ctype)\n"
               "for y in range(h):\n"
               "    print(' '.join('%02x%02x%02x%02x' % ((rows[y][x * bpp + 3] if bpp == 4 else 255), "
               "rows[y][x * bpp], rows[y][x * bpp + 1], rows[y][x * bpp + 2]) for x in range(w)))\n";
    }
    for (bool opaque : {true, false}) {
        SCOPED_TRACE(opaque);
        CCairoDC image = CCairoDC::Image(37, 23, 1.0);
        // The white fill gives every pixel full alpha, for which colour type 2 (RGB) is expected.
        // Without it the background stays transparent and type 6 (RGBA) is expected.
        if (opaque) {
            const CBrush white{BS_SOLID, RGB(255, 255, 255)};
            image.FillRect(CRect{0, 0, 37, -23}, &white);
        }
        image.SelectObject(CBrush{BS_SOLID, RGB(200, 30, 90)});
        image.Ellipse(3, -3, 20, -20);
        image.SelectObject(CPen{PS_SOLID, 0, RGB(0, 0, 255)});
        image.MoveTo(0, -22);
        image.LineTo(36, 0);
        image.TextOut(10, -5, "Ab");
        const auto path = folder / (opaque ? "opaque.png" : "alpha.png");
        WriteBytes(path, PngBytes(image));
        const auto out = folder / "pixels.txt";
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + (folder / "decode.py").string() + "' '" +
                               path.string() + "' > '" + out.string() + "' 2>&1")
                                  .c_str()),
                  0)
            << ReadBytes(out);
        std::ostringstream expected;
        expected << "37 23 " << (opaque ? 2 : 6) << "\n";
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                uint32_t p = image.Pixel(x, y);
                const unsigned a = p >> 24;
                // Stored colours are not premultiplied.
                if (a != 0xFF) {
                    // Divides by alpha, rounding to nearest: c = 64 at a = 128 gives (16320 + 64)
                    // / 128 = 128. Alpha 0 yields 0, which avoids dividing by zero.
                    const auto un = [&](unsigned c) { return a ? (c * 255 + a / 2) / a : 0; };
                    p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
                }
                // Eight digits and the terminating null. Zero padding keeps a transparent pixel as
                // 00000000, as the script prints it.
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08x", p);
                expected << hex << (x == 36 ? "\n" : " ");
            }
        EXPECT_EQ(ReadBytes(out), expected.str());
    }
}

TEST(ImageFiles, NothingWithoutPixels)
{
    // A default-constructed CCairoDC has no image, and the encoder reports that with an empty
    // string in each format.
    const CCairoDC none;
    for (ImageFileFormat format :
         {ImageFileFormat::Png, ImageFileFormat::Jpeg, ImageFileFormat::Bmp, ImageFileFormat::Gif})
        EXPECT_TRUE(ImageFileBytes(none, format).empty());
}

} // namespace
