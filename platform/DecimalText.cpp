#include "DecimalText.h"
#include "PortableDecimal.h"

#include <charconv>

// The one place that turns a binary value into its shortest text.
namespace {

template <typename Real>
TDecimalText Shortest(Real value)
{
#if ARITH_DECIMAL_USES_PORTABLE
    return portable_decimal::Shortest(value);
#else
    TDecimalText text;
    text.Size = static_cast<std::size_t>(std::to_chars(text.Chars, text.Chars + sizeof text.Chars, value).ptr - text.Chars);
    return text;
#endif
}

} // namespace

TDecimalText ShortestDecimal(float value) { return Shortest(value); }
TDecimalText ShortestDecimal(double value) { return Shortest(value); }
