/*
 * Drives CGeophysicalDatabase, its upload library and WriteUploadFiles against a scripted local
 * server, and checks both the bytes sent and the messages shown. A test queues replies with
 * AnswerNext, makes the call, then compares the return value, the client's lists, the recorded
 * messages and the server's request log. Replies are used up in the order they were queued, and an
 * upload takes two: one for its status request and one for the transfer. The server address must
 * be in the profile before a client is constructed, because the constructor builds its request
 * addresses from it.
 */
#include "interchange/database/GeophysicalDatabase.h"

#include "foundation/helpers/Settings.h"
#include "platform/Encoding.h"
#include "platform/ProgramLibrary.h"
#include "platform/ProtectedString.h"
#include "platform/SettingsStore.h"
#include "platform/http/HttpClient.h"
#include "support/FakeHttpServer.h"
#include "support/FileBytes.h"
#include "support/FreshSettings.h"
#include "support/KalvoTestHooks.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestCertificate.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

const char* const kGeneralKey = "Software\\Quellion Applications\\Strovik3D\\General";
const char* const kSharedKey = "SOFTWARE\\Quellion Applications";

std::string Port(const CFakeHttpServer& server)
{
    return server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1);
}

// The exact bytes of one of the client's form posts.
std::string FormPostBytes(const CFakeHttpServer& server, const std::string& path, const std::string& body)
{
    // Header order and letter case are part of the comparison, so a changed header in the client
    // shows up here. Content-Length is worked out from the encoded body: "user_id=12" gives 10.
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + Port(server) +
           "\r\nUser-Agent: HTTP Post Test App\r\nAccept: */*\r\n"
           "Content-type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A missing value and a value of another type both come back as nullopt, so comparing the result
// with a text checks presence, type and content at once.
std::optional<std::string> StoredText(const char* key, const std::string& name)
{
    std::optional<CSettingValue> v = CSettingsStore::Instance().GetValue(key, name);
    if (!v || v->type != CSettingType::Text)
        return std::nullopt;
    return v->data;
}

// A client whose server is the fake HTTPS one, whose certificate the HTTP layer and the upload
// library trust; the scripted interaction records every message.
class Database : public ::testing::Test
{
protected:
    // The trust choice comes in as an argument because a virtual call made while the base is being
    // constructed would not reach UntrustedDatabase's override. SetUp runs on the finished object
    // and can call trusted().
    explicit Database(bool trusted = true) : server(true), kalvo(trusted ? server.CertificateFile() : "") {}
    void SetUp() override
    {
        ASSERT_TRUE(kalvo.Ready());
        SetHttpExtraTrustFile(trusted() ? server.CertificateFile() : std::string());
        // Must come before the client is made: the constructor reads this setting once and derives
        // its addresses from it, so a later change would leave db pointing elsewhere.
        WriteProfileString("General", "sGeophysicalDatabaseServer", server.BaseUrl());
        db = std::make_unique<CGeophysicalDatabase>();
        // A bound of five seconds keeps a hanging request from stalling the run. Tests of silent
        // servers lower it further.
        db->m_totalTimeoutMs = 5000;
    }
    void TearDown() override { SetHttpExtraTrustFile({}); }
    virtual bool trusted() const { return true; }
    // at() throws when fewer requests arrived than expected, so the test fails there instead of
    // reading past the end of the list.
    std::string Request(size_t i) const { return server.Requests().at(i); }

    // Declaration order matters. kalvo is constructed from the server's certificate file, so
    // server must stand before it, and destruction in reverse order ends the client before the
    // server and the interaction it reports to.
    CScriptedUserInteraction ui;
    CFakeHttpServer server;
    CKalvoTestHooks kalvo;
    std::unique_ptr<CGeophysicalDatabase> db;
};

// Same server and same client, but neither the HTTP layer nor the upload library is told of the
// server's certificate, so a secure connection to it has to be refused.
class UntrustedDatabase : public Database
{
protected:
    UntrustedDatabase() : Database(false) {}
    bool trusted() const override { return false; }
};

const char* const kNoAnswer = "The database server did not answer. Check internet connection and try again.";
const char* const kClosed = "The database server closed the connection before it answered. Check internet "
                            "connection and try again.";

// The sample list most tests start from: ids 5 and 12, the second name with a space inside. A list
// that was wrongly replaced or emptied is told from this one by its count and first name.
const char* const kTwoUsers = "<?xml version=\"1.0\"?><users>"
                              "<user><user_id>5</user_id><user_name>Ann</user_name></user>"
                              "<user><user_id>12</user_id><user_name>Bo b</user_name></user></users>";

} // namespace

// One setting feeds all four addresses. The password check sits directly under the site root,
// while the user and project lists sit under the GeophysicalDatabase folder.
TEST(GeophysicalDatabaseSettings, AddressesFollowTheServerSetting)
{
    CFreshSettings settings;
    WriteProfileString("General", "sGeophysicalDatabaseServer", "https://db.example.org");
    CGeophysicalDatabase db;
    EXPECT_EQ(db.m_siteRoot, "https://db.example.org");
    EXPECT_EQ(db.m_usersAddress, "https://db.example.org/GeophysicalDatabase/get_users.php");
    EXPECT_EQ(db.m_databaseAddress, "https://db.example.org/GeophysicalDatabase");
    EXPECT_EQ(db.m_projectsAddress, "https://db.example.org/GeophysicalDatabase/get_projects.php");
    EXPECT_EQ(db.m_passwordCheckAddress, "https://db.example.org/password_check.php");
    EXPECT_EQ(db.m_almighty, 0);
    EXPECT_EQ(db.m_public, 0);
}

// User name and password come from the shared store alone: with nothing stored there they read
// empty, although the profile holds both. The public flag is different and does come from the
// profile, so the first client still sees 1.
TEST(GeophysicalDatabaseSettings, SharedValuesReplaceTheProfileEvenWhenAbsent)
{
    CFreshSettings settings;
    WriteProfileString("General", "sDatabaseUsername", "profile-user");
    WriteProfileProtectedString("General", "sDatabasePassword", "profile-pass");
    WriteProfileInt("General", "GeophysicalDatabasePublic", 1);
    {
        CGeophysicalDatabase db;
        EXPECT_EQ(db.m_userName, "");
        EXPECT_EQ(db.m_password, "");
        EXPECT_EQ(db.m_public, 1);
    }
    // Settings are read at construction, so a second client is needed to see the shared values.
    SetAppRegistryString("sDatabaseUsername", "shared-user");
    SetAppRegistryProtectedString("sDatabasePassword", "shared-pass");
    CGeophysicalDatabase db;
    EXPECT_EQ(db.m_userName, "shared-user");
    EXPECT_EQ(db.m_password, "shared-pass");
}

