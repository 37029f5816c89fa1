/*
 * Lays out a modal dialog from the Add calls and moves its values between the controls and a
 * dialog record. Each control that has an id is kept in m_controls, and GetText, SetText, GetIndex
 * and SetIndex find it there for the exchange. Events reach the dialog's own handlers, which end
 * it or run a command through a new CDialogExchange, and then the states the record gives are
 * applied again. The controls, `commands` and the state functions must be in place before Run,
 * which loads the record first and shows the window last.
 */
#include "app/gui/dialogs/WxRecordDialog.h"

#include "app/gui/dialogs/WxFilterCombo.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

CWxRecordDialog::CWxRecordDialog(wxWindow* parent, CDialogRecord& record, int widthDlu, int heightDlu,
                                 DialogFont font)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(record.Caption())), m_record(record)
{
    // The font comes before any size or control: dialog units are converted with the window's
    // current font, so a later change would leave what is already placed at the wrong scale.
    if (font == DialogFont::TimesNewRoman9)
        SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_ROMAN).FaceName("Times New Roman")));
    else
        SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS)));
    SetClientSize(DluSize(widthDlu, heightDlu));
    SetEscapeId(IDCANCEL);
    SetAffirmativeId(IDOK);
    // Command events of child controls travel up to the dialog, so this one handler serves all
    // buttons. It does not skip the event, which keeps wxDialog's own OK and Cancel handling from
    // closing the window before OnButton has decided.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnButton(e.GetId()); });
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
        if (commands.count(e.GetId()))
            RunCommand(e.GetId());
    });
    // CWxFilterCombo sends wxEVT_CHOICE as well, so both kinds of drop-down run their commands
    // from here.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        if (commands.count(e.GetId()))
            RunCommand(e.GetId());
    });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        if (commands.count(e.GetId()))
            RunCommand(e.GetId());
    });
    // The close box takes the same way as the cancel button, so with cancelIsCommand set it runs
    // the command and the window stays.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnButton(IDCANCEL); });
}

wxPoint CWxRecordDialog::Dlu(int x, int y) const
{
    return ConvertDialogToPixels(wxPoint(x, y));
}

wxSize CWxRecordDialog::DluSize(int w, int h) const
{
    return ConvertDialogToPixels(wxSize(w, h));
}

void CWxRecordDialog::AddStatic(const char* text, int x, int y, int w, int h, int id)
{
    auto* c = new wxStaticText(this, id, wxString::FromUTF8(text), Dlu(x, y), DluSize(w, h));
    // Texts without an id all share wxID_ANY; stored, they would replace one another in the map.
    if (id != wxID_ANY)
        m_controls[id] = c;
}

void CWxRecordDialog::AddEdit(int id, int x, int y, int w, int h)
{
    m_controls[id] = new wxTextCtrl(this, id, wxEmptyString, Dlu(x, y), DluSize(w, h));
    // m_edits may hold only ids of wxTextCtrl controls, because ApplyStates casts them without a
    // check.
    m_edits.insert(id);
}

void CWxRecordDialog::AddPassword(int id, int x, int y, int w, int h)
{
    m_controls[id] = new wxTextCtrl(this, id, wxEmptyString, Dlu(x, y), DluSize(w, h), wxTE_PASSWORD);
    m_edits.insert(id);
}

void CWxRecordDialog::AddLabel(int id, int x, int y, int w, int h)
{
    // Not entered in m_edits, so ApplyStates can't make a label editable, whatever the record
    // answers for its id.
    auto* c =
        new wxTextCtrl(this, id, wxEmptyString, Dlu(x, y), DluSize(w, h), wxTE_READONLY | wxBORDER_NONE);
    c->SetBackgroundColour(GetBackgroundColour());
    m_controls[id] = c;
}

void CWxRecordDialog::AddCheck(int id, const char* text, int x, int y, int w, int h)
{
    // The toolkit's own height: a box and its label need more than small dialog fonts give.
    (void)h;
    // Only the width is converted from dialog units; -1 leaves the height to the toolkit.
    m_controls[id] =
        new wxCheckBox(this, id, wxString::FromUTF8(text), Dlu(x, y), wxSize(DluSize(w, 0).x, -1));
}

