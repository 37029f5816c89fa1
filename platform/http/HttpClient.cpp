#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace
{

std::mutex g_trustMutex;
std::string g_trustFile;

std::string TrustFile()
{
    std::lock_guard lock(g_trustMutex);
    return g_trustFile;
}

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::string* body;
    size_t limit;
    bool tooLarge = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    const size_t bytes = size * count;
    const size_t room = sink.limit - std::min(sink.limit, sink.body->size());
    if (bytes > room) {
        sink.body->append(data, room);
        sink.tooLarge = true;
        return 0; // ends the transfer
    }
    sink.body->append(data, bytes);
    return bytes;
}

constexpr char kReplyTooLarge[] = "the server's reply was too large";

// libcurl holds a header line, and the headers together, only up to a bound of its own; a reply
// beyond it ends the transfer as "out of memory", which says nothing true to the user.
bool ReplyOverflowed(CURLcode code, long sent)
{
#if LIBCURL_VERSION_NUM >= 0x080600
    if (code == CURLE_TOO_LARGE)
        return true;
#endif
    return code == CURLE_OUT_OF_MEMORY && sent > 0;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

} // namespace

void SetHttpExtraTrustFile(const std::string& caFile)
{
    std::lock_guard lock(g_trustMutex);
    g_trustFile = caFile;
}

bool IsHttpsUrl(std::string_view url)
{
    static constexpr std::string_view kScheme = "https://";
    if (url.size() < kScheme.size())
        return false;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kScheme[i])
            return false;
    }
    return true;
}

CHttpReply HttpPerform(const CHttpRequest& request)
{
    CHttpReply reply;
    if (request.requireHttps && !IsHttpsUrl(request.url)) {
        reply.outcome = CHttpReply::Outcome::NotSecure;
        reply.errorText = "the address is not a secure (https) address";
        return reply;
    }
    GlobalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        reply.errorText = "the HTTP library could not be started";
        return reply;
    }
    CURL* c = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Sink sink{&reply.body, std::min(request.maxReplyBytes, kMaxHttpReplyBytes)};

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.requireHttps ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (std::string trust = TrustFile(); !trust.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, trust.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     request.connectTimeoutMs > 0 ? request.connectTimeoutMs : kShortRequestConnectMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                     request.totalTimeoutMs > 0 ? request.totalTimeoutMs : kShortRequestTotalMs);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (!request.userAgent.empty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&headers](const std::string& h) {
        if (curl_slist* l = curl_slist_append(headers.get(), h.c_str())) {
            headers.release();
            headers.reset(l);
        }
    };
    for (const std::string& h : request.headers)
        addHeader(h);
    // The body goes at once, without waiting for a "100 Continue" that simple servers never send.
    addHeader("Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (request.method == "POST") {
        if (!request.files.empty()) {
            mime.reset(curl_mime_init(c));
            for (const CHttpFormFile& f : request.files) {
                curl_mimepart* part = curl_mime_addpart(mime.get());
                curl_mime_name(part, f.fieldName.c_str());
                if (curl_mime_filedata(part, f.path.c_str()) != CURLE_OK) {
                    reply.errorText = "a file of the request cannot be read";
                    return reply;
                }
            }
            curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
        } else {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        }
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    long sent = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &sent);
    reply.status = static_cast<int>(status);
    reply.errorCode = static_cast<int>(code);
    if (code == CURLE_OK) {
        reply.outcome = CHttpReply::Outcome::Ok;
        return reply;
    }
    reply.errorText = errorBuffer[0] != '\0' ? std::string(errorBuffer) : curl_easy_strerror(code);
    reply.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    if (sink.tooLarge || ReplyOverflowed(code, sent)) {
        reply.outcome = CHttpReply::Outcome::TooLarge;
        reply.errorText = kReplyTooLarge;
    } else if (sent == 0)
        reply.outcome = CHttpReply::Outcome::SendFailed;
    else
        reply.outcome = CHttpReply::Outcome::ReceiveFailed;
    return reply;
}
