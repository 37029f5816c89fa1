#include "companion/ZAVGeophys.h"

#include "companion/CompanionTrace.h"
#include "companion/PartnerSignInReply.h"
#include "companion/ReplyText.h"
#include "foundation/helpers/Settings.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/ProgramLibrary.h"
#include "platform/UserInteraction.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpFailure.h"

#include <algorithm>
#include <utility>

namespace
{

using ZAVGetFn = const char16_t* (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*);
using LastFailureFn = const char16_t* (*)();

// The library's zero-terminated text, looked at up to `maxUnits` units and no further: a text
// longer than that comes back as `maxUnits` + 1 units.
std::u16string_view BoundedText(const char16_t* text, size_t maxUnits)
{
    size_t length = 0;
    while (length <= maxUnits && text[length] != 0)
        ++length;
    return std::u16string_view(text, length);
}

// The next occurrence at or after a position that only moves forward, found once: a name or
// quote that is far away, or absent, is not searched for again at every record.
class CForwardFinder
{
public:
    CForwardFinder(std::string_view text, std::string_view needle, bool anyOf = false)
        : m_text(text), m_needle(needle), m_anyOf(anyOf)
    {
    }
    size_t Next(size_t pos)
    {
        if (!m_searched || pos < m_from || (m_at != kNone && m_at < pos)) {
            m_from = pos;
            m_at = m_anyOf ? m_text.find_first_of(m_needle, pos) : m_text.find(m_needle, pos);
            m_searched = true;
        }
        return m_at;
    }

