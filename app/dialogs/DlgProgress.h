// "Now calculating !" (template 161): a text across the top and a progress bar below it, no
// buttons, shown while long work runs, either in a loop on the user-interface thread or on worker
// threads whose progress reaches the record on that thread. The record keeps the text and the
// bar's range, step and position; a window registered by the GUI shows it and is repainted at
// every change, so the bar moves without a running message loop, and while it is shown the other
// windows take no input. Without a registered window (tests, no display) the record alone counts.
#pragma once

#include "platform/UserInteraction.h"

#include <functional>
#include <memory>
#include <string>

class CDlgProgress;

class IProgressWindow
{
public:
    virtual ~IProgressWindow() = default;
    // Shows the record's text, range and position now.
    virtual void Refresh(const CDlgProgress& record) = 0;
};

using ProgressWindowMaker = std::function<std::unique_ptr<IProgressWindow>(const CDlgProgress& record)>;
// Returns true so that the GUI can register from a static initialiser; a second maker replaces the first.
bool RegisterProgressWindow(ProgressWindowMaker maker);

class CDlgProgress : public CDialogRecord
{
public:
    enum : int { IDD = 161, IDC_PROGRESS = 1043, IDC_TEXT = 1044 };

    CDlgProgress() : CDialogRecord(IDD, "Now calculating !") {}
    ~CDlgProgress() override;

    std::string m_text;

    // Shows the window (visible on creation); false when it is shown already.
    bool Create();
    bool IsShown() const { return m_window != nullptr; }
    // Hides and destroys the window; the record keeps its values.
    void DestroyWindow();

    // The bar, as a progress control counts: a step past either end wraps round within the range.
    void SetRange(int lower, int upper);
    void SetStep(int step);
    // Returns the position before the step.
    int StepIt();
    // Moves the bar to `position`, kept within the range; returns the position before.
    int SetPos(int position);
    // Shows `text` across the top.
    void SetText(const std::string& text);
    // For a loop that counts its own steps: opens the window with `text` and a bar of 0..total at the
    // first call, moves the bar to `finished` and closes the window once finished reaches total.
    void Follow(const std::string& text, int finished, int total);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int Step() const { return m_step; }
    int Position() const { return m_position; }

private:
    void Refresh();

    int m_lower = 0;
    int m_upper = 100;
    int m_step = 10;
    int m_position = 0;
    std::unique_ptr<IProgressWindow> m_window;
};

// A file of a large model takes a while: its writer reports (done, total) as it goes, and the
// window follows it with "Saving <path>".
std::function<void(int done, int total)> FollowSaving(CDlgProgress& window, const std::string& path);
