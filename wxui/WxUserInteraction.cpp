/*
 * Puts the program's questions to the user through wx windows and turns the answers back into the
 * ID codes, paths and optionals its callers expect. Text is UTF-8 outside and wxString inside,
 * converted at each call. Each window takes its parent from Parent() at the moment it opens, so it
 * lies over a dialog that is already up. Record dialogs are not built here but found by template
 * id in the view table.
 */
#include "wxui/WxUserInteraction.h"

#include "wxui/DialogViews.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/window.h>

#include <utility>

namespace
{
// The window the user is in (a dialog over the main window too), else the main window.
wxWindow* Parent()
{
    // The active window may be a control inside a dialog, so the search climbs to the top-level
    // window that holds it.
    if (wxWindow* active = wxGetActiveWindow())
        return wxGetTopLevelParent(active);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxString WxFilter(const std::string& filter)
{
    return filter.empty() ? wxString("*") : wxString::FromUTF8(ToWxFilter(filter));
}

std::optional<std::string> RunFileDialog(const FileDialogRequest& request, long style)
{
    wxFileDialog dialog(Parent(), wxString::FromUTF8(request.title),
                        wxString::FromUTF8(request.initialFolder), wxString::FromUTF8(request.initialName),
                        WxFilter(request.filter), style);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return std::string(dialog.GetPath().utf8_str());
}
} // namespace

CWxUserInteraction::CWxUserInteraction(std::string programTitle) : m_programTitle(std::move(programTitle)) {}

// Fields alternate between description (even) and pattern (odd), and only patterns are rewritten,
// so the "(*.*)" in a description stays. "All Files (*.*)|*.*||" gives "All Files (*.*)", then
// "*"; the empty field 4 - 2 = 2 is skipped as a description, the empty field 3 adds a '|', and
// the last loop removes it.
std::string ToWxFilter(const std::string& filter)
{
    std::string out;
    size_t start = 0;
    int field = 0;
    // The <= lets the empty field after a final '|' be visited too; substr at the very end gives
    // an empty string.
    while (start <= filter.size()) {
        size_t bar = filter.find('|', start);
        std::string part = filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (field % 2 == 1) {
            for (size_t at = part.find("*.*"); at != std::string::npos; at = part.find("*.*", at + 1))
                part.replace(at, 3, "*");
        }
        if (!part.empty() || field % 2 == 1) {
            if (field > 0)
                out += '|';
            out += part;
        }
        ++field;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    // A trailing '|' of the suite's filters ends the list; wx wants pairs only.
    while (!out.empty() && out.back() == '|')
        out.pop_back();
    return out;
}

int CWxUserInteraction::MessageBox(const std::string& text, const std::string& caption,
                                   MessageButtons buttons, MessageIcon icon, MessageDefault defaultButton)
{
    long style = 0;
    switch (buttons) {
    case MessageButtons::Ok:
        style = wxOK;
        break;
    case MessageButtons::OkCancel:
        style = wxOK | wxCANCEL;
        break;
    case MessageButtons::YesNo:
        style = wxYES_NO;
        break;
    case MessageButtons::YesNoCancel:
        style = wxYES_NO | wxCANCEL;
        break;
    // Retry and Cancel are the Yes and No buttons with other labels, so the answer is translated
    // from those ids below. Abort, Retry and Ignore likewise use Yes, No and Cancel.
    case MessageButtons::RetryCancel:
        style = wxYES_NO;
        break;
    case MessageButtons::AbortRetryIgnore:
        style = wxYES_NO | wxCANCEL;
        break;
    }
    // The second button is No or Cancel, the third Cancel (Retry and Ignore wear their labels).
    const bool cancelSecond = buttons == MessageButtons::OkCancel;
    // With AbortRetryIgnore, Second marks No, which is labelled Retry. Third has no effect on a
    // box without a Cancel button.
    if (defaultButton == MessageDefault::Second)
        style |= cancelSecond ? wxCANCEL_DEFAULT : wxNO_DEFAULT;
    else if (defaultButton == MessageDefault::Third && (style & wxCANCEL) != 0)
        style |= wxCANCEL_DEFAULT;
    switch (icon) {
    case MessageIcon::Information:
        style |= wxICON_INFORMATION;
        break;
    case MessageIcon::Warning:
        style |= wxICON_WARNING;
        break;
    case MessageIcon::Error:
        style |= wxICON_ERROR;
        break;
    case MessageIcon::Question:
        style |= wxICON_QUESTION;
        break;
    case MessageIcon::None:
        break;
    }
    wxMessageDialog dialog(Parent(), wxString::FromUTF8(text),
                           wxString::FromUTF8(caption.empty() ? m_programTitle : caption), style);
    if (buttons == MessageButtons::RetryCancel)
        dialog.SetYesNoLabels("&Retry", "&Cancel");
    if (buttons == MessageButtons::AbortRetryIgnore)
        dialog.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    const int answer = dialog.ShowModal();
    // Has to mirror the button mapping above: wxID_YES means IDYES, IDRETRY or IDABORT depending
    // on the set that was asked for.
    switch (buttons) {
    case MessageButtons::Ok:
        return IDOK;
    case MessageButtons::OkCancel:
        return answer == wxID_OK ? IDOK : IDCANCEL;
    case MessageButtons::YesNo:
        return answer == wxID_YES ? IDYES : IDNO;
    case MessageButtons::YesNoCancel:
        return answer == wxID_YES ? IDYES : answer == wxID_NO ? IDNO : IDCANCEL;
    case MessageButtons::RetryCancel:
        return answer == wxID_YES ? IDRETRY : IDCANCEL;
    case MessageButtons::AbortRetryIgnore:
        return answer == wxID_YES ? IDABORT : answer == wxID_NO ? IDRETRY : IDIGNORE;
    }
    return IDCANCEL;
}

std::optional<std::string> CWxUserInteraction::FileOpen(const FileDialogRequest& request)
{
    return RunFileDialog(request, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

std::vector<std::string> CWxUserInteraction::FileOpenMultiple(const FileDialogRequest& request)
{
    // Opens its own dialog because RunFileDialog returns a single path. Cancelling gives an empty
    // list.
    wxFileDialog dialog(Parent(), wxString::FromUTF8(request.title),
                        wxString::FromUTF8(request.initialFolder), wxString::FromUTF8(request.initialName),
                        WxFilter(request.filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    std::vector<std::string> paths;
    if (dialog.ShowModal() != wxID_OK)
        return paths;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    for (const wxString& path : chosen)
        paths.emplace_back(path.utf8_str());
    return paths;
}

std::optional<std::string> CWxUserInteraction::FileSave(const FileDialogRequest& request)
{
    return RunFileDialog(request, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

int CWxUserInteraction::RunDialog(CDialogRecord& record)
{
    DialogView view = FindDialogView(record.TemplateId());
    // Calling an empty std::function would throw, so a template without a view is told to the user
    // and counts as cancelled. OnInitDialog has not run in that case.
    if (!view) {
        Message("This dialog is not available in this build.", record.Caption());
        return IDCANCEL;
    }
    record.OnInitDialog();
    return view(Parent(), record);
}

void CWxUserInteraction::RunWhileWaiting(const std::string& what, const std::function<void()>& work)
{
    // The range of 100 is never used, as the window only pulses. It has no abort button, so the
    // user cannot stop the work.
    wxProgressDialog progress(wxString::FromUTF8(m_programTitle), wxString::FromUTF8(what), 100, Parent(),
                              wxPD_APP_MODAL | wxPD_ELAPSED_TIME);
    progress.SetName(wxString::FromUTF8(m_programTitle) + "Wait");
    // The pulse callback refers to the local progress window, so it must not be called after this
    // method returns.
    RunOnWorkerThread(work, [&progress] { progress.Pulse(); });
}
