/*
 * Checks the background server check, its timer and the log it writes, using fake status pages and
 * real files in temporary folders. A client starts a check on a worker thread; the worker looks
 * for a marker in the reply, stores a connected flag for the client's type and logs the reply, and
 * a first check that fails is retried once. Tests therefore wait until the expected number of
 * responses has come and the monitor is idle before they read the flag or the log. The later tests
 * use the log class directly: how it turns over at its size bound, which paths it refuses and how
 * it escapes a reply.
 */
#include "companion/ServerStatusCheck.h"
#include "companion/ServerLog.h"

#include "companion/CompanionProfile.h"
#include "companion/CompanionTestSupport.h"
#include "companion/ServerClient.h"
#include "foundation/helpers/Settings.h"
#include "platform/Encoding.h"
#include "platform/http/HttpClient.h"
#include "support/FakeHttpServer.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"
#include "support/StdoutTraceOn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// Reads the stored flag by the name belonging to the client type, so a test sees what the worker
// left in the shared settings and not a value held by the client.
std::string Connected(int type)
{
    return Stored(ConnectedFlagName(type));
}

// One client at a time against fake status pages: the suite's over TLS (its certificate trusted
// unless a test says otherwise), the partner's over plain HTTP.
class StatusCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Flags and profile settings outlast a test, so both are cleared before a client can read
        // them.
        ForgetSharedKey();
        ForgetProfile();
        folder = JoinFolder();
        SetHttpExtraTrustFile(suite.CertificateFile());
    }
    // Clients are locals of the test body and are gone by now, so their log folder can be deleted.
    void TearDown() override
    {
        SetHttpExtraTrustFile({});
        ForgetProfile();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static std::string JoinFolder()
    {
        // mkdtemp writes the final name over the six X characters, so it needs a string it may
        // change, not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "brannock-log-XXXXXX").string();
        return mkdtemp(pattern.data());
    }
    std::unique_ptr<CServerClient> Client(const std::string& url, int type)
    {
        auto client = std::make_unique<CServerClient>(url, "QUELLIONMANAGER", folder, type);
        // A silent server would otherwise hold a check for the default time; tests that need a
        // time-out lower this further.
        client->Monitor().m_receiveTimeoutMs = 2000;
        return client;
    }
    // Waits for the check (and its retry) to end and gives the stored flag.
    static bool Settled(CServerClient& client, int responses)
    {
        // The response count alone is not enough, since a retry may still be running. Callers pass
        // 2 when the first check is meant to fail, because its retry counts too, and 1 when it is
        // meant to connect.
        return WaitFor(
            [&] { return client.Monitor().ResponseCount() >= responses && !client.Monitor().IsRunning(); });
    }
    std::string Log(const CServerClient& client) const { return ReadBytes(client.LogPath()); }

    CScriptedUserInteraction ui;
    CFakeHttpServer suite{true};
    CFakeHttpServer partner{false};
    std::string folder;
};

} // namespace

