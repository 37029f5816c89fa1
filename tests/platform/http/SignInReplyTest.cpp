#include "platform/http/SignInReply.h"

#include "platform/http/UrlEncode.h"

#include <gtest/gtest.h>

#include <string>

TEST(PasswordReply, WholeWordsAndEchoes)
{
    const std::string body = "username=a.b&password=x+y";
    const struct {
        const char* user;
        const char* password;
        const char* reply;
        bool expected;
    } cases[] = {
        {"a.b", "x y", "hello a.b.", true},
        {"a.b", "x y", "hello a.bc", false},
        {"a.b", "x y", "hello xa.b", false},
        {"a.b", "x y", "a.b", true},
        {"a.b", "x y", "a.b (x yz)", true},
        // The password as a word is no echo; its form field is.
        {"a.b", "x y", "a.b x y", true},
        {"a.b", "x y", "a.b x+y", true},
        {"a.b", "x y", "a.b password=x y", false},
        {"a.b", "x y", "a.b password=x+y", false},
        {"a.b", "x y", "got username=a.b&password=x+y&magic=7", false},
        {"a.b", "", "a.b", true},
        {"", "x y", "hello", false},
        {"\xE7\x94\xB0\xE4\xB8\xAD", "pw",
         "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"
         "\xE7\x94\xB0\xE4\xB8\xAD\xE3\x81\x95\xE3\x82\x93",
         true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            PasswordReplyConfirmsUser(c.reply, c.user, c.password, std::string(c.user).empty() ? "" : body),
            c.expected)
            << c.user << " / " << c.reply;
}

// The documented reply names the user; a password that is the user name, or any word the reply
// holds anyway, must not turn a real sign-in away.
TEST(PasswordReply, APasswordThatIsAWordOfTheReplyStillSignsIn)
{
    const std::string reply = "<?xml version=\"1.0\"?>\n<user><user_id>1</user_id>"
                              "<user_name>bar_user</user_name></user>";
    for (const char* password : {"bar_user", "user", "xml", "1", "version", "user_name"}) {
        const std::string body = std::string("username=bar_user&password=") + password + "&magic=3";
        EXPECT_TRUE(PasswordReplyConfirmsUser(reply, "bar_user", password, body)) << password;
    }
}

// What a mirroring server or proxy sends back: the form body as it came, or its password field,
// raw or form-encoded with either case of hex digits.
TEST(PasswordReply, AnEchoOfTheFormBodyOrItsPasswordFieldSignsNobodyIn)
{
    const std::string user = "bob";
    const std::string password = "p:w=1&2 \xC3\xA9";
    const std::string body = "username=bob&password=p%3Aw%3D1%262+%C3%A9&magic=42";
    const char* const echoes[] = {
        "username=bob&password=p%3Aw%3D1%262+%C3%A9&magic=42",
        "<echo>bob username=bob&password=p%3aw%3d1%262+%c3%a9&magic=42</echo>",
        "bob: password=p%3Aw%3D1%262+%C3%A9",
        "bob: password=p%3aw%3d1%262+%c3%a9",
        "bob: username=bob&password=p:w=1&2 \xC3\xA9&magic=42",
        "POST /password_check.php\r\n\r\nusername=bob&password=p%3Aw%3D1%262+%C3%A9&magic=42 bob",
        // The digits' case mixed within one field, within one escape, and a blank as "%20".
        "bob: password=p%3aw%3D1%262+%c3%A9",
        "bob: password=p%3Aw%3d1%262+%C3%a9",
        "bob: password=p%3Aw%3D1%262%20%C3%A9",
        "bob: username=bob&password=p%3aw%3D1%262%20%c3%A9&magic=42",
    };
    for (const char* echo : echoes)
        EXPECT_FALSE(PasswordReplyConfirmsUser(echo, user, password, body)) << echo;
    EXPECT_TRUE(PasswordReplyConfirmsUser("<user_name>bob</user_name> p%3aw", user, password, body));
    // A field of another password is no echo of this one.
    EXPECT_TRUE(PasswordReplyConfirmsUser("bob: password=p%3Aw%3D1%262%21%C3%A9", user, password, body));
}

TEST(PasswordReply, AnEchoWithAnyCaseOfEachDigitOrABlankAsPercent20SignsNobodyIn)
{
    const struct {
        const char* password;
        const char* reply;
        bool confirms;
    } cases[] = {
        {"a:b/c", "ann password=a%3ab%2Fc", false},
        {"a:b/c", "ann password=a%3Ab%2fc", false},
        {"a:b/c", "ann username=ann&password=a%3ab%2fc", false},
        {"a b", "ann password=a+b", false},
        {"a b", "ann password=a%20b", false},
        {"a b", "ann username=ann&password=a%20b", false},
        // A plus sign is "%2B", not a blank.
        {"a b", "ann password=a%2Bb", true},
        {"a+b", "ann password=a+b", false},
        {"a+b", "ann password=a%2bb", false},
        {"a+b", "ann password=a%20b", true},
        // What common encoders write ("~" bare, the rest escaped), an escaped letter, escapes
        // of every byte: the value read after decoding is the password.
        {"p\xC3\xA4~/?=;@[x", "ann password=p%C3%A4~%2F%3F%3D%3B%40%5Bx", false},
        {"p\xC3\xA4~/?=;@[x", "ann password=p%c3%a4%7e%2f%3f%3d%3b%40%5bx&magic=1", false},
        {"Secret", "ann password=%53ecret", false},
        {"Secret", "ann password=%53%65%63%72%65%74\"", false},
        {"Secret", "ann password=S%65cret+and+more", false},
        // As typed, escapes and all; decoded, a different password.
        {"a%41", "ann password=a%41", false},
        {"a%41", "ann password=a%2541", false},
        {"aA", "ann password=a%41", false},
        {"Secret", "ann password=%73ecret", true},
        {"Secret", "ann password=Secre", true},
        {"Secret", "ann password=%5", true},
        {"Secret", "ann passwd=%53ecret", true},
    };
    for (const auto& c : cases) {
        const std::string body = "username=ann&password=" + UrlEncodeText(c.password);
        EXPECT_EQ(PasswordReplyConfirmsUser(c.reply, "ann", c.password, body), c.confirms) << c.reply;
    }
}

// The name must stand as a word of its own, not inside another one.
TEST(PasswordReply, TheUserNameInsideAnotherWordIsNoConfirmation)
{
    const std::string body = "username=bar_user&password=pw";
    for (const char* reply : {"<user_name>bar_users</user_name>", "<user_name>foobar_user</user_name>",
                              "<user_name>bar_user2</user_name>", "<user_name>Bar_user</user_name>"})
        EXPECT_FALSE(PasswordReplyConfirmsUser(reply, "bar_user", "pw", body)) << reply;
    EXPECT_TRUE(PasswordReplyConfirmsUser("<user_name>bar_user</user_name>", "bar_user", "pw", body));
}
