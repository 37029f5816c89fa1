// The toolkit's road to the user: message boxes with the suite's buttons, the common file
// dialogs and the modal dialogs of the records, each over the main window.
#pragma once

#include "platform/UserInteraction.h"

class CWxUserInteraction : public IUserInteraction
{
public:
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageIcon icon) override;
    std::optional<std::string> FileOpen(const FileDialogRequest& request) override;
    std::optional<std::string> FileSave(const FileDialogRequest& request) override;
    std::vector<std::string> FileOpenMultiple(const FileDialogRequest& request) override;
    // Calls the record's OnInitDialog, then the view registered for its template.
    int RunDialog(CDialogRecord& record) override;
    // A modal progress window that pulses, so the main window repaints during the wait.
    void RunWhileWaiting(const std::string& what, const std::function<void()>& work) override;
};

// "Desc|*.txt|All Files (*.*)|*.*" with each "*.*" pattern as "*", which on this system matches
// names without a dot too.
std::string ToWxFilter(const std::string& filter);
