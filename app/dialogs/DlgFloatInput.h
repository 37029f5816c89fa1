// "Enter float" (template 135): one value under a prompt, with its unit beside it. An opener whose
// value divides or counts by it gives a lower bound that the value must exceed.
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <optional>
#include <string>

struct CDlgFloatInputFields {
    float value = 0.0f;
    std::string prompt;
    std::string unit;
};

class CDlgFloatInput : public CFieldRecord<CDlgFloatInputFields>
{
public:
    enum : int { IDD = 135, IDC_PROMPT = 1005, IDC_VALUE = 1006, IDC_UNIT = 1009 };

    CDlgFloatInput() : CFieldRecord(IDD, "Enter float") {}
    bool IsReadOnly(int controlId) const override { return controlId == IDC_PROMPT || controlId == IDC_UNIT; }

    // OK refuses a value that is not above it.
    std::optional<float> exclusiveMinimum;

protected:
    bool Check(std::string& problem) const override;
};
