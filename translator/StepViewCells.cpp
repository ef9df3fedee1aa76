// The step view's tables: their headings and tips, and each cell through
// the column schema the reports read.

#include "StepView.h"

#include "Messages.h"
#include "SysUtils.h"

#include <optional>
#include <string>
#include <vector>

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
    AppendCell(text, row, column, TValueJoin::Brackets, stack, [](double value) { return FloatToStr(value); });
    return text;
}

std::vector<TStepColumn> TStepView::Columns(TPracticePhase phase)
{
    std::vector<TStepColumn> columns;
    if (phase == TPracticePhase::Translation) {
        for (const std::string_view heading : TranslationHeadings)
            columns.push_back({std::string(heading), {}});
        auto tip = [&columns](TTranslationColumn column) -> std::string & {
            return columns[static_cast<std::size_t>(column)].Tip;
        };
        tip(TTranslationColumn::Rule) = "Что решило шаг: приоритеты сравниваются с операцией на вершине стека";
        tip(TTranslationColumn::Stack) = "Стек операций после шага, от дна к вершине";
        tip(TTranslationColumn::Poliz) = "Полиз после шага";
        columns[static_cast<std::size_t>(TTranslationColumn::Action)].Fit = TColumnFit::Spare;
        columns[static_cast<std::size_t>(TTranslationColumn::Rule)].Fit = TColumnFit::Spare;
        columns[static_cast<std::size_t>(TTranslationColumn::Remark)].Fit = TColumnFit::Remark;
        return columns;
    }
    for (const std::string_view heading : EvaluationHeadings)
        columns.push_back({std::string(heading), {}});
    auto tip = [&columns](TEvaluationColumn column) -> std::string & {
        return columns[static_cast<std::size_t>(column)].Tip;
    };
    tip(TEvaluationColumn::Stack) = "Стек значений после шага, от дна к вершине";
    tip(TEvaluationColumn::Exact) = "Результат операции над двумя значениями одинарной точности, вычисленный в двойной";
    tip(TEvaluationColumn::Stored) = "Значение после округления до одинарной точности; цветом отмечено, где оно "
                                     "отличается от точного";
    tip(TEvaluationColumn::Rounded) = "«да», где значение в одинарной точности отличается от точного";
    tip(TEvaluationColumn::Bits) = "32 бита значения, положенного в стек, в одинарной точности: шестнадцатеричными цифрами";
    columns[static_cast<std::size_t>(TEvaluationColumn::Action)].Fit = TColumnFit::Spare;
    columns[static_cast<std::size_t>(TEvaluationColumn::Stack)].Fit = TColumnFit::Spare;
    columns[static_cast<std::size_t>(TEvaluationColumn::Remark)].Fit = TColumnFit::Remark;
    return columns;
}

std::string TStepView::Cell(TPracticePhase phase, int row, int column) const
{
    const auto r = static_cast<std::size_t>(row);
    if (row < 0 || row >= Rows(phase) || column < 0)
        return {};
    // In practice a row's fault, where the evaluation will stop, waits for the evaluation's answers.
    if (phase == TPracticePhase::Translation && column == static_cast<int>(TTranslationColumn::Remark) &&
        !State.Translation[r].Fault.empty() && !EvaluationOpen())
        return Messages::ElidedQuotes(std::string(State.Translation[r].Note));
    if (phase == TPracticePhase::Translation)
        return column < static_cast<int>(TranslationHeadings.size())
                   ? TranslationCell(State.Translation[r], static_cast<TTranslationColumn>(column), State.Poliz,
                                     OperationStacks[r])
                   : std::string();
    return column < static_cast<int>(EvaluationHeadings.size())
               ? EvaluationCell(State.Evaluation[r], static_cast<TEvaluationColumn>(column), ValueStacks[r])
               : std::string();
}

std::string TStepView::CellTip(TPracticePhase phase, int row, int column) const
{
    if (row < 0 || row >= Rows(phase))
        return {};
    const auto r = static_cast<std::size_t>(row);
    if (phase == TPracticePhase::Translation) {
        const auto c = static_cast<TTranslationColumn>(column);
        if (c == TTranslationColumn::Token && State.Translation[r].Token < 0)
            return "конец выражения";
        if (c == TTranslationColumn::Stack && OperationStacks[r].empty())
            return "стек пуст";
        return Cell(phase, row, column);
    }
    const TEvaluationRow &step = State.Evaluation[r];
    const auto c = static_cast<TEvaluationColumn>(column);
    const bool valueColumn =
        c == TEvaluationColumn::Exact || c == TEvaluationColumn::Stored || c == TEvaluationColumn::Rounded;
    const std::optional<float> pushed = step.Pushed();
    const auto bits = [&pushed] { return FloatToStr(*pushed) + " в одинарной точности: " + FloatBits(*pushed); };
    if (step.IsError)
        return step.Error;
    if (valueColumn && step.Rounded())
        return "Округлено до одинарной точности: " + FloatToStr(step.Exact) + " → " + FloatToStr(step.Stored);
    if (valueColumn && step.IsOperation)
        return "Одинарная точность хранит результат без потерь";
    if (c == TEvaluationColumn::Stack && ValueStacks[r].empty())
        return "стек пуст";
    if (pushed && c == TEvaluationColumn::Bits)
        return bits();
    // A cell too narrow for a long name is elided: the tip holds it whole.
    std::string whole = Cell(phase, row, column);
    if (pushed && c == TEvaluationColumn::Action)
        whole += "\n" + bits();
    return whole;
}
