// Our stand-in for the outside upload library KALVO_DLL, loaded at run time by both programs.
// Texts in and out are zero-terminated UTF-16. A returned text belongs to the library and stays
// valid until the next call on the same thread; null means no reply (the request failed, was
// refused or did not end within its bounds); after an upload, KalvoLastUploadReply tells which,
// after a sign-in or request KalvoLastFailure.
// Requests go through the platform's HTTP layer, so certificates are always checked. Sign-ins
// carry a password: they go only to https addresses, are bounded like every short request and
// keep at most kSignInReplyBytes of reply; only the upload of files has the long bound.

#include "platform/Encoding.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpFailure.h"
#include "platform/http/UrlEncode.h"

#include <atomic>
#include <string>

#define KALVO_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

const char* const kAgent = "KALVO_DLL";

// The short requests' bounds and the upload's total; tests shorten them through KalvoSetTestHooks.
std::atomic<long> g_shortConnectMs{kShortRequestConnectMs};
std::atomic<long> g_shortTotalMs{kShortRequestTotalMs};
std::atomic<long> g_uploadTotalMs{kUploadTotalMs};

std::string Text(const char16_t* text)
{
    return text == nullptr ? std::string() : Utf16ToUtf8(std::u16string_view(text));
}

// How much of a failed upload's reply is kept for its reason.
constexpr size_t kKeptReplyUnits = 4096;

// How the thread's last upload ended, for KalvoLastUploadReply.
struct CLastReply {
    int status = 0;
    int end = 2;
    std::u16string text;
};

CLastReply& LastReply()
{
    thread_local CLastReply last;
    return last;
}

void Remember(const CHttpReply& reply)
{
    CLastReply& last = LastReply();
    last.status = reply.status;
    if (reply.outcome == CHttpReply::Outcome::Ok)
        last.end = 0;
    else if (!reply.certificateProblem.empty())
        last.end = 3;
    // A reply that had begun is cut off, whether the connection broke or the time-out stopped it.
    else if (reply.outcome == CHttpReply::Outcome::TooLarge ||
             (reply.outcome == CHttpReply::Outcome::ReceiveFailed && !NoAnswerInTime(reply)))
        last.end = 1;
    else
        last.end = 2;
    // Only a failure's head is ever read back, for its reason, which shows in a message: nothing
    // in it may reorder or hide the words around it.
    if (last.end == 3)
        last.text = Utf8ToUtf16(HttpFailureReason(reply));
    else if (last.end == 1 || (last.end == 0 && reply.status != 200))
        last.text = Utf8ToUtf16(MessageSafeText(CutToUtf16Units(reply.body, kKeptReplyUnits)));
    else
        last.text.clear();
}

// Why the thread's last sign-in or request gave no reply, for KalvoLastFailure.
std::u16string& LastFailure()
{
    thread_local std::u16string failure;
    return failure;
}

// The reply as the caller's text, or null when the request did not complete with a status of 200.
const char16_t* Answer(const CHttpReply& reply)
{
    thread_local std::u16string answer;
    if (reply.outcome != CHttpReply::Outcome::Ok || reply.status != 200)
        return nullptr;
    answer = Utf8ToUtf16(reply.body);
    return answer.c_str();
}

// A text reply with a zero byte in it has no zero-terminated form: the caller would read it cut
// short, so it gets none. Nor does one that is not UTF-8: its bytes have no UTF-16 form, and
// replacement characters in their place would hand the caller text the server never sent.
const char16_t* TextAnswer(const CHttpReply& reply)
{
    std::string failure = HttpFailureReason(reply);
    if (failure.empty() && reply.body.find('\0') != std::string::npos)
        failure = "The server's reply is no text: it holds a zero byte.";
    else if (failure.empty() && !IsValidUtf8(reply.body))
        failure = "The server's reply is no text: it is not UTF-8.";
    LastFailure() = Utf8ToUtf16(failure);
    return failure.empty() ? Answer(reply) : nullptr;
}

// As TextAnswer, for the sign-in before a request: null when it failed.
bool SignedIn(const CHttpReply& signIn)
{
    LastFailure() = Utf8ToUtf16(HttpFailureReason(signIn));
    return LastFailure().empty();
}

// A binary reply as the caller's text: one byte in each UTF-16 unit, up to the first zero byte,
// which the text's terminator cannot carry.
const char16_t* BinaryAnswer(const CHttpReply& reply)
{
    thread_local std::u16string answer;
    if (reply.outcome != CHttpReply::Outcome::Ok || reply.status != 200)
        return nullptr;
    answer.clear();
    for (char byte : reply.body) {
        if (byte == '\0')
            break;
        answer.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    }
    return answer.c_str();
}

CHttpRequest Request(const std::string& url, const char* method)
{
    CHttpRequest request;
    request.url = url;
    request.method = method;
    request.userAgent = kAgent;
    request.connectTimeoutMs = g_shortConnectMs;
    request.totalTimeoutMs = g_shortTotalMs;
    return request;
}

