// A one-thread HTTP/1.1 server on 127.0.0.1 at an ephemeral port, for the tests of the HTTP
// layer and the database client. It answers each connection's one request from a script, in
// order, and records every request's raw bytes (request line, headers and body). With TLS it
// serves a self-signed certificate for 127.0.0.1 made when the server starts; CertificateFile()
// names it so a test can trust it explicitly.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CFakeHttpServer
{
public:
    struct Answer {
        int status = 200;
        std::string body;
        // Never answers: holds the connection until the server stops.
        bool silent = false;
        // A transfer that breaks after the body: Content-Length promises this many bytes more,
        // which never come; the server then closes, or, when `holdAfterBody`, holds the connection
        // until the client gives up on it (and serves the next one).
        size_t missingBytes = 0;
        bool holdAfterBody = false;
        // The body is followed by the request's own body, as a server that echoes its form.
        bool echoRequestBody = false;
        // Reads the request and closes without a byte of answer.
        bool closeBeforeStatus = false;
    };

    explicit CFakeHttpServer(bool tls = false);
    // TLS with a certificate and key the test made (PEM files); CertificateFile() names the first.
    CFakeHttpServer(const std::string& certFile, const std::string& keyFile);
    ~CFakeHttpServer();
    CFakeHttpServer(const CFakeHttpServer&) = delete;
    CFakeHttpServer& operator=(const CFakeHttpServer&) = delete;

    void AnswerNext(Answer answer);
    void AnswerNext(int status, std::string body) { AnswerNext(Answer{status, std::move(body), false}); }
    // With further header lines, each ending in CR LF, before Content-Length.
    void AnswerNext(Answer answer, std::string headers);

    // "http://127.0.0.1:port" or "https://127.0.0.1:port".
    std::string BaseUrl() const;
    const std::string& CertificateFile() const { return m_certFile; }
    // Raw requests in the order they arrived.
    std::vector<std::string> Requests() const;

private:
    void Listen();
    void Run();
    void Serve(int fd);

    bool m_tls;
    int m_listen = -1;
    int m_port = 0;
    std::string m_folder;
    std::string m_certFile;
    void* m_sslContext = nullptr;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::pair<Answer, std::string>> m_answers; // with their further header lines
    size_t m_next = 0;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// The header block of a raw request (request line included) and its body.
std::string RequestHead(const std::string& raw);
std::string RequestBody(const std::string& raw);
