// One sign-in to the suite's server, made on the stack for one button press: an HTTPS form post
// of user name and password to the password check, confirmed by the same rule as the main
// program's password check (status 200, the user name as a whole word, the form not echoed),
// so a password is kept only after a real sign-in.
//
// The check is always sent over TLS with certificates verified and the short requests' bounds,
// while the window repaints; a check URL that is not https is refused unsent. The password is
// never written to a message or trace.
#pragma once

#include "platform/http/HttpClient.h"

#include <string>

// How a sign-in ended, so the user is told "the server did not answer" apart from "wrong user
// name or password".
enum class SignInResult {
    Accepted,
    Refused,    // the server answered and did not confirm the user
    NoAnswer,   // nothing came back within the bounds, or the request could not be sent
    Failed,     // the request ended otherwise (a status other than 200, the certificate refused, a
                // reply cut off): the client's m_failure says how
    NotSecure,  // the sign-in address is not https: nothing was sent
    NoUserName, // the user name is empty: nothing was sent
    NotTried,   // no request was made (no library); the user has been told
};

// The line that follows the failure message of a sign-in: `failure` (the client's m_failure) for
// Failed; empty for Accepted and NotTried.
std::string SignInFailureReason(SignInResult result, const std::string& failure = {});

class CServerLogin
{
public:
    // m_baseUrl from the deployment setting (Brannock's profile "sQuellionServer", else the
    // compiled default); m_checkUrl is m_baseUrl + "/password_check.php" unless the profile
    // holds "sPasswordURL".
    CServerLogin();

    // True when the server accepted m_userName and m_password; m_result says why not, and
    // m_failure, for Failed, what the server answered (HttpFailureReason). Only a request that
    // cannot be sent for want of a connection shows a message ("Error in sending request. Check
    // internet connection.").
    bool CheckServerLogin();
    SignInResult m_result = SignInResult::Refused;
    std::string m_failure;

    std::string m_baseUrl;
    std::string m_checkUrl;
    std::string m_userName;
    std::string m_password;

    long m_connectTimeoutMs = kShortRequestConnectMs;
    long m_totalTimeoutMs = kShortRequestTotalMs;
};

inline constexpr const char* kDefaultSuiteServer = "https://www.quellion.example";
