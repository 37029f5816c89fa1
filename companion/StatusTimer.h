// The window timers that drive the server clients' polling: the main dialog's window provides
// them (a wx timer per id in the program, a recording double in tests).
#pragma once

class IStatusTimer
{
public:
    virtual ~IStatusTimer() = default;
    // Starts (or restarts) the timer `id` with the period; returns the id it runs under.
    virtual unsigned SetTimer(unsigned id, unsigned periodMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
};
