// The number conversions of the text forms against the C library: "%f" output and correctly rounded reads,
// over tricky values and a sweep of float bit patterns.
#include "datafile/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

// Checks AppendFloat, ParseFloat, AppendInteger and ParseInteger against the C library or against
// values written out by hand. The float tests first run a fixed list of hard values, then 200000
// random bit patterns; PrintfF supplies the reference text for both directions.
std::string PrintfF(float v)
{
    // The longest float text has a sign, 39 digits, a point and six decimals, 47 characters in
    // all, so it fits with its terminator.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(v));
    return buffer;
}

TEST(NumberTextTest, FloatsPrintAsPercentF)
{
    const float cases[] = {0.0f,
                           -0.0f,
                           0.5f,
                           -1000.0f,
                           1e-7f,
                           -4e-7f,
                           0.0000005f,
                           0.0000015f,
                           123456.7f,
                           1e11f,
                           9.99e11f,
                           1.5e12f,
                           3.4e38f,
                           -3.4e38f,
                           1e-45f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (const float v : cases) {
        std::string out;
        AppendFloat(out, v);
        EXPECT_EQ(out, PrintfF(v)) << v;
    }
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        // Casting raw bits spreads the values over all exponents, tiny and huge alike. The fixed
        // seed repeats the same sequence on each run.
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isnan(v)) {
            continue;
        }
        std::string out;
        AppendFloat(out, v);
        ASSERT_EQ(out, PrintfF(v)) << std::bit_cast<std::uint32_t>(v);
    }
}

TEST(NumberTextTest, FloatsReadCorrectlyRounded)
{
    const char* cases[] = {"0.500000",
                           "-1000.000000",
                           "16777217",
                           "0.1",
                           "3.4028235e38",
                           "1e39",
                           "1e-50",
                           "+2.5",
                           "--1",
                           "abc",
                           ".5",
                           "7.",
                           "1.5x",
                           "0.000000",
                           "1.00000005960464477539062",
                           "1.0000000596046447753906250001"};
    // Paired with cases by index, so both lists must keep the same order. 16777217 is 2^24 + 1,
    // halfway between two floats, and goes to the even one, 16777216. The last two texts lie just
    // below and just above 1 + 2^-24; rounding the last one to double first would lose its final
    // digit and give 1.0.
    const float expected[] = {
        0.5f, -1000.0f, 16777216.0f, 0.1f,       3.4028235e38f, std::numeric_limits<float>::infinity(),
        0.0f, 2.5f,     0.0f,        0.0f,       0.5f,          7.0f,
        1.5f, 0.0f,     1.0f,        1.00000012f};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ParseFloat(cases[i]), expected[i]) << cases[i];
    }
    // Everything "%f" writes reads back as strtof reads it.
    std::mt19937 random(11);
    for (int i = 0; i < 200000; ++i) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(v)) {
            continue;
        }
        // Six decimals lose small values (1e-20 becomes "0.000000"), so the reference is strtof on
        // the same text, not v.
        const std::string text = PrintfF(v);
        ASSERT_EQ(ParseFloat(text), std::strtof(text.c_str(), nullptr)) << text;
    }
}

TEST(NumberTextTest, IntegersSaturateAndStopAtTheFirstOtherCharacter)
{
    EXPECT_EQ(ParseInteger("-42"), -42);
    EXPECT_EQ(ParseInteger("+7x"), 7);
    EXPECT_EQ(ParseInteger("x7"), 0);
    EXPECT_EQ(ParseInteger("99999999999999999999999"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ParseInteger("-99999999999999999999999"), std::numeric_limits<std::int64_t>::min());
    std::string out;
    AppendInteger(out, -2147483648LL);
    EXPECT_EQ(out, "-2147483648");
}

} // namespace
