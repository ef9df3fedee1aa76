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

// Walks the text cluster by cluster; a pasted text may be megabytes long, so
// two ASCII bytes, which always part unless they are CR LF, skip utf8proc.
class TClusters {
public:
    explicit TClusters(std::string_view text) : Text(text) {}

    // The offset where the next cluster starts, or the text's size.
    std::size_t Next()
    {
        while (At < Text.size()) {
            const auto byte = static_cast<unsigned char>(Text[At]);
            utf8proc_int32_t code = byte;
            std::size_t length = 1;
            if (byte >= 0x80) {
                const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t *>(Text.data()) + At,
                                                            static_cast<utf8proc_ssize_t>(Text.size() - At), &code);
                if (n > 0)
                    length = static_cast<std::size_t>(n);
                else
                    code = -1; // a broken byte stands alone
            }
            bool starts = Previous < 0 || code < 0;
            if (!starts) {
                if (Previous < 0x80 && code < 0x80) {
                    starts = !(Previous == '\r' && code == '\n');
                    State = 0;
                } else {
                    starts = utf8proc_grapheme_break_stateful(Previous, code, &State);
                }
            }
            if (code < 0)
                State = 0;
            const std::size_t start = At;
            At += length;
            Previous = code;
            if (starts && start > 0)
                return start;
        }
        return Text.size();
    }

private:
    std::string_view Text;
    std::size_t At = 0;
    utf8proc_int32_t Previous = -1;
    utf8proc_int32_t State = 0;
};

} // namespace

std::string Elided(std::string_view utf8, std::size_t limit)
{
    if (utf8.size() <= limit) // no fewer bytes than characters
        return std::string(utf8);
    TClusters clusters(utf8);
    std::size_t cut = 0; // where the first character left out starts
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); at = clusters.Next())
        if (++count == limit + 1)
            cut = at;
    if (count <= limit)
        return std::string(utf8);
    const std::size_t left = count - limit;
    std::string out(utf8.substr(0, cut));
    out += "…(ещё ";
    out += std::to_string(left);
    out += ' ';
    out += Characters(left);
    out += ')';
    return out;
}
