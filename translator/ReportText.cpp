#include "ReportCells.h"
#include "ReportEscape.h"
#include "ReportWriters.h"

#include <algorithm>

namespace report {

using namespace std::string_view_literals;
namespace {

// A cell wider than this is shown whole and pads no column: one huge name
// would otherwise pad every row of its column to its width.
constexpr std::size_t WidestPadded = 80;

// Cells as shown, with their widths. A cell that holds an unsafe character
// or a broken sequence is shown through a copy made safe for a terminal;
// most hold none, and are shown as they are. A huge one is made safe as it
// is written instead: a copy would be up to six times its text.
class TShownRow {
public:
    void Set(const std::vector<std::string_view> &cells)
    {
        Visible.Clear();
        if (Visible.Text.capacity() > (std::size_t(1) << 20)) // a huge cell's copy, not kept for the next
            Visible.Text.shrink_to_fit();
        Shown.assign(cells.begin(), cells.end());
        Width.resize(cells.size());
        Escaped.assign(cells.size(), false);
        std::vector<std::size_t> copied;
        for (std::size_t i = 0; i < Shown.size(); ++i) {
            Width[i] = PlainWidth(Shown[i]);
            if (Width[i] != std::string_view::npos)
                continue;
            if (Shown[i].size() > Huge) {
                Escaped[i] = true;
                Width[i] = HugeWidth(Shown[i]);
                continue;
            }
            AppendTerminalSafe(Visible.Text, Shown[i], TNotation::Pictures);
            Visible.End();
            copied.push_back(i);
        }
        for (std::size_t k = 0; k < copied.size(); ++k) { // Visible.Text grows no more
            Shown[copied[k]] = Visible[k];
            Width[copied[k]] = report::Width(Visible[k]);
        }
    }

    // Appends cell i as shown.
    void Append(std::string &out, std::size_t i) const
    {
        if (Escaped[i])
            AppendTerminalSafe(out, Shown[i], TNotation::Pictures);
        else
            InPieces(Shown[i], [&](std::string_view piece) { out += piece; });
    }

    std::vector<std::string_view> Shown;
    std::vector<std::size_t> Width;

private:
    static constexpr std::size_t Huge = std::size_t(1) << 20;

    // Width of the text made safe, each piece's copy measured on its own: a
    // cluster cut between two pieces counts twice, in a cell too wide to pad
    // anything unless it is made of marks. Any width past WidestPadded lays
    // the table out alike, and a beginning is no wider than the whole: the
    // first kilobytes mostly tell (the text is over Huge).
    static std::size_t HugeWidth(std::string_view text)
    {
        std::string safe;
        std::size_t cut = 4096; // where a character starts, or past the three continuations one may have
        for (int k = 0; k < 3 && IsContinuation(text[cut]); ++k)
            ++cut;
        AppendTerminalSafe(safe, text.substr(0, cut), TNotation::Pictures);
        if (const std::size_t width = report::Width(safe); width > WidestPadded)
            return width;
        std::size_t width = 0;
        InPieces(text, [&](std::string_view piece) {
            safe.clear();
            AppendTerminalSafe(safe, piece, TNotation::Pictures);
            width += report::Width(safe);
        });
        return width;
    }

    TCells Visible;
    std::vector<bool> Escaped; // shown through AppendTerminalSafe as it is written, not through a copy
};

} // namespace

void WriteTextTable(std::string &out, const TTable &t)
{
    const std::size_t columns = t.Header.size();
    // Kept from table to table: an entry writes several, a run many entries.
    thread_local TShownRow shown;
    thread_local std::vector<std::string_view> cells;
    cells.resize(columns);
    // Each row is made twice, for the widths and for its line: a huge entry is never held whole.
    auto read = [&](std::size_t row) { // row 0 is the header
        for (std::size_t c = 0; c < columns; ++c)
            cells[c] = row == 0 ? t.Header[c] : t.Cell(row - 1, c);
        shown.Set(cells);
    };
    std::vector<std::size_t> width(columns, 0);
    for (std::size_t r = 0; r <= t.Rows(); ++r) {
        read(r);
        for (std::size_t c = 0; c < columns; ++c)
            if (shown.Width[c] <= WidestPadded)
                width[c] = std::max(width[c], shown.Width[c]);
    }

    // Blanks only between cells: a line ends with its last non-empty cell.
    auto line = [&](std::size_t row) {
        read(row);
        std::size_t pending = 0; // blanks owed before the next cell that shows anything
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0)
                pending += 2;
            if (!shown.Shown[c].empty()) {
                out.append(pending, ' ');
                shown.Append(out, c);
                pending = 0;
            }
            pending += width[c] - std::min(width[c], shown.Width[c]);
        }
        out += '\n';
    };

    if (!t.Title.empty()) {
        out += t.Title;
        out += '\n';
    }
    line(0);
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0)
            out += "  "sv;
        out.append(width[c], '-');
    }
    out += '\n';
    for (std::size_t r = 1; r <= t.Rows(); ++r)
        line(r);
}

void WriteTextLine(std::string &out, std::string_view text) { AppendTerminalSafe(out, text, TNotation::Pictures); }

void WriteText(std::string &out, const TReportEntry &e, TEntryParts parts)
{
    const TSummary summary(e);
    const std::size_t lines = parts.Compact ? 1 : summary.size(); // compact: the expression alone
    std::size_t labelWidth = 0;
    for (std::size_t i = 0; i < lines; ++i) // the labels alone: no line is made
        labelWidth = std::max(labelWidth, Width(summary.Label(i)));
    for (std::size_t i = 0; i < lines; ++i) {
        const TSummaryLine &s = summary[i];
        TSpill::Now(); // a line may hold a huge expression
        out += s.Label;
        out += ':';
        // No blank ends a line: the text's own are left out before a long
        // one is handed on in pieces, and with them the label's padding.
        std::string_view text = s.Text;
        text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));
        if (!text.empty()) {
            out.append(labelWidth - Width(s.Label) + 1, ' ');
            AppendTerminalSafe(out, text, TNotation::Pictures);
        }
        out += '\n';
    }
    for (const TTable &t : Tables(e, parts)) {
        out += '\n';
        WriteTextTable(out, t);
    }
}

} // namespace report
