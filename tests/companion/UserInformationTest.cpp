/*
 * Checks that the server address, names and e-mail survive a save and a read, and that an old
 * plain address is replaced on the way. Both tests clear the shared key first, since the values
 * outlive a single call.
 */
#include "companion/UserInformation.h"

#include "companion/CompanionProfile.h"
#include "companion/CompanionTestSupport.h"
#include "foundation/helpers/Settings.h"

#include <gtest/gtest.h>

TEST(UserInformation, OldPlainAddressAnywhereIsMigratedAndStoredOthersAreLeftAlone)
{
    WriteProfileStringValue("sQuellionServer", "https://suite.test");
    const struct {
        const char* url;
        const char* expected;
        bool stored;
    } cases[] = {
        {"http://www.quellion.example/Quellion", "https://suite.test/Quellion", true},
        {"see http://www.quellion.old/x", "https://suite.test/Quellion", true},
        {"http://www.quellion", "https://suite.test/Quellion", true},
        {"HTTP://www.quellion.example/Quellion", "HTTP://www.quellion.example/Quellion", false},
        {"https://www.quellion.example/Quellion", "https://www.quellion.example/Quellion", false},
        {"http://other.example/Quellion", "http://other.example/Quellion", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        // Without this, the address stored by an earlier case would hide whether this case wrote
        // anything.
        ForgetSharedKey();
        EXPECT_EQ(MigrateServerUrl(c.url), c.expected) << c.url;
        EXPECT_EQ(Stored("ONLINE_PASSWORD_URL"), c.stored ? c.expected : "<absent>") << c.url;
    }
    ForgetProfile();
}

TEST(UserInformation, SavedValuesAreReadBackThroughTheMigration)
{
    ForgetSharedKey();
    // The "x" values prove that the read overwrites its outputs even when nothing is stored.
    std::string url = "x", last = "x", first = "x", email = "x";
    ReadUserInformation(url, last, first, email);
    EXPECT_EQ(url + last + first + email, "");

    SaveUserInformation("https://u.test/Quellion", "Lee", "Ann \xC3\xA4", "ann@u.test");
    EXPECT_EQ(Stored("ONLINE_PASSWORD_URL"), "https://u.test/Quellion");
    EXPECT_EQ(Stored("ONLINE_PASSWORD_LAST_NAME"), "Lee");
    EXPECT_EQ(Stored("ONLINE_PASSWORD_FIRST_NAME"), "Ann \xC3\xA4");
    EXPECT_EQ(Stored("ONLINE_PASSWORD_EMAIL"), "ann@u.test");
    ReadUserInformation(url, last, first, email);
    EXPECT_EQ(url, "https://u.test/Quellion");
    EXPECT_EQ(last, "Lee");
    EXPECT_EQ(first, "Ann \xC3\xA4");
    EXPECT_EQ(email, "ann@u.test");
}
