/*
 * Posts one user name and password to the password check and sorts the outcome into a
 * SignInResult. The constructor settles the address, the caller fills in the user name and
 * password, and CheckServerLogin then sets m_result before each return. For Failed it also fills
 * m_failure, which SignInFailureReason takes to form the user's message.
 */
#include "companion/ServerLogin.h"

#include "companion/CompanionProfile.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpFailure.h"
#include "platform/http/SignInReply.h"
#include "platform/http/UrlEncode.h"

#include <chrono>
#include <random>

namespace
{

// The form's "magic": a number from 0 to 32767 that differs from one check to the next.
int Magic()
{
    std::minstd_rand generator(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int>(0, 32767)(generator);
}

} // namespace

std::string SignInFailureReason(SignInResult result, const std::string& failure)
{
    switch (result) {
    case SignInResult::Failed:
        return failure;
    case SignInResult::Refused:
        return "Wrong user name or password.";
    case SignInResult::NoAnswer:
        return "The server did not answer.";
    case SignInResult::NotSecure:
        return "The sign-in address is not a secure (https) address: nothing was sent.";
    case SignInResult::NoUserName:
        return kEmptyUserNameReason;
    // Accepted and NotTried end here, and so would a newly added result without a case of its own:
    // its message would be empty.
    default:
        return {};
    }
}

CServerLogin::CServerLogin()
{
    m_baseUrl = kDefaultSuiteServer;
    GetProfileStringValue("sQuellionServer", m_baseUrl);
    // Built once from the base URL, so changing m_baseUrl after construction does not move the
    // check; m_checkUrl has to be set as well.
    m_checkUrl = Sprintf("%s/password_check.php", m_baseUrl.c_str());
    GetProfileStringValue("sPasswordURL", m_checkUrl);
}

bool CServerLogin::CheckServerLogin()
{
    m_failure.clear();
    m_result = SignInResult::NoUserName;
    if (m_userName.empty())
        return false;
    // This preset is what remains when the reply arrives whole but does not confirm the user; the
    // earlier exits below replace it.
    m_result = SignInResult::Refused;
    // A password goes only to a server that proved who it is.
    if (!IsHttpsUrl(m_checkUrl)) {
        m_result = SignInResult::NotSecure;
        return false;
    }
    CHttpRequest request;
    request.url = m_checkUrl;
    request.method = "POST";
    request.userAgent = "HTTP Post Test App";
    request.headers = {"Content-type: application/x-www-form-urlencoded"};
    // Both texts are encoded so that a "&" or "=" inside a password cannot end its field or start
    // another.
    request.body = Sprintf("username=%s&password=%s&magic=%d", UrlEncodeText(m_userName).c_str(),
                           UrlEncodeText(m_password).c_str(), Magic());
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.totalTimeoutMs = m_totalTimeoutMs;
    request.requireHttps = true;
    CHttpReply reply;
    // The lambda writes to the local reply by reference, so the wait must not return before the
    // post has ended.
    UI().RunWhileWaiting("Signing in to the Quellion server...", [&] { reply = HttpPerform(request); });
    // Time-outs and certificate problems are left to the tests below, so the connection message
    // appears only for a plain failure to send.
    if (reply.outcome == CHttpReply::Outcome::SendFailed && !reply.timedOut &&
        reply.certificateProblem.empty()) {
        m_result = SignInResult::NoAnswer;
        UI().MessageBox("Error in sending request. Check internet connection.", {}, MessageButtons::Ok,
                        MessageIcon::None);
        return false;
    }
    if (NoAnswerInTime(reply)) {
        m_result = SignInResult::NoAnswer;
        return false;
    }
    // A refused certificate, a reply cut short (by the time-out too), a redirect or an error
    // page: no answer to the password, and the user is told what came instead.
    if (reply.outcome != CHttpReply::Outcome::Ok || reply.status != 200) {
        m_result = SignInResult::Failed;
        m_failure = HttpFailureReason(reply);
        return false;
    }
    // The sent body is passed along so that a page echoing the form, user name included, does not
    // count as a confirmation.
    if (!PasswordReplyConfirmsUser(reply.body, m_userName, m_password, request.body))
        return false;
    m_result = SignInResult::Accepted;
    return true;
}
