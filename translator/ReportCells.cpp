#include "ReportCells.h"

#include "Messages.h"
#include "StepColumns.h"

namespace report {

std::string FramedTokens(const TReportEntry &e)
{
    std::string out;
    for (const TReportToken &t : e.Tokens) {
        out += " |";
        out += t.Text;
        out += "| ";
    }
    return out;
}

std::string_view StatusLabel(const TReportEntry &e)
{
    switch (e.Status) {
    case TReportStatus::Built: return "Значение";
    case TReportStatus::Value: return "Значение";
    case TReportStatus::Refused: return "Построение отклонено";
    case TReportStatus::Failed: return "Ошибка вычисления";
    }
    return {};
}

std::string StatusText(const TReportEntry &e, TNumberTexts &numbers)
{
    std::string out;
    switch (e.Status) {
    case TReportStatus::Built: out = "не вычислено"; break;
    case TReportStatus::Value: out = numbers(e.Value); break;
    case TReportStatus::Refused: out = e.Error; break;
    case TReportStatus::Failed:
        out = e.Error;
        if (e.ErrorEntry >= 0 && e.ErrorEntry < static_cast<int>(e.Poliz.size())) {
            out += " (элемент Полиза ";
            AppendInt(out, e.ErrorEntry + 1);
            out += ": ";
            out += e.Poliz[e.ErrorEntry].Text;
            out += ')';
        }
        break;
    }
    return out;
}

std::vector<TSummaryLine> Summary(const TReportEntry &e, TNumberTexts &numbers)
{
    std::vector<TSummaryLine> lines;
    lines.reserve(5);
    lines.push_back({"Выражение", e.Expression});
    lines.push_back({"Массив", FramedTokens(e)});
    lines.push_back({"Полиз", PolizText(e)});
    lines.push_back({StatusLabel(e), StatusText(e, numbers), TSummaryLine::Outcome});
    if (const std::string_view note = OperandsNote(e); !note.empty())
        lines.push_back({"Примечание", std::string(note), TSummaryLine::Note});
    return lines;
}

TTable OperationTable(const TReportEntry &e)
{
    TTable t("Таблица операций", {"Операция", "Приоритет"}, e.Operations.size());
    for (const auto &[name, priority] : e.Operations) {
        t.Cells.Add(name);
        t.Cells.AddInt(priority);
    }
    return t;
}

TTable OperandTable(const TReportEntry &e, TNumberTexts &numbers)
{
    TTable t("Таблица операндов", {"Операнд", "Значение"}, e.Operands.size());
    for (const auto &[name, value] : e.Operands) {
        t.Cells.Add(name);
        t.Cells.Add(numbers(value));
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

TTable TranslationTable(const TReportEntry &e, std::string_view numberHeading)
{
    return TTable("Трансляция", StepHeadings(TranslationHeadings, numberHeading), e.Translation.size(),
                  [&e](std::size_t row, TCells &cells) {
                      const TTranslationRow &r = e.Translation[row];
                      for (std::size_t c = 0; c < TranslationHeadings.size(); ++c) {
                          AppendCell(cells.Text, r, static_cast<TTranslationColumn>(c), e.Poliz);
                          cells.End();
                      }
                      return "";
                  });
}

TTable EvaluationTable(const TReportEntry &e, TNumberTexts &numbers, std::string_view numberHeading)
{
    return TTable("Вычисление", StepHeadings(EvaluationHeadings, numberHeading), e.Evaluation.size(),
                  [&e, &numbers](std::size_t row, TCells &cells) {
                      const TEvaluationRow &r = e.Evaluation[row];
                      for (std::size_t c = 0; c < EvaluationHeadings.size(); ++c) {
                          AppendCell(cells.Text, r, static_cast<TEvaluationColumn>(c), TValueJoin::Blanks, numbers);
                          cells.End();
                      }
                      return r.IsError ? "error" : r.Rounded() ? "rounded" : "";
                  });
}

namespace {

thread_local TSpill *Spilling = nullptr;

// Large enough that an ordinary entry is written at once, as before.
constexpr std::size_t SpillBound = 1 << 20;

} // namespace

TSpill::TSpill(std::string &text, std::ostream &out) : Text(text), Out(out), Outer(Spilling) { Spilling = this; }

TSpill::~TSpill() { Spilling = Outer; }

void TSpill::Now()
{
    if (!Spilling || Spilling->Text.size() < SpillBound)
        return;
    std::string &text = Spilling->Text;
    Spilling->Out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
    if (text.capacity() > 4 * SpillBound) // a huge cell's room, kept to no purpose
        text.shrink_to_fit();
}

std::array<TTable, 4> Tables(const TReportEntry &e, TNumberTexts &numbers, std::string_view translationNumber,
                             std::string_view evaluationNumber)
{
    return {OperationTable(e), OperandTable(e, numbers), TranslationTable(e, translationNumber),
            EvaluationTable(e, numbers, evaluationNumber)};
}

} // namespace report
