#include "StepRecorder.h"

#include "Messages.h"
#include "Operations.h"
#include "StepColumns.h"
#include "SysUtils.h"

#include <algorithm>

namespace {

enum class TTokenKind { None, Operand, Operation, Open, Close };

TTokenKind KindOf(const TArith &arith, int token)
{
    if (token < 0 || token >= arith.TokenCount)
        return TTokenKind::None;
    const std::string_view t = arith.Tokens[token];
    if (t == "(")
        return TTokenKind::Open;
    if (t == ")")
        return TTokenKind::Close;
    return arith.OpTable.IndexOf(t) >= 0 ? TTokenKind::Operation : TTokenKind::Operand;
}

// The first fault the evaluation will meet in the POLIZ built, read from its
// entries alone, as Evaluate reads them: the entry it stops at (the count
// for a surplus, which it finds at the end), or -1 when it will meet none.
int FirstFaultEntry(const TArith &arith)
{
    int depth = 0;
    for (int e = 0; e < arith.PolizCount; ++e) {
        const std::string_view entry = arith.Poliz[e];
        if (IsBracket(entry))
            return e;
        if (!IsOperation(entry))
            ++depth;
        else if (depth < 2)
            return e;
        else
            --depth;
    }
    return depth > 1 ? arith.PolizCount : -1;
}

// The token where the fault came in, and what it is.
std::pair<int, std::string> FaultToken(const TArith &arith, int entry)
{
    if (entry < arith.PolizCount && IsBracket(arith.Poliz[entry]))
        return {-1, arith.Poliz[entry] == ")" ? "непарная «)» остаётся в Полизе: на ней вычисление остановится"
                                             : "непарная «(» уходит в Полиз: на ней вычисление остановится"};
    const bool surplus = entry == arith.PolizCount;
    for (int t = 0; t < arith.TokenCount; ++t) {
        const TTokenKind kind = KindOf(arith, t), before = KindOf(arith, t - 1), after = KindOf(arith, t + 1);
        if (surplus && (kind == TTokenKind::Operand || kind == TTokenKind::Open) &&
            (before == TTokenKind::Operand || before == TTokenKind::Close))
            // The row shows the token: a huge name is not said again.
            return {t, std::string(kind == TTokenKind::Operand ? "операнд" : "скобка «(»") +
                           " сразу после операнда: один операнд останется лишним, вычисление остановится в конце"};
        if (!surplus && kind == TTokenKind::Operation) {
            const std::string token = Messages::Quoted(arith.Tokens[t]); // an operation's sign
            if (before == TTokenKind::None || before == TTokenKind::Open || before == TTokenKind::Operation)
                return {t, "у операции " + token + " нет левого операнда: вычисление остановится"};
            if (after == TTokenKind::None || after == TTokenKind::Close || after == TTokenKind::Operation)
                return {t, "у операции " + token + " нет правого операнда: вычисление остановится"};
        }
    }
    return {-1, surplus ? std::string("лишний операнд: вычисление остановится в конце")
                        : "операции " + Messages::Quoted(arith.Poliz[entry]) + " не хватит операнда: вычисление остановится"};
}

// In a POLIZ that evaluates, two operands side by side are still worth a
// word: «a b+» reads as postfix typed in, and it does evaluate.
void NoteOperandsSideBySide(const TArith &arith, std::vector<TTranslationRow> &rows)
{
    for (TTranslationRow &row : rows) {
        const TTokenKind kind = KindOf(arith, row.Token), before = KindOf(arith, row.Token - 1);
        const bool pushed = row.Kind == TBuildAction::Operand || row.Kind == TBuildAction::OpenBracket;
        if (pushed && row.Note.empty() && (kind == TTokenKind::Operand || kind == TTokenKind::Open) &&
            (before == TTokenKind::Operand || before == TTokenKind::Close))
            row.Note = OperandAfterOperandNote;
    }
}

} // namespace

void TStepRecorder::SplitStarted(const TArith &arith) { BuildStarted(arith); }

void TStepRecorder::BuildStarted(const TArith &)
{
    Translation.clear();
    Evaluation.clear();
    Operands.clear();
}

