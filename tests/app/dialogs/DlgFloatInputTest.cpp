/*
 * Checks the lower bound that an opener may set on the single-value dialog. The bound is optional
 * and exclusive: without one even -1e8 passes, and with 10 the value 10 is refused while 10.5 is
 * accepted.
 */
#include "app/dialogs/DlgFloatInput.h"

#include "DialogScript.h"

#include <gtest/gtest.h>

namespace
{

TEST(DlgFloatInput, TheOpenersLowerBoundMustBeExceeded)
{
    const struct {
        std::optional<float> bound;
        float value;
        bool accepted;
    } cases[] = {
        {std::nullopt, -1e8f, true}, {0.0f, 0.5f, true},    {0.0f, 0.0f, false},
        {0.0f, -3.0f, false},        {10.0f, 10.0f, false}, {10.0f, 10.5f, true},
    };
    for (const auto& c : cases) {
        CScriptedUserInteraction ui;
        CDlgFloatInput d;
        d.prompt = "Enter cell size (m)";
        // The preset 5 is not among the tried values, so it is what must remain after a refusal.
        d.value = 5;
        d.exclusiveMinimum = c.bound;
        auto edit = Step<CDlgFloatInput>([&c](CDlgFloatInput& r) { r.edits.value = c.value; }, IDOK);
        EXPECT_EQ(RunScripted(d, ui, {edit}), c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(d.value, c.accepted ? c.value : 5.0f);
        if (!c.accepted) {
            // Reading the bound is valid because each refused case has one. The text knows only 0
            // and 10, so a refused case with another bound needs its own wording here.
            EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The value must be greater than " +
                                                              std::string(*c.bound == 0 ? "0" : "10") + "."});
        }
    }
    CDlgFloatInput d;
    EXPECT_TRUE(d.IsReadOnly(CDlgFloatInput::IDC_PROMPT));
    EXPECT_TRUE(d.IsReadOnly(CDlgFloatInput::IDC_UNIT));
    EXPECT_FALSE(d.IsReadOnly(CDlgFloatInput::IDC_VALUE));
}

} // namespace
