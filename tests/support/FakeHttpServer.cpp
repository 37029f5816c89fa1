/*
 * A background thread accepts connections on a loopback socket and serves them one at a time,
 * while the test scripts answers and reads back requests from its own thread. The constructors
 * open the socket and prepare any TLS context before starting the thread, so the port and
 * certificate file are settled once construction ends. The script, its position and the recorded
 * requests are shared under one mutex. The waiting loops check the stop flag between short polls
 * or sleeps, and the destructor sets it, then joins before releasing what the thread uses.
 */
#include "support/FakeHttpServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <tuple>

namespace
{

// Passes the certificate as both issuer and subject, as self-signing requires. X509_add_ext stores
// a copy, so the extension is freed here.
void AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A self-signed certificate for 127.0.0.1, its key and certificate written as PEM.
SSL_CTX* MakeContext(const std::string& certFile)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::rand()) + 1);
    // Times are offsets in seconds from now: valid since an hour ago, for another 24 hours.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    // Clients check an IP address against the subject alternative name, so the common name alone
    // would not do.
    AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(cert, key, EVP_sha256());

    FILE* out = std::fopen(certFile.c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    // The context holds its own references to both, so dropping these leaves it usable.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ctx;
}

// Where a request ends: after the headers and Content-Length bytes of body; npos while incomplete.
size_t RequestEnd(const std::string& data)
{
    size_t head = data.find("\r\n\r\n");
    if (head == std::string::npos)
        return std::string::npos;
    size_t length = 0;
    // Header names are case-insensitive, so the search runs on a lower-cased copy of the head,
    // which also keeps body text from matching.
    std::string lower;
    for (size_t i = 0; i < head; ++i)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(data[i])));
    // The leading CR LF ties the match to a line start; 17 is the length of the searched text, and
    // strtoul skips the blank after it. Without the header, length stays 0.
    if (size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos)
        length = std::strtoul(lower.c_str() + at + 17, nullptr, 10);
    // For "POST / HTTP/1.1", then "Content-Length: 5" and the body "hello", head is 34 and the end
    // is 34 + 4 + 5 = 43.
    size_t end = head + 4 + length;
    return data.size() >= end ? end : std::string::npos;
}

// True once the client has closed the connection; waits up to 20 ms for a sign of it.
bool PeerGone(int fd, SSL* ssl)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0)
        return false;
    char buffer[512];
    const int n = ssl != nullptr ? SSL_read(ssl, buffer, sizeof buffer)
                                 : static_cast<int>(read(fd, buffer, sizeof buffer));
    // Zero is a close and a negative value an error; both count as gone. Bytes that do arrive are
    // discarded.
    return n <= 0;
}

} // namespace

std::string RequestHead(const std::string& raw)
{
    size_t head = raw.find("\r\n\r\n");
    return head == std::string::npos ? raw : raw.substr(0, head + 4);
}

std::string RequestBody(const std::string& raw)
{
    size_t head = raw.find("\r\n\r\n");
    return head == std::string::npos ? std::string() : raw.substr(head + 4);
}

CFakeHttpServer::CFakeHttpServer(bool tls) : m_tls(tls)
{
    Listen();
    if (m_tls) {
        std::string pattern = (std::filesystem::temp_directory_path() / "fakehttps-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's writable buffer.
        m_folder = mkdtemp(pattern.data());
        m_certFile = m_folder + "/server.pem";
        m_sslContext = MakeContext(m_certFile);
    }
    m_thread = std::thread([this] { Run(); });
}

// m_folder stays empty here, so the destructor deletes nothing and the PEM files remain the
// caller's.
CFakeHttpServer::CFakeHttpServer(const std::string& certFile, const std::string& keyFile)
    : m_tls(true), m_certFile(certFile)
{
    Listen();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_file(ctx, certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("fake server: cannot read " + certFile);
    m_sslContext = ctx;
    m_thread = std::thread([this] { Run(); });
}

void CFakeHttpServer::Listen()
{
    // A client that hangs up early must not end the test program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listen, 16) != 0)
        throw std::runtime_error("fake server: cannot listen");
    // Binding to port 0 lets the system pick a free port; getsockname tells which.
    socklen_t size = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
}

CFakeHttpServer::~CFakeHttpServer()
{
    m_stop = true;
    // The thread uses the socket and the TLS context, so it must have ended before either is
    // released.
    m_thread.join();
    close(m_listen);
    if (m_sslContext != nullptr)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_sslContext));
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}

