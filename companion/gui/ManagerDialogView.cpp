/*
 * Runs the main dialog as a thin wx layer over a CQuellionManagerDlg record, which holds the field
 * values and decides what each command and timer tick does and which controls show. An event
 * copies the controls into the record, calls the record's handler, and copies the record back into
 * the controls. The timers take the same path, so window and record agree after each step.
 * ShowManagerDialog fixes the order: attach the timers, initialise the record, fill the window,
 * run it modally, then detach the timers while the window still exists.
 */
#include "ManagerDialogView.h"

#include "companion/QuellionManagerDlg.h"
#include "companion/ServerLogin.h"

#include <wx/dcmemory.h>
#include <wx/iconbndl.h>
#include <wx/statline.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <algorithm>
#include <vector>

namespace
{

using D = CQuellionManagerDlg;

// FromUTF8 gives an empty string for bytes that are not valid UTF-8, so such text shows as blank.
// Text after an embedded zero byte is cut off by c_str.
wxString Wx(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

// The string copies the bytes at once, as the buffer utf8_str returns may be a temporary.
std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// The suite's web-site name, from its server address.
std::string SiteName()
{
    std::string host = CServerLogin().m_baseUrl;
    if (size_t scheme = host.find("://"); scheme != std::string::npos)
        host = host.substr(scheme + 3);
    return host.substr(0, host.find('/'));
}

// The program's icon (128): a drawn badge at the two sizes a window manager asks for.
wxIconBundle ProgramIcons()
{
    wxIconBundle icons;
    for (int size : {16, 32, 48}) {
        wxBitmap bitmap(size, size, 32);
        {
            // The inner scope ends the drawing context before the bitmap is copied into an icon;
            // while a bitmap is selected into a context it must not be used elsewhere.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(wxColour(24, 72, 128)));
            dc.Clear();
            dc.SetPen(wxPen(wxColour(255, 255, 255), std::max(1, size / 12)));
            dc.SetBrush(wxBrush(wxColour(232, 160, 32)));
            // Everything scales with the size. At 48 the circle has radius 18 and a pen 4 wide; at
            // 16 the radius is 6 and 16 / 12 gives 1, the least width max allows.
            dc.DrawCircle(size / 2, size / 2, size * 3 / 8);
        }
        wxIcon icon;
        icon.CopyFromBitmap(bitmap);
        icons.AddIcon(icon);
    }
    return icons;
}

// The window keeps no state of its own beyond its controls. Read and Write move values by control
// id through the maps that Button, Check and Row fill while the constructor runs, so a control
// made through these helpers takes part in the exchange without further wiring, apart from its
// case in Field or Check.
class CManagerWindow : public wxDialog
{
public:
    CManagerWindow(CQuellionManagerDlg& record)
        : wxDialog(nullptr, wxID_ANY, Wx(record.Caption()), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX),
          m_record(record)
    {
        SetName("BrannockMainDialog");
        // Laid out to fit a screen 768 px tall in every mode, title bar and panel included: the
        // buttons in two rows beside the banner, the server boxes two to a row, each "Log in"
        // beside its fields.
        auto* top = new wxBoxSizer(wxVERTICAL);

        auto* head = new wxBoxSizer(wxHORIZONTAL);
        auto* banner = new wxStaticText(this, wxID_ANY, "Brannock");
        banner->SetFont(banner->GetFont().Scaled(1.6f).Bold());
        head->Add(banner, 0, wxALIGN_CENTER_VERTICAL | wxALL, 8);
        head->AddStretchSpacer();
        auto* buttons = new wxFlexGridSizer(3, 4, 4);
        buttons->Add(Button(this, D::kReadme, "Readme: Quellion Packages and Modules "), 0, wxEXPAND);
        buttons->Add(Button(this, D::kAdvancedOptions, "Advanced options"), 0, wxEXPAND);
        auto* save = Button(this, wxID_OK, "Save");
        save->SetDefault();
        buttons->Add(save, 0, wxEXPAND);
        // An empty cell under the read-me button. The grid has three columns, so the version then
        // falls under "Advanced options" and "Exit" under "Save".
        buttons->AddSpacer(0);
        // Kept out of m_texts and m_controls: Read never copies it back, and the record is not
        // asked whether it shows. Write fills it directly.
        m_version = new wxTextCtrl(this, D::kVersion, "", wxDefaultPosition, wxDefaultSize,
                                   wxTE_READONLY | wxTE_CENTRE);
        buttons->Add(m_version, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        buttons->Add(Button(this, wxID_CANCEL, "Exit"), 0, wxEXPAND);
        head->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
        top->Add(head, 0, wxEXPAND);

        auto* online =
            new wxStaticBoxSizer(wxVERTICAL, this, "Online registration and database (optional): ");
        wxWindow* box = online->GetStaticBox();

        auto* userBox = new wxStaticBoxSizer(wxVERTICAL, box, "User information");
        auto* userGrid = new wxFlexGridSizer(2, 4, 4);
        userGrid->AddGrowableCol(1);
        Row(userGrid, userBox->GetStaticBox(), D::kLastNameLabel, "Last (family)", D::kLastName, 0);
        Row(userGrid, userBox->GetStaticBox(), D::kFirstNameLabel, "First (given)", D::kFirstName, 0);
        Row(userGrid, userBox->GetStaticBox(), D::kEmailLabel, "E-Mail address", D::kEmail, 0);
        userBox->Add(userGrid, 0, wxEXPAND | wxALL, 4);
        online->Add(userBox, 0, wxEXPAND | wxALL, 4);
        // Write hides this box once the record shows none of these three fields. Labels are not
        // listed, so a label alone does not keep the box open.
        m_frames.push_back({online, userBox, {D::kLastName, D::kFirstName, D::kEmail}});

        auto* usageBox = new wxStaticBoxSizer(wxVERTICAL, box, "Usage information");
        wxWindow* usage = usageBox->GetStaticBox();
        usageBox->Add(
            Check(usage, D::kSendUsage, "Send usage information to " + SiteName() + " (encouraged)"), 0,
            wxALL, 3);
        auto* urlGrid = new wxFlexGridSizer(2, 4, 4);
        urlGrid->AddGrowableCol(1);
        Row(urlGrid, usage, D::kServerUrlLabel, "Server URL", D::kServerUrl, 0);
        usageBox->Add(urlGrid, 0, wxEXPAND | wxALL, 3);
        auto* serverGrid = new wxFlexGridSizer(2, 3, 12);
        serverGrid->Add(Check(usage, D::kUseSuiteServer, "Use Quellion server"));
        serverGrid->Add(Check(usage, D::kSuiteConnected, "Quellion server connected"));
        serverGrid->Add(Check(usage, D::kUsePartnerServer, "Use ZAV server"));
        serverGrid->Add(Check(usage, D::kPartnerConnected, "ZAV server connected"));
        usageBox->Add(serverGrid, 0, wxALL, 3);
        // These two boxes only report state, so the user cannot tick them. They are still in
        // m_checks, and Write sets them from the record.
        m_controls[D::kSuiteConnected]->Disable();
        m_controls[D::kPartnerConnected]->Disable();
        online->Add(usageBox, 0, wxEXPAND | wxALL, 4);

        auto* signInBox = new wxStaticBoxSizer(wxVERTICAL, box, "Primary database and user sign-in");
        wxWindow* signIn = signInBox->GetStaticBox();
        m_suiteRadio = new wxRadioButton(signIn, D::kPrimarySuite, Wx(SiteName()), wxDefaultPosition,
                                         wxDefaultSize, wxRB_GROUP);
        m_controls[D::kPrimarySuite] = m_suiteRadio;
        signInBox->Add(m_suiteRadio, 0, wxALL, 3);
        auto* suiteGrid = new wxFlexGridSizer(2, 4, 4);
        suiteGrid->AddGrowableCol(1);
        Row(suiteGrid, signIn, D::kSuiteUserLabel, "Username", D::kSuiteUser, 0);
        Row(suiteGrid, signIn, D::kSuitePasswordLabel, "Password", D::kSuitePassword, wxTE_PASSWORD);
        SignInRow(signInBox, suiteGrid, Button(signIn, D::kLogInSuite, "Log in"));
        m_partnerRadio = new wxRadioButton(signIn, D::kPrimaryPartner, "ZAV");
        m_controls[D::kPrimaryPartner] = m_partnerRadio;
        // The two radio buttons are one group, the partner's below the suite's and next in tab
        // order, so the arrow keys move between them.
        m_partnerRadio->MoveAfterInTabOrder(m_suiteRadio);
        signInBox->Add(m_partnerRadio, 0, wxALL, 3);
        auto* partnerGrid = new wxFlexGridSizer(2, 4, 4);
        partnerGrid->AddGrowableCol(1);
        Row(partnerGrid, signIn, D::kPartnerUserLabel, "Username", D::kPartnerUser, 0);
        Row(partnerGrid, signIn, D::kPartnerPasswordLabel, "Password", D::kPartnerPassword, wxTE_PASSWORD);
        SignInRow(signInBox, partnerGrid, Button(signIn, D::kLogInPartner, "Log in"));
        online->Add(signInBox, 0, wxEXPAND | wxALL, 4);

        top->Add(online, 1, wxEXPAND | wxALL, 6);
        SetSizerAndFit(top);
        SetIcons(ProgramIcons());

        // Command events travel up from the controls inside the boxes to the dialog, so one
        // binding per event type serves them all. Check boxes and radio buttons pass their ids
        // straight to the record; buttons go through OnButton, as two of them use the toolkit's
        // own ids.
        Bind(wxEVT_BUTTON, &CManagerWindow::OnButton, this);
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { Command(e.GetId()); });
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) { Command(e.GetId()); });
    }

