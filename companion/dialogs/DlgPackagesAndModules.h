// The read-me dialog (template 156): one picture of the suite's packages and modules and "OK".
#pragma once

#include "platform/UserInteraction.h"

class CDlgPackagesAndModules : public CDialogRecord
{
public:
    CDlgPackagesAndModules() : CDialogRecord(kTemplate, "Quellion Packages and Modules") {}

    static constexpr int kTemplate = 156;
};
