/*
 * Runs the partner sign-in, its list requests and its reply parser against two counterparts: a
 * scripted library that records its arguments and returns a set reply, and the upload library
 * talking to a local HTTP server. The client reads the stored partner address when it is built in
 * mode 2 and writes its base back, so a test has to store an address before it builds the client.
 * The fixture clears that address before and after each test. The checks cover what counts as a
 * confirmation, where a password may travel, and what reaches standard output or the user.
 */
#include "companion/ZAVGeophys.h"

#include "companion/PartnerSignInReply.h"

#include "foundation/helpers/Settings.h"
#include "platform/Encoding.h"
#include "platform/ProgramLibrary.h"
#include "platform/SettingsStore.h"
#include "platform/http/HttpClient.h"
#include "support/FakeHttpServer.h"
#include "support/KalvoTestHooks.h"
#include "support/ScriptedUserInteraction.h"
#include "support/StdoutTraceOn.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The address is deleted directly under this key, which has to be the one the registry helpers
// use; otherwise the clean-up would leave it in place.
const char* const kShared = "SOFTWARE\\Quellion Applications";

// The scripted stand-in library beside the test program.
struct ScriptedLibrary {
    using AnswerFn = void (*)(const char16_t*, int);
    using CountFn = int (*)();
    using ArgumentFn = const char16_t* (*)(int, int);

    // The results of the load and the lookups are kept unchecked, so a user of this type has to
    // assert on them before calling through the pointers. A name other than the default gives a
    // second library with its own replies and counts.
    explicit ScriptedLibrary(const char* name = "libScriptedKalvo.so") : handle(LoadProgramLibrary(name))
    {
        answer = reinterpret_cast<AnswerFn>(FindLibraryExport(handle, "ScriptedKalvoAnswer"));
        count = reinterpret_cast<CountFn>(FindLibraryExport(handle, "ScriptedKalvoCallCount"));
        argument = reinterpret_cast<ArgumentFn>(FindLibraryExport(handle, "ScriptedKalvoArgument"));
    }
    // The second argument picks the behaviour: 0 returns the text, 1 returns null, 2 throws.
    // Setting a reply also restarts the record of calls, so count() and Call(0) refer to what came
    // after it. The text goes over as a terminated string, so one with a zero byte inside would
    // end there.
    void Reply(const std::string& text) { answer(Utf8ToUtf16(text).c_str(), 0); }
    void ReplyNull() { answer(nullptr, 1); }
    void Throw() { answer(nullptr, 2); }
    // Index 0 is the name of the export that was called; 1 to 4 are its user, password, sign-in
    // address and request address.
    std::vector<std::string> Call(int i) const
    {
        std::vector<std::string> texts;
        for (int k = 0; k <= 4; ++k)
            texts.push_back(Utf16ToUtf8(argument(i, k)));
        return texts;
    }

    void* handle;
    AnswerFn answer = nullptr;
    CountFn count = nullptr;
    ArgumentFn argument = nullptr;
};

void ForgetPartnerAddress()
{
    CSettingsStore::Instance().DeleteValue(kShared, "ZAVDB_URL");
}

std::string StoredPartnerAddress()
{
    std::string text;
    GetAppRegistryString("ZAVDB_URL", text);
    return text;
}

// Each test gets a new fixture, but the settings store outlives it, which is why the address is
// cleared on both sides of a test.
class ZAVGeophys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test calls through a
        // null pointer.
        ASSERT_NE(library.handle, nullptr);
        ASSERT_NE(library.answer, nullptr);
        ForgetPartnerAddress();
    }
    void TearDown() override { ForgetPartnerAddress(); }
    // The library name is replaced after construction, so the client has the normal mode 2
    // addresses but its calls land in the scripted library.
    CZAVGeophys Client(const std::string& user = "ann", const std::string& password = "pw")
    {
        CZAVGeophys client(user, password, 2);
        client.m_library = "libScriptedKalvo.so";
        return client;
    }

    CScriptedUserInteraction ui;
    ScriptedLibrary library;
};

} // namespace

