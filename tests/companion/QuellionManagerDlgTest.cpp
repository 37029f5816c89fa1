/*
 * Drives the companion's main dialog without a window: tests fill its public fields, send it
 * control commands and timer ids, then read what was stored, shown or said. Settings live in the
 * shared key and some server addresses in the profile, so the fixture clears both before it points
 * the dialog at closed ports. Scripted answers take the place of the user, a recording object
 * takes the place of the window timer, and sign-ins go to a local HTTP server or a scripted
 * partner library. Tests that call OnInitDialog start background checks and wait for them with
 * Settle.
 */
#include "companion/QuellionManagerDlg.h"

#include "companion/CompanionTestSupport.h"
#include "companion/dialogs/DlgAdvancedOptions.h"
#include "foundation/helpers/Settings.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/ProgramLibrary.h"
#include "platform/http/HttpClient.h"
#include "support/FakeHttpServer.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// A main dialog whose servers refuse at once: the suite server's address, the secure host and
// the partner's address all point at a closed port on 127.0.0.1.
class ManagerDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both stores are emptied before the addresses are written, because the addresses live in
        // them: the first two in the profile, the partner's in the shared key.
        ForgetSharedKey();
        ForgetProfile();
        WriteProfileStringValue("sQuellionServer", "https://127.0.0.1:1");
        WriteProfileStringValue("sSecureStatusHost", "127.0.0.1:1");
        SetAppRegistryString("ZAVDB_URL", "https://127.0.0.1:1");
        std::error_code ec;
        // The first start is recognised by this folder being absent, so one left by an earlier
        // test would change the outcome.
        std::filesystem::remove_all(TemporalDataFolder(), ec);
    }
    void TearDown() override
    {
        ForgetProfile();
        // The trust file is set outside any dialog and would carry over into the next test, also
        // when a failed ASSERT ends a test early.
        SetHttpExtraTrustFile({});
    }
    std::unique_ptr<CQuellionManagerDlg> Dialog()
    {
        auto dialog = std::make_unique<CQuellionManagerDlg>("", timer);
        dialog->m_startPauseMs = 0;
        // The partner tests load a library by this same name, so the answers they set there are
        // the ones the dialog's calls receive.
        dialog->m_partnerLibrary = "libScriptedKalvo.so";
        return dialog;
    }
    // Every check of the dialog has ended (a check may still be running on a closed port).
    static void Settle(CQuellionManagerDlg& dialog)
    {
        // A client that was not created is skipped. Being idle is not enough by itself, since a
        // check that has yet to start is not running either; two responses must have come in as
        // well. A failed ASSERT here leaves only this helper, not the calling test.
        for (CServerClient* client : {dialog.SuiteClient(), dialog.PartnerClient()}) {
            if (client == nullptr)
                continue;
            ASSERT_TRUE(WaitFor([client] {
                return client->Monitor().ResponseCount() >= 2 && !client->Monitor().IsRunning();
            }));
        }
    }

    CScriptedUserInteraction ui;
    CRecordingTimer timer;
};

} // namespace

