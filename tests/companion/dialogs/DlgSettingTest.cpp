/*
 * Checks that a newly constructed CDlgSetting loads the stored font factor, and that Run validates
 * the entry, asks again after a refusal and stores what it accepts. Scripted answers play the user
 * and are used in the order they were queued.
 */
#include "companion/dialogs/DlgSetting.h"

#include "companion/CompanionTestSupport.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

namespace
{

// The cast is unchecked, so queue this only where a CDlgSetting will open.
CScriptedUserInteraction::DialogScript Enter(const std::string& text, int result = IDOK)
{
    return [text, result](CDialogRecord& record) {
        static_cast<CDlgSetting&>(record).m_fontFactorText = text;
        return result;
    };
}

} // namespace

TEST(DlgSetting, ShowsOneUntilAFactorIsStoredThenTheStoredOne)
{
    ForgetSharedKey();
    EXPECT_EQ(CDlgSetting().m_fontFactor, 1.0f);
    EXPECT_EQ(CDlgSetting().m_fontFactorText, "1");
    CSettingsStore::Instance().SetValue(kCompanionSharedKey, "fontOptionalFactor",
                                        CSettingValue::Text("2.500000"));
    EXPECT_EQ(CDlgSetting().m_fontFactor, 2.5f);
    EXPECT_EQ(CDlgSetting().m_fontFactorText, "2.5");
}

TEST(DlgSetting, RefusesWithTheFrameworksTextsAndStoresOnlyAnAcceptedFactor)
{
    ForgetSharedKey();
    CScriptedUserInteraction ui;
    // One Run uses up all six answers: 0.05 and 20 are out of range, the next three are not
    // numbers, and 0.1, the inclusive lower limit, ends it.
    ui.AnswerDialogNext(Enter("0.05"));
    ui.AnswerDialogNext(Enter("20"));
    ui.AnswerDialogNext(Enter("abc"));
    ui.AnswerDialogNext(Enter("1.5x"));
    ui.AnswerDialogNext(Enter(""));
    ui.AnswerDialogNext(Enter("0.1"));
    CDlgSetting dialog;
    EXPECT_EQ(dialog.Run(), IDOK);
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{
                                 "Enter a number between 0.1 and 10.", "Enter a number between 0.1 and 10.",
                                 "Enter a number.", "Enter a number.", "Enter a number."}));
    EXPECT_EQ(Stored("fontOptionalFactor"), "0.100000");

    // A leading space is tolerated, and the upper limit is inclusive too.
    ui.AnswerDialogNext(Enter(" 10"));
    EXPECT_EQ(CDlgSetting().Run(), IDOK);
    EXPECT_EQ(Stored("fontOptionalFactor"), "10.000000");

    // A refused entry stores nothing, and neither does Cancel.
    ui.AnswerDialogNext(Enter("20"));
    // 3 lies within the range, so only Cancel keeps it out of the store.
    ui.AnswerDialogNext(Enter("3", IDCANCEL));
    EXPECT_EQ(CDlgSetting().Run(), IDCANCEL);
    EXPECT_EQ(Stored("fontOptionalFactor"), "10.000000");
}