// Any mode other than 0 and 1 is treated as 2: modes 7 and -1 get the partner base, the same base
// plus "/geophys/api" for the API address, and ssl 0.
TEST_F(ZAVGeophys, ServerModesGiveTheirAddressesAndEveryConstructionStoresTheBase)
{
    const struct {
        int mode;
        const char* base;
        std::string api;
        int ssl;
    } cases[] = {
        {0, kZAVLocalServer, kZAVLocalServer, 0},
        {1, kZAVSuiteServer, kZAVLocalServer, 1},
        {2, kZAVPartnerServer, std::string(kZAVPartnerServer) + "/geophys/api", 0},
        {7, kZAVPartnerServer, std::string(kZAVPartnerServer) + "/geophys/api", 0},
        {-1, kZAVPartnerServer, std::string(kZAVPartnerServer) + "/geophys/api", 0},
    };
    for (const auto& c : cases) {
        // Each construction stores its base, so without this reset a partner mode would start from
        // the address the previous case left behind.
        SetAppRegistryString("ZAVDB_URL", "");
        CZAVGeophys client("u", "p", c.mode);
        EXPECT_EQ(client.m_baseUrl, c.base) << c.mode;
        EXPECT_EQ(client.m_apiUrl, c.api) << c.mode;
        EXPECT_EQ(client.m_ssl, c.ssl) << c.mode;
        EXPECT_EQ(client.m_currentOfficeCode, -1);
        EXPECT_EQ(StoredPartnerAddress(), c.base) << c.mode;
    }
    ForgetPartnerAddress();
    CZAVGeophys client;
    EXPECT_EQ(client.m_serverMode, 2);
    EXPECT_EQ(client.m_userName, "");
    EXPECT_EQ(client.m_currentOfficeCode, -1);
    EXPECT_EQ(client.m_currentFiscalYear, 0);
    // rfind with position 0 tests only the start of the text. The built-in address has to be
    // https, because the client sends no password to a plain one.
    EXPECT_EQ(std::string(kZAVPartnerServer).rfind("https://", 0), 0u);
    EXPECT_EQ(StoredPartnerAddress(), kZAVPartnerServer);
}

// The trailing slash is dropped before anything is appended, so the API address has no double
// slash, and the trimmed form is written back to the store.
TEST_F(ZAVGeophys, StoredPartnerAddressIsTheBaseOfModeTwo)
{
    SetAppRegistryString("ZAVDB_URL", "https://db.partner.test/zav/");
    CZAVGeophys client;
    EXPECT_EQ(client.m_baseUrl, "https://db.partner.test/zav");
    EXPECT_EQ(client.m_apiUrl, "https://db.partner.test/zav/geophys/api");
    EXPECT_EQ(StoredPartnerAddress(), "https://db.partner.test/zav");
}

TEST_F(ZAVGeophys, SignInConfirmsOnlyAWholeObjectWithOneTopLevelResultOne)
{
    // 100,000 nested arrays would exhaust the stack of a parser that recurses once for each level.
    // As an ignored value, this nesting must still leave a valid confirmation accepted.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct {
        std::string reply;
        bool expected;
    } cases[] = {
        {"{\"result\":\"1\"}", true},
        {"{\"result\":1}", true},
        {"{\"result\": 1}", true},
        {" \t{ \"result\" : \"1\" }\r\n", true},
        {"{\"result\":1,\"user\":\"x\"}", true},
        {"{\"result\":\"1\",\"user\":{\"id\":[1,2]},\"result2\":0}", true},
        {"{\"\\u0072esult\":\"\\u0031\"}", true},
        {"{\"result\":\"1\",\"nm\":\"\xE5\x8C\x97\xF0\x9F\x98\x80\"}", true},
        {"{\"result\":\"1\",\"deep\":" + deep + "}", true},
        // "result" anywhere among the object's own keys; nested ones do not count.
        {"{\"user\":\"ann\",\"result\":1}", true},
        {"{\"a\":{\"b\":2},\"result\":\"1\"}", true},
        {"{\"x\":0,\"result\":\"1\"}", true},
        {"{\"nm\":\"\xE5\x8C\x97\",\"result\":\"1\"}", true},
        {"{\"a\":[{\"result\":0}],\"result\":1,\"b\":{\"result\":\"0\"}}", true},
        {"{\"a\":{\"result\":\"1\"}}", false},
        {"{\"a\":[{\"result\":1}]}", false},
        {"{\"a\":{\"result\":\"1\"},\"result\":\"0\"}", false},
        // What a text search took for a confirmation.
        {"{\"noresult\":\"1\"}", false},
        {"{\"message\":\"result: 1\"}", false},
        {"{\"result\":\"\",\"x\":\"1\"}", false},
        {"{\"result\":1.5}", false},
        {"{\"result\":[1]}", false},
        {"[{\"result\":\"1\"}]", false},
        {"garbage{\"result\":\"1\"}", false},
        {"{\"error\":\"wrong password\"} {\"result\":\"1\"}", false},
        // Other values of "result".
        {"{\"result\":\"0\"}", false},
        {"{\"result\":\"01\"}", false},
        {"{\"result\":-1}", false},
        {"{\"result\":1.0}", false},
        {"{\"result\":1e0}", false},
        {"{\"result\":true}", false},
        {"{\"result\":null}", false},
        {"{\"result\":\" 1\"}", false},
        {"{\"result\":\"1 \"}", false},
        {"{\"result\":{\"value\":1}}", false},
        {"{\"result\":99999999999999999999}", false},
        {"{\"result\":\"\xF0\x9F\x98\x80\"}", false},
        {"{\"x\":0,\"result\":\"0\"}", false},
        // "result" twice, or in another case.
        {"{\"result\":\"1\",\"result\":\"0\"}", false},
        {"{\"result\":\"0\",\"result\":\"1\"}", false},
        {"{\"result\":\"1\",\"x\":2,\"result\":\"1\"}", false},
        {"{\"Result\":\"1\"}", false},
        {"{}", false},
        // Not one whole object.
        {"{\"result\":\"1\"}{\"result\":\"0\"}", false},
        {"{\"result\":\"1\"}x", false},
        {"{\"result\":\"1\"", false},
        {"{\"result\":\"1", false},
        {"{\"result\":1", false},
        {"{\"result\":\"1\",}", false},
        {"{\"result\":\"1\"/* c */}", false},
        {"{'result':'1'}", false},
        {"{result:1}", false},
        {"\"result\":\"1\"", false},
        {"\"1\"", false},
        {"1", false},
        {"", false},
        {"[" + deep + ",{\"result\":\"1\"}]", false},
        // A byte-order mark before the object.
        {"\xEF\xBB\xBF{\"result\":\"1\"}", false},
        {" \xEF\xBB\xBF{\"result\":\"1\"}", false},
    };
    for (const auto& c : cases) {
        // The message is cut to 80 bytes because the nested replies are over 200,000 bytes long.
        EXPECT_EQ(PartnerReplyConfirmsSignIn(c.reply), c.expected) << c.reply.substr(0, 80);
        // The same through the library's UTF-16 text, as the "Log in" button meets it.
        library.Reply(c.reply);
        CZAVGeophys client = Client();
        EXPECT_EQ(client.CheckPassword(), c.expected) << c.reply.substr(0, 80);
        // Text that arrived but does not confirm is Refused, which is kept apart from NoAnswer and
        // Failed.
        EXPECT_EQ(client.m_result, c.expected ? SignInResult::Accepted : SignInResult::Refused);
    }
    // A zero byte anywhere: the text would end there for a reader of the library's text.
    for (const std::string& reply :
         {std::string("{\"result\":\"1\"}\0junk", 19), std::string("{\"result\":\"1\"}\0", 15),
          std::string("{\"result\":\"1\"\0}", 15)})
        EXPECT_FALSE(PartnerReplyConfirmsSignIn(reply)) << reply.size();
    // A null reply means nothing came back, so it gives NoAnswer rather than Refused, and no
    // message is shown to the user.
    library.ReplyNull();
    CZAVGeophys client = Client();
    EXPECT_FALSE(client.CheckPassword());
    EXPECT_EQ(client.m_result, SignInResult::NoAnswer);
    EXPECT_TRUE(ui.Messages().empty());
}

