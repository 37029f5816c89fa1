// "Database information" (template 163): the database user and project a model is uploaded under,
// and whether it is open to the public. The user list is the client's; its entry 0 is "-----"
// (no user), so the user at list index i is the client's user i - 1. Every change of user asks
// the server for that user's projects (the client's selected user and project list change with
// it, whether the dialog then ends with OK or not), and preselects the last project named exactly
// as the default project name. OK needs a real user and a listed project; it then gives the
// client its selected user, project and public flag.
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CGeophysicalDatabase;

struct CDlgDatabaseInformationFields {
    int32_t userIndex = 0;
    int32_t projectIndex = 0;
    int32_t openToPublic = 0;
};

class CDlgDatabaseInformation : public CFieldRecord<CDlgDatabaseInformationFields>
{
public:
    enum : int {
        IDD = 163,
        IDC_SELECTION_GROUP = 1243,
        IDC_USER_LABEL = 1244,
        IDC_USER = 1245,
        IDC_PROJECT_LABEL = 1246,
        IDC_OPEN_TO_PUBLIC = 1247,
        IDC_PROJECT = 1248,
    };
    static constexpr const char* kNoUser = "-----";

    CDlgDatabaseInformation();

    // Lists the users and, when signed in, the first user's projects.
    void OnInitDialog() override;
    // IDC_USER (a new selection): the chosen user's projects.
    void OnCommand(int id) override;
    bool IsVisible(int controlId) const override;
    std::vector<std::string> ComboEntries(int controlId) const override;

    int32_t signedIn = 0;
    CGeophysicalDatabase* database = nullptr; // the upload's client, not owned
    std::string defaultProjectName;
    // The project request, by the user's database id; the project count. The client's own
    // request unless a test replaces it.
    std::function<int(CGeophysicalDatabase&, int userDatabaseId)> fetchProjects;

protected:
    bool Check(std::string& problem) const override;

private:
    void FillProjectList();
    std::vector<std::string> m_userEntries;
    std::vector<std::string> m_projectEntries;
    bool m_projectShown = false;
};
