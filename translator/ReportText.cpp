#include "ReportCells.h"
#include "ReportEscape.h"
#include "ReportWriters.h"

#include <algorithm>

namespace report {
namespace {

void WriteTextTable(std::string &out, const TTable &t)
{
    const std::size_t columns = t.Header.size();
    // Cells as shown, header first, with their widths. A cell that holds an
    // unsafe character or a broken sequence is shown through a copy made
    // safe for a terminal; most hold none, and are shown as they are.
    std::vector<std::string_view> shown(t.Header.begin(), t.Header.end());
    shown.reserve(columns + t.Cells.Size());
    for (std::size_t i = 0; i < t.Cells.Size(); ++i)
        shown.push_back(t.Cells[i]);
    std::vector<std::size_t> cellWidth(shown.size());
    std::vector<std::size_t> copied;
    TCells visible;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        cellWidth[i] = PlainWidth(shown[i]);
        if (cellWidth[i] == std::string_view::npos) {
            AppendTerminalSafe(visible.Text, shown[i], TNotation::Pictures);
            visible.End();
            copied.push_back(i);
        }
    }
    for (std::size_t k = 0; k < copied.size(); ++k) { // visible.Text grows no more
        shown[copied[k]] = visible[k];
        cellWidth[copied[k]] = Width(visible[k]);
    }
    std::vector<std::size_t> width(columns, 0);
    for (std::size_t i = 0; i < shown.size(); ++i)
        width[i % columns] = std::max(width[i % columns], cellWidth[i]);

    // Blanks only between cells: a line ends with its last non-empty cell.
    auto line = [&](std::size_t row) {
        std::size_t pending = 0; // blanks owed before the next cell that shows anything
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t i = row * columns + c;
            if (c > 0)
                pending += 2;
            if (!shown[i].empty()) {
                out.append(pending, ' ');
                out += shown[i];
                pending = 0;
            }
            pending += width[c] - cellWidth[i];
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

} // namespace

void WriteText(std::string &out, const TReportEntry &e)
{
    TNumberTexts numbers;
    const auto summary = Summary(e, numbers);
    std::size_t labelWidth = 0;
    for (const TSummaryLine &s : summary)
        labelWidth = std::max(labelWidth, Width(s.Label));
    for (const TSummaryLine &s : summary) {
        out += s.Label;
        out += ':';
        out.append(labelWidth - Width(s.Label) + 1, ' ');
        AppendTerminalSafe(out, s.Text, TNotation::Pictures);
        while (out.back() == ' ') // the label ends the trimming
            out.pop_back();
        out += '\n';
    }
    for (const TTable &t : Tables(e, numbers)) {
        out += '\n';
        WriteTextTable(out, t);
    }
}

} // namespace report
