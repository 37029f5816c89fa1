#include "app/gui/dialogs/WxFilterCombo.h"

#include <wx/arrstr.h>

CWxFilterCombo::CWxFilterCombo(wxWindow* parent, int id, const wxPoint& at, const wxSize& size)
    : wxComboBox(parent, id, wxEmptyString, at, size, 0, nullptr, wxTE_PROCESS_ENTER)
{
    // Later: a pick sets the text first, and the rows must not change under the toolkit's hands.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_updating)
            CallAfter([this] { FilterByText(); });
    });
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        const int row = GetSelection();
        if (!m_updating && row >= 0 && static_cast<size_t>(row) < m_shown.size())
            Choose(m_shown[static_cast<size_t>(row)]);
    });
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ChooseTyped(); });
}

void CWxFilterCombo::SetEntries(const std::vector<std::string>& entries)
{
    if (m_filled && entries == m_source)
        return;
    m_source = entries;
    m_entries.clear();
    m_folded.clear();
    m_entries.reserve(entries.size());
    m_folded.reserve(entries.size());
    for (const std::string& e : entries) {
        m_entries.push_back(wxString::FromUTF8(e));
        m_folded.push_back(m_entries.back().Lower());
    }
    m_filled = true;
    m_chosen = -1;
    // The rows are the old entries' whatever they were shown for, and a pick reads its entry
    // through them.
    m_shown.clear();
    m_shownFor.clear();
    ShowMatches({});
}

int CWxFilterCombo::GetChosen() const
{
    if (m_chosen < 0 || GetValue() != m_entries[static_cast<size_t>(m_chosen)])
        return -1;
    return m_chosen;
}

void CWxFilterCombo::SetChosen(int index)
{
    m_chosen = index >= 0 && static_cast<size_t>(index) < m_entries.size() ? index : -1;
    m_updating = true;
    ChangeValue(m_chosen >= 0 ? m_entries[static_cast<size_t>(m_chosen)] : wxString());
    m_updating = false;
    ShowMatches({});
}

void CWxFilterCombo::FilterByText()
{
    const wxString text = GetValue();
    // The chosen entry's own name lists from the start, as a closed drop-down would.
    const bool named = m_chosen >= 0 && text == m_entries[static_cast<size_t>(m_chosen)];
    ShowMatches(named ? wxString() : text);
}

void CWxFilterCombo::ShowMatches(const wxString& typed)
{
    if (typed == m_shownFor && !m_shown.empty())
        return;
    const wxString folded = typed.Lower();
    m_shown.clear();
    wxArrayString rows;
    for (size_t i = 0; i < m_entries.size() && m_shown.size() < kShownEntries; ++i) {
        if (folded.empty() || m_folded[i].find(folded) != wxString::npos) {
            m_shown.push_back(static_cast<int>(i));
            rows.Add(m_entries[i]);
        }
    }
    m_shownFor = typed;
    m_updating = true;
    // The rows only: the text is the user's.
    wxItemContainer::Clear();
    if (!rows.empty())
        Append(rows);
    m_updating = false;
}

void CWxFilterCombo::ChooseTyped()
{
    const wxString text = GetValue();
    const wxString folded = text.Lower();
    // The entry written as typed, else one that differs only in letter case, else the only match.
    int exact = -1, folds = -1, only = -1, matches = 0;
    for (size_t i = 0; i < m_entries.size() && exact < 0; ++i) {
        if (m_entries[i] == text)
            exact = static_cast<int>(i);
        else if (folds < 0 && m_folded[i] == folded)
            folds = static_cast<int>(i);
        else if (!folded.empty() && matches < 2 && m_folded[i].find(folded) != wxString::npos &&
                 ++matches == 1)
            only = static_cast<int>(i);
    }
    const int index = exact >= 0 ? exact : folds >= 0 ? folds : matches == 1 ? only : -1;
    if (index < 0)
        return;
    m_updating = true;
    ChangeValue(m_entries[static_cast<size_t>(index)]);
    m_updating = false;
    ShowMatches({});
    Choose(index);
}

void CWxFilterCombo::Choose(int index)
{
    if (index == m_chosen)
        return;
    m_chosen = index;
    // After the toolkit's own handling of the pick: the command may ask the server and refill us.
    CallAfter([this, index] {
        wxCommandEvent e(wxEVT_CHOICE, GetId());
        e.SetInt(index);
        e.SetEventObject(this);
        ProcessWindowEvent(e);
    });
}
