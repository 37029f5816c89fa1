/*
 * Answers the program's requests for message boxes, files, record dialogs and waits with modal wx
 * windows, and turns wx results into the ID codes or optional paths the callers expect. Each
 * window takes its parent from Parent, so it opens over the one in use. Text crosses the boundary
 * as UTF-8.
 */
#include "WxUserInteraction.h"

#include "DialogViews.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/wx.h>

namespace
{

// The active window may be a single control, so its top-level window is taken. With none active,
// the application's top window serves, which ShowManagerDialog sets to the main dialog.
wxWindow* Parent()
{
    wxWindow* active = wxGetActiveWindow();
    return active != nullptr ? wxGetTopLevelParent(active) : wxTheApp->GetTopWindow();
}

wxString Wx(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

// An empty result means the user cancelled. A filter pairs a description with a pattern, split by
// a bar.
std::optional<std::string> FileDialog(const FileDialogRequest& request, long style)
{
    wxFileDialog dialog(Parent(), Wx(request.title), Wx(request.initialFolder), Wx(request.initialName),
                        Wx(request.filter.empty() ? "All files (*.*)|*" : request.filter), style);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return std::string(dialog.GetPath().utf8_str());
}

} // namespace

int CWxUserInteraction::MessageBox(const std::string& text, const std::string& caption,
                                   MessageButtons buttons, MessageIcon icon)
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
    // Any other value gets Yes, No and Cancel.
    default:
        style = wxYES_NO | wxCANCEL;
        break;
    }
    switch (icon) {
    case MessageIcon::Warning:
        style |= wxICON_WARNING;
        break;
    case MessageIcon::Error:
        style |= wxICON_ERROR;
        break;
    case MessageIcon::Question:
        style |= wxICON_QUESTION;
        break;
    case MessageIcon::Information:
        style |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    wxMessageDialog dialog(Parent(), Wx(text), Wx(caption.empty() ? kBrannockTitle : caption), style);
    switch (dialog.ShowModal()) {
    case wxID_OK:
        return IDOK;
    case wxID_YES:
        return IDYES;
    case wxID_NO:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

std::optional<std::string> CWxUserInteraction::FileOpen(const FileDialogRequest& request)
{
    return FileDialog(request, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

std::optional<std::string> CWxUserInteraction::FileSave(const FileDialogRequest& request)
{
    return FileDialog(request, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

int CWxUserInteraction::RunDialog(CDialogRecord& record)
{
    BrannockDialogView view = FindBrannockDialogView(record.TemplateId());
    // Without a view the record is left uninitialised and the caller sees a cancel.
    if (!view)
        return IDCANCEL;
    // Must precede the view, which builds its controls from the record's fields.
    record.OnInitDialog();
    return view(Parent(), record);
}

void CWxUserInteraction::RunWhileWaiting(const std::string& what, const std::function<void()>& work)
{
    wxProgressDialog progress(kBrannockTitle, Wx(what), 100, Parent(), wxPD_APP_MODAL | wxPD_ELAPSED_TIME);
    progress.SetName("BrannockWait");
    // The callback refers to the local progress window, so it must not be called once this
    // function has returned, and must run on the GUI thread like other wx window calls.
    RunOnWorkerThread(work, [&progress] { progress.Pulse(); });
}