    // Copies the controls into the record's fields.
    void Read()
    {
        // Hidden fields are read too, so what was typed in one survives while it is out of sight.
        for (auto& [id, text] : m_texts)
            *Field(id) = Utf8(text->GetValue());
        for (auto& [id, box] : m_checks)
            *Check(id) = box->GetValue() ? 1 : 0;
        m_record.m_primaryDatabase = m_partnerRadio->GetValue() ? 1 : 0;
    }
    // Copies the record's fields into the controls and shows or hides them.
    void Write()
    {
        // Text is replaced only where it differs. Write runs on each tick, and setting equal text
        // again would disturb the caret and selection of someone typing. ChangeValue also sends no
        // text event.
        for (auto& [id, text] : m_texts)
            if (Utf8(text->GetValue()) != *Field(id))
                text->ChangeValue(Wx(*Field(id)));
        for (auto& [id, box] : m_checks)
            box->SetValue(*Check(id) != 0);
        m_suiteRadio->SetValue(m_record.m_primaryDatabase == 0);
        m_partnerRadio->SetValue(m_record.m_primaryDatabase == 1);
        m_version->ChangeValue(Wx(m_record.m_programVersion));
        bool changed = false;
        // A frame shows while one of its rows does: an empty frame would only take room. Frames
        // first, as showing one shows all it holds.
        for (const CFrame& frame : m_frames) {
            const bool shown = std::any_of(frame.ids.begin(), frame.ids.end(),
                                           [this](int id) { return m_record.IsControlShown(id); });
            changed = changed || frame.box->GetStaticBox()->IsShown() != shown;
            frame.parent->Show(frame.box, shown);
        }
        for (auto& [id, control] : m_controls) {
            const bool shown = m_record.IsControlShown(id);
            changed = changed || control->IsShown() != shown;
            control->Show(shown);
        }
        // The window follows what is shown, smaller as well as larger (its least size is taken
        // anew); the sizers place the rows again even when the window's size comes out the same,
        // or a row shown again lies over its neighbour.
        if (changed) {
            Layout();
            GetSizer()->SetSizeHints(this);
            Layout();
        }
    }
    // Read must come first: the handler would otherwise work on old values, and Write would then
    // replace what the user has just typed with them. Write comes last, so that whatever the
    // handler changed, visibility included, reaches the screen.
    void Command(int id)
    {
        Read();
        m_record.OnCommand(id);
        Write();
    }
    // The same round trip as Command, for the same reason: a tick may arrive in the middle of
    // typing.
    void Tick(unsigned id)
    {
        Read();
        m_record.OnTimer(id);
        Write();
    }

private:
    // Save and Exit stay out of m_controls because they carry toolkit ids rather than the
    // record's; Write therefore never asks about them and they remain visible.
    wxButton* Button(wxWindow* parent, int id, const std::string& caption)
    {
        auto* button = new wxButton(parent, id, Wx(caption));
        if (id != wxID_OK && id != wxID_CANCEL)
            m_controls[id] = button;
        return button;
    }
    wxCheckBox* Check(wxWindow* parent, int id, const std::string& caption)
    {
        auto* box = new wxCheckBox(parent, id, Wx(caption));
        m_checks[id] = box;
        m_controls[id] = box;
        return box;
    }
    // A sign-in's fields with its "Log in" button at their right.
    static void SignInRow(wxSizer* box, wxSizer* fields, wxButton* logIn)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(fields, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        row->Add(logIn, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        box->Add(row, 0, wxEXPAND);
    }
    // Label and field are registered under separate ids, as the record is asked about each. Only
    // the field goes into m_texts. The label id must be passed along with the field's, or the
    // label would stay behind when the field is hidden.
    void Row(wxFlexGridSizer* grid, wxWindow* parent, int labelId, const char* label, int editId, long style)
    {
        auto* text = new wxStaticText(parent, labelId, label);
        auto* edit = new wxTextCtrl(parent, editId, "", wxDefaultPosition, wxSize(260, -1), style);
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(edit, 1, wxEXPAND);
        m_controls[labelId] = text;
        m_controls[editId] = edit;
        m_texts[editId] = edit;
    }
    // Maps a text control's id to the record's string, for both Read and Write. The default case
    // is the partner password, so a new Row needs its own case here or its text would be exchanged
    // with that password.
    std::string* Field(int id)
    {
        switch (id) {
        case D::kLastName:
            return &m_record.m_lastNameField;
        case D::kFirstName:
            return &m_record.m_firstNameField;
        case D::kEmail:
            return &m_record.m_emailField;
        case D::kServerUrl:
            return &m_record.m_serverUrlField;
        case D::kSuiteUser:
            return &m_record.m_suiteUser;
        case D::kSuitePassword:
            return &m_record.m_suitePassword;
        case D::kPartnerUser:
            return &m_record.m_partnerUser;
        default:
            return &m_record.m_partnerPassword;
        }
    }
    // The counterpart of Field for check boxes. The default is the partner's connected box, so a
    // new check box needs a case of its own.
    int* Check(int id)
    {
        switch (id) {
        case D::kSendUsage:
            return &m_record.m_usageBox;
        case D::kUseSuiteServer:
            return &m_record.m_suiteServerBox;
        case D::kSuiteConnected:
            return &m_record.m_suiteConnectedBox;
        case D::kUsePartnerServer:
            return &m_record.m_partnerServerBox;
        default:
            return &m_record.m_partnerConnectedBox;
        }
    }
    // The toolkit's OK id is translated to the record's own. The event is not skipped, so the
    // default dialog handling, which would close the window on OK, does not run.
    void OnButton(wxCommandEvent& event)
    {
        switch (event.GetId()) {
        case wxID_OK: // OK and Enter save and keep the dialog open
            Command(D::kOk);
            break;
        case wxID_CANCEL:
            // Leaves without Read, so edits made since the last command or tick do not reach the
            // record.
            EndModal(wxID_CANCEL);
            break;
        default:
            Command(event.GetId());
            break;
        }
    }

    // A frame and the controls whose rows it holds.
    struct CFrame {
        wxSizer* parent;
        wxStaticBoxSizer* box;
        std::vector<int> ids;
    };

    // Held by reference: the record must outlive the window.
    CQuellionManagerDlg& m_record;
    std::vector<CFrame> m_frames;
    // Plain pointers without ownership; wx deletes child windows together with their parent.
    std::map<int, wxWindow*> m_controls;
    std::map<int, wxTextCtrl*> m_texts;
    std::map<int, wxCheckBox*> m_checks;
    wxTextCtrl* m_version = nullptr;
    wxRadioButton* m_suiteRadio = nullptr;
    wxRadioButton* m_partnerRadio = nullptr;
};

} // namespace