// SaveSettings writes the name and the protected password under both keys, the program's own and
// the shared one. The constructor reads the shared copy, so leaving that one out would lose the
// sign-in at the next start.
TEST(GeophysicalDatabaseSettings, SaveSettingsStoresThePasswordOnlyProtected)
{
    CFreshSettings settings;
    CGeophysicalDatabase db;
    db.m_userName = "ann";
    // The two-byte character checks that protecting and unprotecting keep UTF-8 intact. The search
    // below looks for the ASCII part "s3cr", which would show if the text were stored in clear.
    db.m_password = "s3cr\xC3\xA9t";
    db.m_public = 1;
    EXPECT_EQ(db.SaveSettings(), 1);
    EXPECT_EQ(StoredText(kGeneralKey, "sDatabaseUsername"), "ann");
    EXPECT_EQ(StoredText(kSharedKey, "sDatabaseUsername"), "ann");
    EXPECT_EQ(GetProfileInt("General", "GeophysicalDatabasePublic", 0), 1);
    for (const char* key : {kGeneralKey, kSharedKey}) {
        std::optional<std::string> stored = StoredText(key, "sDatabasePassword");
        // An assertion rather than an expectation, because the next lines dereference the
        // optional.
        ASSERT_TRUE(stored) << key;
        EXPECT_EQ(stored->find("s3cr"), std::string::npos) << key;
        std::string clear;
        EXPECT_TRUE(UnprotectString(*stored, clear));
        EXPECT_EQ(clear, db.m_password);
    }
    // Reads back what was saved through the normal construction path, so the storing and the
    // loading side are shown to agree.
    CGeophysicalDatabase again;
    EXPECT_EQ(again.m_password, db.m_password);
}

// Clear text stored where a protected value belongs gives an empty password. The raw text is not
// passed on as if it were the password.
TEST(GeophysicalDatabaseSettings, PasswordThatDoesNotDecryptReadsEmpty)
{
    CFreshSettings settings;
    SetAppRegistryString("sDatabasePassword", "not-a-protected-value");
    CGeophysicalDatabase db;
    EXPECT_EQ(db.m_password, "");
}

TEST_F(Database, FetchUsersPostsTheEncodedNameAndFillsTheList)
{
    // Each special character would break the form if sent as it is: "&" would start a new field
    // and "=" a new value. They go out as %26 and %3D, and the space as "+", so a&b=c d becomes
    // a%26b%3Dc+d.
    db->m_userName = "a&b=c d";
    server.AnswerNext(200, std::string(kTwoUsers) + "\n<!-- after the end -->");
    // The result is a number of characters, not of users. It counts up to the end of the closing
    // users tag, so the line break and the comment after it are left out.
    const int chars = db->FetchUsers();
    EXPECT_EQ(chars, static_cast<int>(std::string(kTwoUsers).size()));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Request(0),
              FormPostBytes(server, "/GeophysicalDatabase/get_users.php", "almighty=0&username=a%26b%3Dc+d"));
    ASSERT_EQ(db->m_userCount, 2);
    ASSERT_EQ(db->m_users.size(), 2u);
    EXPECT_EQ(db->m_users[0]->m_databaseId, 5);
    EXPECT_EQ(db->m_users[0]->m_name, "Ann");
    EXPECT_EQ(db->m_users[1]->m_databaseId, 12);
    EXPECT_EQ(db->m_users[1]->m_name, "Bo b");
    // Users and projects are told apart by type and starting value: a user has type 1 and value 0,
    // a project type 2 and value -1.
    EXPECT_EQ(db->m_users[1]->GetType(), 1);
    EXPECT_EQ(db->m_users[1]->m_value, 0);
    EXPECT_EQ(db->m_users[1]->m_area[1], 1000.0);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(Database, UserListRepliesGiveTheirCountOrLeaveTheListAlone)
{
    struct Case {
        const char* reply;
        // A count of 0 is a proper answer that empties the list, while -1 leaves the old list in
        // place. Callers must not treat the two alike.
        int count; // -1: not a user list
        int firstId;
    };
    // Ids are read as leading digits: " 7abc" gives 7, "-3" gives -3, and "x12" gives 0 without
    // the entry being refused. An empty name is taken, but a missing id or name element makes the
    // whole reply no user list, as does a projects root.
    const Case cases[] = {
        {"<users></users>", 0, 0},
        {"<users><user><user_id>x12</user_id><user_name>a</user_name></user></users>", 1, 0},
        {"<users><user><user_id> 7abc</user_id><user_name>a</user_name></user></users>", 1, 7},
        {"<users><user><user_id>-3</user_id><user_name></user_name></user></users>", 1, -3},
        {"", -1, 0},
        {"not xml at all", -1, 0},
        {"<users><user><user_id>1</user_id>", -1, 0},
        {"<users><user><user_name>a</user_name></user></users>", -1, 0},
        {"<users><user><user_id>1</user_id></user></users>", -1, 0},
        {"<projects><user><user_id>1</user_id><user_name>a</user_name></user></projects>", -1, 0},
    };
    for (const Case& c : cases) {
        // Every case starts from a new client already holding two users, so both outcomes can be
        // seen: the list is replaced by the reply, or Ann is still first.
        CGeophysicalDatabase client;
        ASSERT_EQ(client.ParseUsers(kTwoUsers), 2);
        EXPECT_EQ(client.ParseUsers(c.reply), c.count) << c.reply;
        if (c.count < 0) {
            EXPECT_EQ(client.m_userCount, 2) << c.reply;
            // Stops the test before the next line indexes a list that might be empty.
            ASSERT_EQ(client.m_users.size(), 2u) << c.reply;
            EXPECT_EQ(client.m_users[0]->m_name, "Ann");
        } else {
            EXPECT_EQ(client.m_userCount, c.count) << c.reply;
            if (c.count > 0) {
                EXPECT_EQ(client.m_users[0]->m_databaseId, c.firstId) << c.reply;
            }
        }
    }
}

TEST_F(Database, UserListThatDoesNotParseSaysSoAndStillCountsTheCharacters)
{
    ASSERT_EQ(db->ParseUsers(kTwoUsers), 2);
    server.AnswerNext(200, "<html>\xE6\x97\xA5</html>");
    // The three bytes of the Japanese character count as one, so the 16 bytes received give 14.
    // Since this reply failed to parse, a result above zero says only that text arrived; whether
    // users were read shows in the message and in m_userCount.
    EXPECT_EQ(db->FetchUsers(), 14); // 13 ASCII characters and one Japanese
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Error in received data. Check internet connection and try again."});
    EXPECT_EQ(db->m_userCount, 2);
}

TEST_F(Database, UserListFailuresGiveNothingAndTheirMessage)
{
    // The body is a valid list on purpose: with a status other than 200 it must not be read, so
    // the count stays 0.
    server.AnswerNext(500, kTwoUsers);
    EXPECT_EQ(db->FetchUsers(), 0);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Error in receving data. Status = 500"});
    EXPECT_EQ(db->m_userCount, 0);

    ui.Clear();
    // The third field makes the server take the request and stay silent. The client then has to
    // give up by itself, and the 300 ms bound keeps that wait short.
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    db->m_totalTimeoutMs = 300;
    EXPECT_EQ(db->FetchUsers(), 0);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kNoAnswer});
}

