// The advanced options (template 142): SSL for the suite server's first check, the Setting
// dialog, the restore of the suite programs' stored settings and the partner database's address.
//
// The caller reads m_useSsl after a Cancel result: the button captioned "OK" (id 2) takes the
// check box and ends with Cancel, Esc and the close box end with Cancel and the opened value; a
// true OK (Enter) means "no change".
#pragma once

#include "platform/UserInteraction.h"

#include <functional>

class CDlgAdvancedOptions : public CDialogRecord
{
public:
    CDlgAdvancedOptions() : CDialogRecord(kTemplate, "Advanced options") {}

    // Buttons 1030, 1026, 57665 and 57664 (the last goes on to m_onAbout, the owner's About).
    void OnCommand(int id) override;
    // Button 57665 is shown only for partner use 1.
    bool IsPartnerButtonShown() const { return m_partnerUse == 1; }

    void OnSetting();
    // Asks first; then deletes the other programs' profile keys that have no subkeys and four
    // shared values, ignoring every failure. Voxtra's profile and all other values stay.
    void OnRestoreDefaultSettings();
    // "ZAVDB_URL" through a text input, stored on OK only.
    void OnSetUpPartnerDatabase();

    int m_useSsl = 0;     // check box 1066
    int m_partnerUse = 0; // set by the caller
    std::function<void()> m_onAbout;

    static constexpr int kTemplate = 142;
    enum : int { kSetting = 1030, kRestore = 1026, kSetUpPartner = 57665, kAbout = 57664, kUseSsl = 1066 };
};

inline constexpr const char* kRestoreQuestion =
    "Restore all modules to default settings.\n\nThis cannot be undone. Continue?";
inline constexpr const char* kPartnerUrlPrompt = "Enter server URL of ZAV Geophysial database";
