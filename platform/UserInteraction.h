// The one road from subsystem code to the user: message boxes, questions, file dialogs and
// modal dialogs given as plain field records. The GUI installs its toolkit implementation; tests
// install a scripted one; without either, messages go to standard error and questions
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
// The button that Enter presses, counted in the order of MessageButtons: Second is No of YesNo.
enum class MessageDefault { First, Second, Third };

struct FileDialogRequest {
    std::string title;
    std::string filter; // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
    std::string defaultExtension;
    std::string initialFolder;
    std::string initialName;
};

// A modal dialog's fields and rules, apart from any widget: the toolkit view shows and edits
// the fields, tests set them directly.
class CDialogRecord
{
public:
    CDialogRecord(int templateId, std::string caption)
        : m_templateId(templateId), m_caption(std::move(caption))
    {
    }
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

class IUserInteraction
{
public:
    virtual ~IUserInteraction() = default;
    // One of the ID* results.
    virtual int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                           MessageIcon icon, MessageDefault defaultButton = MessageDefault::First) = 0;
    virtual std::optional<std::string> FileOpen(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> FileSave(const FileDialogRequest& request) = 0;
    // An open dialog with multiple selection; empty when cancelled. Where the implementation has
    // no such dialog, the single choice of FileOpen.
    virtual std::vector<std::string> FileOpenMultiple(const FileDialogRequest& request);
    // Shows the record's dialog; IDOK only after the record's Validate accepted it.
    virtual int RunDialog(CDialogRecord& record) = 0;
    // A wait the user sits through (a request to a server): `work` runs on a worker thread while
    // the window repaints and says `what`; returns when the work has ended, rethrowing what it
    // threw. The work must not talk to the user. Without a window it runs in place.
    virtual void RunWhileWaiting(const std::string& what, const std::function<void()>& work);

    // Conveniences over MessageBox.
    void Message(const std::string& text, const std::string& caption = {});
    bool AskYesNo(const std::string& text, const std::string& caption = {},
                  MessageDefault defaultButton = MessageDefault::First);
    bool AskOkCancel(const std::string& text, const std::string& caption = {});
};

// Runs `work` on a worker thread and calls `meanwhile` on the calling thread every few
// milliseconds until it has ended (a window implementation pumps its events there); rethrows
// what the work threw. When no thread can be had, the work runs on the calling thread, with
// `meanwhile` called before and after it.
void RunOnWorkerThread(const std::function<void()>& work, const std::function<void()>& meanwhile);

IUserInteraction& UI();
// Installs the process's implementation (not owned); nullptr restores the console default.
// Returns the implementation installed before (nullptr for the default).
IUserInteraction* SetUI(IUserInteraction* ui);

enum class FileReadResult;
// Says through UI() why a file was refused when it was refused for what it is (too large, not a
// regular file, out of memory); true when something was said.
bool TellFileReadProblem(const std::string& path, FileReadResult result);
// Says through UI(), once, that the file cannot be read and why: the refusal's words above, or
// for a file that is missing or unreadable (a link loop, a dangling link, no permission) the
// system's reason, "The file "<path>" cannot be read: Permission denied.".
void TellFileCannotBeRead(const std::string& path, FileReadResult result);