// Three ways of getting nothing have separate messages: silence until the time-out, a connection
// closed before the status, and a complete reply with no body. An empty reply is worded
// differently elsewhere: the project list calls it a parse error, and the password check refuses
// without a message.
TEST_F(Database, UserListServerThatClosesBeforeAnsweringOrAnswersNothingSaysWhy)
{
    CFakeHttpServer::Answer closes;
    closes.closeBeforeStatus = true;
    server.AnswerNext(closes);
    EXPECT_EQ(db->FetchUsers(), 0);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kClosed});
    ui.Clear();
    server.AnswerNext(200, "");
    EXPECT_EQ(db->FetchUsers(), 0);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The database server's reply was empty."});
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(Database, UserListRefusedAsTooLargeSaysSoWithTheBound)
{
    // A header line beyond the HTTP library's hold, and a body beyond the reply bound.
    CFakeHttpServer::Answer users{200, kTwoUsers, false};
    server.AnswerNext(users, "X-Long: " + std::string(300'000, 'h') + "\r\n");
    std::string huge = "<users>";
    const std::string one = "<user><user_id>1</user_id><user_name>a</user_name></user>";
    // The loop ends just past 64 MiB, or 67,108,864 bytes, by at most one 57-character entry. With
    // the closing tag added the list is well formed, so its size is the only ground for refusing
    // it.
    while (huge.size() <= (64u << 20))
        huge += one;
    server.AnswerNext(200, huge + "</users>");
    // Two calls for the two queued replies: the first meets the long header, the second the large
    // body. The order of the expected messages below depends on this.
    EXPECT_EQ(db->FetchUsers(), 0);
    EXPECT_EQ(db->FetchUsers(), 0);
    // The project list is refused in the same words.
    server.AnswerNext(users, "X-Long: " + std::string(300'000, 'h') + "\r\n");
    EXPECT_EQ(db->FetchProjects(1), 0);
    const std::string header =
        "The database server's reply was too large: a header line of more than 100 KiB. Nothing was read.";
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{
                  header, "The database server's reply was too large: more than 64 MiB. Nothing was read.",
                  header}));
    EXPECT_EQ(db->m_userCount, 0);
    EXPECT_EQ(db->m_projectCount, 0);
}

TEST(GeophysicalDatabaseOffline, RequestsThatCannotBeSentSaySo)
{
    int port = 0;
    {
        // A server is started only to be given a port and then destroyed at the end of the block,
        // which leaves an address where nothing listens.
        CFakeHttpServer closed;
        port = std::stoi(closed.BaseUrl().substr(closed.BaseUrl().rfind(':') + 1));
    }
    WriteProfileString("General", "sGeophysicalDatabaseServer", "https://127.0.0.1:" + std::to_string(port));
    CScriptedUserInteraction ui;
    CGeophysicalDatabase db;
    db.m_userName = "ann";
    db.m_password = "pw-never-shown";
    EXPECT_EQ(db.FetchUsers(), 0);
    EXPECT_EQ(db.FetchProjects(5), 0);
    EXPECT_EQ(db.CheckPassword(), 0);
    const std::string send = "Error in sending request. Check internet connection.";
    // One message for each of the three calls. Comparing the whole texts also shows that the
    // password is in none of them.
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{send, send, send}));
}

TEST_F(Database, FetchProjectsPostsTheUserIdAndKeepsJapaneseNames)
{
    server.AnswerNext(200, "<projects><project><project_id>70</project_id><project_name>"
                           "\xE6\xB2\xB3\xE5\xB7\x9D\xE5\xA0\xA4\xE9\x98\xB2" // 河川堤防
                           "</project_name></project><project><project_id>71</project_id>"
                           "<project_name>B</project_name></project></projects>");
    // FetchProjects returns the number of projects, unlike FetchUsers, which returns characters.
    // The four-character name stays as its 12 UTF-8 bytes.
    EXPECT_EQ(db->FetchProjects(12), 2);
    EXPECT_EQ(Request(0), FormPostBytes(server, "/GeophysicalDatabase/get_projects.php", "user_id=12"));
    ASSERT_EQ(db->m_projectCount, 2);
    EXPECT_EQ(db->m_projects[0]->m_databaseId, 70);
    EXPECT_EQ(db->m_projects[0]->m_name, "\xE6\xB2\xB3\xE5\xB7\x9D\xE5\xA0\xA4\xE9\x98\xB2");
    EXPECT_EQ(db->m_projects[0]->GetType(), 2);
    EXPECT_EQ(db->m_projects[0]->m_value, -1);
    EXPECT_EQ(db->m_projects[1]->m_name, "B");
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(Database, ProjectListThatDoesNotParseKeepsTheOldList)
{
    // The root element here is p, and ParseProjects takes it. ParseUsers is stricter and turns
    // down a list under a projects root.
    ASSERT_EQ(db->ParseProjects(
                  "<p><project><project_id>1</project_id><project_name>A</project_name></project></p>"),
              1);
    // An empty reply, a project without its id and plain text all end in the same message and a
    // result of 0, and project A from the first list stays selectable.
    for (const char* reply : {"", "<p><project><project_name>A</project_name></project></p>", "garbage"}) {
        ui.Clear();
        server.AnswerNext(200, reply);
        EXPECT_EQ(db->FetchProjects(1), 0) << reply;
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Parse error"}) << reply;
        ASSERT_EQ(db->m_projectCount, 1);
        EXPECT_EQ(db->m_projects[0]->m_name, "A");
    }
}

TEST_F(Database, ProjectServerThatDoesNotAnswerEndsAtTheTimeOutWithItsMessage)
{
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    db->m_totalTimeoutMs = 300;
    EXPECT_EQ(db->FetchProjects(1), 0);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kNoAnswer});
    // The user is only told and has nothing to choose, so the box carries a single Ok button.
    EXPECT_EQ(ui.Records()[0].buttons, MessageButtons::Ok);
}

TEST_F(Database, ProjectListAnsweredOtherThanStatus200SaysTheStatusAndKeepsTheList)
{
    ASSERT_EQ(db->ParseProjects(
                  "<p><project><project_id>1</project_id><project_name>A</project_name></project></p>"),
              1);
    // An error page or a redirect's page would otherwise be read as a list of no project.
    for (int status : {301, 302, 400, 403, 404, 500, 502, 503}) {
        ui.Clear();
        // The redirects carry a Location header, yet the message still names status 301 or 302:
        // the client reports the redirect and does not follow it.
        server.AnswerNext(CFakeHttpServer::Answer{status, "<html><p>Error</p></html>"},
                          status < 400 ? "Location: https://elsewhere.test/\r\n" : "");
        EXPECT_EQ(db->FetchProjects(1), 0) << status;
        EXPECT_EQ(ui.Messages(),
                  std::vector<std::string>{"Error in receving data. Status = " + std::to_string(status)});
        ASSERT_EQ(db->m_projectCount, 1);
        EXPECT_EQ(db->m_projects[0]->m_name, "A");
    }
}