// The sign-in's form fields; each request carries them, so nothing is kept between calls.
CHttpRequest SignedInPost(const std::string& url, const char16_t* user, const char16_t* password,
                          size_t maxReplyBytes = kSignInReplyBytes)
{
    CHttpRequest request = Request(url, "POST");
    request.requireHttps = true;
    request.maxReplyBytes = maxReplyBytes;
    request.headers = {"Content-type: application/x-www-form-urlencoded"};
    request.body = "username=" + UrlEncodeText(Text(user)) + "&password=" + UrlEncodeText(Text(password));
    return request;
}

} // namespace

// The reply to a GET of the address.
KALVO_EXPORT const char16_t* HttpRequest(const char16_t* address)
{
    return Answer(HttpPerform(Request(Text(address), "GET")));
}

// Both files in one multipart/form-data POST to the address (query included), as the parts
// "file1" and "file2".
KALVO_EXPORT const char16_t* UploadTwoFiles(const char16_t* addressWithQuery, const char16_t* firstPath,
                                            const char16_t* secondPath)
{
    CHttpRequest request = Request(Text(addressWithQuery), "POST");
    request.connectTimeoutMs = kUploadConnectMs;
    request.totalTimeoutMs = g_uploadTotalMs;
    request.files = {{"file1", Text(firstPath)}, {"file2", Text(secondPath)}};
    const CHttpReply reply = HttpPerform(request);
    Remember(reply);
    return Answer(reply);
}

// Signs in with a form post of user name and password to the sign-in address; with a request
// address as well, the reply of that request, posted with the same fields. A reply with a zero
// byte in it is none: its text would end there; nor is one that is not UTF-8.
KALVO_EXPORT const char16_t* HttpZAVGet(const char16_t* user, const char16_t* password,
                                        const char16_t* signInUrl, const char16_t* requestUrl)
{
    const std::string request = Text(requestUrl);
    if (request.empty())
        return TextAnswer(HttpPerform(SignedInPost(Text(signInUrl), user, password)));
    if (!SignedIn(HttpPerform(SignedInPost(Text(signInUrl), user, password))))
        return nullptr;
    return TextAnswer(HttpPerform(SignedInPost(request, user, password, kMaxHttpReplyBytes)));
}

// As HttpZAVGet, for a file: the request's reply bytes, one in each unit of the returned text.
KALVO_EXPORT const char16_t* HttpZAVGetBinary(const char16_t* user, const char16_t* password,
                                              const char16_t* signInUrl, const char16_t* requestUrl)
{
    CHttpReply signIn = HttpPerform(SignedInPost(Text(signInUrl), user, password));
    if (!SignedIn(signIn))
        return nullptr;
    const std::string request = Text(requestUrl);
    if (request.empty())
        return BinaryAnswer(signIn);
    const CHttpReply reply = HttpPerform(SignedInPost(request, user, password, kMaxHttpReplyBytes));
    LastFailure() = Utf8ToUtf16(HttpFailureReason(reply));
    return BinaryAnswer(reply);
}

// Why the last HttpZAVGet or HttpZAVGetBinary of this thread returned null, as one sentence for a
// message ("The server answered with status 403 (Forbidden)."); empty after a reply. The text
// stays the library's until the next call on the thread.
KALVO_EXPORT const char16_t* KalvoLastFailure()
{
    return LastFailure().c_str();
}

// How the last UploadTwoFiles of this thread ended, for a caller that got null and tells the
// user why: `*end` is 0 when a whole reply came (`*status` its code), 1 when the transfer broke off
// or ran out of time after it had begun (`*status` 0 when no status line came), 2 when nothing
// came back (not sent, refused unsent, or no answer within the bounds), 3 when nothing was sent
// because the server's certificate was refused. Returns the first kKeptReplyUnits of what arrived
// of a failed upload's reply (empty for none or for a success), or, after 3, why the certificate
// was refused as one sentence ("The server's certificate was refused: it has expired."); the text
// stays the library's until the next call on the thread.
KALVO_EXPORT const char16_t* KalvoLastUploadReply(int* status, int* end)
{
    const CLastReply& last = LastReply();
    if (status != nullptr)
        *status = last.status;
    if (end != nullptr)
        *end = last.end;
    return last.text.c_str();
}

// For tests that run their own servers: the certificate file trusted in place of the system's
// store (null or empty: the store), the short requests' bounds and the upload's total bound (0:
// the usual ones).
KALVO_EXPORT void KalvoSetTestHooks(const char16_t* trustFile, long connectMs, long totalMs,
                                    long uploadTotalMs)
{
    SetHttpExtraTrustFile(Text(trustFile));
    g_shortConnectMs = connectMs > 0 ? connectMs : kShortRequestConnectMs;
    g_shortTotalMs = totalMs > 0 ? totalMs : kShortRequestTotalMs;
    g_uploadTotalMs = uploadTotalMs > 0 ? uploadTotalMs : kUploadTotalMs;
}
