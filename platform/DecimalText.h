#pragma once

#include <cstddef>
#include <string_view>

// The shortest decimal text that reads back as the same value, for data
// that a program reads: digits, '.', an exponent "e+NN" or "e-NN", a '-'
// for a negative value (-0 too), whatever the locale. A single gives the
// digits a single needs, so 0.1f is "0.1", not the double's 17 digits.
// Infinities and NaNs are for the caller to keep out. FloatToStr stays the
// text a person reads.
struct TDecimalText {
    char Chars[32];
    std::size_t Size = 0;
    std::string_view View() const { return {Chars, Size}; }
};

TDecimalText ShortestDecimal(float value);
TDecimalText ShortestDecimal(double value);
