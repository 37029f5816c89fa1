#include "app/drawing/TextScale.h"

#include "foundation/helpers/Language.h"

thread_local CFont g_labelFont;
thread_local CFont g_labelFontArial;

namespace
{

constexpr int kFixedPitchRoman = 17; // FIXED_PITCH | FF_ROMAN

CFont LabelDefaults(int charSet, const char* face)
{
    CFont font;
    font.height = 40;
    font.escapement = 0;
    font.charSet = charSet;
    font.pitchAndFamily = kFixedPitchRoman;
    font.faceName = face;
    return font;
}

} // namespace

CTextScale::CTextScale() : m_bWindows6(1), m_fTextScale(1.0f)
{
    g_labelFont = LabelDefaults(SHIFTJIS_CHARSET, "");
    g_labelFontArial = LabelDefaults(ANSI_CHARSET, "Arial");
}

CFont CTextScale::LabelFont(int height) const
{
    if (g_language == 1) {
        g_labelFont.height = height;
        return g_labelFont;
    }
    g_labelFontArial.height = static_cast<int>(m_fTextScale * static_cast<float>(height));
    return g_labelFontArial;
}
