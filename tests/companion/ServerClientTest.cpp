/*
 * Drives the usage post and the status timer of a server client against local fake servers,
 * checking the exact bytes sent and what the user is told. The fixture clears the shared settings,
 * trusts the fake server's certificate and switches consent on before a client is built, because a
 * client takes its send-once flag from the consent at that moment. A test queues an answer, lets
 * the client post, then reads the recorded requests, the flag and the messages. The flag drops
 * from 1 to 0 only after a complete reply with both markers.
 */
#include "companion/ServerClient.h"

#include "companion/CompanionTestSupport.h"
#include "foundation/helpers/Settings.h"
#include "platform/http/HttpClient.h"
#include "support/FakeHttpServer.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

namespace
{

// The usage post against a fake suite server over TLS whose certificate is trusted.
class UsagePost : public ::testing::Test
{
protected:
    UsagePost() : server(true) {}
    void SetUp() override
    {
        ForgetSharedKey();
        SetHttpExtraTrustFile(server.CertificateFile());
        SetAppRegistryInt("bSendUserInformation", 1);
    }
    // The trust file is set through a free function, not on a client, so it would carry over into
    // later tests if it were left in place.
    void TearDown() override { SetHttpExtraTrustFile({}); }
    // Type 1 is the default because a type 2 client does not post at all. Settings that a client
    // reads while it is built must be stored before this call.
    std::unique_ptr<CServerClient> Client(int type = 1)
    {
        auto client =
            std::make_unique<CServerClient>(server.BaseUrl() + "/Quellion", "QUELLIONMANAGER", "", type);
        client->m_postTimeoutMs = 3000;
        return client;
    }
    std::string Port() const { return server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1); }

    CScriptedUserInteraction ui;
    CFakeHttpServer server;
};

} // namespace

