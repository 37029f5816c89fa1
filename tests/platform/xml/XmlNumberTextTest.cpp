/*
 * Compares the XML number writers and the float scanner with the C library's formatting and
 * scanning, over chosen edge cases and then large random samples. XmlFixedText and
 * XmlFormatFixedFloat are checked against %f as two separate writers, the second filling a
 * caller's buffer. The scanner must agree on the result, the value and an untouched output. The
 * random loops use ASSERT, so the first mismatch ends the test instead of flooding the log.
 */
#include "platform/xml/XmlNumberText.h"

#include "platform/Format.h"
#include "platform/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

namespace
{

// Comparing bits tells 0.0 from -0.0 and lets a NaN equal itself, which == on floats does not.
// memcpy avoids reading the float through a pointer of another type.
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Any 32-bit pattern can be turned into a float, so random patterns also bring NaNs, infinities
// and subnormals.
float FromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

} // namespace

// The C library's printf is the oracle: the XML texts must be its "%d" and "%f" byte for byte.
TEST(XmlNumberText, IsWhatPrintfWrites)
{
    xmltest::DecimalCommaLocale comma; // and never the process locale's
    for (int32_t v : {0, -5, 7, INT_MIN, INT_MAX, 1000000})
        EXPECT_EQ(XmlIntText(v), Sprintf("%d", v));

    // Several small values lie near half a millionth, where the exact binary value decides the
    // sixth decimal. The huge ones give the longest texts: DBL_MAX has 309 integer digits.
    const double specials[] = {0.0,
                               -0.0,
                               0.1f,
                               0.25,
                               -100.0,
                               1e-7,
                               -1e-7,
                               5e-7,
                               0.0000005,
                               0.0000015,
                               0.0000025,
                               1.0000005,
                               2.5e-6,
                               123456.1234565,
                               FLT_MAX,
                               -FLT_MAX,
                               FLT_MIN,
                               FLT_TRUE_MIN,
                               DBL_MAX,
                               -DBL_MAX,
                               DBL_TRUE_MIN,
                               -1e8,
                               9007199254740993.0,
                               HUGE_VAL,
                               -HUGE_VAL,
                               std::nan(""),
                               -std::nan("")};
    for (double v : specials)
        EXPECT_EQ(XmlFixedText(v), Sprintf("%f", v)) << v;
    auto floatText = [](float f) {
        // The function returns the length and the string is built from it, so no terminating zero
        // is relied on.
        char buffer[kXmlNumberChars];
        return std::string(buffer, XmlFormatFixedFloat(buffer, f));
    };
    const float floatSpecials[] = {
        0.0f,     -0.0f,        0.1f,      5e-7f,      4.9999997e-7f,     1.5e-6f,           2.5e-6f,
        -2.5e-6f, FLT_TRUE_MIN, FLT_MIN,   0.4999999f, 17592186044415.0f, 17592186044416.0f, 1e30f,
        FLT_MAX,  -FLT_MAX,     HUGE_VALF, -HUGE_VALF, std::nanf(""),     -std::nanf(""),    -1e8f};
    for (float f : floatSpecials)
        EXPECT_EQ(floatText(f), Sprintf("%f", static_cast<double>(f))) << f;
    // Every float whose text has a tie or a near tie at the sixth decimal: k/2 millionths.
    for (int64_t k = -4000000; k <= 4000000; k += 7) {
        // k = 46875 gives 3/128 = 0.0234375, which a float holds exactly: a true tie, rounded to
        // the even digit as 0.023438. The values run from -2 to about 2.
        float f = static_cast<float>(static_cast<double>(k) * 5e-7);
        ASSERT_EQ(floatText(f), Sprintf("%f", static_cast<double>(f))) << k;
    }

    // The fixed seed gives the same bit patterns in each run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int n = 0; n < 100000; ++n) {
        float f = FromBits(static_cast<uint32_t>(random()));
        ASSERT_EQ(XmlFixedText(f), Sprintf("%f", static_cast<double>(f))) << Bits(f);
        ASSERT_EQ(floatText(f), Sprintf("%f", static_cast<double>(f))) << Bits(f);
    }
    // Values as cells hold them: a few decimals, where rounding ties are met.
    std::uniform_real_distribution<float> cells(-5000.0f, 5000.0f);
    for (int n = 0; n < 100000; ++n) {
        // Rounding to multiples of 1/1024 makes exact ties common: 8/1024 is 0.0078125, which lies
        // halfway between two six-decimal texts.
        float f = std::round(cells(random) * 1024.0f) / 1024.0f;
        ASSERT_EQ(XmlFixedText(f), Sprintf("%f", static_cast<double>(f))) << Bits(f);
        float g = cells(random);
        ASSERT_EQ(floatText(g), Sprintf("%f", static_cast<double>(g))) << Bits(g);
    }
}

// The C library's sscanf is the oracle: same result, same value bit for bit, and the output left
// alone where sscanf leaves it.
TEST(XmlNumberText, ScanIsWhatSscanfReads)
{
    const char* texts[] = {"0.250000",
                           "-100.000000",
                           "  200.5",
                           "\t\n1e3",
                           "1e",
                           "1e+",
                           "1.5e-3x",
                           "12abc",
                           "abc",
                           "",
                           " ",
                           "-",
                           "-.5",
                           ".5",
                           "+3",
                           "0x1p3",
                           "0X10",
                           "inf",
                           "-infinity",
                           "nan",
                           "-nan",
                           "1e40",
                           "-1e40",
                           "1e-50",
                           "1e-40",
                           "3.4028235e38",
                           "00012.5000",
                           "1.",
                           "5-",
                           "7.25 8",
                           "340282356779733661637539395458142568448",
                           "1.17549435e-38",
                           "0.000000000000000000000000000000000000000000001",
                           "1,5",
                           "1e5.5",
                           "9e999999999"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Both start at 42, so an output that one side writes and the other leaves alone shows as
        // a difference.
        float expected = 42.0f, got = 42.0f;
        // sscanf returns 0 for a mismatch and EOF for empty input; the comparison with 1 makes
        // both false.
        const bool read = Sscanf(text, "%f", &expected) == 1;
        EXPECT_EQ(XmlScanFloat(text, got), read);
        EXPECT_EQ(Bits(got), Bits(expected));
    }

    std::mt19937 random(777);
    const char alphabet[] = "0123456789-+.eE x";
    for (int n = 0; n < 200000; ++n) {
        std::string text;
        // Lengths run from 0 to 11, so empty texts occur too.
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % (sizeof alphabet - 1)];
        float expected = 42.0f, got = 42.0f;
        const bool read = Sscanf(text, "%f", &expected) == 1;
        ASSERT_EQ(XmlScanFloat(text, got), read) << text;
        ASSERT_EQ(Bits(got), Bits(expected)) << text;
    }
    // Every text that the writer makes reads back as the float it came from.
    for (int n = 0; n < 100000; ++n) {
        float f = FromBits(static_cast<uint32_t>(random()));
        if (!std::isfinite(f))
            continue;
        // The expected value is what Sscanf reads from the text, not f itself: 1e-10f is written
        // as 0.000000 and comes back as 0.
        float expected = 0, got = 0;
        std::string text = XmlFixedText(f);
        Sscanf(text, "%f", &expected);
        ASSERT_TRUE(XmlScanFloat(text, got));
        ASSERT_EQ(Bits(got), Bits(expected)) << text;
    }
}
