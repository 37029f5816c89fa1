#include "app/drawing/ImageFiles.h"

#include "app/drawing/CairoDC.h"
#include "model/ModelTestSupport.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace
{

bool Runs(const std::string& command, const std::string& out)
{
    return std::system((command + " > " + out + " 2>&1").c_str()) == 0;
}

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
    const Colour expected[] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {255, 255, 255}};
    for (const Colour& e : expected) {
        Colour got{-1000, -1000, -1000};
        in >> got.r >> got.g >> got.b;
        EXPECT_NEAR(got.r, e.r, tolerance) << format << "\n" << report;
        EXPECT_NEAR(got.g, e.g, tolerance) << format << "\n" << report;
        EXPECT_NEAR(got.b, e.b, tolerance) << format << "\n" << report;
    }
}

TEST(ImageFiles, FormatFollowsTheExtensionInAnyCase)
{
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
    int width = 0, height = 0, worst = 1000;
    in >> name >> width >> height >> worst;
    EXPECT_EQ(name, "GIF");
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 20);
    // 256 entries over two ramps of 300 columns each: every colour within a few steps.
    EXPECT_LE(worst, 24) << ReadBytes(out);
}

TEST(ImageFiles, NothingWithoutPixels)
{
    const CCairoDC none;
    for (ImageFileFormat format :
         {ImageFileFormat::Png, ImageFileFormat::Jpeg, ImageFileFormat::Bmp, ImageFileFormat::Gif})
        EXPECT_TRUE(ImageFileBytes(none, format).empty());
}

} // namespace