TEST_F(ManagerDialog, FirstStartShowsClearedBoxesTheDefaultUrlAndStoresUsageAsNotAgreed)
{
    auto dialog = Dialog();
    dialog->OnInitDialog();
    EXPECT_EQ(dialog->m_usageBox, 0);
    EXPECT_EQ(dialog->m_suiteServerBox, 0);
    EXPECT_EQ(dialog->m_partnerServerBox, 0);
    EXPECT_EQ(dialog->m_suiteConnectedBox, 0);
    EXPECT_EQ(dialog->m_primaryDatabase, 0);
    // Built from the profile's server address with "/Quellion" added, as no URL has been stored
    // yet.
    EXPECT_EQ(dialog->m_serverUrlField, "https://127.0.0.1:1/Quellion");
    EXPECT_EQ(dialog->m_programVersion, "3:0:0:0");
    EXPECT_NE(dialog->SuiteClient(), nullptr);
    EXPECT_EQ(dialog->PartnerClient(), nullptr);
    // One timer, id 1 with a period of 5000 ms, for the suite client; the partner has no client
    // yet and so no timer.
    EXPECT_EQ(timer.started, (std::vector<std::pair<unsigned, unsigned>>{{1, 5000}}));
    // Server use is stored as on although its box is shown cleared above, so the box does not
    // mirror the stored value at the first start.
    EXPECT_EQ(Stored("bQuellionServerUse"), "1");
    EXPECT_EQ(Stored("bZAVServerUse"), "0");
    EXPECT_EQ(Stored("bSendUserInformation"), "0");
    // Without consent the user information stays hidden.
    EXPECT_FALSE(dialog->IsControlShown(CQuellionManagerDlg::kLastName));
    EXPECT_TRUE(dialog->IsControlShown(CQuellionManagerDlg::kSendUsage));
    // The suite's data folder is made, and named as the current folder, in this run only.
    EXPECT_TRUE(std::filesystem::is_directory(TemporalDataFolder()));
    EXPECT_EQ(Stored("CurrentFolderPath"), TemporalDataFolder());
    Settle(*dialog);
    // The data folder now exists, so the second start must leave this value alone; writing the
    // folder path again would overwrite a choice made since.
    SetAppRegistryString("CurrentFolderPath", "elsewhere");
    auto again = Dialog();
    again->OnInitDialog();
    EXPECT_EQ(Stored("CurrentFolderPath"), "elsewhere");
    Settle(*again);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ManagerDialog, VisibilityFollowsPrimaryDatabaseServerUseAndUsage)
{
    using D = CQuellionManagerDlg;
    // Each group of controls depends on one flag only: the suite sign-in and partner groups on the
    // primary database, the others on server use or usage.
    const int suiteSignIn[] = {D::kSuiteUser, D::kSuitePassword, D::kLogInSuite};
    const int partner[] = {D::kUsePartnerServer, D::kPartnerConnected,     D::kPartnerUserLabel,
                           D::kPartnerUser,      D::kPartnerPasswordLabel, D::kPartnerPassword,
                           D::kLogInPartner};
    const int suiteUse[] = {D::kUseSuiteServer, D::kSendUsage, D::kPrimarySuite};
    const int user[] = {D::kLastNameLabel, D::kFirstNameLabel, D::kEmailLabel, D::kServerUrlLabel,
                        D::kLastName,      D::kFirstName,      D::kEmail,      D::kServerUrl};
    // These ignore all three flags. The suite's user and password labels belong here, while the
    // fields beside them are in the first group.
    const int always[] = {D::kSuiteConnected,     D::kPrimaryPartner, D::kOk,      D::kSuiteUserLabel,
                          D::kSuitePasswordLabel, D::kExit,           D::kVersion, D::kReadme,
                          D::kAdvancedOptions};
    // Every flag takes both values. With {0, 1, 0}, for example, the suite sign-in and the
    // server-use group show, while the partner group and the user information are hidden.
    const struct {
        int primary, serverUse, sendUsage;
    } rows[] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0}};
    for (const auto& r : rows) {
        // A new dialog for each row, without OnInitDialog: visibility is worked out from the three
        // fields alone, and no server check starts.
        auto dialog = Dialog();
        dialog->m_primaryDatabase = r.primary;
        dialog->m_serverUse = r.serverUse;
        dialog->m_sendUsage = r.sendUsage;
        for (int id : suiteSignIn)
            EXPECT_EQ(dialog->IsControlShown(id), r.primary == 0) << id;
        for (int id : partner)
            EXPECT_EQ(dialog->IsControlShown(id), r.primary == 1) << id;
        for (int id : suiteUse)
            EXPECT_EQ(dialog->IsControlShown(id), r.serverUse == 1) << id;
        for (int id : user)
            EXPECT_EQ(dialog->IsControlShown(id), r.sendUsage == 1) << id;
        for (int id : always)
            EXPECT_TRUE(dialog->IsControlShown(id)) << id;
    }
}

