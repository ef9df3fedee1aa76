#include "ReportCells.h"
#include "ReportEscape.h"
#include "ReportWriters.h"

#include <algorithm>

namespace report {
namespace {

// Inline text: the punctuation that could start emphasis, code, a link, an
// entity, markup, strike-through, math or a cell border is escaped.
void AppendMdText(std::string &out, std::string_view text)
{
    static constexpr TAsciiSet special = AsciiSet("\\`*_[]<>&|~$#!", true);
    AppendEscaped(out, text, special, [](std::string &o, char c) {
        if (Controls.Holds(c)) {
            AppendPicture(o, c);
        } else {
            o += '\\';
            o += c;
        }
    });
}

// A code span that shows the text exactly, blanks included.
void AppendMdCode(std::string &out, std::string_view text)
{
    const std::string s = Visible(text);
    if (s.empty()) {
        out += "*пусто*";
        return;
    }
    std::size_t longest = 0, run = 0;
    for (const char c : s) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const bool blanks = s.find_first_not_of(' ') == std::string::npos;
    // One blank on each side is stripped by the reader, and protects a
    // leading or trailing backtick or blank.
    out.append(longest + 1, '`');
    if (!blanks)
        out += ' ';
    out += s;
    if (!blanks)
        out += ' ';
    out.append(longest + 1, '`');
}

void WriteMdTable(std::string &out, const TTable &t)
{
    out += "### ";
    out += t.Title;
    out += "\n\n|";
    for (const std::string_view h : t.Header) {
        out += ' ';
        AppendMdText(out, h);
        out += " |";
    }
    out += "\n|";
    for (std::size_t c = 0; c < t.Header.size(); ++c)
        out += "---|";
    out += '\n';
    for (std::size_t r = 0; r < t.Rows(); ++r) {
        out += '|';
        for (std::size_t c = 0; c < t.Header.size(); ++c) {
            out += ' ';
            AppendMdText(out, t.Cell(r, c));
            out += " |";
        }
        out += '\n';
    }
    out += '\n';
}

} // namespace

void WriteMarkdown(std::string &out, const TReportEntry &e, int number)
{
    out += "## Выражение ";
    AppendInt(out, number);
    out += "\n\n";
    TNumberTexts numbers;
    const auto summary = Summary(e, numbers);
    for (std::size_t i = 0; i < summary.size(); ++i) {
        TSpill::Now(); // a line may hold a huge expression
        out += "- **";
        out += summary[i].Label;
        out += ":** ";
        // The expression, the tokens and the POLIZ as code; the outcome and a note as text.
        if (summary[i].Is == TSummaryLine::Code)
            AppendMdCode(out, summary[i].Text);
        else
            AppendMdText(out, summary[i].Text);
        out += '\n';
    }
    out += '\n';
    for (const TTable &t : Tables(e, numbers))
        WriteMdTable(out, t);
}

} // namespace report
