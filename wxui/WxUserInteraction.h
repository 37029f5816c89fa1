// The toolkit's road to the user, for both programs: message boxes with the suite's buttons, the
// common file dialogs, the modal dialogs of the records and waits for long work, each over the
// window the user is in.
#pragma once

#include "platform/UserInteraction.h"

#include <string>

class CWxUserInteraction : public IUserInteraction
{
public:
    // `programTitle` captions message boxes that bring none of their own, and the wait window.
    explicit CWxUserInteraction(std::string programTitle);

    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageIcon icon, MessageDefault defaultButton = MessageDefault::First) override;
    std::optional<std::string> FileOpen(const FileDialogRequest& request) override;
    std::optional<std::string> FileSave(const FileDialogRequest& request) override;
    std::vector<std::string> FileOpenMultiple(const FileDialogRequest& request) override;
    // Calls the record's OnInitDialog, then the view registered for its template.
    int RunDialog(CDialogRecord& record) override;
    // A modal progress window that pulses, so the program's windows repaint during the wait.
    void RunWhileWaiting(const std::string& what, const std::function<void()>& work) override;

private:
    std::string m_programTitle;
};

// "Desc|*.txt|All Files (*.*)|*.*" with each "*.*" pattern as "*", which on this system matches
// names without a dot too.
std::string ToWxFilter(const std::string& filter);
