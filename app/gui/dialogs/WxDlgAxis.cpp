// The wx view of "Axis configuration".
#include "app/dialogs/DlgAxis.h"
#include "app/gui/WxDataExchange.h"
#include "wxui/DialogViews.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

// Lays out one row per axis and runs the dialog modally. base must be a CDlgAxis, since the cast
// is unchecked.
int ShowAxisDialog(wxWindow* parent, CDialogRecord& base)
{
    auto& record = static_cast<CDlgAxis&>(base);
    wxDialog dialog(parent, CDlgAxis::IDD, wxString::FromUTF8(record.Caption()));
    // Eight columns: the axis number and seven edits. The empty first heading stands over the
    // numbers.
    auto* grid = new wxFlexGridSizer(8, 4, 8);
    for (const char* heading :
         {"", "Label", "Minimum Data", "Minimum Axis", "Maximum Data", "Maximum Axis", "Interval", "Unit"})
        grid->Add(new wxStaticText(&dialog, wxID_ANY, heading));
    struct Row {
        wxTextCtrl *label, *dataMin, *min, *dataMax, *max, *interval, *unit;
    };
    Row rows[2];
    // The column order here must match that of edits below and of the headings, because index c
    // pairs a control id with its Row pointer.
    const int ids[2][7] = {
        {CDlgAxis::IDC_LABEL_1, CDlgAxis::IDC_DATA_MIN_1, CDlgAxis::IDC_AXIS_MIN_1, CDlgAxis::IDC_DATA_MAX_1,
         CDlgAxis::IDC_AXIS_MAX_1, CDlgAxis::IDC_INTERVAL_1, CDlgAxis::IDC_UNIT_1},
        {CDlgAxis::IDC_LABEL_2, CDlgAxis::IDC_DATA_MIN_2, CDlgAxis::IDC_AXIS_MIN_2, CDlgAxis::IDC_DATA_MAX_2,
         CDlgAxis::IDC_AXIS_MAX_2, CDlgAxis::IDC_INTERVAL_2, CDlgAxis::IDC_UNIT_2}};
    for (int a = 0; a < 2; ++a) {
        grid->Add(new wxStaticText(&dialog, wxID_ANY, a == 0 ? "1" : "2"), 0, wxALIGN_CENTER_VERTICAL);
        // Pointers to the Row members, so that the loop can store each new edit in its named
        // place.
        wxTextCtrl** edits[7] = {&rows[a].label, &rows[a].dataMin,  &rows[a].min, &rows[a].dataMax,
                                 &rows[a].max,   &rows[a].interval, &rows[a].unit};
        for (int c = 0; c < 7; ++c) {
            // The record decides per control; a read-only edit also loses its border and so looks
            // like plain text.
            const bool readOnly = record.IsReadOnly(ids[a][c]);
            *edits[c] = new wxTextCtrl(&dialog, ids[a][c], "", wxDefaultPosition, wxSize(80, -1),
                                       readOnly ? wxTE_READONLY | wxBORDER_NONE : 0);
            grid->Add(*edits[c]);
        }
        const CDlgAxis::Axis& axis = record.edits.axis[size_t(a)];
        rows[a].label->SetValue(wxString::FromUTF8(axis.label));
        rows[a].dataMin->SetValue(FloatText(axis.dataMinimum));
        rows[a].min->SetValue(FloatText(axis.minimum));
        rows[a].dataMax->SetValue(FloatText(axis.dataMaximum));
        rows[a].max->SetValue(FloatText(axis.maximum));
        rows[a].interval->SetValue(FloatText(axis.interval));
        rows[a].unit->SetValue(wxString::FromUTF8(axis.unit));
    }
    auto* decimals = new wxStaticBoxSizer(wxHORIZONTAL, &dialog, "Decimal places");
    // Starts a new radio group of two. Any decimalPlaces other than 1 ticks this button.
    auto* none = new wxRadioButton(&dialog, CDlgAxis::IDC_DECIMALS_0, "0 (None)", wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    auto* one = new wxRadioButton(&dialog, CDlgAxis::IDC_DECIMALS_1, "1");
    decimals->Add(none, 0, wxALL, 4);
    decimals->Add(one, 0, wxALL, 4);
    (record.edits.decimalPlaces == 1 ? one : none)->SetValue(true);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxALL, 10);
    sizer->Add(decimals, 0, wxLEFT | wxRIGHT, 10);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 10);
    dialog.SetSizerAndFit(sizer);

    BindRecordOk(dialog, record, [&] {
        // Works on a copy, so a refused number leaves record.edits untouched even when earlier
        // fields were read. The data minimum and maximum are not read back and keep their values
        // through the copy.
        CDlgAxis::Fields fields = record.edits;
        for (int a = 0; a < 2; ++a) {
            CDlgAxis::Axis& axis = fields.axis[size_t(a)];
            axis.label = Utf8(rows[a].label->GetValue());
            axis.unit = Utf8(rows[a].unit->GetValue());
            // The || stops at the first text that does not parse, so the user gets one message at
            // a time. With a bad minimum in row 1, neither its maximum nor row 2 is looked at.
            if (!ReadFloat(rows[a].min, axis.minimum) || !ReadFloat(rows[a].max, axis.maximum) ||
                !ReadFloat(rows[a].interval, axis.interval))
                return false;
        }
        fields.decimalPlaces = one->GetValue() ? 1 : 0;
        // Reached only when all six numbers have parsed.
        record.edits = fields;
        return true;
    });
    // Any way of closing other than OK counts as IDCANCEL.
    return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

// The variable exists for its initializer, which registers the view during static initialization.
const bool registered = RegisterDialogView(CDlgAxis::IDD, ShowAxisDialog);

} // namespace
