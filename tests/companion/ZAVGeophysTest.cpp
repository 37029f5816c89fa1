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

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const char* const kShared = "SOFTWARE\\Quellion Applications";

// The scripted stand-in library beside the test program.
struct ScriptedLibrary {
    using AnswerFn = void (*)(const char16_t*, int);
    using CountFn = int (*)();
    using ArgumentFn = const char16_t* (*)(int, int);

    explicit ScriptedLibrary(const char* name = "libScriptedKalvo.so") : handle(LoadProgramLibrary(name))
    {
        answer = reinterpret_cast<AnswerFn>(FindLibraryExport(handle, "ScriptedKalvoAnswer"));
        count = reinterpret_cast<CountFn>(FindLibraryExport(handle, "ScriptedKalvoCallCount"));
        argument = reinterpret_cast<ArgumentFn>(FindLibraryExport(handle, "ScriptedKalvoArgument"));
    }
    void Reply(const std::string& text) { answer(Utf8ToUtf16(text).c_str(), 0); }
    void ReplyNull() { answer(nullptr, 1); }
    void Throw() { answer(nullptr, 2); }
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

class ZAVGeophys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(library.handle, nullptr);
        ASSERT_NE(library.answer, nullptr);
        ForgetPartnerAddress();
    }
    void TearDown() override { ForgetPartnerAddress(); }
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

TEST_F(ZAVGeophys, ServerModesGiveTheirAddressesAndEveryConstructionStoresTheBase)
{
    const struct {
        int mode;
        const char* base;
        std::string api;
    } cases[] = {
        {0, kZAVLocalServer, kZAVLocalServer},
        {1, kZAVSuiteServer, kZAVLocalServer},
        {2, kZAVPartnerServer, std::string(kZAVPartnerServer) + "/geophys/api"},
        {7, kZAVPartnerServer, std::string(kZAVPartnerServer) + "/geophys/api"},
        {-1, kZAVPartnerServer, std::string(kZAVPartnerServer) + "/geophys/api"},
    };
    for (const auto& c : cases) {
        SetAppRegistryString("ZAVDB_URL", "");
        CZAVGeophys client("u", "p", c.mode);
        EXPECT_EQ(client.m_baseUrl, c.base) << c.mode;
        EXPECT_EQ(client.m_apiUrl, c.api) << c.mode;
        EXPECT_EQ(StoredPartnerAddress(), c.base) << c.mode;
    }
    ForgetPartnerAddress();
    CZAVGeophys client;
    EXPECT_EQ(client.m_serverMode, 2);
    EXPECT_EQ(client.m_userName, "");
    EXPECT_EQ(std::string(kZAVPartnerServer).rfind("https://", 0), 0u);
    EXPECT_EQ(StoredPartnerAddress(), kZAVPartnerServer);
}

TEST_F(ZAVGeophys, StoredPartnerAddressIsTheBaseOfModeTwo)
{
    SetAppRegistryString("ZAVDB_URL", "https://db.partner.test/zav/");
    CZAVGeophys client;
    EXPECT_EQ(client.m_baseUrl, "https://db.partner.test/zav");
    EXPECT_EQ(client.m_apiUrl, "https://db.partner.test/zav/geophys/api");
    EXPECT_EQ(StoredPartnerAddress(), "https://db.partner.test/zav");
}

TEST_F(ZAVGeophys, SignInConfirmsOnlyAWholeObjectWhoseFirstKeyIsResultOne)
{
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
        // What a text search took for a confirmation.
        {"{\"noresult\":\"1\"}", false},
        {"{\"message\":\"result: 1\"}", false},
        {"{\"result\":\"\",\"x\":\"1\"}", false},
        {"{\"result\":1.5}", false},
        {"{\"result\":[1]}", false},
        {"[{\"result\":\"1\"}]", false},
        {"garbage{\"result\":\"1\"}", false},
        {"{\"error\":\"wrong password\"} {\"result\":\"1\"}", false},
        // Other values of the first key.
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
        // "result" not first, twice, or in another case.
        {"{\"x\":0,\"result\":\"1\"}", false},
        {"{\"nm\":\"\xE5\x8C\x97\",\"result\":\"1\"}", false},
        {"{\"result\":\"1\",\"result\":\"0\"}", false},
        {"{\"result\":\"0\",\"result\":\"1\"}", false},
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PartnerReplyConfirmsSignIn(c.reply), c.expected) << c.reply.substr(0, 80);
        // The same through the library's UTF-16 text, as the "Log in" button meets it.
        library.Reply(c.reply);
        CZAVGeophys client = Client();
        EXPECT_EQ(client.CheckPassword(), c.expected) << c.reply.substr(0, 80);
        EXPECT_EQ(client.m_result, c.expected ? SignInResult::Accepted : SignInResult::Refused);
    }
    library.ReplyNull();
    CZAVGeophys client = Client();
    EXPECT_FALSE(client.CheckPassword());
    EXPECT_EQ(client.m_result, SignInResult::NoAnswer);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ZAVGeophys, SignInReplyThatEchoesTheFormIsNeverTraced)
{
    const StdoutTraceOn trace;
    // Through the scripted library and through the upload library with a server that sends the
    // form back: standard output holds the address, never the password or the form.
    library.Reply("{\"result\":\"0\",\"echo\":\"username=ann&password=s3cr%3At\"}");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Client("ann", "s3cr:t").CheckPassword());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(kZAVPartnerServer) + "/geophys/api/password_check\n");

    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    CFakeHttpServer::Answer echo{200, "{\"result\":\"0\",\"form\":\""};
    echo.echoRequestBody = true;
    server.AnswerNext(echo);
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("ann", "s3cr:t", 2);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(client.CheckPassword());
    out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(out, server.BaseUrl() + "/geophys/api/password_check\n");
    EXPECT_EQ(out.find("s3cr"), std::string::npos);
}

