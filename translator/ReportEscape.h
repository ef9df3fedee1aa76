#pragma once

#include "ReportSpill.h"
#include "Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as the report writers need it: every format writes valid UTF-8
// whatever bytes the names hold, and escapes its own ASCII bytes.
namespace report {

inline constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

using utf8::Decode;
using utf8::SequenceLength;

// The ASCII bytes that a format writes otherwise than as they are.
struct TAsciiSet {
    bool Has[128] = {};

    bool Holds(char c) const
    {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x80 && Has[u];
    }
};

// The listed bytes, and the control characters (0x00..0x1F, 0x7F) when
// `controls` is set, but for those in `keptControls`.
constexpr TAsciiSet AsciiSet(std::string_view listed, bool controls, std::string_view keptControls = "")
{
    TAsciiSet set;
    for (int c = 0; c < 0x80; ++c) {
        const bool control = c < 0x20 || c == 0x7F;
        set.Has[c] = control && controls && keptControls.find(static_cast<char>(c)) == std::string_view::npos;
    }
    for (const char c : listed)
        set.Has[static_cast<unsigned char>(c)] = true;
    return set;
}

// What AppendEscaped replaces beyond ASCII: by default nothing. Otherwise
// Replaced(text, at, c) is asked of the character c at text[at] and
// Replace(out, c) writes it.
struct TNoWide {
    static constexpr bool Any = false;
};

// Appends text as valid UTF-8 (a byte that starts no well-formed sequence
// becomes U+FFFD) with each byte of `special` passed to escape(out, byte).
// Runs of bytes that need nothing are copied whole; a long text goes a
// piece at a time, handed on as it grows (see InPieces).
// A `wide` with Any set is also asked of each character beyond ASCII.
template <typename Escape, typename Wide = TNoWide>
void AppendEscaped(std::string &out, std::string_view text, const TAsciiSet &special, Escape escape,
                   Wide wide = {})
{
    InPieces(text, [&](std::string_view piece) { // no character straddles two pieces
        std::size_t from = 0; // the start of the run not yet copied
        for (std::size_t i = 0; i < piece.size();) {
            const unsigned char c = static_cast<unsigned char>(piece[i]);
            if (c < 0x80) {
                if (special.Has[c]) {
                    out.append(piece, from, i - from);
                    escape(out, static_cast<char>(c));
                    from = i + 1;
                }
                ++i;
                continue;
            }
            const std::size_t n = SequenceLength(piece, i);
            if (!n) {
                out.append(piece, from, i - from);
                out += Replacement;
                from = ++i;
                continue;
            }
            if constexpr (Wide::Any) {
                const char32_t code = Decode(piece.substr(i, n));
                if (wide.Replaced(piece, i, code)) {
                    out.append(piece, from, i - from);
                    wide.Replace(out, code);
                    from = i + n;
                }
            }
            i += n;
        }
        out.append(piece, from);
    });
}

// A control character as its visible picture (U+2400.., U+2421 for DEL),
// so that a tab or a line break inside a name cannot break a line or a column.
void AppendPicture(std::string &out, char c);

inline constexpr TAsciiSet Controls = AsciiSet("", true);

// A character as an escape that reads back: \u202E, or \U0010FFFF beyond the BMP.
void AppendCodeEscape(std::string &out, char32_t c);

// What a terminal could take for a command or lay out otherwise than it
// reads: the controls (C0, DEL, C1), the line and paragraph separators and
// the format characters (bidi controls, zero-width ones, BOM), but the
// joiner U+200C, which some scripts need. U+200D is unsafe alone: it hides
// between letters, so two names could look the same.
bool Unsafe(char32_t c);

// Whether the U+200D at text[at] joins an emoji sequence (a pictograph, its
// modifiers, the joiner and a pictograph), which the grapheme rules keep as
// one cluster.
bool JoinsEmoji(std::string_view text, std::size_t at);

// Unsafe for the character c at text[at], but for a joiner inside an emoji
// sequence: the one rule every format escapes by.
inline bool UnsafeAt(std::string_view text, std::size_t at, char32_t c)
{
    return Unsafe(c) && !(c == 0x200D && JoinsEmoji(text, at));
}

// Beyond ASCII, what UnsafeAt names, as AppendCodeEscape writes it.
struct TUnsafeWide {
    static constexpr bool Any = true;
    bool Replaced(std::string_view text, std::size_t at, char32_t c) const { return UnsafeAt(text, at, c); }
    void Replace(std::string &out, char32_t c) const { AppendCodeEscape(out, c); }
};

// How AppendTerminalSafe shows what it changes:
//   Pictures  (the text format) C0 controls and DEL as their pictures, a
//             broken byte as U+FFFD, backslashes as they are;
//   Backslash (arith-trace's --brief and its messages) \t \n \r \\, other
//             C0 controls, DEL and broken bytes as \xHH, as bash's $'...' reads them.
// Either way the other unsafe characters as AppendCodeEscape writes them.
enum class TNotation { Pictures, Backslash };

// Text for a terminal, by the one rule of Unsafe: what reaches the terminal
// is valid UTF-8 holding no unsafe character.
void AppendTerminalSafe(std::string &out, std::string_view text, TNotation notation);
std::string TerminalSafe(std::string_view text, TNotation notation);

// The byte offset of the first byte that starts no well-formed sequence, or npos.
std::size_t FirstInvalid(std::string_view text);

// Terminal columns of valid UTF-8 without unsafe characters, counted by
// grapheme clusters: 漢 takes two, e with a combining accent one.
std::size_t Width(std::string_view text);

// Width of text that AppendTerminalSafe(Pictures) would leave as it is, or
// npos for any other.
std::size_t PlainWidth(std::string_view text);

} // namespace report
