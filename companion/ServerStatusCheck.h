// The connection monitor of one server client: each reachability check runs on a worker thread of
// its own, which sends one small request to the server's status page, looks for the server's
// marker in the reply and stores the answer as the server's connected flag in the shared key
// ("bInternetConnection" for type 1, the suite's web server; "bInternetConnectionZAV" for type 2,
// the partner's database server). The flag is the only way a result reaches the UI thread.
//
// Threads: StartCheck runs on the UI thread (and, for the one automatic retry, on the ending
// worker). A worker holds a shared reference to its monitor and works on its own copy of the
// check's request, so nothing it reads is written behind it, and a monitor whose client is gone
// lives on until its last worker ends. Workers are detached: they end at their time-outs.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class CServerLog;

// What one check needs, copied into its worker.
struct CStatusCheckRequest {
    std::string serverUrl;
    int mode = 1;
    int sslChoice = 0;
    int serverType = 1;
    // The secure worker's host (Brannock's profile "sSecureStatusHost", else the suite server's
    // host), with ":port" when not 443.
    std::string secureHost;
    long connectTimeoutMs = 1000;
    long receiveTimeoutMs = 10000;
    std::shared_ptr<CServerLog> log;
};

class CServerStatusCheck : public std::enable_shared_from_this<CServerStatusCheck>
{
public:
    // Monitors live in shared ownership: their workers keep them.
    static std::shared_ptr<CServerStatusCheck> Create();

    // 1 when the stored flag already says connected (nothing is started), else 0. A check starts
    // only when none of this monitor runs; the running flag is set here, before its thread.
    int StartCheck(const std::string& serverUrl, int mode, int sslChoice, std::shared_ptr<CServerLog> log);
    // Stores the result as the connected flag, counts and logs it, then marks the monitor idle;
    // the first 0 of the monitor's life starts one immediate retry with the same request.
    int OnCheckResult(int result, const CStatusCheckRequest& request);

    bool IsRunning() const { return m_running.load(); }
    int ResponseCount() const { return m_responseCount.load(); }

    // Set by the client right after construction, before any check.
    int m_serverType = 1;
    // Time-outs of every check: connecting, and the whole exchange once connected.
    long m_connectTimeoutMs = 1000;
    long m_receiveTimeoutMs = 10000;

private:
    CServerStatusCheck() = default;
    int StartCheck(CStatusCheckRequest request);

    std::atomic<bool> m_running{false};
    std::atomic<int> m_responseCount{0};
    std::mutex m_mutex;
    CStatusCheckRequest m_last; // the last check's request, kept for the record
};

// Waits until no worker of any monitor runs; false when some still run after the time-out. The
// program calls it before it ends, so a worker never outlives the libraries it works in.
bool WaitForStatusChecks(std::chrono::milliseconds timeout);

// The connected flag's name for a server type.
const char* ConnectedFlagName(int serverType);
// Markers of the status pages.
inline constexpr const char* kSuiteServerMarker = "QUELLION_SERVER_RUNNING";
inline constexpr const char* kPartnerServerMarker = "working";
// Deployment setting: the suite server's host that the secure worker asks.
inline constexpr const char* kDefaultSecureStatusHost = "www.quellion.example";