// A zero byte or invalid UTF-8 makes the sign-in Failed with a reason, before the confirmation
// rule matters. A byte-order mark is valid UTF-8, so that reply gets through as text and is then
// Refused by the rule.
TEST_F(ZAVGeophys, SignInReplyWithAZeroByteBytesNotUtf8OrAByteOrderMarkFromAServerConfirmsNothing)
{
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    const char* const kZeroByte = "The server's reply is no text: it holds a zero byte.";
    const char* const kNotUtf8 = "The server's reply is no text: it is not UTF-8.";
    // The explicit lengths keep the zero byte in the string: 14 bytes of object, the zero and 4
    // bytes of "junk" make 19. Built from the literal alone, the string would stop at 14.
    const struct {
        std::string reply;
        SignInResult result;
        const char* failure;
    } cases[] = {
        {"{\"user\":\"ann\",\"result\":1}", SignInResult::Accepted, ""},
        {std::string("{\"result\":\"1\"}\0junk", 19), SignInResult::Failed, kZeroByte},
        {std::string("{\"result\":\"1\"}\0", 15), SignInResult::Failed, kZeroByte},
        {"\xEF\xBB\xBF{\"result\":\"1\"}", SignInResult::Refused, ""},
        // Bytes that are no UTF-8 inside a string: a stray byte, a surrogate's and an overlong form,
        // a sequence cut short. Read as replacement characters they would make a whole object.
        {"{\"result\":\"1\",\"nm\":\"\xFF\"}", SignInResult::Failed, kNotUtf8},
        {"{\"nm\":\"\xED\xA0\x80\",\"result\":1}", SignInResult::Failed, kNotUtf8},
        {"{\"result\":\"1\",\"nm\":\"\xC0\xAF\"}", SignInResult::Failed, kNotUtf8},
        {"{\"result\":\"1\",\"nm\":\"\xE6\x97\"}", SignInResult::Failed, kNotUtf8},
    };
    for (const auto& c : cases) {
        // The rule alone refuses them all.
        EXPECT_EQ(PartnerReplyConfirmsSignIn(c.reply), c.result == SignInResult::Accepted) << c.reply;
        // One answer is queued for each attempt; the request count after the loop shows that each
        // case reached the server once, with no retry.
        server.AnswerNext(200, c.reply);
        CZAVGeophys client("ann", "pw", 2);
        EXPECT_EQ(client.CheckPassword(), c.result == SignInResult::Accepted) << c.reply.size();
        EXPECT_EQ(client.m_result, c.result) << c.reply.size();
        EXPECT_EQ(client.m_failure, c.failure) << c.reply.size();
    }
    EXPECT_EQ(server.Requests().size(), std::size(cases));
}

