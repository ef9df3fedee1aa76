#include "SysUtils.h"

#include "Elide.h"
#include "Exception.h"
#include "PortableDecimal.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>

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

// The parts of a number as the user wrote it, checked for syntax only.
struct DecimalText {
    bool negative = false;
    std::string mantissa;     // digits and at most one '.', at least one digit
    long long exponent = 0;   // saturated far beyond any representable value
    int leadingExponent = 0;  // decimal exponent of the first nonzero digit, without `exponent`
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
    int digits = 0;
    int integerDigits = 0;   // digits before the separator
    int firstNonzero = -1;   // index among all digits
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            if (c != '0' && firstNonzero < 0)
                firstNonzero = digits;
            ++digits;
            if (!separatorSeen)
                ++integerDigits;
            out.mantissa += c;
        } else if ((c == '.' || c == ',') && !separatorSeen) {
            separatorSeen = true;
            out.mantissa += '.';
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (firstNonzero >= 0) {
        out.allZero = false;
        out.leadingExponent = integerDigits - 1 - firstNonzero;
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

    while (i < n && text[i] == ' ')
        ++i;
    return i == n;
}

} // namespace

double StrToFloat(const std::string &text)
{
    // Plain digits, the common case, are exact in a double as they stand.
    if (!text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), IsDigit)) {
        long value = 0;
        for (const char c : text)
            value = value * 10 + (c - '0');
        return static_cast<double>(value);
    }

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

#if ARITH_DECIMAL_USES_PORTABLE
    // The digits without their separator, the exponent moved to match.
    std::string digits = number.negative ? "-" : "";
    long long exponent = number.exponent;
    bool fraction = false;
    for (const char c : number.mantissa) {
        if (c == '.') {
            fraction = true;
        } else {
            digits += c;
            exponent -= fraction ? 1 : 0;
        }
    }
    const double value = portable_decimal::Read(digits, exponent);
    if (value == 0)
        return zero; // only underflow is left at this point
#else
    std::string normalized = number.negative ? "-" : "";
    normalized += number.mantissa;
    normalized += 'e';
    normalized += std::to_string(number.exponent);

    double value = 0;
    const char *first = normalized.data();
    const char *last = first + normalized.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range)
        return zero; // only underflow is left at this point
    if (error != std::errc() || end != last)
        ThrowNotANumber(text);
#endif
    if (std::isinf(static_cast<float>(value)))
        ThrowOutOfRange(text);
    return value;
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
    char scientific[32];
    const char *end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                    std::chars_format::scientific, precision - 1).ptr;
    digits[0] = scientific[0];
    std::copy(scientific + 2, scientific + 1 + precision, digits + 1);
    const char *sign = scientific + precision + 2; // after the digits and the 'e'
    std::from_chars(sign + 1, end, exponent);
    if (*sign == '-')
        exponent = -exponent;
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
