/*
 * Counts progress in the record and pushes each change to a window, if a registered maker supplied
 * one. Work that knows its total calls Follow, or the callback from FollowSaving, which opens,
 * moves and closes the window through the other methods.
 */
#include "app/dialogs/DlgProgress.h"

#include "platform/Format.h"

#include <algorithm>

namespace
{

ProgressWindowMaker& Maker()
{
    // Built at first use, so a static initialiser in another file can register before this file's
    // own statics are ready.
    static ProgressWindowMaker maker;
    return maker;
}

} // namespace

bool RegisterProgressWindow(ProgressWindowMaker maker)
{
    Maker() = std::move(maker);
    return true;
}

CDlgProgress::~CDlgProgress() = default;

bool CDlgProgress::Create()
{
    if (m_window)
        return false;
    OnInitDialog();
    if (Maker())
        m_window = Maker()(*this);
    Refresh();
    return true;
}

void CDlgProgress::DestroyWindow()
{
    m_window.reset();
}

void CDlgProgress::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    if (m_position < lower || m_position > upper)
        m_position = lower;
    Refresh();
}

void CDlgProgress::SetStep(int step)
{
    m_step = step;
}

int CDlgProgress::StepIt()
{
    const int before = m_position;
    m_position += m_step;
    if (m_lower != m_upper && (m_position > m_upper || m_position < m_lower)) {
        const int span = m_upper - m_lower;
        // With range 0..100 and step 10, 95 goes to 105 and wraps to 5. Adding span handles C++'s
        // negative remainders: -5 becomes 95.
        m_position = ((m_position - m_lower) % span + span) % span + m_lower;
    }
    Refresh();
    return before;
}

int CDlgProgress::SetPos(int position)
{
    const int before = m_position;
    // std::clamp needs its bounds in order, and SetRange accepts them reversed.
    m_position = std::clamp(position, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    Refresh();
    return before;
}

void CDlgProgress::SetText(const std::string& text)
{
    m_text = text;
    Refresh();
}

void CDlgProgress::Refresh()
{
    if (m_window)
        m_window->Refresh(*this);
}

void CDlgProgress::Follow(const std::string& text, int finished, int total)
{
    // Without a maker IsShown stays false, so each unfinished call repeats this setup; SetPos
    // still sets the right position.
    if (!IsShown()) {
        if (finished >= total)
            return; // nothing left to show
        m_text = text;
        SetRange(0, total);
        SetStep(1);
        Create();
    }
    SetPos(finished);
    if (finished >= total)
        DestroyWindow();
}

std::function<void(int done, int total)> FollowSaving(CDlgProgress& window, const std::string& path)
{
    // The window is captured by reference and must outlive the callback; the text is the
    // callback's own.
    return [&window, text = Sprintf("Saving %s", path.c_str())](int done, int total) {
        window.Follow(text, done, total);
    };
}
