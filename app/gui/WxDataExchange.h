// The wx side of the dialogs' data exchange for views that hold their own edits: texts in the
// formats of app/dialogs/DataExchange.h, and a text that does not parse refused with its message
// ("Please enter an integer." / "Please enter a number.") and the focus back on its edit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CDialogRecord;
class wxDialog;
class wxTextCtrl;
class wxWindow;
class wxString;

wxString FloatText(float value);
std::string Utf8(const wxString& text);

// False after telling the user, with `value` unchanged.
bool ReadFloat(wxTextCtrl* edit, float& value);
bool ReadDouble(wxTextCtrl* edit, double& value);

// Shows a record's refusal of OK over the dialog.
void ShowProblem(wxWindow* dialog, const std::string& problem, const std::string& caption);

// BindValidatedOk (wxui/DialogViews.h) with the refusal shown over the dialog under the record's
// caption.
void BindRecordOk(wxDialog& dialog, CDialogRecord& record, std::function<bool()> take);
