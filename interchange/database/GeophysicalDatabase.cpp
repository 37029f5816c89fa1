#include "interchange/database/GeophysicalDatabase.h"

#include "foundation/helpers/Settings.h"
#include "interchange/standardxml/StandardXmlModel.h"
#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/ProgramLibrary.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpFailure.h"
#include "platform/http/SignInReply.h"
#include "platform/http/UrlEncode.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlElementList.h"
#include "platform/xml/XmlException.h"

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <unistd.h>

namespace
{

const char* const kGeneral = "General";
const char* const kSendError = "Error in sending request. Check internet connection.";
// The longest header line the HTTP library holds: a longer one ends the reply as too large.
constexpr size_t kHttpHeaderLineBytes = 100u << 10;

// Characters as the suite counts them: UTF-16 units of the decoded reply.
int CharacterCount(const std::string& text)
{
    return static_cast<int>(Utf8ToUtf16(text).size());
}

CHttpReply PostForm(const std::string& address, const std::string& body, long connectTimeoutMs,
                    long totalTimeoutMs)
{
    CHttpRequest request;
    request.url = address;
    request.method = "POST";
    request.userAgent = kDatabaseUserAgent;
    request.headers = {"Content-type: application/x-www-form-urlencoded"};
    request.body = body;
    request.connectTimeoutMs = connectTimeoutMs;
    request.totalTimeoutMs = totalTimeoutMs;
    request.requireHttps = true;
    CHttpReply reply;
    UI().RunWhileWaiting("Waiting for the database server...", [&] { reply = HttpPerform(request); });
    return reply;
}

// A reply refused whole as too large, whatever its status, with the bound it passed.
void ShowTooLarge(const CHttpReply& answer)
{
    const std::string bound = answer.body.size() >= kMaxHttpReplyBytes
                                  ? Sprintf("more than %zu MiB", kMaxHttpReplyBytes >> 20)
                                  : Sprintf("a header line of more than %zu KiB", kHttpHeaderLineBytes >> 10);
    UI().MessageBox(
        Sprintf("The database server's reply was too large: %s. Nothing was read.", bound.c_str()), {},
        MessageButtons::Ok, MessageIcon::Warning);
}

// How a form post ended that brought no whole reply to read, told in one message: nothing sent to
// an address that is not https, a refused certificate, no answer in time, no connection, a reply
// too large, a connection closed before any status, or a reply cut off (by the time-out too).
// True when it was one of them; a whole reply, of any status, is the caller's to read.
bool ToldNoWholeReply(const CHttpReply& reply, const std::string& address)
{
    if (reply.outcome == CHttpReply::Outcome::NotSecure) {
        UI().MessageBox(Sprintf("Nothing was sent to %s: user names and passwords go only to a secure "
                                "(https) address.",
                                address.c_str()),
                        {}, MessageButtons::Ok, MessageIcon::Error);
    } else if (!reply.certificateProblem.empty()) {
        UI().MessageBox(HttpFailureReason(reply), {}, MessageButtons::Ok, MessageIcon::Warning);
    } else if (NoAnswerInTime(reply)) {
        UI().MessageBox("The database server did not answer. Check internet connection and try again.", {},
                        MessageButtons::Ok, MessageIcon::Warning);
    } else if (reply.outcome == CHttpReply::Outcome::SendFailed) {
        UI().MessageBox(kSendError, {}, MessageButtons::Ok, MessageIcon::None);
    } else if (reply.outcome == CHttpReply::Outcome::TooLarge) {
        // Its first part is no list and no answer about the user.
        ShowTooLarge(reply);
    } else if (reply.status == 0) {
        UI().MessageBox("The database server closed the connection before it answered. Check internet "
                        "connection and try again.",
                        {}, MessageButtons::Ok, MessageIcon::Warning);
    } else if (reply.outcome != CHttpReply::Outcome::Ok) {
        // What arrived of a list or an answer is neither.
        UI().MessageBox(HttpFailureReason(reply), {}, MessageButtons::Ok, MessageIcon::Warning);
    } else {
        return false;
    }
    return true;
}

// As ToldNoWholeReply, for a list: a status other than 200 is no list either.
bool ToldNoList(const CHttpReply& reply, const std::string& address)
{
    if (ToldNoWholeReply(reply, address))
        return true;
    if (reply.status == 200)
        return false;
    UI().MessageBox(Sprintf("Error in receving data. Status = %d", reply.status), {}, MessageButtons::Ok,
                    MessageIcon::None);
    return true;
}

// The entries named `item` of the reply's root, each with its id and name; false when the reply
// does not parse, its root is not `root` (when given) or an entry lacks either child.
template <class T>
bool ParseList(const std::string& reply, const char* root, const char* item, const char* idName,
               const char* nameName, std::vector<std::unique_ptr<T>>& list)
{
    try {
        CXmlDocument document;
        document.LoadString(reply);
        if (!document.LoadError().empty() || document.Dom().document_element().empty())
            return false;
        CXmlElement rootElement = document.GetRootElement();
        if (root != nullptr && std::string(rootElement.Node().name()) != root)
            return false;
        CXmlElementList found = rootElement.FindChildren(item);
        std::vector<std::unique_ptr<T>> parsed;
        parsed.reserve(found.items.size());
        for (const CXmlElement& element : found.items) {
            auto entry = std::make_unique<T>();
            std::string idText;
            if (element.ReadChildText(idName, idText) != 1 ||
                element.ReadChildText(nameName, entry->m_name) != 1)
                return false;
            int id = 0;
            if (Sscanf(idText, "%d", &id) == 1)
                entry->m_databaseId = id;
            parsed.push_back(std::move(entry));
        }
        list = std::move(parsed);
        return true;
    } catch (const CXmlException&) {
        return false;
    }
}

// The site name's UTF-8 form takes at most 1023 bytes, cut before a character that would not fit.
std::string CutUtf8Bytes(std::string text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

using HttpRequestFn = const char16_t* (*)(const char16_t*);
using UploadTwoFilesFn = const char16_t* (*)(const char16_t*, const char16_t*, const char16_t*);
using LastUploadReplyFn = const char16_t* (*)(int*, int*);

// How much of a server's text a message shows: of a refusal its reason's first line, of an
// upload's reply its head. A message box widens to its longest line that has nowhere to wrap, so
// each line is bounded on its own: the box fits the screen, whatever the reply, and opens at once.
constexpr size_t kReplyLines = 8;
constexpr size_t kLineCharacters = 80;
constexpr char kCutMark[] = "...";

// The first `maxLines` lines of a server's text that hold more than blanks, without the characters
// a message never shows, each line without its outer blanks and, past kLineCharacters characters,
// cut with kCutMark: a reply can neither forge a message nor fill it. `cut` tells whether a line
// would have followed. Empty when the text holds nothing to show.
std::string HeadOfServerText(std::string_view text, size_t maxLines, bool& cut)
{
    std::string head, line;
    size_t lines = 0, characters = 0;
    cut = false;
    auto endLine = [&] {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        characters = 0;
        if (line.empty())
            return;
        head += (lines++ > 0 ? "\n" : "") + line;
        line.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        char32_t c = 0;
        const bool wellFormed = NextUtf8CodePoint(text, i, c);
        if (c == U'\n' || c == U'\r') {
            endLine();
            continue;
        }
        if (HiddenInMessages(c) || (c == U' ' && (line.empty() || characters == kLineCharacters)))
            continue;
        if (lines == maxLines) {
            cut = true;
            break;
        }
        if (characters == kLineCharacters) {
            // The rest of the line is not looked at: it may run to megabytes.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            line += kCutMark;
            i = std::min(text.size(), text.find_first_of("\r\n", i));
            endLine();
            continue;
        }
        line += wellFormed ? std::string(text.substr(start, i - start)) : std::string("\xEF\xBF\xBD");
        ++characters;
    }
    endLine();
    return head;
}

std::string FirstLineOfReason(std::string_view text)
{
    bool cut = false;
    return HeadOfServerText(text, 1, cut);
}

// Why an upload that brought no reply text failed, as far as the library can tell.
std::string UploadFailure(LastUploadReplyFn lastReply)
{
    int status = 0, end = 2;
    const char16_t* text = lastReply != nullptr ? lastReply(&status, &end) : nullptr;
    const std::string said = text != nullptr ? Utf16ToUtf8(std::u16string_view(text)) : "";
    if (end == 3 && !said.empty())
        // The library's own sentence, which the sign-ins show as well.
        return "The model was not uploaded. " + MessageSafeText(CutToUtf16Units(said, 512));
    const std::string reason = FirstLineOfReason(said);
    if (end == 0 && status != 200)
        return reason.empty()
                   ? Sprintf("The model was not uploaded: the server refused it (status %d).", status)
                   : Sprintf("The model was not uploaded: the server refused it (status %d): %s", status,
                             reason.c_str());
    if (end == 1)
        return "The model was not uploaded: the transfer was cut off before the server's reply was complete.";
    return "The model was not uploaded: the server gave no reply.";
}

} // namespace

CGeophysicalDatabase::CGeophysicalDatabase()
{
    m_siteRoot = GetProfileString(kGeneral, "sGeophysicalDatabaseServer", kDefaultDatabaseServer);
    m_usersAddress = m_siteRoot + "/GeophysicalDatabase/get_users.php";
    m_databaseAddress = m_siteRoot + "/GeophysicalDatabase";
    m_projectsAddress = m_databaseAddress + "/get_projects.php";
    m_passwordCheckAddress = m_siteRoot + "/password_check.php";
    m_public = GetProfileInt(kGeneral, "GeophysicalDatabasePublic", 0);
    m_userName = GetProfileString(kGeneral, "sDatabaseUsername", "");
    m_password = GetProfileProtectedString(kGeneral, "sDatabasePassword");
    // The shared values, which Brannock's sign-in writes, win even when absent.
    GetAppRegistryString("sDatabaseUsername", m_userName);
    GetAppRegistryProtectedString("sDatabasePassword", m_password);
}

int CGeophysicalDatabase::SaveSettings()
{
    CSettingsBatch batch;
    WriteProfileString(kGeneral, "sDatabaseUsername", m_userName);
    WriteProfileProtectedString(kGeneral, "sDatabasePassword", m_password);
    SetAppRegistryString("sDatabaseUsername", m_userName);
    SetAppRegistryProtectedString("sDatabasePassword", m_password);
    return WriteProfileInt(kGeneral, "GeophysicalDatabasePublic", m_public) ? 1 : 0;
}

int PostFormAndReadUntil(const std::string& address, const std::string& body, const std::string& terminator,
                         std::string& reply, long connectTimeoutMs, long totalTimeoutMs)
{
    reply.clear();
    CHttpReply answer = PostForm(address, body, connectTimeoutMs, totalTimeoutMs);
    if (ToldNoList(answer, address))
        return 0;
    if (answer.body.empty()) {
        UI().MessageBox("The database server's reply was empty.", {}, MessageButtons::Ok,
                        MessageIcon::Warning);
        return 0;
    }
    reply = std::move(answer.body);
    if (size_t at = reply.find(terminator); !terminator.empty() && at != std::string::npos)
        reply.resize(at + terminator.size());
    return CharacterCount(reply);
}

int CGeophysicalDatabase::FetchUsers()
{
    const std::string body =
        Sprintf("almighty=%d&username=%s", m_almighty, UrlEncodeText(m_userName).c_str());
    std::string reply;
    const int count =
        PostFormAndReadUntil(m_usersAddress, body, "</users>", reply, m_connectTimeoutMs, m_totalTimeoutMs);
    if (count > 0 && ParseUsers(reply) < 0)
        UI().MessageBox("Error in received data. Check internet connection and try again.", {},
                        MessageButtons::Ok, MessageIcon::None);
    return count;
}

int CGeophysicalDatabase::ParseUsers(const std::string& reply)
{
    if (!ParseList(reply, "users", "user", "user_id", "user_name", m_users))
        return -1;
    m_userCount = static_cast<int32_t>(m_users.size());
    return m_userCount;
}

void CGeophysicalDatabase::DeleteUsers()
{
    m_users.clear();
    m_userCount = 0;
}

int CGeophysicalDatabase::FetchProjects(int userDatabaseId)
{
    const std::string body = Sprintf("%s=%d", UrlEncodeText("user_id").c_str(), userDatabaseId);
    CHttpReply answer = PostForm(m_projectsAddress, body, m_connectTimeoutMs, m_totalTimeoutMs);
    if (ToldNoList(answer, m_projectsAddress))
        return 0;
    const int count = ParseProjects(answer.body);
    if (count < 0) {
        UI().MessageBox("Parse error", {}, MessageButtons::Ok, MessageIcon::None);
        return 0;
    }
    return count;
}

int CGeophysicalDatabase::ParseProjects(const std::string& reply)
{
    if (!ParseList(reply, nullptr, "project", "project_id", "project_name", m_projects))
        return -1;
    m_projectCount = static_cast<int32_t>(m_projects.size());
    return m_projectCount;
}

int CGeophysicalDatabase::CheckPassword()
{
    m_lastCheck = CheckResult::NoUserName;
    if (m_userName.empty()) {
        UI().MessageBox(kEmptyUserNameReason, {}, MessageButtons::Ok, MessageIcon::Warning);
        return 0;
    }
    const std::string body = Sprintf("username=%s&password=%s", UrlEncodeText(m_userName).c_str(),
                                     UrlEncodeText(m_password).c_str());
    CHttpReply answer = PostForm(m_passwordCheckAddress, body, m_connectTimeoutMs, m_totalTimeoutMs);
    m_lastCheck = CheckResult::Failed;
    if (ToldNoWholeReply(answer, m_passwordCheckAddress))
        return 0;
    if (answer.status != 200) {
        // Not an answer about the user: a server error, a refusal of the request or a redirect.
        UI().MessageBox(HttpFailureReason(answer), {}, MessageButtons::Ok, MessageIcon::Warning);
        return 0;
    }
    m_lastCheck = CheckResult::Refused;
    if (!PasswordReplyConfirmsUser(answer.body, m_userName, m_password, body))
        return 0;
    m_lastCheck = CheckResult::Accepted;
    return 1;
}

int CGeophysicalDatabase::UploadModel(const std::string& modelPath, const std::string& siteName,
                                      const std::string& application, const std::string& method,
                                      const std::string& headerPath, int publicServer)
{
    FileReadResult opened = FileReadResult::Ok;
    size_t size = 0;
    const int fd = OpenRegularFile(modelPath, opened, &size);
    if (fd >= 0)
        close(fd);
    if (fd < 0) {
        UI().MessageBox("The model file cannot be read: " + modelPath, {}, MessageButtons::Ok,
                        MessageIcon::Error);
        return 0;
    }
    if (m_selectedUser < 0 || static_cast<size_t>(m_selectedUser) >= m_users.size() ||
        m_selectedProject < 0 || static_cast<size_t>(m_selectedProject) >= m_projects.size()) {
        UI().MessageBox("Choose a database user and a project before uploading.", {}, MessageButtons::Ok,
                        MessageIcon::Warning);
        return 0;
    }
    std::string address = publicServer == 1 ? m_siteRoot + "/GeophysicalDatabase/registration_md3.php"
                                            : GetProfileString(kGeneral, "sGeophysicalDatabaseTestServer",
                                                               kDefaultDatabaseTestServer) +
                                                  "/Quellion/GeophysicalDatabase/registration_md3.php";
    if (!IsHttpsUrl(address)) {
        UI().MessageBox(Sprintf("Nothing was sent to %s: the model and its survey information go only to a "
                                "secure (https) address.",
                                address.c_str()),
                        {}, MessageButtons::Ok, MessageIcon::Error);
        return 0;
    }
    const int userId = m_users[static_cast<size_t>(m_selectedUser)]->m_databaseId;
    const int projectId = m_projects[static_cast<size_t>(m_selectedProject)]->m_databaseId;
    const std::string site = CutUtf8Bytes(siteName.substr(0, siteName.find('\0')), 1023);
    address +=
        Sprintf("?%s=%lld&%s=%d&%s=%d&%s=%d&%s=%s&%s=0&%s=%s&%s=%s&uploader='WEB'",
                UrlEncodeText("file_size").c_str(), static_cast<long long>(size),
                UrlEncodeText("public_data").c_str(), m_public, UrlEncodeText("user_id").c_str(), userId,
                UrlEncodeText("project_id").c_str(), projectId, UrlEncodeText("method").c_str(),
                UrlEncodeText(method).c_str(), UrlEncodeText("update").c_str(),
                UrlEncodeText("site_name").c_str(), UrlEncodeUtf8(site.c_str()).c_str(),
                UrlEncodeText("application").c_str(), UrlEncodeText(application).c_str());

    void* library = LoadProgramLibrary(m_uploadLibrary);
    auto httpRequest = reinterpret_cast<HttpRequestFn>(FindLibraryExport(library, "HttpRequest"));
    auto uploadTwoFiles = reinterpret_cast<UploadTwoFilesFn>(FindLibraryExport(library, "UploadTwoFiles"));
    // An outside library may not tell how a failed upload ended: the message then says less.
    auto lastReply = reinterpret_cast<LastUploadReplyFn>(FindLibraryExport(library, "KalvoLastUploadReply"));
    if (httpRequest == nullptr || uploadTwoFiles == nullptr) {
        UI().MessageBox("Unable to load " + m_uploadLibrary + "; the model was not uploaded.", {},
                        MessageButtons::Ok, MessageIcon::Error);
        return 0;
    }
    // The library's texts live on the thread that called it: copied there.
    bool replied = false;
    std::u16string replyUnits;
    std::string failure;
    UI().RunWhileWaiting("Uploading the model to the database...", [&] {
        httpRequest(Utf8ToUtf16(m_siteRoot + "/Quellion/get_status.php").c_str());
        const char16_t* answer = uploadTwoFiles(Utf8ToUtf16(address).c_str(), Utf8ToUtf16(modelPath).c_str(),
                                                Utf8ToUtf16(headerPath).c_str());
        replied = answer != nullptr;
        if (replied)
            replyUnits = answer;
        else
            failure = UploadFailure(lastReply);
    });
    if (!replied) {
        // Refused, cut off or unanswered: not an empty success.
        UI().MessageBox(failure, {}, MessageButtons::Ok, MessageIcon::Error);
        return 0;
    }
    const std::string reply = Utf16ToUtf8(replyUnits);
    // The head of a reply that may run to megabytes: the box fits the screen and opens at once.
    bool cut = false;
    const std::string shown = HeadOfServerText(reply, kReplyLines, cut);
    UI().MessageBox(shown.empty() ? "The server's reply held no text."
                    : cut         ? shown + "\n" + kCutMark
                                  : shown,
                    {}, MessageButtons::Ok, MessageIcon::None);
    CTextWriter trace;
    if (trace.Open("temp.txt", TextEncoding::Utf8)) {
        trace.Printf("%s\n", reply.c_str());
        trace.Close();
    }
    return static_cast<int>(replyUnits.size());
}

bool WriteUploadFiles(const std::string& folder, const CSiteAndDataInformation& block,
                      const ModelFileWriter& writeModelFile, std::string& modelPath, std::string& headerPath)
{
    modelPath = JoinPath(folder, "temp.md3");
    headerPath = JoinPath(folder, "header_info.xml");
    if (!writeModelFile || !writeModelFile(modelPath)) {
        UI().MessageBox("The model file cannot be written: " + modelPath, {}, MessageButtons::Ok,
                        MessageIcon::Error);
        return false;
    }
    return SaveModelToStandardXml(headerPath, &block, nullptr) == 1;
}
