// "Axis configuration" (template 139): the two axes of the current 2D view, each with its label,
// unit, the data's minimum and maximum (shown only) and the axis minimum, maximum and tick
// interval; the decimal places (0 or 1) of the tick labels. The vertical-axis choice is hidden.
// The opener presets the members and reads them after IDOK; the controls hold `edits` while the
// dialog is open, so Cancel leaves the members as preset. OK refuses an interval that is not a
// positive number, since the tick count is the span divided by it.
#pragma once

#include "platform/UserInteraction.h"

#include <array>
#include <cstdint>
#include <string>

class CDlgAxis : public CDialogRecord
{
public:
    enum : int {
        IDD = 139,
        IDC_LABEL_1 = 1008,
        IDC_LABEL_2 = 1009,
        IDC_DATA_MIN_1 = 1010,
        IDC_AXIS_MIN_1 = 1011,
        IDC_DATA_MAX_1 = 1012,
        IDC_AXIS_MAX_1 = 1013,
        IDC_INTERVAL_1 = 1014,
        IDC_UNIT_1 = 1015,
        IDC_DATA_MIN_2 = 1016,
        IDC_AXIS_MIN_2 = 1017,
        IDC_DATA_MAX_2 = 1018,
        IDC_AXIS_MAX_2 = 1019,
        IDC_INTERVAL_2 = 1020,
        IDC_UNIT_2 = 1021,
        IDC_DEPTH = 1022,
        IDC_DECIMALS_0 = 1024,
        IDC_DECIMALS_1 = 1025,
        IDC_ELEVATION = 1110,
    };

    struct Axis {
        std::string label;
        std::string unit;
        float dataMinimum = 0.0f; // shown only
        float dataMaximum = 0.0f; // shown only
        float minimum = 0.0f;
        float maximum = 0.0f;
        float interval = 0.0f;
    };
    struct Fields {
        std::array<Axis, 2> axis;
        int32_t decimalPlaces = 0;
    };

    CDlgAxis();

    void OnInitDialog() override;
    bool Validate(std::string& problem) override;

    bool IsReadOnly(int controlId) const;
    bool IsVisible(int controlId) const;

    // int((maximum - minimum) / interval) of axis a, for an accepted interval.
    int32_t TickCount(int a) const;

    std::array<Axis, 2> axis;
    int32_t decimalPlaces = 0; // 0 "0 (None)", 1 "1"
    int32_t verticalAxis = 0;  // hidden

    Fields edits;
};
