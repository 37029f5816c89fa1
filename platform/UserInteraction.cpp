/*
 * Routes each message, question and dialog through whichever implementation UI() returns: the
 * installed one, or a console object that prints to standard error and answers without waiting for
 * input. The convenience methods reduce to the virtual MessageBox and FileOpen, so an
 * implementation overriding those serves them too. The installed pointer is shared by the whole
 * process and read afresh on each UI() call.
 */
#include "platform/UserInteraction.h"

#include "platform/AtomicFile.h"
#include "platform/WorkerPool.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace
{

class CConsoleUserInteraction : public IUserInteraction
{
public:
    int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon,
                   MessageDefault = MessageDefault::First) override
    {
        std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
        switch (buttons) {
        case MessageButtons::Ok:
            return IDOK;
        case MessageButtons::YesNo:
            return IDNO;
        case MessageButtons::AbortRetryIgnore:
            return IDABORT;
        // OkCancel, YesNoCancel and RetryCancel land here. AskOkCancel therefore gets 2 rather
        // than IDOK and returns false.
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

} // namespace

IUserInteraction& UI()
{
    return g_ui != nullptr ? *g_ui : g_console;
}

// The swap takes no lock and no ownership: `ui` must outlive its installation, and passing the
// returned pointer back undoes a nested install.
IUserInteraction* SetUI(IUserInteraction* ui)
{
    IUserInteraction* previous = g_ui;
    g_ui = ui;
    return previous;
}

int CDialogRecord::DoModal()
{
    return UI().RunDialog(*this);
}

void IUserInteraction::Message(const std::string& text, const std::string& caption)
{
    MessageBox(text, caption, MessageButtons::Ok, MessageIcon::None);
}

bool IUserInteraction::AskYesNo(const std::string& text, const std::string& caption,
                                MessageDefault defaultButton)
{
    return MessageBox(text, caption, MessageButtons::YesNo, MessageIcon::Question, defaultButton) == IDYES;
}

bool IUserInteraction::AskOkCancel(const std::string& text, const std::string& caption)
{
    return MessageBox(text, caption, MessageButtons::OkCancel, MessageIcon::Question) == IDOK;
}

std::vector<std::string> IUserInteraction::FileOpenMultiple(const FileDialogRequest& request)
{
    std::optional<std::string> one = FileOpen(request);
    return one ? std::vector<std::string>{*one} : std::vector<std::string>{};
}

void IUserInteraction::RunWhileWaiting(const std::string& what, const std::function<void()>& work)
{
    (void)what;
    work();
}

void RunOnWorkerThread(const std::function<void()>& work, const std::function<void()>& meanwhile)
{
    // One piece on one worker of the pool, which also knows what to do when no thread starts.
    ParallelFor(
        1, [&](std::size_t, unsigned) { work(); }, 1,
        [&](std::size_t) {
            // ParallelFor receives a callable even when `meanwhile` is empty, and calling an empty
            // std::function would throw std::bad_function_call.
            if (meanwhile)
                meanwhile();
            // False would cancel: when no thread starts, this is called once before the piece, and
            // the work would then never run.
            return true;
        },
        std::chrono::milliseconds(20));
}

bool TellFileReadProblem(const std::string& path, FileReadResult result)
{
    const std::string problem = FileReadProblem(path, result);
    if (!problem.empty())
        UI().Message(problem);
    return !problem.empty();
}

void TellFileCannotBeRead(const std::string& path, FileReadResult result)
{
    // FileReadReason is asked only when FileReadProblem gave no text, which keeps it to one
    // message per call.
    if (!TellFileReadProblem(path, result))
        UI().Message("The file \"" + path + "\" cannot be read: " + FileReadReason(path, result) + ".");
}
