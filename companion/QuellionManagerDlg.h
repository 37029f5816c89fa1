// Brannock's main dialog (template 102, " Brannock"): user information and the usage consent, the
// servers in use, the primary database with the sign-in to each, and the two servers' connected
// indicators, polled on the dialog's timers. The record holds the members and one field per
// control; its view copies the controls into the fields before every command and timer step and
// back afterwards, then shows or hides the controls by IsControlShown.
//
// The dialog stays open on OK (which saves) and ends on Exit, Esc or the close box. The suite
// client lives as long as the dialog, the partner client too when partner use was 1 at start-up.
#pragma once

#include "companion/ServerClient.h"
#include "platform/UserInteraction.h"

#include <memory>
#include <string>

class IStatusTimer;

class CQuellionManagerDlg : public CDialogRecord
{
public:
    enum : int {
        kTemplate = 102,
        kOk = 1,
        kExit = 2,
        kLogInSuite = 4,
        kLogInPartner = 6,
        kAdvancedOptions = 1021,
        kSuiteConnected = 1040,
        kLastNameLabel = 1041,
        kFirstNameLabel = 1042,
        kLastName = 1043,
        kFirstName = 1044,
        kEmail = 1045,
        kEmailLabel = 1046,
        kSendUsage = 1047,
        kServerUrlLabel = 1048,
        kServerUrl = 1049,
        kSuiteUserLabel = 1050,
        kSuiteUser = 1051,
        kSuitePasswordLabel = 1052,
        kSuitePassword = 1053,
        kUseSuiteServer = 1054,
        kReadme = 1062,
        kPartnerConnected = 1063,
        kUsePartnerServer = 1064,
        kVersion = 1065,
        kPartnerUserLabel = 1066,
        kPartnerUser = 1069,
        kPartnerPasswordLabel = 1070,
        kPartnerPassword = 1071,
        kPrimarySuite = 1072,
        kPrimaryPartner = 1073,
        kAbout = 57664,
    };

    // Reads "USE_SSL"; the timers are the dialog window's.
    CQuellionManagerDlg(std::string dataFolder, IStatusTimer& timer);
    ~CQuellionManagerDlg() override;

    // Loads the stored values, starts the suite server's check and polling (and the partner's
    // when partner use is 1), stores the server settings and prepares the suite's data folder.
    void OnInitDialog() override;
    // The buttons, check boxes and radio buttons by id; kOk saves (the view keeps the dialog open).
    void OnCommand(int id) override;
    // The step of the client whose timer fired.
    void OnTimer(unsigned timerId);
    bool IsControlShown(int id) const;

    void OnOK();
    void OnAdvancedOptions();
    void OnAbout();
    void OnReadmePackages();
    void OnSendUsageInformation();
    void OnUseSuiteServer();
    void OnUsePartnerServer();
    void OnPrimaryDatabase();
    void OnLogInSuiteServer();
    void OnLogInPartnerServer();

    CServerClient* SuiteClient() const { return m_suiteClient.get(); }
    CServerClient* PartnerClient() const { return m_partnerClient.get(); }

    // Members.
    std::string m_dataFolder;
    std::string m_serverUrl, m_lastName, m_firstName, m_email;
    std::string m_partnerBaseUrl;
    int m_serverUse = 0;
    int m_sendUsage = 0;
    int m_useSsl = 0;
    int m_partnerUse = 0;
    std::string m_programVersion;
    int m_primaryDatabase = 0; // radio 1072 (0) / 1073 (1)

    // Control fields.
    std::string m_lastNameField, m_firstNameField, m_emailField, m_serverUrlField;
    int m_usageBox = 0, m_suiteServerBox = 0, m_partnerServerBox = 0;
    int m_suiteConnectedBox = 0, m_partnerConnectedBox = 0;
    std::string m_suiteUser, m_suitePassword, m_partnerUser, m_partnerPassword;

    // The partner library's file name in the program's folder (tests name a scripted one).
    std::string m_partnerLibrary = "libKALVO_DLL.so";
    // Pause after starting the first checks.
    int m_startPauseMs = 100;

private:
    // Server use is always on; usage sending and partner use are stored as the user set them.
    void UpdateServerSettings();
    void RefreshFromState();

    IStatusTimer& m_timer;
    std::unique_ptr<CServerClient> m_suiteClient;
    std::unique_ptr<CServerClient> m_partnerClient;
};

inline constexpr const char* kManagerProgramName = "QUELLIONMANAGER";
