/*
 * Follows one server's connection and, for server type 1, posts the usage information once the
 * server is connected. The connected state is not held here but in a stored setting named by
 * server type: StartConnectionCheck clears it, and IsServerConnected reads it back. OnStatusTimer
 * ties these together: while there is no connection it restarts a check that has ended, and at the
 * first connection it stops the timer and tries the post. The log is shared with the status
 * monitor and may be null.
 */
#include "companion/ServerClient.h"

#include "companion/CompanionTrace.h"
#include "companion/ProgramVersion.h"
#include "companion/ServerLog.h"
#include "companion/ServerLogin.h"
#include "companion/StatusTimer.h"
#include "foundation/helpers/Settings.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/UserInteraction.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpFailure.h"
#include "platform/http/UrlEncode.h"

#include <chrono>
#include <ctime>

namespace
{

constexpr size_t kUsageChunkBytes = 1024;

std::string UtcStamp()
{
    // The precise clock: time() may lag it by a tick and stamp the second before.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    // gmtime_r fills the local struct, whereas gmtime would use one buffer shared by all threads.
    gmtime_r(&now, &utc);
    char text[256] = {};
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &utc);
    return text;
}

} // namespace

CServerClient::CServerClient(std::string serverUrl, std::string programName, std::string dataFolder,
                             int serverType)
    : m_monitor(CServerStatusCheck::Create()), m_serverUrl(std::move(serverUrl)),
      m_programName(std::move(programName)), m_dataFolder(std::move(dataFolder)), m_serverType(serverType)
{
    m_monitor->m_serverType = m_serverType;
    int agreed = 0;
    GetAppRegistryInt("bSendUserInformation", agreed);
    // Taken from the stored consent once, when the client is built. It stays 1 through failed
    // posts and goes to 0 after an accepted one.
    m_sendOnce = agreed == 1 && m_serverType == 1 ? 1 : 0;
    // Without a data folder the log would land in whatever folder the program was started in.
    if (m_dataFolder.empty())
        return;
    m_logPath = JoinPath(m_dataFolder, m_serverType == 2 ? "ZAVServerLog.txt" : "QuellionServerLog.txt");
    auto log = std::make_shared<CServerLog>(m_logPath);
    if (!log->IsOpen()) {
        CompanionTrace(log->Problem() + "\n");
        return;
    }
    // Set only when the file opened. Otherwise m_log stays null, and StartConnectionCheck hands
    // that null on to the monitor.
    m_log = std::move(log);
    m_log->Write(UtcStamp() + "\n");
    m_log->Write(m_serverUrl + "\n");
}

CServerClient::~CServerClient() = default;

int CServerClient::StartConnectionCheck(int mode, int sslChoice)
{
    // Cleared before the check starts, so a result from an earlier check cannot pass for this
    // one's.
    SetAppRegistryInt(ConnectedFlagName(m_serverType), 0);
    return m_monitor->StartCheck(m_serverUrl, mode, sslChoice, m_log);
}

// Works once per client: m_timerStarted goes from 0 to 1 here and to 2 when OnStatusTimer stops
// the timer, and a later call returns 0 for either value. Ids 1 and 2 are requested by server type
// to keep two clients on one window apart.
int CServerClient::StartStatusTimer(IStatusTimer& timer, unsigned periodMs)
{
    if (m_timerStarted != 0)
        return 0;
    m_timerStarted = 1;
    m_timerId = timer.SetTimer(m_serverType == 2 ? 2u : 1u, periodMs);
    return 1;
}

int CServerClient::OnStatusTimer(IStatusTimer& timer, int mode)
{
    if (IsServerConnected() == 1) {
        if (m_timerStarted == 1) {
            // The timer is stopped before the post, which may wait or show a message; ticks during
            // that time would otherwise enter this method again. As no tick follows, a failed post
            // is not repeated by this timer.
            timer.KillTimer(m_timerId);
            m_timerStarted = 2; // stopped for good
        }
        SendUsageInformation(m_programName, mode == 1);
        return 1;
    }
    // A check still under way is left to finish, since starting another would clear the flag it
    // may be about to set.
    if (!m_monitor->IsRunning())
        StartConnectionCheck(mode, 0);
    return 0;
}

int CServerClient::IsServerConnected() const
{
    int connected = 0;
    GetAppRegistryInt(ConnectedFlagName(m_serverType), connected);
    return connected;
}

std::string CServerClient::GetProgramVersion()
{
    // The parts are joined by colons, so {3, 0, 0, 0} gives "3:0:0:0", the form shown in the
    // dialog and sent with the post.
    return Sprintf("%d:%d:%d:%d", kBrannockVersion[0], kBrannockVersion[1], kBrannockVersion[2],
                   kBrannockVersion[3]);
}

