/*
 * Offers the users and projects held by a database client and records the choice in that client.
 * Opening the dialog and changing the user both go through FillProjectList, which selects the user
 * in the client and then fetches the projects. User list indexes run one ahead of the client's
 * because of the kNoUser entry, while project indexes are the same in both.
 */
#include "app/dialogs/DlgDatabaseInformation.h"

#include "interchange/database/GeophysicalDatabase.h"

#include <algorithm>

CDlgDatabaseInformation::CDlgDatabaseInformation()
    : CFieldRecord(IDD, "Database information"),
      fetchProjects([](CGeophysicalDatabase& db, int id) { return db.FetchProjects(id); })
{
}

void CDlgDatabaseInformation::OnInitDialog()
{
    CFieldRecord::OnInitDialog();
    m_projectShown = false;
    m_userEntries.clear();
    m_projectEntries.clear();
    if (signedIn != 1 || database == nullptr)
        return;
    m_userEntries.push_back(kNoUser);
    if (database->m_userCount > 0) {
        edits.userIndex = 1;
        // Capped by the vector's size, so a larger m_userCount cannot read past its end. A null
        // user still gets an empty entry, which keeps list positions in step with the client's.
        const size_t count = std::min<size_t>(database->m_userCount, database->m_users.size());
        for (size_t i = 0; i < count; ++i)
            m_userEntries.push_back(database->m_users[i] ? database->m_users[i]->m_name : std::string());
    }
    FillProjectList();
}

void CDlgDatabaseInformation::OnCommand(int id)
{
    if (id == IDC_USER && database != nullptr)
        FillProjectList();
}

void CDlgDatabaseInformation::FillProjectList()
{
    // List index 1 selects client user 0. Index 0 gives -1, for which nothing is fetched and the
    // project list ends up empty.
    database->m_selectedUser = edits.userIndex - 1;
    int count = 0;
    const int user = database->m_selectedUser;
    if (user >= 0 && user < static_cast<int>(database->m_users.size()) && database->m_users[user])
        count = fetchProjects(*database, database->m_users[user]->m_databaseId);
    m_projectEntries.clear();
    edits.projectIndex = 0;
    // A negative count is raised to 0 first, since as a size_t it would become huge and list every
    // stored project.
    const size_t listed = std::min<size_t>(std::max(count, 0), database->m_projects.size());
    for (size_t i = 0; i < listed; ++i) {
        const std::string name = database->m_projects[i] ? database->m_projects[i]->m_name : std::string();
        if (name == defaultProjectName)
            edits.projectIndex = static_cast<int32_t>(i);
        m_projectEntries.push_back(name);
    }
    // Set even when no project was listed; the control then stays visible until the dialog is
    // opened again.
    m_projectShown = true;
}

bool CDlgDatabaseInformation::IsVisible(int controlId) const
{
    switch (controlId) {
    case IDC_SELECTION_GROUP:
    case IDC_USER_LABEL:
    case IDC_USER:
        return signedIn == 1;
    case IDC_PROJECT:
        return m_projectShown;
    default:
        return true;
    }
}

std::vector<std::string> CDlgDatabaseInformation::ComboEntries(int controlId) const
{
    if (controlId == IDC_USER)
        return m_userEntries;
    if (controlId == IDC_PROJECT)
        return m_projectEntries;
    return {};
}

bool CDlgDatabaseInformation::Check(std::string& problem) const
{
    // Without both the upload would go out under user -1 or a project that is not listed.
    if (database == nullptr || edits.userIndex < 1 ||
        edits.userIndex >= static_cast<int>(m_userEntries.size())) {
        problem = "Choose a user name.";
        return false;
    }
    // With an empty list the index 0 set by FillProjectList is refused too, because 0 is not below
    // the size 0.
    if (edits.projectIndex < 0 || edits.projectIndex >= static_cast<int>(m_projectEntries.size())) {
        problem = "The chosen user has no project to upload to.";
        return false;
    }
    // Written only after both tests, so a refusal leaves the client's project and public flag
    // unchanged.
    database->m_selectedUser = edits.userIndex - 1;
    database->m_selectedProject = edits.projectIndex;
    database->m_public = edits.openToPublic;
    return true;
}
