/*
 * Checks how questions, file dialogs and dialog records are answered through UI(), and how
 * RunOnWorkerThread shares work between threads. A CScriptedUserInteraction makes itself the
 * current UI() while it lives, takes queued answers in order and records what was asked; with none
 * alive, the console one answers. DoModal on a dialog record goes through the current UI() too,
 * with Validate deciding whether OK is accepted. The worker tests compare thread ids to see where
 * the work ran, and count or list the calls made to the second function meanwhile.
 */
#include "platform/UserInteraction.h"
#include "platform/WorkerPool.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// A record with one field, refused on OK while the field is negative.
class CDlgSample : public CDialogRecord
{
public:
    CDlgSample() : CDialogRecord(135, "Enter float") {}
    void OnInitDialog() override { ++inits; }
    bool Validate(std::string& problem) override
    {
        // Counted before the verdict, so refused attempts are included.
        ++validations;
        if (value < 0) {
            problem = "The value must not be negative.";
            return false;
        }
        return true;
    }
    void OnCommand(int id) override { commands.push_back(id); }
    float value = 0;
    int inits = 0;
    int validations = 0;
    std::vector<int> commands;
};

TEST(ScriptedUserInteraction, RecordsMessagesAndAnswersFromItsScript)
{
    CScriptedUserInteraction ui;
    // Answers are used in the order they were queued: No for the first question, Cancel for the
    // second. The message after them finds the queue empty and falls back to OK.
    ui.AnswerNext(IDNO);
    ui.AnswerNext(IDCANCEL);
    EXPECT_FALSE(UI().AskYesNo("Flat surface ?", "Question"));
    EXPECT_FALSE(UI().AskOkCancel("Are you sure you want to exit?"));
    UI().Message("3D geophysical model file was saved !");
    ASSERT_EQ(ui.Records().size(), 3u);
    EXPECT_EQ(ui.Records()[0].caption, "Question");
    EXPECT_EQ(ui.Records()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(ui.Records()[0].result, IDNO);
    EXPECT_EQ(ui.Records()[1].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(ui.Records()[2].result, IDOK);
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"Flat surface ?", "Are you sure you want to exit?",
                                                       "3D geophysical model file was saved !"}));
    ui.Clear();
    EXPECT_TRUE(ui.Records().empty());
}

TEST(ScriptedUserInteraction, WithoutAnAnswerAMessageTakesItsFirstButton)
{
    const struct {
        MessageButtons buttons;
        int result;
    } cases[] = {
        {MessageButtons::Ok, IDOK},
        {MessageButtons::OkCancel, IDOK},
        {MessageButtons::YesNo, IDYES},
        {MessageButtons::YesNoCancel, IDYES},
        {MessageButtons::RetryCancel, IDRETRY},
        {MessageButtons::AbortRetryIgnore, IDABORT},
    };
    // No answer is queued, so one object can serve all the cases without one affecting the next.
    CScriptedUserInteraction ui;
    for (const auto& c : cases)
        EXPECT_EQ(UI().MessageBox("text", "caption", c.buttons, MessageIcon::None), c.result);
}

TEST(ScriptedUserInteraction, FileDialogsAnswerFromTheScriptOrCancel)
{
    CScriptedUserInteraction ui;
    ui.AnswerFileNext(std::string("/data/a.md3"));
    // An empty optional is a scripted cancel. The third call below finds no answer left and must
    // look the same to its caller.
    ui.AnswerFileNext(std::nullopt);
    FileDialogRequest request;
    request.title = "Open";
    EXPECT_EQ(UI().FileOpen(request), std::optional<std::string>("/data/a.md3"));
    EXPECT_EQ(UI().FileSave(request), std::nullopt);
    EXPECT_EQ(UI().FileSave(request), std::nullopt);
    ASSERT_EQ(ui.Records().size(), 3u);
    EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::FileOpen);
    EXPECT_EQ(ui.Records()[0].result, IDOK);
    EXPECT_EQ(ui.Records()[1].result, IDCANCEL);
    // File dialogs leave records but do not count as messages.
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(ScriptedUserInteraction, ReasksAfterAFailedValidateAndShowsTheReason)
{
    CScriptedUserInteraction ui;
    CDlgSample dialog;
    // The first answer sets -1 and presses OK; Validate refuses, its reason is shown as a message,
    // and the second answer is taken. That one sets 2.5 and is accepted, giving two validations
    // but one OnInitDialog, as a retry does not start the dialog again.
    ui.AnswerDialogNext([](CDialogRecord& r) {
        static_cast<CDlgSample&>(r).value = -1;
        return IDOK;
    });
    ui.AnswerDialogNext([](CDialogRecord& r) {
        auto& d = static_cast<CDlgSample&>(r);
        d.OnCommand(3);
        d.value = 2.5f;
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.inits, 1);
    EXPECT_EQ(dialog.validations, 2);
    EXPECT_EQ(dialog.value, 2.5f);
    EXPECT_EQ(dialog.commands, (std::vector<int>{3}));
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"The value must not be negative."}));
    // The refusal message is recorded first, under the dialog's own caption; the dialog's record
    // follows with its final result.
    EXPECT_EQ(ui.Records()[0].caption, "Enter float");
    EXPECT_EQ(ui.Records().back().kind, CScriptedUserInteraction::Record::Kind::Dialog);
    EXPECT_EQ(ui.Records().back().result, IDOK);
}