// Returns true only when the server's reply shows the insert. Every other way out leaves
// m_sendOnce unchanged, so a later call may try again.
bool CServerClient::SendUsageInformation(const std::string& programName, bool secure)
{
    // The plain-HTTP form of the post would carry names and address in the clear: there is none.
    if (m_serverType != 1 || m_sendOnce == 0 || !secure)
        return false;
    if (!IsHttpsUrl(m_serverUrl)) {
        // The flag limits the warning to one per client, while the refusal itself applies on every
        // call.
        if (!m_toldNotSecure)
            UI().MessageBox(Sprintf("Usage information is not sent: the server URL \"%s\" is not a secure "
                                    "(https) address.",
                                    m_serverUrl.c_str()),
                            {}, MessageButtons::Ok, MessageIcon::Warning);
        m_toldNotSecure = true;
        return false;
    }
    std::string lastName, firstName, email;
    // Read at the moment of sending, so details saved after this client was built are the ones
    // sent.
    GetAppRegistryString("ONLINE_PASSWORD_LAST_NAME", lastName);
    GetAppRegistryString("ONLINE_PASSWORD_FIRST_NAME", firstName);
    GetAppRegistryString("ONLINE_PASSWORD_EMAIL", email);
    bool endedCleanly = false;
    const std::string reply = PostUsageInformation(lastName, firstName, email, programName, &endedCleanly);
    // Markers in a transfer that broke off do not prove the server kept the insert.
    if (!endedCleanly || reply.find(kUsageInsertedMarker) == std::string::npos)
        return false;
    m_sendOnce = 0;
    return true;
}

// Returns the last 1024-byte piece of the reply that holds the accepted marker, or an empty text.
// A 2500-byte reply is looked at as pieces of 1024, 1024 and 452 bytes. Failures are told to the
// user here, so the caller only needs the result and endedCleanly.
std::string CServerClient::PostUsageInformation(const std::string& lastName, const std::string& firstName,
                                                const std::string& email, const std::string& programName,
                                                bool* endedCleanly)
{
    // Set before the first return, so the caller's flag has a definite value on every path.
    if (endedCleanly != nullptr)
        *endedCleanly = false;
    std::string result;
    const std::string target = Sprintf("%s/OnlineRegistration/tracking.php", m_serverUrl.c_str());
    if (!IsHttpsUrl(target))
        return result;
    CHttpRequest post;
    post.url = target;
    post.method = "POST";
    post.userAgent = "HTTP Post Quellion Password";
    post.headers = {"Content-type: application/x-www-form-urlencoded"};
    const std::pair<const char*, std::string> fields[] = {
        {"program_name", programName}, {"first_name", firstName},
        {"last_name", lastName},       {"program_version", GetProgramVersion()},
        {"email_address", email},      {"keyword", ""},
    };
    for (const auto& [name, value] : fields) {
        if (!post.body.empty())
            post.body += '&';
        // Name and value are encoded separately, so an "&" or "=" typed into a name cannot start a
        // new field. The body begins "program_name=QUELLIONMANAGER&first_name=".
        post.body += UrlEncodeText(name) + "=" + UrlEncodeText(value);
    }
    post.connectTimeoutMs = m_postConnectTimeoutMs;
    post.totalTimeoutMs = m_postTimeoutMs;
    post.requireHttps = true;
    CHttpReply reply;
    // The lambda writes to the local `reply` by reference, and the loop below reads it, so this
    // call must not return before the request has ended.
    UI().RunWhileWaiting("Sending usage information...", [&] { reply = HttpPerform(post); });
    for (size_t at = 0; at < reply.body.size(); at += kUsageChunkBytes) {
        std::string text = DecodeUtf8Chunk(std::string_view(reply.body).substr(at, kUsageChunkBytes));
        if (text.find(kUsageAcceptedMarker) != std::string::npos)
            result = std::move(text);
    }
    // Reported apart from the text, because a marker may already have arrived when the transfer
    // broke off.
    if (endedCleanly != nullptr)
        *endedCleanly = reply.outcome == CHttpReply::Outcome::Ok;
    // The "could not connect" message with its error number is kept for plain send failures. A
    // timeout or a certificate problem goes to the second branch, whose reason text covers it, and
    // an Ok outcome shows nothing.
    if (reply.outcome == CHttpReply::Outcome::SendFailed && !reply.timedOut &&
        reply.certificateProblem.empty()) {
        const std::string text = MessageSafeText(CutToUtf16Units(reply.errorText, 512));
        UI().MessageBox(Sprintf("Could not connect to Quellion server(%s). \r\n Error : %d\r\n %s",
                                m_serverUrl.c_str(), reply.errorCode, text.c_str()),
                        {}, MessageButtons::Ok, MessageIcon::Warning);
    } else if (reply.outcome != CHttpReply::Outcome::Ok) {
        // The connection was made, or the server was refused for its certificate: say what came.
        UI().MessageBox(Sprintf("Quellion server(%s) did not take the usage information.\r\n %s",
                                m_serverUrl.c_str(), HttpFailureReason(reply).c_str()),
                        {}, MessageButtons::Ok, MessageIcon::Warning);
    }
    return result;
}