TEST_F(ManagerDialog, UsageAndServerChoicesAreStoredAsTheUserSetThem)
{
    auto dialog = Dialog();
    dialog->OnInitDialog();
    // Setting the field plays the user's click; nothing is stored until the command for that
    // control is sent.
    dialog->m_usageBox = 1;
    dialog->OnCommand(CQuellionManagerDlg::kSendUsage);
    EXPECT_EQ(Stored("bSendUserInformation"), "1");
    EXPECT_TRUE(dialog->IsControlShown(CQuellionManagerDlg::kLastName));
    dialog->OnCommand(CQuellionManagerDlg::kOk);
    EXPECT_EQ(Stored("bSendUserInformation"), "1");

    dialog->m_usageBox = 0;
    dialog->OnCommand(CQuellionManagerDlg::kSendUsage);
    dialog->OnCommand(CQuellionManagerDlg::kOk);
    EXPECT_EQ(Stored("bSendUserInformation"), "0");

    // Clearing "Use Quellion server" stores 0 twice and hides its boxes; OK turns server use on again,
    // usage stays off.
    dialog->m_usageBox = 1;
    // The usage box is left ticked on purpose: turning server use off must store usage as 0
    // whatever that box shows.
    dialog->m_suiteServerBox = 0;
    dialog->OnCommand(CQuellionManagerDlg::kUseSuiteServer);
    EXPECT_EQ(Stored("bQuellionServerUse"), "0");
    EXPECT_EQ(Stored("bSendUserInformation"), "0");
    // The server-use box is in the group that it controls, so clearing it hides the box itself,
    // and only OK brings it back.
    EXPECT_FALSE(dialog->IsControlShown(CQuellionManagerDlg::kUseSuiteServer));
    dialog->OnCommand(CQuellionManagerDlg::kOk);
    EXPECT_EQ(Stored("bQuellionServerUse"), "1");
    EXPECT_EQ(Stored("bSendUserInformation"), "0");
    EXPECT_TRUE(dialog->IsControlShown(CQuellionManagerDlg::kUseSuiteServer));

    dialog->m_partnerServerBox = 1;
    dialog->OnCommand(CQuellionManagerDlg::kUsePartnerServer);
    EXPECT_EQ(Stored("bZAVServerUse"), "1");
    // The choice is stored at once, but no client is made in the running dialog; a partner client
    // appears when OnInitDialog finds the value already set.
    EXPECT_EQ(dialog->PartnerClient(), nullptr);
    dialog->m_primaryDatabase = 1;
    dialog->OnCommand(CQuellionManagerDlg::kPrimaryPartner);
    EXPECT_EQ(Stored("PRIMARY_DATABASE"), "1");
    EXPECT_FALSE(dialog->IsControlShown(CQuellionManagerDlg::kLogInSuite));
    Settle(*dialog);
}