void CFakeHttpServer::AnswerNext(Answer answer)
{
    AnswerNext(std::move(answer), {});
}

void CFakeHttpServer::AnswerNext(Answer answer, std::string headers)
{
    std::lock_guard lock(m_mutex);
    m_answers.emplace_back(std::move(answer), std::move(headers));
}

std::string CFakeHttpServer::BaseUrl() const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

std::vector<std::string> CFakeHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void CFakeHttpServer::Run()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        int fd = accept(m_listen, nullptr, nullptr);
        if (fd >= 0) {
            Serve(fd);
            close(fd);
        }
    }
}

void CFakeHttpServer::Serve(int fd)
{
    SSL* ssl = nullptr;
    if (m_tls) {
        ssl = SSL_new(static_cast<SSL_CTX*>(m_sslContext));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) { // a client that refuses the certificate ends here
            SSL_free(ssl);
            return;
        }
    }
    std::string data;
    size_t end = std::string::npos;
    char buffer[65536];
    while (!m_stop && (end = RequestEnd(data)) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        // Bytes already decrypted inside the SSL object don't show on the socket, so polling with
        // some pending could wait for data that is already here.
        if ((ssl == nullptr || SSL_pending(ssl) == 0) && poll(&p, 1, 50) <= 0)
            continue; // nothing yet
        int n = ssl != nullptr ? SSL_read(ssl, buffer, sizeof buffer)
                               : static_cast<int>(read(fd, buffer, sizeof buffer));
        if (n <= 0)
            break; // the peer closed
        data.append(buffer, static_cast<size_t>(n));
    }
    if (data.empty()) { // the client hung up without a request (it refused the certificate)
        if (ssl != nullptr)
            SSL_free(ssl);
        return;
    }
    Answer answer;
    std::string headers;
    {
        std::lock_guard lock(m_mutex);
        // A request cut short is recorded as far as it came; bytes beyond a complete one are
        // dropped.
        m_requests.push_back(end == std::string::npos ? data : data.substr(0, end));
        // Once the script is used up, the default answer stands: status 200 with an empty body.
        if (m_next < m_answers.size())
            std::tie(answer, headers) = m_answers[m_next++];
    }
    // Appended before the reply is built, so Content-Length counts the echoed bytes too.
    if (answer.echoRequestBody)
        answer.body += RequestBody(data);
    // This occupies the only serving thread, so later connections go unanswered until the server
    // stops.
    if (answer.silent) {
        while (!m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else if (!answer.closeBeforeStatus) {
        // With a 10-byte body and missingBytes 5, the header promises 15 and 10 are sent.
        std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " Fake\r\n" + headers +
                            "Content-Length: " + std::to_string(answer.body.size() + answer.missingBytes) +
                            "\r\nConnection: close\r\n\r\n" + answer.body;
        size_t sent = 0;
        // One write may take only part of the reply, so sending resumes at the offset reached; a
        // failure abandons the rest.
        while (sent < reply.size()) {
            int n = ssl != nullptr
                        ? SSL_write(ssl, reply.data() + sent, static_cast<int>(reply.size() - sent))
                        : static_cast<int>(write(fd, reply.data() + sent, reply.size() - sent));
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        bool held = answer.holdAfterBody;
        while (held && !m_stop)
            held = !PeerGone(fd, ssl);
    }
    if (ssl != nullptr) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
}
