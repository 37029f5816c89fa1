// Brannock's program: the wx application around the start-up and the main dialog.
#include "ManagerDialogView.h"
#include "WxUserInteraction.h"

#include "companion/QuellionManagerApp.h"
#include "companion/QuellionManagerDlg.h"

#include <wx/wx.h>

namespace
{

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
        return 0;
    }
    int OnExit() override
    {
        SetUI(nullptr);
        return wxApp::OnExit();
    }

private:
    CWxUserInteraction m_ui;
};

wxIMPLEMENT_APP(CBrannockApp);
