/*
 * Turns a finished CHttpReply into one sentence for the user, or an empty string for a complete
 * reply of status 200. HttpFailureReason tests the most specific causes first and passes outside
 * text through MessageSafeText, which drops the characters HiddenInMessages names.
 */
#include "platform/http/HttpFailure.h"

#include "platform/Encoding.h"

namespace
{

// Standard reason phrases of the statuses a misconfigured server or proxy gives most.
const char* StatusPhrase(int status)
{
    switch (status) {
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return nullptr;
    }
}

} // namespace

bool HiddenInMessages(char32_t c)
{
    if (c == '\n')
        return false;
    // Covers the C0 controls, DEL and the C1 controls; tab and carriage return are among them and
    // are dropped too.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return true;
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::string MessageSafeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The loop has no step of its own: it counts on NextUtf8CodePoint to move i forward, after
    // invalid bytes too.
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        char32_t c = 0;
        if (!NextUtf8CodePoint(text, i, c))
            out += "\xEF\xBF\xBD";
        else if (!HiddenInMessages(c))
            out.append(text.substr(start, i - start));
    }
    return out;
}

bool NoAnswerInTime(const CHttpReply& reply)
{
    return reply.timedOut && reply.status == 0 && reply.body.empty();
}

std::string HttpFailureReason(const CHttpReply& reply)
{
    // The order matters: a certificate refusal and a time-out also carry SendFailed or
    // ReceiveFailed, and the switch below would give them its vaguer sentence.
    if (reply.outcome == CHttpReply::Outcome::NotSecure)
        return "The address is not a secure (https) address: nothing was sent.";
    if (!reply.certificateProblem.empty())
        return "The server's certificate was refused: " + MessageSafeText(reply.certificateProblem) + ".";
    if (NoAnswerInTime(reply))
        return "The server did not answer.";
    if (reply.timedOut)
        return "The server's reply was cut off: it did not come whole in time.";
    switch (reply.outcome) {
    case CHttpReply::Outcome::SendFailed:
        return "The server could not be reached (" + MessageSafeText(reply.errorText) + ").";
    case CHttpReply::Outcome::ReceiveFailed:
        return "The server's reply was cut off.";
    case CHttpReply::Outcome::TooLarge:
        return "The server's reply was too large.";
    // Ok leaves the switch here and is judged by its status.
    default:
        break;
    }
    if (reply.status == 200)
        return {};
    const char* phrase = StatusPhrase(reply.status);
    // 404 gives "The server answered with status 404 (Not Found)."; a status without a phrase,
    // such as 418, gives the number alone.
    return "The server answered with status " + std::to_string(reply.status) +
           (phrase != nullptr ? std::string(" (") + phrase + ")" : std::string()) + ".";
}
