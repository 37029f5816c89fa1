/*
 * Checks in the background whether a server is up and records the answer as a connected flag in
 * the settings. The public StartCheck packs the monitor's settings into a request; the private one
 * returns early if the flag is already 1, claims m_running and starts a detached worker. The
 * worker runs one of the two page checks and hands its 0 or 1 to OnCheckResult, which stores the
 * flag, frees the monitor and may start one retry. A process-wide worker count lets
 * WaitForStatusChecks wait for the workers of all monitors.
 */
#include "companion/ServerStatusCheck.h"

#include "companion/CompanionProfile.h"
#include "companion/CompanionTrace.h"
#include "companion/ServerLog.h"
#include "foundation/helpers/Settings.h"
#include "platform/Format.h"
#include "platform/http/HttpClient.h"

#include <condition_variable>
#include <thread>

namespace
{

// Reply pieces as the status pages were read: the main worker tests each piece by itself.
constexpr size_t kMainChunkBytes = 8192;
constexpr size_t kSecureChunkBytes = 16383;

// The HTTP layer's error codes (libcurl's) of a refused client certificate and of a server
// certificate that no trusted authority signed.
constexpr int kClientCertificateRefused = 58;
constexpr int kUntrustedCertificate = 60;
// Codes 58, 60 and 77 only choose the trace text; the second attempt is made whatever the code
// was.
constexpr int kTrustFileUnreadable = 77;

// Workers alive in the process, for WaitForStatusChecks. Never destroyed: a worker may still
// be counting itself out while the process exits.
struct CWorkers {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

CWorkers& Workers()
{
    static CWorkers* workers = new CWorkers;
    return *workers;
}

void WorkerStarts()
{
    std::lock_guard lock(Workers().mutex);
    ++Workers().count;
}

void WorkerEnds()
{
    CWorkers& workers = Workers();
    std::lock_guard lock(workers.mutex);
    if (--workers.count == 0)
        workers.ended.notify_all();
}

void Log(const CStatusCheckRequest& request, const std::string& text)
{
    if (request.log)
        request.log->Write(text);
}

std::string Cut(const std::string& text, size_t bytes)
{
    // Cuts by bytes, so the last character may be split; the log's own decoding then turns the
    // remnant into U+FFFD.
    return text.size() <= bytes ? text : text.substr(0, bytes);
}

// The main worker: a POST to the server's status page, each reply piece of 8192 bytes searched
// by itself.
int CheckStatusPage(const CStatusCheckRequest& request)
{
    CompanionTrace("Hello from ThreadGetServerStatusUnicode\n");
    const bool suite = request.serverType == 1;
    const std::string page =
        suite ? request.serverUrl + "/get_status.php" : request.serverUrl + "/check.html";
    CompanionTrace(page + "\n");

    CHttpRequest post;
    post.url = page;
    post.method = "POST";
    post.userAgent = "HTTP Post Test App";
    post.headers = {"Content-type: application/x-www-form-urlencoded"};
    post.connectTimeoutMs = request.connectTimeoutMs;
    // The bound holds for each attempt: the defaults give 1000 + 10000 = 11000 ms, and the retry
    // below gets the same again.
    post.totalTimeoutMs = request.connectTimeoutMs + request.receiveTimeoutMs;
    CompanionTrace("Start to send request\n");
    CHttpReply reply = HttpPerform(post);
    if (reply.outcome == CHttpReply::Outcome::SendFailed)
        reply = HttpPerform(post); // the one connect retry
    if (reply.outcome == CHttpReply::Outcome::SendFailed) {
        const std::string text = Cut(reply.errorText, 512);
        CompanionTrace("Unable to send the request\n");
        CompanionTrace(Sprintf(" %d \r\n %s", reply.errorCode, text.c_str()));
        Log(request, Sprintf(" %d \n %s", reply.errorCode, text.c_str()));
        return 0;
    }
    // A reply that broke off counts as not connected here, while the secure worker still searches
    // what arrived.
    if (reply.outcome != CHttpReply::Outcome::Ok) {
        CompanionTrace(Sprintf("Error during upload\r\n Error: %d\r\n %s", reply.errorCode,
                               Cut(reply.errorText, 512).c_str()));
        CompanionTrace("\n");
        return 0;
    }
    CompanionTrace(Sprintf("%d", reply.status));
    CompanionTrace("\n");
    if (reply.status != 200)
        return 0;
    const char* marker = suite ? kSuiteServerMarker : kPartnerServerMarker;
    const std::string head = LogSafeHead(reply.body);
    CompanionTrace(head + "\n");
    Log(request, head + "\n");
    int found = 0;
    // The whole body is searched, not just the logged head. A reply of 10000 bytes is read as
    // pieces of 8192 and 1808 bytes, and the marker has to lie within one of them.
    for (size_t at = 0; at < reply.body.size() && found == 0; at += kMainChunkBytes) {
        const std::string text = DecodeUtf8Chunk(std::string_view(reply.body).substr(at, kMainChunkBytes));
        if (text.find(marker) != std::string::npos)
            found = 1;
    }
    return found;
}

// The secure worker: a GET of the suite host's status page over TLS, the whole reply searched.
int CheckSecureStatusPage(const CStatusCheckRequest& request)
{
    CompanionTrace(Sprintf("%s : %d : %s\n", request.secureHost.c_str(), 443, "/get_status.php"));
    CHttpRequest get;
    // The address comes from secureHost; serverUrl plays no part in this check.
    get.url = "https://" + request.secureHost + "/get_status.php";
    get.userAgent = "vantro";
    get.headers = {"Pragma: no-cache"};
    get.connectTimeoutMs = request.connectTimeoutMs;
    get.totalTimeoutMs = request.connectTimeoutMs + request.receiveTimeoutMs;
    CHttpReply reply;
    for (int attempt = 0; attempt < 2; ++attempt) {
        CompanionTrace("Try to OpenRequest\n");
        reply = HttpPerform(get);
        if (reply.outcome != CHttpReply::Outcome::SendFailed)
            break;
        const int e = reply.errorCode;
        const std::string line = Sprintf("Error %d has occurred while HttpSendRequest\n", e);
        CompanionTrace(line);
        Log(request, line);
        if (e == kClientCertificateRefused)
            CompanionTrace(Sprintf("Resubmitting for CLIENT_AUTH_CERT_NEEDED (%d)\n", e));
        else if (e == kUntrustedCertificate || e == kTrustFileUnreadable)
            CompanionTrace(Sprintf("INVALID CA request received (%d)\n", e));
        else
            CompanionTrace(line);
    }
    // Any other outcome goes on to the search, where the marker alone decides the result.
    if (reply.outcome == CHttpReply::Outcome::SendFailed)
        return 0;
    // A broken transfer keeps what came before it.
    std::string text;
    // The decoded pieces are joined before the search, so a marker lying across byte 16383 is
    // found. A multi-byte character split there becomes U+FFFD, which cannot harm the plain ASCII
    // marker.
    for (size_t at = 0; at < reply.body.size(); at += kSecureChunkBytes) {
        const std::string_view piece = std::string_view(reply.body).substr(at, kSecureChunkBytes);
        const std::string decoded = DecodeUtf8Chunk(piece);
        // Only the first piece's head: a reply of megabytes is not copied to the output.
        CompanionTrace(Sprintf("receive data : length=%d [", static_cast<int>(piece.size())) +
                       (at == 0 ? LogSafeHead(piece) : std::string("...")) + "]\n");
        text += decoded;
    }
    const std::string head = LogSafeHead(text);
    CompanionTrace(head + "\n");
    Log(request, head + "\n");
    return text.find(kSuiteServerMarker) != std::string::npos ? 1 : 0;
}

} // namespace

bool WaitForStatusChecks(std::chrono::milliseconds timeout)
{
    CWorkers& workers = Workers();
    std::unique_lock lock(workers.mutex);
    // Returns at once when no worker is counted; otherwise the result is the state of the count
    // when the wait ends.
    return workers.ended.wait_for(lock, timeout, [&workers] { return workers.count == 0; });
}

const char* ConnectedFlagName(int serverType)
{
    // Every type other than 2 shares the suite's flag.
    return serverType == 2 ? "bInternetConnectionZAV" : "bInternetConnection";
}

std::shared_ptr<CServerStatusCheck> CServerStatusCheck::Create()
{
    // The constructor is private, which std::make_shared could not reach. Shared ownership is
    // required because StartCheck calls shared_from_this.
    return std::shared_ptr<CServerStatusCheck>(new CServerStatusCheck());
}

int CServerStatusCheck::StartCheck(const std::string& serverUrl, int mode, int sslChoice,
                                   std::shared_ptr<CServerLog> log)
{
    CStatusCheckRequest request;
    request.serverUrl = serverUrl;
    request.mode = mode;
    request.sslChoice = sslChoice;
    request.serverType = m_serverType;
    request.secureHost = kDefaultSecureStatusHost;
    GetProfileStringValue("sSecureStatusHost", request.secureHost);
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.receiveTimeoutMs = m_receiveTimeoutMs;
    request.log = std::move(log);
    return StartCheck(std::move(request));
}

int CServerStatusCheck::StartCheck(CStatusCheckRequest request)
{
    {
        // The UI thread and a worker starting its retry can both get here, so the copy is made
        // under the lock.
        std::lock_guard lock(m_mutex);
        m_last = request;
    }
    Log(request, Sprintf("CheckInternetConnection : bInternetUse = %d\n", 1));
    int stored = 0;
    GetAppRegistryInt(ConnectedFlagName(request.serverType), stored);
    const std::string state = Sprintf("%d %d %d\n", 1, stored, m_running.load() ? 1 : 0);
    CompanionTrace(state);
    Log(request, state);
    // A stored 1 ends the call before any thread is considered, so a caller who wants a fresh
    // check must store 0 first.
    if (stored == 1)
        return 1;
    Log(request, "Start to check server connection\n");
    bool idle = false;
    // Testing and claiming are one atomic step: of two callers arriving together, one gets the
    // monitor and the other leaves without a check.
    if (!m_running.compare_exchange_strong(idle, true))
        return 0;
    const bool secure = request.sslChoice == 1;
    Log(request, secure ? "Start thread to check server connection with SSL\n"
                        : "Start thread to check server connection without SSL\n");
    // Counted before the thread exists; otherwise WaitForStatusChecks could see 0 while a worker
    // was about to begin.
    WorkerStarts();
    try {
        // The captured self keeps the monitor alive for the worker. The lambda is mutable so that
        // both captures can be moved out and destroyed before WorkerEnds.
        std::thread([self = shared_from_this(), request = std::move(request), secure]() mutable {
            {
                // Released before the worker counts itself out: nothing of it is left after.
                auto monitor = std::move(self);
                const CStatusCheckRequest check = std::move(request);
                monitor->OnCheckResult(secure ? CheckSecureStatusPage(check) : CheckStatusPage(check), check);
            }
            WorkerEnds();
        }).detach();
    } catch (const std::system_error&) {
        // Takes back both the count and the claim; a count left standing would make every later
        // WaitForStatusChecks time out.
        WorkerEnds();
        m_running = false; // no thread: the next timer step tries again
    }
    return 0;
}

int CServerStatusCheck::OnCheckResult(int result, const CStatusCheckRequest& request)
{
    // Stored before m_running is cleared, so whoever sees the monitor idle after this check also
    // finds its result.
    SetAppRegistryInt(ConnectedFlagName(request.serverType), result);
    const int count = ++m_responseCount;
    CompanionTrace(Sprintf("Response = %d\n", result));
    Log(request, Sprintf("Response = %d nRetry = %d\n", result, count));
    // Must come before the retry, whose StartCheck would otherwise find the monitor busy and do
    // nothing.
    m_running = false;
    // A first result of 0 makes the count 1 and starts the retry; a second 0 makes it 2 and stops.
    // The count is never reset. The retry's worker is counted while this one still is, so the
    // total does not touch 0 in between.
    if (result == 0 && count <= 1)
        StartCheck(request);
    return result;
}