TEST_F(UsagePost, EmptyUserInformationGivesTheDocumentedBody)
{
    server.AnswerNext(200, "OK_YOU_CAN_USE_QUELLION TRACKING_DATA_INSERTED");
    auto client = Client();
    EXPECT_TRUE(client->SendUsageInformation("QUELLIONMANAGER", true));
    ASSERT_EQ(server.Requests().size(), 1u);
    // %3A is an encoded colon, so the version goes out as 3:0:0:0. Fields without a stored value
    // are still sent, with nothing after the equals sign.
    const std::string body = "program_name=QUELLIONMANAGER&first_name=&last_name=&program_version=3%3A0%3A0%"
                             "3A0&email_address=&keyword=";
    // The request is compared as a whole, so a changed header, another header order or a wrong
    // length fails here.
    EXPECT_EQ(server.Requests()[0],
              "POST /Quellion/OnlineRegistration/tracking.php HTTP/1.1\r\nHost: 127.0.0.1:" + Port() +
                  "\r\nUser-Agent: HTTP Post Quellion Password\r\nAccept: */*\r\n"
                  "Content-type: application/x-www-form-urlencoded\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(UsagePost, NamesComeFromTheSharedKeyEncodedByteByByte)
{
    SetAppRegistryString("ONLINE_PASSWORD_FIRST_NAME", "Ann Marie");
    // An & or = left as it is would be read as form syntax, so both are escaped, and the two UTF-8
    // bytes of the last letter go out one by one as %C3%A4. A space becomes +, which is why the
    // real plus in the address below has to become %2B.
    SetAppRegistryString("ONLINE_PASSWORD_LAST_NAME", "O&Brien=\xC3\xA4");
    SetAppRegistryString("ONLINE_PASSWORD_EMAIL", "a+b@x.test");
    server.AnswerNext(200, "TRACKING_DATA_INSERTED OK_YOU_CAN_USE_QUELLION");
    auto client = Client();
    EXPECT_TRUE(client->SendUsageInformation("QUELLIONMANAGER", true));
    EXPECT_EQ(RequestBody(server.Requests().at(0)),
              "program_name=QUELLIONMANAGER&first_name=Ann+Marie&last_name=O%26Brien%3D%C3%A4"
              "&program_version=3%3A0%3A0%3A0&email_address=a%2Bb%40x.test&keyword=");
}

TEST_F(UsagePost, OnlyBothMarkersInOneKilobyteClearTheSendOnceFlag)
{
    // The 1100 filler bytes put both markers wholly past the first 1024 bytes of the reply, and
    // the post must still count as confirmed.
    const std::string filler(1100, '.');
    const struct {
        std::string reply;
        bool inserted;
    } cases[] = {
        {"OK_YOU_CAN_USE_QUELLION\nTRACKING_DATA_INSERTED", true},
        {filler + "OK_YOU_CAN_USE_QUELLION TRACKING_DATA_INSERTED", true},
        {"OK_YOU_CAN_USE_QUELLION", false},
        {"TRACKING_DATA_INSERTED", false},
        {"", false},
        {"\xFF\xFE OK_YOU_CAN_USE_QUELLION \xC3", false},
    };
    for (const auto& c : cases) {
        server.AnswerNext(200, c.reply);
        // The flag lives in the client, so a new one per case starts again at 1 whatever the case
        // before it did.
        auto client = Client();
        ASSERT_EQ(client->SendOnceFlag(), 1);
        EXPECT_EQ(client->SendUsageInformation("QUELLIONMANAGER", true), c.inserted) << c.reply;
        EXPECT_EQ(client->SendOnceFlag(), c.inserted ? 0 : 1) << c.reply;
        if (c.inserted) {
            // A confirmed client never posts again in the run.
            EXPECT_FALSE(client->SendUsageInformation("QUELLIONMANAGER", true));
        }
    }
    // One request per case also proves that the second call on a confirmed client sent nothing.
    EXPECT_EQ(server.Requests().size(), std::size(cases));
}

TEST_F(UsagePost, PartnerClientsClientsBuiltWithoutConsentAndPlainAddressesNeverPost)
{
    // This answer would confirm a post, so each false below comes from the client holding back,
    // not from the server's reply.
    server.AnswerNext(200, "OK_YOU_CAN_USE_QUELLION TRACKING_DATA_INSERTED");
    EXPECT_FALSE(Client(2)->SendUsageInformation("QUELLIONMANAGER", true));

    SetAppRegistryInt("bSendUserInformation", 0);
    // Consent is read when the client is built. Switching the setting back on afterwards leaves
    // this client's flag at 0, and it does not post.
    auto withoutConsent = Client();
    SetAppRegistryInt("bSendUserInformation", 1);
    EXPECT_EQ(withoutConsent->SendOnceFlag(), 0);
    EXPECT_FALSE(withoutConsent->SendUsageInformation("QUELLIONMANAGER", true));

    EXPECT_FALSE(Client()->SendUsageInformation("QUELLIONMANAGER", false));

    CFakeHttpServer plain;
    plain.AnswerNext(200, "OK_YOU_CAN_USE_QUELLION TRACKING_DATA_INSERTED");
    // The three refusals above are silent; only the plain address that follows gives the user a
    // message.
    EXPECT_TRUE(ui.Messages().empty());
    // A plain address is told once, however often the post falls due.
    CServerClient clear(plain.BaseUrl(), "QUELLIONMANAGER", "", 1);
    EXPECT_FALSE(clear.SendUsageInformation("QUELLIONMANAGER", true));
    EXPECT_FALSE(clear.SendUsageInformation("QUELLIONMANAGER", true));
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Usage information is not sent: the server URL \"" + plain.BaseUrl() +
                                       "\" is not a secure (https) address."});
}

TEST_F(UsagePost, UnreachableServerIsReportedWithItsAddress)
{
    // Nothing is expected to listen on port 1, so the connection itself fails and no reply is ever
    // read.
    CServerClient client("https://127.0.0.1:1/Quellion", "QUELLIONMANAGER", "", 1);
    EXPECT_FALSE(client.SendUsageInformation("QUELLIONMANAGER", true));
    ASSERT_EQ(ui.Messages().size(), 1u);
    const std::string prefix =
        "Could not connect to Quellion server(https://127.0.0.1:1/Quellion). \r\n Error : 7\r\n ";
    EXPECT_EQ(ui.Messages()[0].substr(0, prefix.size()), prefix) << ui.Messages()[0];
    // A failed post keeps the flag at 1, so a later attempt can still send.
    EXPECT_EQ(client.SendOnceFlag(), 1);
}

