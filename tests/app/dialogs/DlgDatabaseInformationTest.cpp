/*
 * Checks how the upload dialog fills its user and project lists and what it writes back to the
 * database client. Choosing a user calls fetchProjects with that user's database id, which refills
 * the client's project list, and the dialog then looks for the default project name in it. A fake
 * client stands behind the callback and logs the ids, so the tests can tell a missing request from
 * an empty answer. OK is refused until both a user and a project are chosen.
 */
#include "app/dialogs/DlgDatabaseInformation.h"

#include "DialogScript.h"
#include "interchange/database/GeophysicalDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{

// A client whose project request answers from a table by user id and records each request.
struct FakeClient {
    CGeophysicalDatabase db;
    std::map<int, std::vector<std::string>> projects;
    std::vector<int> requests;

    explicit FakeClient(std::vector<std::pair<int, std::string>> users)
    {
        // The database id is kept apart from the position in the list: alice is entry 0 but has id
        // 17. Requests go by id, selections by position.
        for (auto& [id, name] : users) {
            auto user = std::make_unique<CUserName>();
            user->m_databaseId = id;
            user->m_name = name;
            db.m_users.push_back(std::move(user));
        }
        db.m_userCount = static_cast<int32_t>(db.m_users.size());
    }
    // The callback captures this, so the client must outlive any use of the dialog; the tests
    // declare it before the dialog for that reason.
    void Attach(CDlgDatabaseInformation& d)
    {
        d.signedIn = 1;
        d.database = &db;
        d.fetchProjects = [this](CGeophysicalDatabase& client, int id) {
            requests.push_back(id);
            // The old list has to go first, or the projects of the previous user would stay in
            // front of the new ones. An id without an entry in the table gets an empty list and
            // the result 0.
            client.m_projects.clear();
            for (const std::string& name : projects[id]) {
                auto p = std::make_unique<CProjectName>();
                p->m_name = name;
                client.m_projects.push_back(std::move(p));
            }
            client.m_projectCount = static_cast<int32_t>(client.m_projects.size());
            return client.m_projectCount;
        };
    }
};

TEST(DlgDatabaseInformation, ListsTheUsersAndTheFirstUsersProjectsWithTheLastExactNameChosen)
{
    // "Site B" stands at positions 1 and 3 and the later one wins, giving 3. The comparison heeds
    // case, so "site b" matches nothing and falls back to position 0, as the empty name does.
    const struct {
        const char* defaultName;
        int index;
    } cases[] = {{"Site B", 3}, {"site b", 0}, {"Site A", 0}, {"", 0}, {"Site C", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultName);
        FakeClient client({{17, "alice"}, {23, "bob"}});
        client.projects[17] = {"Site A", "Site B", "Site C", "Site B"};
        CDlgDatabaseInformation d;
        client.Attach(d);
        d.defaultProjectName = c.defaultName;
        d.OnInitDialog();
        EXPECT_EQ(d.ComboEntries(CDlgDatabaseInformation::IDC_USER),
                  (std::vector<std::string>{"-----", "alice", "bob"}));
        // Entry 0 of the combo is the "-----" line, so combo index 1 is user 0 in the client. The
        // two numberings differ by one throughout.
        EXPECT_EQ(d.edits.userIndex, 1);
        EXPECT_EQ(client.requests, std::vector<int>{17});
        EXPECT_EQ(client.db.m_selectedUser, 0);
        EXPECT_EQ(d.ComboEntries(CDlgDatabaseInformation::IDC_PROJECT).size(), 4u);
        EXPECT_EQ(d.edits.projectIndex, c.index);
        for (int id : {1243, 1244, 1245, 1248})
            EXPECT_TRUE(d.IsVisible(id)) << id;
    }
}