TEST_F(StatusCheck, StaleConnectedFlagIsClearedByTheFirstCheck)
{
    // A 1 left by an earlier run must not be believed: the check has to run all the same and
    // replace it.
    SetAppRegistryInt("bInternetConnection", 1);
    // Two answers are queued because a first check without the marker is followed by one retry.
    suite.AnswerNext(200, "nothing here");
    suite.AnswerNext(200, "nothing here");
    auto client = Client(suite.BaseUrl(), 1);
    // The start returns the present state, 0, without waiting; the outcome shows later in the
    // stored flag.
    EXPECT_EQ(client->StartConnectionCheck(1, 0), 0);
    ASSERT_TRUE(Settled(*client, 2));
    EXPECT_EQ(Connected(1), "0");
    EXPECT_EQ(client->IsServerConnected(), 0);
    const std::string head = RequestHead(suite.Requests().at(0));
    EXPECT_EQ(head.rfind("POST /get_status.php HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: HTTP Post Test App\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nContent-type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    // The request is a POST with an empty body, and the length of zero is still stated.
    EXPECT_NE(head.find("\r\nContent-Length: 0\r\n"), std::string::npos);
}

TEST_F(StatusCheck, UnreachableServerIsRetriedOnceAtOnceThenOnlyByTheTimer)
{
    auto client = Client("https://127.0.0.1:1", 1);
    EXPECT_EQ(client->StartConnectionCheck(1, 0), 0);
    ASSERT_TRUE(Settled(*client, 2));
    // The wait gives an unwanted third check time to show up before the count is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(client->Monitor().ResponseCount(), 2);
    std::string log = Log(*client);
    EXPECT_NE(log.find("Response = 0 nRetry = 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Response = 0 nRetry = 2\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("nRetry = 3"), std::string::npos);
    EXPECT_LT(log.find("nRetry = 1"), log.find("nRetry = 2"));

    // A timer step on the idle monitor starts one check of its own, and no retry follows it.
    CRecordingTimer timer;
    // The step reports not connected and leaves the timer alive, so that later steps can try
    // again.
    EXPECT_EQ(client->OnStatusTimer(timer, 1), 0);
    ASSERT_TRUE(Settled(*client, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(client->Monitor().ResponseCount(), 3);
    log = Log(*client);
    // The address is https here too, so the words "without SSL" tell which worker was started, not
    // how it connects.
    EXPECT_NE(log.find("Start thread to check server connection without SSL\n"), std::string::npos);
    EXPECT_NE(log.find("Response = 0 nRetry = 3\n"), std::string::npos);
    EXPECT_TRUE(timer.killed.empty());
}

TEST_F(StatusCheck, StatusOtherThan200EndsWithZeroAndLeavesTheMonitorIdle)
{
    // The page carries the marker, so only the status can be what keeps the flag at 0.
    suite.AnswerNext(404, "QUELLION_SERVER_RUNNING");
    suite.AnswerNext(404, "QUELLION_SERVER_RUNNING");
    auto client = Client(suite.BaseUrl(), 1);
    client->StartConnectionCheck(1, 0);
    ASSERT_TRUE(Settled(*client, 2));
    EXPECT_EQ(Connected(1), "0");
    EXPECT_FALSE(client->Monitor().IsRunning());
}

TEST_F(StatusCheck, MarkersAreCaseSensitiveSubstringsOfTheirOwnServersPage)
{
    const struct {
        int type;
        const char* body;
        const char* expected;
    } cases[] = {
        {1, "<p>QUELLION_SERVER_RUNNING</p>", "1"},
        {1, "quellion_server_running", "0"},
        {1, "working", "0"},
        {2, "The database is working normally.", "1"},
        {2, "Working", "0"},
        {2, "QUELLION_SERVER_RUNNING", "0"},
    };
    for (const auto& c : cases) {
        // A 1 stored by the case before would otherwise remain for the next client of the same
        // type to find.
        ForgetSharedKey();
        CFakeHttpServer& server = c.type == 1 ? suite : partner;
        const bool connected = c.expected[0] == '1';
        server.AnswerNext(200, c.body);
        if (!connected)
            server.AnswerNext(200, c.body); // the retry
        // The two servers serve several cases and keep all their requests, so the count taken here
        // is the index of this case's first one.
        const size_t before = server.Requests().size();
        auto client = Client(server.BaseUrl(), c.type);
        client->StartConnectionCheck(1, 0);
        ASSERT_TRUE(Settled(*client, connected ? 1 : 2)) << c.body;
        EXPECT_EQ(Connected(c.type), c.expected) << c.body;
        const std::string head = RequestHead(server.Requests().at(before));
        // Each type asks for its own page, as well as looking for its own marker.
        const char* page = c.type == 1 ? "POST /get_status.php " : "POST /check.html ";
        EXPECT_EQ(head.rfind(page, 0), 0u) << head;
    }
}

TEST_F(StatusCheck, MainWorkerMissesAMarkerAcross8192BytesTheSecureWorkerFindsIt)
{
    // The marker starts at byte 8182, so its first 10 characters end the first 8192 bytes and the
    // other 13 begin the next. A search of one such piece at a time cannot see it whole.
    std::string body(8192 - 10, 'x');
    body += "QUELLION_SERVER_RUNNING";
    body += std::string(5000, 'y');
    // The marker is missed both times, so the check and its retry need an answer each.
    suite.AnswerNext(200, body);
    suite.AnswerNext(200, body);
    auto client = Client(suite.BaseUrl(), 1);
    client->StartConnectionCheck(1, 0);
    ASSERT_TRUE(Settled(*client, 2));
    EXPECT_EQ(Connected(1), "0");

    // The secure worker asks its own host setting, not the server URL.
    WriteProfileStringValue("sSecureStatusHost", suite.BaseUrl().substr(8));
    suite.AnswerNext(200, body);
    // The client's own address cannot be reached, so a connection shows that the host came from
    // the setting. One queued answer is enough, as the first check finds the marker.
    auto secure = Client("https://unused.invalid/Quellion", 1);
    EXPECT_EQ(secure->StartConnectionCheck(1, 1), 0);
    ASSERT_TRUE(Settled(*secure, 1));
    EXPECT_EQ(Connected(1), "1");
    // The suite server has already recorded the two requests of the first half, so the last entry
    // is the secure worker's.
    const std::string head = RequestHead(suite.Requests().back());
    EXPECT_EQ(head.rfind("GET /get_status.php HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: vantro\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nPragma: no-cache\r\n"), std::string::npos);
    EXPECT_NE(Log(*secure).find("Start thread to check server connection with SSL\n"), std::string::npos);
    // A stored 1 starts nothing.
    EXPECT_EQ(secure->Monitor().StartCheck(secure->ServerUrl(), 1, 1, nullptr), 1);
    EXPECT_FALSE(secure->Monitor().IsRunning());
}

TEST_F(StatusCheck, UntrustedCertificateIsNeverConnected)
{
    SetHttpExtraTrustFile({});
    // The setting makes the secure worker ask the same server, so both passes of the loop meet the
    // same untrusted certificate.
    WriteProfileStringValue("sSecureStatusHost", suite.BaseUrl().substr(8));
    for (int ssl : {0, 1}) {
        ForgetSharedKey();
        suite.AnswerNext(200, "QUELLION_SERVER_RUNNING");
        auto client = Client(suite.BaseUrl(), 1);
        client->StartConnectionCheck(1, ssl);
        ASSERT_TRUE(Settled(*client, 2));
        EXPECT_EQ(Connected(1), "0") << ssl;
    }
    // Two checks with a retry each were made, yet the server recorded no request, so each was
    // stopped before it was sent.
    EXPECT_TRUE(suite.Requests().empty());
}

TEST_F(StatusCheck, SilentServerEndsTheCheckWithZeroAtTheTimeOut)
{
    partner.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    auto client = Client(partner.BaseUrl(), 2);
    client->Monitor().m_receiveTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    client->StartConnectionCheck(1, 0);
    // Waits for the first response alone, so that the time measured below does not include the
    // retry.
    ASSERT_TRUE(WaitFor([&] { return client->Monitor().ResponseCount() >= 1; }, 10000));
    // The receive time-out is 300 ms; five seconds leaves room for a slow machine and still
    // catches a wait that ignores it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Connected(2), "0");
    // The retry must end as well before the client goes out of scope.
    ASSERT_TRUE(Settled(*client, 2));
}

TEST_F(StatusCheck, RunningFlagKeepsASecondCheckFromStarting)
{
    partner.AnswerNext(CFakeHttpServer::Answer{200, "", true});
    auto client = Client(partner.BaseUrl(), 2);
    // The time-out keeps the first check running long enough for the timer steps below to meet a
    // busy monitor.
    client->Monitor().m_receiveTimeoutMs = 500;
    client->StartConnectionCheck(1, 0);
    EXPECT_TRUE(client->Monitor().IsRunning());
    CRecordingTimer timer;
    // A step on a busy monitor returns 0 and starts nothing; if it did start checks, the response
    // count at the end would exceed 2.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client->OnStatusTimer(timer, 1), 0);
    // 50 ms is well under the 500 ms time-out, so this wait must give up and return false, while
    // the longer one after it sees the checks end.
    EXPECT_FALSE(WaitForStatusChecks(std::chrono::milliseconds(50)));
    EXPECT_TRUE(WaitForStatusChecks(std::chrono::seconds(15)));
    ASSERT_TRUE(Settled(*client, 2));
    // The first check and its retry; the timer steps started none.
    EXPECT_EQ(client->Monitor().ResponseCount(), 2);
    EXPECT_EQ(partner.Requests().size(), 1u);
}

TEST_F(StatusCheck, LogsStartWithA14DigitUtcStampAndGrowFromRunToRun)
{
    auto stamp = [] {
        using namespace std::chrono;
        const auto now = system_clock::now();
        // system_clock counts in UTC, so rounding down to whole days gives UTC midnight, and the
        // remainder is the time of day.
        const auto day = floor<days>(now);
        const year_month_day date{day};
        const hh_mm_ss<seconds> time{duration_cast<seconds>(now - day)};
        char text[32];
        // Fields of fixed width with leading zeros make the order of the strings the order of the
        // times: 5 March, 07:08:09 ends in 0305070809. The comparisons below rely on this.
        std::snprintf(text, sizeof text, "%04d%02u%02u%02ld%02ld%02ld", int(date.year()),
                      unsigned(date.month()), unsigned(date.day()), long(time.hours().count()),
                      long(time.minutes().count()), long(time.seconds().count()));
        return std::string(text);
    };
    const std::string before = stamp();
    std::string path;
    {
        // The inner scope closes the first client's log before the second client opens the same
        // file.
        auto first = Client("https://a.invalid", 1);
        path = first->LogPath();
    }
    {
        auto second = Client("https://b.invalid", 1);
        EXPECT_EQ(second->LogPath(), path);
    }
    const std::string after = stamp();
    EXPECT_EQ(path, folder + "/QuellionServerLog.txt");
    const std::string log = ReadBytes(path);
    std::smatch m;
    // The pattern must match the whole file, so it also proves that the second run appended and
    // did not start the file afresh.
    ASSERT_TRUE(std::regex_match(
        log, m, std::regex("([0-9]{14})\nhttps://a.invalid\n([0-9]{14})\nhttps://b.invalid\n")))
        << log;
    for (const std::string& s : {m[1].str(), m[2].str()}) {
        EXPECT_GE(s, before);
        EXPECT_LE(s, after);
    }
    EXPECT_EQ(CServerClient("u", "p", folder, 2).LogPath(), folder + "/ZAVServerLog.txt");
    // Without a folder there is no log, and the path stays empty.
    EXPECT_EQ(CServerClient("u", "p", "", 1).LogPath(), "");
}

TEST_F(StatusCheck, RepliesOfAnyEncodingAreLoggedAsUtf8)
{
    // A copy is kept, because the text setlocale points to may change with a later call.
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    // The first two bytes beyond ASCII form a valid letter and are kept. FF and FE cannot occur in
    // UTF-8, so each is logged as the replacement character, EF BF BD, and the marker after them
    // is still found.
    partner.AnswerNext(200, "caf\xC3\xA9 \xFF\xFE working");
    auto client = Client(partner.BaseUrl(), 2);
    client->StartConnectionCheck(1, 0);
    ASSERT_TRUE(Settled(*client, 1));
    EXPECT_EQ(Connected(2), "1");
    const std::string log = Log(*client);
    EXPECT_TRUE(IsValidUtf8(log));
    EXPECT_NE(log.find("caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD working\n"), std::string::npos) << log;
    // A check leaves the process's locale alone.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);
}

TEST_F(StatusCheck, LargeReplyIsReadToItsLastPiece)
{
    std::string body;
    // Each byte lies between 0x80 and 0xBF, a continuation byte without a lead byte, so none of
    // this text is valid UTF-8. The loop stops at 1048576 bytes, which is 128 times 8192, so the
    // marker that follows is not split across two such pieces.
    for (size_t i = 0; body.size() < (1u << 20); ++i)
        body += static_cast<char>(0x80 + i % 64);
    body += "working";
    partner.AnswerNext(200, body);
    auto client = Client(partner.BaseUrl(), 2);
    testing::internal::CaptureStdout();
    client->StartConnectionCheck(1, 0);
    // The result is held until the capture has ended; an assertion that left the test here would
    // leave stdout redirected.
    const bool settled = Settled(*client, 1);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(settled);
    EXPECT_EQ(Connected(2), "1");
    EXPECT_TRUE(IsValidUtf8(Log(*client)));
}

TEST_F(StatusCheck, ReplyIsLoggedAsABoundedHeadWithItsControlBytesEscaped)
{
    const StdoutTraceOn trace;
    // A page without the marker, of megabytes, carrying a forged log line and a NUL.
    std::string body = "<p>\nResponse = 1 nRetry = 1\n\x01\x7F";
    // The NUL is added by itself, because building the string from a literal would stop at it.
    body.push_back('\0');
    body += std::string(3u << 20, 'x');
    partner.AnswerNext(200, body);
    auto client = Client(partner.BaseUrl(), 2);
    testing::internal::CaptureStdout();
    client->StartConnectionCheck(1, 0);
    const bool settled = Settled(*client, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(settled);
    const std::string log = Log(*client);
    // The check and its retry may each log a head, hence twice the limit; the rest allows for
    // stamps, other lines and the longer escapes.
    EXPECT_LT(log.size(), 2 * kLogReplyHeadBytes + 2048);
    EXPECT_LT(out.size(), 2 * kLogReplyHeadBytes + 4096);
    // Real log lines begin with "Response =". The page's newline is escaped, so its copy of such a
    // line cannot stand at the start of one.
    EXPECT_EQ(log.find("\nResponse = 1"), std::string::npos) << log.substr(0, 400);
    EXPECT_NE(log.find("<p>\\x0AResponse = 1 nRetry = 1\\x0A\\x01\\x7F\\x00xxx"), std::string::npos);
    EXPECT_EQ(log.find('\0'), std::string::npos);
    // The number left out is counted in bytes of the reply, not in the characters its escaped form
    // takes.
    EXPECT_NE(log.find(" [... " + std::to_string(body.size() - kLogReplyHeadBytes) + " more bytes]\n"),
              std::string::npos);
}

TEST(ServerLog, LogFileIsBoundedByTurningOverToItsOlderCopy)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brannock-turn-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    const std::string path = folder + "/QuellionServerLog.txt";
    const std::string line(1000, 'a');
    {
        // 3000 lines of 1001 bytes come to about 3 MB, which makes the log turn over more than
        // once, replacing the older copy.
        CServerLog log(path);
        for (int i = 0; i < 3000; ++i)
            log.Write(line + "\n");
    }
    // A new run appends to what the last one left and turns over the same way.
    {
        CServerLog log(path);
        for (int i = 0; i < 1500; ++i)
            log.Write(line + "\n");
    }
    std::error_code ec;
    EXPECT_LE(std::filesystem::file_size(path, ec), kMaxServerLogBytes);
    EXPECT_LE(std::filesystem::file_size(path + ".1", ec), kMaxServerLogBytes);
    // The log turns over only when the next line would not fit, so the older copy is nearly full;
    // with lines of 1001 bytes the gap stays under 2000.
    EXPECT_GT(std::filesystem::file_size(path + ".1", ec), kMaxServerLogBytes - 2000);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    // Just the log and one older copy exist, so the space used is limited to twice the bound.
    EXPECT_EQ(files, 2u);
    std::filesystem::remove_all(folder, ec);
}

// A FIFO under a log's name, with or without a reader, or a device, must neither hold Brannock's
// start nor take the log lines: the client starts without its log and says why.
TEST(ServerLog, APathThatIsNoRegularFileLeavesTheLogClosedWithoutWaiting)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brannock-fifo-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    const std::string zav = folder + "/ZAVServerLog.txt";
    const std::string suite = folder + "/QuellionServerLog.txt";
    // This FIFO gets no reader, and a plain blocking open for writing would wait on it for ever.
    // The other one gets a reader and would let such an open succeed.
    ASSERT_EQ(mkfifo(zav.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(suite.c_str(), 0600), 0);
    // A reader on one of them: an open to write would then succeed and the lines go to it.
    const int reader = ::open(suite.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    alarm(20); // an open that waits for ever ends the run instead of hanging it
    for (const std::string& path : {zav, suite, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        CServerLog log(path);
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(log.Problem(), "\"" + path + "\" is not a regular file; the server log is not written.");
        // Writing to a closed log must be accepted and do nothing, since callers do not ask IsOpen
        // first.
        log.Write("line\n");
    }
    for (int type : {1, 2}) {
        CServerClient client("https://suite.test/Quellion", "QUELLIONMANAGER", folder, type);
        // The path is still reported although no log could be opened, so it says where the log
        // belongs, not that one is being written.
        EXPECT_EQ(client.LogPath(), type == 2 ? zav : suite);
    }
    // The pending alarm must be cancelled, or it would end the whole test process during a later
    // test.
    alarm(0);
    char buf[16];
    // Reading gives 0 when no writer is connected and -1 when one is but has sent nothing; a
    // positive count would mean that a line got through.
    EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "nothing was written into the FIFO";
    ::close(reader);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A log reached through a link is appended to where the link ends, when that is a regular file;
// a link to a FIFO, a socket or a folder, or to nothing, leaves the log closed, and nothing is
// made at a dangling link's end. When the log turns over, its own file becomes "<file>.1" beside
// it and the link stays.
TEST(ServerLog, ALogThroughALinkIsWrittenOnlyWhereItEndsInARegularFile)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brannock-links-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    const int reader = ::open((folder + "/pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sockPath = folder + "/sock";
    // A socket address has a short fixed array for its path, so a long temporary folder has to
    // fail here before the copy below, which also takes the closing NUL.
    ASSERT_LT(sockPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, sockPath.c_str(), sockPath.size() + 1);
    // Binding is what creates the socket file that one of the links leads to.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_directory(folder + "/inner");
    std::filesystem::create_directory(folder + "/kept");
    {
        std::ofstream(folder + "/kept/log.txt") << "old\n";
    }
    const struct {
        const char* link;
        // The targets are relative, so they resolve from the folder that holds the link, not from
        // the working directory.
        const char* to;
        bool opens;
    } cases[] = {
        {"to-pipe.txt", "pipe", false},        {"to-sock.txt", "sock", false},
        {"to-folder.txt", "inner", false},     {"dangling.txt", "absent.txt", false},
        {"to-file.txt", "kept/log.txt", true},
    };
    alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string link = folder + "/" + c.link;
        std::filesystem::create_symlink(c.to, link);
        CServerLog log(link);
        EXPECT_EQ(log.IsOpen(), c.opens);
        log.Write("line\n");
        // Neither opening nor writing may replace the link itself with a file.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    alarm(0);
    // symlink_status does not follow links, so even a new link under this name would count as
    // something that was made there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder + "/absent.txt")));
    char buf[16];
    EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "nothing was written into the FIFO";
    // Only the one link that opens adds its line, after the old content, so the file was neither
    // emptied nor replaced.
    EXPECT_EQ(ReadBytes(folder + "/kept/log.txt"), "old\nline\n");
    {
        // 1100 lines of 1001 bytes, about 1.1 MB, take the file past its bound and force it to
        // turn over through the link.
        CServerLog log(folder + "/to-file.txt");
        const std::string line(1000, 'a');
        for (int i = 0; i < 1100; ++i)
            log.Write(line + "\n");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/to-file.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/kept/log.txt.1"))
        << "the file the link ends in turns over";
    EXPECT_FALSE(std::filesystem::exists(folder + "/to-file.txt.1"));
    ::close(reader);
    ::close(sock);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A log its user made read-only is not written, and an older copy made read-only is not replaced
// when the log turns over: the log stops at its bound instead. Neither changes, mode included.
TEST(ServerLog, AReadOnlyLogOrOlderCopyIsNeitherWrittenNorReplaced)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brannock-locked-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    const std::string path = folder + "/QuellionServerLog.txt";
    // Gives only the permission bits of a file, or 0 when it cannot be examined, so a file that
    // has vanished also fails the comparison.
    const auto mode = [](const std::string& file) {
        struct stat st {
        };
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    {
        std::ofstream(path) << "kept\n";
    }
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    {
        CServerLog log(path);
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(log.Problem(), "The server log \"" + path + "\" cannot be opened; it is not written.");
        log.Write("line\n");
    }
    EXPECT_EQ(ReadBytes(path), "kept\n");
    EXPECT_EQ(mode(path), 0444u);

    // Removing a file needs write permission on its folder, not on the file, so the read-only log
    // can go and the second half starts without one.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    {
        std::ofstream(path + ".1") << "older\n";
    }
    ASSERT_EQ(chmod((path + ".1").c_str(), 0444), 0);
    {
        CServerLog log(path);
        const std::string line(1000, 'a');
        // The log opens normally here, because only the older copy is locked. It fills to its
        // bound, cannot replace that copy, and closes.
        for (int i = 0; i < 1100; ++i)
            log.Write(line + "\n");
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(log.Problem(),
                  "The server log \"" + path + "\" cannot turn over; it is no longer written.");
    }
    // The expected text is shorter than 100 bytes, so this compares the whole file, while a
    // wrongly replaced copy prints only its start.
    EXPECT_EQ(ReadBytes(path + ".1").substr(0, 100), "older\n");
    EXPECT_EQ(mode(path + ".1"), 0444u);
    std::error_code ec;
    EXPECT_LE(std::filesystem::file_size(path, ec), kMaxServerLogBytes);
    std::filesystem::remove_all(folder, ec);
}

TEST(ServerLog, SafeHeadOfAReply)
{
    const struct {
        std::string bytes;
        // The limit counts bytes read, not characters written. "abcdef" with a limit of 4 keeps
        // four and reports 6 - 4 = 2 more, while a control byte counts as one although its escape
        // takes four characters.
        size_t max;
        std::string expected;
    } cases[] = {
        {"plain text", 100, "plain text"},        {"a\r\nb\tc", 100, "a\\x0D\\x0Ab\\x09c"},
        {std::string("x\0y", 3), 100, "x\\x00y"}, {"abcdef", 4, "abcd [... 2 more bytes]"},
        {"\xFF ok", 100, "\xEF\xBF\xBD ok"},      {"", 100, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogSafeHead(c.bytes, c.max), c.expected) << c.bytes;
}

TEST(ServerLog, SafeHeadOfAUtf16Reply)
{
    const struct {
        std::u16string text;
        // The limit counts UTF-16 units, and the pair takes two, so "ab", the pair and "c" make 5.
        // A limit of 3 would split the pair, so two units are kept and 3 reported; a limit of 4
        // keeps the pair and reports 1.
        size_t max;
        std::string expected;
    } cases[] = {
        {u"plain text", 100, "plain text"},
        {u"a\r\nb\tc", 100, "a\\x0D\\x0Ab\\x09c"},
        {std::u16string(u"x\0y", 3), 100, "x\\x00y"},
        {u"abcdef", 4, "abcd [... 2 more units]"},
        {u"\u5317!", 100, "\xE5\x8C\x97!"},
        // A surrogate pair is kept whole or left out whole.
        {u"ab\U0001F600c", 3, "ab [... 3 more units]"},
        {u"ab\U0001F600c", 4, "ab\xF0\x9F\x98\x80 [... 1 more units]"},
        {u"", 100, ""},
    };
    // The failure text shows the expected UTF-8 string, as the UTF-16 input would not print as
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(LogSafeHead(std::u16string_view(c.text), c.max), c.expected) << c.expected;
}
