#include "app/gui/StatusPaneWidths.h"

#include <wx/statusbr.h>

#include <algorithm>

namespace
{

constexpr int kLeastWidth = 100;
// The generic status bar draws a pane's text this far inside the pane's border, on both sides.
constexpr int kTextMargin = 2;

// The widest texts of the mouse-position panes 1 to 4: a plan coordinate to the tens of
// kilometres east and north of a projection's origin, a latitude and a longitude.
const wxString kPositionTexts[] = {"-99999999.9", "-99999999.9", "-90.000000", "-180.000000"};

// The pixels of a pane that its text cannot use: the pane's border, the text margins and, in the
// last pane, the size grip that the text is kept off.
int Overhead(wxStatusBar& bar, int pane)
{
    int overhead = 2 * bar.GetBorderX() + 2 * kTextMargin + 2;
    if (pane == bar.GetFieldsCount() - 1 && bar.HasFlag(wxSTB_SIZEGRIP))
        overhead += std::max(bar.GetClientSize().y, bar.GetCharHeight() + 8) + 2;
    return overhead;
}

int NeededWidth(wxStatusBar& bar, int pane, const wxString& text)
{
    return bar.GetTextExtent(text).x + Overhead(bar, pane);
}

} // namespace

std::vector<int> FittedPaneWidths(wxStatusBar& bar, const std::vector<wxString>& keyNames)
{
    std::vector<int> widths(keyNames.size(), kLeastWidth);
    if (!widths.empty())
        widths[0] = -1;
    for (size_t i = 1; i < widths.size(); ++i) {
        widths[i] = std::max(widths[i], NeededWidth(bar, static_cast<int>(i), keyNames[i]));
        if (i - 1 < std::size(kPositionTexts))
            widths[i] = std::max(widths[i], NeededWidth(bar, static_cast<int>(i), kPositionTexts[i - 1]));
    }
    return widths;
}

void WidenPaneFor(wxStatusBar& bar, std::vector<int>& widths, int pane, const wxString& text)
{
    if (pane <= 0 || static_cast<size_t>(pane) >= widths.size())
        return;
    const int needed = NeededWidth(bar, pane, text);
    if (needed <= widths[static_cast<size_t>(pane)])
        return;
    widths[static_cast<size_t>(pane)] = needed;
    bar.SetStatusWidths(static_cast<int>(widths.size()), widths.data());
}
