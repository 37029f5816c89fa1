// The About box: the program's name, version and build date.
#pragma once

#include "platform/UserInteraction.h"

#include <string>

class CAboutDlg : public CDialogRecord
{
public:
    CAboutDlg();

    std::string m_programName; // "Brannock"
    std::string m_version;     // "Version 3.0.0.0"
    std::string m_buildDate;   // the compiler's "Mmm dd yyyy"

    static constexpr int kTemplate = 100;
};