TEST_F(ZAVGeophys, SignInReplyThatEchoesTheFormIsNeverTraced)
{
    // Tracing has to be on, or an output without the password would prove nothing.
    const StdoutTraceOn trace;
    // Through the scripted library and through the upload library with a server that sends the
    // form back: standard output holds the address, never the password or the form.
    library.Reply("{\"result\":\"0\",\"echo\":\"username=ann&password=s3cr%3At\"}");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Client("ann", "s3cr:t").CheckPassword());
    std::string out = testing::internal::GetCapturedStdout();
    // Comparing the whole output, rather than searching it, also rules out any other line taken
    // from the reply.
    EXPECT_EQ(out, std::string(kZAVPartnerServer) + "/geophys/api/password_check\n");

    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    // The opening text holds "result":"0", so the reply confirms nothing whatever the echoed form
    // adds.
    CFakeHttpServer::Answer echo{200, "{\"result\":\"0\",\"form\":\""};
    echo.echoRequestBody = true;
    server.AnswerNext(echo);
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("ann", "s3cr:t", 2);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(client.CheckPassword());
    out = testing::internal::GetCapturedStdout();
    // This shows that the form was really sent and echoed, so its absence from the output is not
    // due to a request that never left.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(out, server.BaseUrl() + "/geophys/api/password_check\n");
    // "s3cr" is common to the plain password "s3cr:t" and its form-encoded spelling "s3cr%3At", so
    // one search covers both.
    EXPECT_EQ(out.find("s3cr"), std::string::npos);
}

TEST_F(ZAVGeophys, SignInPassesUserPasswordAndUrlsInOrder)
{
    library.Reply("{\"result\":\"1\"}");
    ASSERT_TRUE(Client("an n\xE6\x97\xA5", "p:w").CheckPassword());
    ASSERT_EQ(library.count(), 1);
    // User and password reach the library unescaped; the form encoding happens behind this call.
    // The last argument is empty because a sign-in has no request to make after the password
    // check.
    EXPECT_EQ(library.Call(0),
              (std::vector<std::string>{"HttpZAVGet", "an n\xE6\x97\xA5", "p:w",
                                        std::string(kZAVPartnerServer) + "/geophys/api/password_check", ""}));
    // The local test server is plain http: its sign-in is refused before the library is called.
    library.Reply("{\"result\":\"1\"}");
    // Mode 1 is refused as well, because CheckPassword uses the API address, which is the local
    // server in both modes.
    for (int mode : {0, 1}) {
        CZAVGeophys local("u", "p", mode);
        local.m_library = "libScriptedKalvo.so";
        EXPECT_FALSE(local.CheckPassword());
        EXPECT_EQ(local.m_result, SignInResult::NotSecure);
        EXPECT_EQ(library.count(), 0);
    }
}

TEST_F(ZAVGeophys, EmptyUserNameAsksNoServer)
{
    library.Reply("{\"result\":\"1\"}");
    // The queued reply would confirm the sign-in, so a false result can only come from the check
    // on the user name, whatever the password is.
    for (const char* password : {"", "pw"}) {
        CZAVGeophys client = Client("", password);
        EXPECT_FALSE(client.CheckPassword());
        EXPECT_EQ(client.m_result, SignInResult::NoUserName);
    }
    EXPECT_EQ(library.count(), 0);

    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    server.AnswerNext(200, "{\"result\":\"1\"}");
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("", "pw", 2);
    EXPECT_FALSE(client.CheckPassword());
    EXPECT_EQ(client.m_result, SignInResult::NoUserName);
    // The same check has to hold before the network too: the server had a confirmation ready but
    // was sent no request.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ZAVGeophys, LibraryThatIsMissingLacksTheExportOrThrowsGivesFalse)
{
    const StdoutTraceOn trace;
    CZAVGeophys missing = Client();
    missing.m_library = "libKALVO_DLL_absent.so";
    EXPECT_FALSE(missing.CheckPassword());
    // A library that cannot be loaded is reported to the user by name. The list is cleared
    // afterwards so that the last check of this test covers only the two later failures.
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unable to load libKALVO_DLL_absent.so\n"});
    ui.Clear();

    // This library loads but has no "HttpZAVGet", so the client has to notice the failed lookup.
    // The count of 0 shows that it called nothing else instead.
    ScriptedLibrary withoutGet("libScriptedKalvoWithoutGet.so");
    ASSERT_NE(withoutGet.handle, nullptr);
    withoutGet.Reply("{\"result\":\"1\"}");
    CZAVGeophys noExport = Client();
    noExport.m_library = "libScriptedKalvoWithoutGet.so";
    EXPECT_FALSE(noExport.CheckPassword());
    EXPECT_EQ(withoutGet.count(), 0);

    // An exception from the library must not leave CheckPassword. It becomes false plus a line on
    // standard output, with no message to the user.
    library.Throw();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Client().CheckPassword());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unable to connect to the ZAV database\n"),
              std::string::npos);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ZAVGeophys, SignInEndToEndThroughTheUploadLibraryAndAServer)
{
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    server.AnswerNext(200, "{\"result\":\"1\"}");
    // The body confirms but the status is 403, so the second sign-in must fail: a body counts only
    // with status 200.
    server.AnswerNext(403, "{\"result\":\"1\"}");
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("a b", "p:w", 2);
    EXPECT_TRUE(client.CheckPassword());
    EXPECT_FALSE(client.CheckPassword());
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(RequestHead(server.Requests()[0]).rfind("POST /geophys/api/password_check HTTP/1.1\r\n", 0),
              0u);
    // In the form a space becomes "+" and a colon "%3A", so "a b" and "p:w" cannot be mistaken for
    // separators.
    EXPECT_EQ(RequestBody(server.Requests()[0]), "username=a+b&password=p%3Aw");
}

