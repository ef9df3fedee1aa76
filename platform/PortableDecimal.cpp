#include "PortableDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

namespace portable_decimal {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Clinger's fast path: digits of at most 15 significant digits are exact in
// a double, and so is 10^k up to 10^22, so the one multiplication or division
// rounds once: the nearest double, as strtod gives it. Where the C library
// reads with long doubles that WebAssembly emulates, this is a hundred times
// faster. False where the path does not hold.
bool Fast(const char *digits, std::size_t count, long long exponent, double &value)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t mantissa = 0;
    int significant = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsDigit(digits[i]))
            return false;
        if (mantissa == 0 && digits[i] == '0')
            continue;
        if (++significant > 15)
            return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    }
    if (mantissa == 0) {
        value = 0;
        return true;
    }
    if (exponent < -22 || exponent > 22)
        return false;
    const double m = static_cast<double>(mantissa);
    value = exponent >= 0 ? m * powers[exponent] : m / powers[-exponent];
    return true;
}

// The float nearest to the decimal, from the double nearest to it: the same
// float unless that double is itself halfway between two floats, where the
// decimal may lie on either side of it. A float midpoint strictly between
// the decimal and its nearest double would be a nearer double.
bool Fast(const char *digits, std::size_t count, long long exponent, float &value)
{
    double nearest = 0;
    if (!Fast(digits, count, exponent, nearest))
        return false;
    const float rounded = static_cast<float>(nearest);
    if (static_cast<double>(rounded) != nearest && std::isfinite(rounded)) {
        const float other = std::nextafter(rounded, nearest > static_cast<double>(rounded) ? HUGE_VALF : -HUGE_VALF);
        if ((static_cast<double>(rounded) + static_cast<double>(other)) / 2 == nearest)
            return false;
    }
    value = rounded;
    return true;
}

// digits × 10^exponent read as Real: by the fast path where it holds, else by
// the C library. No decimal point is written for it to read, so the locale's
// separator does not matter.
template <typename Real>
Real ReadDigits(const char *digits, std::size_t count, long long exponent)
{
    if (Real value = 0; Fast(digits, count, exponent, value))
        return value;
    const std::string text = std::string(digits, count) + 'e' + std::to_string(exponent);
    if constexpr (std::is_same_v<Real, float>)
        return std::strtof(text.c_str(), nullptr);
    else
        return std::strtod(text.c_str(), nullptr);
}

// Both compilers have it; the standard has no 128-bit integer.
__extension__ typedef unsigned __int128 TUint128;

// The decimal digits of n, most significant first; their count. 128-bit
// division is a library call in WebAssembly, so n is cut into 64-bit parts.
int DecimalDigits(TUint128 n, char *out)
{
    constexpr std::uint64_t cut = 10000000000000000000ull; // 10^19
    std::uint64_t parts[3];
    int count = 0;
    do {
        parts[count++] = static_cast<std::uint64_t>(n % cut);
        n /= cut;
    } while (n != 0);
    char *end = std::to_chars(out, out + 19, parts[count - 1]).ptr;
    for (int i = count - 2; i >= 0; --i) {
        // Every part but the first has all its 19 digits.
        char part[19];
        char *partEnd = std::to_chars(part, part + sizeof part, parts[i]).ptr;
        end = std::fill_n(end, sizeof part - static_cast<std::size_t>(partEnd - part), '0');
        end = std::copy(part, partEnd, end);
    }
    return static_cast<int>(end - out);
}

// The exact decimal expansion of a positive value, where 128 bits hold it
// (every single above 2^-30 or so, every double with few significant bits):
// its digits and the power of ten of the first; Length 0 where it does not
// fit. Made without the C library's formatting, which WebAssembly's long
// doubles make slow.
struct TExpansion {
    char All[40];
    int Length = 0;
    int Exponent = 0;
};

