/*
 * Checks the dialog's restore, partner and about commands by calling OnCommand directly. Each
 * answer is queued in a CScriptedUserInteraction before the command that will ask for it, and the
 * outcome is then read from the messages and from the settings. CSettingsStore is one shared
 * instance, so the tests that touch it start with ForgetSharedKey and write the entries they rely
 * on.
 */
#include "companion/dialogs/DlgAdvancedOptions.h"

#include "companion/CompanionTestSupport.h"
#include "companion/dialogs/DlgStringInput.h"
#include "foundation/helpers/Settings.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

namespace
{

// The keys a restore has to delete whole. FillStore puts one value in each so that they exist
// beforehand.
const char* const kProgramKeys[] = {
    "Software\\Quellion Applications\\Tallisk\\General",
    "Software\\Quellion Applications\\Tallisk\\Recent File List",
    "Software\\Quellion Applications\\Orvandel\\General",
    "Software\\Quellion Applications\\Orvandel\\Recent File List",
    "Software\\Quellion Applications\\Brevka\\General",
    "Software\\Quellion Applications\\Brevka\\Recent File List",
    "Software\\Quellion Applications\\Strovik\\General",
    "Software\\Quellion Applications\\Strovik\\Recent File List",
    "Software\\Quellion Applications\\Tesko\\General",
    "Software\\Quellion Applications\\Tesko\\Recent File List",
};
// Differs from a deleted Strovik key only by the 3D in its name, so it exposes a restore that
// matches by prefix instead of by whole key.
const char* const kVoxtraProfile = "Software\\Quellion Applications\\Strovik3D\\General";
const char* const kRestoredValues[] = {"CurrentFolderPath", "Language", "LanguageRegister", "UnitRegister"};

void FillStore()
{
    CSettingsStore& store = CSettingsStore::Instance();
    for (const char* key : kProgramKeys)
        store.SetValue(key, "x", CSettingValue::Text("1"));
    store.SetValue(kVoxtraProfile, "WindowLeft", CSettingValue::Text("10"));
    for (const char* name : kRestoredValues)
        SetAppRegistryString(name, "v");
    // Written the same way as the four restored values but not one of them, so its survival shows
    // that the values are removed singly.
    SetAppRegistryString("sDatabaseUsername", "ann");
}

} // namespace

TEST(DlgAdvancedOptions, RestoreAnsweredNoChangesNothing)
{
    ForgetSharedKey();
    FillStore();
    CScriptedUserInteraction ui;
    ui.AnswerNext(IDNO);
    CDlgAdvancedOptions().OnCommand(CDlgAdvancedOptions::kRestore);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kRestoreQuestion});
    for (const char* key : kProgramKeys)
        EXPECT_TRUE(CSettingsStore::Instance().KeyExists(key)) << key;
    for (const char* name : kRestoredValues)
        EXPECT_EQ(Stored(name), "v");
}

TEST(DlgAdvancedOptions, RestoreAnsweredYesDeletesTheOtherProgramsKeysAndFourValuesOnly)
{
    ForgetSharedKey();
    FillStore();
    CScriptedUserInteraction ui;
    ui.AnswerNext(IDYES);
    CDlgAdvancedOptions().OnCommand(CDlgAdvancedOptions::kRestore);
    for (const char* key : kProgramKeys)
        EXPECT_FALSE(CSettingsStore::Instance().KeyExists(key)) << key;
    for (const char* name : kRestoredValues)
        EXPECT_EQ(Stored(name), "<absent>") << name;
    EXPECT_TRUE(CSettingsStore::Instance().GetValue(kVoxtraProfile, "WindowLeft"));
    EXPECT_EQ(Stored("sDatabaseUsername"), "ann");

    // Once more on a store where nothing of it exists: no error, no word.
    ForgetSharedKey();
    // Messages() is compared with a single question below, so the one from the first run must be
    // gone.
    ui.Clear();
    ui.AnswerNext(IDYES);
    CDlgAdvancedOptions().OnCommand(CDlgAdvancedOptions::kRestore);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kRestoreQuestion});
}

TEST(DlgAdvancedOptions, RestoreLeavesAKeyThatHasSubkeysWithAllItHolds)
{
    ForgetSharedKey();
    FillStore();
    CSettingsStore& store = CSettingsStore::Instance();
    const std::string general = "Software\\Quellion Applications\\Orvandel\\General";
    // The subkey is what keeps Orvandel's General key: its own value x must survive too, while the
    // other nine keys and the four values still go.
    store.SetValue(general + "\\Columns", "width", CSettingValue::Text("80"));
    CScriptedUserInteraction ui;
    ui.AnswerNext(IDYES);
    CDlgAdvancedOptions().OnCommand(CDlgAdvancedOptions::kRestore);
    EXPECT_TRUE(store.GetValue(general, "x"));
    EXPECT_TRUE(store.GetValue(general + "\\Columns", "width"));
    for (const char* key : kProgramKeys) {
        // general is a std::string, so this compares text and not pointers.
        if (key != general) {
            EXPECT_FALSE(store.KeyExists(key)) << key;
        }
    }
    for (const char* name : kRestoredValues)
        EXPECT_EQ(Stored(name), "<absent>") << name;
    store.DeleteKey(general);
}

TEST(DlgAdvancedOptions, PartnerAddressIsAskedInTheTitleAndStoredOnOkOnly)
{
    ForgetSharedKey();
    SetAppRegistryString("ZAVDB_URL", "https://old.test");
    CScriptedUserInteraction ui;
    std::string prompt, shown;
    // The script runs later, when the dialog opens, so entry and result are copied into it, while
    // prompt and shown are references the test reads afterwards. The dynamic_cast to a reference
    // throws if another kind of dialog opens.
    auto answer = [&](const std::string& entry, int result) {
        ui.AnswerDialogNext([&prompt, &shown, entry, result](CDialogRecord& record) {
            auto& input = dynamic_cast<CDlgStringInput&>(record);
            prompt = input.m_prompt;
            shown = input.m_value;
            input.m_value = entry;
            return result;
        });
    };
    // The new address is entered before Cancel, so an unchanged store proves that the result
    // decides and not the edited field.
    answer("https://new.test", IDCANCEL);
    CDlgAdvancedOptions().OnCommand(CDlgAdvancedOptions::kSetUpPartner);
    EXPECT_EQ(prompt, "Enter server URL of ZAV Geophysial database");
    EXPECT_EQ(shown, "https://old.test");
    EXPECT_EQ(Stored("ZAVDB_URL"), "https://old.test");
    answer("https://new.test", IDOK);
    CDlgAdvancedOptions().OnCommand(CDlgAdvancedOptions::kSetUpPartner);
    EXPECT_EQ(Stored("ZAVDB_URL"), "https://new.test");
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(DlgAdvancedOptions, PartnerButtonOnlyForPartnerUseAndAboutGoesToTheOwner)
{
    CDlgAdvancedOptions options;
    EXPECT_FALSE(options.IsPartnerButtonShown());
    options.m_partnerUse = 1;
    EXPECT_TRUE(options.IsPartnerButtonShown());
    int abouts = 0;
    // Counts the calls, so that a missing and a doubled notification both fail.
    options.m_onAbout = [&abouts] { ++abouts; };
    options.OnCommand(CDlgAdvancedOptions::kAbout);
    EXPECT_EQ(abouts, 1);
}
