// The widths of the main frame's status panes, measured in the status bar's own font.
#pragma once

#include <wx/string.h>

#include <vector>

class wxStatusBar;

// Pane 0 takes what is left; every other pane is as wide as the widest text it must hold (its
// key name, and the mouse position the view writes there: "%.1f" of x and y, "%.6f" of latitude
// and longitude), and never narrower than 100 pixels.
std::vector<int> FittedPaneWidths(wxStatusBar& bar, const std::vector<wxString>& keyNames);

// Widens pane `pane` in `widths` (and the bar) when `text` does not fit in it.
void WidenPaneFor(wxStatusBar& bar, std::vector<int>& widths, int pane, const wxString& text);
