/*
 * Moves values between the stored settings, the dialog's members and its control fields, and runs
 * one or two server clients beside them. OnInitDialog loads the settings, creates the clients and
 * starts their checks and timers; OnTimer then steps a client until it reports a connection, and
 * RefreshFromState copies the connected flags to the indicators. Commands arrive through OnCommand
 * after the view has filled the fields, so the handlers read fields and store settings. The
 * sign-in handlers make a short-lived checker of their own and do not use the polling clients.
 */
#include "companion/QuellionManagerDlg.h"

#include "companion/ServerLogin.h"
#include "companion/StatusTimer.h"
#include "companion/UserInformation.h"
#include "companion/ZAVGeophys.h"
#include "companion/dialogs/AboutDlg.h"
#include "companion/dialogs/DlgAdvancedOptions.h"
#include "companion/dialogs/DlgPackagesAndModules.h"
#include "foundation/helpers/Settings.h"
#include "platform/Paths.h"

#include <filesystem>
#include <thread>

namespace
{

// Both clients poll at this period: a tick comes every 5 seconds until its client is connected.
constexpr unsigned kPollPeriodMs = 5000;

void Tell(const char* text)
{
    UI().MessageBox(text, {}, MessageButtons::Ok, MessageIcon::None);
}

// The program's failure text, then why, on a line of its own.
void TellFailure(const char* text, SignInResult result, const std::string& failure)
{
    // An empty reason leaves the message as the bare text, without two line breaks hanging at its
    // end.
    const std::string reason = SignInFailureReason(result, failure);
    UI().MessageBox(reason.empty() ? std::string(text) : std::string(text) + "\n\n" + reason, {},
                    MessageButtons::Ok, MessageIcon::None);
}

} // namespace

CQuellionManagerDlg::CQuellionManagerDlg(std::string dataFolder, IStatusTimer& timer)
    : CDialogRecord(kTemplate, " Brannock"), m_dataFolder(std::move(dataFolder)), m_timer(timer)
{
    GetAppRegistryInt("USE_SSL", m_useSsl);
}

CQuellionManagerDlg::~CQuellionManagerDlg() = default;

void CQuellionManagerDlg::OnInitDialog()
{
    std::string partnerBase;
    {
        // The partner object lives only for this block. Its base URL is copied out because the
        // partner client is made further down, and only when partner use is 1.
        CZAVGeophys partner;
        partner.m_library = m_partnerLibrary;
        partnerBase = partner.m_baseUrl;
    }
    ReadUserInformation(m_serverUrl, m_lastName, m_firstName, m_email);
    m_lastNameField = m_lastName;
    m_firstNameField = m_firstName;
    m_emailField = m_email;

    m_serverUse = m_partnerUse = m_sendUsage = m_primaryDatabase = 0;
    GetAppRegistryInt("bQuellionServerUse", m_serverUse);
    GetAppRegistryInt("bSendUserInformation", m_sendUsage);
    GetAppRegistryInt("bZAVServerUse", m_partnerUse);
    GetAppRegistryInt("PRIMARY_DATABASE", m_primaryDatabase);
    m_usageBox = m_sendUsage;
    m_suiteServerBox = m_serverUse;
    m_partnerServerBox = m_partnerUse;

    GetAppRegistryString("sDatabaseUsername", m_suiteUser);
    GetAppRegistryProtectedString("sDatabasePassword", m_suitePassword);

    // An empty stored URL is replaced before the field and the client take their copies, so both
    // start with the same address.
    if (m_serverUrl.empty())
        m_serverUrl = DefaultServerUrl();
    m_serverUrlField = m_serverUrl;

    m_suiteClient = std::make_unique<CServerClient>(m_serverUrl, kManagerProgramName, m_dataFolder, 1);
    // The check comes before the timer: starting it clears the stored connected flag, so a flag
    // left by an earlier run is not taken for a connection at the first tick.
    m_suiteClient->StartConnectionCheck(1, m_useSsl);
    m_suiteClient->StartStatusTimer(m_timer, kPollPeriodMs);

    // The client is made here or not at all, so m_partnerClient stays null for any other value and
    // its users must test for that.
    if (m_partnerUse == 1) {
        GetAppRegistryString("sDatabaseUsernameZAV", m_partnerUser);
        GetAppRegistryProtectedString("sDatabasePasswordZAV", m_partnerPassword);
        m_partnerBaseUrl = partnerBase;
        m_partnerClient =
            std::make_unique<CServerClient>(m_partnerBaseUrl, kManagerProgramName, m_dataFolder, 2);
        m_partnerClient->StartConnectionCheck(1, 0);
        m_partnerClient->StartStatusTimer(m_timer, kPollPeriodMs);
    }
    // Blocks the calling thread, 100 ms by default, before the suite indicator is read below; 0 or
    // less skips the wait. A connection found later shows at a timer tick.
    if (m_startPauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_startPauseMs));

    UpdateServerSettings();

    const std::string temporal = TemporalDataFolder();
    std::error_code ec;
    // The path is stored only when the folder was missing and has just been made; with an existing
    // folder the stored "CurrentFolderPath" is left alone. The error_code form keeps a failed test
    // from throwing.
    if (!std::filesystem::is_directory(temporal, ec) && EnsureFolder(temporal))
        SetAppRegistryString("CurrentFolderPath", temporal);

    m_suiteConnectedBox = m_suiteClient->IsServerConnected();
    m_programVersion = CServerClient::GetProgramVersion();
}

