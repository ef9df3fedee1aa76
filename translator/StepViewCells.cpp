// The step view's tables: their headings and tips, and each cell through
// the column schema the reports read.

#include "StepView.h"

#include "Messages.h"
#include "SysUtils.h"

#include <span>
#include <string>
#include <vector>

// Turns the recorded steps into table text. A cell request goes through Cell, which checks the row
// and column, replays the stack when its column is the one asked for, and hands the recorded row
// to the static function of its phase, where AppendCell writes the text. CellTip picks a special
// explanation first and otherwise falls back on Cell, so both read the same entry in State. Column
// numbers are the enumerators' values and also index the headings, so the two orders must agree.
std::string TStepView::TranslationCell(const TTranslationRow &row, TTranslationColumn column,
                                       const std::vector<TReportPolizEntry> &poliz,
                                       const std::vector<std::string> &stack)
{
    std::string text;
    AppendCell(text, row, column, poliz, stack);
    return text;
}

std::string TStepView::EvaluationCell(const TEvaluationRow &row, TEvaluationColumn column,
                                      const std::vector<float> &stack)
{
    std::string text;
    // FloatToStr is handed in as the number writer, so values in cells read the same as those
    // CellTip writes.
    AppendCell(text, row, column, TValueJoin::Brackets, stack, FloatToStr);
    return text;
}

std::vector<TStepColumn> TStepView::Columns(TPracticePhase phase)
{
    const bool translation = phase == TPracticePhase::Translation;
    std::vector<TStepColumn> columns;
    // Spans give both branches of the conditional one type even if the heading arrays differ in
    // length. Every column starts with no tip and the Content fit; the lines below change only the
    // exceptions.
    for (const std::string_view heading : translation ? std::span<const std::string_view>(TranslationHeadings)
                                                      : std::span<const std::string_view>(EvaluationHeadings))
        columns.push_back({std::string(heading), {}});
    // The reference points into the vector, so all columns must be pushed before this is used. The
    // index is unchecked: each enumerator needs its heading.
    const auto column = [&columns](auto which) -> TStepColumn & { return columns[static_cast<std::size_t>(which)]; };
    if (translation) {
        column(TTranslationColumn::Rule).Tip = "Что решило шаг: приоритеты сравниваются с операцией на вершине стека";
        column(TTranslationColumn::Stack).Tip = "Стек операций после шага, от дна к вершине";
        column(TTranslationColumn::Poliz).Tip = "Полиз после шага";
        column(TTranslationColumn::Action).Fit = TColumnFit::Spare;
        column(TTranslationColumn::Rule).Fit = TColumnFit::Spare;
        column(TTranslationColumn::Remark).Fit = TColumnFit::Remark;
        // Leaving here matters: the evaluation's enumerators below would index the translation's
        // columns.
        return columns;
    }
    column(TEvaluationColumn::Stack).Tip = "Стек значений после шага, от дна к вершине";
    column(TEvaluationColumn::Exact).Tip =
        "Результат операции над двумя значениями одинарной точности, вычисленный в двойной";
    column(TEvaluationColumn::Stored).Tip = "Значение после округления до одинарной точности; цветом отмечено, где "
                                            "оно отличается от точного";
    column(TEvaluationColumn::Rounded).Tip = "«да», где значение в одинарной точности отличается от точного";
    column(TEvaluationColumn::Bits).Tip =
        "32 бита значения, положенного в стек, в одинарной точности: шестнадцатеричными цифрами";
    column(TEvaluationColumn::Action).Fit = TColumnFit::Spare;
    column(TEvaluationColumn::Stack).Fit = TColumnFit::Spare;
    column(TEvaluationColumn::Remark).Fit = TColumnFit::Remark;
    return columns;
}

std::string TStepView::Cell(TPracticePhase phase, int row, int column) const
{
    // A row of -1 wraps to a huge index here, which is harmless because the check below returns
    // before r is used.
    const auto r = static_cast<std::size_t>(row);
    if (row < 0 || row >= Rows(phase) || column < 0)
        return {};
    if (phase == TPracticePhase::Translation) {
        if (column >= static_cast<int>(TranslationHeadings.size()))
            return {};
        const TTranslationRow &step = State.Translation[r];
        // In practice a row's fault, where the evaluation will stop, waits for the evaluation's answers.
        if (column == static_cast<int>(TTranslationColumn::Remark) && !step.Fault.empty() && !EvaluationOpen())
            return Messages::ElidedQuotes(std::string(step.Note));
        // Only the stack's own column replays it: a table asks for every cell at each paint.
        const auto c = static_cast<TTranslationColumn>(column);
        return TranslationCell(step, c, State.Poliz,
                               c == TTranslationColumn::Stack ? OperationStackAfter(State.Translation, r)
                                                              : std::vector<std::string>());
    }
    if (column >= static_cast<int>(EvaluationHeadings.size()))
        return {};
    const auto c = static_cast<TEvaluationColumn>(column);
    // Columns other than Stack get an empty vector, so AppendCell may rely on the stack for that
    // column alone.
    return EvaluationCell(State.Evaluation[r], c,
                          c == TEvaluationColumn::Stack ? ValueStackAfter(State.Evaluation, r) : std::vector<float>());
}

std::string TStepView::CellTip(TPracticePhase phase, int row, int column) const
{
    // Only the row is checked here; a column out of range matches no special case and is left to
    // Cell, which returns empty text.
    if (row < 0 || row >= Rows(phase))
        return {};
    const auto r = static_cast<std::size_t>(row);
    if (phase == TPracticePhase::Translation) {
        const auto c = static_cast<TTranslationColumn>(column);
        if (c == TTranslationColumn::Token && State.Translation[r].Token < 0)
            return "конец выражения";
        if (c == TTranslationColumn::Stack && OperationStackAfter(State.Translation, r).empty())
            return "стек пуст";
        // Going through Cell also keeps a fault withheld during practice out of the tip.
        return Cell(phase, row, column);
    }
    const TEvaluationRow &step = State.Evaluation[r];
    const auto c = static_cast<TEvaluationColumn>(column);
    const bool valueColumn =
        c == TEvaluationColumn::Exact || c == TEvaluationColumn::Stored || c == TEvaluationColumn::Rounded;
    // Must come before the value cases: a failed row explains its error in every column, and its
    // Stored is not read.
    if (step.IsError)
        return step.Error;
    // Any other row pushed what it stored.
    const auto bits = [&step] { return FloatToStr(step.Stored) + " в одинарной точности: " + FloatBits(step.Stored); };
    // For 8/5 the exact 1.6 and the stored 1.60000002384186 differ, so all three value columns
    // show both numbers.
    if (valueColumn && step.Rounded())
        return "Округлено до одинарной точности: " + FloatToStr(step.Exact) + " → " + FloatToStr(step.Stored);
    // Reached only when nothing was rounded, as with 8/4 = 2. A row that is no operation passes on
    // to its plain cell text.
    if (valueColumn && step.IsOperation)
        return "Одинарная точность хранит результат без потерь";
    if (c == TEvaluationColumn::Stack && ValueStackAfter(State.Evaluation, r).empty())
        return "стек пуст";
    if (c == TEvaluationColumn::Bits)
        return bits();
    // A cell too narrow for a long name is elided: the tip holds it whole.
    std::string whole = Cell(phase, row, column);
    // The action's tip gains a second line with the stored value and its bits.
    if (c == TEvaluationColumn::Action)
        whole += "\n" + bits();
    return whole;
}
