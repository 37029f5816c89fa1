/*
 * Answers user-interface requests from three queues: one for message boxes, one shared by both
 * file dialogs and one for dialogs. Each request takes the front entry of its queue, or a default
 * when the queue is empty, and then appends a record with the result given. Answers must therefore
 * be queued before the code under test asks, in the order it will ask.
 */
#include "support/ScriptedUserInteraction.h"

namespace
{

int FirstButton(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return IDYES;
    case MessageButtons::RetryCancel:
        return IDRETRY;
    case MessageButtons::AbortRetryIgnore:
        return IDABORT;
    default:
        return IDOK;
    }
}

} // namespace

// SetUI hands back the implementation it replaces. Nested objects must end in reverse order of
// creation, or the destructor would put back one that is already gone.
CScriptedUserInteraction::CScriptedUserInteraction() : m_previous(SetUI(this)) {}

CScriptedUserInteraction::~CScriptedUserInteraction()
{
    SetUI(m_previous);
}

std::vector<std::string> CScriptedUserInteraction::Messages() const
{
    std::vector<std::string> out;
    for (const Record& r : m_records)
        if (r.kind == Record::Kind::Message)
            out.push_back(r.text);
    return out;
}

int CScriptedUserInteraction::MessageBox(const std::string& text, const std::string& caption,
                                         MessageButtons buttons, MessageIcon, MessageDefault defaultButton)
{
    int result = FirstButton(buttons);
    // A scripted answer is returned as it stands, without checking that the box offers that
    // button.
    if (!m_answers.empty()) {
        result = m_answers.front();
        m_answers.erase(m_answers.begin());
    }
    m_records.push_back({Record::Kind::Message, text, caption, buttons, result, {}, defaultButton});
    return result;
}

std::optional<std::string> CScriptedUserInteraction::FileOpen(const FileDialogRequest& request)
{
    std::optional<std::string> path;
    // A queued empty path cancels just as an empty queue does, but uses up its entry, so a later
    // path can still be scripted after a cancel.
    if (!m_files.empty()) {
        path = m_files.front();
        m_files.erase(m_files.begin());
    }
    m_records.push_back(
        {Record::Kind::FileOpen, request.title, {}, MessageButtons::Ok, path ? IDOK : IDCANCEL, request});
    return path;
}

std::optional<std::string> CScriptedUserInteraction::FileSave(const FileDialogRequest& request)
{
    std::optional<std::string> path;
    if (!m_files.empty()) {
        path = m_files.front();
        m_files.erase(m_files.begin());
    }
    m_records.push_back(
        {Record::Kind::FileSave, request.title, {}, MessageButtons::Ok, path ? IDOK : IDCANCEL, request});
    return path;
}

int CScriptedUserInteraction::RunDialog(CDialogRecord& record)
{
    // Runs once per dialog, even when no script is queued, so fields are filled in before a script
    // sees them.
    record.OnInitDialog();
    int result = IDCANCEL;
    // A script whose OK fails validation is answered by the next script, as a user who
    // corrects the fields would.
    while (!m_dialogs.empty()) {
        // Taken off the queue before it runs, so a script that opens another dialog or queues more
        // answers meets a consistent queue.
        DialogScript script = std::move(m_dialogs.front());
        m_dialogs.erase(m_dialogs.begin());
        result = script(record);
        if (result != IDOK)
            break;
        std::string problem;
        if (record.Validate(problem))
            break;
        // The validation problem is recorded as a message box, so Messages() includes it. A
        // failing script followed by a good one leaves a Message record, then a Dialog record with
        // IDOK.
        m_records.push_back({Record::Kind::Message, problem, record.Caption(), MessageButtons::Ok, IDOK, {}});
        // Holds if no script is left: a dialog whose last OK failed ends as cancelled.
        result = IDCANCEL;
    }
    m_records.push_back({Record::Kind::Dialog, record.Caption(), {}, MessageButtons::Ok, result, {}});
    return result;
}
