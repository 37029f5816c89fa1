#include "app/gui/WxRadioItems.h"

#include <wx/menu.h>

void ForgetLostRadioTick(wxMenuBar* bar, int wxId)
{
    wxMenuItem* item = bar ? bar->FindItem(wxId) : nullptr;
    if (!item || !item->IsRadio())
        return;
    // IsChecked() reads the widget; the base class holds the record the toolkit compares with.
    const bool shown = item->IsChecked();
    if (item->wxMenuItemBase::IsChecked() != shown)
        item->wxMenuItemBase::Check(shown);
}
