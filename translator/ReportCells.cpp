/*
 * Turns one report entry into labelled summary lines and text tables, which the format writers
 * then lay out. The operation and operand tables are filled at once, while the step tables carry a
 * closure that makes a row when it is read, replaying the stack for that row. Summary lines are
 * likewise made on reading, one at a time. Much of the text is referred to in the entry instead of
 * copied, so the entry must outlive the summary and the tables, and a view of a made line or row
 * holds until another is read.
 */
#include "ReportCells.h"

#include "Messages.h"
#include "Operations.h"
#include "ReportWriters.h"
#include "StepColumns.h"

#include <algorithm>

namespace report {

using namespace std::string_view_literals;

// An entry not evaluated yet shares the label of an evaluated one; StatusText tells them apart
// with «не вычислено» in place of a number.
std::string_view StatusLabel(const TReportEntry &e)
{
    switch (e.Status) {
    case TReportStatus::Built: case TReportStatus::Value: return "Значение";
    case TReportStatus::Refused: return "Построение отклонено";
    case TReportStatus::Failed: return "Ошибка вычисления";
    }
    return {};
}

std::string StatusText(const TReportEntry &e)
{
    std::string out;
    switch (e.Status) {
    case TReportStatus::Built: out = "не вычислено"; break;
    case TReportStatus::Value: out = NumberText(e.Value); break;
    case TReportStatus::Refused: out = e.Error; break;
    case TReportStatus::Failed:
        // Beside the label «Ошибка вычисления»: the fault, without a second «Ошибка».
        out = Messages::FaultOf(e.Error);
        // ErrorEntry is -1 when no entry is to blame, and the upper bound keeps the index inside
        // Poliz. The number shown counts from one: ErrorEntry 2 at a «/» adds « (элемент Полиза 3:
        // «/»)».
        if (e.ErrorEntry >= 0 && e.ErrorEntry < static_cast<int>(e.Poliz.size())) {
            out += " (элемент Полиза "sv;
            AppendInt(out, e.ErrorEntry + 1);
            out += ": «"sv;
            out += e.Poliz[e.ErrorEntry].Text;
            out += "»)"sv;
        }
        break;
    }
    return out;
}

// Count adds the two conditions as 0 or 1 to the four fixed lines, so an entry with both notes has
// 6. It reads Utf8 and OperandsNoted, which must therefore stay declared before it in the class.
TSummary::TSummary(const TReportEntry &e)
    : E(e), Utf8(Utf8Note(e)), OperandsNoted(!OperandsNote(e).empty()),
      Count(4 + OperandsNoted + !Utf8.empty())
{
}

std::string_view TSummary::Label(std::size_t i) const
{
    switch (i) {
    case 0: return "Выражение";
    case 1: return "Массив";
    case 2: return "Полиз";
    case 3: return StatusLabel(E);
    default: return "Примечание";
    }
}

// Gives a reference to the one shared Line, which a call with another index overwrites; a repeated
// index costs nothing.
const TSummaryLine &TSummary::operator[](std::size_t i) const
{
    if (i == Made)
        return Line;
    Line.Label = Label(i);
    Line.Is = i < 3 ? TSummaryLine::Code : i == 3 ? TSummaryLine::Outcome : TSummaryLine::Note;
    Line.Made.clear();
    Line.Made.shrink_to_fit(); // the line before may have been huge
    switch (i) {
    case 0: Line.Text = E.Expression; break;
    // The inner assignment yields Line.Made itself, so Text views the string kept in Line and not
    // the temporary that the call returned.
    case 1: Line.Text = Line.Made = FramedTokens(E); break;
    case 2: Line.Text = Line.Made = SpacedPolizText(E); break;
    case 3: Line.Text = Line.Made = StatusText(E); break;
    default: Line.Text = i == 4 && OperandsNoted ? OperandsNote(E) : std::string_view(Utf8); break;
    }
    Made = i;
    return Line;
}

// Built at the first call and kept for the rest of the run, so the reference may be held.
const std::vector<std::pair<std::string, int>> &LanguageOperations()
{
    static const std::vector<std::pair<std::string, int>> operations = [] {
        std::vector<std::pair<std::string, int>> ops;
        for (const TOperation &op : Operations)
            ops.emplace_back(std::string(1, op.Sign), op.Priority);
        return ops;
    }();
    return operations;
}

// Names are copied into the cells, so this table does not depend on the vector it was given. Each
// pass must add as many cells as there are headings, since Rows() divides the cell count by the
// heading count.
TTable OperationTable(const std::vector<std::pair<std::string, int>> &operations)
{
    TTable t("Таблица операций", {"Операция", "Приоритет"}, operations.size());
    for (const auto &[name, priority] : operations) {
        t.Cells.Add(name);
        t.Cells.AddInt(priority);
    }
    return t;
}

TTable OperandTable(const TReportEntry &e)
{
    TTable t("Таблица операндов", {"Операнд", "Значение"}, e.Operands.size());
    for (const auto &[name, value] : e.Operands) {
        // The name stays in the entry, but the number is copied at once, because NumberText's
        // string holds only until its next call.
        t.Cells.Refer(name);
        t.Cells.AddNumber(NumberText(value));
    }
    return t;
}

namespace {

// The step tables' headings but the first, which CSV gives a table's name.
template <std::size_t N>
std::vector<std::string_view> StepHeadings(const std::array<std::string_view, N> &headings,
                                           std::string_view numberHeading)
{
    std::vector<std::string_view> header(headings.begin(), headings.end());
    header[0] = numberHeading;
    return header;
}

} // namespace

// The closure keeps a reference to the entry and owns the stack replay; it is mutable so that
// After can move the replay on as rows are read.
TTable TranslationTable(const TReportEntry &e, std::string_view numberHeading)
{
    return TTable("Трансляция", StepHeadings(TranslationHeadings, numberHeading), e.Translation.size(),
                  [&e, stacks = TOperationStackReplay(e.Translation)](std::size_t row, TCells &cells) mutable {
                      const TTranslationRow &r = e.Translation[row];
                      const std::vector<std::string> &stack = stacks.After(row);
                      for (std::size_t c = 0; c < TranslationHeadings.size(); ++c) {
                          const auto column = static_cast<TTranslationColumn>(c);
                          // The texts of the entry as they stand, not copied.
                          if (column == TTranslationColumn::Token) {
                              cells.Refer(r.TokenText);
                          } else if (column == TTranslationColumn::Poliz && r.PolizCount == 1 && !e.Poliz.empty()) {
                              // With a count of one, the POLIZ at this step is its first entry
                              // alone, so that text can be referred to; longer ones have to be
                              // joined by AppendCell.
                              cells.Refer(e.Poliz.front().Text);
                          } else {
                              AppendCell(cells.Text, r, column, e.Poliz, stack);
                              // AppendCell writes straight into the shared text, and End closes
                              // the cell there. Without it the text would run into the next cell
                              // and the later columns would shift.
                              cells.End(column == TTranslationColumn::Number);
                          }
                      }
                      return "";
                  });
}

// Works as TranslationTable does, with a stack of values, and also gives each row a class for
// HTML.
TTable EvaluationTable(const TReportEntry &e, std::string_view numberHeading)
{
    return TTable("Вычисление", StepHeadings(EvaluationHeadings, numberHeading), e.Evaluation.size(),
                  [&e, stacks = TValueStackReplay(e.Evaluation)](std::size_t row, TCells &cells) mutable {
                      const TEvaluationRow &r = e.Evaluation[row];
                      const std::vector<float> &stack = stacks.After(row);
                      // The row's cells in one string: room for an action naming a huge
                      // entry and all that follows it, lest the name be moved as it grows.
                      cells.Text.reserve(r.EntryText.size() + 512);
                      for (std::size_t c = 0; c < EvaluationHeadings.size(); ++c) {
                          const auto column = static_cast<TEvaluationColumn>(c);
                          if (column == TEvaluationColumn::Entry) {
                              cells.Refer(r.EntryText);
                              continue;
                          }
                          AppendCell(cells.Text, r, column, TValueJoin::Blanks, stack, NumberText);
                          // A stack of several values is a list, not one number.
                          cells.End(column == TEvaluationColumn::Number || column == TEvaluationColumn::Exact ||
                                    column == TEvaluationColumn::Stored ||
                                    (column == TEvaluationColumn::Stack && stack.size() == 1));
                      }
                      // An error outranks rounding: a row that is both gets the class "error".
                      return r.IsError ? "error" : r.Rounded() ? "rounded" : "";
                  });
}

// Compares signs and priorities in order, so the same operations listed differently count as
// another table. TReportWriter::Add leaves the table out of an entry when this is true.
bool HoldsLanguageOperations(const TReportEntry &e) { return e.Operations == LanguageOperations(); }

void WriteOperations(std::string &out, TReportFormat format)
{
    const TTable t = OperationTable(LanguageOperations());
    switch (format) {
    case TReportFormat::Text: WriteTextTable(out, t); break;
    case TReportFormat::Markdown: WriteMdTable(out, t); break;
    case TReportFormat::Html: WriteHtmlTable(out, t); break;
    case TReportFormat::Csv: {
        // This table opens the CSV document, so it is written as the first; in the full layout Add
        // then passes false even for entry 1.
        bool first = true;
        WriteCsvTable(out, t, first);
        break;
    }
    case TReportFormat::Json: break;
    }
}

// Gives two tables in the compact layout, otherwise three, or four when the entry's own operations
// are to be shown. The step tables read the entry again whenever a row is made, so it must stay
// alive and unchanged while the result is in use.
std::vector<TTable> Tables(const TReportEntry &e, TEntryParts parts, std::string_view translationNumber,
                           std::string_view evaluationNumber)
{
    std::vector<TTable> tables;
    if (!parts.Compact && parts.Operations)
        tables.push_back(OperationTable(e.Operations));
    if (!parts.Compact)
        tables.push_back(OperandTable(e));
    tables.push_back(TranslationTable(e, translationNumber));
    tables.push_back(EvaluationTable(e, evaluationNumber));
    return tables;
}

} // namespace report