TEST_F(ZAVGeophys, SignInPassesUserPasswordAndUrlsInOrder)
{
    library.Reply("{\"result\":\"1\"}");
    ASSERT_TRUE(Client("an n\xE6\x97\xA5", "p:w").CheckPassword());
    ASSERT_EQ(library.count(), 1);
    EXPECT_EQ(library.Call(0),
              (std::vector<std::string>{"HttpZAVGet", "an n\xE6\x97\xA5", "p:w",
                                        std::string(kZAVPartnerServer) + "/geophys/api/password_check", ""}));
    // The local test server is plain http: its sign-in is refused before the library is called.
    library.Reply("{\"result\":\"1\"}");
    for (int mode : {0, 1}) {
        CZAVGeophys local("", "", mode);
        local.m_library = "libScriptedKalvo.so";
        EXPECT_FALSE(local.CheckPassword());
        EXPECT_EQ(local.m_result, SignInResult::NotSecure);
        EXPECT_EQ(library.count(), 0);
    }
}

TEST_F(ZAVGeophys, LibraryThatIsMissingLacksTheExportOrThrowsGivesFalse)
{
    const StdoutTraceOn trace;
    CZAVGeophys missing = Client();
    missing.m_library = "libKALVO_DLL_absent.so";
    EXPECT_FALSE(missing.CheckPassword());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unable to load libKALVO_DLL_absent.so\n"});
    ui.Clear();

    ScriptedLibrary withoutGet("libScriptedKalvoWithoutGet.so");
    ASSERT_NE(withoutGet.handle, nullptr);
    withoutGet.Reply("{\"result\":\"1\"}");
    CZAVGeophys noExport = Client();
    noExport.m_library = "libScriptedKalvoWithoutGet.so";
    EXPECT_FALSE(noExport.CheckPassword());
    EXPECT_EQ(withoutGet.count(), 0);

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
    server.AnswerNext(403, "{\"result\":\"1\"}");
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("a b", "p:w", 2);
    EXPECT_TRUE(client.CheckPassword());
    EXPECT_FALSE(client.CheckPassword());
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(RequestHead(server.Requests()[0]).rfind("POST /geophys/api/password_check HTTP/1.1\r\n", 0),
              0u);
    EXPECT_EQ(RequestBody(server.Requests()[0]), "username=a+b&password=p%3Aw");
}

TEST_F(ZAVGeophys, PlainHttpPartnerAddressReceivesNothing)
{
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
    EXPECT_EQ(get(u"ann", u"pw", Utf8ToUtf16(plain.BaseUrl() + "/password_check").c_str(), u""), nullptr);
    EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(ZAVGeophys, SilentPartnerServerEndsAtTheShortBoundAsNoAnswer)
{
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 500, 800);
    ASSERT_TRUE(hooks.Ready());
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("ann", "pw", 2);
    EXPECT_FALSE(client.CheckPassword());
    EXPECT_EQ(client.m_result, SignInResult::NoAnswer);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ZAVGeophys, SignInReplyOfMegabytesIsNoSignIn)
{
    const StdoutTraceOn trace;
    // A whole confirmation past the bound, from a server: the upload library keeps none of it.
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    server.AnswerNext(200, "{\"result\":\"1\",\"pad\":\"" + std::string(2u << 20, 'x') + "\"}");
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("ann", "pw", 2);
    EXPECT_FALSE(client.CheckPassword());
    EXPECT_EQ(client.m_result, SignInResult::NoAnswer);

    // Through a library that hands the whole reply over: a confirmation of exactly the bound's
    // length counts, one unit more does not, and nothing of either is traced.
    const std::string head = "{\"result\":\"1\",\"pad\":\"", tail = "\"}";
    const std::string within = head + std::string(kSignInReplyBytes - head.size() - tail.size(), 'x') + tail;
    for (const std::string& reply : {within, head + "x" + within.substr(head.size())}) {
        library.Reply(reply);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Client().CheckPassword(), reply.size() == kSignInReplyBytes) << reply.size();
        EXPECT_LT(testing::internal::GetCapturedStdout().size(), 200u);
    }
}