// However a reply fails to come whole, each of the three requests says what happened, once, and
// reads nothing of what arrived.
TEST_F(Database, EachRequestSaysInOneMessageHowItsReplyFailed)
{
    CFakeHttpServer::Answer closes;
    closes.closeBeforeStatus = true;
    // The fourth field makes the reply end before it is whole. The part that does arrive names
    // bob, so a password check that read it would sign him in.
    CFakeHttpServer::Answer broken{200, "<users><user><user_name>bob</user_name>", false, 100};
    CFakeHttpServer::Answer stalled = broken;
    // With the connection held open after the partial body, the reply ends at the client's
    // time-out instead of at a close, which has its own wording.
    stalled.holdAfterBody = true;
    const std::string longHeader = "X-Long: " + std::string(300'000, 'h') + "\r\n";
    const struct {
        const char* what;
        CFakeHttpServer::Answer answer;
        std::string headers;
        std::string lists;    // the user and the project list's message
        // Left empty where the password check uses the same words as the lists. Only status 503
        // differs, because the check also gives the status its name.
        std::string password; // the password check's, when it differs
    } cases[] = {
        {"closed before any status", closes, "", kClosed, ""},
        {"cut off", broken, "", "The server's reply was cut off.", ""},
        {"cut off by the time-out", stalled, "",
         "The server's reply was cut off: it did not come whole in time.", ""},
        {"a header line too large",
         {200, "<user><user_name>bob</user_name></user>"},
         longHeader,
         "The database server's reply was too large: a header line of more than 100 KiB. Nothing was read.",
         ""},
        {"status 503",
         {503, "<user><user_name>bob</user_name></user>"},
         "",
         "Error in receving data. Status = 503",
         "The server answered with status 503 (Service Unavailable)."},
    };
    // Both lists are filled first, so the counts at the end can show that none of the failed
    // replies touched them.
    ASSERT_EQ(db->ParseUsers(kTwoUsers), 2);
    ASSERT_EQ(db->ParseProjects(
                  "<p><project><project_id>1</project_id><project_name>A</project_name></project></p>"),
              1);
    db->m_userName = "bob";
    db->m_password = "pw";
    // Long enough for the first part of the reply to come before it on a slow machine.
    db->m_totalTimeoutMs = 1500;
    for (const auto& c : cases) {
        for (const char* request : {"password", "users", "projects"}) {
            ui.Clear();
            server.AnswerNext(c.answer, c.headers);
            const std::string name = request;
            const int result = name == "password" ? db->CheckPassword()
                               : name == "users"  ? db->FetchUsers()
                                                  : db->FetchProjects(1);
            EXPECT_EQ(result, 0) << c.what << ", " << request;
            const std::string& expected = name == "password" && !c.password.empty() ? c.password : c.lists;
            EXPECT_EQ(ui.Messages(), std::vector<std::string>{expected}) << c.what << ", " << request;
            if (name == "password") {
                // Failed is kept apart from Refused: the server said nothing about the user, so
                // the result must not read as a wrong password.
                EXPECT_EQ(db->m_lastCheck, CGeophysicalDatabase::CheckResult::Failed) << c.what;
            }
        }
    }
    // Five cases by three requests make 15, one for each call: a failed request is not sent a
    // second time.
    EXPECT_EQ(server.Requests().size(), 3 * std::size(cases));
    EXPECT_EQ(db->m_userCount, 2);
    EXPECT_EQ(db->m_projectCount, 1);
}

TEST_F(Database, PasswordCheckAcceptsStatus200NamingTheUserAsAWordWithoutEchoingTheRequest)
{
    struct Case {
        int status;
        const char* reply;
        int expected;
    };
    // The name must match in case and stand as a word of its own. "bobby" fails on the letter
    // after it and "2bob" on the digit before it, while tags, quotes and spaces count as edges. An
    // echo is recognised by "password=" followed by the password, in clear or percent-encoded with
    // large or small hex letters.
    const Case cases[] = {
        {200, "<user><user_id>5</user_id><user_name>bob</user_name></user>", 1},
        {200, "<?xml version=\"1.0\"?>\n<user><user_name>bob</user_name></user>", 1},
        // The servers were told only that the reply holds the name.
        {200, "Welcome bob", 1},
        {200, "<users><user><user_name>bob</user_name></user></users>", 1},
        {200, "{\"user\":\"bob\"}", 1},
        {200, "<user><user_name>Bob</user_name></user>", 0},
        {200, "<user><user_name>bobby</user_name></user>", 0},
        {200, "<user><user_name>2bob</user_name></user>", 0},
        {200, "", 0},
        // A server or proxy that mirrors the request signs nobody in.
        {200, "username=bob&password=p%3Aw%3D1%262", 0},
        {200, "<echo>username=bob&amp;password=p%3aw%3d1%262</echo>", 0},
        {200, "<echo>user bob, password=p:w=1&2</echo>", 0},
        // The password on its own is no echo: it may be any word of a real reply.
        {200, "<user><user_name>bob</user_name><hint>p:w=1&2</hint></user>", 1},
    };
    db->m_userName = "bob";
    // The characters are chosen so that the encoded and the clear form differ: ":" becomes %3A,
    // "=" becomes %3D and "&" becomes %26, which gives p%3Aw%3D1%262. The last 2 is the password's
    // own.
    db->m_password = "p:w=1&2";
    for (const Case& c : cases) {
        server.AnswerNext(c.status, c.reply);
        EXPECT_EQ(db->CheckPassword(), c.expected) << c.status << " " << c.reply;
        // With status 200 the outcome is Accepted or Refused. Refusals show no message here, so a
        // caller has to look at m_lastCheck to tell the user.
        EXPECT_EQ(db->m_lastCheck, c.expected == 1 ? CGeophysicalDatabase::CheckResult::Accepted
                                                   : CGeophysicalDatabase::CheckResult::Refused)
            << c.reply;
    }
    ASSERT_EQ(server.Requests().size(), std::size(cases));
    EXPECT_EQ(Request(0),
              FormPostBytes(server, "/password_check.php", "username=bob&password=p%3Aw%3D1%262"));
    EXPECT_TRUE(ui.Messages().empty());
}

// A server that answers, but not about the user, is no refusal of the user: the user is told what
// it answered, and no second message follows about authority.
TEST_F(Database, PasswordCheckAnsweredOtherThanStatus200SaysWhatCame)
{
    const struct {
        int status;
        const char* message;
    } cases[] = {
        {500, "The server answered with status 500 (Internal Server Error)."},
        {403, "The server answered with status 403 (Forbidden)."},
        {301, "The server answered with status 301 (Moved Permanently)."},
    };
    db->m_userName = "bob";
    db->m_password = "pw";
    for (const auto& c : cases) {
        ui.Clear();
        // The body would be accepted with status 200, so the status alone decides these cases.
        server.AnswerNext(c.status, "<user><user_name>bob</user_name></user>");
        EXPECT_EQ(db->CheckPassword(), 0);
        EXPECT_EQ(db->m_lastCheck, CGeophysicalDatabase::CheckResult::Failed) << c.status;
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message});
    }
}

