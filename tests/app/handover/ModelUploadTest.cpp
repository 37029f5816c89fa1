/*
 * Exercises the upload of a grid model, from the sign-in to the server's final reply, against a
 * fake HTTPS server and scripted dialogs. A test queues the server's answers first, in the order
 * the requests will come: password check, user list, file upload, registration. It then runs the
 * upload, and the dialog callbacks reply from the fixture's answer members. The outcome is read
 * from the requests the server received, the messages shown, the recorded dialog steps and the
 * files left in the temporary folder.
 */
#include "app/handover/ModelUpload.h"

#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "model/GridModel.h"
#include "platform/http/HttpClient.h"
#include "support/FakeHttpServer.h"
#include "support/KalvoTestHooks.h"
#include "support/ScriptedUserInteraction.h"
#include "survey/metadata/LocationInformation.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// The reply names the user that the scripted sign-in types. The rejection test also answers 200
// but with another name, so the name decides and not the status.
const char* const kPasswordAccepted = "<?xml version=\"1.0\"?><user><user_name>ann</user_name></user>";
// Choice index 0 is the "-----" entry, so index 1 is the first user here and gives user_id=5 in
// the registration request.
const char* const kTwoUsers = "<?xml version=\"1.0\"?><users>"
                              "<user><user_id>5</user_id><user_name>Ann</user_name></user>"
                              "<user><user_id>12</user_id><user_name>Bo b</user_name></user></users>";
// The database callback feeds this to the client directly, so choosing a project adds no request
// to the counts the tests check.
const char* const kOneProject =
    "<p><project><project_id>7</project_id><project_name>Dam</project_name></project></p>";

