#include "platform/UserInteraction.h"

#include <cstdio>

namespace {

class CConsoleUserInteraction : public IUserInteraction {
public:
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                   MessageIcon) override
    {
        std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
        switch (buttons) {
        case MessageButtons::Ok:
            return IDOK;
        case MessageButtons::YesNo:
            return IDNO;
        case MessageButtons::AbortRetryIgnore:
            return IDABORT;
        default:
            return IDCANCEL;
        }
    }
    std::optional<std::string> FileOpen(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> FileSave(const FileDialogRequest&) override { return std::nullopt; }
    int RunDialog(CDialogRecord&) override { return IDCANCEL; }
};

CConsoleUserInteraction g_console;
IUserInteraction* g_ui = nullptr;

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

IUserInteraction& UI() { return g_ui != nullptr ? *g_ui : g_console; }

void SetUI(IUserInteraction* ui) { g_ui = ui; }

int CDialogRecord::DoModal() { return UI().RunDialog(*this); }

void IUserInteraction::Message(const std::string& text, const std::string& caption)
{
    MessageBox(text, caption, MessageButtons::Ok, MessageIcon::None);
}

bool IUserInteraction::AskYesNo(const std::string& text, const std::string& caption)
{
    return MessageBox(text, caption, MessageButtons::YesNo, MessageIcon::Question) == IDYES;
}

bool IUserInteraction::AskOkCancel(const std::string& text, const std::string& caption)
{
    return MessageBox(text, caption, MessageButtons::OkCancel, MessageIcon::Question) == IDOK;
}

CScriptedUserInteraction::CScriptedUserInteraction() : m_previous(g_ui) { SetUI(this); }

CScriptedUserInteraction::~CScriptedUserInteraction() { SetUI(m_previous); }

std::vector<std::string> CScriptedUserInteraction::Messages() const
{
    std::vector<std::string> out;
    for (const Record& r : m_records)
        if (r.kind == Record::Kind::Message)
            out.push_back(r.text);
    return out;
}

int CScriptedUserInteraction::MessageBox(const std::string& text, const std::string& caption,
                                         MessageButtons buttons, MessageIcon)
{
    int result = FirstButton(buttons);
    if (!m_answers.empty()) {
        result = m_answers.front();
        m_answers.erase(m_answers.begin());
    }
    m_records.push_back({Record::Kind::Message, text, caption, buttons, result});
    return result;
}

std::optional<std::string> CScriptedUserInteraction::FileOpen(const FileDialogRequest& request)
{
    std::optional<std::string> path;
    if (!m_files.empty()) {
        path = m_files.front();
        m_files.erase(m_files.begin());
    }
    m_records.push_back({Record::Kind::FileOpen, request.title, {}, MessageButtons::Ok, path ? IDOK : IDCANCEL});
    return path;
}

std::optional<std::string> CScriptedUserInteraction::FileSave(const FileDialogRequest& request)
{
    std::optional<std::string> path;
    if (!m_files.empty()) {
        path = m_files.front();
        m_files.erase(m_files.begin());
    }
    m_records.push_back({Record::Kind::FileSave, request.title, {}, MessageButtons::Ok, path ? IDOK : IDCANCEL});
    return path;
}

int CScriptedUserInteraction::RunDialog(CDialogRecord& record)
{
    record.OnInitDialog();
    int result = IDCANCEL;
    // A script whose OK fails validation is answered by the next script, as a user who
    // corrects the fields would.
    while (!m_dialogs.empty()) {
        DialogScript script = std::move(m_dialogs.front());
        m_dialogs.erase(m_dialogs.begin());
        result = script(record);
        if (result != IDOK)
            break;
        std::string problem;
        if (record.Validate(problem))
            break;
        m_records.push_back({Record::Kind::Message, problem, record.Caption(), MessageButtons::Ok, IDOK});
        result = IDCANCEL;
    }
    m_records.push_back({Record::Kind::Dialog, record.Caption(), {}, MessageButtons::Ok, result});
    return result;
}
