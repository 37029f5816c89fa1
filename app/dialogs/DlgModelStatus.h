// "Model status" (template 130): whether a synthetic refraction model is written as the true
// model (0) or as the initial model (1).
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <cstdint>

struct CDlgModelStatusFields {
    int32_t status = 0; // radio index from IDC_TRUE_MODEL
};

class CDlgModelStatus : public CFieldRecord<CDlgModelStatusFields>
{
public:
    enum : int { IDD = 130, IDC_TRUE_MODEL = 1000, IDC_INITIAL_MODEL = 1001 };

    CDlgModelStatus() : CFieldRecord(IDD, "Model status") {}
};