// A server that answers, but not to the password, or whose certificate is refused: the user is
// told what came, through the library's own words.
TEST_F(ZAVGeophys, AnAnswerOtherThanStatus200OrARefusedCertificateSaysWhatCame)
{
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    for (auto [status, reason] :
         {std::pair{403, "The server answered with status 403 (Forbidden)."},
          std::pair{500, "The server answered with status 500 (Internal Server Error)."}}) {
        // The confirming body makes sure that the status alone causes the failure and supplies the
        // reason.
        server.AnswerNext(status, "{\"result\":\"1\"}");
        CZAVGeophys client("ann", "pw", 2);
        EXPECT_FALSE(client.CheckPassword());
        EXPECT_EQ(client.m_result, SignInResult::Failed);
        EXPECT_EQ(SignInFailureReason(client.m_result, client.m_failure), reason);
    }

    const std::string folder = std::filesystem::path(server.CertificateFile()).parent_path().string();
    // The two offsets are in seconds from now: valid from two days ago until one day ago, so the
    // certificate has already expired.
    const CTestCertificate expired =
        MakeTestCertificate(folder + "/expired", "127.0.0.1", "IP:127.0.0.1", -2 * 24 * 3600, -24 * 3600);
    CFakeHttpServer stale(expired.certFile, expired.keyFile);
    // The expired certificate is made trusted, which leaves its expiry as the only ground for
    // refusal.
    CKalvoTestHooks trustStale(expired.certFile, 0, 0);
    SetAppRegistryString("ZAVDB_URL", stale.BaseUrl());
    CZAVGeophys client("ann", "pw", 2);
    EXPECT_FALSE(client.CheckPassword());
    EXPECT_EQ(client.m_failure, "The server's certificate was refused: it has expired.");
    // The certificate is refused before any request is sent, so the password never reaches this
    // server.
    EXPECT_TRUE(stale.Requests().empty());
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ZAVGeophys, PlainHttpPartnerAddressReceivesNothing)
{
    // Built without arguments, the server speaks plain http. Two confirmations are queued, one for
    // the client and one for the direct library call, so either would succeed if it were sent.
    CFakeHttpServer plain;
    plain.AnswerNext(200, "{\"result\":\"1\"}");
    plain.AnswerNext(200, "{\"result\":\"1\"}");
    SetAppRegistryString("ZAVDB_URL", plain.BaseUrl());
    CZAVGeophys client("ann", "pw", 2);
    EXPECT_FALSE(client.CheckPassword());
    EXPECT_EQ(client.m_result, SignInResult::NotSecure);

    // The library itself refuses to post a password to such an address.
    using GetFn = const char16_t* (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*);
    auto get =
        reinterpret_cast<GetFn>(FindLibraryExport(LoadProgramLibrary("libKALVO_DLL.so"), "HttpZAVGet"));
    ASSERT_NE(get, nullptr);
    // Calling the export directly goes round the client's own check and shows that the library has
    // one too.
    EXPECT_EQ(get(u"ann", u"pw", Utf8ToUtf16(plain.BaseUrl() + "/password_check").c_str(), u""), nullptr);
    EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(ZAVGeophys, SilentPartnerServerEndsAtTheShortBoundAsNoAnswer)
{
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 500, 800);
    ASSERT_TRUE(hooks.Ready());
    // The third field keeps the server silent after the request, so only the time limits given to
    // the hooks can end the call.
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("ann", "pw", 2);
    EXPECT_FALSE(client.CheckPassword());
    EXPECT_EQ(SignInFailureReason(client.m_result, client.m_failure), "The server did not answer.");
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ZAVGeophys, SignInReplyOfMegabytesIsNoSignIn)
{
    const StdoutTraceOn trace;
    // A whole confirmation past the bound, from a server: the upload library keeps none of it.
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    // 2u << 20 is 2,097,152 bytes of padding. The object is whole and would confirm, so its size
    // is the only reason to fail.
    server.AnswerNext(200, "{\"result\":\"1\",\"pad\":\"" + std::string(2u << 20, 'x') + "\"}");
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("ann", "pw", 2);
    EXPECT_FALSE(client.CheckPassword());
    EXPECT_EQ(client.m_result, SignInResult::Failed);
    EXPECT_EQ(client.m_failure, "The server's reply was too large.");

    // Through a library that hands the whole reply over: a confirmation of exactly the bound's
    // length counts, one unit more does not, and nothing of either is traced.
    const std::string head = "{\"result\":\"1\",\"pad\":\"", tail = "\"}";
    // The padding is the bound less the 21 bytes of head and the 2 of tail, so the text is exactly
    // kSignInReplyBytes long.
    const std::string within = head + std::string(kSignInReplyBytes - head.size() - tail.size(), 'x') + tail;
    // The second reply puts one more "x" behind the head, which keeps the object valid and makes
    // it one byte too long.
    for (const std::string& reply : {within, head + "x" + within.substr(head.size())}) {
        library.Reply(reply);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Client().CheckPassword(), reply.size() == kSignInReplyBytes) << reply.size();
        // The reply's padding alone would go past 200 bytes if it were traced, while the address
        // line stays below that.
        EXPECT_LT(testing::internal::GetCapturedStdout().size(), 200u);
    }
}

