// "Line number" (template 132): the survey line a traveltime file is read for.
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <cstdint>

struct CDlgLineNumberFields {
    int32_t lineNumber = 0;
};

class CDlgLineNumber : public CFieldRecord<CDlgLineNumberFields>
{
public:
    enum : int { IDD = 132, IDC_LINE_NUMBER = 1002 };

    CDlgLineNumber() : CFieldRecord(IDD, "Line number") {}
};
