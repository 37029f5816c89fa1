// One HTTP or HTTPS request over libcurl, for the database client and the upload library.
//
// Every request verifies the server's certificate chain and host name and is bounded by a connect
// time-out and a total time-out; neither can be switched off. Bodies and replies have no fixed
// buffers: a reply is kept whole up to kMaxHttpReplyBytes and refused beyond it. A proxy is taken
// from the usual environment variables (libcurl's own rule), as the desktop's proxy setting.
// Nothing here logs a request body or reply.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Largest reply kept (64 MiB): more is cut off and reported as TooLarge.
constexpr size_t kMaxHttpReplyBytes = 64u << 20;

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
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 60000;
};

struct CHttpReply {
    enum class Outcome {
        Ok,            // a reply came; `status` holds its code
        SendFailed,    // the request could not be sent (bad address, no connection, TLS refused)
        ReceiveFailed, // the transfer broke off or timed out after sending; `body` holds what came
        TooLarge,      // the reply exceeded kMaxHttpReplyBytes; `body` holds the first part
    };
    Outcome outcome = Outcome::SendFailed;
    int status = 0;
    std::string body;
    int errorCode = 0;     // libcurl's code, 0 when none
    std::string errorText; // libcurl's description of the error
};

CHttpReply HttpPerform(const CHttpRequest& request);

// A certificate file trusted in place of the system's store, for tests that run their own TLS
// server; empty (the default) trusts the system's store. Verification stays on either way.
void SetHttpExtraTrustFile(const std::string& caFile);