// Runs at start-up and on every refresh, so a 0 stored by OnUseSuiteServer lasts only until the
// next OK or the next tick that finds a connection.
void CQuellionManagerDlg::UpdateServerSettings()
{
    m_serverUse = 1;
    SetAppRegistryInt("bSendUserInformation", m_sendUsage);
    SetAppRegistryInt("bQuellionServerUse", m_serverUse);
    SetAppRegistryInt("bZAVServerUse", m_partnerUse);
}

// Reads the stored flags and starts no check. Either client may be null: both are before
// OnInitDialog, the partner's also when partner use was not 1.
void CQuellionManagerDlg::RefreshFromState()
{
    if (m_suiteClient)
        m_suiteConnectedBox = m_suiteClient->IsServerConnected();
    if (m_partnerClient)
        m_partnerConnectedBox = m_partnerClient->IsServerConnected();
    UpdateServerSettings();
}

// Ids without a case are always shown. The tests are for exact values: with m_primaryDatabase 0
// the suite's sign-in shows and the partner's is hidden, with 1 the reverse, and with a stored 2
// both are hidden.
bool CQuellionManagerDlg::IsControlShown(int id) const
{
    switch (id) {
    case kSuiteUser:
    case kSuitePassword:
    case kLogInSuite:
        return m_primaryDatabase == 0;
    case kUseSuiteServer:
    case kSendUsage:
    case kPrimarySuite:
        return m_serverUse == 1;
    case kLastNameLabel:
    case kFirstNameLabel:
    case kEmailLabel:
    case kServerUrlLabel:
    case kLastName:
    case kFirstName:
    case kEmail:
    case kServerUrl:
        return m_sendUsage == 1;
    case kUsePartnerServer:
    case kPartnerConnected:
    case kPartnerUserLabel:
    case kPartnerUser:
    case kPartnerPasswordLabel:
    case kPartnerPassword:
    case kLogInPartner:
        return m_primaryDatabase == 1;
    default:
        return true;
    }
}

void CQuellionManagerDlg::OnCommand(int id)
{
    switch (id) {
    case kOk:
        OnOK();
        break;
    case kAdvancedOptions:
        OnAdvancedOptions();
        break;
    case kAbout:
        OnAbout();
        break;
    case kSendUsage:
        OnSendUsageInformation();
        break;
    case kUseSuiteServer:
        OnUseSuiteServer();
        break;
    case kUsePartnerServer:
        OnUsePartnerServer();
        break;
    case kLogInSuite:
        OnLogInSuiteServer();
        break;
    case kReadme:
        OnReadmePackages();
        break;
    // Both radio buttons share a handler because m_primaryDatabase already holds the choice when
    // the command arrives.
    case kPrimarySuite:
    case kPrimaryPartner:
        OnPrimaryDatabase();
        break;
    case kLogInPartner:
        OnLogInPartnerServer();
        break;
    default:
        break;
    }
}

