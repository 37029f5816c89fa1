// The wx view of "Investigation information".
#include "app/dialogs/DlgInvestigationInformation.h"
#include "app/gui/WxDataExchange.h"
#include "wxui/DialogViews.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

// Builds its dialog directly from sizers, one label and one edit per entry of the record's tables.
int ShowInvestigationDialog(wxWindow* parent, CDialogRecord& base)
{
    // Unchecked cast: it relies on this view being registered under this record's own IDD.
    auto& record = static_cast<CDlgInvestigationInformation&>(base);
    wxDialog dialog(parent, CDlgInvestigationInformation::IDD, wxString::FromUTF8(record.Caption()));
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    // Kept so that the OK handler can read the edits back; the dialog owns the controls and
    // deletes them with itself.
    std::array<wxTextCtrl*, CDlgInvestigationInformation::kTexts> edits{};
    for (int i = 0; i < CDlgInvestigationInformation::kTexts; ++i) {
        grid->Add(new wxStaticText(&dialog, wxID_ANY, CDlgInvestigationInformation::kLabels[size_t(i)]), 0,
                  wxALIGN_CENTER_VERTICAL);
        edits[size_t(i)] =
            new wxTextCtrl(&dialog, CDlgInvestigationInformation::kControls[size_t(i)],
                           wxString::FromUTF8(record.edits[size_t(i)]), wxDefaultPosition, wxSize(300, -1));
        grid->Add(edits[size_t(i)], 1, wxEXPAND);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxALL | wxEXPAND, 10);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 10);
    dialog.SetSizerAndFit(sizer);
    // The captures by reference stay valid because ShowModal below returns before these locals go.
    // Edits are copied back by the index they were created with.
    BindRecordOk(dialog, record, [&] {
        for (size_t i = 0; i < edits.size(); ++i)
            record.edits[i] = Utf8(edits[i]->GetValue());
        return true;
    });
    // Any result other than wxID_OK counts as a cancel.
    return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

const bool registered = RegisterDialogView(CDlgInvestigationInformation::IDD, ShowInvestigationDialog);

} // namespace
