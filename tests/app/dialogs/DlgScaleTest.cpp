/*
 * Checks that the scale dialog accepts only a scale and a V/H ratio above 0, each with its own
 * message. A refused OK uses up the one scripted step, so the run ends as a cancel with the
 * presets kept.
 */
#include "app/dialogs/DlgScale.h"

#include "DialogScript.h"

#include <gtest/gtest.h>

namespace
{

TEST(DlgScale, OkRefusesAScaleOrRatioOfZeroOrLess)
{
    const struct {
        float scale, ratio;
        const char* message;
    } cases[] = {
        {500, 1, nullptr},
        {0, 1, "The scale must be greater than 0."},
        {-500, 1, "The scale must be greater than 0."},
        {500, 0, "The V/H ratio must be greater than 0."},
        {500, -2, "The V/H ratio must be greater than 0."},
    };
    for (const auto& c : cases) {
        CScriptedUserInteraction ui;
        CDlgScale d;
        d.scale = 1000;
        d.ratio = 2;
        auto edit = Step<CDlgScale>(
            [&c](CDlgScale& r) {
                // The edits already hold the preset when the step runs, so the dialog opens with
                // the opener's value.
                EXPECT_EQ(r.edits.scale, 1000.0f);
                r.edits.scale = c.scale;
                r.edits.ratio = c.ratio;
            },
            IDOK);
        int result = RunScripted(d, ui, {edit});
        EXPECT_EQ(result, c.message ? IDCANCEL : IDOK);
        EXPECT_EQ(ui.Messages(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // When only the ratio is bad, the valid 500 is not taken over either.
        EXPECT_EQ(d.scale, c.message ? 1000.0f : c.scale);
    }
}

} // namespace
