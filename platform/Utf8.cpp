/*
 * Reads UTF-8 one sequence at a time through utf8proc. Next makes the only decoder call and the
 * other functions go through it, so they agree on which bytes are well formed.
 */
#include "Utf8.h"

#include <utf8proc.h>

#include <algorithm>

namespace utf8 {

bool Next(std::string_view text, std::size_t i, char32_t &c, std::size_t &n)
{
    utf8proc_int32_t code = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t *>(text.data()) + i,
                                                     static_cast<utf8proc_ssize_t>(text.size() - i), &code);
    if (length <= 0)
        return false;
    c = static_cast<char32_t>(code);
    n = static_cast<std::size_t>(length);
    return true;
}

std::size_t SequenceLength(std::string_view text, std::size_t i)
{
    char32_t c = 0;
    std::size_t n = 0;
    return Next(text, i, c, n) ? n : 0;
}

char32_t Decode(std::string_view sequence)
{
    char32_t c = 0;
    std::size_t n = 0;
    return Next(sequence, 0, c, n) ? c : char32_t(0xFFFD);
}

int Utf16Position(std::string_view text, int offset)
{
    const std::size_t end = static_cast<std::size_t>(std::clamp(offset, 0, static_cast<int>(text.size())));
    int units = 0;
    for (std::size_t i = 0; i < end;) {
        const std::size_t n = SequenceLength(text, i);
        // Only a four-byte sequence encodes a code point above U+FFFF, which takes a surrogate
        // pair. A broken byte has length 0 but still advances by one, or the loop would never end.
        units += n == 4 ? 2 : 1;
        i += n ? n : 1;
    }
    return units;
}

} // namespace utf8
