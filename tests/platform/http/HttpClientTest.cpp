/*
 * Sends requests through HttpPerform to a fake server on the local machine and checks both ends:
 * the reply handed back and the raw requests the server recorded. A test queues its answer with
 * AnswerNext before it sends, since HttpPerform returns only when the exchange has ended. Outcome
 * tells how the transfer went and status what the server said, so an error status still counts as
 * Ok. Tests over https depend on an extra trust file that is set apart from the request and has to
 * be cleared again afterwards.
 */
#include "platform/http/HttpClient.h"

#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

// Gives the common form request: 5 s to connect and 20 s in total, so a hanging transfer fails the
// test instead of blocking it. Tests of the time-out shorten the total themselves. The body is
// sent as given, so callers escape it first.
CHttpRequest FormPost(const std::string& url, std::string body)
{
    CHttpRequest r;
    r.url = url;
    r.method = "POST";
    r.userAgent = "HTTP Post Test App";
    r.headers = {"Content-type: application/x-www-form-urlencoded"};
    r.body = std::move(body);
    r.connectTimeoutMs = 5000;
    r.totalTimeoutMs = 20000;
    return r;
}

// Restores the system's trust store after a test that trusted its own server.
struct TrustFile {
    // The setting outlasts a single request, so the destructor clears it even when an ASSERT
    // leaves the test early. Left in place, it could make a later test accept a certificate that
    // it expects to be refused.
    explicit TrustFile(const std::string& file) { SetHttpExtraTrustFile(file); }
    ~TrustFile() { SetHttpExtraTrustFile({}); }
};

} // namespace

TEST(HttpPerform, FormPostArrivesWithExactRequestLineHeadersAndBody)
{
    CFakeHttpServer server;
    server.AnswerNext(200, "<users></users>");
    // The last colon stands before the port; the first one belongs to the scheme.
    const std::string port = server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1);
    CHttpReply reply =
        HttpPerform(FormPost(server.BaseUrl() + "/db/get_users.php", "almighty=0&username=a%26b"));
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::Ok);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "<users></users>");
    ASSERT_EQ(server.Requests().size(), 1u);
    // Compared byte for byte, so an added, missing or reordered header fails too. The length is 10
    // + 1 + 14 = 25 for the two fields and the ampersand, and "%26" arrives as it was given, not
    // escaped again.
    EXPECT_EQ(server.Requests()[0], "POST /db/get_users.php HTTP/1.1\r\n"
                                    "Host: 127.0.0.1:" +
                                        port +
                                        "\r\n"
                                        "User-Agent: HTTP Post Test App\r\n"
                                        "Accept: */*\r\n"
                                        "Content-type: application/x-www-form-urlencoded\r\n"
                                        "Content-Length: 25\r\n"
                                        "\r\n"
                                        "almighty=0&username=a%26b");
}

TEST(HttpPerform, LongBodyAndLongReplyTravelWhole)
{
    CFakeHttpServer server;
    std::string longReply(5'000'000, 'r');
    // A different last byte makes the comparison notice an end that was lost or overwritten.
    longReply.back() = 'E';
    server.AnswerNext(200, longReply);
    std::string longBody = "username=" + std::string(200'000, 'u') + "&password=p";
    CHttpReply reply = HttpPerform(FormPost(server.BaseUrl() + "/x", longBody));
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::Ok);
    EXPECT_EQ(reply.body, longReply);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(RequestBody(server.Requests()[0]), longBody);
}

TEST(HttpPerform, StatusOtherThan200IsReportedWithItsBody)
{
    CFakeHttpServer server;
    server.AnswerNext(404, "gone");
    CHttpReply reply = HttpPerform(FormPost(server.BaseUrl() + "/x", "a=1"));
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::Ok);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, "gone");
}

TEST(HttpPerform, ServerThatNeverAnswersEndsAtTheTotalTimeOut)
{
    CFakeHttpServer server;
    // The last member makes the server take the request and stay silent, so the total time-out is
    // what ends the call.
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    CHttpRequest request = FormPost(server.BaseUrl() + "/x", "a=1");
    request.totalTimeoutMs = 300;
    CHttpReply reply = HttpPerform(request);
    // The request had gone out, so the failure belongs to receiving, and the status stays 0
    // because no status line came.
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::ReceiveFailed);
    EXPECT_EQ(reply.status, 0);
    EXPECT_FALSE(reply.errorText.empty());
}

