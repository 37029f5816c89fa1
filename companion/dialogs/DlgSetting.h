// The Setting dialog (template 159): the suite's font-size factor "fontOptionalFactor", from 0.1
// to 10, 1 when never stored. The edit's text is checked on OK with the framework's messages.
#pragma once

#include "platform/UserInteraction.h"

#include <string>

class CDlgSetting : public CDialogRecord
{
public:
    // m_fontFactor is 1.0 unless "fontOptionalFactor" is stored; the edit shows it.
    CDlgSetting();
    // Turns the edit's text into m_fontFactor: "Enter a number." for a text that is not one,
    // "Enter a number between 0.1 and 10." for one outside the range.
    bool Validate(std::string& problem) override;
    // Runs the dialog; on OK stores m_fontFactor as "fontOptionalFactor". IDOK or IDCANCEL.
    int Run();

    float m_fontFactor = 1.0f;
    std::string m_fontFactorText; // edit 1068
};

inline constexpr int kSettingTemplate = 159;
inline constexpr const char* kFontSizeLabel = "Font size (0.1~10 : defalt = 1)";
