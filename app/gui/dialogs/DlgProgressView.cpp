// The modeless wx window of the progress record: the text across the top, the bar below, no
// buttons. The loop that steps the bar runs on the user-interface thread, so each change lets
// the toolkit repaint (paint and layout events only, never the user's input) before it returns.
#include "app/dialogs/DlgProgress.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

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
        m_dialog->Show();
        m_gauge->SetFocus();
    }
    ~CProgressWindow() override
    {
        m_dialog->Hide();
        m_dialog->Destroy();
    }
    void Refresh(const CDlgProgress& record) override
    {
        m_text->SetLabel(wxString::FromUTF8(record.m_text));
        const int span = record.Upper() - record.Lower();
        m_gauge->SetRange(span > 0 ? span : 1);
        m_gauge->SetValue(std::clamp(record.Position() - record.Lower(), 0, span > 0 ? span : 1));
        m_dialog->Update();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_UI);
    }

private:
    wxDialog* m_dialog;
    wxStaticText* m_text;
    wxGauge* m_gauge;
};

const bool registered =
    RegisterProgressWindow([](const CDlgProgress& record) -> std::unique_ptr<IProgressWindow> {
        return std::make_unique<CProgressWindow>(record);
    });

} // namespace
