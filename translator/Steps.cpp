#include "Steps.h"

#include "StepColumns.h"
#include "SysUtils.h"

#include <bit>
#include <cstdio>

namespace {

std::vector<std::string> OperationStack(const TArith &arith)
{
    std::vector<std::string> names;
    names.reserve(arith.OpStack.Count);
    for (int i = 0; i < arith.OpStack.Count; ++i)
        names.push_back(arith.OpStack.Items[i].Name.str());
    return names;
}

std::string Priority(std::string_view name, int priority)
{
    return std::string(name) + " (" + std::to_string(priority) + ")";
}

// A negative right operand in brackets, so that «3 - (-1)» does not read as «3 - -1».
std::string Operand(float value, bool right)
{
    const std::string text = FloatToStr(value);
    return right && value < 0 ? "(" + text + ")" : text;
}

} // namespace

std::string FloatBits(float value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)));
    return text;
}

std::string EvaluationAction(const TEvaluationRow &row)
{
    std::string out;
    AppendAction(out, row, [](float value) { return FloatToStr(value); });
    return out;
}

void TStepRecorder::SplitStarted(const TArith &arith) { BuildStarted(arith); }

void TStepRecorder::BuildStarted(const TArith &)
{
    Translation.clear();
    Evaluation.clear();
    Operands.clear();
}

void TStepRecorder::BuildStep(const TArith &arith, TBuildAction action, int token, int stackPriority, int priority)
{
    TTranslationRow row;
    row.Number = static_cast<int>(Translation.size()) + 1;
    row.Token = action == TBuildAction::Drain ? -1 : token;
    if (row.Token >= 0)
        row.TokenText = arith.Tokens[row.Token];
    row.Stack = OperationStack(arith);
    row.PolizCount = arith.PolizCount;
    // The entry just appended, for the actions that append one.
    const std::string moved = arith.PolizCount > 0 ? arith.Poliz[arith.PolizCount - 1].str() : std::string();
    auto appended = [&] { row.PolizEntry = arith.PolizCount - 1; };

    switch (action) {
    case TBuildAction::Operand:
        appended();
        row.Action = "операнд → в Полиз";
        row.Rule = "операнды идут в Полиз сразу";
        break;
    case TBuildAction::OpenBracket:
        row.Action = "( → в стек";
        row.Rule = "( всегда идёт в стек";
        break;
    case TBuildAction::PushOperation: {
        const std::string op = row.TokenText.str(); // an operation sign
        row.Action = "операция " + op + " → в стек";
        if (arith.OpStack.Count < 2) {
            row.Rule = "стек пуст: " + op + " в стек";
        } else if (const std::string_view below = arith.OpStack.Items[arith.OpStack.Count - 2].Name; below == "(") {
            row.Rule = "на вершине стека (: " + op + " в стек";
        } else {
            row.Rule = "в стеке " + Priority(below, stackPriority) + " ниже " + Priority(op, priority) + ": " + op +
                       " в стек";
        }
        break;
    }
    case TBuildAction::PopOperation:
        appended();
        row.Action = "из стека в Полиз: " + moved;
        row.Rule = "в стеке " + Priority(moved, stackPriority) + " не ниже " + Priority(row.TokenText, priority) +
                   ": " + moved + " в Полиз";
        break;
    case TBuildAction::PopToBracket:
        appended();
        row.Action = ") : из стека в Полиз до (";
        row.Rule = "в стеке " + moved + ", не (: " + moved + " в Полиз";
        break;
    case TBuildAction::DropBracket:
        row.Action = ") : ( снята со стека";
        row.Rule = "в стеке (: пара скобок закрыта";
        break;
    case TBuildAction::StrayBracket:
        appended();
        row.Action = "непарная ) → в Полиз";
        row.Rule = "стек пуст, ( нет: ) в Полиз";
        break;
    case TBuildAction::Drain:
        appended();
        row.Action = "конец: стек → в Полиз";
        row.Rule = moved == "(" ? "конец выражения: непарная ( в Полиз"
                                : "конец выражения: " + moved + " из стека в Полиз";
        break;
    }
    Translation.push_back(std::move(row));
}

void TStepRecorder::BuildFinished(const TArith &, bool refused)
{
    // The rows would show a POLIZ the translator no longer holds.
    if (refused)
        Translation.clear();
}

void TStepRecorder::EvaluationStarted(const TArith &arith)
{
    Evaluation.clear();
    Operands.clear();
    for (int i = 0; i < arith.OperandTable.Count; ++i)
        Operands.emplace_back(arith.OperandTable.Items[i].Name, arith.OperandTable.Items[i].Value);
}

TEvaluationRow &TStepRecorder::AddEvaluationRow(const TArith &arith, int entry)
{
    TEvaluationRow &row = Evaluation.emplace_back();
    row.Number = static_cast<int>(Evaluation.size());
    row.Entry = entry;
    if (entry >= 0)
        row.EntryText = arith.Poliz[entry];
    row.Stack.reserve(arith.ValueStack.Count);
    for (int i = 0; i < arith.ValueStack.Count; ++i)
        row.Stack.push_back(arith.ValueStack.Items[i].Value);
    return row;
}

void TStepRecorder::OperandPushed(const TArith &arith, int entry)
{
    AddEvaluationRow(arith, entry);
}

void TStepRecorder::OperationDone(const TArith &arith, int entry, float left, float right, double exact, float stored)
{
    TEvaluationRow &row = AddEvaluationRow(arith, entry);
    row.Action = Operand(left, false) + " " + row.EntryText.str() + " " + Operand(right, true) + " = " + FloatToStr(stored);
    row.IsOperation = true;
    row.Exact = exact;
    row.Stored = stored;
}

void TStepRecorder::EvaluationFailed(const TArith &arith)
{
    TEvaluationRow &row = AddEvaluationRow(arith, arith.ErrorEntry);
    row.Action = arith.Error;
    row.IsError = true;
}