TEST(ScriptedUserInteraction, ADialogIsCancelledWhenTheScriptEndsOrSaysCancel)
{
    CScriptedUserInteraction ui;
    CDlgSample dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL); // no script
    // The dialog is initialised even when no answer is waiting for it.
    EXPECT_EQ(dialog.inits, 1);
    ui.AnswerDialogNext([](CDialogRecord&) { return IDCANCEL; });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.validations, 0); // Cancel is never validated
    ui.AnswerDialogNext([](CDialogRecord& r) {
        static_cast<CDlgSample&>(r).value = -1;
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL); // refused, and no second try scripted
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST(ScriptedUserInteraction, InstallsItselfAndRestoresThePreviousOne)
{
    // Taken while no scripted object is alive, to compare with once both are gone.
    IUserInteraction* console = &UI();
    {
        CScriptedUserInteraction outer;
        EXPECT_EQ(&UI(), &outer);
        {
            CScriptedUserInteraction inner;
            EXPECT_EQ(&UI(), &inner);
            UI().Message("inner");
        }
        EXPECT_EQ(&UI(), &outer);
        // A message goes to the innermost object alone and is not passed on to the one it
        // replaced.
        EXPECT_TRUE(outer.Messages().empty());
    }
    EXPECT_EQ(&UI(), console);
}

// With nobody to ask, yes/no gives No, and OK/Cancel, dialogs and file dialogs give Cancel. The
// question is still printed, to standard error, which is captured here.
TEST(ConsoleUserInteraction, QuestionsTakeTheirSafeAnswer)
{
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(UI().AskYesNo("Overwrite?"));
    EXPECT_FALSE(UI().AskOkCancel("Proceed?"));
    CDlgSample dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(UI().FileOpen({}), std::nullopt);
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Overwrite?"), std::string::npos);
}

} // namespace

TEST(RunOnWorkerThread, WorkRunsOffTheCallingThreadWhileItKeepsBeingCalled)
{
    const std::thread::id caller = std::this_thread::get_id();
    // Atomic because the calling thread sets it while the worker reads it. The plain ranOn is read
    // only after RunOnWorkerThread has returned, when the work is over.
    std::atomic<bool> release{false};
    std::thread::id ranOn;
    int meanwhile = 0;
    RunOnWorkerThread(
        [&] {
            ranOn = std::this_thread::get_id();
            // The work cannot end before the third call of the other function, so meanwhile is at
            // least 3 afterwards.
            while (!release)
                std::this_thread::yield();
        },
        [&] {
            // The caller stays free while the work runs: it ends the work itself.
            if (++meanwhile == 3)
                release = true;
        });
    EXPECT_NE(ranOn, caller);
    EXPECT_GE(meanwhile, 3);
    // An exception thrown on the worker must reach the caller with its type kept; the second
    // function may be null.
    EXPECT_THROW(RunOnWorkerThread([] { throw std::runtime_error("lost"); }, nullptr), std::runtime_error);
}

// A worker that cannot start leaves the work to the calling thread, which still hears the pulse
// before and after it; what the work throws still comes back.
TEST(RunOnWorkerThread, AThreadThatCannotStartLeavesTheWorkToTheCallingThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    // Two ways a start can fail: the system refuses another thread, or there is no memory for it.
    const std::function<void()> faults[] = {
        [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
        [] { throw std::bad_alloc(); },
    };
    for (const auto& fault : faults) {
        // The installed function throws in place of a successful start. It refers to the local
        // faults array, so it must be removed before this test ends.
        SetWorkerStartFault([&](unsigned) { fault(); });
        std::thread::id ranOn;
        std::vector<std::string> heard;
        EXPECT_NO_THROW(RunOnWorkerThread(
            [&] {
                ranOn = std::this_thread::get_id();
                heard.push_back("work");
            },
            [&] { heard.push_back("pulse"); }));
        EXPECT_THROW(RunOnWorkerThread([] { throw std::runtime_error("lost"); }, nullptr),
                     std::runtime_error);
        // Removed before the checks, so that later tests in this process can start workers again.
        SetWorkerStartFault(nullptr);
        EXPECT_EQ(ranOn, caller);
        EXPECT_EQ(heard, (std::vector<std::string>{"pulse", "work", "pulse"}));
    }
}

// For real, as a user at the limit of tasks meets it: a child that may start no task (root gives
// up its rights first, as limits do not hold for it) still gets its work done.
TEST(RunOnWorkerThread, AUserAtTheTaskLimitStillGetsTheWorkDone)
{
    // Flushed before the fork so that the child does not inherit unwritten output, which could
    // then appear twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If the child hangs, SIGALRM ends it after 20 seconds and the parent's waitpid returns.
        alarm(20);
        // The order matters: groups first, then group ids, then user ids, because giving up the
        // root user id also gives up the right to change the others.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
            _exit(3);
        // Zero for both the soft and the hard limit. Lowering limits needs no rights, so this
        // works for an ordinary user as well.
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            _exit(3);
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id ranOn;
        int pulses = 0;
        // No exception may leave this block, or the child would go on running the test program as
        // a second copy.
        try {
            RunOnWorkerThread([&] { ranOn = std::this_thread::get_id(); }, [&] { ++pulses; });
        } catch (...) {
            _exit(4);
        }
        // The exit code carries the verdict to the parent: 0 for work done on this thread with one
        // pulse before and one after, 1 for anything else. Code 3 means the setup was not possible
        // and 4 that something was thrown.
        _exit(ranOn == self && pulses == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no unprivileged user to take here";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // An exit code exists only after a normal exit, so -1 stands in when a signal ended the child.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST(ConsoleUserInteraction, WaitRunsTheWorkInPlace)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ranOn;
    // ranOn starts as the id of no thread, so work that never ran would fail the check too.
    UI().RunWhileWaiting("waiting", [&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, caller);
}
