/*
 * Collects a data value that may vary with depth, its maximum, a starting depth, boring details
 * for bedrock and optional imported data. The left half holds the value and depth rows, the right
 * half the boring and optional groups. Prompts, units and the import status are labels whose text
 * comes from the record, so the same layout serves different quantities. The import button is a
 * command; the other inputs pass through the exchange into r.edits.
 */
#include "app/dialogs/DlgEquiVelocityDepth.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowEquiVelocityDepth(wxWindow* parent, CDialogRecord& record)
{
    using D = CDlgEquiVelocityDepth;
    auto& r = dynamic_cast<D&>(record);
    CWxRecordDialog d(parent, r, 483, 155, DialogFont::ShellDlg8);
    d.AddStatic("Data value", 12, 8, 100, 8);
    d.AddLabel(D::IDC_VALUE_PROMPT, 12, 22, 100, 10);
    d.AddEdit(D::IDC_VALUE, 115, 20, 60, 12);
    d.AddLabel(D::IDC_UNIT_VALUE, 178, 22, 40, 10);
    d.AddStatic("Depth dependent (0 indicates constant)", 12, 40, 160, 8);
    // This row reads on from the data value above it: value + coefficient x depth. With a value of
    // 200 and a coefficient of 5, depth 10 reads as 250; a coefficient of 0 leaves 200 at every
    // depth, which is the constant case in the caption.
    d.AddStatic("+", 105, 54, 8, 8);
    d.AddEdit(D::IDC_COEFFICIENT, 115, 52, 60, 12);
    d.AddStatic("x depth", 178, 54, 30, 8);
    d.AddLabel(D::IDC_UNIT_COEFFICIENT, 210, 54, 40, 10);
    d.AddStatic("Maximum data value", 12, 72, 100, 8);
    d.AddEdit(D::IDC_MAXIMUM, 115, 70, 60, 12);
    d.AddLabel(D::IDC_UNIT_MAXIMUM, 178, 72, 40, 10);
    d.AddStatic("Depth", 12, 90, 100, 8);
    d.AddLabel(D::IDC_DEPTH_PROMPT, 12, 104, 100, 10);
    d.AddEdit(D::IDC_MINIMUM_DEPTH, 115, 102, 60, 12);
    d.AddLabel(D::IDC_UNIT_DEPTH, 178, 104, 40, 10);
    d.AddCheck(D::IDC_SHOW_ELEVATION, "Show elevation", 12, 124, 100, 10);

    // The soil-name group is taller than the template's, for this toolkit's taller drop-down.
    d.AddGroup("Bedrock at boring", 260, 6, 150, 70);
    // The inner groups and the N-value caption carry ids, unlike the outer frame, so they can be
    // addressed after creation.
    d.AddGroup("SPT", 266, 16, 138, 22, D::IDC_SPT_GROUP);
    d.AddStatic("N-value", 272, 26, 40, 8, D::IDC_N_VALUE_LABEL);
    d.AddEdit(D::IDC_N_VALUE, 315, 24, 50, 12);
    d.AddGroup("Soil name", 266, 40, 138, 32, D::IDC_SOIL_NAME_GROUP);
    d.AddCombo(D::IDC_SOIL_NAME, 272, 54, 126, 12);

    // Starts at y = 78, just under the bedrock group, which ends at 6 + 70 = 76.
    d.AddGroup("Use optional data values", 260, 78, 215, 58);
    d.AddCheck(D::IDC_USE_OPTIONAL_DATA, "Use optional data values", 266, 90, 120, 10);
    d.AddButton(D::IDC_IMPORT_OPTIONAL_DATA, "Import optional data (x, y, data)", 266, 104, 150, 14);
    d.AddLabel(D::IDC_IMPORT_STATUS, 266, 122, 200, 10);

    d.AddButton(IDOK, "OK", 420, 8, 55, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 420, 26, 55, 14);
    d.commands = {D::IDC_IMPORT_OPTIONAL_DATA};
    d.exchange = [&r](CDataExchange& dx) {
        dx.Text(D::IDC_VALUE_PROMPT, r.edits.valuePrompt);
        dx.Text(D::IDC_DEPTH_PROMPT, r.edits.depthPrompt);
        dx.Float(D::IDC_VALUE, r.edits.value);
        dx.Float(D::IDC_COEFFICIENT, r.edits.coefficient);
        dx.Float(D::IDC_MINIMUM_DEPTH, r.edits.minimumDepth);
        dx.Text(D::IDC_UNIT_VALUE, r.edits.unitValue);
        dx.Text(D::IDC_UNIT_DEPTH, r.edits.unitDepth);
        dx.Text(D::IDC_UNIT_COEFFICIENT, r.edits.unitCoefficient);
        dx.Text(D::IDC_UNIT_MAXIMUM, r.edits.unitMaximum);
        dx.Index(D::IDC_SHOW_ELEVATION, r.edits.showElevation);
        dx.Index(D::IDC_SOIL_NAME, r.edits.soilNameIndex);
        dx.Float(D::IDC_MAXIMUM, r.edits.maximum);
        dx.Index(D::IDC_USE_OPTIONAL_DATA, r.edits.useOptionalData);
        dx.Text(D::IDC_IMPORT_STATUS, r.edits.importStatus);
        dx.Float(D::IDC_N_VALUE, r.edits.nValue);
    };
    d.BindStates(r);
    return d.Run();
}

const bool registered = RegisterDialogView(CDlgEquiVelocityDepth::IDD, ShowEquiVelocityDepth);

} // namespace
