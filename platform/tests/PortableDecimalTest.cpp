// The portable decimal path against the std::to_chars / std::from_chars one
// it stands in for: where both exist, each result must match bit for bit.
#include "PortableDecimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(__cpp_lib_to_chars)

namespace {

// With no precision given, to_chars writes the shortest text that reads back as the same value.
// The longest for a double has 24 characters, so the buffer cannot run out and the error code is
// not looked at.
template <typename Real>
std::string Standard(Real value)
{
    char text[64];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

float SingleOf(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double DoubleOf(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Where the nearest digits may miss and where fixed and scientific tie:
// both ends of every binade, whole numbers past the mantissa, powers of ten.
std::vector<double> Edges()
{
    std::vector<double> values;
    // From the least subnormal, 2^-1074, to the highest binade. The neighbour below 2^-1074 is
    // zero, so zero is among the values and a caller that cannot take it must skip it.
    for (int e = -1074; e <= 1023; ++e) {
        const double power = std::ldexp(1.0, e);
        values.push_back(power);
        values.push_back(std::nextafter(power, 0.0));
        // At e = 1023 the target 2 * power is infinity, which still only sets the direction: the
        // result is the next finite double.
        values.push_back(std::nextafter(power, 2 * power));
    }
    for (int e = -320; e <= 308; ++e) {
        const double power = std::pow(10.0, e);
        values.push_back(power);
        values.push_back(std::nextafter(power, 0.0));
        values.push_back(std::nextafter(power, std::numeric_limits<double>::infinity()));
    }
    // Runs 1, 10, 73, 514 and on; past 2^53 the products are rounded, which gives whole numbers
    // with more digits than the mantissa can hold.
    for (double whole = 1; whole < 1e30; whole = whole * 7 + 3)
        values.push_back(whole);
    values.push_back(std::numeric_limits<double>::max());
    values.push_back(std::numeric_limits<double>::denorm_min());
    return values;
}

TEST(PortableShortest, SinglesAsToChars)
{
    // The counter has 64 bits because a 32-bit one would wrap before it could pass 0xFFFFFFFF and
    // end the loop. The stride is odd, so the low mantissa bits vary as well as the exponent.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
        const float single = SingleOf(static_cast<std::uint32_t>(bits));
        if (std::isfinite(single)) {
            ASSERT_EQ(portable_decimal::Shortest(single).View(), Standard(single)) << bits;
        }
    }
    // Both ends of every binade of singles.
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent)
        for (const std::uint32_t mantissa : {0u, 1u, 2u, 0x7FFFFDu, 0x7FFFFEu, 0x7FFFFFu})
            for (const std::uint32_t sign : {0u, 0x80000000u}) {
                // The shift binds tighter than the bitwise or: exponent 127 with mantissa 0 makes
                // 1.0 or -1.0. Exponent 0 gives the zeros and subnormals; 255 is left out as it
                // holds only infinities and NaNs.
                const float single = SingleOf(sign | exponent << 23 | mantissa);
                ASSERT_EQ(portable_decimal::Shortest(single).View(), Standard(single)) << single;
            }
    for (const double value : Edges()) {
        const float single = static_cast<float>(value);
        // Doubles too large for a single become infinities here and are passed over.
        if (std::isfinite(single)) {
            ASSERT_EQ(portable_decimal::Shortest(single).View(), Standard(single)) << value;
        }
    }
}

TEST(PortableShortest, DoublesAsToChars)
{
    for (const double value : Edges()) {
        ASSERT_EQ(portable_decimal::Shortest(value).View(), Standard(value)) << value;
        ASSERT_EQ(portable_decimal::Shortest(-value).View(), Standard(-value)) << value;
    }
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20261223);
    for (int i = 0; i < 200000; ++i) {
        // Random bits rather than random numbers spread the values evenly over the exponents;
        // about one in 2048 is an infinity or a NaN.
        const double value = DoubleOf(random());
        if (std::isfinite(value)) {
            ASSERT_EQ(portable_decimal::Shortest(value).View(), Standard(value)) << value;
        }
    }
    EXPECT_EQ(portable_decimal::Shortest(0.0).View(), "0");
    EXPECT_EQ(portable_decimal::Shortest(-0.0f).View(), "-0");
}

TEST(PortableScientific15, AsToChars)
{
    std::mt19937_64 random(15);
    std::vector<double> values = Edges();
    for (int i = 0; i < 100000; ++i)
        values.push_back(DoubleOf(random()));
    // Singles widened, and the decimals of everyday values with their
    // neighbours: the values whose exact expansion is short enough to
    // round by integers, ties among them.
    for (std::uint64_t bits = 0; bits < 0x7F800000u; bits += 997)
        values.push_back(SingleOf(static_cast<std::uint32_t>(bits)));
    for (int k = 1; k < 20000; ++k)
        for (const double step : {0.5, 0.25, 0.125, 0.1, 0.01, 1e-15, 1e15, 0.5e-16}) {
            values.push_back(k * step);
            values.push_back(std::nextafter(k * step, 0.0));
        }
    // Each m stays below 2^53 and so is exact as a double; ldexp then changes only its exponent.
    for (std::uint64_t m = 1; m < (1ull << 53); m = m * 3 + 1)
        for (const int e : {-60, -40, -20, -5, 0, 5, 30, 70})
            values.push_back(std::ldexp(static_cast<double>(m), e));
    for (const double value : values) {
        // Zero has no leading digit to give an exponent, so it is not asked of Scientific15.
        if (!std::isfinite(value) || value == 0)
            continue;
        char digits[15];
        int exponent = 0;
        portable_decimal::Scientific15(value, digits, exponent);
        char text[40];
        // Precision 14 gives one digit, the point, 14 digits, then "e" at index 16 and the signed
        // exponent from 17. For 0.5 the text is "5.00000000000000e-01", so the digits expected are
        // 5 and fourteen zeros, and the exponent is -1. The sign is dropped because Scientific15
        // returns digits of the magnitude alone.
        const char *end = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 14).ptr;
        std::string expected(1, text[0]);
        expected.append(text + 2, 14);
        ASSERT_EQ(std::string(digits, 15), expected) << value;
        ASSERT_EQ(exponent, std::stoi(std::string(text + 17, static_cast<std::size_t>(end - (text + 17))))) << value;
    }
}

