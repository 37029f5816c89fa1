// "Contour" (template 131): the colour scale's minimum, maximum and level interval of the current
// display mode, with the data unit beside each, and whether the scale is inverted.
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <cstdint>
#include <string>

struct CDlgContourFields {
    float maximum = 0.0f;
    float minimum = 0.0f;
    float interval = 0.0f;
    std::string unitMinimum;
    std::string unitMaximum;
    std::string unitInterval;
    int32_t invertScale = 0;
};

class CDlgContour : public CFieldRecord<CDlgContourFields>
{
public:
    enum : int {
        IDD = 131,
        IDC_MINIMUM = 1001,
        IDC_MAXIMUM = 1002,
        IDC_INTERVAL = 1003,
        IDC_UNIT_MINIMUM = 1010,
        IDC_UNIT_MAXIMUM = 1011,
        IDC_UNIT_INTERVAL = 1012,
        IDC_INVERT_SCALE = 1013,
    };

    CDlgContour() : CFieldRecord(IDD, "Contour") {}
    bool IsReadOnly(int controlId) const override
    {
        return controlId >= IDC_UNIT_MINIMUM && controlId <= IDC_UNIT_INTERVAL;
    }

protected:
    // The colour scale counts its levels by the interval across the range.
    bool Check(std::string& problem) const override;
};