// An upload into a folder of its own (also the working folder, where the client's trace goes)
// against the fake HTTPS server, which the client and the upload library trust; the sign-in types
// "ann" / "pw" over the stored "old" / "oldpw".
class ModelUploadTest : public ::testing::Test
{
protected:
    // The hooks take the server's certificate file, so server has to stay declared before kalvo:
    // members are built in declaration order, not in the order of this list.
    ModelUploadTest() : server(true), kalvo(server.CertificateFile()) {}
    void SetUp() override
    {
        ASSERT_TRUE(kalvo.Ready());
        // This setting outlives the fixture, so TearDown resets it.
        SetHttpExtraTrustFile(server.CertificateFile());
        // mkdtemp overwrites the X's in place with the name it created, so the pattern must be a
        // writable string.
        std::string pattern = (fs::temp_directory_path() / "model-upload-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        previous = fs::current_path();
        fs::current_path(folder);
        // The address is stored before the client is built. A test that changes it also builds a
        // new client, as PlainHttpServerReceivesNothing does.
        WriteProfileString("General", "sGeophysicalDatabaseServer", server.BaseUrl());
        SetAppRegistryString("sDatabaseUsername", "old");
        SetAppRegistryProtectedString("sDatabasePassword", "oldpw");
        documentClient = std::make_unique<CGeophysicalDatabase>();
        documentClient->m_totalTimeoutMs = 5000;

        model.Allocate(2, 2, 2);
        model.metadata->m_survey.m_methodIndex = 7;
        // The blank is deliberate: it has to arrive as "a+b" in the registration query.
        model.metadata->m_site.m_name = "a b";
        model.metadata->m_investigation.m_application = "Purpose";
        model.geoReference = std::make_unique<CGeoReference>();
        model.geoReference->EnsureCornerPoints();
        // The four corners differ from one another, so the upload test can tell which corner ended
        // up at which place in the location list.
        const double lat[4] = {35.0, 35.0, 35.1, 35.1}, lon[4] = {139.0, 139.3, 139.2, 139.4};
        for (int c = 0; c < 4; ++c) {
            model.geoReference->corners[c]->latitude = lat[c];
            model.geoReference->corners[c]->longitude = lon[c];
        }
        // Points at a fixture member, not at a heap object; TearDown clears the pointer before the
        // members are destroyed.
        header.m_locationInformation = &locations;

        // Records the name it was offered before overwriting it, so "sign-in old" shows that the
        // stored user name was put into the dialog.
        dialogs.signIn = [this](std::string& user, std::string& password) {
            steps.push_back("sign-in " + user);
            user = "ann";
            password = "pw";
            return signInAnswer;
        };
        // The user count and name are recorded on entry and show what the earlier requests left in
        // the client. Project index 0 is valid because the callback has just parsed one project.
        dialogs.chooseDatabase = [this](CGeophysicalDatabase& client, CDatabaseChoice& choice) {
            steps.push_back("database " + std::to_string(client.m_userCount) + " " + client.m_userName);
            client.ParseProjects(kOneProject);
            choice.userIndex = userIndex;
            choice.projectIndex = 0;
            choice.openToPublic = 1;
            return databaseAnswer;
        };
        // These two leave no entry in steps, so a test notices them through the upload's result,
        // requests and files.
        dialogs.editInvestigation = [this] { return investigationAnswer; };
        dialogs.editAcquisition = [this] { return acquisitionAnswer; };
    }
    void TearDown() override
    {
        SetHttpExtraTrustFile({});
        header.m_locationInformation = nullptr;
        // Leave the folder before deleting it, since it is still the working folder here. The
        // error_code form of remove_all keeps a failed deletion from throwing out of TearDown.
        fs::current_path(previous);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    bool Upload()
    {
        CModelUpload upload{*documentClient,
                            model,
                            locations,
                            header,
                            folder.string(),
                            [](const std::string& path) {
                                // Stands in for the model writer. Its 100 bytes are the
                                // file_size=100 expected in the registration request.
                                std::ofstream(path, std::ios::binary) << std::string(100, 'm');
                                return true;
                            },
                            dialogs};
        return UploadCurrentModel(upload);
    }
    // Queues the two answers used up before the database dialog. A test that goes on to upload
    // queues two more after them.
    void AnswerSignInAndUsers()
    {
        server.AnswerNext(200, kPasswordAccepted);
        server.AnswerNext(200, kTwoUsers);
    }
    // One of the two files is enough to count as written, so a false result means that neither
    // exists.
    bool FilesWritten() const
    {
        return fs::exists(folder / "temp.md3") || fs::exists(folder / "header_info.xml");
    }

    CScriptedUserInteraction ui;
    CFakeHttpServer server;
    CKalvoTestHooks kalvo;
    fs::path folder, previous;
    // Held by pointer so that a test can replace the client after changing the server address.
    std::unique_ptr<CGeophysicalDatabase> documentClient;
    CGridModel model;
    CLocationInformation locations;
    CSiteAndDataInformation header;
    CUploadDialogs dialogs;
    std::vector<std::string> steps;
    // An int because the sign-in callback returns a dialog code, IDOK or IDCANCEL; the other
    // answers are plain yes or no.
    int signInAnswer = IDOK;
    bool databaseAnswer = true, investigationAnswer = true, acquisitionAnswer = true;
    int userIndex = 1;
};

// Runs the complete upload once per method index, then checks what the last run left in the
// settings and the location list.
TEST_F(ModelUploadTest, UploadsBothFilesWithTheMethodCodeAndKeepsTheSignedInPair)
{
    const struct {
        int methodIndex;
        const char* code;
    } cases[] = {{7, "SW3D"}, {6, "RESISTIVITY3D"}, {8, "VELOCITY_LOGGING"}};
    for (const auto& c : cases) {
        model.metadata->m_survey.m_methodIndex = c.methodIndex;
        // The server keeps the requests of earlier rounds, so positions are counted from here: +0
        // password check, +1 user list, +2 file upload, +3 registration.
        const size_t before = server.Requests().size();
        AnswerSignInAndUsers();
        server.AnswerNext(200, "up");
        server.AnswerNext(200, "registered");
        ASSERT_TRUE(Upload()) << c.code;
        const std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 4) << c.code;
        EXPECT_NE(RequestBody(requests[before]).find("username=ann&password=pw"), std::string::npos);
        // The user list is asked for the signed-in user.
        EXPECT_NE(RequestBody(requests[before + 1]).find("username=ann"), std::string::npos);
        const std::string head = RequestHead(requests[before + 3]);
        // The blank after 'WEB' ends the address in the HTTP request line, so the match also
        // proves that uploader is the last parameter.
        EXPECT_NE(
            head.find("?file_size=100&public_data=1&user_id=5&project_id=7&method=" + std::string(c.code) +
                      "&update=0&site_name=a+b&application=Purpose&uploader='WEB' "),
            std::string::npos)
            << head;
    }
    EXPECT_EQ(steps.back(), "database 2 ann");
    // xmllint returns 0 for well-formed XML. It must be installed, because a command the shell
    // can't find gives a non-zero result as well.
    EXPECT_EQ(
        std::system(("xmllint --noout " + (folder / "header_info.xml").string() + " 2>/dev/null").c_str()),
        0);
    // Top-left, bottom-left, bottom-right, top-right.
    ASSERT_EQ(locations.m_locations.size(), 4u);
    // Compared with the corners set in SetUp, the expected order is corner 2, 0, 1, 3.
    const double lat[4] = {35.1, 35.0, 35.0, 35.1}, lon[4] = {139.2, 139.0, 139.3, 139.4};
    for (int n = 0; n < 4; ++n) {
        EXPECT_DOUBLE_EQ(locations.m_locations[n].m_latitude, lat[n]) << n;
        EXPECT_DOUBLE_EQ(locations.m_locations[n].m_longitude, lon[n]) << n;
        EXPECT_EQ(locations.m_locations[n].m_zone, -1);
    }
    std::string user, password;
    GetAppRegistryString("sDatabaseUsername", user);
    GetAppRegistryProtectedString("sDatabasePassword", password);
    EXPECT_EQ(user, "ann");
    EXPECT_EQ(password, "pw");
    // The command's only question; the reply is the client's to show.
    for (int n = 0; n < 3; ++n) {
        // Two messages per round: the question at 0, 2, 4 and the server's reply at 1, 3, 5.
        EXPECT_EQ(ui.Messages().at(2 * n), "Are you sure you want to upload data to database ?");
        EXPECT_EQ(ui.Messages().at(2 * n + 1), "registered");
    }
}

// Each case stops at one step and lets those before it succeed. The request count shows how far
// the upload got: 0 before the sign-in is confirmed, 2 from the database dialog on.
TEST_F(ModelUploadTest, CancelAtEachStepWritesNothing)
{
    const struct {
        const char* step;
        int requests; // answered before the step
    } cases[] = {
        {"sign-in", 0}, {"database", 2}, {"investigation", 2}, {"acquisition", 2}, {"confirmation", 2}};
    for (const auto& c : cases) {
        const std::string step = c.step;
        signInAnswer = step == "sign-in" ? IDCANCEL : IDOK;
        databaseAnswer = step != "database";
        investigationAnswer = step != "investigation";
        acquisitionAnswer = step != "acquisition";
        if (step == "confirmation")
            ui.AnswerNext(IDNO);
        // Queue answers only where they will be used, so that none is left over for the next case.
        if (c.requests > 0)
            AnswerSignInAndUsers();
        const size_t before = server.Requests().size();
        EXPECT_FALSE(Upload()) << step;
        EXPECT_EQ(server.Requests().size(), before + c.requests) << step;
        // The cases share one folder, so a file written by an earlier case would still be found
        // here.
        EXPECT_FALSE(FilesWritten()) << step;
    }
    // A sign-in that went through has stored its pair although nothing was uploaded.
    std::string user;
    GetAppRegistryString("sDatabaseUsername", user);
    EXPECT_EQ(user, "ann");
}

TEST_F(ModelUploadTest, RejectedPasswordEndsWithTheMessage)
{
    server.AnswerNext(200, "<user><user_name>someone</user_name></user>");
    EXPECT_FALSE(Upload());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"You have no authority to upload data."});
    // One request means the user list was not asked for after the refusal, and the stored name
    // below is still the old one.
    EXPECT_EQ(server.Requests().size(), 1u);
    std::string user;
    GetAppRegistryString("sDatabaseUsername", user);
    EXPECT_EQ(user, "old");
}