TEST(PortableRead, AsFromChars)
{
    std::mt19937_64 random(38);
    for (int i = 0; i < 200000; ++i) {
        const bool negative = random() % 2;
        std::string digits;
        const int count = 1 + static_cast<int>(random() % 30);
        for (int d = 0; d < count; ++d)
            digits += static_cast<char>('0' + random() % 10);
        // As StrToFloat reads: the leading digit's power from -400 to 38, past the doubles' least.
        const long long exponent = static_cast<long long>(random() % 439) - 400 - count + 1;
        // The exponent belongs to the last digit, as Read takes it: digits "123" with exponent -2
        // mean 1.23. That is why count - 1 is taken off the power drawn for the leading digit.
        const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
        double expected = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), expected);
        const double magnitude = portable_decimal::Read(digits, exponent);
        const double read = negative ? -magnitude : magnitude;
        // No value here reaches 1e39, so out of range can only mean too small, and expected is
        // then left unset by from_chars.
        if (result.ec == std::errc::result_out_of_range) {
            ASSERT_EQ(read, 0) << text; // underflow: the caller keeps the sign
            continue;
        }
        double readBits = read;
        // Bytes are compared because == would take -0 for 0, and digits that are all zeros with a
        // minus must give -0.
        ASSERT_EQ(std::memcmp(&readBits, &expected, sizeof expected), 0) << text;
    }
}

} // namespace

#endif
