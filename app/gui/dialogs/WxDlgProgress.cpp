// The wx window of the progress record: the text across the top, the bar below, no buttons.
// The work runs on the user-interface thread or has that thread wait for it, so each change lets
// the toolkit repaint and answer before it returns. While the window is shown every other window
// is disabled: the user's input reaches none of them until the work has ended, so nothing else
// touches the model meanwhile.
#include "app/dialogs/DlgProgress.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace
{

class CProgressWindow : public IProgressWindow
{
public:
    explicit CProgressWindow(const CDlgProgress& record)
    {
        wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        m_dialog = new wxDialog(parent, wxID_ANY, wxString::FromUTF8(record.Caption()), wxDefaultPosition,
                                wxDefaultSize, wxCAPTION);
        m_text = new wxStaticText(m_dialog, CDlgProgress::IDC_TEXT, wxString::FromUTF8(record.m_text));
        m_gauge = new wxGauge(m_dialog, CDlgProgress::IDC_PROGRESS, 100, wxDefaultPosition, wxSize(440, 18));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_text, 0, wxALL | wxEXPAND, 8);
        sizer->Add(m_gauge, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 8);
        m_dialog->SetSizerAndFit(sizer);
        m_dialog->CentreOnParent();
        m_disabler = std::make_unique<wxWindowDisabler>(m_dialog);
        m_dialog->Show();
        m_gauge->SetFocus();
    }
    ~CProgressWindow() override
    {
        m_disabler.reset();
        m_dialog->Hide();
        m_dialog->Destroy();
    }
    void Refresh(const CDlgProgress& record) override
    {
        const wxString text = wxString::FromUTF8(record.m_text);
        if (text != m_text->GetLabel()) {
            m_text->SetLabel(text);
            m_dialog->Fit(); // the builder's counts take two lines
        }
        const int span = record.Upper() - record.Lower();
        m_gauge->SetRange(span > 0 ? span : 1);
        m_gauge->SetValue(std::clamp(record.Position() - record.Lower(), 0, span > 0 ? span : 1));
        m_dialog->Update();
        // Input goes only to this window, which takes none; timers wait for the work to end.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
    }

private:
    std::unique_ptr<wxWindowDisabler> m_disabler;
    wxDialog* m_dialog;
    wxStaticText* m_text;
    wxGauge* m_gauge;
};

const bool registered =
    RegisterProgressWindow([](const CDlgProgress& record) -> std::unique_ptr<IProgressWindow> {
        return std::make_unique<CProgressWindow>(record);
    });

} // namespace
