// A drop-down for lists of many names (users, projects) that the user can type into: its list
// holds only the entries that contain what is typed, in any letter case, and at most
// kShownEntries of them, so a list of tens of thousands of names opens and drops down at once.
// The toolkit's own drop-down is filled one entry at a time and draws every entry it holds.
//
// The chosen entry is an index into all the entries, as a wxChoice's selection is. Picking a row,
// or Enter on a text that names an entry (or matches only one), chooses it and sends wxEVT_CHOICE
// when the choice changed. A text that does not name the chosen entry chooses nothing (-1).
#pragma once

#include <wx/combobox.h>

#include <string>
#include <vector>

class CWxFilterCombo : public wxComboBox
{
public:
    static constexpr size_t kShownEntries = 200;

    CWxFilterCombo(wxWindow* parent, int id, const wxPoint& at, const wxSize& size);

    void SetEntries(const std::vector<std::string>& entries);
    // -1 when the text does not name the chosen entry.
    int GetChosen() const;
    // Shows the entry (an index out of range chooses nothing and empties the text).
    void SetChosen(int index);

private:
    void FilterByText();
    void ShowMatches(const wxString& typed);
    void ChooseTyped();
    void Choose(int index);

    std::vector<std::string> m_source;
    std::vector<wxString> m_entries;
    std::vector<wxString> m_folded; // lower case, for matching
    std::vector<int> m_shown;       // entry index of each row
    wxString m_shownFor;
    bool m_filled = false;
    int m_chosen = -1;
    bool m_updating = false;
};