CWxStatusTimers::CWxStatusTimers() = default;

CWxStatusTimers::~CWxStatusTimers()
{
    Detach();
}

// The window's timer events are bound to this object, so it must outlive the window or at least
// the window's event handling. Call Detach before the window is destroyed, as the timers point to
// it as their owner.
void CWxStatusTimers::Attach(wxWindow* window, std::function<void(unsigned)> onTick)
{
    m_window = window;
    m_onTick = std::move(onTick);
    window->Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
        // A tick already queued when Detach runs finds no handler here and is dropped.
        if (m_onTick)
            m_onTick(static_cast<unsigned>(event.GetId()));
    });
}

void CWxStatusTimers::Detach()
{
    for (auto& [id, timer] : m_timers)
        timer->Stop();
    m_timers.clear();
    m_onTick = nullptr;
    m_window = nullptr;
}

// Returns 0 while no window is attached, otherwise the id. A second call with the same id reuses
// the timer and restarts it with the new period, so an id never has two timers running. The timer
// repeats until it is stopped.
unsigned CWxStatusTimers::SetTimer(unsigned id, unsigned periodMs)
{
    if (m_window == nullptr)
        return 0;
    auto& timer = m_timers[id];
    if (!timer)
        timer = std::make_unique<wxTimer>(m_window, static_cast<int>(id));
    timer->Start(static_cast<int>(periodMs));
    return id;
}

void CWxStatusTimers::KillTimer(unsigned id)
{
    // The stopped timer stays in the map for a later SetTimer. An unknown id is ignored.
    if (auto it = m_timers.find(id); it != m_timers.end())
        it->second->Stop();
}

void ShowManagerDialog(CQuellionManagerDlg& record, CWxStatusTimers& timers)
{
    CManagerWindow window(record);
    // Attached before OnInitDialog, so that a timer the record asks for during its initialisation
    // already has a window.
    timers.Attach(&window, [&window](unsigned id) { window.Tick(id); });
    // Message boxes and file dialogs fall back on the top window as their parent when no window is
    // active.
    wxTheApp->SetTopWindow(&window);
    record.OnInitDialog();
    window.Write();
    // Deferred until the modal loop handles events, when the window is on screen.
    window.CallAfter([&window] { window.Raise(); });
    window.ShowModal();
    // The window is a local that dies at the end of this function, and both the handler and the
    // timers refer to it.
    timers.Detach();
}
