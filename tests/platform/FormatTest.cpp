/*
 * Checks number formatting and parsing against literal results and against the C library's own
 * sscanf and snprintf. The reference calls follow the process locale, so those comparisons need a
 * decimal point in force, while the decimal-comma cases compare with fixed text instead. Parsing
 * is judged by the value, the characters consumed and what stays untouched on failure.
 */
#include "platform/Format.h"
#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

TEST(Format, FormatsTheSuiteForms)
{
    struct Case {
        std::string got, expected;
    } cases[] = {
        {Sprintf("%d", -42), "-42"},
        {Sprintf("%f", 450.0), "450.000000"},
        {Sprintf("%.6f %.6f", 1.5, -0.25), "1.500000 -0.250000"},
        {Sprintf("%lf", 0.0000004), "0.000000"},
        {Sprintf("%s=%d", "NX", 200), "NX=200"},
        {Sprintf("%s", std::string(1000, 'a').c_str()), std::string(1000, 'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Format, ParsesTheSuiteForms)
{
    int i = 0;
    float f = 0;
    double d = 0;
    EXPECT_EQ(Sscanf("12 3.5 -7.25", "%d%f%lf", &i, &f, &d), 3);
    EXPECT_EQ(i, 12);
    EXPECT_FLOAT_EQ(f, 3.5f);
    EXPECT_DOUBLE_EQ(d, -7.25);
    // Text that does not match gives 0, while text that ends before any conversion gives EOF, as
    // with the standard sscanf.
    EXPECT_EQ(Sscanf("abc", "%d", &i), 0);
    EXPECT_EQ(Sscanf("", "%d", &i), EOF);
    // A view need not be terminated: only its own characters are parsed.
    std::string_view part = std::string_view("123456").substr(0, 3);
    EXPECT_EQ(Sscanf(part, "%d", &i), 1);
    EXPECT_EQ(i, 123);
}

TEST(Format, IgnoresADecimalCommaLocale)
{
    DecimalCommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ(Sprintf("%f", 2.5), "2.500000");
    float f = 0;
    EXPECT_EQ(Sscanf("2.75", "%f", &f), 1);
    EXPECT_FLOAT_EQ(f, 2.75f);
}

namespace
{

// Inputs at the edges of scanf's number forms: ranges, hexadecimal floats, the special words and
// what is taken of forms that end early.
const char* const kFieldInputs[] = {
    "0",
    "12",
    "-7.25",
    "  3.5 x",
    "\t\n 42",
    "+5",
    "-0",
    "00012",
    "1E5",
    "1.0E-5",
    "1e40",
    "-1e40",
    "1e400",
    "3.4028235e38",
    "3.4028236e38",
    "-3.5e38",
    "1e-50",
    "-1e-50",
    "1e-40",
    "1.4e-45",
    "7e-46",
    "1e-46",
    "0x1p3",
    "0X1P-2",
    "0x.8",
    "0x1.8p1",
    "0x1p999",
    "0x1.fffffep127",
    "0x1.ffffffp127",
    "0x1e",
    "0x1e+1",
    "0x",
    "0xg",
    "0x.",
    "0xp1",
    "0x1p",
    "0x1p+",
    "00x1",
    "1e",
    "1e+",
    "1ex",
    "1e+1e",
    "0e",
    "1.5e3x",
    "1..2",
    "1.e2",
    ".5",
    "-.5",
    ".",
    ".e1",
    "+.",
    "-",
    "+-1",
    "1,5",
    "abc",
    "",
    "   ",
    "inf",
    "-inf",
    "+INF",
    "infinity",
    "INFINITYx",
    "infinit",
    "infx",
    "in",
    "i",
    "nan",
    "-nan",
    "NaN(123)",
    "nan(",
    "na",
    "n",
    "2147483647",
    "-2147483648",
    "2147483648",
    "9999999999",
    "0.333333333333333333333333333333333333333",
};

// The format must be one conversion followed by %n. %n does not add to sscanf's return value, so n
// is 1 exactly when the field converted, and taken then holds the characters used, leading blanks
// included: "  3.5 x" gives 5, which pos must equal.
template <typename T> void ExpectFieldAsSscanf(const std::string& text, const char* format)
{
    T expected{};
    int taken = -1;
    const int n = std::sscanf(text.c_str(), format, &expected, &taken);
    T got{};
    size_t pos = 0;
    const bool converted = ScanField(text, pos, got);
    // A failed ASSERT leaves only this helper, so the caller goes on to its next input.
    ASSERT_EQ(converted, n == 1) << '"' << text << "\" with " << format;
    if (!converted)
        return;
    EXPECT_EQ(pos, static_cast<size_t>(taken)) << '"' << text << "\" with " << format;
    if constexpr (std::is_floating_point_v<T>) {
        // NaN compares unequal even to itself, so it needs its own test and must return before the
        // EXPECT_EQ below.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << text;
            return;
        }
        // 0.0 == -0.0 holds, so only the sign bit tells whether "-0" or an underflowing "-1e-50"
        // kept its sign.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << text;
    }
    EXPECT_EQ(got, expected) << '"' << text << "\" with " << format;
}

} // namespace

TEST(Format, ScanField_ConvertsAsSscanfDoes)
{
    ASSERT_STREQ(std::localeconv()->decimal_point, ".") << "the reference runs in the C locale";
    for (const char* input : kFieldInputs) {
        ExpectFieldAsSscanf<float>(input, "%f%n");
        ExpectFieldAsSscanf<double>(input, "%lf%n");
        // Outside the int range sscanf's "%d" is undefined; ScanField refuses it.
        long long wide = 0;
        // Reading into a wider type first finds the inputs that %d must not be given. "2147483648"
        // takes this branch, and value and pos must keep their 7 and 0, while "2147483647" still
        // fits and goes to the comparison.
        if (std::sscanf(input, "%lld", &wide) == 1 && (wide > INT32_MAX || wide < INT32_MIN)) {
            int32_t value = 7;
            size_t pos = 0;
            EXPECT_FALSE(ScanField(input, pos, value)) << input;
            EXPECT_EQ(value, 7);
            EXPECT_EQ(pos, 0u);
        } else {
            ExpectFieldAsSscanf<int32_t>(input, "%d%n");
        }
    }
    // Long forms: many digits, and an exponent of many digits.
    ExpectFieldAsSscanf<float>("0." + std::string(5000, '3'), "%f%n");
    // An exponent of 400 nines fits no integer type, so a parser that accumulates it must cope
    // with the overflow and still consume every digit.
    ExpectFieldAsSscanf<double>("1e" + std::string(400, '9'), "%lf%n");
}

TEST(Format, ScanFields_ReadsAViewFieldByFieldAndCountsWhatConverted)
{
    float f = 0;
    int32_t i = 0;
    double d = 0;
    // Only the view's own characters: "2.5e3" seen as "2.5" is 2.5.
    EXPECT_EQ(ScanFields(std::string_view("2.5e3 9", 3), f), 1);
    EXPECT_EQ(f, 2.5f);
    // 1e40 is beyond the largest float and becomes infinity yet counts as converted, and 0x1p-1 is
    // 1 times 2 to the power -1, so 0.5.
    EXPECT_EQ(ScanFields("1e40 7 0x1p-1 rest", f, i, d), 3);
    EXPECT_EQ(f, INFINITY);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 0.5);
    i = 3;
    // 4.5 converts, then "x" stops the scan, so i keeps its 3 and the later "1" is not counted.
    EXPECT_EQ(ScanFields("4.5 x 1", f, i, d), 1) << "a field that does not convert ends it";
    EXPECT_EQ(i, 3);
    // Blank input gives 0 here, unlike Sscanf, which returns EOF for empty text.
    EXPECT_EQ(ScanFields("  ", f), 0);
}

// The C library's own printf, in the "C" locale, is the oracle: the same text for every value,
// ties and the largest magnitudes included, and under a decimal-comma locale as well.
TEST(Format, AppendFixed_WritesWhatPrintfWrites)
{
    // 0.5 and 2.5 are exact in binary, so precision 0 meets true ties with them, whereas 0.0000005
    // is only near one at precision 6.
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             2.5,
                             0.0000005,
                             0.0000015,
                             -0.0000005,
                             1234567.0000005,
                             0.1,
                             1.0 / 3.0,
                             -999999.9999995,
                             1e15 + 0.3,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             static_cast<double>(3.4028235e38f),
                             static_cast<double>(1e-4f),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> exponent(-12.0, 12.0);
    std::vector<double> cases(std::begin(values), std::end(values));
    // Drawing the exponent rather than the value spreads the magnitudes evenly over the decades
    // from 1e-12 to 1e12, with alternating signs. The fixed seed repeats the same cases on each
    // run.
    for (int n = 0; n < 2000; ++n)
        cases.push_back((n % 2 == 0 ? 1.0 : -1.0) * std::pow(10.0, exponent(random)));
    auto printed = [](double v, int precision) {
        // The longest text is the lowest double at precision 20: a sign, 309 digits, a point and
        // 20 decimals, 331 characters in all, so 512 leaves room.
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%.*f", precision, v);
        return std::string(buffer);
    };
    // printf treats a negative precision as if none were given, so -1 must print six decimals.
    for (int precision : {6, 0, 1, 3, 17, 20, -1}) {
        for (double v : cases) {
            // The leading "x" shows that the text is appended and what was there is kept.
            std::string out = "x";
            AppendFixed(out, v, precision);
            ASSERT_EQ(out, "x" + printed(v, precision)) << precision << " " << v;
        }
    }
    {
        // The expected text is a literal because snprintf itself would write a comma under such a
        // locale. Nothing is skipped when the locale is absent, as the result must be the same
        // either way.
        DecimalCommaLocale comma;
        std::string out;
        AppendFixed(out, 2.25);
        AppendFixed(out, std::numeric_limits<double>::infinity(), 2);
        EXPECT_EQ(out, "2.250000inf");
    }
    std::string ints;
    // INT64_MIN has no positive counterpart in int64_t, so code that negates first and then prints
    // digits would overflow on it.
    for (int64_t v : {int64_t(0), int64_t(-1), int64_t(42), INT64_MAX, INT64_MIN}) {
        AppendInteger(ints, v);
        ints += ' ';
    }
    EXPECT_EQ(ints, "0 -1 42 9223372036854775807 -9223372036854775808 ");
}
