#include "PortableDecimal.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace portable_decimal {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// No decimal point is ever written for strtod to read, so the locale's
// separator does not matter.
std::string Number(const char *digits, std::size_t count, long long exponent)
{
    std::string text(digits, count);
    text += 'e';
    text += std::to_string(exponent);
    return text;
}

template <typename Real>
Real ReadBack(const std::string &text)
{
    if constexpr (std::is_same_v<Real, float>)
        return std::strtof(text.c_str(), nullptr);
    else
        return std::strtod(text.c_str(), nullptr);
}

// The significant digits of "%.*e" and its exponent; snprintf writes the
// locale's separator, skipped here whatever it is.
int ScientificDigits(double magnitude, int precision, char *digits, int &exponent)
{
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

// digits ± one unit in their last place; false when that leaves the count of digits.
bool Step(char *digits, int count, int &exponent, int direction)
{
    int i = count - 1;
    if (direction > 0) {
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits[0] = '1'; // 99..9 + 1 = 10..0
            ++exponent;
            return true;
        }
        ++digits[i];
        return true;
    }
    while (i >= 0 && digits[i] == '0')
        digits[i--] = '9';
    if (i < 0)
        return false;
    --digits[i];
    if (digits[0] == '0') {
        // 10..0 - 1 = 9..9 with one exponent less: keep the count of digits.
        std::memmove(digits, digits + 1, static_cast<std::size_t>(count - 1));
        digits[count - 1] = '9';
        --exponent;
    }
    return true;
}

void Append(TDecimalText &out, const char *text, std::size_t size)
{
    std::memcpy(out.Chars + out.Size, text, size);
    out.Size += size;
}

void Append(TDecimalText &out, char c) { out.Chars[out.Size++] = c; }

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

    // The fewest digits that read back, the nearest such digits at that count.
    char digits[most + 1];
    int count = 0;
    int exponent = 0;
    for (int precision = 1; precision <= most; ++precision) {
        count = ScientificDigits(magnitude, precision, digits, exponent);
        const auto readsBack = [&](const char *d, int e) {
            return ReadBack<Real>(Number(d, static_cast<std::size_t>(count), e - count + 1)) == magnitude;
        };
        if (readsBack(digits, exponent))
            break;
        // The nearest may miss where the gap below a power of two is the narrower.
        bool found = false;
        for (const int direction : {1, -1}) {
            char other[most + 1];
            std::memcpy(other, digits, static_cast<std::size_t>(count));
            int otherExponent = exponent;
            if (Step(other, count, otherExponent, direction) && readsBack(other, otherExponent)) {
                std::memcpy(digits, other, static_cast<std::size_t>(count));
                exponent = otherExponent;
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    char exponentText[8];
    const int exponentSize = std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                                           exponent < 0 ? -exponent : exponent);
    const std::size_t scientificSize = static_cast<std::size_t>(count + (count > 1 ? 1 : 0) + exponentSize);

    // A whole number in fixed notation is written exactly, as printf's %.0f:
    // at least `exponent` digits, so not written where that is already longer.
    char whole[400];
    std::size_t fixedSize = 0;
    if (exponent >= count - 1)
        fixedSize = static_cast<std::size_t>(exponent) > scientificSize
                        ? scientificSize + 1
                        : static_cast<std::size_t>(std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude)));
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
        Append(out, exponentText, static_cast<std::size_t>(exponentSize));
    }
    return out;
}

} // namespace

double Read(const std::string &digits, long long exponent)
{
    const std::string text = digits + 'e' + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

void Scientific15(double value, char (&digits)[15], int &exponent)
{
    ScientificDigits(std::fabs(value), 15, digits, exponent);
}

TDecimalText Shortest(float value) { return ShortestOf(value); }
TDecimalText Shortest(double value) { return ShortestOf(value); }

} // namespace portable_decimal
