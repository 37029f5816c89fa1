/*
 * Runs the bedrock-depth dialog's point-file import and answers questions about its controls by
 * id. An import changes the shared optional-data list at once but reaches the form only through
 * `edits`, so the use flag and the status text become the record's fields only with an accepted
 * OK. Check then guards that OK by asking the same list for its points.
 */
#include "app/dialogs/DlgEquiVelocityDepth.h"

#include "app/CommandFileDialog.h"
#include "app/dialogs/OptionalPointList.h"
#include "platform/Format.h"

void CDlgEquiVelocityDepth::OnCommand(int id)
{
    if (id == IDC_IMPORT_OPTIONAL_DATA)
        OnImportOptionalData();
}

void CDlgEquiVelocityDepth::OnImportOptionalData()
{
    // The dialog belongs to "Get layer-boundary/bedrock-depth".
    std::optional<std::string> path =
        UI().FileOpen(CommandFileDialog(ID_GET_LAYER_BOUNDARY, "X, Y, data file(*.*)|*.*", "*.*"));
    if (!path || optionalData == nullptr)
        return;
    int points = optionalData->Import(*path);
    // Import empties the list before it reads, so a file without points loses the earlier ones
    // while the edits stay as they were. A use flag still set from before is then refused by
    // Check.
    if (points > 0) {
        edits.useOptionalData = 1;
        edits.importStatus = Sprintf("Imported %d optional data (x, y, value)", points);
    }
}

bool CDlgEquiVelocityDepth::IsVisible(int controlId) const
{
    switch (controlId) {
    case IDC_SOIL_NAME:
    case IDC_SOIL_NAME_GROUP:
        return soilNamesAvailable == 1;
    case IDC_N_VALUE:
    case IDC_N_VALUE_LABEL:
    case IDC_SPT_GROUP:
        return nValueAvailable == 1;
    default:
        return true;
    }
}

bool CDlgEquiVelocityDepth::IsReadOnly(int controlId) const
{
    switch (controlId) {
    case IDC_VALUE_PROMPT:
    case IDC_DEPTH_PROMPT:
    case IDC_UNIT_VALUE:
    case IDC_UNIT_DEPTH:
    case IDC_UNIT_COEFFICIENT:
    case IDC_UNIT_MAXIMUM:
    case IDC_IMPORT_STATUS:
        return true;
    default:
        return false;
    }
}

std::vector<std::string> CDlgEquiVelocityDepth::ComboEntries(int controlId) const
{
    // The borrowed name list may be null even when the flag is 1; the drop-down is then empty.
    if (controlId == IDC_SOIL_NAME && soilNamesAvailable == 1 && soilNames != nullptr)
        return *soilNames;
    return {};
}

bool CDlgEquiVelocityDepth::Check(std::string& problem) const
{
    if (edits.useOptionalData != 0 && (optionalData == nullptr || optionalData->PointCount() == 0)) {
        problem = "No optional data has been imported.";
        return false;
    }
    return true;
}
