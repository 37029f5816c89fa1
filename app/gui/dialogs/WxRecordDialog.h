// The wx side of every dialog record: a modal wxDialog laid out in dialog units, whose controls
// carry the record's control ids. The view names the fields to exchange and the record gives the
// control states and the drop-down entries; the steps between them (open, a command of the
// record's own, OK) and the text of numbers are CDialogExchange's and CDataExchange's
// (app/dialogs/DataExchange.h), so they are the same for every view and tested without a display.
//
// A command of the record's own is a button, a radio click or a selection change named in
// `commands`; a text that does not parse stops it with a message. Cancel ends the dialog. Esc and
// the close box press the button with the cancel id 2.
#pragma once

#include "app/dialogs/DataExchange.h"

#include "platform/UserInteraction.h"

#include <wx/dialog.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class wxChoice;
class wxRadioButton;
class wxTextCtrl;

enum class DialogFont { TimesNewRoman9, ShellDlg8 };

class CWxRecordDialog : public wxDialog, public IDialogControls
{
public:
    CWxRecordDialog(wxWindow* parent, CDialogRecord& record, int widthDlu, int heightDlu, DialogFont font);

    // Controls at x, y with width w and height h, in dialog units.
    void AddStatic(const char* text, int x, int y, int w, int h, int id = wxID_ANY);
    void AddEdit(int id, int x, int y, int w, int h);
    void AddPassword(int id, int x, int y, int w, int h);
    // A read-only edit without border that the opener fills (prompts, units, status).
    void AddLabel(int id, int x, int y, int w, int h);
    void AddCheck(int id, const char* text, int x, int y, int w, int h);
    // `first` starts a radio group, whose index is exchanged under the first button's id.
    void AddRadio(int id, const char* text, int x, int y, int w, int h, bool first);
    void AddCombo(int id, int x, int y, int w, int h);
    // A drop-down of a list that may be long, which the user can type into to narrow.
    void AddFilterCombo(int id, int x, int y, int w, int h);
    void AddGroup(const char* text, int x, int y, int w, int h, int id = wxID_ANY);
    void AddButton(int id, const char* text, int x, int y, int w, int h, bool isDefault = false);

    // Binds the states of a record that offers them (IsVisible, IsEnabled, IsReadOnly by control
    // id, ComboEntries by drop-down id); what it does not offer stays shown, enabled, editable.
    template <typename R> void BindStates(const R& record)
    {
        if constexpr (requires { record.IsVisible(0); })
            visible = [&record](int id) { return record.IsVisible(id); };
        if constexpr (requires { record.IsEnabled(0); })
            enabled = [&record](int id) { return record.IsEnabled(id); };
        if constexpr (requires { record.IsReadOnly(0); })
            readOnly = [&record](int id) { return record.IsReadOnly(id); };
        if constexpr (requires { record.ComboEntries(0); })
            entries = [&record](int id) { return record.ComboEntries(id); };
    }

    // Runs the dialog, whose record's OnInitDialog has run; IDOK or IDCANCEL.
    int Run();

    std::function<void(CDataExchange&)> exchange;
    std::function<bool(int)> visible;
    std::function<bool(int)> enabled;
    std::function<bool(int)> readOnly;
    std::function<std::vector<std::string>(int)> entries;
    std::set<int> commands;       // ids that run record.OnCommand
    std::set<int> busy;           // commands that wait on the network, run under a busy cursor
    bool cancelIsCommand = false; // the cancel id 2 runs record.OnCommand(2) and keeps the dialog open

    // IDialogControls
    std::string GetText(int id) const override;
    void SetText(int id, const std::string& text) override;
    int GetIndex(int id) const override;
    void SetIndex(int id, int index) override;

private:
    wxPoint Dlu(int x, int y) const;
    wxSize DluSize(int w, int h) const;
    wxWindow* FitDropDown(wxWindow* c, int x, int y, int w, int h);
    void OnButton(int id);
    void RunCommand(int id);
    CDialogExchange Flow();
    void ShowProblem(const CDialogExchange& flow);
    void RefreshEntries();
    void ApplyStates();

    CDialogRecord& m_record;
    std::map<int, wxWindow*> m_controls;
    std::set<int> m_edits; // editable edits, whose read-only state follows the record
    std::map<int, std::vector<wxRadioButton*>> m_radioGroups;
    int m_lastGroup = 0;
};