TEST_F(Database, EmptyUserNameIsNeverAcceptedAndNotSentAndSaidSo)
{
    db->m_userName = "";
    db->m_password = "x";
    // The queued reply echoes an empty name. An empty text is found in any reply, so the check has
    // to stop before sending; the empty request log shows that it does.
    server.AnswerNext(200, "<user><user_name></user_name></user>");
    EXPECT_EQ(db->CheckPassword(), 0);
    EXPECT_EQ(db->m_lastCheck, CGeophysicalDatabase::CheckResult::NoUserName);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The user name is empty."});
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Database, PasswordNeverAppearsInAMessage)
{
    db->m_userName = "bob";
    // The ending "Zq81" occurs in no ordinary message, so finding even that part would show that
    // the password had leaked into the text.
    db->m_password = "pw-Zq81";
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    db->m_totalTimeoutMs = 300;
    EXPECT_EQ(db->CheckPassword(), 0);
    EXPECT_EQ(db->m_lastCheck, CGeophysicalDatabase::CheckResult::Failed);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kNoAnswer});
    for (const std::string& m : ui.Messages())
        EXPECT_EQ(m.find("Zq81"), std::string::npos) << m;
}

TEST_F(UntrustedDatabase, ServerWhoseCertificateIsNotTrustedNeverSeesThePassword)
{
    db->m_userName = "bob";
    db->m_password = "pw";
    // This reply would sign bob in if it were ever read. The connection is refused during the
    // certificate check, before any request is written, so the password does not leave the
    // computer.
    server.AnswerNext(200, "<user><user_name>bob</user_name></user>");
    EXPECT_EQ(db->CheckPassword(), 0);
    EXPECT_TRUE(server.Requests().empty());
    // The refusal is named, not taken for a broken connection.
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"The server's certificate was refused: it is self-signed, "
                                       "and this computer does not trust it."});
}

namespace
{

// An upload in a folder of its own, which is also the working folder (where "temp.txt" goes).
class Upload : public Database
{
protected:
    void SetUp() override
    {
        // The base has to run first: it makes the client that the lines below fill.
        Database::SetUp();
        std::string pattern = (fs::temp_directory_path() / "upload-XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs the string's own
        // writable buffer.
        folder = mkdtemp(pattern.data());
        // Remembered before the change, since TearDown has to leave the folder before it removes
        // it.
        previous = fs::current_path();
        fs::current_path(folder);
        model = (folder / "temp.md3").string();
        header = (folder / "header_info.xml").string();
        // The 1234 bytes come back as file_size=1234 in the upload's query. The temporary stream
        // is destroyed at the end of the statement, so the file is complete and closed before it
        // is used.
        std::ofstream(model, std::ios::binary) << std::string(1234, 'm');
        std::ofstream(header, std::ios::binary) << "<site/>";
        ASSERT_EQ(db->ParseUsers("<users><user><user_id>5</user_id><user_name>a</user_name></user></users>"),
                  1);
        ASSERT_EQ(db->ParseProjects("<p><project><project_id>7</project_id><project_name>b</project_name>"
                                    "</project></p>"),
                  1);
        // The selections are positions in the lists, not database ids: position 0 stands for user
        // 5 and project 7, and those ids are what the query carries.
        db->m_selectedUser = 0;
        db->m_selectedProject = 0;
        db->m_public = 1;
    }
    void TearDown() override
    {
        fs::current_path(previous);
        // With an error code given, a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path folder;
    fs::path previous;
    std::string model;
    std::string header;
};

} // namespace

TEST_F(Upload, SendsTheStatusRequestThenBothFilesWithTheQuery)
{
    // The first reply answers the status request and the second the transfer. Queued the other way
    // round, the user would be shown the wrong text.
    server.AnswerNext(200, "up");
    server.AnswerNext(200, "registered \xE6\x97\xA5");
    // The result is the length of the reply in UTF-16 units: ten letters, a space and one Japanese
    // character make 12, although 14 bytes arrive.
    EXPECT_EQ(db->UploadModel(model, "a b", "Purpose", "SW3D", header, 1), 12);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(Request(0), "GET /Quellion/get_status.php HTTP/1.1\r\nHost: 127.0.0.1:" + Port(server) +
                              "\r\nUser-Agent: KALVO_DLL\r\nAccept: */*\r\n\r\n");
    const std::string head = RequestHead(Request(1));
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the head and leaves the remaining headers open.
    EXPECT_EQ(
        head.rfind("POST /GeophysicalDatabase/registration_md3.php?file_size=1234&public_data=1&user_id=5"
                   "&project_id=7&method=SW3D&update=0&site_name=a+b&application=Purpose&uploader='WEB' "
                   "HTTP/1.1\r\n",
                   0),
        0u)
        << head;
    const std::string body = RequestBody(Request(1));
    EXPECT_NE(
        body.find("name=\"file1\"; filename=\"temp.md3\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                  std::string(1234, 'm') + "\r\n"),
        std::string::npos);
    EXPECT_NE(
        body.find("name=\"file2\"; filename=\"header_info.xml\"\r\nContent-Type: application/xml\r\n\r\n"
                  "<site/>\r\n"),
        std::string::npos);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"registered \xE6\x97\xA5"});
    // The whole reply is also written to temp.txt in the working folder, with a line break added.
    // That is why the fixture changes the working folder.
    EXPECT_EQ(ReadBytes(folder / "temp.txt"), "registered \xE6\x97\xA5\r\n");
}

TEST_F(Upload, ShowsAShortCleanHeadOfTheReplyWhateverItsSize)
{
    std::string rows, rowsHead;
    for (int i = 1; i <= 10000; ++i)
        rows += "row " + std::to_string(i) + "\r\n";
    for (int i = 1; i <= 8; ++i)
        rowsHead += "row " + std::to_string(i) + "\n";
    const std::string x80(80, 'x'), japanese80 = [] {
        std::string text;
        for (int i = 0; i < 80; ++i)
            text += "\xE6\x97\xA5";
        return text;
    }();
    const char* const noText = "The server's reply held no text.";
    // At most eight lines of 80 characters are shown. Invisible characters and trailing spaces go
    // before a line is measured, so 80 letters followed by blanks get no "...", while 80 letters,
    // a space and "z" are cut. A ninth line with text adds "..." on a line of its own; trailing
    // blank lines do not. Length is counted in characters, so 80 Japanese ones fit although they
    // take 240 bytes.
    const struct {
        std::string reply;
        std::string shown;
    } cases[] = {
        {rows, rowsHead + "..."},
        // Blank lines, control and direction-format characters never reach the box.
        {"\r\n\r\n  ok\x1b[0m \t\r\n\r\n\xE2\x80\xAE"
         "done\xE2\x81\xA6!\xE2\x80\x8F\xD8\x9C\r\n",
         "ok[0m\ndone!"},
        // Each line holds 80 characters at most, whatever the lines' count: a line with nowhere to
        // wrap would widen the box past the screen.
        {std::string(5000, 'x'), x80 + "..."},
        {std::string(4u << 20, 'x'), x80 + "..."},
        {std::string(4u << 20, 'x') + "\nstored\n" + std::string(90, 'y') + "\n" + x80 + "  \n",
         x80 + "...\nstored\n" + std::string(80, 'y') + "...\n" + x80},
        {x80 + " \x07\xE2\x80\xAE \r\n" + x80 + " z", x80 + "\n" + x80 + "..."},
        {japanese80 + "\xE6\x97\xA5", japanese80 + "..."},
        {"a\nb\nc\nd\ne\nf\ng\nh\n\n  \r\n", "a\nb\nc\nd\ne\nf\ng\nh"},
        {"a\nb\nc\nd\ne\nf\ng\nh\n\ni", "a\nb\nc\nd\ne\nf\ng\nh\n..."},
        // Nothing to show is said, not shown as an empty box.
        {"", noText},
        {"  \r\n \t \n", noText},
        {"\x1b\x07\x7F\xC2\x85\r\n\xE2\x80\xAE\xE2\x80\xAC\xE2\x81\xA6\xD8\x9C\xE2\x80\x8F", noText},
    };
    for (const auto& c : cases) {
        ui.Clear();
        server.AnswerNext(200, "up");
        server.AnswerNext(200, c.reply);
        // The result covers the whole reply, not the part shown: the 4 MiB line returns 4,194,304.
        // An empty reply returns 0 just as a failed upload does, and only the message tells the
        // two apart.
        EXPECT_EQ(db->UploadModel(model, "s", "a", "SW3D", header, 1),
                  static_cast<int>(Utf8ToUtf16(c.reply).size()));
        ASSERT_EQ(ui.Messages().size(), 1u);
        // Compared whole; printed, should it differ, only as far as a right one could reach.
        EXPECT_EQ(ui.Messages()[0].substr(0, 2000), c.shown);
    }
}

TEST_F(Upload, LocalModeGoesToTheTestServerAndNamesAreEncodedAsUtf8)
{
    // Written after the client was made, and still used: the test server's address is read when
    // the upload starts, unlike the site root, which is set at construction.
    WriteProfileString("General", "sGeophysicalDatabaseTestServer", server.BaseUrl());
    db->m_siteRoot = "http://127.0.0.1:1";
    server.AnswerNext(200, "ok");
    db->m_public = 0;
    // 1022 letters and a two-byte character: the site name is cut before the character.
    const std::string site = std::string(1022, 's') + "\xC3\xA9";
    EXPECT_EQ(db->UploadModel(model, site, "\xE6\x97\xA5 x", "RESISTIVITY3D", header, 0), 2);
    // The status request goes to the site root, which does not answer here.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(RequestHead(Request(0))
                  .rfind("POST /Quellion/GeophysicalDatabase/registration_md3.php?file_size=1234"
                         "&public_data=0&user_id=5&project_id=7&method=RESISTIVITY3D&update=0"
                         "&site_name=" +
                             std::string(1022, 's') + "&application=%E6%97%A5+x&uploader='WEB' HTTP/1.1\r\n",
                         0),
              0u);
}