TExpansion Expand(double magnitude)
{
    TExpansion exact;
    int binary = 0;
    const double fraction = std::frexp(magnitude, &binary);
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int e = binary - 53;
    if (m == 0)
        return exact;
    while ((m & 1) == 0) {
        m >>= 1;
        ++e;
    }
    const int bits = 64 - __builtin_clzll(m);
    TUint128 n = m;
    int decimal = 0; // value = n × 10^decimal
    if (e >= 0) {
        if (bits + e > 127)
            return exact;
        n <<= e;
    } else {
        const int k = -e;
        if (k > 55)
            return exact;
        TUint128 five = 1;
        for (int i = 0; i < k; ++i)
            five *= 5;
        if (n > ~static_cast<TUint128>(0) / five)
            return exact;
        n *= five;
        decimal = -k;
    }
    exact.Length = DecimalDigits(n, exact.All);
    exact.Exponent = exact.Length - 1 + decimal;
    return exact;
}

// digits ± one unit in their last place; false when that leaves the count of digits.
bool Step(char *digits, int count, int &exponent, int direction)
{
    const bool up = direction > 0;
    int i = count - 1;
    while (i >= 0 && digits[i] == (up ? '9' : '0'))
        digits[i--] = up ? '0' : '9';
    if (i < 0) {
        if (!up)
            return false;
        digits[0] = '1'; // 99..9 + 1 = 10..0
        ++exponent;
        return true;
    }
    digits[i] = static_cast<char>(digits[i] + direction);
    if (digits[0] == '0') {
        // 10..0 - 1 = 9..9 with one exponent less: keep the count of digits.
        std::memmove(digits, digits + 1, static_cast<std::size_t>(count - 1));
        digits[count - 1] = '9';
        --exponent;
    }
    return true;
}

// The expansion rounded to `precision` significant digits (1 to 17), ties
// to even, as to_chars and printf round.
void Round(const TExpansion &exact, int precision, char *digits, int &exponent)
{
    exponent = exact.Exponent;
    const auto kept = static_cast<std::size_t>(precision);
    if (exact.Length <= precision) {
        std::memcpy(digits, exact.All, static_cast<std::size_t>(exact.Length));
        std::memset(digits + exact.Length, '0', kept - static_cast<std::size_t>(exact.Length));
        return;
    }
    std::memcpy(digits, exact.All, kept);
    const char first = exact.All[precision];
    const bool rest = std::any_of(exact.All + precision + 1, exact.All + exact.Length, [](char c) { return c != '0'; });
    if (first > '5' || (first == '5' && (rest || (digits[precision - 1] - '0') % 2 == 1)))
        Step(digits, precision, exponent, 1);
}

// The significant digits of "%.*e" and its exponent: rounded from the exact
// expansion where there is one, else by snprintf, whose locale's separator
// is skipped whatever it is.
int ScientificDigits(const TExpansion &exact, double magnitude, int precision, char *digits, int &exponent)
{
    if (exact.Length > 0) {
        Round(exact, precision, digits, exponent);
        return precision;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, magnitude);
    int count = 0;
    const char *p = text;
    for (; *p && *p != 'e'; ++p)
        if (IsDigit(*p))
            digits[count++] = *p;
    exponent = *p ? std::atoi(p + 1) : 0;
    return count;
}

void Append(TDecimalText &out, const char *text, std::size_t size)
{
    std::memcpy(out.Chars + out.Size, text, size);
    out.Size += size;
}

void Append(TDecimalText &out, char c) { out.Chars[out.Size++] = c; }

// printf's "%.0f" of a whole number; by integers below 2^64.
std::size_t Whole(double magnitude, char (&out)[400])
{
    if (magnitude >= 18446744073709551616.0)
        return static_cast<std::size_t>(std::snprintf(out, sizeof out, "%.0f", magnitude));
    const char *end = std::to_chars(out, out + sizeof out, static_cast<std::uint64_t>(magnitude)).ptr;
    return static_cast<std::size_t>(end - out);
}

