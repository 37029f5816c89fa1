// "Scale setup" (template 137): the map's scale denominator (1 : scale) and its vertical to
// horizontal ratio.
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <string>

struct CDlgScaleFields {
    float scale = 0.0f;
    float ratio = 0.0f;
};

class CDlgScale : public CFieldRecord<CDlgScaleFields>
{
public:
    enum : int { IDD = 137, IDC_SCALE = 1003, IDC_RATIO = 1004 };

    CDlgScale() : CFieldRecord(IDD, "Scale setup") {}

protected:
    // The map divides by both.
    bool Check(std::string& problem) const override;
};