TEST(HttpPerform, RequestThatNeedsHttpsSendsNothingToAnotherScheme)
{
    CFakeHttpServer plain;
    plain.AnswerNext(200, "read");
    // Only the first address leads to the running server. The others cover a scheme in capitals,
    // another protocol and an empty address, which must all be refused by the scheme alone.
    for (const std::string& url :
         std::vector<std::string>{plain.BaseUrl() + "/x", "HTTP://127.0.0.1:1/x", "ftp://127.0.0.1/x", ""}) {
        CHttpRequest request = FormPost(url, "password=secret");
        request.requireHttps = true;
        CHttpReply reply = HttpPerform(request);
        EXPECT_EQ(reply.outcome, CHttpReply::Outcome::NotSecure) << url;
        EXPECT_TRUE(reply.body.empty());
    }
    // Checked after the loop: the refusal has to come before the password leaves, not after a
    // reply.
    EXPECT_TRUE(plain.Requests().empty());
    const struct {
        const char* url;
        bool https;
    } schemes[] = {{"https://a", true}, {"HTTPS://a", true},   {"hTtPs://", true}, {"http://a", false},
                   {"https:/a", false}, {" https://a", false}, {"", false}};
    for (const auto& c : schemes)
        EXPECT_EQ(IsHttpsUrl(c.url), c.https) << c.url;
}

TEST(HttpPerform, SilentServerIsToldApartFromABrokenTransfer)
{
    CFakeHttpServer server;
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    CHttpRequest request = FormPost(server.BaseUrl() + "/x", "a=1");
    request.totalTimeoutMs = 300;
    EXPECT_TRUE(HttpPerform(request).timedOut);
    // Nothing is expected to listen on port 1, so the connection is refused at once, well within
    // the limits, and must not count as a time-out.
    CHttpRequest closed = FormPost("http://127.0.0.1:1/x", "a=1");
    CHttpReply refused = HttpPerform(closed);
    EXPECT_EQ(refused.outcome, CHttpReply::Outcome::SendFailed);
    EXPECT_FALSE(refused.timedOut);
}

TEST(HttpPerform, ReplyBeyondTheRequestsBoundIsCutAndTooLarge)
{
    CFakeHttpServer server;
    server.AnswerNext(200, std::string(300000, 'r'));
    CHttpRequest request = FormPost(server.BaseUrl() + "/x", "a=1");
    request.maxReplyBytes = 1000;
    CHttpReply reply = HttpPerform(request);
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::TooLarge);
    // The first 1000 of the 300000 bytes are kept, so a caller has to look at the outcome before
    // using the body.
    EXPECT_EQ(reply.body.size(), 1000u);
    EXPECT_EQ(reply.errorText, "the server's reply was too large");
    // A fresh request is looked at here because FormPost replaces both defaults.
    EXPECT_EQ(CHttpRequest().connectTimeoutMs, 15000);
    EXPECT_EQ(CHttpRequest().totalTimeoutMs, 30000);
}

TEST(HttpPerform, AHeaderLineTooLongToHoldIsAReplyTooLargeNotAShortageOfMemory)
{
    // libcurl holds a header line of up to 100 KiB; a server may send megabytes without an end.
    for (const size_t length : {size_t(300'000), size_t(8'000'000)}) {
        // Both lengths exceed the 102400 bytes of the limit, one by about three times and one by
        // far.
        SCOPED_TRACE(length);
        CFakeHttpServer server;
        // The extra header text carries its own line end; the short body "ok" shows that the
        // header alone makes the reply too large.
        server.AnswerNext(CFakeHttpServer::Answer{200, "ok", false},
                          "X-Long: " + std::string(length, 'h') + "\r\n");
        CHttpReply reply = HttpPerform(FormPost(server.BaseUrl() + "/x", "a=1"));
        EXPECT_EQ(reply.outcome, CHttpReply::Outcome::TooLarge);
        EXPECT_EQ(reply.errorText, "the server's reply was too large");
        EXPECT_TRUE(reply.body.empty());
    }
}

TEST(HttpPerform, NoServerAtTheAddressIsASendFailure)
{
    // Declared outside the inner block because the port is used once the server there has been
    // destroyed and no longer listens.
    int port = 0;
    {
        CFakeHttpServer server; // takes a free port, then gives it back
        port = std::stoi(server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1));
    }
    CHttpReply reply = HttpPerform(FormPost("http://127.0.0.1:" + std::to_string(port) + "/x", "a=1"));
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::SendFailed);
}