void CWxRecordDialog::AddRadio(int id, const char* text, int x, int y, int w, int h, bool first)
{
    (void)h; // the toolkit's own height, as for check boxes
    auto* c = new wxRadioButton(this, id, wxString::FromUTF8(text), Dlu(x, y), wxSize(DluSize(w, 0).x, -1),
                                first ? wxRB_GROUP : 0);
    // A button that doesn't start a group joins the latest one; 0 means that there is none yet.
    // Buttons 10 (first), 11 and 12 all land in m_radioGroups[10], so with 12 set the index read
    // under id 10 is 2.
    if (first || m_lastGroup == 0)
        m_lastGroup = id;
    m_radioGroups[m_lastGroup].push_back(c);
    m_controls[id] = c;
}

void CWxRecordDialog::AddCombo(int id, int x, int y, int w, int h)
{
    m_controls[id] = FitDropDown(new wxChoice(this, id, Dlu(x, y), DluSize(w, h)), x, y, w, h);
}

void CWxRecordDialog::AddFilterCombo(int id, int x, int y, int w, int h)
{
    m_controls[id] = FitDropDown(new CWxFilterCombo(this, id, Dlu(x, y), DluSize(w, h)), x, y, w, h);
}

wxWindow* CWxRecordDialog::FitDropDown(wxWindow* c, int x, int y, int w, int h)
{
    // The layouts give a drop-down the height its closed box had where they were drawn; this
    // toolkit's box needs more for its text and frame: it takes that, centred on the same row.
    const wxPoint at = Dlu(x, y);
    const wxSize given = DluSize(w, h);
    const int needed = c->GetBestSize().y;
    // With 20 pixels given and 26 needed, the box moves up by 3 and becomes 26 high, so its middle
    // stays where it was.
    if (needed > given.y)
        c->SetSize(at.x, at.y - (needed - given.y) / 2, given.x, needed);
    return c;
}

void CWxRecordDialog::AddGroup(const char* text, int x, int y, int w, int h, int id)
{
    auto* c = new wxStaticBox(this, id, wxString::FromUTF8(text), Dlu(x, y), DluSize(w, h));
    c->Lower(); // behind the controls it holds
    if (id != wxID_ANY)
        m_controls[id] = c;
}

void CWxRecordDialog::AddButton(int id, const char* text, int x, int y, int w, int h, bool isDefault)
{
    auto* c = new wxButton(this, id, wxString::FromUTF8(text), Dlu(x, y), DluSize(w, h));
    if (isDefault)
        c->SetDefault();
    m_controls[id] = c;
}

std::string CWxRecordDialog::GetText(int id) const
{
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return {};
    if (auto* edit = dynamic_cast<wxTextCtrl*>(it->second))
        return edit->GetValue().utf8_string();
    return it->second->GetLabel().utf8_string();
}

void CWxRecordDialog::SetText(int id, const std::string& text)
{
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return;
    // ChangeValue, unlike SetValue, sends no text event, so filling the control doesn't look like
    // typing.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(it->second))
        edit->ChangeValue(wxString::FromUTF8(text));
    else
        it->second->SetLabel(wxString::FromUTF8(text));
}

int CWxRecordDialog::GetIndex(int id) const
{
    // Groups are looked up before controls: the first button's id is in both maps, and as a plain
    // control it would give -1. A group with no button set gives -1 too.
    if (auto group = m_radioGroups.find(id); group != m_radioGroups.end()) {
        for (size_t i = 0; i < group->second.size(); ++i)
            if (group->second[i]->GetValue())
                return static_cast<int>(i);
        return -1;
    }
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return -1;
    if (auto* check = dynamic_cast<wxCheckBox*>(it->second))
        return check->GetValue() ? 1 : 0;
    // Must be tested before wxChoice: where the toolkit derives wxComboBox from wxChoice, that
    // cast would succeed too and give the row in the narrowed list instead of the entry index.
    if (auto* filter = dynamic_cast<CWxFilterCombo*>(it->second))
        return filter->GetChosen();
    if (auto* choice = dynamic_cast<wxChoice*>(it->second))
        return choice->GetSelection();
    return -1;
}

