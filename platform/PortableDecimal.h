#pragma once

#include "DecimalText.h"

#include <string_view>
#include <version>

// Decimal conversions made of the C library's correctly rounded strtod,
// strtof and snprintf, for a standard library without floating
// std::to_chars and std::from_chars. Their results are those of the
// std::to_chars / std::from_chars path, bit for bit; the native build
// compiles both and tests them against each other.
#if defined(ARITH_PORTABLE_DECIMAL) || !defined(__cpp_lib_to_chars)
#define ARITH_DECIMAL_USES_PORTABLE 1
#else
#define ARITH_DECIMAL_USES_PORTABLE 0
#endif

namespace portable_decimal {

// The double nearest to digits × 10^exponent, digits a run of '0'..'9': 0
// when it underflows.
double Read(std::string_view digits, long long exponent);

// |value| rounded to 15 significant digits: d.dddddddddddddd × 10^exponent.
// value is finite and not zero.
void Scientific15(double value, char (&digits)[15], int &exponent);

// The shortest text that reads back as value, in the form std::to_chars
// writes without a format: fixed or scientific, whichever is shorter,
// fixed on a tie.
TDecimalText Shortest(float value);
TDecimalText Shortest(double value);

} // namespace portable_decimal