TEST_F(ManagerDialog, OkSavesUserInformationAndTheSuiteSignInValues)
{
    auto dialog = Dialog();
    dialog->m_lastNameField = "Lee";
    dialog->m_firstNameField = "Ann";
    dialog->m_emailField = "ann@x.test";
    dialog->m_serverUrlField = "https://u.test/Quellion";
    dialog->m_suiteUser = "ann";
    dialog->m_suitePassword = "pw-1";
    // OK stores the sign-in values as typed. The configured servers are closed ports, yet no
    // message appears, unlike with the log-in buttons, which store only after acceptance.
    dialog->OnCommand(CQuellionManagerDlg::kOk);
    EXPECT_EQ(Stored("ONLINE_PASSWORD_LAST_NAME"), "Lee");
    EXPECT_EQ(Stored("ONLINE_PASSWORD_FIRST_NAME"), "Ann");
    EXPECT_EQ(Stored("ONLINE_PASSWORD_EMAIL"), "ann@x.test");
    EXPECT_EQ(Stored("ONLINE_PASSWORD_URL"), "https://u.test/Quellion");
    EXPECT_EQ(Stored("sDatabaseUsername"), "ann");
    std::string password;
    // The password is kept in a protected form: the matching getter gives it back, while the raw
    // stored text must differ from it.
    EXPECT_TRUE(GetAppRegistryProtectedString("sDatabasePassword", password));
    EXPECT_EQ(password, "pw-1");
    EXPECT_NE(Stored("sDatabasePassword"), "pw-1");
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ManagerDialog, SuiteSignInStoresOnlyAfterTheServerAccepted)
{
    CFakeHttpServer server(true);
    // Without this the server's test certificate would be refused, and the answers scripted below
    // would never be reached.
    SetHttpExtraTrustFile(server.CertificateFile());
    WriteProfileStringValue("sQuellionServer", server.BaseUrl());
    auto dialog = Dialog();
    // No user name: the server is not asked, and the message says why.
    dialog->m_suitePassword = "pw";
    dialog->OnCommand(CQuellionManagerDlg::kLogInSuite);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Unblae to log in Quellion\n\nThe user name is empty."});
    EXPECT_TRUE(server.Requests().empty());
    ui.Clear();

    dialog->m_suiteUser = "bob";
    // Status 200 is not enough: the reply must name the user who signs in. Here it names "someone"
    // instead of "bob", which counts as a wrong user name or password.
    server.AnswerNext(200, "<user><user_name>someone</user_name></user>");
    dialog->OnCommand(CQuellionManagerDlg::kLogInSuite);
    EXPECT_EQ(ui.Messages(),
              std::vector<std::string>{"Unblae to log in Quellion\n\nWrong user name or password."});
    EXPECT_EQ(Stored("sDatabaseUsername"), "<absent>");
    EXPECT_EQ(Stored("sDatabasePassword"), "<absent>");

    // An error page names the user too, but is no answer to the password.
    ui.Clear();
    // The right name with the wrong status. Together with the case before, this shows that both
    // conditions are needed, and that neither failure stores anything.
    server.AnswerNext(500, "<user><user_name>bob</user_name></user>");
    dialog->OnCommand(CQuellionManagerDlg::kLogInSuite);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"Unblae to log in Quellion\n\nThe server answered with "
                                                      "status 500 (Internal Server Error)."});
    EXPECT_EQ(Stored("sDatabaseUsername"), "<absent>");

    server.AnswerNext(200, "<user><user_name>bob</user_name></user>");
    dialog->OnCommand(CQuellionManagerDlg::kLogInSuite);
    // Only the last message is compared, because the one from the failed attempt is still in the
    // record.
    EXPECT_EQ(ui.Messages().back(), "Successfully logged in Quellion");
    EXPECT_EQ(Stored("sDatabaseUsername"), "bob");
    std::string password;
    EXPECT_TRUE(GetAppRegistryProtectedString("sDatabasePassword", password));
    EXPECT_EQ(password, "pw");
}

