#pragma once

// The part of utf8proc the reports use, over tables generated from the
// system's utf8proc (MakeUnicodeTables), for a build that cannot link the
// library. UnicodeShimTest holds each function to the library's answers.
#include "UnicodeTables.h"

#include <cstddef>
#include <cstdint>

namespace unicode_shim {

inline unsigned Combo(std::int32_t c)
{
    using namespace unicode_tables;
    if (c < 0 || c > 0x10FFFF)
        return Combos[Outside];
    const unsigned block = Blocks[c >> BlockShift];
    return Combos[Properties[(block << BlockShift) | (static_cast<unsigned>(c) & ((1u << BlockShift) - 1))]];
}

inline int Category(std::int32_t c) { return static_cast<int>(Combo(c) & 31); }
inline int CharWidth(std::int32_t c) { return static_cast<int>(Combo(c) >> 5 & 7); }
inline int BoundClass(std::int32_t c) { return static_cast<int>(Combo(c) >> 8); }

inline bool GraphemeBreakStateful(std::int32_t left, std::int32_t right, std::int32_t *state)
{
    using namespace unicode_tables;
    const int s = *state >= 0 && *state < Classes ? *state : 0;
    const unsigned cell = Breaks[(s * Classes + BoundClass(left)) * Classes + BoundClass(right)];
    *state = static_cast<std::int32_t>(cell & 0x7F);
    return (cell & 0x80) != 0;
}

inline bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// One well-formed UTF-8 sequence: its length, or -3 (utf8proc's
// UTF8PROC_ERROR_INVALIDUTF8) with *code -1; 0 for no bytes.
inline std::ptrdiff_t Iterate(const unsigned char *text, std::ptrdiff_t size, std::int32_t *code)
{
    constexpr std::ptrdiff_t invalid = -3;
    *code = -1;
    if (size == 0)
        return 0;
    const std::ptrdiff_t available = size < 0 ? 4 : size;
    const unsigned lead = text[0];
    if (lead < 0x80) {
        *code = static_cast<std::int32_t>(lead);
        return 1;
    }
    if (lead < 0xC2 || lead > 0xF4)
        return invalid;
    const std::ptrdiff_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (available < length)
        return invalid;
    for (std::ptrdiff_t i = 1; i < length; ++i)
        if (!Continuation(text[i]))
            return invalid;
    if (length == 3 && ((lead == 0xE0 && text[1] < 0xA0) || (lead == 0xED && text[1] > 0x9F)))
        return invalid; // overlong, or a surrogate
    if (length == 4 && ((lead == 0xF0 && text[1] < 0x90) || (lead == 0xF4 && text[1] > 0x8F)))
        return invalid; // overlong, or past U+10FFFF
    std::int32_t c = static_cast<std::int32_t>(lead & (0xFF >> (length + 1)));
    for (std::ptrdiff_t i = 1; i < length; ++i)
        c = c << 6 | (text[i] & 0x3F);
    *code = c;
    return length;
}

// c as UTF-8 into bytes (room for 4): the count written, 0 for no code point.
inline std::ptrdiff_t EncodeChar(std::int32_t c, unsigned char *bytes)
{
    if (c < 0 || c > 0x10FFFF)
        return 0;
    if (c < 0x80) {
        bytes[0] = static_cast<unsigned char>(c);
        return 1;
    }
    const std::ptrdiff_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    for (std::ptrdiff_t i = length - 1; i > 0; --i, c >>= 6)
        bytes[i] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    bytes[0] = static_cast<unsigned char>((0xFF00 >> length) | c); // 110xxxxx, 1110xxxx or 11110xxx
    return length;
}

} // namespace unicode_shim