template <typename Real>
TDecimalText ShortestOf(Real value)
{
    constexpr int most = std::is_same_v<Real, float> ? 9 : 17;
    TDecimalText out;
    if (std::signbit(value))
        Append(out, '-');
    const Real magnitude = std::fabs(value);
    if (magnitude == 0) {
        Append(out, '0');
        return out;
    }

    // The fewest digits that read back, the nearest such digits at that
    // count; the exact expansion, where it fits, made once for them all.
    char digits[most + 1];
    int count = 0;
    int exponent = 0;
    const TExpansion exact = Expand(magnitude);
    const auto readsBack = [&](const char *d, int e) {
        return ReadDigits<Real>(d, static_cast<std::size_t>(count), e - count + 1) == magnitude;
    };
    // The nearest may miss where the gap below a power of two is the narrower.
    const auto neighbourReadsBack = [&](int direction) {
        char other[sizeof digits];
        std::memcpy(other, digits, static_cast<std::size_t>(count));
        int otherExponent = exponent;
        if (!Step(other, count, otherExponent, direction) || !readsBack(other, otherExponent))
            return false;
        std::memcpy(digits, other, static_cast<std::size_t>(count));
        exponent = otherExponent;
        return true;
    };
    for (int precision = 1; precision <= most; ++precision) {
        count = ScientificDigits(exact, magnitude, precision, digits, exponent);
        if (readsBack(digits, exponent) || neighbourReadsBack(1) || neighbourReadsBack(-1))
            break;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    // "e%c%02d", as to_chars writes it.
    char exponentText[8] = {'e', exponent < 0 ? '-' : '+', '0'};
    const int power = std::abs(exponent);
    const char *exponentEnd = std::to_chars(exponentText + (power < 10 ? 3 : 2), std::end(exponentText), power).ptr;
    const auto exponentSize = static_cast<std::size_t>(exponentEnd - exponentText);
    const std::size_t scientificSize = static_cast<std::size_t>(count + (count > 1 ? 1 : 0)) + exponentSize;

    // A whole number in fixed notation is written exactly, as printf's %.0f:
    // at least `exponent` digits, so not written where that is already longer.
    char whole[400];
    std::size_t fixedSize = 0;
    if (exponent >= count - 1)
        fixedSize = static_cast<std::size_t>(exponent) > scientificSize ? scientificSize + 1 : Whole(magnitude, whole);
    else if (exponent >= 0)
        fixedSize = static_cast<std::size_t>(count + 1);
    else
        fixedSize = static_cast<std::size_t>(count + 1 - exponent);

    if (fixedSize <= scientificSize) {
        if (exponent >= count - 1) {
            Append(out, whole, fixedSize);
        } else if (exponent >= 0) {
            Append(out, digits, static_cast<std::size_t>(exponent + 1));
            Append(out, '.');
            Append(out, digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
        } else {
            Append(out, "0.", 2);
            for (int i = -1; i > exponent; --i)
                Append(out, '0');
            Append(out, digits, static_cast<std::size_t>(count));
        }
    } else {
        Append(out, digits[0]);
        if (count > 1) {
            Append(out, '.');
            Append(out, digits + 1, static_cast<std::size_t>(count - 1));
        }
        Append(out, exponentText, exponentSize);
    }
    return out;
}

} // namespace

double Read(std::string_view digits, long long exponent)
{
    return ReadDigits<double>(digits.data(), digits.size(), exponent);
}

void Scientific15(double value, char (&digits)[15], int &exponent)
{
    const double magnitude = std::fabs(value);
    ScientificDigits(Expand(magnitude), magnitude, 15, digits, exponent);
}

TDecimalText Shortest(float value) { return ShortestOf(value); }
TDecimalText Shortest(double value) { return ShortestOf(value); }

} // namespace portable_decimal
