#include "SysUtils.h"

#include "Elide.h"
#include "Exception.h"
#include "PortableDecimal.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void ThrowNotANumber(const std::string &text)
{
    throw Exception("Значение «" + Elided(text) + "» не является числом");
}

[[noreturn]] void ThrowOutOfRange(const std::string &text)
{
    throw Exception("Значение «" + Elided(text) + "» вне диапазона чисел одинарной точности");
}

// The parts of a number as the user wrote it, checked for syntax only: the
// value is digits × 10^exponent.
struct DecimalText {
    bool negative = false;
    std::string digits;       // at least one, without the separator
    long long exponent = 0;   // of the last digit; saturated far beyond any representable value
    int leadingExponent = 0;  // of the first nonzero digit, without `exponent`
    bool allZero = true;
};

bool Parse(const std::string &text, DecimalText &out)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        out.negative = text[i++] == '-';

    bool separatorSeen = false;
    int fractionDigits = 0;
    int firstNonzero = -1; // index among the digits
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            if (c != '0' && firstNonzero < 0)
                firstNonzero = static_cast<int>(out.digits.size());
            fractionDigits += separatorSeen ? 1 : 0;
            out.digits += c;
        } else if ((c == '.' || c == ',') && !separatorSeen) {
            separatorSeen = true;
        } else {
            break;
        }
    }
    if (out.digits.empty())
        return false;
    if (firstNonzero >= 0) {
        out.allZero = false;
        out.leadingExponent = static_cast<int>(out.digits.size()) - 1 - firstNonzero;
    }

    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == n || !IsDigit(text[i]))
            return false;
        constexpr long long saturation = 1'000'000'000;
        for (; i < n && IsDigit(text[i]); ++i)
            out.exponent = std::min(saturation, out.exponent * 10 + (text[i] - '0'));
        if (negativeExponent)
            out.exponent = -out.exponent;
    }
    out.exponent -= fractionDigits;

    while (i < n && text[i] == ' ')
        ++i;
    return i == n;
}

} // namespace

double StrToFloat(const std::string &text)
{
    DecimalText number;
    if (!Parse(text, number))
        ThrowNotANumber(text);

    const double zero = number.negative ? -0.0 : 0.0;
    if (number.allZero)
        return zero;

    // Settle extreme exponents here: std::from_chars reports underflow and
    // overflow alike, and a saturated exponent is no exponent it would read.
    const long long magnitude = number.leadingExponent + number.exponent;
    if (magnitude > 38)
        ThrowOutOfRange(text);
    if (magnitude < -400)
        return zero;

    // Only underflow is left to give 0 at this point.
#if ARITH_DECIMAL_USES_PORTABLE
    const double value = portable_decimal::Read(number.digits, number.exponent);
#else
    const std::string decimal = number.digits + 'e' + std::to_string(number.exponent);
    double value = 0;
    if (std::from_chars(decimal.data(), decimal.data() + decimal.size(), value).ec == std::errc::result_out_of_range)
        value = 0;
#endif
    if (value == 0)
        return zero;
    if (std::isinf(static_cast<float>(value)))
        ThrowOutOfRange(text);
    return number.negative ? -value : value;
}

std::string FloatToStr(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    constexpr int precision = 15;
    char digits[precision];
    int exponent = 0;
#if ARITH_DECIMAL_USES_PORTABLE
    portable_decimal::Scientific15(value, digits, exponent);
#else
    // "d.dddddddddddddde[+-]XX": rounding to 15 digits is done by to_chars.
    char scientific[32] = {}; // ended by the zeros after what to_chars writes
    std::to_chars(scientific, scientific + sizeof scientific - 1, std::fabs(value), std::chars_format::scientific,
                  precision - 1);
    digits[0] = scientific[0];
    std::copy(scientific + 2, scientific + 1 + precision, digits + 1);
    exponent = std::atoi(scientific + precision + 2); // after the digits and the 'e': a sign and at least two digits
#endif
    // The significant digits without trailing zeros; the first is never zero.
    int count = precision;
    while (digits[count - 1] == '0')
        --count;

    // Appended in place, without temporaries: a report writes many numbers.
    const char *separator = std::localeconv()->decimal_point;
    std::string text;
    if (value < 0)
        text += '-';
    if (exponent >= 0 && exponent < precision) {
        text.append(digits, exponent + 1);
        if (count > exponent + 1) {
            text += separator;
            text.append(digits + exponent + 1, count - exponent - 1);
        }
    } else if (exponent >= -5 && exponent < 0) {
        text += '0';
        text += separator;
        text.append(-exponent - 1, '0');
        text.append(digits, count);
    } else {
        text += digits[0];
        if (count > 1) {
            text += separator;
            text.append(digits + 1, count - 1);
        }
        text += 'E';
        text += std::to_string(exponent);
    }
    return text;
}