TEST_F(ManagerDialog, PartnerSignInStoresOnlyAfterTheLibraryAccepted)
{
    void* library = LoadProgramLibrary("libScriptedKalvo.so");
    ASSERT_NE(library, nullptr);
    // The exports are found by name and come back untyped, so these casts must match the library's
    // own signatures; the compiler cannot check them.
    auto answer =
        reinterpret_cast<void (*)(const char16_t*, int)>(FindLibraryExport(library, "ScriptedKalvoAnswer"));
    auto count = reinterpret_cast<int (*)()>(FindLibraryExport(library, "ScriptedKalvoCallCount"));
    auto dialog = Dialog();
    // No user name: the library is not called, and the message says why.
    answer(Utf8ToUtf16("{\"result\":\"1\"}").c_str(), 0);
    dialog->m_partnerPassword = "zpw";
    dialog->OnCommand(CQuellionManagerDlg::kLogInPartner);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{
                                 "Unblae to log in ZAV Geophysical database\n\nThe user name is empty."});
    EXPECT_EQ(Stored("sDatabaseUsernameZAV"), "<absent>");
    dialog->m_partnerUser = "zed";
    // A refusal, and a refusal followed by a confirmation, which no whole reply is.
    for (const char* reply : {"{\"result\":\"0\"}", "{\"error\":\"wrong password\"} {\"result\":\"1\"}"}) {
        ui.Clear();
        answer(Utf8ToUtf16(reply).c_str(), 0);
        dialog->OnCommand(CQuellionManagerDlg::kLogInPartner);
        EXPECT_EQ(ui.Messages(),
                  std::vector<std::string>{
                      "Unblae to log in ZAV Geophysical database\n\nWrong user name or password."});
        EXPECT_EQ(Stored("sDatabaseUsernameZAV"), "<absent>");
        EXPECT_EQ(Stored("sDatabasePasswordZAV"), "<absent>");
    }

    answer(Utf8ToUtf16("{\"result\":\"1\"}").c_str(), 0);
    dialog->OnCommand(CQuellionManagerDlg::kLogInPartner);
    EXPECT_EQ(ui.Messages().back(), "Successfully logged in ZAV Geophysical database");
    EXPECT_EQ(Stored("sDatabaseUsernameZAV"), "zed");
    std::string password;
    // Stored under the partner's own names, apart from the suite's sign-in, and protected in the
    // same way.
    EXPECT_TRUE(GetAppRegistryProtectedString("sDatabasePasswordZAV", password));
    EXPECT_EQ(password, "zpw");
}

TEST_F(ManagerDialog, SignInFailuresSayWhetherTheServerAnsweredOrNothingWasSent)
{
    void* library = LoadProgramLibrary("libScriptedKalvo.so");
    ASSERT_NE(library, nullptr);
    auto answer =
        reinterpret_cast<void (*)(const char16_t*, int)>(FindLibraryExport(library, "ScriptedKalvoAnswer"));
    auto count = reinterpret_cast<int (*)()>(FindLibraryExport(library, "ScriptedKalvoCallCount"));
    auto dialog = Dialog();
    dialog->m_partnerUser = "zed";
    dialog->m_partnerPassword = "zpw";
    answer(nullptr, 1); // the library's null: no reply within its bounds
    dialog->OnCommand(CQuellionManagerDlg::kLogInPartner);
    EXPECT_EQ(ui.Messages().back(),
              "Unblae to log in ZAV Geophysical database\n\nThe server did not answer.");

    // A partner address typed in the advanced options as plain http: the library is not called.
    SetAppRegistryString("ZAVDB_URL", "http://127.0.0.1:1");
    answer(Utf8ToUtf16("{\"result\":\"1\"}").c_str(), 0);
    dialog->OnCommand(CQuellionManagerDlg::kLogInPartner);
    // Setting an answer starts the count again, so the call made for the unanswered case above is
    // not in this number. Zero means the address was rejected before the library was reached.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(ui.Messages().back(),
              "Unblae to log in ZAV Geophysical database\n\nThe sign-in address is not a "
              "secure (https) address: nothing was sent.");
    EXPECT_EQ(Stored("sDatabaseUsernameZAV"), "<absent>");

    // Built without an argument, this server speaks plain http. It has an accepting answer ready,
    // so an empty request list shows that the dialog stopped before sending the user name or
    // password.
    CFakeHttpServer plain;
    plain.AnswerNext(200, "<user><user_name>bob</user_name></user>");
    // The dialog already exists at this point, so the suite address is read from the profile at
    // each sign-in, not kept from construction.
    WriteProfileStringValue("sQuellionServer", plain.BaseUrl());
    dialog->m_suiteUser = "bob";
    dialog->m_suitePassword = "pw";
    dialog->OnCommand(CQuellionManagerDlg::kLogInSuite);
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_EQ(ui.Messages().back(), "Unblae to log in Quellion\n\nThe sign-in address is not a secure "
                                    "(https) address: nothing was sent.");
    EXPECT_EQ(Stored("sDatabaseUsername"), "<absent>");
}

