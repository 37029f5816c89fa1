// Brannock's program: the wx application around the start-up and the main dialog.
#include "ManagerDialogView.h"
#include "wxui/SettingsStoreWatch.h"
#include "wxui/WxUserInteraction.h"

#include "companion/QuellionManagerApp.h"
#include "companion/QuellionManagerDlg.h"
#include "companion/ServerStatusCheck.h"
#include "platform/SettingsStore.h"
#include "platform/UserInteraction.h"

#include <wx/wx.h>

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr const char* kBrannockTitle = "Brannock";

class CWxManagerApp : public CQuellionManagerApp
{
protected:
    void RunMainDialog() override
    {
        CWxStatusTimers timers;
        CQuellionManagerDlg dialog(m_dataFolder, timers);
        ShowManagerDialog(dialog, timers);
    }
};

} // namespace

class CBrannockApp : public wxApp
{
public:
    bool OnInit() override
    {
        SetAppName(kBrannockTitle);
        SetUI(&m_ui);
        if (const std::string said = CSettingsStore::Instance().StartupMessage(); !said.empty())
            UI().Message(said);
        WatchSettingsStore(*this);
        return true;
    }
    // The program ends when the main dialog closes.
    int OnRun() override
    {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.push_back(std::string(argv[i].utf8_str()));
        CWxManagerApp app;
        app.InitInstance(arguments);
        // A check still waiting on its server must not run on into the libraries' clean-up at
        // exit: the program then ends without it (logs and settings are written through already).
        if (!WaitForStatusChecks(std::chrono::seconds(3))) {
            std::fflush(nullptr);
            std::quick_exit(0);
        }
        return 0;
    }
    int OnExit() override
    {
        SetUI(nullptr);
        return wxApp::OnExit();
    }

private:
    CWxUserInteraction m_ui{kBrannockTitle};
};

wxIMPLEMENT_APP(CBrannockApp);
