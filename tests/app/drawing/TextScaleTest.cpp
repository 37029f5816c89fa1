/*
 * Checks the text scale that sizes the labels: the fonts it hands out, the width it reserves for a
 * label and how many ticks it skips between labels. Making a CTextScale resets two global label
 * fonts, and LabelFont then updates the one that the global language selects. The tests therefore
 * look at the globals as well as at the returned values.
 */
#include "app/drawing/TextScale.h"

#include "app/drawing/CairoDC.h"
#include "foundation/helpers/Language.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace
{

// Puts the global language back when a test ends, also when a fatal check returns early.
struct LanguageGuard {
    int saved = g_language;
    ~LanguageGuard() { g_language = saved; }
};

TEST(TextScale, TakesTheTunedSystemsValuesAndPrimesBothLabelFonts)
{
    // Spoil both fonts first, so that the values below can only come from the constructor.
    g_labelFont.height = 3;
    g_labelFontArial.faceName = "Other";
    const CTextScale scale;
    EXPECT_EQ(scale.m_bWindows6, 1);
    EXPECT_EQ(scale.m_fTextScale, 1.0f);
    EXPECT_EQ(g_labelFont.height, 40);
    EXPECT_EQ(g_labelFont.escapement, 0);
    EXPECT_EQ(g_labelFont.charSet, 128);
    EXPECT_EQ(g_labelFont.pitchAndFamily, 17);
    EXPECT_EQ(g_labelFont.faceName, "");
    EXPECT_EQ(g_labelFontArial.height, 40);
    EXPECT_EQ(g_labelFontArial.charSet, 0);
    EXPECT_EQ(g_labelFontArial.pitchAndFamily, 17);
    EXPECT_EQ(g_labelFontArial.faceName, "Arial");
}

TEST(TextScale, LabelFontFollowsTheLanguageAndScalesTruncated)
{
    LanguageGuard guard;
    CTextScale scale;
    g_language = 1;
    EXPECT_EQ(scale.LabelFont(35).faceName, "");
    EXPECT_EQ(g_labelFont.height, 35);
    g_language = 0;
    scale.m_fTextScale = 1.5f;
    const CFont arial = scale.LabelFont(25);
    EXPECT_EQ(arial.faceName, "Arial");
    EXPECT_EQ(arial.height, 37); // 37.5 truncated
    // Only the font of the current language is changed: the other keeps the 35 from the call under
    // language 1.
    EXPECT_EQ(g_labelFontArial.height, 37);
    EXPECT_EQ(g_labelFont.height, 35);
}

// The width bound that keeps labels apart, held against the font as it is rendered: no ink of a
// number label reaches past it, at the label heights the maps use.
TEST(TextScale, LabelWidthBoundsTheRenderedNumbers)
{
    LanguageGuard guard;
    g_language = 0;
    const CTextScale scale;
    for (int height : {20, 24, 35}) {
        for (const std::string text : {"0", "100", "-88888.88", "20000", "444.44", "1234567890"}) {
            SCOPED_TRACE(std::to_string(height) + " " + text);
            CCairoDC dc = CCairoDC::Image(600, 100, 1.0);
            const CBrush white{BS_SOLID, RGB(255, 255, 255)};
            dc.FillRect(CRect{0, 0, 600, -100}, &white);
            dc.SelectObject(scale.LabelFont(height));
            dc.SetBkMode(TRANSPARENT);
            dc.TextOut(10, -10, text);
            // Finds the last column with any ink; -1 means that nothing was painted.
            int right = -1;
            for (int x = 0; x < 600; ++x)
                for (int y = 0; y < 100; ++y)
                    if ((dc.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                        right = std::max(right, x);
            // Without ink the width check below would pass for nothing.
            ASSERT_GE(right, 10);
            // The text starts at x = 10 and one pixel is one unit, so this is the width from the
            // start to the end of the ink.
            EXPECT_LE(right + 1 - 10, scale.LabelWidth(height, text));
        }
    }
}

TEST(TextScale, LabelStrideIsTheLeastThatKeepsLabelsApart)
{
    // An extent of 35 fits a spacing of 39 but not 38, so some gap is kept. At a spacing of 10
    // three ticks give 30, too little, and four give 40; at 2 it takes 20 ticks. The sign of the
    // spacing does not matter.
    const struct {
        double spacing;
        int extent;
        int stride;
    } cases[] = {
        {100, 35, 1}, {39, 35, 1}, {38, 35, 2}, {10, 35, 4}, {-10, 35, 4}, {2, 35, 20}, {10, 63, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTextScale::LabelStride(c.spacing, c.extent), c.stride) << c.spacing << " " << c.extent;
    // Ticks on one spot carry one label: the stride passes every tick count.
    EXPECT_GT(CTextScale::LabelStride(0.0, 35), 1000);
}

} // namespace
