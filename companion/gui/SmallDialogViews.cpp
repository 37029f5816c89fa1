// The wx views of the advanced options, Setting, text input, read-me and About dialogs.
#include "PackagesPicture.h"
#include "wxui/DialogViews.h"
#include "wxui/WxUserInteraction.h"

#include "companion/dialogs/AboutDlg.h"
#include "companion/dialogs/DlgAdvancedOptions.h"
#include "companion/dialogs/DlgPackagesAndModules.h"
#include "companion/dialogs/DlgSetting.h"
#include "companion/dialogs/DlgStringInput.h"

#include <wx/wx.h>

namespace
{

wxString Wx(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// The advanced options' own "OK" (the program's id 2, the toolkit's cancel id being taken by Esc).
constexpr int kAdvancedOptionsOk = 2;

// Window ids the toolkit takes lie below this.
constexpr int kLargestWindowId = 32767;

int Result(int wxResult)
{
    return wxResult == wxID_OK ? IDOK : IDCANCEL;
}

// OK checks the record's fields first; a refusal is shown and the dialog stays open.
void ValidateOnOk(wxDialog& dialog, CDialogRecord& record, std::function<void()> readFields)
{
    BindValidatedOk(
        dialog, record,
        [readFields = std::move(readFields)] {
            readFields();
            return true;
        },
        [](const std::string& problem) {
            UI().MessageBox(problem, {}, MessageButtons::Ok, MessageIcon::Warning);
        });
}

int ShowAdvancedOptions(wxWindow* parent, CDialogRecord& record)
{
    auto& options = static_cast<CDlgAdvancedOptions&>(record);
    wxDialog dialog(parent, wxID_ANY, Wx(record.Caption()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The toolkit refuses window ids from 32767 up (a debug build stops in an assertion box before
    // the dialog shows): the command ids above that stay the record's, and each button is bound
    // by itself.
    auto command = [&dialog, &options](int id, const char* caption) {
        auto* button = new wxButton(&dialog, id < kLargestWindowId ? id : wxID_ANY, caption);
        button->Bind(wxEVT_BUTTON, [&options, id](wxCommandEvent&) { options.OnCommand(id); });
        return button;
    };
    auto* setting = command(CDlgAdvancedOptions::kSetting, "Setting");
    auto* restore = command(CDlgAdvancedOptions::kRestore, "Restore all modules to default settings");
    auto* partner = command(CDlgAdvancedOptions::kSetUpPartner, "Set up ZAV Geophysical database");
    // No system menu under GTK: the About box is reached from here.
    auto* about = command(CDlgAdvancedOptions::kAbout, "About Brannock");
    auto* ssl = new wxCheckBox(&dialog, CDlgAdvancedOptions::kUseSsl, "Use SSL to access to server");
    // Not the toolkit's cancel id: Esc and the close box would press a button of that id, and
    // this one takes the box.
    auto* ok = new wxButton(&dialog, kAdvancedOptionsOk, "OK");
    for (wxWindow* w : std::initializer_list<wxWindow*>{setting, restore, partner, about, ssl, ok})
        sizer->Add(w, 0, wxEXPAND | wxALL, 5);
    dialog.SetSizerAndFit(sizer);
    ssl->SetValue(options.m_useSsl != 0);
    partner->Show(options.IsPartnerButtonShown());
    // Its "OK" takes the box and ends with Cancel; Esc and the close box end without taking it.
    ok->Bind(wxEVT_BUTTON, [&dialog, &options, ssl](wxCommandEvent&) {
        options.m_useSsl = ssl->GetValue() ? 1 : 0;
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.SetEscapeId(wxID_NONE);
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            dialog.EndModal(wxID_CANCEL);
        else
            event.Skip();
    });
    dialog.Bind(wxEVT_CLOSE_WINDOW, [&dialog](wxCloseEvent&) { dialog.EndModal(wxID_CANCEL); });
    return Result(dialog.ShowModal());
}

int ShowSetting(wxWindow* parent, CDialogRecord& record)
{
    auto& setting = static_cast<CDlgSetting&>(record);
    wxDialog dialog(parent, wxID_ANY, Wx(record.Caption()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(&dialog, wxID_ANY, kFontSizeLabel), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* edit = new wxTextCtrl(&dialog, 1068, Wx(setting.m_fontFactorText));
    row->Add(edit, 1, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    dialog.SetSizerAndFit(sizer);
    ValidateOnOk(dialog, record, [&setting, edit] { setting.m_fontFactorText = Utf8(edit->GetValue()); });
    return Result(dialog.ShowModal());
}

int ShowStringInput(wxWindow* parent, CDialogRecord& record)
{
    auto& input = static_cast<CDlgStringInput&>(record);
    wxDialog dialog(parent, wxID_ANY, Wx(input.m_prompt));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* edit = new wxTextCtrl(&dialog, 1063, Wx(input.m_value), wxDefaultPosition, wxSize(360, -1));
    sizer->Add(edit, 0, wxEXPAND | wxALL, 5);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    dialog.SetSizerAndFit(sizer);
    ValidateOnOk(dialog, record, [&input, edit] { input.m_value = Utf8(edit->GetValue()); });
    return Result(dialog.ShowModal());
}

int ShowPackagesAndModules(wxWindow* parent, CDialogRecord& record)
{
    wxDialog dialog(parent, wxID_ANY, Wx(record.Caption()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* picture = new wxStaticBitmap(&dialog, wxID_ANY, PackagesPicture());
    picture->SetName("PackagesPicture");
    sizer->Add(picture, 1, wxALIGN_CENTER | wxALL, 5);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 5);
    dialog.SetSizerAndFit(sizer);
    return Result(dialog.ShowModal());
}

// The window manager writes the caption across the title bar beside its buttons: the box is
// wide enough for both, so the caption is never cut short.
int CaptionWidth(wxWindow& window, const wxString& caption)
{
    wxClientDC dc(&window);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold().Scaled(1.2f));
    constexpr int kTitleBarButtons = 160;
    return dc.GetTextExtent(caption).x + kTitleBarButtons;
}

int ShowAbout(wxWindow* parent, CDialogRecord& record)
{
    auto& about = static_cast<CAboutDlg&>(record);
    wxDialog dialog(parent, wxID_ANY, Wx(record.Caption()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (const std::string* line : {&about.m_programName, &about.m_version, &about.m_buildDate})
        sizer->Add(new wxStaticText(&dialog, wxID_ANY, Wx(*line)), 0, wxALIGN_CENTER | wxALL, 5);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 5);
    sizer->SetMinSize(wxSize(CaptionWidth(dialog, dialog.GetTitle()), -1));
    dialog.SetSizerAndFit(sizer);
    return Result(dialog.ShowModal());
}

const bool registered = RegisterDialogView(CDlgAdvancedOptions::kTemplate, ShowAdvancedOptions) &&
                        RegisterDialogView(kSettingTemplate, ShowSetting) &&
                        RegisterDialogView(CDlgStringInput::kTemplate, ShowStringInput) &&
                        RegisterDialogView(CDlgPackagesAndModules::kTemplate, ShowPackagesAndModules) &&
                        RegisterDialogView(CAboutDlg::kTemplate, ShowAbout);

} // namespace
