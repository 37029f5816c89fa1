// Small helpers of the companion's tests: a recording window timer, waiting on a condition
// with a deadline, and a clean shared key.
#pragma once

#include "companion/CompanionProfile.h"
#include "companion/StatusTimer.h"
#include "platform/SettingsStore.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

inline const char* const kCompanionSharedKey = "SOFTWARE\\Quellion Applications";

class CRecordingTimer : public IStatusTimer
{
public:
    unsigned SetTimer(unsigned id, unsigned periodMs) override
    {
        started.emplace_back(id, periodMs);
        return id;
    }
    void KillTimer(unsigned id) override { killed.push_back(id); }

    std::vector<std::pair<unsigned, unsigned>> started;
    std::vector<unsigned> killed;
};

// Polls until the condition holds; false when the deadline passed first.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 15000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The stored text of a shared value, "<absent>" when there is none.
inline std::string Stored(const char* name)
{
    auto value = CSettingsStore::Instance().GetValue(kCompanionSharedKey, name);
    return value ? value->data : std::string("<absent>");
}

inline void ForgetProfile()
{
    std::remove(CompanionProfilePath().c_str());
}

inline void ForgetSharedKey()
{
    CSettingsStore::Instance().DeleteKey(kCompanionSharedKey);
}
