#pragma once

#include <string>

// Reads a decimal number: optional blanks, an optional sign, digits with at
// most one separator ('.' or ','), an optional exponent, optional blanks.
// Throws Exception when the text is no number, or when the number does not
// fit in single precision. Values too small for single precision are no error.
double StrToFloat(const std::string &text);

// General format with 15 significant digits: fixed notation while the
// decimal exponent is within -5..14, otherwise d.dddE<exp>. The separator is
// that of the current C locale (LC_NUMERIC).
std::string FloatToStr(double value);