void CQuellionManagerDlg::OnTimer(unsigned timerId)
{
    // The null test must come first, as the partner client may not exist. Matching the timer id
    // keeps one server's tick from stepping the other's client, and only a result of 1, connected,
    // leads to a refresh.
    for (CServerClient* client : {m_suiteClient.get(), m_partnerClient.get()})
        if (client != nullptr && client->TimerId() == timerId && client->OnStatusTimer(m_timer, 1) == 1)
            RefreshFromState();
}

// Stores the suite's user name and password without checking them; the partner's are stored only
// by a successful sign-in. A changed server URL is saved, but the running suite client keeps the
// URL it was built with until the dialog is next initialised.
void CQuellionManagerDlg::OnOK()
{
    RefreshFromState();
    m_firstName = m_firstNameField;
    m_lastName = m_lastNameField;
    m_email = m_emailField;
    m_serverUrl = m_serverUrlField;
    SaveUserInformation(m_serverUrl, m_lastName, m_firstName, m_email);
    SetAppRegistryString("sDatabaseUsername", m_suiteUser);
    SetAppRegistryProtectedString("sDatabasePassword", m_suitePassword);
}

void CQuellionManagerDlg::OnAdvancedOptions()
{
    CDlgAdvancedOptions options;
    options.m_useSsl = m_useSsl;
    options.m_partnerUse = m_partnerUse;
    // The callback captures this dialog; `options` is a local, so the callback is gone before the
    // method returns.
    options.m_onAbout = [this] { OnAbout(); };
    if (options.DoModal() == IDCANCEL) {
        m_useSsl = options.m_useSsl;
        SetAppRegistryInt("USE_SSL", m_useSsl);
    }
}

void CQuellionManagerDlg::OnAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CQuellionManagerDlg::OnReadmePackages()
{
    CDlgPackagesAndModules readme;
    readme.DoModal();
}

void CQuellionManagerDlg::OnSendUsageInformation()
{
    m_sendUsage = m_usageBox;
    SetAppRegistryInt("bSendUserInformation", m_sendUsage);
}

// Switching the suite server off also stores usage sending as 0, but m_usageBox keeps its tick.
// With the usage box at 1, a suite box of 0 stores 0 and 0, and setting it back to 1 stores 1 and
// 1.
void CQuellionManagerDlg::OnUseSuiteServer()
{
    m_serverUse = m_suiteServerBox;
    m_sendUsage = m_suiteServerBox != 0 ? m_usageBox : 0;
    SetAppRegistryInt("bQuellionServerUse", m_serverUse);
    SetAppRegistryInt("bSendUserInformation", m_sendUsage);
}

// Stores the choice and neither makes nor ends a client; OnInitDialog acts on it at the next
// start.
void CQuellionManagerDlg::OnUsePartnerServer()
{
    m_partnerUse = m_partnerServerBox;
    SetAppRegistryInt("bZAVServerUse", m_partnerUse);
}

void CQuellionManagerDlg::OnPrimaryDatabase()
{
    SetAppRegistryInt("PRIMARY_DATABASE", m_primaryDatabase);
}

void CQuellionManagerDlg::OnLogInSuiteServer()
{
    CServerLogin login;
    login.m_userName = m_suiteUser;
    login.m_password = m_suitePassword;
    // The credentials are stored only after the server took them, so a failed attempt leaves the
    // stored pair as it was.
    if (login.CheckServerLogin()) {
        SetAppRegistryString("sDatabaseUsername", m_suiteUser);
        SetAppRegistryProtectedString("sDatabasePassword", m_suitePassword);
        Tell("Successfully logged in Quellion");
    } else {
        TellFailure("Unblae to log in Quellion", login.m_result, login.m_failure);
    }
}

void CQuellionManagerDlg::OnLogInPartnerServer()
{
    CZAVGeophys partner(m_partnerUser, m_partnerPassword, 2);
    // Set before the check, so that a name changed in m_partnerLibrary is in place when it runs.
    partner.m_library = m_partnerLibrary;
    if (partner.CheckPassword()) {
        SetAppRegistryString("sDatabaseUsernameZAV", m_partnerUser);
        SetAppRegistryProtectedString("sDatabasePasswordZAV", m_partnerPassword);
        Tell("Successfully logged in ZAV Geophysical database");
    } else {
        TellFailure("Unblae to log in ZAV Geophysical database", partner.m_result, partner.m_failure);
    }
}
