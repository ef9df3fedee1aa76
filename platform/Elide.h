#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A text that a message quotes (a value typed, a name, a token) is cut to its
// first characters, with a note of how many were left out, so that a dialog,
// a status line or a warning stays short whatever was pasted. Characters are
// grapheme clusters; a byte that is not UTF-8 counts as one.
inline constexpr std::size_t QuoteLimit = 200;

// The text whole when it has at most limit characters; otherwise its first
// limit characters and «…(ещё N символов)».
std::string Elided(std::string_view utf8, std::size_t limit = QuoteLimit);
