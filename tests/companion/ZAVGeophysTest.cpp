#include "companion/ZAVGeophys.h"

#include "foundation/helpers/Settings.h"
#include "platform/Encoding.h"
#include "platform/ProgramLibrary.h"
#include "platform/SettingsStore.h"
#include "platform/http/HttpClient.h"
#include "support/FakeHttpServer.h"
#include "support/KalvoTestHooks.h"
#include "support/ScriptedUserInteraction.h"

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
        int ssl;
    } cases[] = {
        {0, kZAVLocalServer, kZAVLocalServer, 0},
        {1, kZAVSuiteServer, kZAVLocalServer, 1},
        {2, kZAVPartnerServer, std::string(kZAVPartnerServer) + "/geophys/api", 0},
        {7, kZAVPartnerServer, std::string(kZAVPartnerServer) + "/geophys/api", 0},
        {-1, kZAVPartnerServer, std::string(kZAVPartnerServer) + "/geophys/api", 0},
    };
    for (const auto& c : cases) {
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
    EXPECT_EQ(client.m_currentFiscalYear, 0);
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

TEST_F(ZAVGeophys, SignInReplyDecidesByTheFirstResult)
{
    const struct {
        const char* reply;
        bool expected;
    } cases[] = {
        {"{\"result\":\"1\"}", true},
        {"{\"result\":1}", true},
        {"{\"result\": 1}", true},
        {"{\"result\":\"0\"}", false},
        {"{\"result\":\"01\"}", false},
        {"{\"result\":-1}", false},
        {"{\"result\":1,\"user\":\"x\"}", false},
        {"{\"result\":\"1\"}{\"result\":\"0\"}", true},
        {"{\"result\":\"0\"}{\"result\":\"1\"}", false},
        {"{\"other\":\"1\"}", false},
        {"{\"result", false},
        {"{\"result\"", false},
        {"\"result\":\"", false},
        {"result", false},
        {"{\"result\":99999999999999999999}", false},
        {"", false},
        // Cut short: no closing brace, whatever the value read so far.
        {"{\"result\":\"1", false},
        {"{\"result\":1", false},
        {"{\"result\":\"1\"", false},
        {" [{\"result\":\"1\"}]\r\n", true},
        // Text that is no ASCII before the item, a character outside the basic plane among it.
        {"{\"nm\":\"\xE5\x8C\x97\xF0\x9F\x98\x80\",\"result\":\"1\"}", true},
        {"{\"result\":\"\xF0\x9F\x98\x80\"}", false},
    };
    for (const auto& c : cases) {
        library.Reply(c.reply);
        EXPECT_EQ(Client().CheckPassword(), c.expected) << c.reply;
    }
    library.ReplyNull();
    EXPECT_FALSE(Client().CheckPassword());
    EXPECT_TRUE(ui.Messages().empty());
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

TEST_F(ZAVGeophys, ParseReplyStopsAtTheRecordsAskedFor)
{
    const std::string reply = "{\"a\":\"1\",\"a\":\"2\",\"a\":3}";
    EXPECT_EQ(CZAVGeophys::ParseReply(reply, "a", "", "", 1), std::vector<CZAVRecord>{{"1"}});
    EXPECT_EQ(CZAVGeophys::ParseReply(reply, "a", "", "", 2), (std::vector<CZAVRecord>{{"1"}, {"2"}}));
    EXPECT_EQ(CZAVGeophys::ParseReply(reply, "a", "", "").size(), 3u);
}

TEST_F(ZAVGeophys, ParseReplyTakesEachRecordsNamesInOrder)
{
    using Records = std::vector<CZAVRecord>;
    const struct {
        std::string reply;
        const char* names[3];
        Records expected;
    } cases[] = {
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
        {"\"a\":1\"a", {"a", "", ""}, {{"1"}, {"0"}}},
        {"{\"a\":1}", {"", "", ""}, {}},
        {std::string("{\"a\":\"x\0y\"}", 11), {"a", "", ""}, {{std::string("x\0y", 3)}}},
    };
    // The library's UTF-16 text of the same reply, read in place, gives the same records.
    for (const auto& c : cases) {
        EXPECT_EQ(CZAVGeophys::ParseReply(c.reply, c.names[0], c.names[1], c.names[2]), c.expected)
            << c.reply;
        EXPECT_EQ(CZAVGeophys::ParseReply(std::u16string_view(Utf8ToUtf16(c.reply)), c.names[0], c.names[1],
                                          c.names[2]),
                  c.expected)
            << c.reply;
    }
}

TEST_F(ZAVGeophys, ListRequestsFormTheirUrlsAndFillTheLists)
{
    library.Reply("[{\"geophys_id\":\"11\",\"site_name\":\"S\",\"file_name\":\"f.xml\"},"
                  "{\"geophys_id\":\"12\",\"site_name\":\"T\",\"file_name\":\"g.xml\"}]");
    CZAVGeophys client = Client();
    EXPECT_EQ(client.GetGeophysicsList(3), 2);
    ASSERT_EQ(client.m_geophysicalData.size(), 2u);
    EXPECT_EQ(client.m_geophysicalData[1].id, 12);
    EXPECT_EQ(client.m_geophysicalData[1].fileName, "g.xml");
    const std::string base = kZAVPartnerServer;
    EXPECT_EQ(library.Call(0), (std::vector<std::string>{"HttpZAVGet", "ann", "pw", base + "/password_check",
                                                         base + "/geophysics_list?proj_id=3"}));

    library.Reply("{\"cd\":\"4\",\"nm\":\"East\"}");
    EXPECT_EQ(client.GetOffices(), 1);
    EXPECT_EQ(client.m_offices[0].code, 4);
    EXPECT_EQ(library.Call(0)[4], base + "/get_tree_resources_office");

    client.m_currentOfficeCode = 4;
    client.m_currentFiscalYear = 2024;
    library.Reply("{\"proj_id\":\"9\",\"survey_nm\":\"P\"}");
    EXPECT_EQ(client.GetProjects(), 1);
    EXPECT_EQ(client.m_projects[0].surveyName, "P");
    EXPECT_EQ(library.Call(0)[4], base + "/get_tree_resources_project?office_cd=4&fiscal_year=2024");

    library.Reply("{\"fiscal_year\":\"2023\"}{\"fiscal_year\":\"2024\"}");
    EXPECT_EQ(client.GetFiscalYears(), 2);
    EXPECT_EQ(client.m_fiscalYears, (std::vector<int>{2023, 2024}));

    library.Reply("PK\x03\x04");
    EXPECT_EQ(client.GetGeophysicsFile(12), "PK\x03\x04");
    EXPECT_EQ(library.Call(0)[0], "HttpZAVGetBinary");
    EXPECT_EQ(library.Call(0)[4], base + "/get_geophysics_file?geophys_id=12");

    library.Reply("x");
    EXPECT_EQ(client.Register(12), "");
    EXPECT_EQ(library.count(), 0);

    CZAVGeophys local("u", "p", 0);
    local.m_library = "libScriptedKalvo.so";
    library.Reply("");
    local.RequestViaLibrary("get_tree_resources_office", "", 0);
    EXPECT_EQ(library.Call(0)[3], std::string(kZAVLocalServer) + "/password_check.php");
    EXPECT_EQ(library.Call(0)[4], std::string(kZAVLocalServer) + "/get_tree_resources_office.php");
    library.ReplyNull();
    EXPECT_EQ(local.RequestViaLibrary("geophysics_list", "proj_id=1", 0), "");
    EXPECT_EQ(library.Call(0)[4], std::string(kZAVLocalServer) + "/geophysics_list.php?proj_id=1");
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

TEST_F(ZAVGeophys, FileRequestThroughTheUploadLibraryKeepsItsBytes)
{
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    server.AnswerNext(200, "{\"result\":\"1\"}");
    server.AnswerNext(200, "PK\x03\x04\xFF\x80 end");
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("ann", "pw", 2);
    EXPECT_EQ(client.GetGeophysicsFile(12), "PK\x03\x04\xFF\x80 end");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(RequestHead(server.Requests()[0]).rfind("POST /password_check HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(
        RequestHead(server.Requests()[1]).rfind("POST /get_geophysics_file?geophys_id=12 HTTP/1.1\r\n", 0),
        0u);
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

TEST_F(ZAVGeophys, OwnFormPostGoesOnlyToAnHttpsBase)
{
    CZAVGeophys client("ann", "pw", 2);
    CFakeHttpServer plain;
    plain.AnswerNext(200, "listed");
    client.m_baseUrl = plain.BaseUrl();
    EXPECT_EQ(client.request("get_list", "user=ann&password=pw"), "0");
    EXPECT_TRUE(plain.Requests().empty());

    CFakeHttpServer secure(true);
    SetHttpExtraTrustFile(secure.CertificateFile());
    secure.AnswerNext(200, "listed");
    secure.AnswerNext(404, "none");
    client.m_baseUrl = secure.BaseUrl();
    EXPECT_EQ(client.request("get_list", "user=ann&password=pw"), "listed");
    EXPECT_EQ(client.request("get_list", "user=ann&password=pw"), "404");
    SetHttpExtraTrustFile("");
    ASSERT_EQ(secure.Requests().size(), 2u);
    EXPECT_EQ(RequestHead(secure.Requests()[0]).rfind("POST /get_list.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(RequestBody(secure.Requests()[0]), "user=ann&password=pw");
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
    std::string items;
    while (items.size() < (2u << 20))
        items += "\"result\":\"0\",";
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0);
    ASSERT_TRUE(hooks.Ready());
    server.AnswerNext(200, "{\"result\":\"1\"," + items + "\"end\":0}");
    SetAppRegistryString("ZAVDB_URL", server.BaseUrl());
    CZAVGeophys client("ann", "pw", 2);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(client.CheckPassword());
    testing::internal::GetCapturedStdout();

    // Through a library that hands the whole reply over, only its first record is read and the
    // trace shows only the reply's head.
    library.Reply("{\"result\":\"1\"," + items + "\"end\":0}");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Client().CheckPassword());
    EXPECT_LT(testing::internal::GetCapturedStdout().size(), 16384u);
}