TEST_F(ZAVGeophys, ParseReplyTakesEachRecordsNamesInOrder)
{
    using Records = std::vector<CZAVRecord>;
    // For each name the parser takes the next quoted text behind it, or the first integer if there
    // is none or it is empty. The search goes on behind the name, not behind the value: with
    // "cd":3,"nm":"North", cd takes "nm", and nm is still found and takes "North". A name that is
    // not found is left out, so a, b, c on {"a":1,"c":2} give "c" and "2". A record may also span
    // two objects, as the proj_id case shows.
    const struct {
        std::string reply;
        const char* names[3];
        Records expected;
    } cases[] = {
        {"{\"result\":\"1\"}", {"result", "", ""}, {{"1"}}},
        // No quote follows: the first integer.
        {"{\"result\":1}", {"result", "", ""}, {{"1"}}},
        {"{\"result\": 1}", {"result", "", ""}, {{"1"}}},
        {"{\"result\":\"0\"}", {"result", "", ""}, {{"0"}}},
        {"{\"result\":\"01\"}", {"result", "", ""}, {{"01"}}},
        {"{\"result\":-1}", {"result", "", ""}, {{"-1"}}},
        // A bare number is taken only when no quote follows it in the rest of the reply.
        {"{\"result\":1,\"user\":\"x\"}", {"result", "", ""}, {{"user"}}},
        {"{\"result\":\"1\"}{\"result\":\"0\"}", {"result", "", ""}, {{"1"}, {"0"}}},
        {"[{\"cd\":3,\"nm\":\"North\"},{\"cd\":\"5\",\"nm\":\"\xE5\x8C\x97\"}]",
         {"cd", "nm", ""},
         {{"nm", "North"}, {"5", "\xE5\x8C\x97"}}},
        {"{\"proj_id\":7,\"x\":1}{\"proj_id\":8,\"survey_nm\":\"B\"}",
         {"proj_id", "survey_nm", ""},
         {{"x", "B"}}},
        {"{\"a\":1,\"c\":2}", {"a", "b", "c"}, {{"c", "2"}}},
        {"{\"a\":1}", {"a", "b", ""}, {{"1"}}},
        {"{\"k\":xyz}", {"k", "", ""}, {{"0"}}},
        {"{\"a\":\"\",\"n\":-4}", {"a", "", ""}, {{"-4"}}},
        {"no names here", {"q", "", ""}, {}},
        {"{\"a", {"a", "", ""}, {{"0"}}},
        {"{\"a\":1}", {"", "", ""}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZAVGeophys::ParseReply(c.reply, c.names[0], c.names[1], c.names[2]), c.expected)
            << c.reply;
}

TEST_F(ZAVGeophys, ParseReplyNeverKeepsMoreValueBytesThanTheReplyHas)
{
    // Every name before one long quoted text would take that text again for each of them.
    const std::string reply = std::string(200000, 'r') + "\"" + std::string(100000, 'v') + "\"";
    // The reply has 300,002 bytes and each "r" would take the same 100,000-byte text. Three
    // records hold 300,000 bytes; a fourth would pass the reply's length, so parsing stops there.
    const std::vector<CZAVRecord> records = CZAVGeophys::ParseReply(reply, "r", "", "");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][0], std::string(100000, 'v'));
    // Names far apart from their values, and no values at all, end as well.
    EXPECT_EQ(CZAVGeophys::ParseReply(std::string(300000, 'r'), "r", "", "").size(), 100000u);
}

TEST_F(ZAVGeophys, ParseReplyTracesNoValue)
{
    const StdoutTraceOn trace;
    testing::internal::CaptureStdout();
    CZAVGeophys::ParseReply("{\"cd\":\"s3cr3t\",\"nm\":777}", "cd", "nm", "");
    // The trace lists the three names in brackets, an unused one as "()". The exact comparison
    // proves that neither the quoted value nor the number is printed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(cd) (nm) ()\n");
}

