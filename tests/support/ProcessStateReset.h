// Process-wide state that a test may change and must not hand on to the next, whatever order the
// tests run in. Before every test the test program (TestMain) gives the process a fresh settings
// store, an empty working folder as its current folder, and runs every reset registered here:
// each test program registers, in a file of its own folder, the resets of the floors it links.
#pragma once

#include <vector>

class CProcessStateReset
{
public:
    explicit CProcessStateReset(void (*reset)()) { Resets().push_back(reset); }

    static void RunAll()
    {
        for (void (*reset)() : Resets())
            reset();
    }

private:
    static std::vector<void (*)()>& Resets()
    {
        static std::vector<void (*)()> resets;
        return resets;
    }
};
