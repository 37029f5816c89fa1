// "Interpolation" (template 138): the grid model's two interpolation parameters and alpha, all
// preset by the opener.
#pragma once

#include "app/dialogs/FieldRecord.h"

struct CDlgInterpolationFields {
    float parameter1 = 0.0f;
    float parameter2 = 0.0f;
    float alpha = 0.0f;
};

class CDlgInterpolation : public CFieldRecord<CDlgInterpolationFields>
{
public:
    enum : int { IDD = 138, IDC_PARAMETER1 = 1007, IDC_PARAMETER2 = 1008, IDC_ALPHA = 1009 };

    CDlgInterpolation() : CFieldRecord(IDD, "Interpolation") {}
};
