#include "wxui/SettingsStoreWatch.h"

#include "platform/SettingsStore.h"
#include "platform/UserInteraction.h"

#include <wx/app.h>

void WatchSettingsStore(wxApp& app)
{
    app.Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
        event.Skip();
        // The message's own window runs idle time too: it must not be told again meanwhile.
        static bool telling = false;
        if (telling)
            return;
        const std::string said = CSettingsStore::Instance().TakeDamageMessage();
        if (said.empty())
            return;
        telling = true;
        UI().Message(said);
        telling = false;
    });
}
