/*
 * Carries numbers between edit controls and variables, with UTF-8 text as the middle form; the
 * three readers share one template that parses, complains and stores.
 */
#include "app/gui/DataExchange.h"

#include "platform/Format.h"

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

namespace
{
template <typename T> bool ReadNumber(wxTextCtrl* edit, T& value)
{
    const std::string text = Utf8(edit->GetValue());
    size_t pos = 0;
    // A local takes the scan, so "12x" never reaches the caller's variable.
    T read{};
    bool ok = ScanField(text, pos, read);
    // Trailing blanks are stepped over: "12 " passes, "12 x" is refused below.
    while (ok && pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    if (!ok || pos != text.size()) {
        wxMessageBox("Please enter a number.", "Strovik3D", wxOK | wxICON_EXCLAMATION, edit->GetParent());
        edit->SetFocus();
        edit->SelectAll();
        return false;
    }
    value = read;
    return true;
}
} // namespace

wxString IntText(int32_t value)
{
    return wxString::FromUTF8(Sprintf("%d", value));
}

wxString FloatText(float value)
{
    // Six digits hide float noise: 0.1f widens to 0.10000000149 but shows as 0.1.
    return wxString::FromUTF8(Sprintf("%.6g", double(value)));
}

wxString DoubleText(double value)
{
    return wxString::FromUTF8(Sprintf("%.15g", value));
}

std::string Utf8(const wxString& text)
{
    // The copy outlives the temporary buffer from utf8_str().
    return std::string(text.utf8_str());
}

bool ReadInt(wxTextCtrl* edit, int32_t& value)
{
    return ReadNumber(edit, value);
}

bool ReadFloat(wxTextCtrl* edit, float& value)
{
    return ReadNumber(edit, value);
}

bool ReadDouble(wxTextCtrl* edit, double& value)
{
    return ReadNumber(edit, value);
}

void ShowProblem(wxWindow* dialog, const std::string& problem, const std::string& caption)
{
    // Modal: returns once the user dismisses the box.
    wxMessageBox(wxString::FromUTF8(problem), wxString::FromUTF8(caption), wxOK | wxICON_EXCLAMATION, dialog);
}