TEST(HttpPerform, HttpsWithTheTrustedTestCertificate)
{
    CFakeHttpServer server(true);
    server.AnswerNext(200, "secure");
    // Has to be set before the request, as the certificate is checked during the handshake.
    TrustFile trust(server.CertificateFile());
    CHttpReply reply = HttpPerform(FormPost(server.BaseUrl() + "/p", "a=1"));
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::Ok) << reply.errorText;
    EXPECT_EQ(reply.body, "secure");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(RequestBody(server.Requests()[0]), "a=1");
}

TEST(HttpPerform, HttpsServerWithACertificateNotTrustedIsRefusedBeforeAnyRequest)
{
    // No TrustFile here: the server's own certificate is unknown, so the handshake fails and the
    // password is never sent.
    CFakeHttpServer server(true);
    server.AnswerNext(200, "should not be read");
    CHttpReply reply = HttpPerform(FormPost(server.BaseUrl() + "/p", "password=secret"));
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::SendFailed);
    EXPECT_EQ(reply.body, "");
    EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpPerform, HttpsCertificateForAnotherHostIsRefused)
{
    // The certificate names 127.0.0.1; reaching the same server as "localhost" must fail the host check.
    CFakeHttpServer server(true);
    // The certificate is trusted, which leaves the host name as the only ground for refusal.
    TrustFile trust(server.CertificateFile());
    std::string url = server.BaseUrl();
    url.replace(url.find("127.0.0.1"), 9, "localhost");
    CHttpRequest request = FormPost(url + "/p", "a=1");
    CHttpReply reply = HttpPerform(request);
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::SendFailed);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpPerform, TwoFilesGoAsOneMultipartPost)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("http-mp-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The length is given because the text holds a zero byte, at which a plain literal would end
    // after "MD3".
    std::ofstream(folder / "a.md3", std::ios::binary) << std::string("MD3\0\1", 5);
    std::ofstream(folder / "h.xml", std::ios::binary) << "<site/>";
    CFakeHttpServer server;
    server.AnswerNext(200, "ok");
    CHttpRequest request;
    request.url = server.BaseUrl() + "/up.php?x=1";
    request.method = "POST";
    // Each pair is a form field name and a path. Only the last part of the path is sent as the
    // filename, and the type follows the extension: ".xml" has its own, while ".md3" falls back to
    // application/octet-stream.
    request.files = {{"file1", (folder / "a.md3").string()}, {"file2", (folder / "h.xml").string()}};
    CHttpReply reply = HttpPerform(request);
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::Ok);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string raw = server.Requests()[0];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(raw.rfind("POST /up.php?x=1 HTTP/1.1\r\n", 0), 0u);
    const std::string head = RequestHead(raw);
    size_t at = head.find("Content-Type: multipart/form-data; boundary=");
    ASSERT_NE(at, std::string::npos);
    // 44 is the length of the text searched for, so the boundary runs from there to the line end.
    // It has to be read from the header because the test does not choose it.
    std::string boundary = head.substr(at + 44, head.find("\r\n", at) - at - 44);
    // Each part opens with "--" and the boundary, and the closing one has "--" behind it as well.
    // The file bytes must come through unchanged, the zero byte included.
    EXPECT_EQ(RequestBody(raw), "--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"file1\"; filename=\"a.md3\"\r\n"
                                    "Content-Type: application/octet-stream\r\n\r\n" +
                                    std::string("MD3\0\1", 5) + "\r\n--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"file2\"; filename=\"h.xml\"\r\n"
                                    "Content-Type: application/xml\r\n\r\n"
                                    "<site/>\r\n--" +
                                    boundary + "--\r\n");
    std::filesystem::remove_all(folder);
}

TEST(HttpPerform, OnlyHttpAndHttpsAreSpoken)
{
    CHttpRequest request;
    request.url = "file:///etc/passwd";
    CHttpReply reply = HttpPerform(request);
    // The request does not ask for https, so the refusal comes as SendFailed and not as NotSecure;
    // the empty body shows that no file was read.
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::SendFailed);
    EXPECT_EQ(reply.body, "");
}
