#include "companion/ServerLogin.h"

#include "companion/CompanionProfile.h"
#include "interchange/database/GeophysicalDatabase.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "platform/http/HttpClient.h"
#include "platform/http/UrlEncode.h"

#include <chrono>
#include <random>

bool IsHttpsUrl(const std::string& url)
{
    static const char kScheme[] = "https://";
    if (url.size() < sizeof kScheme - 1)
        return false;
    for (size_t i = 0; i + 1 < sizeof kScheme; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kScheme[i])
            return false;
    }
    return true;
}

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

CServerLogin::CServerLogin()
{
    m_baseUrl = kDefaultSuiteServer;
    GetProfileStringValue("sQuellionServer", m_baseUrl);
    m_checkUrl = Sprintf("%s/password_check.php", m_baseUrl.c_str());
    GetProfileStringValue("sPasswordURL", m_checkUrl);
}

bool CServerLogin::CheckServerLogin()
{
    // A password goes only to a server that proved who it is.
    if (m_userName.empty() || !IsHttpsUrl(m_checkUrl))
        return false;
    CHttpRequest request;
    request.url = m_checkUrl;
    request.method = "POST";
    request.userAgent = "HTTP Post Test App";
    request.headers = {"Content-type: application/x-www-form-urlencoded"};
    request.body = Sprintf("username=%s&password=%s&magic=%d", UrlEncodeText(m_userName).c_str(),
                           UrlEncodeText(m_password).c_str(), Magic());
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.totalTimeoutMs = m_totalTimeoutMs;
    const CHttpReply reply = HttpPerform(request);
    if (reply.outcome == CHttpReply::Outcome::SendFailed) {
        UI().MessageBox("Error in sending request. Check internet connection.", {}, MessageButtons::Ok,
                        MessageIcon::None);
        return false;
    }
    return reply.outcome == CHttpReply::Outcome::Ok && reply.status == 200 &&
           PasswordReplyConfirmsUser(reply.body, m_userName);
}
