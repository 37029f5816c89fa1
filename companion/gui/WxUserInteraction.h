// Brannock's wx side of the user-interaction interface: message boxes with the program's title,
// file dialogs, and the modal dialog views registered by template id.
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
};

inline constexpr const char* kBrannockTitle = "Brannock";
