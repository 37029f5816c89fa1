#include "companion/ZAVGeophys.h"

#include "companion/CompanionTrace.h"
#include "companion/PartnerSignInReply.h"
#include "foundation/helpers/Settings.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/ProgramLibrary.h"
#include "platform/UserInteraction.h"
#include "platform/http/HttpClient.h"

#include <utility>

namespace
{

using ZAVGetFn = const char16_t* (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*);

// The library's zero-terminated text, looked at up to `maxUnits` units and no further: a text
// longer than that comes back as `maxUnits` + 1 units.
std::u16string_view BoundedText(const char16_t* text, size_t maxUnits)
{
    size_t length = 0;
    while (length <= maxUnits && text[length] != 0)
        ++length;
    return std::u16string_view(text, length);
}

std::string WithoutTrailingSlashes(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

CZAVGeophys::CZAVGeophys(std::string userName, std::string password, int serverMode)
    : m_userName(std::move(userName)), m_password(std::move(password)), m_serverMode(serverMode)
{
    SelectServer();
}

CZAVGeophys::CZAVGeophys()
{
    SelectServer();
}

void CZAVGeophys::SelectServer()
{
    switch (m_serverMode) {
    case 0:
        m_baseUrl = kZAVLocalServer;
        m_apiUrl = m_baseUrl;
        break;
    case 1:
        m_baseUrl = kZAVSuiteServer;
        m_apiUrl = kZAVLocalServer;
        break;
    default: {
        std::string stored;
        GetAppRegistryString("ZAVDB_URL", stored);
        stored = WithoutTrailingSlashes(std::move(stored));
        m_baseUrl = stored.empty() ? std::string(kZAVPartnerServer) : stored;
        m_apiUrl = m_baseUrl + "/geophys/api";
        break;
    }
    }
    SetAppRegistryString("ZAVDB_URL", m_baseUrl);
}

bool CZAVGeophys::CheckPassword()
{
    m_result = SignInResult::NotTried;
    const bool php = m_serverMode == 0 || m_serverMode == 1;
    const std::string signIn = m_apiUrl + (php ? "/password_check.php" : "/password_check");
    // The library would post the password to this address.
    if (!IsHttpsUrl(signIn)) {
        m_result = SignInResult::NotSecure;
        return false;
    }
    void* library = LoadProgramLibrary(m_library);
    if (library == nullptr) {
        UI().MessageBox(Sprintf("Unable to load %s\n", m_library.c_str()), {}, MessageButtons::Ok,
                        MessageIcon::None);
        return false;
    }
    CompanionTrace(signIn + "\n");
    auto get = reinterpret_cast<ZAVGetFn>(FindLibraryExport(library, "HttpZAVGet"));
    if (get == nullptr)
        return false;
    try {
        const std::u16string user = Utf8ToUtf16(m_userName);
        const std::u16string password = Utf8ToUtf16(m_password);
        const std::u16string url = Utf8ToUtf16(signIn);
        // The library's text lives on the thread that called it: read there.
        bool replied = false, confirmed = false;
        UI().RunWhileWaiting("Signing in to the ZAV Geophysical database...", [&] {
            const char16_t* answer = get(user.c_str(), password.c_str(), url.c_str(), u"");
            replied = answer != nullptr;
            if (!replied)
                return;
            const std::u16string_view reply = BoundedText(answer, kSignInReplyBytes);
            confirmed = reply.size() <= kSignInReplyBytes && PartnerReplyConfirmsSignIn(Utf16ToUtf8(reply));
        });
        if (!replied) {
            m_result = SignInResult::NoAnswer;
            return false;
        }
        m_result = confirmed ? SignInResult::Accepted : SignInResult::Refused;
        return confirmed;
    } catch (...) {
        CompanionTrace("Unable to connect to the ZAV database\n");
        m_result = SignInResult::NoAnswer;
        return false;
    }
}
