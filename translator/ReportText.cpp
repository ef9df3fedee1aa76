#include "ReportCells.h"
#include "ReportEscape.h"
#include "ReportWriters.h"

#include <algorithm>

namespace report {
namespace {

// A cell wider than this is shown whole and pads no column: one huge name
// would otherwise pad every row of its column to its width.
constexpr std::size_t WidestPadded = 80;

// Cells as shown, with their widths. A cell that holds an unsafe character
// or a broken sequence is shown through a copy made safe for a terminal;
// most hold none, and are shown as they are.
class TShownRow {
public:
    void Set(const std::vector<std::string_view> &cells)
    {
        Visible.Clear();
        Shown.assign(cells.begin(), cells.end());
        Width.resize(cells.size());
        std::vector<std::size_t> copied;
        for (std::size_t i = 0; i < Shown.size(); ++i) {
            Width[i] = PlainWidth(Shown[i]);
            if (Width[i] == std::string_view::npos) {
                AppendTerminalSafe(Visible.Text, Shown[i], TNotation::Pictures);
                Visible.End();
                copied.push_back(i);
            }
        }
        for (std::size_t k = 0; k < copied.size(); ++k) { // Visible.Text grows no more
            Shown[copied[k]] = Visible[k];
            Width[copied[k]] = report::Width(Visible[k]);
        }
    }

    std::vector<std::string_view> Shown;
    std::vector<std::size_t> Width;

private:
    TCells Visible;
};

} // namespace

void WriteTextTable(std::string &out, const TTable &t)
{
    const std::size_t columns = t.Header.size();
    // Rows are read twice, for the widths and then for the lines: a table
    // made row by row is never held whole.
    TShownRow shown;
    std::vector<std::string_view> cells(columns);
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
                InPieces(shown.Shown[c], [&](std::string_view piece) { out += piece; });
                pending = 0;
            }
            pending += width[c] - std::min(width[c], shown.Width[c]);
        }
        out += '\n';
    };

    out += t.Title;
    out += '\n';
    line(0);
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0)
            out += "  ";
        out.append(width[c], '-');
    }
    out += '\n';
    for (std::size_t r = 1; r <= t.Rows(); ++r)
        line(r);
}

void WriteText(std::string &out, const TReportEntry &e)
{
    TNumberTexts numbers;
    const auto summary = Summary(e, numbers);
    std::size_t labelWidth = 0;
    for (std::size_t i = 0; i < summary.size(); ++i) // the labels alone: no line is made
        labelWidth = std::max(labelWidth, Width(summary.Label(i)));
    for (const TSummaryLine &s : summary) {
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
    for (const TTable &t : Tables(e, numbers)) {
        out += '\n';
        WriteTextTable(out, t);
    }
}

} // namespace report
