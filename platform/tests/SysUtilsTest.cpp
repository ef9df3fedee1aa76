/*
 * Pins down which texts StrToFloat reads or refuses and how FloatToStr writes a double, mostly
 * through tables fed to parameterised tests. Both refusals throw the same Exception type, so the
 * exact message tells bad syntax from a number too large for single precision. Values are compared
 * without tolerance. The one test that changes LC_NUMERIC sets it back to "C" before its checks,
 * since the locale belongs to the whole process.
 */
#include "Exception.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct ReadCase {
    const char *text;
    double value;
};

// GoogleTest finds this by argument-dependent lookup and shows the text instead of the raw bytes
// of the case.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class StrToFloatReads : public testing::TestWithParam<ReadCase> {};

TEST_P(StrToFloatReads, Value)
{
    const auto &c = GetParam();
    EXPECT_EQ(StrToFloat(c.text), c.value) << '"' << c.text << '"';
}

// "3" and "007" take the digits-only shortcut; the rest go through Parse. "1e-50" comes back as a
// nonzero double, because only overflow is checked in single precision. "0e999999" is zero before
// its exponent is looked at.
INSTANTIATE_TEST_SUITE_P(Cases, StrToFloatReads, testing::Values(
    ReadCase{"3", 3},
    ReadCase{"-3", -3},
    ReadCase{"+3", 3},
    ReadCase{"2.5", 2.5},
    ReadCase{"2,5", 2.5},            // the comma is a separator too
    ReadCase{".5", 0.5},
    ReadCase{"5.", 5},
    ReadCase{"  7  ", 7},            // blanks around are allowed
    ReadCase{"1e3", 1000},
    ReadCase{"1E+3", 1000},
    ReadCase{"25e-1", 2.5},
    ReadCase{"-1,5e2", -150},
    ReadCase{"007", 7},
    ReadCase{"3.4028234e38", 3.4028234e38},  // just inside single precision
    ReadCase{"1e-50", 1e-50},        // rounds to 0 in single: no error
    ReadCase{"1e-400", 0},           // underflows even double
    ReadCase{"1e-99999999999", 0},
    ReadCase{"0e999999", 0}));

TEST(StrToFloat, NegativeUnderflowKeepsSign)
{
    // The magnitude is exactly -400, not below the early cut, so the conversion itself underflows.
    // Since -0.0 == 0, the sign needs its own check.
    const double v = StrToFloat("-1e-400");
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(std::signbit(v));
}

class StrToFloatRejects : public testing::TestWithParam<const char *> {};

TEST_P(StrToFloatRejects, NotANumber)
{
    const std::string text = GetParam();
    try {
        StrToFloat(text);
        // Reached only when nothing was thrown; an exception of another type passes the catch and
        // fails the test by itself.
        FAIL() << "accepted \"" << text << '"';
    } catch (const Exception &e) {
        EXPECT_EQ(std::string(e.what()), "Значение «" + text + "» не является числом");
    }
}

// Only spaces count as blanks, so a tab or newline is refused. A second separator ends the
// mantissa and leaves text over, as in "1,000.5"; an exponent mark needs a digit after it. The
// last case is a digit outside ASCII.
INSTANTIATE_TEST_SUITE_P(Cases, StrToFloatRejects, testing::Values(
    "", " ", "   ", "abc", "\t5", "5\n", "inf", "-inf", "nan", "NaN", "0x10", "1,000.5",
    "1 000", "1..2", "1.2.3", ".", "-", "+-1", "--1", "1e", "1e+", "e5", "5e3.2", "5abc", "١"));

class StrToFloatOutOfRange : public testing::TestWithParam<const char *> {};

TEST_P(StrToFloatOutOfRange, Throws)
{
    const std::string text = GetParam();
    try {
        StrToFloat(text);
        FAIL() << "accepted \"" << text << '"';
    } catch (const Exception &e) {
        EXPECT_EQ(std::string(e.what()), "Значение «" + text + "» вне диапазона чисел одинарной точности");
    }
}

// "1e39" and larger powers are refused by magnitude before conversion. "3.5e38" has magnitude 38
// and passes that check, then becomes infinite when narrowed; so does the last case, just past the
// point where rounding still gives the largest single.
INSTANTIATE_TEST_SUITE_P(Cases, StrToFloatOutOfRange, testing::Values(
    "3.5e38", "-3.5e38", "1e39", "1e400", "1e99999999999", "340282357000000000000000000000000000000"));

struct WriteCase {
    double value;
    const char *text;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class FloatToStrWrites : public testing::TestWithParam<WriteCase> {};

TEST_P(FloatToStrWrites, Text)
{
    EXPECT_EQ(FloatToStr(GetParam().value), GetParam().text);
}

// Singles are widened first, so 1e-6f shows digits of a value slightly below 1e-6 and gets
// exponent -7. 1e-5 is the lower end of fixed notation: exponent -5 puts four zeros between the
// separator and the 1.
INSTANTIATE_TEST_SUITE_P(Cases, FloatToStrWrites, testing::Values(
    WriteCase{1.0f / 3.0f, "0.333333343267441"},
    WriteCase{4.0f / 3.0f, "1.33333337306976"},
    WriteCase{11, "11"},
    WriteCase{-3, "-3"},
    WriteCase{0.0, "0"},
    WriteCase{-0.0, "0"},
    WriteCase{1e20f, "1.00000002004088E20"},
    WriteCase{1e-5, "0.00001"},
    WriteCase{1e-6f, "9.99999997475243E-7"},
    WriteCase{0.25, "0.25"},
    WriteCase{-2.5, "-2.5"},
    WriteCase{99999980000000.0, "99999980000000"},     // exponent 13: still fixed
    WriteCase{123456789012345.0, "123456789012345"},   // exponent 14: still fixed
    WriteCase{1e15, "1E15"},
    WriteCase{999999999999999.9, "1E15"},              // rounding carries into the exponent
    WriteCase{-1.5e-7, "-1.5E-7"},
    WriteCase{std::numeric_limits<double>::infinity(), "INF"},
    WriteCase{-std::numeric_limits<double>::infinity(), "-INF"},
    WriteCase{std::numeric_limits<double>::quiet_NaN(), "NAN"}));

TEST(FloatToStr, UsesTheLocaleSeparator)
{
    // A missing locale fails this test rather than skipping it.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"), nullptr) << "ru_RU.UTF-8 is not installed";
    const std::string text = FloatToStr(1.0f / 3.0f);
    const std::string scientific = FloatToStr(1e20f);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "0,333333343267441");
    EXPECT_EQ(scientific, "1,00000002004088E20");
}

TEST(StrToFloat, SingleRoundingOfAThird)
{
    // The text is within 1e-12 of a third, while singles there lie about 3e-8 apart, so it must
    // give the single nearest to 1/3.
    const float stored = static_cast<float>(StrToFloat("0.333333333333"));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(stored), 0x3EAAAAABu);
}

} // namespace
