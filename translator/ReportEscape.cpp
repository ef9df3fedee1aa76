#include "ReportEscape.h"

#include <utf8proc.h>

#include <algorithm>

namespace report {
namespace {

using utf8::Next;

void AppendHex(std::string &out, unsigned long value, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    // Highest digit first: 0x1B with two digits takes shifts 4 and 0, giving "1B". Bits above the
    // asked digits are dropped.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 15];
}

} // namespace

void AppendPicture(std::string &out, char c)
{
    utf8proc_uint8_t bytes[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(c == 0x7F ? 0x2421 : 0x2400 + c, bytes);
    out.append(reinterpret_cast<const char *>(bytes), static_cast<std::size_t>(n));
}

void AppendCodeEscape(std::string &out, char32_t c)
{
    const bool basic = c < 0x10000;
    out += basic ? "\\u" : "\\U";
    AppendHex(out, c, basic ? 4 : 8);
}

// One column, always a cluster of its own unless a mark follows: the Cyrillic
// letters and signs but the combining ones (U+0483..U+0489), and the arrows
// the steps are written with.
constexpr bool SimpleNarrow(char32_t c)
{
    return (c >= 0x0400 && c <= 0x04FF && !(c >= 0x0483 && c <= 0x0489)) || (c >= 0x2190 && c <= 0x2193);
}

bool Unsafe(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return true;
    if (c < 0xAD || c == 0x200C || SimpleNarrow(c))
        return false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_CF: case UTF8PROC_CATEGORY_ZL: case UTF8PROC_CATEGORY_ZP: return true;
    default: return false;
    }
}

namespace {

int BoundClass(char32_t c) { return utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->boundclass; }

} // namespace

bool JoinsEmoji(std::string_view text, std::size_t at)
{
    char32_t c = 0, after = 0;
    std::size_t n = 0;
    if (!Next(text, at, c, n) || c != 0x200D || !Next(text, at + n, after, n) ||
        BoundClass(after) != UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC)
        return false;
    // Back over the marks and modifiers to the pictograph they follow.
    std::size_t start = at;
    for (;;) {
        if (start == 0)
            return false;
        std::size_t lead = start - 1;
        while (lead > 0 && start - lead < 4 && IsContinuation(text[lead]))
            --lead;
        if (!Next(text, lead, c, n) || lead + n != start)
            return false;
        start = lead;
        const int boundclass = BoundClass(c);
        if (boundclass == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC)
            break;
        if (boundclass != UTF8PROC_BOUNDCLASS_EXTEND)
            return false;
    }
    // From the pictograph to the one after the joiner, by the library's rules: one cluster.
    utf8proc_int32_t state = 0;
    char32_t previous = 0;
    for (std::size_t i = start; i <= at + 3; i += n) { // each sequence was read above
        Next(text, i, c, n);
        if (i != start && utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                           static_cast<utf8proc_int32_t>(c), &state))
            return false;
        previous = c;
    }
    return true;
}

namespace {

void AppendTerminalSafePiece(std::string &out, std::string_view text, TNotation notation)
{
    const bool backslash = notation == TNotation::Backslash;
    std::size_t from = 0; // the start of the run not yet copied
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7F && !(backslash && b == '\\')) {
            ++i;
            continue;
        }
        char32_t c = 0;
        std::size_t n = 1;
        const bool valid = Next(text, i, c, n);
        if (valid && !UnsafeAt(text, i, c) && b != '\\') {
            i += n;
            continue;
        }
        out.append(text, from, i - from);
        if (!valid && !backslash) {
            out += Replacement;
        } else if (!valid) {
            out += "\\x";
            AppendHex(out, b, 2);
        } else if (c >= 0x80) {
            AppendCodeEscape(out, c);
        } else if (!backslash) {
            AppendPicture(out, static_cast<char>(c));
        } else {
            switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default:
                out += "\\x";
                AppendHex(out, b, 2);
                break;
            }
        }
        from = i += n;
    }
    out.append(text, from);
}

} // namespace

void AppendTerminalSafe(std::string &out, std::string_view text, TNotation notation)
{
    // A character cut between two pieces would come out as broken bytes, so the pieces must end on
    // character boundaries.
    InPieces(text, [&](std::string_view piece) { AppendTerminalSafePiece(out, piece, notation); });
}

std::string TerminalSafe(std::string_view text, TNotation notation)
{
    std::string out;
    out.reserve(text.size());
    AppendTerminalSafe(out, text, notation);
    return out;
}

std::size_t FirstInvalid(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
        } else if (const std::size_t n = SequenceLength(text, i)) {
            // A length of 0 falls through to the return, so i is the offset of the broken byte
            // itself.
            i += n;
        } else {
            return i;
        }
    }
    return std::string_view::npos;
}

namespace {

// Width of text; when strict, npos for a broken byte or an unsafe character.
std::size_t Columns(std::string_view text, bool strict)
{
    std::size_t width = 0;
    int cluster = 0;             // the widest character of the cluster so far
    char32_t previous = 0;       // 0 before the first character
    utf8proc_int32_t state = 0;  // of the grapheme break rules
    for (std::size_t i = 0, n = 1; i < text.size(); i += n) {
        char32_t c = static_cast<unsigned char>(text[i]);
        n = 1;
        if (c < 0x80 ? c < 0x20 || c == 0x7F : !Next(text, i, c, n) || UnsafeAt(text, i, c)) {
            if (strict)
                return std::string_view::npos;
            c = 0xFFFD; // counted as one column, as shown
            n = std::max<std::size_t>(n, 1);
        }
        // Printable ASCII and the simple narrow characters take one column
        // and start a cluster of their own, even after a prepended character,
        // ending any break state: the library is dear per character.
        bool starts = true;
        int w = 1;
        if ((c >= 0x20 && c < 0x7F) || SimpleNarrow(c)) {
            state = 0;
        } else {
            starts = previous == 0 || utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                                       static_cast<utf8proc_int32_t>(c), &state);
            // Emoji presentation makes the cluster wide.
            w = c == 0xFE0F ? 2 : utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
        }
        if (starts) {
            width += static_cast<std::size_t>(cluster);
            cluster = w;
        } else if (w > cluster) {
            cluster = w;
        }
        previous = c;
    }
    return width + static_cast<std::size_t>(cluster);
}

} // namespace

std::size_t Width(std::string_view text) { return Columns(text, false); }

std::size_t PlainWidth(std::string_view text) { return Columns(text, true); }

} // namespace report
