// The modal dialog "Model size" (template 134) as a field record: the cell counts and cell
// sizes of a model, and the value column when the data carry uncertainty.
// The opener presets the members, runs DoModal and reads them back after IDOK. While the dialog
// is open the controls hold `edits`, filled from the members when it opens; only an accepted OK
// moves them back, so Cancel leaves the members as preset.
// Mode 0 (depth levels of a new model): the user sets NZ and DZ. Mode 1 (plan grid of an area):
// the user sets DX and DY, and "Reflesh" recounts NX and NY from the area's width and height
// ("Reflesh" is the button's own spelling, kept on purpose).
#pragma once

#include "platform/UserInteraction.h"

#include <cstdint>
#include <string>

class CDlgModelSize : public CDialogRecord
{
public:
    enum : int {
        IDD = 134,
        IDC_REFLESH = 3,
        IDC_NX = 1004,
        IDC_NY = 1005,
        IDC_NZ = 1006,
        IDC_DX = 1007,
        IDC_DY = 1008,
        IDC_DZ = 1009,
        IDC_PRIMARY_VALUE = 1033,      // radio group "Primary data value", "Standard deviation",
        IDC_STANDARD_DEVIATION = 1034, // "Minimum value", "Maximum value"
        IDC_MINIMUM_VALUE = 1035,
        IDC_MAXIMUM_VALUE = 1036,
        IDC_UNCERTAINTY_GROUP = 1037, // group box "Uncertainty information"
    };

    struct Fields {
        int32_t NX = 0;
        int32_t NY = 0;
        int32_t NZ = 0;
        float DX = 0.0f;
        float DY = 0.0f;
        float DZ = 0.0f;
        int32_t uncertaintyChoice = 0; // 0 to 3, the radio index
    };

    CDlgModelSize();

    // Copies the members into the edits.
    void OnInitDialog() override;
    // Refuses counts below 1 and cell sizes of 0 or less among the fields the mode lets the
    // user edit; otherwise moves the edits to the members.
    bool Validate(std::string& problem) override;
    // IDC_REFLESH: in mode 1, NX = truncate(width / DX + 0.5) when DX > 0, NY likewise from the
    // height and DY; other modes and cell sizes of 0 or less leave the counts.
    void OnCommand(int id) override;

    bool IsReadOnly(int controlId) const;
    bool IsVisible(int controlId) const;

    int32_t mode = 0;
    float width = 0.0f;  // area extent in x (mode 1)
    float height = 0.0f; // area extent in y (mode 1)
    int32_t NX = 0;
    int32_t NY = 0;
    int32_t NZ = 0;
    float DX = 0.0f;
    float DY = 0.0f;
    float DZ = 0.0f;
    int32_t showUncertainty = 0; // 1 shows the uncertainty group
    int32_t uncertaintyChoice = 0;

    Fields edits;
};