void CWxRecordDialog::SetIndex(int id, int index)
{
    // Setting one button clears the others of its group. An index that fits no button leaves the
    // group as it is.
    if (auto group = m_radioGroups.find(id); group != m_radioGroups.end()) {
        for (size_t i = 0; i < group->second.size(); ++i)
            if (static_cast<int>(i) == index)
                group->second[i]->SetValue(true);
        return;
    }
    auto it = m_controls.find(id);
    if (it == m_controls.end())
        return;
    // Any index but 0 ticks a check box. A wxChoice with 5 entries takes 0 to 4; another index
    // clears its selection.
    if (auto* check = dynamic_cast<wxCheckBox*>(it->second))
        check->SetValue(index != 0);
    else if (auto* filter = dynamic_cast<CWxFilterCombo*>(it->second))
        filter->SetChosen(index);
    else if (auto* choice = dynamic_cast<wxChoice*>(it->second))
        choice->SetSelection(index >= 0 && index < static_cast<int>(choice->GetCount()) ? index
                                                                                        : wxNOT_FOUND);
}

// Runs as the exchange's beforeLoad step. Clear drops the selection, and SetIndex accepts only
// entries that exist, so the lists must be filled before the indices are set.
void CWxRecordDialog::RefreshEntries()
{
    if (!entries)
        return;
    for (auto& [id, window] : m_controls) {
        if (auto* filter = dynamic_cast<CWxFilterCombo*>(window)) {
            filter->SetEntries(entries(id));
            continue;
        }
        auto* choice = dynamic_cast<wxChoice*>(window);
        if (choice == nullptr)
            continue;
        choice->Clear();
        for (const std::string& entry : entries(id))
            choice->Append(wxString::FromUTF8(entry));
    }
}

// Asks the record about every stored control, so it must run again whenever a load or command may
// have changed the answers. A state function that is not set leaves that state untouched.
void CWxRecordDialog::ApplyStates()
{
    for (auto& [id, window] : m_controls) {
        if (visible)
            window->Show(visible(id));
        if (enabled)
            window->Enable(enabled(id));
        if (readOnly && m_edits.count(id))
            static_cast<wxTextCtrl*>(window)->SetEditable(!readOnly(id));
    }
}

void CWxRecordDialog::ShowProblem(const CDialogExchange& flow)
{
    wxMessageBox(wxString::FromUTF8(flow.Problem()), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
    // A problem that belongs to no stored control leaves the focus alone. In an edit the whole
    // text is selected, so typing replaces it.
    if (auto it = m_controls.find(flow.FailedControl()); it != m_controls.end()) {
        it->second->SetFocus();
        if (auto* edit = dynamic_cast<wxTextCtrl*>(it->second))
            edit->SelectAll();
    }
}

CDialogExchange CWxRecordDialog::Flow()
{
    CDialogExchange flow(m_record, *this, exchange);
    // Captures the dialog and not the local flow, so the function stays valid once the flow is
    // returned.
    flow.beforeLoad = [this] { RefreshEntries(); };
    return flow;
}

void CWxRecordDialog::RunCommand(int id)
{
    CDialogExchange flow = Flow();
    bool ran = false;
    if (busy.count(id)) {
        // The busy cursor lasts only for this block, so it is gone before ShowProblem opens its
        // message.
        wxBusyCursor wait;
        ran = flow.Command(id);
    } else {
        ran = flow.Command(id);
    }
    if (!ran)
        ShowProblem(flow);
    // Applied after a failed command too, since it may have changed the record before it stopped.
    ApplyStates();
}

void CWxRecordDialog::OnButton(int id)
{
    if (id == IDOK) {
        CDialogExchange flow = Flow();
        // A failed OK keeps the dialog open with its controls as they are, so the user can correct
        // the entry.
        if (!flow.Ok()) {
            ShowProblem(flow);
            return;
        }
        EndModal(IDOK);
    } else if (id == IDCANCEL && !cancelIsCommand) {
        // Ends without an exchange, so what was typed since the last step is not read into the
        // record.
        EndModal(IDCANCEL);
    } else if (commands.count(id) || id == IDCANCEL) {
        // IDCANCEL gets here only when cancelIsCommand is set and needs no entry in `commands`.
        // Other ids not listed there do nothing.
        RunCommand(id);
    }
}

int CWxRecordDialog::Run()
{
    Flow().Load();
    ApplyStates();
    return ShowModal() == IDOK ? IDOK : IDCANCEL;
}
