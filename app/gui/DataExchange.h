// The dialogs' data exchange: ints as "%d", floats with 6 and doubles with 15 significant digits,
// read back without regard to the process locale. A text that is not a number is refused with
// the framework's "Please enter a number." and the focus goes back to its edit.
#pragma once

#include <cstdint>
#include <string>

class wxTextCtrl;
class wxWindow;
class wxString;

wxString IntText(int32_t value);
wxString FloatText(float value);
wxString DoubleText(double value);
std::string Utf8(const wxString& text);

// False after telling the user, with `value` unchanged.
bool ReadInt(wxTextCtrl* edit, int32_t& value);
bool ReadFloat(wxTextCtrl* edit, float& value);
bool ReadDouble(wxTextCtrl* edit, double& value);

// Shows a record's refusal of OK over the dialog.
void ShowProblem(wxWindow* dialog, const std::string& problem, const std::string& caption);