TEST_F(ModelUploadTest, EmptyUserNameIsSaidAndAsksNoServer)
{
    dialogs.signIn = [](std::string& user, std::string& password) {
        user.clear();
        password = "pw";
        return IDOK;
    };
    // Queued although no request is expected: if one were sent, it would be accepted and would
    // show up in the request list below.
    server.AnswerNext(200, kPasswordAccepted);
    EXPECT_FALSE(Upload());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The user name is empty."});
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(FilesWritten());
}

TEST_F(ModelUploadTest, SignInDialogErrorGoesOnWithItsTexts)
{
    // The return type has to be written out, because a body that only throws would be deduced as
    // void and would not fit an int callback.
    dialogs.signIn = [](std::string& user, std::string& password) -> int {
        user = "ann";
        password = "pw";
        throw std::runtime_error("dialog");
    };
    server.AnswerNext(200, kPasswordAccepted);
    // Calls the sign-in step alone. The exception is caught and reported, the texts filled in
    // before it are still checked with the server, and the result is 1.
    EXPECT_EQ(SignInForUpload(*documentClient, dialogs.signIn), 1);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Error in checking user and pasword"});
    EXPECT_EQ(documentClient->m_userName, "ann");
}

TEST_F(ModelUploadTest, NoUserOrNoProjectIsRefusedBeforeAnyFile)
{
    // "-----" chosen.
    userIndex = 0;
    AnswerSignInAndUsers();
    EXPECT_FALSE(Upload());
    EXPECT_FALSE(FilesWritten());
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Choose a database user and a project before uploading."});
    // A user without projects.
    userIndex = 1;
    // Unlike the fixture's callback, this one parses no projects, so index 0 refers to nothing.
    dialogs.chooseDatabase = [](CGeophysicalDatabase&, CDatabaseChoice& choice) {
        choice.userIndex = 1;
        choice.projectIndex = 0;
        return true;
    };
    AnswerSignInAndUsers();
    EXPECT_FALSE(Upload());
    EXPECT_FALSE(FilesWritten());
}

