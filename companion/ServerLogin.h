// One sign-in to the suite's server, made on the stack for one button press: an HTTPS form post
// of user name and password to the password check, confirmed by the same rule as the main
// program's password check (status 200 and a "user" reply naming exactly this user), so a
// password is kept only after a real sign-in.
//
// The check is always sent over TLS with certificates verified and time-outs set; a check URL
// that is not https is refused unsent. The password is never written to a message or trace.
#pragma once

#include <string>

class CServerLogin
{
public:
    // m_baseUrl from the deployment setting (Brannock's profile "sQuellionServer", else the
    // compiled default); m_checkUrl is m_baseUrl + "/password_check.php" unless the profile
    // holds "sPasswordURL".
    CServerLogin();

    // True when the server accepted m_userName and m_password. Only a request that cannot be
    // sent shows a message ("Error in sending request. Check internet connection.").
    bool CheckServerLogin();

    std::string m_baseUrl;
    std::string m_checkUrl;
    std::string m_userName;
    std::string m_password;

    long m_connectTimeoutMs = 10000;
    long m_totalTimeoutMs = 60000;
};

// True when the address's scheme is "https" (in any letter case): personal data and passwords go
// only to such an address.
bool IsHttpsUrl(const std::string& url);

inline constexpr const char* kDefaultSuiteServer = "https://www.quellion.example";
