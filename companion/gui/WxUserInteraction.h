// Brannock's wx side of the user-interaction interface: message boxes with the program's title,
// file dialogs, the modal dialog views registered by template id, and waits for servers.
#pragma once

#include "platform/UserInteraction.h"

class CWxUserInteraction : public IUserInteraction
{
public:
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageIcon icon) override;
    std::optional<std::string> FileOpen(const FileDialogRequest& request) override;
    std::optional<std::string> FileSave(const FileDialogRequest& request) override;
    int RunDialog(CDialogRecord& record) override;
    // A modal progress window that pulses, so the program's windows repaint during the wait.
    void RunWhileWaiting(const std::string& what, const std::function<void()>& work) override;
};

inline constexpr const char* kBrannockTitle = "Brannock";
