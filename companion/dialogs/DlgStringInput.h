// A one-line text input (template 152) whose prompt is the window's title, not a label.
#pragma once

#include "platform/UserInteraction.h"

#include <string>

class CDlgStringInput : public CDialogRecord
{
public:
    CDlgStringInput() : CDialogRecord(kTemplate, {}) {}

    std::string m_value;  // edit 1063
    std::string m_prompt; // the title

    static constexpr int kTemplate = 152;
};