TEST(DlgDatabaseInformation, ChangingTheUserFetchesItsProjectsAndNoUserFetchesNothingAndRefusesOk)
{
    CScriptedUserInteraction ui;
    FakeClient client({{17, "alice"}, {23, "bob"}});
    client.projects[17] = {"Site A"};
    client.projects[23] = {"Bob 1", "Bob 2"};
    CDlgDatabaseInformation d;
    client.Attach(d);
    d.defaultProjectName = "Bob 2";
    // OK after this step is refused, which keeps the dialog open and lets the script go on to
    // chooseBob.
    auto chooseNone = Step<CDlgDatabaseInformation>(
        [&](CDlgDatabaseInformation& r) {
            r.edits.userIndex = 0;
            r.OnCommand(CDlgDatabaseInformation::IDC_USER);
            EXPECT_EQ(client.requests, std::vector<int>{17}); // no request for "-----"
            EXPECT_TRUE(r.ComboEntries(CDlgDatabaseInformation::IDC_PROJECT).empty());
            EXPECT_EQ(client.db.m_selectedUser, -1);
        },
        IDOK);
    auto chooseBob = Step<CDlgDatabaseInformation>(
        [&](CDlgDatabaseInformation& r) {
            r.edits.userIndex = 2;
            r.edits.openToPublic = 1;
            r.OnCommand(CDlgDatabaseInformation::IDC_USER);
            // "Bob 2" is the default name, and it is looked up again after each fetch, here at
            // position 1 of Bob's list.
            EXPECT_EQ(r.edits.projectIndex, 1);
        },
        IDOK);
    EXPECT_EQ(RunScripted(d, ui, {chooseNone, chooseBob}), IDOK);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Choose a user name."});
    // 17 was requested once when the dialog opened. Going to "-----" added nothing, and Bob added
    // 23.
    EXPECT_EQ(client.requests, (std::vector<int>{17, 23}));
    EXPECT_EQ(client.db.m_selectedUser, 1);
    EXPECT_EQ(client.db.m_selectedProject, 1);
    EXPECT_EQ(client.db.m_public, 1);
}

TEST(DlgDatabaseInformation, NoUserOrNoProjectLeavesOnlyCancel)
{
    CScriptedUserInteraction ui;
    FakeClient client({});
    CDlgDatabaseInformation d;
    client.Attach(d);
    auto ok = Step<CDlgDatabaseInformation>(
        [](CDlgDatabaseInformation& r) {
            EXPECT_EQ(r.ComboEntries(CDlgDatabaseInformation::IDC_USER), std::vector<std::string>{"-----"});
            EXPECT_EQ(r.edits.userIndex, 0);
            EXPECT_TRUE(r.ComboEntries(CDlgDatabaseInformation::IDC_PROJECT).empty());
        },
        IDOK);
    EXPECT_EQ(RunScripted(d, ui, {ok}), IDCANCEL);
    EXPECT_TRUE(client.requests.empty());

    FakeClient withoutProjects({{5, "carol"}});
    CDlgDatabaseInformation e;
    withoutProjects.Attach(e);
    // Carol is listed but has no projects, so OK is refused again. Both runs share ui, which is
    // why only the last message is compared.
    EXPECT_EQ(RunScripted(e, ui, {Step<CDlgDatabaseInformation>([](CDlgDatabaseInformation&) {}, IDOK)}),
              IDCANCEL);
    EXPECT_EQ(ui.Messages().back(), "The chosen user has no project to upload to.");
}

TEST(DlgDatabaseInformation, NotSignedInHidesTheSelection)
{
    FakeClient client({{17, "alice"}});
    CDlgDatabaseInformation d;
    client.Attach(d);
    // This has to come after Attach, which sets signedIn to 1. The user is there in the client,
    // yet no projects are requested.
    d.signedIn = 0;
    d.OnInitDialog();
    for (int id : {1243, 1244, 1245, 1248})
        EXPECT_FALSE(d.IsVisible(id)) << id;
    EXPECT_TRUE(d.IsVisible(CDlgDatabaseInformation::IDC_OPEN_TO_PUBLIC));
    EXPECT_TRUE(client.requests.empty());
}

} // namespace
