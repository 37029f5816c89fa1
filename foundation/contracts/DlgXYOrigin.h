// The modal dialog "Min. and max. area" (template 133) as a field record: the model area's
// first (minimum or origin) and second (maximum) X and Y values, the highest surface elevation
// for reference, and the unit beside each value. With the full-area flag 0 only the origin is
// asked for: the second values and their units are hidden.
// The opener presets the members, runs DoModal and reads them back after IDOK; the controls hold
// `edits` while the dialog is open, so Cancel leaves the members as preset.
#pragma once

#include "platform/UserInteraction.h"

#include <cstdint>
#include <functional>
#include <string>

class CDlgXYOrigin : public CDialogRecord
{
public:
    enum : int {
        IDD = 133,
        IDC_X_FIRST = 1003,
        IDC_Y_FIRST = 1004,
        IDC_MAX_ELEVATION = 1005,
        IDC_X_SECOND = 1006,
        IDC_Y_SECOND = 1007,
        IDC_UNIT_X_FIRST = 1010,
        IDC_UNIT_X_SECOND = 1011,
        IDC_UNIT_Y_FIRST = 1012,
        IDC_UNIT_Y_SECOND = 1013,
        IDC_UNIT_MAX_ELEVATION = 1014,
    };

    struct Fields {
        double xMin = 0.0;
        double yMin = 0.0;
        double xMax = 0.0;
        double yMax = 0.0;
    };

    CDlgXYOrigin();

    // Copies the members into the edits.
    void OnInitDialog() override;
    // With the full-area flag, refuses a maximum not above its minimum; then refuses what the
    // opener's rule finds wrong with the edits as typed; otherwise moves the edits to the members.
    bool Validate(std::string& problem) override;

    bool IsReadOnly(int controlId) const;
    bool IsVisible(int controlId) const;

    double xMin = 0.0;
    double yMin = 0.0;
    float maxElevation = 0.0f; // shown only
    double xMax = 0.0;
    double yMax = 0.0;
    int32_t fullArea = 1;
    std::string unitXMin = "m";
    std::string unitXMax = "m";
    std::string unitYMin = "m";
    std::string unitYMax = "m";
    std::string unitMaxElevation = "m";

    Fields edits;
    // The opener's rule on the values typed: empty when it can take them, else why not (the
    // whole message). Empty: no rule.
    std::function<std::string(const Fields&)> rule;
};