TEST_F(ZAVGeophys, ListRequestsFormTheirUrlsAndFillTheLists)
{
    const std::string base = kZAVPartnerServer;
    library.Reply("[{\"geophys_id\":\"11\",\"site_name\":\"S\",\"file_name\":\"f.xml\"},"
                  "{\"geophys_id\":\"12\",\"site_name\":\"T\",\"file_name\":\"g.xml\"}]");
    CZAVGeophys client = Client();
    // The return value is the number of records, which the client also keeps in its list with the
    // id turned from text into a number.
    EXPECT_EQ(client.GetGeophysicsList(3), 2);
    ASSERT_EQ(client.m_geophysicalData.size(), 2u);
    EXPECT_EQ(client.m_geophysicalData[1].id, 12);
    EXPECT_EQ(client.m_geophysicalData[1].siteName, "T");
    EXPECT_EQ(client.m_geophysicalData[1].fileName, "g.xml");
    // List requests sign in at the base address, not at the "/geophys/api" one that CheckPassword
    // uses.
    EXPECT_EQ(library.Call(0), (std::vector<std::string>{"HttpZAVGet", "ann", "pw", base + "/password_check",
                                                         base + "/geophysics_list?proj_id=3"}));

    library.Reply("{\"cd\":\"4\",\"nm\":\"East\"}");
    EXPECT_EQ(client.GetOffices(), 1);
    EXPECT_EQ(client.m_offices[0].code, 4);
    EXPECT_EQ(client.m_offices[0].name, "East");
    EXPECT_EQ(library.Call(0)[4], base + "/get_tree_resources_office");

    // The later requests build their query from these two members, so they have to be set before
    // GetProjects is called.
    client.m_currentOfficeCode = 4;
    client.m_currentFiscalYear = 2024;
    library.Reply("{\"proj_id\":\"9\",\"survey_nm\":\"P\"}");
    EXPECT_EQ(client.GetProjects(), 1);
    EXPECT_EQ(client.m_projects[0].id, 9);
    EXPECT_EQ(client.m_projects[0].surveyName, "P");
    EXPECT_EQ(library.Call(0)[4], base + "/get_tree_resources_project?office_cd=4&fiscal_year=2024");

    library.Reply("{\"fiscal_year\":\"2023\"}{\"fiscal_year\":2024}");
    // The second year is a bare number and is read correctly because no quote follows it.
    EXPECT_EQ(client.GetFiscalYears(), 2);
    EXPECT_EQ(client.m_fiscalYears, (std::vector<int>{2023, 2024}));
    // The years are asked for by office alone; the current fiscal year is set here but does not
    // enter the query.
    EXPECT_EQ(library.Call(0)[4], base + "/get_tree_resources_fiscal_year?office_cd=4");

    library.Reply("{\"from\":\"100\",\"to\":\"199\"}");
    EXPECT_EQ(client.GetOrderNumbers(), (std::vector<CZAVRecord>{{"100", "199"}}));
    EXPECT_EQ(library.Call(0)[4], base + "/get_tree_resources_order_no?office_cd=4&fiscal_year=2024");

    library.Reply("PK\x03\x04");
    // File contents go through the binary export and come back unparsed.
    EXPECT_EQ(client.GetGeophysicsFile(12), "PK\x03\x04");
    EXPECT_EQ(library.Call(0)[0], "HttpZAVGetBinary");
    EXPECT_EQ(library.Call(0)[4], base + "/get_geophysics_file?geophys_id=12");

    library.Reply("x");
    // Register gives an empty text and makes no library call, although a reply is waiting.
    EXPECT_EQ(client.Register(12), "");
    EXPECT_EQ(library.count(), 0);

    library.ReplyNull();
    // Null and an exception both become an empty text, which holds no records, so a failed list
    // request looks like an empty list.
    EXPECT_EQ(client.RequestViaLibrary("geophysics_list", "proj_id=1", 0), "");
    EXPECT_EQ(client.GetOffices(), 0);
    library.Throw();
    EXPECT_EQ(client.RequestViaLibrary("geophysics_list", "proj_id=1", 0), "");
    EXPECT_TRUE(ui.Messages().empty());

    // The suite's server takes its requests as PHP pages, signed in at the base address.
    CZAVGeophys suite("u", "p", 1);
    suite.m_library = "libScriptedKalvo.so";
    library.Reply("");
    suite.RequestViaLibrary("get_tree_resources_office", "", 0);
    EXPECT_EQ(library.Call(0)[3], std::string(kZAVSuiteServer) + "/password_check.php");
    // With an empty query no "?" is added; otherwise the query follows the ".php" page name.
    EXPECT_EQ(library.Call(0)[4], std::string(kZAVSuiteServer) + "/get_tree_resources_office.php");
    suite.RequestViaLibrary("geophysics_list", "proj_id=1", 0);
    // This is call 1 because no new reply was set in between, so the record of calls goes on.
    EXPECT_EQ(library.Call(1)[4], std::string(kZAVSuiteServer) + "/geophysics_list.php?proj_id=1");
}