// Certificates made here: the server's, refused for each reason, and the sign-in's message says
// which, not that there was no connection.
TEST_F(ManagerDialog, SuiteSignInToAServerWhoseCertificateIsRefusedSaysWhy)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dialog-certs-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    const long day = 24 * 3600;
    // The last two arguments are the start and end of validity in seconds from now: this
    // certificate ran from two days ago until one day ago.
    const CTestCertificate expired =
        MakeTestCertificate(folder + "/expired", "127.0.0.1", "IP:127.0.0.1", -2 * day, -day);
    const CTestCertificate other =
        MakeTestCertificate(folder + "/other", "other.example", "DNS:other.example", -day, day);
    const CTestCertificate self =
        MakeTestCertificate(folder + "/self", "127.0.0.1", "IP:127.0.0.1", -day, day);
    // Each row leaves one reason for refusal. The first two certificates are themselves trusted,
    // so only the expiry or the name can fail; the third has valid dates and the right name, but
    // another certificate is trusted in its place.
    const struct {
        const CTestCertificate& served;
        const CTestCertificate& trusted;
        const char* why;
    } cases[] = {
        {expired, expired, "it has expired."},
        {other, other, "it was issued for another server than 127.0.0.1."},
        {self, other, "it is self-signed, and this computer does not trust it."},
    };
    auto dialog = Dialog();
    dialog->m_suiteUser = "bob";
    dialog->m_suitePassword = "pw";
    for (const auto& c : cases) {
        // A new server for each row, because the certificate is fixed at construction. It lives
        // until the end of the loop body, so the profile must get its new address each time.
        CFakeHttpServer server(c.served.certFile, c.served.keyFile);
        server.AnswerNext(200, "<user><user_name>bob</user_name></user>");
        SetHttpExtraTrustFile(c.trusted.certFile);
        WriteProfileStringValue("sQuellionServer", server.BaseUrl());
        ui.Clear();
        dialog->OnCommand(CQuellionManagerDlg::kLogInSuite);
        EXPECT_EQ(ui.Messages(),
                  std::vector<std::string>{"Unblae to log in Quellion\n\nThe server's certificate "
                                           "was refused: " +
                                           std::string(c.why)});
        // The refusal comes during the TLS handshake, before any HTTP request, so the password
        // never leaves the dialog.
        EXPECT_TRUE(server.Requests().empty());
    }
    // Reset before the folder goes, so that the setting does not keep naming a deleted certificate
    // file.
    SetHttpExtraTrustFile({});
    std::filesystem::remove_all(folder);
}

