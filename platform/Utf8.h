#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 read a character at a time, as the reports, the window and the page
// need it: the same rule of what is well formed everywhere.
namespace utf8 {

inline bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The well-formed sequence at text[i] decoded into c, its length into n;
// false when the bytes there start none (overlong forms and surrogates included).
bool Next(std::string_view text, std::size_t i, char32_t &c, std::size_t &n);

// The length of the well-formed sequence at text[i], or 0 when the bytes
// there are none.
std::size_t SequenceLength(std::string_view text, std::size_t i);

// The code point of one well-formed sequence, U+FFFD for any other bytes.
char32_t Decode(std::string_view sequence);

// A byte offset into UTF-8 text as a position in UTF-16 code units, as a
// QString and a JavaScript string count: a broken byte counts one, as it
// becomes one U+FFFD. The offset is clamped to the text.
int Utf16Position(std::string_view text, int offset);

} // namespace utf8