TEST_F(ZAVGeophys, RequestsCarryThePasswordOnlyToHttpsAddresses)
{
    // The local test server is plain http: nothing goes to the library.
    library.Reply("{\"cd\":\"4\",\"nm\":\"East\"}");
    CZAVGeophys local("u", "p", 0);
    local.m_library = "libScriptedKalvo.so";
    EXPECT_EQ(local.GetOffices(), 0);
    EXPECT_EQ(local.RequestViaLibrary("get_geophysics_file", "geophys_id=1", 1), "");
    EXPECT_EQ(library.count(), 0);

    CZAVGeophys client("ann", "pw", 2);
    CFakeHttpServer plain;
    plain.AnswerNext(200, "listed");
    // The base is replaced after construction, so the https check has to look at the address at
    // the time of the request.
    client.m_baseUrl = plain.BaseUrl();
    // A refused request gives the text "0", while an answer with an error status gives that status
    // as text, such as "404" below.
    EXPECT_EQ(client.request("get_list", "user=ann&password=pw"), "0");
    EXPECT_TRUE(plain.Requests().empty());

    CFakeHttpServer secure(true);
    // This request goes through the program's own HTTP client, so trust in the test certificate is
    // set there and not through the library's hooks. It is reset afterwards because the setting
    // outlives the test.
    SetHttpExtraTrustFile(secure.CertificateFile());
    secure.AnswerNext(200, "listed \xE5\x8C\x97");
    secure.AnswerNext(404, "none");
    client.m_baseUrl = secure.BaseUrl();
    EXPECT_EQ(client.request("get_list", "user=ann&password=pw"), "listed \xE5\x8C\x97");
    EXPECT_EQ(client.request("get_list", "user=ann&password=pw"), "404");
    SetHttpExtraTrustFile("");
    ASSERT_EQ(secure.Requests().size(), 2u);
    EXPECT_EQ(RequestHead(secure.Requests()[0]).rfind("POST /get_list.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(RequestHead(secure.Requests()[0]).find("User-Agent: HTTP Post Test App\r\n"),
              std::string::npos);
    EXPECT_EQ(RequestBody(secure.Requests()[0]), "user=ann&password=pw");
}

TEST_F(ZAVGeophys, ListAndFileRequestsThroughTheUploadLibraryAndAServer)
{
    const StdoutTraceOn trace;
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    // Each library call makes two requests, the sign-in and then the request itself. The four
    // answers therefore serve GetProjects with the first pair and GetGeophysicsFile with the
    // second.
    server.AnswerNext(200, "{\"result\":\"1\"}");
    server.AnswerNext(200, "[{\"proj_id\":\"9\",\"survey_nm\":\"\xE5\x8C\x97 site\"}]");
    server.AnswerNext(200, "{\"result\":\"1\"}");
    // The bytes FF and 80 are not valid UTF-8, so an unchanged result shows that the file route
    // skips the text check that sign-in replies go through.
    server.AnswerNext(200, std::string("PK\x03\x04\xFF\x80 end", 10));
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("ann", "s3cr:t", 2);
    client.m_currentOfficeCode = 2;
    client.m_currentFiscalYear = 2025;
    testing::internal::CaptureStdout();
    EXPECT_EQ(client.GetProjects(), 1);
    EXPECT_EQ(client.m_projects[0].surveyName, "\xE5\x8C\x97 site");
    EXPECT_EQ(client.GetGeophysicsFile(12), std::string("PK\x03\x04\xFF\x80 end", 10));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(server.Requests().size(), 4u);
    EXPECT_EQ(RequestHead(server.Requests()[0]).rfind("POST /password_check HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(RequestBody(server.Requests()[0]), "username=ann&password=s3cr%3At");
    // The query stays in the address of the POST, while the user name and password travel only in
    // the body of the sign-in before it.
    EXPECT_EQ(RequestHead(server.Requests()[1])
                  .rfind("POST /get_tree_resources_project?office_cd=2&fiscal_year=2025 HTTP/1.1\r\n", 0),
              0u);
    EXPECT_EQ(
        RequestHead(server.Requests()[3]).rfind("POST /get_geophysics_file?geophys_id=12 HTTP/1.1\r\n", 0),
        0u);
    // The trace holds the addresses, never the password or what the server answered.
    EXPECT_NE(out.find(server.BaseUrl() + "/get_tree_resources_project?office_cd=2&fiscal_year=2025\n"),
              std::string::npos);
    EXPECT_EQ(out.find("s3cr"), std::string::npos) << out;
    // "site" occurs in the survey name the server sent, so this search stands for the reply's
    // contents.
    EXPECT_EQ(out.find("site"), std::string::npos) << out;
}
