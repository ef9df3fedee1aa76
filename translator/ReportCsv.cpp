#include "Messages.h"
#include "ReportCells.h"
#include "ReportEscape.h"
#include "ReportWriters.h"

#include <algorithm>

namespace report {

using namespace std::string_view_literals;
namespace {

// Valid UTF-8, quoted when it holds a separator of any spreadsheet's list
// (a comma, a semicolon, a tab), a quote or a line break. Text that a
// spreadsheet would take for a formula gets a leading apostrophe, as is the
// custom; a number the report wrote, as -1 is, stays a number. A reader that
// splits on semicolons (a Russian spreadsheet) does not see the quotes of a
// cell after the first and starts cells at a semicolon or a line break
// inside one: a formula sign or a quote there gets the apostrophe too. The
// controls but tab and the line breaks show as their pictures, what else
// UnsafeAt names as its escape, as in the text format.
void AppendCsvField(std::string &out, std::string_view text, bool number)
{
    constexpr std::size_t HandOn = std::size_t(1) << 20; // the pieces of InPieces
    static constexpr TAsciiSet quoted = AsciiSet(",;\"\t\r\n", false);
    static constexpr TAsciiSet formula = AsciiSet("=+-@\t\r", false);
    static constexpr TAsciiSet starts = AsciiSet(";\r\n", false); // where a semicolon reader starts a cell
    static constexpr TAsciiSet bare = AsciiSet("", true, "\t\r\n");
    static constexpr TAsciiSet inQuotes = AsciiSet("\"", true, "\t\r\n");
    const auto escape = [](std::string &o, char c) {
        if (c == '"')
            o += "\"\""sv;
        else
            AppendPicture(o, c);
    };
    // A table lookup: find_first_of would search its bytes at every byte.
    const bool quote = std::any_of(text.begin(), text.end(), [](char c) { return quoted.Holds(c); });
    const TAsciiSet &special = quote ? inQuotes : bare;
    if (quote)
        out += '"';
    if (!number && !text.empty() && formula.Holds(text.front()))
        out += '\'';
    std::size_t from = 0, handed = 0;
    for (std::size_t i = 0; quote && i + 1 < text.size(); ++i) {
        if (starts.Holds(text[i]) && (formula.Holds(text[i + 1]) || text[i + 1] == '"')) {
            AppendEscaped(out, text.substr(from, i + 1 - from), special, escape, TUnsafeWide{});
            out += '\'';
            from = i + 1;
            // A huge cell of many such parts is handed on as InPieces would.
            if (from - handed >= HandOn) {
                TSpill::Now();
                handed = from;
            }
        }
    }
    AppendEscaped(out, text.substr(from), special, escape, TUnsafeWide{});
    if (quote)
        out += '"';
}

} // namespace

void WriteCsvTable(std::string &out, const TTable &t, bool &first)
{
    TSpill::Now(); // the tables before may hold a huge expression
    if (!first)
        out += "\r\n"sv;
    first = false;
    for (std::size_t r = 0; r <= t.Rows(); ++r) { // row 0 is the header
        for (std::size_t c = 0; c < t.Header.size(); ++c) {
            if (c)
                out += ',';
            AppendCsvField(out, r ? t.Cell(r - 1, c) : t.Header[c], r && t.IsNumber(r - 1, c));
        }
        out += "\r\n"sv;
    }
}

namespace {

// A number, or an empty cell for an unknown (negative) one; by = 1 shows an index from 1.
void AddKnown(TCells &cells, int value, int by = 0)
{
    if (value >= 0)
        cells.AddInt(value + by);
    else
        cells.End();
}

// The outcome: the expression, its POLIZ and its value or error, in a row
// that is never empty, as a row of one empty cell would be.
void WriteCsvOutcome(std::string &out, const TReportEntry &e, bool &first)
{
    const bool value = e.Status == TReportStatus::Value;
    const bool error = e.Status == TReportStatus::Refused || e.Status == TReportStatus::Failed;
    // The entry's texts are referred to, not copied: a table may show a huge name.
    TTable outcome({}, {"Выражение", "Полиз", "Итог", "Значение", "Ошибка", "Элемент ошибки"}, 1);
    const std::string polizText = SpacedPolizText(e);
    outcome.Cells.Refer(e.Expression);
    outcome.Cells.Refer(polizText);
    outcome.Cells.Add(StatusLabel(e));
    if (value)
        outcome.Cells.AddNumber(NumberText(e.Value));
    else
        outcome.Cells.End();
    // Under the heading «Ошибка»: the fault of a failed evaluation, without a second «Ошибка».
    outcome.Cells.Refer(!error ? "" : e.Status == TReportStatus::Failed ? Messages::FaultOf(e.Error) : std::string_view(e.Error));
    AddKnown(outcome.Cells, e.ErrorEntry, 1);
    WriteCsvTable(out, outcome, first);
}

// The tables before the operation table: the outcome, any notes, the tokens and the POLIZ.
void WriteCsvHead(std::string &out, const TReportEntry &e, bool &first)
{
    WriteCsvOutcome(out, e, first);
    // The notes the other formats put above their tables: one table of them, when there are any.
    const std::string utf8 = Utf8Note(e);
    const std::string_view operands = OperandsNote(e);
    if (!utf8.empty() || !operands.empty()) {
        TTable note({}, {"Примечание"}, 2);
        for (const std::string_view text : {std::string_view(utf8), operands})
            if (!text.empty())
                note.Cells.Add(text);
        WriteCsvTable(out, note, first);
    }

    TTable tokens({}, {"№ лексемы", "Лексема", "Смещение", "Длина"}, e.Tokens.size());
    for (std::size_t i = 0; i < e.Tokens.size(); ++i) {
        const TReportToken &t = e.Tokens[i];
        tokens.Cells.AddInt(static_cast<long long>(i + 1));
        tokens.Cells.Refer(t.Text);
        AddKnown(tokens.Cells, t.Offset);
        AddKnown(tokens.Cells, t.Length);
    }
    WriteCsvTable(out, tokens, first);

    TTable poliz({}, {"№ элемента", "Элемент Полиза", "№ лексемы"}, e.Poliz.size());
    for (std::size_t i = 0; i < e.Poliz.size(); ++i) {
        const TReportPolizEntry &p = e.Poliz[i];
        poliz.Cells.AddInt(static_cast<long long>(i + 1));
        poliz.Cells.Refer(p.Text);
        AddKnown(poliz.Cells, p.Token, 1);
    }
    WriteCsvTable(out, poliz, first);
}

} // namespace

// Each table's first heading names it, so a reader can tell them apart.
void WriteCsv(std::string &out, const TReportEntry &e, bool &first, TEntryParts parts)
{
    if (parts.Compact)
        WriteCsvOutcome(out, e, first);
    else
        WriteCsvHead(out, e, first);
    for (const TTable &t : Tables(e, parts, "Шаг трансляции", "Шаг вычисления"))
        WriteCsvTable(out, t, first);
}

} // namespace report
