// Both programs tell a settings store found damaged during the run in a window, at the first
// idle time after it was moved aside, as they tell one found damaged at start.
#pragma once

class wxApp;

void WatchSettingsStore(wxApp& app);
