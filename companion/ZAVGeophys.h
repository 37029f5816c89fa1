// Client of the partner company's geophysical database: its addresses by server mode, the sign-in
// and the requests for the database's resource tree. It speaks no HTTP itself, but for `request`:
// every other request goes through the outside library (libKALVO_DLL.so, from the program's own
// folder only), whose exports "HttpZAVGet" and "HttpZAVGetBinary" take user name, password,
// sign-in URL and request URL as zero-terminated UTF-16 texts and return the reply as one (null
// for none), which stays the library's.
//
// Replies of the tree requests are lists of "name":value items; ParseReply turns them into records
// of up to three values. The sign-in reply is judged by PartnerReplyConfirmsSignIn instead. The
// password is kept in memory for the object's life only and sent only to https addresses; no
// reply is traced, as a server may send the form, password and all, back. The user waits for the
// library's answer in front of a window that repaints.
#pragma once

#include "companion/ServerLogin.h"

#include <string>
#include <string_view>
#include <vector>

// The values of one record, in the order of the item names found.
using CZAVRecord = std::vector<std::string>;

struct CZAVOffice {
    int code = 0;
    std::string name;
};
struct CZAVProject {
    int id = 0;
    std::string surveyName;
};
struct CZAVGeophysicalData {
    int id = 0;
    std::string siteName;
    std::string fileName;
};

class CZAVGeophys
{
public:
    // Mode 0 a local test server, 1 the suite's web server, 2 (and every other value) the
    // partner's database server.
    CZAVGeophys(std::string userName, std::string password, int serverMode);
    CZAVGeophys();

    // Addresses and SSL flag for the server mode; stores the base address as "ZAVDB_URL". In
    // mode 2 an address already stored as "ZAVDB_URL" (the advanced options' entry) is the base.
    void SelectServer();
    // True when the reply confirms the user by PartnerReplyConfirmsSignIn; m_result says why
    // not, and m_failure, for Failed, why the library had no reply (its KalvoLastFailure). An
    // empty user name asks no server. A reply longer than kSignInReplyBytes units confirms nothing.
    bool CheckPassword();
    // One record per occurrence of name1, each holding the value of name1 and, when given and
    // found in order after it, of name2 and name3: the quoted text after the name's closing quote
    // and colon, else the first integer there ("0" for none). Any reply gives a list, never an
    // exception; a reply whose values would hold more bytes than itself ends where they would.
    static std::vector<CZAVRecord> ParseReply(std::string_view reply, const std::string& name1,
                                              const std::string& name2, const std::string& name3);
    // The reply of one request through the library, signed in at the base address; empty when
    // there is none, or when either address is not https (nothing is sent). With `binary` 1 the
    // reply's bytes, as "HttpZAVGetBinary" hands them over one to a unit.
    std::string RequestViaLibrary(const std::string& requestName, const std::string& query, int binary);

    // The database's resource tree (nothing in Brannock asks for it yet). The list requests fill
    // their lists and return their lengths.
    int GetGeophysicsList(int projectId);
    std::string GetGeophysicsFile(int geophysId);
    int GetFiscalYears();
    int GetOffices();
    std::vector<CZAVRecord> GetOrderNumbers();
    int GetProjects();
    std::string Register(int geophysId);
    // A form post of its own to "<base>/<name>.php", only to an https base: the reply on status
    // 200, else the status as decimal text ("0" when nothing was answered or sent).
    std::string request(const std::string& requestName, const std::string& form);

    std::string m_userName;
    std::string m_password;
    int m_serverMode = 2;
    int m_ssl = 0;
    std::string m_baseUrl;
    std::string m_apiUrl;
    int m_currentOfficeCode = -1;
    int m_currentFiscalYear = 0;
    std::vector<CZAVOffice> m_offices;
    std::vector<int> m_fiscalYears;
    std::vector<CZAVProject> m_projects;
    std::vector<CZAVGeophysicalData> m_geophysicalData;

    // The library's file name in the program's folder (tests name others).
    std::string m_library = "libKALVO_DLL.so";
    SignInResult m_result = SignInResult::Refused;
    std::string m_failure;
};

// Deployment settings of the three server modes.
inline constexpr const char* kZAVLocalServer = "http://localhost/Quellion/zavdb";
inline constexpr const char* kZAVSuiteServer = "https://www.quellion.example/zavdb";
inline constexpr const char* kZAVPartnerServer = "https://zavdb.partner.example";
