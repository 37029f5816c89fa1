// A user-interaction double for tests and fuzz targets.
#pragma once

#include "platform/UserInteraction.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Records every message and answers from a script, in order. Without a scripted answer a message
// box returns its first button's result (IDOK, IDYES, IDRETRY or IDABORT), a file dialog returns
// nothing and a dialog is cancelled.
class CScriptedUserInteraction : public IUserInteraction
{
public:
    struct Record {
        enum class Kind { Message, FileOpen, FileSave, Dialog } kind;
        std::string text;    // message text, dialog title or dialog caption
        std::string caption; // message caption
        MessageButtons buttons = MessageButtons::Ok;
        int result = 0;
        FileDialogRequest request; // what a file dialog was asked to offer
        MessageDefault defaultButton = MessageDefault::First;
    };
    using DialogScript = std::function<int(CDialogRecord&)>;

    CScriptedUserInteraction();           // installs itself
    ~CScriptedUserInteraction() override; // restores the previous implementation

    void AnswerNext(int result) { m_answers.push_back(result); }
    void AnswerFileNext(std::optional<std::string> path) { m_files.push_back(std::move(path)); }
    void AnswerDialogNext(DialogScript script) { m_dialogs.push_back(std::move(script)); }

    const std::vector<Record>& Records() const { return m_records; }
    std::vector<std::string> Messages() const; // the texts of the message boxes, in order
    void Clear() { m_records.clear(); }

    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageIcon icon, MessageDefault defaultButton = MessageDefault::First) override;
    std::optional<std::string> FileOpen(const FileDialogRequest& request) override;
    std::optional<std::string> FileSave(const FileDialogRequest& request) override;
    int RunDialog(CDialogRecord& record) override;

private:
    std::vector<int> m_answers;
    std::vector<std::optional<std::string>> m_files;
    std::vector<DialogScript> m_dialogs;
    std::vector<Record> m_records;
    IUserInteraction* m_previous;
};
