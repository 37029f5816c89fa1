// One watched server of the main dialog: type 1 the suite's web server, type 2 the partner's
// database server. The client owns the server's connection monitor, polls it from its own window
// timer (id 1 for the suite, 2 for the partner, so each client stops only its own polling), logs
// to "QuellionServerLog.txt" or "ZAVServerLog.txt" in the data folder, and, for the suite server,
// sends the usage information once the server has been found and the user agreed to it.
//
// Everything here runs on the UI thread; the checks run on the monitor's workers.
#pragma once

#include "companion/ServerStatusCheck.h"

#include <memory>
#include <string>

class CServerLog;
class IStatusTimer;

class CServerClient
{
public:
    // Reads "bSendUserInformation" for the send-once flag (type 1 only) and opens the log, which
    // starts with the UTC time ("%Y%m%d%H%M%S") and the server URL. An empty data folder, or a
    // log that cannot be opened, leaves the client without a log.
    CServerClient(std::string serverUrl, std::string programName, std::string dataFolder, int serverType);
    ~CServerClient();
    CServerClient(const CServerClient&) = delete;
    CServerClient& operator=(const CServerClient&) = delete;

    // Stores 0 as the connected flag, then starts a check: the monitor's result.
    int StartConnectionCheck(int mode, int sslChoice);
    // 1 when the timer was started now, 0 when it had been started before.
    int StartStatusTimer(IStatusTimer& timer, unsigned periodMs);
    // One polling step: when connected, stops this client's timer, sends the usage information
    // (secure when `mode` is 1) and returns 1; otherwise starts a check with the main worker when
    // the monitor is idle and returns 0. Never waits for a check.
    int OnStatusTimer(IStatusTimer& timer, int mode);
    // The stored connected flag of this server type (0 when absent).
    int IsServerConnected() const;
    // The program's version as "%d:%d:%d:%d".
    static std::string GetProgramVersion();

    // True when the server confirmed the insert, which clears the send-once flag. Only the suite
    // client with the flag set posts, and only over TLS: a server URL that is not https is said
    // once in a message box and gets nothing.
    bool SendUsageInformation(const std::string& programName, bool secure);
    // The HTTPS post to "<server URL>/OnlineRegistration/tracking.php": the last 1024-byte piece of
    // the reply that holds "OK_YOU_CAN_USE_QUELLION", or an empty text. An address that is not
    // https is not posted to. A failed exchange says so in a message box; `endedCleanly`, when
    // given, tells whether the whole reply arrived (no break, time-out or size cap).
    std::string PostUsageInformation(const std::string& lastName, const std::string& firstName,
                                     const std::string& email, const std::string& programName,
                                     bool* endedCleanly = nullptr);

    unsigned TimerId() const { return m_timerId; }
    int SendOnceFlag() const { return m_sendOnce; }
    CServerStatusCheck& Monitor() { return *m_monitor; }
    const std::string& ServerUrl() const { return m_serverUrl; }
    const std::string& LogPath() const { return m_logPath; }

    // Time-outs of the usage post, which runs on the UI thread.
    long m_postConnectTimeoutMs = 5000;
    long m_postTimeoutMs = 15000;

private:
    std::shared_ptr<CServerStatusCheck> m_monitor;
    std::string m_serverUrl;
    std::string m_programName;
    std::string m_dataFolder;
    std::string m_logPath;
    std::shared_ptr<CServerLog> m_log;
    int m_serverType;
    int m_sendOnce = 0;
    bool m_toldNotSecure = false;
    int m_timerStarted = 0;
    unsigned m_timerId = 0;
};

// The reply markers of the usage post.
inline constexpr const char* kUsageAcceptedMarker = "OK_YOU_CAN_USE_QUELLION";
inline constexpr const char* kUsageInsertedMarker = "TRACKING_DATA_INSERTED";