TEST_F(ManagerDialog, AdvancedOptionsAreTakenOnCancelOnlyAndAboutIsReachedThroughThem)
{
    // Must come before the dialog is built: the constructor reads the value, and OnInitDialog is
    // not called in this test.
    SetAppRegistryInt("USE_SSL", 1);
    auto dialog = Dialog();
    EXPECT_EQ(dialog->m_useSsl, 1);
    // Starts at a value the box cannot have, so the check for 1 below also proves that the
    // scripted handler ran.
    int opened = -1;
    // The dialog's own "OK": the box's value, ended with Cancel.
    ui.AnswerDialogNext([&opened](CDialogRecord& record) {
        // The cast to a reference throws if some other dialog was opened, so the handler also
        // checks which dialog it was given.
        auto& options = dynamic_cast<CDlgAdvancedOptions&>(record);
        opened = options.m_useSsl;
        options.m_useSsl = 0;
        return IDCANCEL;
    });
    dialog->OnCommand(CQuellionManagerDlg::kAdvancedOptions);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dialog->m_useSsl, 0);
    EXPECT_EQ(Stored("USE_SSL"), "0");

    // Enter: a true OK changes nothing.
    ui.AnswerDialogNext([](CDialogRecord& record) {
        dynamic_cast<CDlgAdvancedOptions&>(record).m_useSsl = 1;
        return IDOK;
    });
    dialog->OnCommand(CQuellionManagerDlg::kAdvancedOptions);
    EXPECT_EQ(dialog->m_useSsl, 0);
    EXPECT_EQ(Stored("USE_SSL"), "0");

    // Esc after a visit to the About box: the opened value is stored again.
    CSettingsStore::Instance().DeleteValue(kCompanionSharedKey, "USE_SSL");
    ui.AnswerDialogNext([](CDialogRecord& record) {
        record.OnCommand(CDlgAdvancedOptions::kAbout);
        return IDCANCEL;
    });
    dialog->OnCommand(CQuellionManagerDlg::kAdvancedOptions);
    EXPECT_EQ(Stored("USE_SSL"), "0");
    std::vector<std::string> dialogs;
    for (const auto& r : ui.Records())
        if (r.kind == CScriptedUserInteraction::Record::Kind::Dialog)
            dialogs.push_back(r.text);
    // A dialog is recorded once its handler has returned, so the About box comes before the
    // options dialog that opened it.
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Advanced options", "Advanced options", "About Brannock",
                                                 "Advanced options"}));
}

TEST_F(ManagerDialog, EachClientsTimerStepsOnlyThatClient)
{
    // Partner use must be stored before OnInitDialog, which decides then whether to create the
    // second client and its timer, id 2.
    SetAppRegistryInt("bZAVServerUse", 1);
    SetAppRegistryInt("bSendUserInformation", 0);
    auto dialog = Dialog();
    dialog->OnInitDialog();
    ASSERT_NE(dialog->PartnerClient(), nullptr);
    EXPECT_EQ(dialog->PartnerClient()->ServerUrl(), "https://127.0.0.1:1");
    EXPECT_EQ(timer.started, (std::vector<std::pair<unsigned, unsigned>>{{1, 5000}, {2, 5000}}));
    // The first checks have to be over, or the partner's response count taken below could still
    // rise without a timer step.
    Settle(*dialog);

    // The suite server answered: its timer stops and its indicator lights; the partner is polled on.
    SetAppRegistryInt("bInternetConnection", 1);
    dialog->OnTimer(1);
    EXPECT_EQ(timer.killed, std::vector<unsigned>{1});
    EXPECT_EQ(dialog->m_suiteConnectedBox, 1);
    EXPECT_EQ(dialog->m_partnerConnectedBox, 0);
    // Taken before the step, so that a higher count afterwards shows that timer 2 started another
    // partner check.
    const int partnerChecks = dialog->PartnerClient()->Monitor().ResponseCount();
    dialog->OnTimer(2);
    // The list still holds just the first timer: with no partner connection stored, this step
    // checks again and keeps its own timer running.
    EXPECT_EQ(timer.killed, std::vector<unsigned>{1});
    ASSERT_TRUE(WaitFor([&] {
        return dialog->PartnerClient()->Monitor().ResponseCount() > partnerChecks &&
               !dialog->PartnerClient()->Monitor().IsRunning();
    }));
    // The same step for the partner, under its own flag. Timer 2 joins the list after timer 1, and
    // only now does the partner's indicator light.
    SetAppRegistryInt("bInternetConnectionZAV", 1);
    dialog->OnTimer(2);
    EXPECT_EQ(timer.killed, (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(dialog->m_partnerConnectedBox, 1);
    EXPECT_TRUE(ui.Messages().empty());
}