void TStepRecorder::BuildStep(const TArith &arith, TBuildAction action, int token, int stackPriority, int priority)
{
    TTranslationRow &row = Translation.emplace_back();
    row.Number = static_cast<int>(Translation.size());
    row.Token = action == TBuildAction::Drain ? -1 : token;
    row.Kind = action;
    if (row.Token >= 0)
        row.TokenText = arith.Tokens[row.Token];
    row.StackPriority = stackPriority;
    row.Priority = priority;
    row.StackDepth = arith.OpStack.Count;
    row.PolizCount = arith.PolizCount;
    switch (action) {
    case TBuildAction::Operand:
        row.PolizEntry = arith.PolizCount - 1;
        if (LooksLikeNumber(arith, row.TokenText))
            row.Note = NotANumberNote;
        break;
    case TBuildAction::PushOperation:
        if (arith.OpStack.Count >= 2)
            row.Moved = arith.OpStack.Items[arith.OpStack.Count - 2].Name;
        break;
    case TBuildAction::PopOperation:
    case TBuildAction::PopToBracket:
    case TBuildAction::StrayBracket:
    case TBuildAction::Drain:
        row.PolizEntry = arith.PolizCount - 1;
        row.Moved = arith.Poliz[arith.PolizCount - 1];
        break;
    case TBuildAction::OpenBracket:
    case TBuildAction::DropBracket: break;
    }
}

void TStepRecorder::BuildFinished(const TArith &arith, bool refused)
{
    // The rows would show a POLIZ the translator no longer holds.
    if (refused) {
        Translation.clear();
        return;
    }
    const int entry = FirstFaultEntry(arith);
    if (entry < 0) {
        NoteOperandsSideBySide(arith, Translation);
        return;
    }
    if (Translation.empty())
        return;
    const auto [token, fault] = FaultToken(arith, entry);
    // The row of the token (its last: an operation's push), else the row that appended the entry.
    const auto marked = std::find_if(Translation.rbegin(), Translation.rend(), [token = token, entry](const auto &row) {
        return token >= 0 ? row.Token == token : row.PolizEntry == entry;
    });
    (marked != Translation.rend() ? *marked : Translation.back()).Fault = fault;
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
    row.StackDepth = arith.ValueStack.Count;
    return row;
}

void TStepRecorder::OperandPushed(const TArith &arith, int entry)
{
    AddEvaluationRow(arith, entry).Stored = arith.ValueStack.Items[arith.ValueStack.Count - 1].Value;
}

void TStepRecorder::OperationDone(const TArith &arith, int entry, float left, float right, double exact, float stored)
{
    TEvaluationRow &row = AddEvaluationRow(arith, entry);
    row.IsOperation = true;
    row.Left = left;
    row.Right = right;
    row.Exact = exact;
    row.Stored = stored;
}

void TStepRecorder::EvaluationFailed(const TArith &arith)
{
    // The stack as the failing step found it: an operation has popped its operands by now.
    const std::vector<float> found =
        Evaluation.empty() ? std::vector<float>{} : ValueStackAfter(Evaluation, Evaluation.size() - 1);
    TEvaluationRow &row = AddEvaluationRow(arith, arith.ErrorEntry);
    row.StackDepth = static_cast<int>(found.size());
    row.IsError = true;
    row.Error = arith.Error;
    // A surplus operand, found at the end, is named where it came in.
    if (arith.ErrorEntry < 0 && Messages::FaultOf(arith.Error) == Messages::SurplusOperand)
        for (const TTranslationRow &t : Translation)
            if (!t.Fault.empty() && t.Token >= 0) {
                row.Error = Messages::Quoted(t.TokenText) + " (лексема " + std::to_string(t.Token + 1) +
                            "): " + std::string(Messages::SurplusOperand);
                break;
            }
    // An operation that had both operands names them: «3 / 0: деление на ноль».
    if (arith.ErrorEntry >= 0 && IsOperation(arith.Poliz[arith.ErrorEntry]) && found.size() >= 2) {
        const std::size_t n = found.size();
        row.Error.clear();
        AppendOperation(row.Error, found[n - 2], row.EntryText.View(), found[n - 1], FloatToStr);
        row.Error += ": ";
        row.Error += Messages::FaultOf(arith.Error);
    }
}
