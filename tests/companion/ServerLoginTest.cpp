/*
 * Signs in against a fake HTTPS server and checks what goes out, which replies count as a success
 * and how a failure is classed and worded. The fixture writes the server address to the profile
 * before a login object is built, because the object reads its addresses from there in its
 * constructor. CheckServerLogin then returns true or false and leaves the class of the outcome in
 * m_result, from which SignInFailureReason makes the text for the user. The fake server records
 * each request, so a test can also prove that nothing was sent.
 */
#include "companion/ServerLogin.h"

#include "companion/CompanionProfile.h"
#include "platform/http/HttpClient.h"
#include "support/FakeHttpServer.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace
{

const char* const kSendError = "Error in sending request. Check internet connection.";

// The error_code form keeps a profile that does not exist from throwing, so this can run before
// the first test has written one.
void ForgetProfile()
{
    std::error_code ec;
    std::filesystem::remove(CompanionProfilePath(), ec);
}

// A sign-in against the fake HTTPS server, whose certificate the HTTP layer trusts.
class ServerLogin : public ::testing::Test
{
protected:
    ServerLogin() : server(true) {}
    void SetUp() override
    {
        // The old profile has to go before the address is written, or a check address left by
        // another test would override it.
        ForgetProfile();
        WriteProfileStringValue("sQuellionServer", server.BaseUrl());
        SetHttpExtraTrustFile(server.CertificateFile());
    }
    void TearDown() override
    {
        SetHttpExtraTrustFile({});
        ForgetProfile();
    }
    // The time-outs are plain members that a test may change between this call and
    // CheckServerLogin; five seconds keeps a hanging case short.
    CServerLogin Login(const std::string& user, const std::string& password)
    {
        CServerLogin login;
        login.m_userName = user;
        login.m_password = password;
        login.m_totalTimeoutMs = 5000;
        return login;
    }
    std::string Port() const { return server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1); }

    CScriptedUserInteraction ui;
    CFakeHttpServer server;
};

} // namespace

TEST(ServerLoginAddresses, CheckUrlFollowsTheBaseUnlessTheProfileReplacesIt)
{
    ForgetProfile();
    {
        CServerLogin login;
        EXPECT_EQ(login.m_baseUrl, kDefaultSuiteServer);
        // Without a profile the check address is the base address with the page name appended.
        EXPECT_EQ(login.m_checkUrl, std::string(kDefaultSuiteServer) + "/password_check.php");
        EXPECT_EQ(login.m_userName, "");
        EXPECT_EQ(login.m_password, "");
    }
    WriteProfileStringValue("sQuellionServer", "https://suite.test");
    // A new object is built for each step because the addresses are fixed at construction; an
    // existing one would not see the changed profile.
    EXPECT_EQ(CServerLogin().m_checkUrl, "https://suite.test/password_check.php");
    WriteProfileStringValue("sPasswordURL", "https://elsewhere.test:8443/auth/check.cgi?x=1");
    CServerLogin login;
    EXPECT_EQ(login.m_baseUrl, "https://suite.test");
    // The profile's check address is used exactly as written, port and query included, while the
    // base address keeps its own value.
    EXPECT_EQ(login.m_checkUrl, "https://elsewhere.test:8443/auth/check.cgi?x=1");
    ForgetProfile();
}

