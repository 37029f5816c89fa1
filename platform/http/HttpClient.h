// One HTTP or HTTPS request over libcurl, for the database client and the upload library.
//
// Every request verifies the server's certificate chain and host name and is bounded by a connect
// time-out and a total time-out; neither can be switched off. Bodies and replies have no fixed
// buffers: a reply is kept whole up to its request's bound and refused beyond it. A request that
// carries a password or personal data asks for HTTPS and is refused unsent at any other address.
// A proxy is taken from the usual environment variables (libcurl's own rule), as the desktop's
// proxy setting. Nothing here logs a request body or reply.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Largest reply kept (64 MiB): more is cut off and reported as TooLarge.
constexpr size_t kMaxHttpReplyBytes = 64u << 20;

// Bounds of a request the user waits for in front of a window (sign-ins, lists, status pages):
// a server that accepts and never answers ends the wait at the total. Uploads keep long ones.
constexpr long kShortRequestConnectMs = 15000;
constexpr long kShortRequestTotalMs = 30000;
constexpr long kUploadConnectMs = 15000;
// A sign-in's answer is a few items: more than 1 MiB of reply is no sign-in's answer.
constexpr size_t kSignInReplyBytes = 1u << 20;
constexpr long kUploadTotalMs = 300000;

struct CHttpFormFile {
    std::string fieldName;
    std::string path;
};

struct CHttpRequest {
    std::string url;
    // "GET" or "POST". A POST sends `body` as it is, or, when `files` is not empty, the files as
    // one multipart/form-data body.
    std::string method = "GET";
    std::string userAgent;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    std::vector<CHttpFormFile> files;
    long connectTimeoutMs = kShortRequestConnectMs;
    long totalTimeoutMs = kShortRequestTotalMs;
    size_t maxReplyBytes = kMaxHttpReplyBytes;
    // Passwords and personal data: anything but an https address is refused before a byte goes.
    bool requireHttps = false;
};

struct CHttpReply {
    enum class Outcome {
        Ok,            // a reply came; `status` holds its code
        SendFailed,    // the request could not be sent (bad address, no connection, TLS refused)
        ReceiveFailed, // the transfer broke off or timed out after sending; `body` holds what came
        TooLarge,      // the reply passed the request's bound (`body` holds the first part) or a
                       // header line libcurl's; `errorText` says the reply was too large
        NotSecure,     // nothing was sent: the request needs https and the address is not
    };
    Outcome outcome = Outcome::SendFailed;
    int status = 0;
    std::string body;
    int errorCode = 0;     // libcurl's code, 0 when none
    std::string errorText; // libcurl's description of the error
    bool timedOut = false; // the server did not answer within the request's bounds
    // Why the server's certificate was refused ("it has expired"), empty when it was not; the
    // outcome is then SendFailed.
    std::string certificateProblem;
};

CHttpReply HttpPerform(const CHttpRequest& request);

// True when the address's scheme is "https" (in any letter case).
bool IsHttpsUrl(std::string_view url);

// A certificate file trusted in place of the system's store, for tests that run their own TLS
// server; empty (the default) trusts the system's store. Verification stays on either way.
void SetHttpExtraTrustFile(const std::string& caFile);
