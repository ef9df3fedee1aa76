#include "Elide.h"

#include <utf8proc.h>

namespace {

// «символ», «символа», «символов» as the number asks.
const char *Characters(std::size_t n)
{
    const std::size_t last = n % 10, lastTwo = n % 100;
    if (last == 1 && lastTwo != 11)
        return "символ";
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return "символа";
    return "символов";
}

} // namespace

std::string Elided(std::string_view utf8, std::size_t limit)
{
    if (utf8.size() <= limit) // no fewer bytes than characters
        return std::string(utf8);
    // Counted cluster by cluster; a pasted text may be megabytes long, so two
    // ASCII bytes, which always part unless they are CR LF, skip utf8proc.
    std::size_t count = 0;
    std::size_t cut = 0; // where the first character left out starts
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        utf8proc_int32_t code = byte;
        std::size_t length = 1;
        if (byte >= 0x80) {
            const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t *>(utf8.data()) + at,
                                                        static_cast<utf8proc_ssize_t>(utf8.size() - at), &code);
            if (n > 0)
                length = static_cast<std::size_t>(n);
            else
                code = -1; // a broken byte stands alone
        }
        bool starts = previous < 0 || code < 0;
        if (!starts) {
            if (previous < 0x80 && code < 0x80) {
                starts = !(previous == '\r' && code == '\n');
                state = 0;
            } else {
                starts = utf8proc_grapheme_break_stateful(previous, code, &state);
            }
        }
        if (code < 0)
            state = 0;
        if (starts && ++count == limit + 1)
            cut = at;
        at += length;
        previous = code;
    }
    if (count <= limit)
        return std::string(utf8);
    const std::size_t left = count - limit;
    return std::string(utf8.substr(0, cut)) + "…(ещё " + std::to_string(left) + ' ' + Characters(left) + ')';
}