TEST_F(ServerLogin, PostsTheEncodedFormWithItsOneHeader)
{
    server.AnswerNext(200, "<user><user_name>a b</user_name></user>");
    EXPECT_TRUE(Login("a b", "x:y&z").CheckServerLogin());
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    // The magic number is not known in advance, so the body is checked by pattern first and then
    // reused from the request itself to build the full text expected below.
    const std::string body = RequestBody(request);
    std::smatch magic;
    ASSERT_TRUE(
        std::regex_match(body, magic, std::regex("username=a\\+b&password=x%3Ay%26z&magic=([0-9]{1,5})")))
        << body;
    // Five digits would allow up to 99999, so the upper limit needs this check of its own.
    EXPECT_LE(std::stoi(magic[1]), 32767);
    EXPECT_EQ(request, "POST /password_check.php HTTP/1.1\r\nHost: 127.0.0.1:" + Port() +
                           "\r\nUser-Agent: HTTP Post Test App\r\nAccept: */*\r\n"
                           "Content-type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ServerLogin, AStatus200ReplyNamingTheUserAsAWordAndNotEchoingTheRequestSignsIn)
{
    // The name must stand as a whole word in the same case. "bobby" fails because letters follow,
    // and "user_bob" because an underscore counts as part of a word. Bytes beyond ASCII end a
    // word, so "bob" directly before them is still found.
    const struct {
        const char* user;
        // The rows refused as an echo have "password=" directly followed by the password, either
        // raw or encoded, with hex digits in upper or lower case. The same password after a space,
        // or in JSON quotes, does not count as an echo.
        const char* password;
        int status;
        const char* reply;
        bool expected;
    } cases[] = {
        {"bob", "pw", 200, "<user><user_id>5</user_id><user_name>bob</user_name></user>", true},
        // The form the servers were told about: the name anywhere in the reply.
        {"bob", "pw", 200, "<html>Welcome, bob!</html>", true},
        {"bob", "pw", 200, "bob", true},
        {"bob", "pw", 200, "bob\xE3\x81\x95\xE3\x82\x93", true},
        {"a.b@c", "pw", 200, "signed in: a.b@c.", true},
        {"bob", "pw", 200, "bob pwd", true},
        {"bob", "pw", 200, "<user><user_name>Bob</user_name></user>", false},
        {"Bob", "pw", 200, "<user><user_name>bob</user_name></user>", false},
        {"bob", "pw", 200, "bobby is signed in", false},
        {"bob", "pw", 200, "user_bob", false},
        {"bob", "pw", 200, "", false},
        // Replies that mirror the request sign nobody in, whatever the password.
        {"bob", "wrong", 200, "You sent: username=bob&password=wrong", false},
        {"bob", "p w:1", 200, "user bob password=p+w%3A1", false},
        {"bob", "p w:1", 200, "user bob password=p+w%3a1", false},
        {"bob", "p w:1", 200, "user bob password=p w:1", false},
        // The password itself is no echo: it may be the user name or any word of a real reply.
        {"bar_user", "bar_user", 200, "<user><user_name>bar_user</user_name></user>", true},
        {"bar_user", "user", 200, "<user><user_name>bar_user</user_name></user>", true},
        {"bar_user", "xml", 200, "<?xml version=\"1.0\"?><user><user_name>bar_user</user_name></user>", true},
        {"bar_user", "1", 200, "<user><user_id>1</user_id><user_name>bar_user</user_name></user>", true},
        {"bob", "p w:1", 200, "user bob password p w:1", true},
        // Values quoted in another form are the server's own text, not the request sent back.
        {"bob", "wrong", 200, "{\"username\":\"bob\",\"password\":\"wrong\"}", true},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        server.AnswerNext(c.status, c.reply);
        CServerLogin login = Login(c.user, c.password);
        EXPECT_EQ(login.CheckServerLogin(), c.expected) << c.user << " " << c.status << " " << c.reply;
        // With status 200 and a complete reply, a missing name or an echo gives Refused, which
        // other tests keep apart from Failed and NoAnswer.
        EXPECT_EQ(login.m_result, c.expected ? SignInResult::Accepted : SignInResult::Refused) << c.reply;
        ++sent;
    }
    // One request per row: a refused sign-in is not tried again.
    EXPECT_EQ(server.Requests().size(), sent);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ServerLogin, ServerThatNeverAnswersEndsAtTheBoundAsNoAnswer)
{
    // The third member set to true makes the server take the request and stay silent.
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    CServerLogin login = Login("bob", "pw");
    // The login's own bound ends the wait here, so it is cut to 700 ms to keep the test quick.
    login.m_totalTimeoutMs = 700;
    EXPECT_FALSE(login.CheckServerLogin());
    EXPECT_EQ(login.m_result, SignInResult::NoAnswer);
    EXPECT_EQ(SignInFailureReason(login.m_result), "The server did not answer.");
    EXPECT_TRUE(ui.Messages().empty());
}

// These are the values a new object starts with. The fixture's logins replace the total time-out,
// so only an untouched object can show them.
TEST(ServerLoginBounds, ShortRequestsWaitAtMostHalfAMinute)
{
    CServerLogin login;
    EXPECT_EQ(login.m_connectTimeoutMs, 15000);
    EXPECT_EQ(login.m_totalTimeoutMs, 30000);
}

TEST_F(ServerLogin, EmptyUserNameNeverSignsInAndSendsNothing)
{
    // The queued reply holds an empty user name, which an empty search text would match. The login
    // has to stop before sending, and it reports NoUserName.
    server.AnswerNext(200, "<user><user_name></user_name></user>");
    CServerLogin login = Login("", "pw");
    EXPECT_FALSE(login.CheckServerLogin());
    EXPECT_EQ(login.m_result, SignInResult::NoUserName);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ServerLogin, LongPasswordArrivesWhole)
{
    std::string password;
    std::string encoded;
    // Every third character is a colon, which grows to three characters when encoded: the password
    // starts ":bc" and its encoded form "%3Abc". The 2000 characters hold 667 colons, so the
    // encoded text is 3334 characters long.
    for (int i = 0; i < 2000; ++i) {
        password += i % 3 == 0 ? ':' : static_cast<char>('a' + i % 26);
        encoded += i % 3 == 0 ? "%3A" : std::string(1, static_cast<char>('a' + i % 26));
    }
    server.AnswerNext(200, "<user><user_name>bob</user_name></user>");
    EXPECT_TRUE(Login("bob", password).CheckServerLogin());
    const std::string body = RequestBody(server.Requests().at(0));
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test;
    // the magic number after it is left open.
    EXPECT_EQ(body.rfind("username=bob&password=" + encoded + "&magic=", 0), 0u);
}

TEST_F(ServerLogin, ProfileCheckUrlReplacesTheWholeAddress)
{
    // The base address cannot be reached, so a successful sign-in proves that the profile's check
    // address was used instead.
    WriteProfileStringValue("sQuellionServer", "https://unused.invalid");
    WriteProfileStringValue("sPasswordURL", server.BaseUrl() + "/auth/check.cgi");
    server.AnswerNext(200, "<user><user_name>bob</user_name></user>");
    EXPECT_TRUE(Login("bob", "pw").CheckServerLogin());
    EXPECT_EQ(RequestHead(server.Requests().at(0)).rfind("POST /auth/check.cgi HTTP/1.1\r\n", 0), 0u);
}

TEST_F(ServerLogin, PlainHttpCheckUrlIsRefusedUnsent)
{
    // This server would accept the sign-in if asked, so its empty request list below shows that
    // the password stayed here.
    CFakeHttpServer plain;
    plain.AnswerNext(200, "<user><user_name>bob</user_name></user>");
    WriteProfileStringValue("sPasswordURL", plain.BaseUrl() + "/password_check.php");
    CServerLogin login = Login("bob", "pw");
    EXPECT_FALSE(login.CheckServerLogin());
    EXPECT_EQ(login.m_result, SignInResult::NotSecure);
    // The scheme in capitals is refused as well. An actual attempt on port 1 would put the
    // connection error in the messages, which must stay empty.
    WriteProfileStringValue("sPasswordURL", "HTTP://127.0.0.1:1/password_check.php");
    EXPECT_FALSE(Login("bob", "pw").CheckServerLogin());
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ServerLogin, UntrustedCertificateNeverSeesThePasswordAndIsSaidSo)
{
    // Another certificate is trusted, not the server's own.
    const std::string folder = std::filesystem::path(server.CertificateFile()).parent_path().string();
    SetHttpExtraTrustFile(
        MakeTestCertificate(folder + "/other", "other", "DNS:other.example", -3600, 3600).certFile);
    server.AnswerNext(200, "<user><user_name>bob</user_name></user>");
    CServerLogin login = Login("bob", "pw");
    EXPECT_FALSE(login.CheckServerLogin());
    // The connection is given up during the TLS handshake, before any part of the request is sent.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(login.m_result, SignInResult::Failed);
    // For Failed the reason depends on the transfer's details, so m_failure has to be passed along
    // with the result.
    EXPECT_EQ(
        SignInFailureReason(login.m_result, login.m_failure),
        "The server's certificate was refused: it is self-signed, and this computer does not trust it.");
    EXPECT_TRUE(ui.Messages().empty());
}

// A server that answers, but not to the password, is no wrong password: the user is told what
// it answered.
TEST_F(ServerLogin, AnAnswerOtherThanStatus200SaysWhatCame)
{
    // The two cut-off rows already contain the user's name, yet they fail: a reply that did not
    // arrive whole is not searched for a sign-in.
    const struct {
        CFakeHttpServer::Answer answer;
        const char* reason;
    } cases[] = {
        {{500, "<user><user_name>bob</user_name></user>"},
         "The server answered with status 500 (Internal Server Error)."},
        {{403, "Forbidden"}, "The server answered with status 403 (Forbidden)."},
        {{301, ""}, "The server answered with status 301 (Moved Permanently)."},
        {{200, "<user><user_name>bob</user_name>", false, 100}, "The server's reply was cut off."},
        // Stopped by the time-out after the first part came: no silent server.
        {{200, "<user><user_name>bob</user_name>", false, 100, true},
         "The server's reply was cut off: it did not come whole in time."},
    };
    for (const auto& c : cases) {
        // Only the redirect row gets a Location header, to tempt the client into following it with
        // the password.
        server.AnswerNext(c.answer, c.answer.status == 301 ? "Location: https://elsewhere.test/\r\n" : "");
        CServerLogin login = Login("bob", "pw");
        // The last row runs until this bound; the others end as soon as their answer has come.
        login.m_totalTimeoutMs = 1500;
        EXPECT_FALSE(login.CheckServerLogin());
        EXPECT_EQ(login.m_result, SignInResult::Failed) << c.reason;
        EXPECT_EQ(SignInFailureReason(login.m_result, login.m_failure), c.reason);
    }
    // One request per row: neither the redirect nor a broken reply leads to a second one.
    EXPECT_EQ(server.Requests().size(), std::size(cases));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ServerLogin, UnreachableServerSaysSo)
{
    WriteProfileStringValue("sPasswordURL", "https://127.0.0.1:1/password_check.php");
    EXPECT_FALSE(Login("bob", "pw").CheckServerLogin());
    // A failed connection is the case where the sign-in itself tells the user. Time-outs, refusals
    // and bad answers leave the message list empty.
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kSendError});
}

TEST_F(ServerLogin, ServerThatDoesNotAnswerEndsAtTheTimeOutQuietly)
{
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    CServerLogin login = Login("bob", "pw");
    // A time-out goes without a message box, unlike the failed connection in the test above,
    // although both return false.
    login.m_totalTimeoutMs = 300;
    EXPECT_FALSE(login.CheckServerLogin());
    EXPECT_TRUE(ui.Messages().empty());
}
