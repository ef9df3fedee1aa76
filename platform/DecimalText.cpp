/*
 * Chooses at compile time between the portable digit search and std::to_chars, behind the same
 * float and double overloads.
 */
#include "DecimalText.h"
#include "PortableDecimal.h"

#include <charconv>

// The one place that turns a binary value into its shortest text.
#if ARITH_DECIMAL_USES_PORTABLE

TDecimalText ShortestDecimal(float value) { return portable_decimal::Shortest(value); }
TDecimalText ShortestDecimal(double value) { return portable_decimal::Shortest(value); }

#else

namespace {

template <typename Real>
TDecimalText Shortest(Real value)
{
    TDecimalText text;
    // to_chars adds no terminating null, so the size comes from its end pointer; the longest
    // double, like -2.2250738585072014e-308, takes 24 of the 32 chars.
    text.Size = static_cast<std::size_t>(std::to_chars(text.Chars, text.Chars + sizeof text.Chars, value).ptr - text.Chars);
    return text;
}

} // namespace

TDecimalText ShortestDecimal(float value) { return Shortest(value); }
TDecimalText ShortestDecimal(double value) { return Shortest(value); }

#endif
