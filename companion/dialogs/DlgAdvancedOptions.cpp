/*
 * Routes the dialog's button ids to their actions: a nested dialog, a confirmed deletion of stored
 * settings, a text input for the partner address and the owner's callback. The first three change
 * stored settings by themselves, so cancelling this dialog afterwards does not undo them.
 */
#include "companion/dialogs/DlgAdvancedOptions.h"

#include "companion/dialogs/DlgSetting.h"
#include "companion/dialogs/DlgStringInput.h"
#include "foundation/helpers/Settings.h"
#include "platform/SettingsStore.h"

namespace
{

const char* const kSharedKey = "SOFTWARE\\Quellion Applications";

} // namespace

void CDlgAdvancedOptions::OnCommand(int id)
{
    switch (id) {
    case kSetting:
        OnSetting();
        break;
    case kRestore:
        OnRestoreDefaultSettings();
        break;
    case kSetUpPartner:
        OnSetUpPartnerDatabase();
        break;
    case kAbout:
        // Calling an empty std::function throws, so without an owner's callback the button does
        // nothing.
        if (m_onAbout)
            m_onAbout();
        break;
    default:
        break;
    }
}

void CDlgAdvancedOptions::OnSetting()
{
    CDlgSetting dialog;
    dialog.Run();
}

void CDlgAdvancedOptions::OnRestoreDefaultSettings()
{
    if (UI().MessageBox(kRestoreQuestion, {}, MessageButtons::YesNo, MessageIcon::Question) != IDYES)
        return;
    static const char* const kPrograms[] = {"Tallisk", "Orvandel", "Brevka", "Strovik", "Tesko"};
    CSettingsStore& store = CSettingsStore::Instance();
    // Two sections for each of five programs make ten keys, the first ending in
    // "Tallisk\\General".
    for (const char* program : kPrograms)
        for (const char* section : {"General", "Recent File List"})
            store.DeleteKeyWithoutSubkeys(std::string("Software\\Quellion Applications\\") + program + "\\" +
                                          section);
    for (const char* name : {"CurrentFolderPath", "Language", "LanguageRegister", "UnitRegister"})
        store.DeleteValue(kSharedKey, name);
}

void CDlgAdvancedOptions::OnSetUpPartnerDatabase()
{
    CDlgStringInput input;
    GetAppRegistryString("ZAVDB_URL", input.m_value);
    input.m_prompt = kPartnerUrlPrompt;
    // OK on an emptied edit stores an empty address, for which CZAVGeophys::SelectServer in mode 2
    // falls back to kZAVPartnerServer.
    if (input.DoModal() == IDOK)
        SetAppRegistryString("ZAVDB_URL", input.m_value);
}