    static constexpr size_t kNone = std::string_view::npos;

private:
    std::string_view m_text;
    std::string_view m_needle;
    bool m_anyOf;
    bool m_searched = false;
    size_t m_from = 0;
    size_t m_at = kNone;
};

// The value of the item whose name ends just before `pos`: the quoted text that follows, else
// the first integer that follows, as ExtractQuotedText and ExtractFirstInteger read the rest of
// the reply from there.
class CValueReader
{
public:
    explicit CValueReader(std::string_view reply)
        : m_reply(reply), m_open(reply, "\""), m_close(reply, "\""), m_run(reply, "-0123456789", true)
    {
    }
    std::string Read(size_t pos)
    {
        const size_t open = m_open.Next(pos);
        if (open != CForwardFinder::kNone) {
            const size_t close = m_close.Next(open + 1);
            if (close != CForwardFinder::kNone && close > open + 1)
                return ExtractQuotedText(m_reply.substr(open, close + 1 - open));
        }
        const size_t run = m_run.Next(pos);
        if (run == CForwardFinder::kNone)
            return "0";
        if (run != m_lastRun) {
            m_lastRun = run;
            m_lastValue = Sprintf("%d", ExtractFirstInteger(m_reply.substr(run)));
        }
        return m_lastValue;
    }

private:
    std::string_view m_reply;
    CForwardFinder m_open;
    CForwardFinder m_close;
    CForwardFinder m_run;
    size_t m_lastRun = CForwardFinder::kNone;
    std::string m_lastValue;
};

std::string ReplyText(const char16_t* reply)
{
    return reply == nullptr ? std::string() : Utf16ToUtf8(std::u16string_view(reply));
}

// A binary reply carries one byte in each UTF-16 unit.
std::string ReplyBytes(const char16_t* reply)
{
    std::string bytes;
    if (reply != nullptr)
        for (const char16_t* p = reply; *p != 0; ++p)
            bytes.push_back(static_cast<char>(*p & 0xFF));
    return bytes;
}

int ScanInt(const std::string& text)
{
    int value = 0;
    Sscanf(text, "%d", &value);
    return value;
}

std::string WithoutTrailingSlashes(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// The upload library from the program's folder; null, with the user told, when it cannot be
// loaded.
void* LoadUploadLibrary(const std::string& name)
{
    void* library = LoadProgramLibrary(name);
    if (library == nullptr)
        UI().MessageBox(Sprintf("Unable to load %s\n", name.c_str()), {}, MessageButtons::Ok,
                        MessageIcon::None);
    return library;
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
        m_ssl = 0;
        break;
    case 1:
        m_baseUrl = kZAVSuiteServer;
        m_apiUrl = kZAVLocalServer;
        m_ssl = 1;
        break;
    default: {
        std::string stored;
        GetAppRegistryString("ZAVDB_URL", stored);
        stored = WithoutTrailingSlashes(std::move(stored));
        m_baseUrl = stored.empty() ? std::string(kZAVPartnerServer) : stored;
        m_apiUrl = m_baseUrl + "/geophys/api";
        m_ssl = 0;
        break;
    }
    }
    SetAppRegistryString("ZAVDB_URL", m_baseUrl);
}

bool CZAVGeophys::CheckPassword()
{
    m_failure.clear();
    // As the suite's sign-in: no server is asked who an unnamed user is.
    m_result = SignInResult::NoUserName;
    if (m_userName.empty())
        return false;
    m_result = SignInResult::NotTried;
    const bool php = m_serverMode == 0 || m_serverMode == 1;
    const std::string signIn = m_apiUrl + (php ? "/password_check.php" : "/password_check");
    // The library would post the password to this address.
    if (!IsHttpsUrl(signIn)) {
        m_result = SignInResult::NotSecure;
        return false;
    }
    void* library = LoadUploadLibrary(m_library);
    if (library == nullptr)
        return false;
    CompanionTrace(signIn + "\n");
    auto get = reinterpret_cast<ZAVGetFn>(FindLibraryExport(library, "HttpZAVGet"));
    if (get == nullptr)
        return false;
    // Our library tells why it has no reply; another one may not, and says less.
    auto lastFailure = reinterpret_cast<LastFailureFn>(FindLibraryExport(library, "KalvoLastFailure"));
    try {
        const std::u16string user = Utf8ToUtf16(m_userName);
        const std::u16string password = Utf8ToUtf16(m_password);
        const std::u16string url = Utf8ToUtf16(signIn);
        // The library's texts live on the thread that called it: read there.
        bool replied = false, confirmed = false;
        std::u16string failure;
        UI().RunWhileWaiting("Signing in to the ZAV Geophysical database...", [&] {
            const char16_t* answer = get(user.c_str(), password.c_str(), url.c_str(), u"");
            replied = answer != nullptr;
            if (!replied) {
                if (const char16_t* why = lastFailure != nullptr ? lastFailure() : nullptr)
                    failure = CutToUtf16Units(std::u16string_view(BoundedText(why, 512)), 512);
                return;
            }
            const std::u16string_view reply = BoundedText(answer, kSignInReplyBytes);
            confirmed = reply.size() <= kSignInReplyBytes && PartnerReplyConfirmsSignIn(Utf16ToUtf8(reply));
        });
        if (!replied) {
            m_failure = MessageSafeText(Utf16ToUtf8(failure));
            m_result = m_failure.empty() ? SignInResult::NoAnswer : SignInResult::Failed;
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

std::vector<CZAVRecord> CZAVGeophys::ParseReply(std::string_view reply, const std::string& name1,
                                                const std::string& name2, const std::string& name3)
{
    // The names only: values are the server's and may be what the request sent.
    CompanionTrace("(" + name1 + ") (" + name2 + ") (" + name3 + ")\n");
    std::vector<CZAVRecord> records;
    if (name1.empty())
        return records;
    CValueReader values(reply);
    CForwardFinder first(reply, name1), second(reply, name2), third(reply, name3);
    // Past a name come its closing quote and colon; a reply may end sooner.
    auto after = [&reply](size_t at, const std::string& name) {
        return std::min(reply.size(), at + name.size() + 2);
    };
    // The values of a reply are parts of it: more bytes than it has means one value is taken
    // again and again, for records the server never sent.
    size_t valueBytes = 0;
    size_t pos = 0;
    for (;;) {
        const size_t at = first.Next(pos);
        if (at == CForwardFinder::kNone)
            break;
        pos = after(at, name1);
        CZAVRecord record{values.Read(pos)};
        for (auto [finder, name] : {std::pair{&second, &name2}, std::pair{&third, &name3}}) {
            if (name->empty())
                continue;
            const size_t found = finder->Next(pos);
            if (found == CForwardFinder::kNone)
                continue;
            pos = after(found, *name);
            record.push_back(values.Read(pos));
        }
        for (const std::string& value : record)
            valueBytes += value.size();
        if (valueBytes > reply.size())
            break;
        records.push_back(std::move(record));
    }
    return records;
}

std::string CZAVGeophys::RequestViaLibrary(const std::string& requestName, const std::string& query,
                                           int binary)
{
    const bool php = m_serverMode == 0 || m_serverMode == 1;
    const std::string signIn = m_baseUrl + (php ? "/password_check.php" : "/password_check");
    const std::string url =
        m_baseUrl + "/" + requestName + (php ? ".php" : "") + (query.empty() ? "" : "?" + query);
    // The library posts the password to both addresses.
    if (!IsHttpsUrl(signIn) || !IsHttpsUrl(url))
        return {};
    void* library = LoadUploadLibrary(m_library);
    if (library == nullptr)
        return {};
    CompanionTrace(signIn + "\n" + url + "\n");
    auto get = reinterpret_cast<ZAVGetFn>(
        FindLibraryExport(library, binary == 1 ? "HttpZAVGetBinary" : "HttpZAVGet"));
    if (get == nullptr)
        return {};
    try {
        const std::u16string user = Utf8ToUtf16(m_userName);
        const std::u16string password = Utf8ToUtf16(m_password);
        const std::u16string signInText = Utf8ToUtf16(signIn);
        const std::u16string urlText = Utf8ToUtf16(url);
        // The library's text lives on the thread that called it: copied there.
        std::string reply;
        UI().RunWhileWaiting("Waiting for the ZAV Geophysical database...", [&] {
            const char16_t* answer = get(user.c_str(), password.c_str(), signInText.c_str(), urlText.c_str());
            reply = binary == 1 ? ReplyBytes(answer) : ReplyText(answer);
        });
        return reply;
    } catch (...) {
        CompanionTrace("Unable to connect to the ZAV database\n");
        return {};
    }
}

int CZAVGeophys::GetGeophysicsList(int projectId)
{
    const std::string name = "geophysics_list";
    const std::string query = Sprintf("proj_id=%d", projectId);
    CompanionTrace(name + query + "\n");
    const std::vector<CZAVRecord> records =
        ParseReply(RequestViaLibrary(name, query, 0), "geophys_id", "site_name", "file_name");
    m_geophysicalData.clear();
    for (const CZAVRecord& r : records) {
        CZAVGeophysicalData& data = m_geophysicalData.emplace_back();
        data.id = ScanInt(r[0]);
        if (r.size() > 1)
            data.siteName = r[1];
        if (r.size() > 2)
            data.fileName = r[2];
    }
    CompanionTrace(Sprintf("nGeophysicalData = %d\n", static_cast<int>(m_geophysicalData.size())));
    return static_cast<int>(m_geophysicalData.size());
}

std::string CZAVGeophys::GetGeophysicsFile(int geophysId)
{
    const std::string name = "get_geophysics_file";
    const std::string query = Sprintf("geophys_id=%d", geophysId);
    CompanionTrace(name + query + "\n");
    return RequestViaLibrary(name, query, 1);
}

int CZAVGeophys::GetFiscalYears()
{
    const std::string name = "get_tree_resources_fiscal_year";
    const std::string query = Sprintf("office_cd=%d", m_currentOfficeCode);
    CompanionTrace(name + query + "\n");
    const std::vector<CZAVRecord> records =
        ParseReply(RequestViaLibrary(name, query, 0), "fiscal_year", "", "");
    m_fiscalYears.clear();
    for (const CZAVRecord& r : records)
        m_fiscalYears.push_back(ScanInt(r[0]));
    return static_cast<int>(m_fiscalYears.size());
}

int CZAVGeophys::GetOffices()
{
    // Replies are UTF-8 throughout, so no locale is needed for the office names.
    const std::string name = "get_tree_resources_office";
    CompanionTrace(name + "\n");
    const std::vector<CZAVRecord> records = ParseReply(RequestViaLibrary(name, "", 0), "cd", "nm", "");
    m_offices.clear();
    for (const CZAVRecord& r : records) {
        CZAVOffice& office = m_offices.emplace_back();
        office.code = ScanInt(r[0]);
        if (r.size() > 1)
            office.name = r[1];
    }
    return static_cast<int>(m_offices.size());
}

std::vector<CZAVRecord> CZAVGeophys::GetOrderNumbers()
{
    const std::string name = "get_tree_resources_order_no";
    const std::string query =
        Sprintf("office_cd=%d&fiscal_year=%d", m_currentOfficeCode, m_currentFiscalYear);
    CompanionTrace(name + query + "\n");
    return ParseReply(RequestViaLibrary(name, query, 0), "from", "to", "");
}

int CZAVGeophys::GetProjects()
{
    const std::string name = "get_tree_resources_project";
    const std::string query =
        Sprintf("office_cd=%d&fiscal_year=%d", m_currentOfficeCode, m_currentFiscalYear);
    CompanionTrace(name + query + "\n");
    const std::vector<CZAVRecord> records =
        ParseReply(RequestViaLibrary(name, query, 0), "proj_id", "survey_nm", "");
    m_projects.clear();
    for (const CZAVRecord& r : records) {
        CZAVProject& project = m_projects.emplace_back();
        project.id = ScanInt(r[0]);
        if (r.size() > 1)
            project.surveyName = r[1];
    }
    CompanionTrace(Sprintf("nProject = %d\n", static_cast<int>(m_projects.size())));
    return static_cast<int>(m_projects.size());
}

std::string CZAVGeophys::Register(int geophysId)
{
    CompanionTrace("register" + Sprintf("geophys_id=%d", geophysId) + "\n");
    return {};
}

std::string CZAVGeophys::request(const std::string& requestName, const std::string& form)
{
    CHttpRequest post;
    post.url = Sprintf("%s/%s.php", m_baseUrl.c_str(), requestName.c_str());
    post.method = "POST";
    post.userAgent = "HTTP Post Test App";
    post.headers = {"Content-type: application/x-www-form-urlencoded"};
    post.body = form;
    post.connectTimeoutMs = 1000;
    // The form carries the user's data: an address that is not https gets nothing.
    post.requireHttps = true;
    CHttpReply reply;
    UI().RunWhileWaiting("Waiting for the ZAV Geophysical database...", [&] {
        reply = HttpPerform(post);
        if (reply.outcome == CHttpReply::Outcome::SendFailed && reply.certificateProblem.empty())
            reply = HttpPerform(post); // one retry
    });
    if (reply.outcome == CHttpReply::Outcome::Ok && reply.status == 200)
        return reply.body;
    return Sprintf("%d", reply.status);
}
