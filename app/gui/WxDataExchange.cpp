/*
 * Carries texts and numbers between wx edits and dialog records, and shows refusals as message
 * boxes. ReadFloat and ReadDouble both go through ReadNumber and differ only in the parser they
 * pass. A false from them means the user has already been told, so the caller only has to stop.
 */
#include "app/gui/WxDataExchange.h"

#include "app/dialogs/DataExchange.h"
#include "wxui/DialogViews.h"

#include <wx/dialog.h>

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

namespace
{
// The formats and parsing rules are the dialogs' own (app/dialogs/DataExchange.h); this is only
// the wx side of a refusal.
template <typename T>
bool ReadNumber(wxTextCtrl* edit, T& value, bool (*parse)(std::string_view, T&), const char* message)
{
    if (!parse(Utf8(edit->GetValue()), value)) {
        wxMessageBox(message, "Strovik3D", wxOK | wxICON_EXCLAMATION, edit->GetParent());
        // Selecting the whole text lets the next keystroke replace the refused entry.
        edit->SetFocus();
        edit->SelectAll();
        return false;
    }
    return true;
}
} // namespace

wxString FloatText(float value)
{
    return wxString::FromUTF8(FormatDialogFloat(value));
}

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

bool ReadFloat(wxTextCtrl* edit, float& value)
{
    return ReadNumber(edit, value, ParseDialogFloat, kEnterNumberMessage);
}

bool ReadDouble(wxTextCtrl* edit, double& value)
{
    return ReadNumber(edit, value, ParseDialogDouble, kEnterNumberMessage);
}

void ShowProblem(wxWindow* dialog, const std::string& problem, const std::string& caption)
{
    wxMessageBox(wxString::FromUTF8(problem), wxString::FromUTF8(caption), wxOK | wxICON_EXCLAMATION, dialog);
}

void BindRecordOk(wxDialog& dialog, CDialogRecord& record, std::function<bool()> take)
{
    // The lambda keeps references, so dialog and record must outlive the binding; the caption is
    // read at the refusal, not here.
    BindValidatedOk(dialog, record, std::move(take), [&dialog, &record](const std::string& problem) {
        ShowProblem(&dialog, problem, record.Caption());
    });
}