TEST_F(UsagePost, ConnectedStepStopsOnlyItsOwnTimerAndPostsOnce)
{
    server.AnswerNext(200, "OK_YOU_CAN_USE_QUELLION TRACKING_DATA_INSERTED");
    auto suite = Client(1);
    CServerClient partner("http://127.0.0.1:1", "QUELLIONMANAGER", "", 2);
    CRecordingTimer timer;
    // The first start returns 1 and the second 0, without starting another timer. The recorded
    // pairs show that the timer id equals the client type, which lets two clients share one timer
    // object.
    EXPECT_EQ(suite->StartStatusTimer(timer, 5000), 1);
    EXPECT_EQ(suite->StartStatusTimer(timer, 5000), 0);
    EXPECT_EQ(partner.StartStatusTimer(timer, 5000), 1);
    EXPECT_EQ(timer.started, (std::vector<std::pair<unsigned, unsigned>>{{1, 5000}, {2, 5000}}));

    SetAppRegistryInt("bInternetConnection", 1);
    // With the connection flag stored as 1, this step kills the client's own timer 1, leaves the
    // partner's timer 2 running and sends the post.
    EXPECT_EQ(suite->OnStatusTimer(timer, 1), 1);
    EXPECT_EQ(timer.killed, std::vector<unsigned>{1});
    EXPECT_EQ(server.Requests().size(), 1u);
    // A further step still reports connected, but finds neither a timer to kill nor a post to
    // send.
    EXPECT_EQ(suite->OnStatusTimer(timer, 1), 1);
    EXPECT_EQ(timer.killed, std::vector<unsigned>{1});
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(suite->SendOnceFlag(), 0);
}

// Both markers arrived, but the transfer did not end cleanly: the server may not have kept the
// insert, so the post failed, the user is told, and the next run posts again.
TEST_F(UsagePost, ATransferThatBreaksAfterTheMarkersIsAFailureAndKeepsTheSendOnceFlag)
{
    const std::string markers = "OK_YOU_CAN_USE_QUELLION TRACKING_DATA_INSERTED";
    const struct {
        const char* what;
        // The first two rows differ in the answer's last member alone: false ends as a closed
        // connection, true as a time-out. In the third, kMaxHttpReplyBytes dots follow the
        // markers, so the reply exceeds the cap by the length of the markers.
        CFakeHttpServer::Answer answer;
        // The timed-out row has to wait its bound out, so it gets a short one; the other two
        // should fail long before 20 seconds.
        long timeoutMs;
        const char* reason;
    } cases[] = {
        {"closed early", {200, markers, false, 100, false}, 20000, "The server's reply was cut off."},
        {"timed out",
         {200, markers, false, 100, true},
         1500,
         "The server's reply was cut off: it did not come whole in time."},
        {"above the size cap",
         {200, markers + std::string(kMaxHttpReplyBytes, '.'), false, 0, false},
         20000,
         "The server's reply was too large."},
    };
    for (const auto& c : cases) {
        // Each case has its own server with its own certificate, so the trust file must be pointed
        // at it before the client connects.
        CFakeHttpServer own(true);
        SetHttpExtraTrustFile(own.CertificateFile());
        own.AnswerNext(c.answer);
        CServerClient client(own.BaseUrl() + "/Quellion", "QUELLIONMANAGER", "", 1);
        client.m_postTimeoutMs = c.timeoutMs;
        // Messages pile up in the fixture's one recorder; without this the comparison below would
        // also see those of earlier cases.
        ui.Clear();
        EXPECT_FALSE(client.SendUsageInformation("QUELLIONMANAGER", true)) << c.what;
        EXPECT_EQ(client.SendOnceFlag(), 1) << c.what;
        // The connection was made: the message says what came, not that there was none.
        EXPECT_EQ(ui.Messages(),
                  std::vector<std::string>{"Quellion server(" + own.BaseUrl() +
                                           "/Quellion) did not take the usage information.\r\n " + c.reason})
            << c.what;
        // A broken transfer is not repeated by the same call.
        EXPECT_EQ(own.Requests().size(), 1u) << c.what;
    }
}
