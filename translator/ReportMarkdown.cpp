#include "ReportCells.h"
#include "ReportEscape.h"
#include "ReportWriters.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace report {

using namespace std::string_view_literals;
namespace {

// Unicode's blanks, which readers trim from a cell's ends as they do spaces.
bool IsWideBlank(char32_t c)
{
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Inline text: the punctuation that could start emphasis, code, a link, an
// entity, markup, strike-through, math or a cell border is escaped (<, >
// and & as entities, which every reader undoes: some show a backslash
// before < as it stands), as are
// an @, a . that could part a web address's names (not one ending a sentence
// or in a number) and the : of a scheme's "://", which GFM would link. The
// wide blanks are written as references, which no reader trims; the
// controls as their pictures and what else UnsafeAt names as its escape.
void AppendMdText(std::string &out, std::string_view text)
{
    static constexpr TAsciiSet special = AsciiSet("\\`*_[]<>&|~$#!@", true);
    const auto escaped = [&](std::string_view part) {
        AppendEscaped(out, part, special, [](std::string &o, char c) {
            if (Controls.Holds(c)) {
                AppendPicture(o, c);
            } else if (c == '<') {
                o += "&lt;"sv;
            } else if (c == '>') {
                o += "&gt;"sv;
            } else if (c == '&') {
                o += "&amp;"sv;
            } else {
                o += '\\';
                o += c;
            }
        }, TUnsafeWide{});
    };
    const auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::size_t n = 1;
        char32_t wide = 0;
        if (c == '.') {
            if (i + 1 == text.size() || text[i + 1] == ' ' || (i > 0 && digit(i - 1) && digit(i + 1)))
                continue;
        } else if (c == ':') {
            if (i + 1 == text.size() || text[i + 1] != '/')
                continue;
        } else if ((c == '\xC2' || static_cast<unsigned char>(c) >= 0xE1) && (n = SequenceLength(text, i)) != 0) {
            // No wide blank starts with C3..E0, the Cyrillic letters' first bytes among them.
            wide = Decode(text.substr(i, n));
            if (!IsWideBlank(wide) || Unsafe(wide)) // the unsafe ones escaped below, as elsewhere
                continue;
        } else {
            continue;
        }
        escaped(text.substr(from, i - from));
        if (wide) {
            char hex[8];
            out += "&#x"sv;
            out.append(hex, std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(wide), 16).ptr);
            out += ';';
        } else {
            out += '\\';
            out += c;
        }
        i += n - 1;
        from = i + 1;
    }
    escaped(text.substr(from));
}

} // namespace

// A code span that shows the text exactly, blanks included. In a table cell
// a | is escaped, which GFM takes away before it reads the span.
void WriteMdCode(std::string &out, std::string_view text, bool cell)
{
    if (text.empty()) {
        out += "*пусто*"sv;
        return;
    }
    // The pictures of the controls are no backticks or blanks, so the
    // fence and the padding can be read from the text as it stands.
    std::size_t longest = 0, run = 0;
    for (const char c : text) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const bool blanks = text.find_first_not_of(' ') == std::string_view::npos;
    // One blank on each side is stripped by the reader, and protects a
    // leading or trailing backtick or blank.
    out.append(longest + 1, '`');
    if (!blanks)
        out += ' ';
    static constexpr TAsciiSet controlsAndBar = AsciiSet("|", true);
    AppendEscaped(out, text, cell ? controlsAndBar : Controls, [](std::string &o, char c) {
        if (c == '|')
            o += "\\|"sv;
        else
            AppendPicture(o, c);
    }, TUnsafeWide{});
    if (!blanks)
        out += ' ';
    out.append(longest + 1, '`');
}

// GFM finds a mail address in text whatever escapes it carries, but not in
// code: text with an @ goes as a code span. Not one with a \| in it, which
// a cell cannot hold in code without the border's breaking.
void WriteMdText(std::string &out, std::string_view text, bool cell)
{
    if (text.find('@') != std::string_view::npos && (!cell || text.find("\\|") == std::string_view::npos))
        WriteMdCode(out, text, cell);
    else
        AppendMdText(out, text);
}

void WriteMdTable(std::string &out, const TTable &t)
{
    if (!t.Title.empty()) {
        out += "### "sv;
        out += t.Title;
        out += "\n\n"sv;
    }
    out += '|';
    for (const std::string_view h : t.Header) {
        out += ' ';
        AppendMdText(out, h);
        out += " |"sv;
    }
    out += "\n|"sv;
    for (std::size_t c = 0; c < t.Header.size(); ++c)
        out += "---|"sv;
    out += '\n';
    for (std::size_t r = 0; r < t.Rows(); ++r) {
        out += '|';
        for (std::size_t c = 0; c < t.Header.size(); ++c) {
            out += ' ';
            WriteMdText(out, t.Cell(r, c), true);
            out += " |"sv;
        }
        out += '\n';
    }
    out += '\n';
}

void WriteMarkdown(std::string &out, const TReportEntry &e, int number, TEntryParts parts)
{
    out += "## Выражение "sv;
    AppendInt(out, number);
    out += "\n\n"sv;
    const TSummary summary(e);
    for (std::size_t i = 0; i < (parts.Compact ? 1 : summary.size()); ++i) {
        TSpill::Now(); // a line may hold a huge expression
        out += "- **"sv;
        out += summary[i].Label;
        out += ":** "sv;
        // The expression, the tokens and the POLIZ as code; the outcome and a note as text.
        if (summary[i].Is == TSummaryLine::Code)
            WriteMdCode(out, summary[i].Text);
        else
            WriteMdText(out, summary[i].Text);
        out += '\n';
    }
    out += '\n';
    for (const TTable &t : Tables(e, parts))
        WriteMdTable(out, t);
}

} // namespace report