// An empty list is no failure by itself: the database dialog still opens, with a count of 0, and
// the upload ends at the choice made there.
TEST_F(ModelUploadTest, EmptyUserListGoesOnToTheDialog)
{
    server.AnswerNext(200, kPasswordAccepted);
    server.AnswerNext(200, "<users></users>");
    userIndex = 0; // the dialog offers only "-----"
    EXPECT_FALSE(Upload());
    EXPECT_EQ(steps, (std::vector<std::string>{"sign-in old", "database 0 ann"}));
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Choose a database user and a project before uploading."});
    EXPECT_FALSE(FilesWritten());
}

TEST_F(ModelUploadTest, NetworkFailureIsOneMessage)
{
    const char* const noAnswer =
        "The database server did not answer. Check internet connection and try again.";
    // Shorter than the fixture's 5000 so that the failing request does not hold up the test run.
    documentClient->m_totalTimeoutMs = 300;
    server.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    EXPECT_FALSE(Upload());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{noAnswer});
    EXPECT_FALSE(FilesWritten());
}

TEST_F(ModelUploadTest, UserListThatDoesNotComeIsOneMessage)
{
    server.AnswerNext(200, kPasswordAccepted);
    server.AnswerNext(500, "");
    EXPECT_FALSE(Upload());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Error in receving data. Status = 500"});
    // The database dialog was not reached, and the single message shows that the failure is not
    // reported a second time further up.
    EXPECT_EQ(steps, std::vector<std::string>{"sign-in old"});
    EXPECT_FALSE(FilesWritten());
}

TEST_F(ModelUploadTest, PlainHttpServerReceivesNothing)
{
    // Built without the flag the fixture passes, so its address is not https. The client must
    // refuse before sending anything, which the empty request list shows.
    CFakeHttpServer plain;
    plain.AnswerNext(200, kPasswordAccepted);
    WriteProfileString("General", "sGeophysicalDatabaseServer", plain.BaseUrl());
    documentClient = std::make_unique<CGeophysicalDatabase>();
    EXPECT_FALSE(Upload());
    EXPECT_TRUE(plain.Requests().empty());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("go only to a secure (https) address"), std::string::npos);
}

TEST_F(ModelUploadTest, ModelWithoutGeoreferenceKeepsTheNotSetMarks)
{
    // Without a georeference the upload still succeeds and still lists four corners, filled with
    // marker values. 1000 can't be mistaken for a latitude or longitude, which end at 90 and 180.
    model.geoReference.reset();
    AnswerSignInAndUsers();
    server.AnswerNext(200, "up");
    server.AnswerNext(200, "registered");
    ASSERT_TRUE(Upload());
    ASSERT_EQ(locations.m_locations.size(), 4u);
    for (const CLocation& l : locations.m_locations) {
        EXPECT_DOUBLE_EQ(l.m_latitude, 1000.0);
        EXPECT_DOUBLE_EQ(l.m_longitude, 1000.0);
        EXPECT_DOUBLE_EQ(l.m_easting, -10000000.0);
    }
}

} // namespace
