/*
 * Runs one blocking HTTP or HTTPS request through a libcurl that is opened at run time.
 * HttpPerform checks the address first, gets the function table from Curl(), sets up a handle,
 * headers and body, and lets Collect gather the reply up to a bound. It then sorts libcurl's
 * result code into one of the outcomes of CHttpReply. A certificate refusal is also put into
 * words. The state shared between requests is the loaded library, set up once, and the trust
 * file's path, kept under a mutex.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace
{

std::mutex g_trustMutex;
std::string g_trustFile;

// Returns a copy, so the caller can use the path after the lock is gone while another thread sets
// a new one.
std::string TrustFile()
{
    std::lock_guard lock(g_trustMutex);
    return g_trustFile;
}

// libcurl is loaded at the first request, not with the program: with the libraries it brings
// (TLS, Kerberos, LDAP, SSH, ...) it would double the dynamic loader's work at every start, and
// most sessions never send a request.
struct CCurl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    // Calls through this pointer are variadic and skip the type checks of curl's header macros.
    // Numbers must therefore be passed as long (0L, not 0) and large sizes as curl_off_t.
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_mime_init) mime_init;
    decltype(&curl_mime_free) mime_free;
    decltype(&curl_mime_addpart) mime_addpart;
    decltype(&curl_mime_name) mime_name;
    decltype(&curl_mime_filedata) mime_filedata;
};

// F is deduced from the table's field, so the symbol gets the type curl's header declares for it.
// The name string must match that field, since nothing else ties the two together.
template <typename F> bool Bind(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// The library, set up once; none when it cannot be loaded.
const CCurl* Curl()
{
    // A function-local static is initialised once even when several threads make their first
    // request together. A failure is kept as well: after a null, later calls do not try to load
    // again.
    static const CCurl* loaded = []() -> const CCurl* {
        // RTLD_NOW resolves the library's symbols here, so a broken installation fails at the load
        // and not in the middle of a request. The handle is not closed after success, because the
        // table's pointers lead into the library.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static CCurl curl;
        // The chain stops at the first missing function, and a partly filled table is not handed
        // out.
        const bool bound = Bind(library, "curl_global_init", curl.global_init) &&
                           Bind(library, "curl_easy_init", curl.easy_init) &&
                           Bind(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                           Bind(library, "curl_easy_setopt", curl.easy_setopt) &&
                           Bind(library, "curl_easy_perform", curl.easy_perform) &&
                           Bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                           Bind(library, "curl_easy_strerror", curl.easy_strerror) &&
                           Bind(library, "curl_slist_append", curl.slist_append) &&
                           Bind(library, "curl_slist_free_all", curl.slist_free_all) &&
                           Bind(library, "curl_mime_init", curl.mime_init) &&
                           Bind(library, "curl_mime_free", curl.mime_free) &&
                           Bind(library, "curl_mime_addpart", curl.mime_addpart) &&
                           Bind(library, "curl_mime_name", curl.mime_name) &&
                           Bind(library, "curl_mime_filedata", curl.mime_filedata);
        if (!bound)
            return nullptr;
        // This has to run before a handle is made. Inside the static's initialisation no other
        // thread can get the table earlier.
        curl.global_init(CURL_GLOBAL_DEFAULT);
        return &curl;
    }();
    return loaded;
}

// What Collect needs to know about one transfer. The flag tells a stop at our own bound from other
// write errors, which carry the same libcurl code.
struct Sink {
    std::string* body;
    size_t limit;
    bool tooLarge = false;
};

// Called by libcurl for each piece of the body. With a limit of 10 and 8 bytes held, a piece of 5
// leaves room for 2: those are kept, the flag is set and the transfer ends. A piece that fills the
// room exactly is still accepted.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    Sink& sink = *static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // The inner min keeps the unsigned subtraction from wrapping if the body is ever longer than
    // the limit.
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
    // With no request byte sent there can be no reply to blame, so an early "out of memory" keeps
    // its own meaning.
    return code == CURLE_OUT_OF_MEMORY && sent > 0;
}

// The verification failures libcurl reports for a server's certificate.
bool IsCertificateRefusal(CURLcode code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_ISSUER_ERROR ||
           code == CURLE_SSL_PINNEDPUBKEYNOTMATCH || code == CURLE_SSL_INVALIDCERTSTATUS;
}

// The host of an address, for the words of a name mismatch.
std::string HostOf(const std::string& url)
{
    // Cuts the address down step by step: scheme, then path, query or fragment, then user, then
    // port. "u@h:8443/x" gives "h"; an address without a scheme is read from its start.
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // User information before the last "@" may hold a password and must not reach the message.
    if (size_t at = host.rfind('@'); at != std::string::npos)
        host.erase(0, at + 1);
    // An IPv6 host has colons of its own, so it is cut after its bracket: "[::1]:8443" gives
    // "[::1]". Without a closing bracket find gives npos, the length wraps to 0 and the result is
    // empty.
    if (!host.empty() && host.front() == '[')
        return host.substr(0, host.find(']') + 1);
    return host.substr(0, host.find(':'));
}

// The chain check's result (OpenSSL's X509_V_ERR_* numbers, which are fixed) in words. libcurl
// checks the host name itself: a refusal with a good chain is the name.
std::string CertificateProblem(long verifyResult, const std::string& url, const std::string& curlText)
{
    switch (verifyResult) {
    // HttpPerform lets a 0 through only for a failed peer verification; for the other refusals it
    // turns 0 into -1, which ends in the default branch.
    case 0:
    case 62: // X509_V_ERR_HOSTNAME_MISMATCH
    case 64: // X509_V_ERR_IP_ADDRESS_MISMATCH
        return "it was issued for another server than " + HostOf(url);
    case 9: // X509_V_ERR_CERT_NOT_YET_VALID
        return "it is not valid yet";
    case 10: // X509_V_ERR_CERT_HAS_EXPIRED
        return "it has expired";
    case 18: // X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT
    case 19: // X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN
        return "it is self-signed, and this computer does not trust it";
    case 2:  // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT
    case 20: // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY
    case 21: // X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE
        return "it was not issued by an authority this computer trusts";
    case 23: // X509_V_ERR_CERT_REVOKED
        return "it has been revoked";
    default:
        return "it could not be verified (" + curlText + ")";
    }
}

// A unique_ptr calls its deleter only for a non-null pointer, and such a pointer came from the
// loaded table, so Curl() is not null in these three deleters.
struct CurlDeleter {
    void operator()(CURL* c) const { Curl()->easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { Curl()->slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { Curl()->mime_free(m); }
};

} // namespace

// Takes effect for requests that read the path afterwards; a request already running keeps what it
// was given.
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

// Early returns leave the outcome at its default, SendFailed, unless they set another. Ok means
// only that the transfer completed: a 404 or a redirect is Ok too, and the caller has to look at
// the status.
CHttpReply HttpPerform(const CHttpRequest& request)
{
    CHttpReply reply;
    if (request.requireHttps && !IsHttpsUrl(request.url)) {
        reply.outcome = CHttpReply::Outcome::NotSecure;
        reply.errorText = "the address is not a secure (https) address";
        return reply;
    }
    const CCurl* api = Curl();
    std::unique_ptr<CURL, CurlDeleter> curl(api ? api->easy_init() : nullptr);
    if (!curl) {
        reply.errorText = "the HTTP library could not be started";
        return reply;
    }
    CURL* c = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // A request can lower the bound but not raise it above the general one.
    Sink sink{&reply.body, std::min(request.maxReplyBytes, kMaxHttpReplyBytes)};

    api->easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    api->easy_setopt(c, CURLOPT_URL, request.url.c_str());
    // Holds libcurl itself to the allowed schemes, so "file" or "ftp" addresses fail even when
    // https is not required.
    api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.requireHttps ? "https" : "http,https");
    // A redirect comes back as its 3xx status, so a body with a password is not carried on to
    // another address.
    api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Without this libcurl may use signals for time-outs, which act on the whole process and do
    // not suit a program with threads.
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host; the chain check alone would accept
    // a valid certificate of another server.
    api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl copies string options, so the path may go out of scope right after the call.
    if (std::string trust = TrustFile(); !trust.empty())
        api->easy_setopt(c, CURLOPT_CAINFO, trust.c_str());
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     request.connectTimeoutMs > 0 ? request.connectTimeoutMs : kShortRequestConnectMs);
    // Zero would mean no limit to libcurl, so zero and negative values fall back to the short
    // bound.
    api->easy_setopt(c, CURLOPT_TIMEOUT_MS,
                     request.totalTimeoutMs > 0 ? request.totalTimeoutMs : kShortRequestTotalMs);
    api->easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    api->easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    api->easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (!request.userAgent.empty())
        api->easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&headers, api](const std::string& h) {
        // Appending returns null on failure and leaves the old list intact, so ownership changes
        // only on success.
        if (curl_slist* l = api->slist_append(headers.get(), h.c_str())) {
            // The returned head is usually the pointer already held. Resetting without this
            // release would free the list that was just extended.
            headers.release();
            headers.reset(l);
        }
    };
    for (const std::string& h : request.headers)
        addHeader(h);
    // The body goes at once, without waiting for a "100 Continue" that simple servers never send.
    addHeader("Expect:");
    // libcurl does not copy the list, so it has to live until the transfer is over.
    api->easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    // Declared outside the branch because the form must still exist during easy_perform.
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (request.method == "POST") {
        if (!request.files.empty()) {
            mime.reset(api->mime_init(c));
            for (const CHttpFormFile& f : request.files) {
                curl_mimepart* part = api->mime_addpart(mime.get());
                api->mime_name(part, f.fieldName.c_str());
                // An unreadable file ends the request before anything is sent, with errorCode
                // still 0; the smart pointers free the form, headers and handle.
                if (api->mime_filedata(part, f.path.c_str()) != CURLE_OK) {
                    reply.errorText = "a file of the request cannot be read";
                    return reply;
                }
            }
            api->easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
        } else {
            api->easy_setopt(c, CURLOPT_POST, 1L);
            // The body is not copied, so the request must stay unchanged during the transfer. The
            // explicit size on the next line lets it hold zero bytes.
            api->easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
            api->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        }
    } else {
        // Any method other than exactly "POST" is sent as GET, and the body and files are then
        // ignored.
        api->easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = api->easy_perform(c);
    // Stays 0 when no status line came, which NoAnswerInTime relies on.
    long status = 0;
    api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Tells a request that never went out (0) from one whose reply failed.
    long sent = 0;
    api->easy_getinfo(c, CURLINFO_REQUEST_SIZE, &sent);
    reply.status = static_cast<int>(status);
    reply.errorCode = static_cast<int>(code);
    if (code == CURLE_OK) {
        reply.outcome = CHttpReply::Outcome::Ok;
        return reply;
    }
    // The buffer holds the more precise text, but libcurl does not fill it for every error; the
    // general text of the code stands in then.
    reply.errorText = errorBuffer[0] != '\0' ? std::string(errorBuffer) : api->easy_strerror(code);
    reply.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    if (IsCertificateRefusal(code)) {
        // Starts at -1, a value without a case of its own, so a result that cannot be read gives
        // the general wording.
        long verifyResult = -1;
        api->easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        // libcurl checks the name before it records the chain's result, and says so in its text.
        if (code == CURLE_PEER_FAILED_VERIFICATION &&
            reply.errorText.find("target host name") != std::string::npos)
            verifyResult = 62;
        // A pinned key or a certificate status that fails leaves the chain's result good.
        if (code != CURLE_PEER_FAILED_VERIFICATION && verifyResult == 0)
            verifyResult = -1;
        reply.certificateProblem = CertificateProblem(verifyResult, request.url, reply.errorText);
        reply.outcome = CHttpReply::Outcome::SendFailed;
        return reply;
    }
    // Has to come before the tests on sent: a reply stopped by Collect was preceded by a sent
    // request and would otherwise count as ReceiveFailed.
    if (sink.tooLarge || ReplyOverflowed(code, sent)) {
        reply.outcome = CHttpReply::Outcome::TooLarge;
        reply.errorText = kReplyTooLarge;
    } else if (sent == 0)
        reply.outcome = CHttpReply::Outcome::SendFailed;
    else
        reply.outcome = CHttpReply::Outcome::ReceiveFailed;
    return reply;
}
