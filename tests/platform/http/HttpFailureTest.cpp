/*
 * Checks the sentences shown to a user when a request fails. HttpFailureReason turns a finished
 * CHttpReply into one sentence, or into an empty string for a good reply. It is tried first on
 * real handshakes with certificates made for the test, then on replies filled in by hand, which
 * reach cases a server could hardly produce on demand. MessageSafeText is tested by itself on raw
 * UTF-8 bytes; the hand-made replies show that error text from outside is cleaned in the same way
 * before it enters a sentence.
 */
#include "platform/http/HttpFailure.h"

#include "platform/http/HttpClient.h"
#include "support/FakeHttpServer.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

struct TempFolder {
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "certs-XXXXXX").string();
        // mkdtemp creates the folder and writes the name it chose over the X characters, so it
        // needs a writable string.
        path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// In seconds, the unit in which the certificates' start and end are given relative to now.
constexpr long kDay = 24 * 3600;

} // namespace

// Each way a certificate is refused is said in words of its own, and the server sees no request.
TEST(HttpFailure, ARefusedCertificateSaysWhy)
{
    // Declared before the servers so that it is destroyed after them, and the certificate files
    // last as long as they are needed.
    TempFolder folder;
    // Valid from two days ago until yesterday, with the right address, so the date is its only
    // fault.
    const CTestCertificate expired =
        MakeTestCertificate(folder.path + "/expired", "127.0.0.1", "IP:127.0.0.1", -2 * kDay, -kDay);
    const CTestCertificate other =
        MakeTestCertificate(folder.path + "/other", "other.example", "DNS:other.example", -kDay, kDay);
    const CTestCertificate self =
        MakeTestCertificate(folder.path + "/self", "127.0.0.1", "IP:127.0.0.1", -kDay, kDay);
    // Never served: as the trust file of the self-signed case it vouches for nothing that the
    // server shows.
    const CTestCertificate unrelated =
        MakeTestCertificate(folder.path + "/unrelated", "unrelated", "DNS:unrelated.example", -kDay, kDay);
    // In the first two cases the served certificate is also the trusted one, so that missing trust
    // cannot hide the reason being tested. The third differs in trust alone.
    const struct {
        const char* what;
        const CTestCertificate& served;
        const CTestCertificate& trusted;
        const char* reason;
    } cases[] = {
        {"expired", expired, expired, "The server's certificate was refused: it has expired."},
        {"another host", other, other,
         "The server's certificate was refused: it was issued for another server than 127.0.0.1."},
        {"self-signed", self, unrelated,
         "The server's certificate was refused: it is self-signed, and this computer does not trust it."},
    };
    for (const auto& c : cases) {
        CFakeHttpServer server(c.served.certFile, c.served.keyFile);
        server.AnswerNext(200, "should not be read");
        SetHttpExtraTrustFile(c.trusted.certFile);
        CHttpRequest request;
        request.url = server.BaseUrl() + "/p";
        request.method = "POST";
        request.body = "password=secret";
        request.requireHttps = true;
        const CHttpReply reply = HttpPerform(request);
        // Cleared right after the request, before the checks, so that one case's trust does not
        // reach the next.
        SetHttpExtraTrustFile({});
        EXPECT_EQ(reply.outcome, CHttpReply::Outcome::SendFailed) << c.what;
        EXPECT_EQ(HttpFailureReason(reply), c.reason) << c.what << ": " << reply.errorText;
        EXPECT_TRUE(server.Requests().empty()) << c.what;
    }
    // The same certificate, trusted and current, is taken.
    CFakeHttpServer server(self.certFile, self.keyFile);
    // The counterpart to the self-signed case: the same certificate now passes because it is its
    // own trust file, so its dates and address were not what was refused.
    server.AnswerNext(200, "fine");
    SetHttpExtraTrustFile(self.certFile);
    CHttpRequest request;
    request.url = server.BaseUrl() + "/p";
    const CHttpReply reply = HttpPerform(request);
    SetHttpExtraTrustFile({});
    EXPECT_EQ(reply.outcome, CHttpReply::Outcome::Ok) << reply.errorText;
    EXPECT_EQ(HttpFailureReason(reply), "");
}

TEST(HttpFailure, EachEndOfARequestHasItsSentence)
{
    using Outcome = CHttpReply::Outcome;
    // The defaults let a row name only what decides its sentence.
    auto reply = [](Outcome outcome, int status, bool timedOut = false, std::string body = {},
                    std::string errorText = {}) {
        CHttpReply r;
        r.outcome = outcome;
        r.status = status;
        r.timedOut = timedOut;
        r.body = std::move(body);
        r.errorText = std::move(errorText);
        return r;
    };
    // The rows show what takes precedence. A status picks the sentence only when the outcome is
    // Ok, and 299, having no known phrase, is given as a bare number. A time-out with status 0
    // reads the same whether sending or receiving failed, while one after status 200 counts as a
    // reply cut off.
    const struct {
        CHttpReply reply;
        const char* reason;
    } cases[] = {
        {reply(Outcome::Ok, 200, false, "<user/>"), ""},
        {reply(Outcome::Ok, 500), "The server answered with status 500 (Internal Server Error)."},
        {reply(Outcome::Ok, 403), "The server answered with status 403 (Forbidden)."},
        {reply(Outcome::Ok, 301), "The server answered with status 301 (Moved Permanently)."},
        {reply(Outcome::Ok, 299), "The server answered with status 299."},
        {reply(Outcome::ReceiveFailed, 200, false, "<us"), "The server's reply was cut off."},
        {reply(Outcome::ReceiveFailed, 200, true, "<us"),
         "The server's reply was cut off: it did not come whole in time."},
        {reply(Outcome::ReceiveFailed, 0, true), "The server did not answer."},
        {reply(Outcome::SendFailed, 0, true), "The server did not answer."},
        {reply(Outcome::TooLarge, 200, false, "xxx"), "The server's reply was too large."},
        {reply(Outcome::NotSecure, 0), "The address is not a secure (https) address: nothing was sent."},
        {reply(Outcome::SendFailed, 0, false, {}, "Failed to connect to 127.0.0.1 port 1"),
         "The server could not be reached (Failed to connect to 127.0.0.1 port 1)."},
        // Words from outside keep their order on the screen.
        {reply(Outcome::SendFailed, 0, false, {}, "name 'evil\xE2\x80\xAEtxt.exe' refused"),
         "The server could not be reached (name 'eviltxt.exe' refused)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpFailureReason(c.reply), c.reason) << c.reason;
}

TEST(HttpFailure, MessageSafeTextLeavesOutWhatReordersOrHidesText)
{
    // A line feed stays, but tab, carriage return and escape go, leaving the harmless "[0m"
    // behind. Hebrew letters stay, since only the invisible direction marks are dropped, and the
    // invalid byte FF becomes U+FFFD. The first U+202E literal is split because "b" is a hex digit
    // and would otherwise be read as part of the escape.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain text", "plain text"},
        {"two\nlines", "two\nlines"},
        {"a\xE2\x80\xAE"
         "b",
         "ab"},                                                       // U+202E
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD x", " x"}, // U+202A..U+202D
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9y", "y"},   // U+2066..U+2069
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9Cz", "z"},                   // U+200E, U+200F, U+061C
        {"tab\there\r\x1B[0m", "tabhere[0m"},
        {"\xC2\x85next", "next"}, // U+0085
        {"\xE7\x94\xB0\xE4\xB8\xAD \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
         "\xE7\x94\xB0\xE4\xB8\xAD \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageSafeText(c.text), c.expected) << c.text;
}
