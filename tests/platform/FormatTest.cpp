#include "platform/Format.h"
#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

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
