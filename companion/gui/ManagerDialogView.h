// The main dialog's wx window and its window timers.
#pragma once

#include "companion/StatusTimer.h"

#include <functional>
#include <map>
#include <memory>

class CQuellionManagerDlg;
class wxTimer;
class wxWindow;

// wx timers on the main dialog's window, one per id; each tick goes to the attached handler.
class CWxStatusTimers : public IStatusTimer
{
public:
    CWxStatusTimers();
    ~CWxStatusTimers() override;
    void Attach(wxWindow* window, std::function<void(unsigned)> onTick);
    void Detach();
    unsigned SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;

private:
    wxWindow* m_window = nullptr;
    std::function<void(unsigned)> m_onTick;
    std::map<unsigned, std::unique_ptr<wxTimer>> m_timers;
};

// Runs the main dialog until Exit, Esc or the close box.
void ShowManagerDialog(CQuellionManagerDlg& record, CWxStatusTimers& timers);
