// How the toolkit's radio menu items are kept in step with the update rules.
#pragma once

class wxMenuBar;

// The toolkit drops the "unticked" signal of a disabled radio item, so the item that the tick left
// while the rules had it disabled still counts as ticked in the toolkit's own record; its next pick
// then looks like a repeat and sends no command. Called at each update of a radio item, this
// brings that record back to the tick the menu shows.
void ForgetLostRadioTick(wxMenuBar* bar, int wxId);
