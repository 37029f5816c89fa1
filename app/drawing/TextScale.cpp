#include "app/drawing/TextScale.h"

#include "foundation/helpers/Language.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

thread_local CFont g_labelFont;
thread_local CFont g_labelFontArial;

namespace
{

constexpr int kFixedPitchRoman = 17; // FIXED_PITCH | FF_ROMAN
constexpr int kOneLabel = 1000000;   // a stride beyond every tick count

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

int CTextScale::LabelWidth(int height, std::string_view text) const
{
    const double cell = std::abs(LabelFont(height).height);
    double width = 0.0;
    for (char c : text)
        width += (c >= '0' && c <= '9') || c == '-' || c == '+' ? 0.55 : c == '.' || c == ',' ? 0.3 : 0.65;
    return static_cast<int>(std::ceil(width * cell));
}

int CTextScale::LabelStride(double spacing, int extent)
{
    // Labels need a gap of a few units beside their extent to read as two.
    const double needed = extent + 4.0;
    spacing = std::fabs(spacing);
    // Ticks on one spot (or spread beyond measure) carry a single label.
    if (!(spacing > 0.0) || !std::isfinite(spacing))
        return kOneLabel;
    if (spacing >= needed)
        return 1;
    return static_cast<int>(std::min(std::ceil(needed / spacing), static_cast<double>(kOneLabel)));
}
