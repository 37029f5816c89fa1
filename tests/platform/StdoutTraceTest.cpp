/*
 * Sets the variable to each listed value through StdoutTraceOn, then checks both the
 * StdoutTraceWanted answer and the captured standard output, where the line must arrive unchanged
 * for "1" and not at all for the rest.
 */
#include "platform/StdoutTrace.h"

#include "support/StdoutTraceOn.h"

#include <gtest/gtest.h>

#include <string>

TEST(StdoutTrace, ReachesStandardOutputOnlyWhenTheVariableIsOne)
{
    const struct {
        const char* value; // nullptr: the variable unset
        bool wanted;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"yes", false}, {"1", true}};
    for (const auto& c : cases) {
        StdoutTraceOn trace(c.value);
        EXPECT_EQ(StdoutTraceWanted(), c.wanted) << (c.value ? c.value : "(unset)");
        testing::internal::CaptureStdout();
        StdoutTrace("a trace line\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.wanted ? "a trace line\n" : "")
            << (c.value ? c.value : "(unset)");
    }
}