TEST_F(Upload, NothingIsSentWithoutAValidSelectionOrModelFile)
{
    struct Case {
        int user;
        int project;
        bool modelExists;
    };
    // Each list has one entry, so -1 and 1 both lie outside it. The last case has a valid
    // selection but names a model file that does not exist.
    const Case cases[] = {{-1, 0, true}, {0, -1, true}, {1, 0, true}, {0, 1, true}, {0, 0, false}};
    for (const Case& c : cases) {
        ui.Clear();
        db->m_selectedUser = c.user;
        db->m_selectedProject = c.project;
        const std::string path = c.modelExists ? model : (folder / "absent.md3").string();
        EXPECT_EQ(db->UploadModel(path, "s", "a", "SW3D", header, 1), 0) << c.user << c.project;
        EXPECT_EQ(ui.Messages().size(), 1u);
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Upload, RefusedCutOffOrUnansweredUploadSaysWhichWithTheServersReason)
{
    // The upload's bound shortened, long enough for the first part of a reply to come before it.
    CKalvoTestHooks hooks(server.CertificateFile(), 0, 0, 1500);
    ASSERT_TRUE(hooks.Ready());
    const std::string refused = "The model was not uploaded: the server refused it ";
    const std::string longReason(300, 'r');
    CFakeHttpServer::Answer closes, cut{200, "registered", false, 50};
    closes.closeBeforeStatus = true;
    CFakeHttpServer::Answer stalled = cut;
    stalled.holdAfterBody = true;
    // The reason is the first line with text, cut at 80 characters. Control characters are
    // dropped, though the printable "[31m" of an escape sequence stays, and the invalid byte FF
    // becomes the replacement character. With no text at all, as for 413, the message ends after
    // the status.
    const struct {
        CFakeHttpServer::Answer answer;
        std::string message;
    } cases[] = {
        {{403, "Project 7 is closed for uploads.\r\nContact the administrator.\r\n"},
         refused + "(status 403): Project 7 is closed for uploads."},
        {{500, "registration failed"}, refused + "(status 500): registration failed"},
        // Blank lines before the reason are passed over; control characters never reach the message.
        {{403, "\r\n  \r\n\x1b[31mNo\x07 \xC2\x85room\t\x7F\xFF left  \nnext"},
         refused + "(status 403): [31mNo room\xEF\xBF\xBD left"},
        {{403, longReason + "\n"}, refused + "(status 403): " + longReason.substr(0, 80) + "..."},
        {{403, "\xE6\x97\xA5" + std::string(250, 'x')},
         refused + "(status 403): \xE6\x97\xA5" + std::string(79, 'x') + "..."},
        {{403, "\xE2\x80\xAEgnp.exe\xE2\x80\xAC refused"}, refused + "(status 403): gnp.exe refused"},
        {{413, ""}, refused + "(status 413)."},
        {closes,
         "The model was not uploaded: the transfer was cut off before the server's reply was complete."},
        {cut, "The model was not uploaded: the transfer was cut off before the server's reply was complete."},
        {stalled,
         "The model was not uploaded: the transfer was cut off before the server's reply was complete."},
    };
    for (const auto& c : cases) {
        ui.Clear();
        server.AnswerNext(200, "up");
        server.AnswerNext(c.answer);
        EXPECT_EQ(db->UploadModel(model, "s", "a", "SW3D", header, 1), 0) << c.message;
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message});
        // A failed upload writes no temp.txt, so a file found there belongs to a reply that was
        // accepted.
        EXPECT_FALSE(fs::exists(folder / "temp.txt"));
    }
    // Ten cases with two requests each give 20, so the transfer is not repeated after a refusal or
    // a cut.
    EXPECT_EQ(server.Requests().size(), 2 * std::size(cases));

    // A server that cannot be reached gave no reply.
    ui.Clear();
    {
        CFakeHttpServer gone(true);
        // The address is taken while the server still exists. Once the block ends nothing listens
        // there, and the message says there was no reply instead of calling the transfer cut off.
        db->m_siteRoot = gone.BaseUrl();
    }
    EXPECT_EQ(db->UploadModel(model, "s", "a", "SW3D", header, 1), 0);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"The model was not uploaded: the server gave no reply."});
}

