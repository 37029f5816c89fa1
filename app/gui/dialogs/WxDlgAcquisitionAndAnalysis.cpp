// The wx view of "Acquisition and analysis".
#include "app/dialogs/DlgAcquisitionAndAnalysis.h"
#include "app/gui/WxDataExchange.h"
#include "wxui/DialogViews.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>
#include <utility>

namespace
{

using D = CDlgAcquisitionAndAnalysis;

// Fills the dialog from record.edits and runs it modally. The cast is unchecked, so base must be
// the record whose template is D::IDD, the id this function is registered under. The handlers
// below refer to locals of this function, which works because ShowModal returns before they go out
// of scope.
int ShowAcquisitionDialog(wxWindow* parent, CDialogRecord& base)
{
    auto& record = static_cast<D&>(base);
    wxDialog dialog(parent, D::IDD, wxString::FromUTF8(record.Caption()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* methodBox = new wxStaticBoxSizer(wxVERTICAL, &dialog, "Investigation information");
    const char* methodLabels[5] = {"P-wave refraction method", "S-wave refraction method",
                                   "Resistivity methods (3D)", "Active/passive surface wave methods (3D)",
                                   "Other"};
    std::array<wxRadioButton*, 5> radios{};
    // Index i is both the place in kMethodControls and the value stored in f.method, so the labels
    // must keep that order. wxRB_GROUP on the first button alone puts all five in one group.
    for (int i = 0; i < 5; ++i) {
        radios[size_t(i)] = new wxRadioButton(&dialog, D::kMethodControls[i], methodLabels[i],
                                              wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        // A hidden button is still created, so show and take can index all five without a null
        // check.
        if (!record.IsVisible(D::kMethodControls[i]))
            radios[size_t(i)]->Hide();
        // The fifth button, "Other", goes into the row below, beside its text edit.
        if (i < 4)
            methodBox->Add(radios[size_t(i)], 0, wxALL, 2);
    }
    auto* otherRow = new wxBoxSizer(wxHORIZONTAL);
    auto* other = new wxTextCtrl(&dialog, D::IDC_OTHER_TEXT, "", wxDefaultPosition, wxSize(220, -1));
    otherRow->Add(radios[4], 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    otherRow->Add(other, 1, wxLEFT, 6);
    methodBox->Add(otherRow, 0, wxEXPAND);
    sizer->Add(methodBox, 0, wxALL | wxEXPAND, 8);

    D::Fields& f = record.edits;
    struct Text {
        int id;
        const char* label;
        std::string D::Fields::*member;
        wxTextCtrl* edit = nullptr;
    };
    // One table drives both directions: the loop below fills each edit from its member, and take
    // writes the edit back through the same member pointer. A new text field needs only a new
    // entry here.
    std::array<std::pair<const char*, std::vector<Text>>, 3> groups = {{
        {"Acquisition",
         {{D::IDC_OPERATOR, "Operator", &D::Fields::operatorName},
          {D::IDC_DATE, "Date (YYYYMMDD)", &D::Fields::date},
          {D::IDC_ACQUISITION_METHOD, "Acquisition method", &D::Fields::acquisitionMethod},
          {D::IDC_EQUIPMENT, "Equipment", &D::Fields::equipment}}},
        {"Data processing",
         {{D::IDC_ANALYST, "Analyst", &D::Fields::analyst},
          {D::IDC_PROCESSING_METHOD, "Processing method", &D::Fields::processingMethod},
          {D::IDC_PROCESSING_SOFTWARE, "Processing software", &D::Fields::processingSoftware}}},
        {"Data",
         {{D::IDC_PROPERTY_NAME, "Property name", &D::Fields::propertyName},
          {D::IDC_UNIT, "Unit", &D::Fields::unit}}},
    }};
    // Iterates by reference because t.edit is stored in the table; with copies, take would find
    // null pointers.
    for (auto& [title, texts] : groups) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, &dialog, title);
        auto* grid = new wxFlexGridSizer(2, 4, 8);
        grid->AddGrowableCol(1);
        for (Text& t : texts) {
            grid->Add(new wxStaticText(&dialog, wxID_ANY, t.label), 0, wxALIGN_CENTER_VERTICAL);
            t.edit = new wxTextCtrl(&dialog, t.id, wxString::FromUTF8(f.*t.member), wxDefaultPosition,
                                    wxSize(220, -1));
            grid->Add(t.edit, 1, wxEXPAND);
        }
        box->Add(grid, 1, wxALL | wxEXPAND, 4);
        sizer->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 8);
    }
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 8);
    dialog.SetSizerAndFit(sizer);

    // Brings the method and the "Other" text from the record to the controls. A method outside 0
    // to 4 leaves the ticks as they are.
    auto show = [&] {
        if (f.method >= 0 && f.method < 5)
            radios[size_t(f.method)]->SetValue(true);
        other->SetValue(wxString::FromUTF8(f.otherText));
        other->Enable(record.IsEnabled(D::IDC_OTHER_TEXT));
    };
    // Copies every control into record.edits; with no button ticked, f.method keeps its value.
    auto take = [&] {
        for (int i = 0; i < 5; ++i)
            if (radios[size_t(i)]->GetValue())
                f.method = i;
        f.otherText = Utf8(other->GetValue());
        for (auto& group : groups)
            for (Text& t : group.second)
                f.*t.member = Utf8(t.edit->GetValue());
    };
    show();
    // i is captured by value since it changes with the loop.
    for (int i = 0; i < 5; ++i)
        radios[size_t(i)]->Bind(wxEVT_RADIOBUTTON, [&, i](wxCommandEvent&) {
            // Takes first, so the record's command sees the new method and show puts back the text
            // just typed instead of an older one. SetValue on a radio button sends no event, so
            // show does not re-enter this handler.
            take();
            record.OnCommand(D::kMethodControls[i]);
            show();
        });
    // These are all free texts, so this step itself refuses nothing.
    BindRecordOk(dialog, record, [&] {
        take();
        return true;
    });
    return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

const bool registered = RegisterDialogView(D::IDD, ShowAcquisitionDialog);

} // namespace
