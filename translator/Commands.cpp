#include "Commands.h"

#include "Report.h"
#include "SysUtils.h"

#include <algorithm>
#include <bit>
#include <cstdint>

TCommands::TCommands(TArith &arith, bool record) : Arith(arith), Previous(arith.Observer)
{
    if (record)
        Arith.Observer = &Recorder;
}

TCommands::~TCommands()
{
    if (Arith.Observer == &Recorder)
        Arith.Observer = Previous;
}

TBuildOutcome TCommands::Build(const std::string &expression)
{
    EvaluatedSinceBuild = false;
    Arith.SetExpression(expression);
    Arith.FillOpTable();
    Arith.SplitTokens();
    if (Arith.Error.empty()) {
        Arith.BuildPoliz();
    } else {
        // A refused analysis leaves no tokens: the build makes an empty
        // POLIZ of them, and the analysis's reason stands.
        std::string refusal = std::move(Arith.Error);
        Arith.BuildPoliz();
        Arith.Error = std::move(refusal);
    }

    return {Arith.Error.empty(), TVariables(&Arith)};
}

namespace {

TValueOutcome Target(const TArith &arith, std::string_view name, int &index)
{
    index = arith.OperandTable.IndexOf(name);
    if (index < 0)
        return TValueOutcome::NotInTable;
    if (arith.IsNumber(arith.OperandTable.Items[index].Name))
        return TValueOutcome::Literal;
    return TValueOutcome::Given;
}

} // namespace

TValueOutcome TCommands::SetValue(std::string_view name, float value)
{
    int index = -1;
    const TValueOutcome outcome = Target(Arith, name, index);
    if (outcome == TValueOutcome::Given)
        Arith.OperandTable.Items[index].SetValue(value);
    return outcome;
}

TValueOutcome TCommands::SetValueText(std::string_view name, const std::string &text)
{
    int index = -1;
    const TValueOutcome outcome = Target(Arith, name, index);
    if (outcome == TValueOutcome::Given)
        Arith.OperandTable.Items[index].SetValue(static_cast<float>(StrToFloat(text)));
    return outcome;
}

void TCommands::Reset() { Arith.OperandTable.Clear(); }

bool TCommands::Evaluate()
{
    EvaluatedSinceBuild = true;
    Arith.Evaluate();
    return Arith.Error.empty();
}

namespace {

bool SameOperands(const std::vector<std::pair<std::string, float>> &a,
                  const std::vector<std::pair<std::string, float>> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        return x.first == y.first && std::bit_cast<std::uint32_t>(x.second) == std::bit_cast<std::uint32_t>(y.second);
    });
}

} // namespace

TReportEntry TCommands::Report() const { return Entry(Recorder.Translation, Recorder.Evaluation); }

TReportEntry TCommands::TakeReport()
{
    TReportEntry entry = Entry(std::move(Recorder.Translation), std::move(Recorder.Evaluation));
    Recorder.Translation.clear();
    Recorder.Evaluation.clear();
    return entry;
}

TReportEntry TCommands::Entry(std::vector<TTranslationRow> translation, std::vector<TEvaluationRow> evaluation) const
{
    TReportEntry entry = MakeReportEntry(Arith, EvaluatedSinceBuild, std::move(translation), std::move(evaluation));
    // The steps show the values the evaluation read: the report shows the table it read.
    if (EvaluatedSinceBuild && Arith.Observer == &Recorder) {
        entry.OperandsChanged = !SameOperands(entry.Operands, Recorder.Operands);
        entry.Operands = Recorder.Operands;
    }
    return entry;
}