// Each way the server's certificate is refused is said, in the sign-ins' words, and the server
// sees no request.
TEST_F(Upload, UploadToAServerWhoseCertificateIsRefusedSaysWhy)
{
    // The certificates' validity is given in seconds from now: -2 and -1 days make one that ran
    // out yesterday, -1 and +1 days one that is valid today.
    constexpr long kDay = 24 * 3600;
    const std::string stem = (folder / "cert-").string();
    const CTestCertificate expired =
        MakeTestCertificate(stem + "expired", "127.0.0.1", "IP:127.0.0.1", -2 * kDay, -kDay);
    const CTestCertificate other =
        MakeTestCertificate(stem + "other", "other.example", "DNS:other.example", -kDay, kDay);
    const CTestCertificate self =
        MakeTestCertificate(stem + "self", "127.0.0.1", "IP:127.0.0.1", -kDay, kDay);
    const CTestCertificate authority =
        MakeTestCertificate(stem + "authority", "Some authority", "", -kDay, kDay);
    const CTestCertificate issued =
        MakeIssuedTestCertificate(stem + "issued", "127.0.0.1", "IP:127.0.0.1", -kDay, kDay, authority);
    const CTestCertificate unrelated =
        MakeTestCertificate(stem + "unrelated", "unrelated", "DNS:unrelated.example", -kDay, kDay);
    const std::string said = "The model was not uploaded. The server's certificate was refused: ";
    // The expired certificate and the one for another host are themselves trusted, so the date or
    // the name is the only thing wrong with them. The other two are in date and carry the right
    // address, but only an unrelated certificate is trusted. Each case can thus fail for one
    // reason alone.
    const struct {
        const char* what;
        const CTestCertificate& served;
        const CTestCertificate& trusted;
        std::string message;
    } cases[] = {
        {"expired", expired, expired, said + "it has expired."},
        {"another host", other, other, said + "it was issued for another server than 127.0.0.1."},
        {"self-signed", self, unrelated, said + "it is self-signed, and this computer does not trust it."},
        {"an authority not trusted", issued, unrelated,
         said + "it was not issued by an authority this computer trusts."},
    };
    for (const auto& c : cases) {
        ui.Clear();
        CFakeHttpServer refused(c.served.certFile, c.served.keyFile);
        refused.AnswerNext(200, "up");
        refused.AnswerNext(200, "registered");
        CKalvoTestHooks trust(c.trusted.certFile);
        ASSERT_TRUE(trust.Ready());
        db->m_siteRoot = refused.BaseUrl();
        EXPECT_EQ(db->UploadModel(model, "s", "a", "SW3D", header, 1), 0) << c.what;
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message}) << c.what;
        // Even the status request is missing from the log, so the refusal comes before anything is
        // sent.
        EXPECT_TRUE(refused.Requests().empty()) << c.what;
        EXPECT_FALSE(fs::exists(folder / "temp.txt"));
    }
    // The authority's own certificate, trusted, is taken.
    CFakeHttpServer good(issued.certFile, issued.keyFile);
    good.AnswerNext(200, "up");
    good.AnswerNext(200, "registered");
    // Here the issuer is trusted and not the server's own certificate, so acceptance depends on
    // following the chain up to the authority. The 10 below is the length of "registered".
    CKalvoTestHooks trust(authority.certFile);
    db->m_siteRoot = good.BaseUrl();
    ui.Clear();
    EXPECT_EQ(db->UploadModel(model, "s", "a", "SW3D", header, 1), 10);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"registered"});
}

TEST_F(Upload, DeleteUsersEmptiesTheListWithoutARequestAndTheUploadThenSendsNothing)
{
    ASSERT_EQ(db->m_users.size(), 1u);
    db->DeleteUsers();
    EXPECT_TRUE(db->m_users.empty());
    EXPECT_EQ(db->m_userCount, 0);
    // With the list empty no selection is valid, so the upload stops at its first check and asks
    // for a user and a project.
    EXPECT_EQ(db->UploadModel(model, "s", "a", "SW3D", header, 1), 0);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Choose a database user and a project before uploading."});
    EXPECT_TRUE(server.Requests().empty());
    // Harmless on an empty list; the next user list fills it again.
    db->DeleteUsers();
    server.AnswerNext(200, kTwoUsers);
    EXPECT_GT(db->FetchUsers(), 0);
    EXPECT_EQ(db->m_userCount, 2);
    EXPECT_EQ(db->m_users.size(), 2u);
}

TEST_F(Upload, MissingLibraryTellsTheUserAndSendsNothing)
{
    // The library is loaded before anything is sent, so when that fails the status request stays
    // away too.
    db->m_uploadLibrary = "libKALVO_DLL_absent.so";
    EXPECT_EQ(db->UploadModel(model, "s", "a", "SW3D", header, 1), 0);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Unable to load libKALVO_DLL_absent.so; the model was not uploaded."});
    EXPECT_TRUE(server.Requests().empty());
    // Only a file of the program's own folder is ever loaded.
    db->m_uploadLibrary = "../bin/libKALVO_DLL.so";
    EXPECT_EQ(db->UploadModel(model, "s", "a", "SW3D", header, 1), 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(UploadLibrary, RefusesAServerCertificateItDoesNotTrust)
{
    CFakeHttpServer server(true);
    server.AnswerNext(200, "should not be read");
    // No trust hooks are installed in this test, so the library meets the server's self-signed
    // certificate without being told to accept it.
    void* library = LoadProgramLibrary("libKALVO_DLL.so");
    ASSERT_NE(library, nullptr);
    using Upload = const char16_t* (*)(const char16_t*, const char16_t*, const char16_t*);
    auto upload = reinterpret_cast<Upload>(FindLibraryExport(library, "UploadTwoFiles"));
    ASSERT_NE(upload, nullptr);
    // The process id keeps test runs at the same time from sharing the file.
    fs::path file = fs::temp_directory_path() / ("kalvo-" + std::to_string(getpid()));
    std::ofstream(file) << "x";
    const std::u16string path = Utf8ToUtf16(file.string());
    // The converted strings are temporaries that live until the end of the full expression, so the
    // pointers stay valid during the call. A null result means the transfer failed.
    EXPECT_EQ(upload(Utf8ToUtf16(server.BaseUrl() + "/up").c_str(), path.c_str(), path.c_str()), nullptr);
    EXPECT_TRUE(server.Requests().empty());
    fs::remove(file);
}

TEST(UploadLibrary, SignInPostsTheEncodedUserAndPassword)
{
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile());
    ASSERT_TRUE(hooks.Ready());
    // The first call uses one reply and the second two: it signs in again, drops "signed" and
    // returns the answer to the request itself.
    server.AnswerNext(200, "{\"result\":\"1\"}");
    server.AnswerNext(200, "signed");
    server.AnswerNext(200, "{\"list\":[]}");
    void* library = LoadProgramLibrary("libKALVO_DLL.so");
    using Get = const char16_t* (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*);
    auto get = reinterpret_cast<Get>(FindLibraryExport(library, "HttpZAVGet"));
    ASSERT_NE(get, nullptr);
    const std::u16string signIn = Utf8ToUtf16(server.BaseUrl() + "/api/password_check");
    const std::u16string request = Utf8ToUtf16(server.BaseUrl() + "/api/geophysics_list?proj_id=3");
    // An empty fourth argument means sign-in only, and the sign-in's own reply is returned.
    const char16_t* reply = get(u"a b", u"\u65e5:", signIn.c_str(), u"");
    ASSERT_NE(reply, nullptr);
    // Turned into a string first, because comparing two character pointers would compare addresses
    // and not the text.
    EXPECT_EQ(std::u16string(reply), u"{\"result\":\"1\"}");
    reply = get(u"a b", u"\u65e5:", signIn.c_str(), request.c_str());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::u16string(reply), u"{\"list\":[]}");
    ASSERT_EQ(server.Requests().size(), 3u);
    // The body is "username=a+b&" with 13 characters, "password=" with 9, three encoded bytes with
    // 9 and the encoded colon with 3, which gives the length of 34.
    EXPECT_EQ(server.Requests()[0], "POST /api/password_check HTTP/1.1\r\nHost: 127.0.0.1:" + Port(server) +
                                        "\r\nUser-Agent: KALVO_DLL\r\nAccept: */*\r\n"
                                        "Content-type: application/x-www-form-urlencoded\r\n"
                                        "Content-Length: 34\r\n\r\nusername=a+b&password=%E6%97%A5%3A");
    EXPECT_EQ(RequestHead(server.Requests()[2]).rfind("POST /api/geophysics_list?proj_id=3 HTTP/1.1\r\n", 0),
              0u);
}

