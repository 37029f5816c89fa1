#include "app/drawing/TextScale.h"

#include "foundation/helpers/Language.h"

#include <gtest/gtest.h>

namespace
{

struct LanguageGuard {
    int saved = g_language;
    ~LanguageGuard() { g_language = saved; }
};

TEST(TextScale, TakesTheTunedSystemsValuesAndPrimesBothLabelFonts)
{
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
    EXPECT_EQ(g_labelFontArial.height, 37);
    EXPECT_EQ(g_labelFont.height, 35);
}

} // namespace
