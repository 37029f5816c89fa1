/*
 * Shows the stored font factor as text, turns the edited text back into a number and stores that.
 * Run writes m_fontFactor, not the text, so it relies on Validate having run before DoModal
 * returns IDOK.
 */
#include "companion/dialogs/DlgSetting.h"

#include "foundation/helpers/Settings.h"
#include "platform/Format.h"

namespace
{

constexpr float kMinFactor = 0.1f;
constexpr float kMaxFactor = 10.0f;

// A float as the framework shows one in its messages and edits: the shortest of 6 digits.
std::string FloatText(float value)
{
    return Sprintf("%g", static_cast<double>(value));
}

} // namespace

CDlgSetting::CDlgSetting() : CDialogRecord(kSettingTemplate, "Setting")
{
    m_fontFactor = 1.0f;
    GetAppRegistryFloat("fontOptionalFactor", m_fontFactor, true);
    m_fontFactorText = FloatText(m_fontFactor);
}

bool CDlgSetting::Validate(std::string& problem)
{
    float value = 0;
    size_t pos = 0;
    const std::string& text = m_fontFactorText;
    bool number = ScanField(text, pos, value);
    while (number && pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    // Trailing blanks are skipped by now, so "1.5 " passes, while "1.5x" stops at the x and is
    // refused.
    if (!number || pos != text.size()) {
        problem = "Enter a number.";
        return false;
    }
    // Negating the whole range test also refuses NaN, for which both comparisons are false.
    if (!(value >= kMinFactor && value <= kMaxFactor)) {
        problem = "Enter a number between " + FloatText(kMinFactor) + " and " + FloatText(kMaxFactor) + ".";
        return false;
    }
    m_fontFactor = value;
    return true;
}

int CDlgSetting::Run()
{
    const int result = DoModal();
    if (result == IDOK)
        SetAppRegistryFloat("fontOptionalFactor", m_fontFactor);
    return result;
}