TEST(UploadLibrary, SignInToAPlainHttpAddressIsNotSent)
{
    CFakeHttpServer plain;
    plain.AnswerNext(200, "{\"result\":\"1\"}");
    void* library = LoadProgramLibrary("libKALVO_DLL.so");
    using Get = const char16_t* (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*);
    // Both exports have to refuse: each returns null and leaves the plain server without a
    // request, although a valid reply is waiting.
    for (const char* name : {"HttpZAVGet", "HttpZAVGetBinary"}) {
        auto get = reinterpret_cast<Get>(FindLibraryExport(library, name));
        ASSERT_NE(get, nullptr);
        EXPECT_EQ(get(u"ann", u"pw", Utf8ToUtf16(plain.BaseUrl() + "/password_check").c_str(), u""), nullptr);
    }
    EXPECT_TRUE(plain.Requests().empty());
}

TEST(UploadLibrary, SignInToASilentServerEndsAtTheShortBound)
{
    CFakeHttpServer server(true);
    CKalvoTestHooks hooks(server.CertificateFile(), 300, 600);
    ASSERT_TRUE(hooks.Ready());
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    void* library = LoadProgramLibrary("libKALVO_DLL.so");
    using Get = const char16_t* (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*);
    auto get = reinterpret_cast<Get>(FindLibraryExport(library, "HttpZAVGet"));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get(u"ann", u"pw", Utf8ToUtf16(server.BaseUrl() + "/password_check").c_str(), u""), nullptr);
    // The request did arrive, so the null result comes from the time bound and not from a refused
    // certificate, and the sign-in is not tried again.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(GeophysicalDatabasePlainHttp, NothingTravelsToAnAddressThatIsNotHttps)
{
    CFakeHttpServer plain;
    // Replies naming ann are ready for every call, so a request that slipped through would be
    // answered and would show up as an accepted sign-in or a filled list.
    for (int i = 0; i < 6; ++i)
        plain.AnswerNext(200, "<users><user><user_id>1</user_id><user_name>ann</user_name></user></users>");
    WriteProfileString("General", "sGeophysicalDatabaseServer", plain.BaseUrl());
    CScriptedUserInteraction ui;
    CGeophysicalDatabase db;
    db.m_userName = "ann";
    db.m_password = "pw-in-clear";
    const std::string why = ": user names and passwords go only to a secure (https) address.";
    EXPECT_EQ(db.CheckPassword(), 0);
    EXPECT_EQ(db.m_lastCheck, CGeophysicalDatabase::CheckResult::Failed);
    EXPECT_EQ(db.FetchUsers(), 0);
    EXPECT_EQ(db.FetchProjects(1), 0);
    // The messages follow the order of the calls and name the full address, so the user can see
    // which setting is not a secure one.
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{
                  "Nothing was sent to " + plain.BaseUrl() + "/password_check.php" + why,
                  "Nothing was sent to " + plain.BaseUrl() + "/GeophysicalDatabase/get_users.php" + why,
                  "Nothing was sent to " + plain.BaseUrl() + "/GeophysicalDatabase/get_projects.php" + why}));

    // The upload, which names the user and carries the survey's metadata, neither.
    ui.Clear();
    std::string pattern = (fs::temp_directory_path() / "upload-plain-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const std::string model = (folder / "temp.md3").string();
    std::ofstream(model) << "md3";
    // The lists are filled by parsing directly, since fetching is refused here. Without a valid
    // selection the upload would stop earlier and its address would not be tested.
    ASSERT_EQ(db.ParseUsers("<users><user><user_id>5</user_id><user_name>a</user_name></user></users>"), 1);
    ASSERT_EQ(db.ParseProjects(
                  "<p><project><project_id>7</project_id><project_name>b</project_name></project></p>"),
              1);
    db.m_selectedUser = 0;
    db.m_selectedProject = 0;
    EXPECT_EQ(db.UploadModel(model, "s", "a", "SW3D", model, 1), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].rfind("Nothing was sent to " + plain.BaseUrl() + "/GeophysicalDatabase/", 0),
              0u);
    EXPECT_TRUE(plain.Requests().empty());
    fs::remove_all(folder);
}

TEST(UploadFiles, WritesTheModelThroughTheWriterAndTheHeaderWithoutAModel)
{
    CScriptedUserInteraction ui;
    std::string pattern = (fs::temp_directory_path() / "upload-files-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    CSiteAndDataInformation block;
    std::string modelPath, headerPath, written;
    // The model's content is left to the callback, which is given the path to write to and reports
    // success. The paths of both files come back through the last two arguments.
    EXPECT_TRUE(WriteUploadFiles(
        folder, block,
        [&](const std::string& path) {
            written = path;
            // A stream converts to bool only explicitly, hence the cast. It is true when the file
            // could be opened and written.
            return static_cast<bool>(std::ofstream(path) << "md3");
        },
        modelPath, headerPath));
    EXPECT_EQ(modelPath, folder + "/temp.md3");
    EXPECT_EQ(written, modelPath);
    EXPECT_EQ(headerPath, folder + "/header_info.xml");
    const std::string text = ReadBytes(headerPath);
    EXPECT_NE(text.find("<header>"), std::string::npos);
    // The header describes the site and its data alone; a model_3d element would mean that the
    // model had been put into it as well.
    EXPECT_EQ(text.find("model_3d"), std::string::npos);

    // When the writer reports failure the whole call fails, and the user is told the path of the
    // model file.
    EXPECT_FALSE(WriteUploadFiles(
        folder, block, [](const std::string&) { return false; }, modelPath, headerPath));
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"The model file cannot be written: " + folder + "/temp.md3"});
    fs::remove_all(folder);
}
