// The main program's client of the suite's geophysical database server: the signed-in user name
// and password, the password check, the user and project lists, and the model upload through the
// upload library (libKALVO_DLL.so from the program's own folder).
//
// Requests are form posts with the agent "HTTP Post Test App" over the platform's HTTP layer
// (certificates always checked, time-outs always set), sent only to https addresses: an address
// of another scheme is refused with a message and nothing is sent. The user waits for each in
// front of a window that repaints. Replies are read whole and parsed through the XML layer; a
// reply that does not parse, or lists an entry without its id or name, leaves the list as it
// was. The password is kept only through the protected settings helpers and is never written to
// a message, log or trace.
#pragma once

#include "interchange/database/ProjectName.h"
#include "interchange/database/UserName.h"
#include "platform/http/HttpClient.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSiteAndDataInformation;

class CGeophysicalDatabase
{
public:
    CGeophysicalDatabase();
    CGeophysicalDatabase(const CGeophysicalDatabase&) = delete;
    CGeophysicalDatabase& operator=(const CGeophysicalDatabase&) = delete;

    // Result of the last profile write.
    int SaveSettings();
    // Characters received (0 = nothing); fills the user list.
    int FetchUsers();
    // The user count, or -1 (list unchanged) when the reply is not a user list.
    int ParseUsers(const std::string& reply);
    // Empties the user list; the selected user then names none.
    void DeleteUsers();
    // The project count; 0 (list unchanged) when the reply is not a project list.
    int FetchProjects(int userDatabaseId);
    // The project count, or -1 (list unchanged) when the reply is not a project list.
    int ParseProjects(const std::string& reply);
    // 1 when the server confirmed the user name and password, else 0; m_lastCheck says why.
    int CheckPassword();
    // Characters of the server's reply; 0 when nothing was sent.
    int UploadModel(const std::string& modelPath, const std::string& siteName, const std::string& application,
                    const std::string& method, const std::string& headerPath, int publicServer);

    std::string m_siteRoot;
    std::string m_usersAddress;
    std::string m_databaseAddress;
    std::string m_projectsAddress;
    std::string m_passwordCheckAddress;
    int32_t m_selectedUser = 0;
    int32_t m_selectedProject = 0;
    int32_t m_userCount = 0;
    std::vector<std::unique_ptr<CUserName>> m_users;
    int32_t m_projectCount = 0;
    std::vector<std::unique_ptr<CProjectName>> m_projects;
    int32_t m_public = 0;
    int32_t m_almighty = 0;
    std::string m_userName;
    std::string m_password;

    enum class CheckResult {
        Accepted,
        Refused,    // the server answered and did not confirm the user
        Failed,     // no whole answer of status 200 (or the address is not https); the user has been told
        NoUserName, // nothing was sent for an empty user name; the user has been told
    };
    CheckResult m_lastCheck = CheckResult::Refused;

    // Bounds of every form post; a server that does not answer ends the request at the total.
    long m_connectTimeoutMs = kShortRequestConnectMs;
    long m_totalTimeoutMs = kShortRequestTotalMs;
    // The upload library's file name in the program's folder (tests name one that is absent).
    std::string m_uploadLibrary = "libKALVO_DLL.so";
};

inline constexpr const char* kDatabaseUserAgent = "HTTP Post Test App";
inline constexpr const char* kDefaultDatabaseServer = "https://geodb.quellion.example";
inline constexpr const char* kDefaultDatabaseTestServer = "https://localhost";

// One form post: the reply up to and including the first `terminator` (the whole reply when it
// has none) in `reply`; returns its length in characters, 0 after a status other than 200, no
// status at all, a reply cut off or too large, an empty reply or a request that could not be sent
// (each with its message).
int PostFormAndReadUntil(const std::string& address, const std::string& body, const std::string& terminator,
                         std::string& reply, long connectTimeoutMs = kShortRequestConnectMs,
                         long totalTimeoutMs = kShortRequestTotalMs);

// Writes the model file "temp.md3" (through `writeModelFile`, which gets the path and returns
// whether the file was written) and the header file "header_info.xml" into `folder`, and gives
// both paths; false, after a message, when either could not be written.
using ModelFileWriter = std::function<bool(const std::string& path)>;
bool WriteUploadFiles(const std::string& folder, const CSiteAndDataInformation& block,
                      const ModelFileWriter& writeModelFile, std::string& modelPath, std::string& headerPath);
