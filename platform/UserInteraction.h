// The one road from subsystem code to the user: message boxes, questions, file dialogs and
// modal dialogs given as plain field records. The GUI installs its toolkit implementation; tests
// install CScriptedUserInteraction; without either, messages go to standard error and questions
// take their safe answer (Cancel / No).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Results, numbered as the suite's programs number them.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageIcon { None, Information, Warning, Error, Question };

struct FileDialogRequest {
    std::string title;
    std::string filter;        // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
    std::string defaultExtension;
    std::string initialFolder;
    std::string initialName;
};

// A modal dialog's fields and rules, apart from any widget: the toolkit view shows and edits
// the fields, tests set them directly.
class CDialogRecord {
public:
    CDialogRecord(int templateId, std::string caption) : m_templateId(templateId), m_caption(std::move(caption)) {}
    virtual ~CDialogRecord() = default;
    int TemplateId() const { return m_templateId; }
    const std::string& Caption() const { return m_caption; }
    // Called when the dialog opens, before its fields are shown.
    virtual void OnInitDialog() {}
    // Called on OK; false keeps the dialog open (the record puts the reason in `problem`).
    virtual bool Validate(std::string& problem)
    {
        (void)problem;
        return true;
    }
    // A button of the dialog's own, besides OK and Cancel.
    virtual void OnCommand(int id) { (void)id; }
    // Runs the dialog through UI(); IDOK or IDCANCEL.
    int DoModal();

private:
    int m_templateId;
    std::string m_caption;
};

class IUserInteraction {
public:
    virtual ~IUserInteraction() = default;
    // One of the ID* results.
    virtual int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                           MessageIcon icon) = 0;
    virtual std::optional<std::string> FileOpen(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> FileSave(const FileDialogRequest& request) = 0;
    // Shows the record's dialog; IDOK only after the record's Validate accepted it.
    virtual int RunDialog(CDialogRecord& record) = 0;

    // Conveniences over MessageBox.
    void Message(const std::string& text, const std::string& caption = {});
    bool AskYesNo(const std::string& text, const std::string& caption = {});
    bool AskOkCancel(const std::string& text, const std::string& caption = {});
};

IUserInteraction& UI();
// Installs the process's implementation (not owned); nullptr restores the console default.
void SetUI(IUserInteraction* ui);

// Records every message and answers from a script, in order. Without a scripted answer a message
// box returns its first button's result (IDOK, IDYES, IDRETRY or IDABORT), a file dialog returns
// nothing and a dialog is cancelled.
class CScriptedUserInteraction : public IUserInteraction {
public:
    struct Record {
        enum class Kind { Message, FileOpen, FileSave, Dialog } kind;
        std::string text;    // message text, dialog title or dialog caption
        std::string caption; // message caption
        MessageButtons buttons = MessageButtons::Ok;
        int result = 0;
    };
    using DialogScript = std::function<int(CDialogRecord&)>;

    CScriptedUserInteraction(); // installs itself
    ~CScriptedUserInteraction() override; // restores the previous implementation

    void AnswerNext(int result) { m_answers.push_back(result); }
    void AnswerFileNext(std::optional<std::string> path) { m_files.push_back(std::move(path)); }
    void AnswerDialogNext(DialogScript script) { m_dialogs.push_back(std::move(script)); }

    const std::vector<Record>& Records() const { return m_records; }
    std::vector<std::string> Messages() const; // the texts of the message boxes, in order
    void Clear() { m_records.clear(); }

    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageIcon icon) override;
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
