/*
 * Records the translation and the evaluation of an expression as rows that explain each step in
 * words. A build clears everything, adds a row per step, and at its end looks ahead in the
 * finished POLIZ for the first fault, marking the row where it came in. An evaluation then clears
 * only its own rows and the operand list, and adds a row per operand, operation or failure. The
 * translation rows must outlive it, because a failure may take its wording from the marked row.
 * Rows keep the stack as it was at their step, since the translator's own moves on.
 */
#include "Steps.h"

#include "Bits.h"
#include "Messages.h"
#include "Operations.h"
#include "StepColumns.h"
#include "SysUtils.h"

#include <cstdio>

namespace {

// Goes from bottom to top, so the last name is the top of the stack; TranslationStackChange relies
// on this order.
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
    // Negative zero and NaN are not below 0, so they get no brackets.
    const std::string text = FloatToStr(value);
    return right && value < 0 ? "(" + text + ")" : text;
}

enum class TTokenKind { None, Operand, Operation, Open, Close };

// An index outside the expression gives None, so a caller may ask for the neighbours of the first
// and the last token. What is neither a bracket nor in OpTable counts as an operand.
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
    // The number of values the evaluation would hold. An operation takes two and leaves one, so it
    // lowers the depth by one. For a b + c the depth runs 1, 2, 1, 2 and the result is 4, the
    // count, for a surplus; for a + it is 1 at the sign, and the result is entry 1.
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
    // An empty POLIZ ends at depth 0 and gives -1 too.
    return depth > 1 ? arith.PolizCount : -1;
}

// The token where the fault came in, and what it is.
std::pair<int, std::string> FaultToken(const TArith &arith, int entry)
{
    // The test against the count comes first, as a surplus has no entry to read. A bracket gives
    // token -1, so BuildFinished marks the row that appended it.
    if (entry < arith.PolizCount && IsBracket(arith.Poliz[entry]))
        return {-1, arith.Poliz[entry] == ")" ? "непарная ) остаётся в Полизе: на ней вычисление остановится"
                                             : "непарная ( уходит в Полиз: на ней вычисление остановится"};
    const bool surplus = entry == arith.PolizCount;
    for (int t = 0; t < arith.TokenCount; ++t) {
        const TTokenKind kind = KindOf(arith, t), before = KindOf(arith, t - 1), after = KindOf(arith, t + 1);
        // Two operands with no sign between them: in «a b» the fault is at b, and in «(a)(b)» at
        // the second opening bracket, token 3.
        if (surplus && (kind == TTokenKind::Operand || kind == TTokenKind::Open) &&
            (before == TTokenKind::Operand || before == TTokenKind::Close))
            // The row shows the token: a huge name is not said again.
            return {t, std::string(kind == TTokenKind::Operand ? "операнд" : "скобка (") +
                           " сразу после операнда: один операнд останется лишним, вычисление остановится в конце"};
        // The neighbours of a sign show which side is missing. The scan goes left to right, so in
        // «3 + * 4» it stops at the +, whose right neighbour is another sign.
        if (!surplus && kind == TTokenKind::Operation) {
            const std::string token = Messages::Quoted(arith.Tokens[t]); // an operation's sign
            if (before == TTokenKind::None || before == TTokenKind::Open || before == TTokenKind::Operation)
                return {t, "у операции " + token + " нет левого операнда: вычисление остановится"};
            if (after == TTokenKind::None || after == TTokenKind::Close || after == TTokenKind::Operation)
                return {t, "у операции " + token + " нет правого операнда: вычисление остановится"};
        }
    }
    // No neighbours explained the fault, so no token is named and the message speaks of the entry
    // or the surplus alone.
    return {-1, surplus ? std::string("лишний операнд: вычисление остановится в конце")
                        : "операции " + Messages::Quoted(arith.Poliz[entry]) + " не хватит операнда: вычисление остановится"};
}

} // namespace

// Picks out tokens that begin like a number but that IsNumber refuses. A separator counts only
// with a digit after it, and the size is tested before that digit is read, so a lone dot gives
// false.
bool LooksLikeNumber(const TArith &arith, std::string_view token)
{
    if (token.empty() || arith.IsNumber(token))
        return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return digit(token[0]) || ((token[0] == '.' || token[0] == ',') && token.size() > 1 && digit(token[1]));
}


std::string FloatBits(float value)
{
    // Eight hexadecimal digits and the closing null. Leading zeros are kept, so a pattern of 1
    // reads 00000001.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(BitsOf(value)));
    return text;
}

std::string EvaluationAction(const TEvaluationRow &row)
{
    std::string out;
    AppendAction(out, row, [](float value) { return FloatToStr(value); });
    return out;
}

void TStepRecorder::SplitStarted(const TArith &arith) { BuildStarted(arith); }

// The evaluation goes as well: its rows point at entries of the POLIZ by index, and a new build
// replaces those.
void TStepRecorder::BuildStarted(const TArith &)
{
    Translation.clear();
    Evaluation.clear();
    Operands.clear();
}

// Expects the step to be done already: an entry just moved is read as the last of the POLIZ, and a
// sign just pushed as the top of the stack.
void TStepRecorder::BuildStep(const TArith &arith, TBuildAction action, int token, int stackPriority, int priority)
{
    TTranslationRow row;
    row.Number = static_cast<int>(Translation.size()) + 1;
    // A drain belongs to no token; -1 keeps BuildFinished from taking its row for a token's.
    row.Token = action == TBuildAction::Drain ? -1 : token;
    row.Kind = action;
    if (row.Token >= 0)
        row.TokenText = arith.Tokens[row.Token];
    row.Stack = OperationStack(arith);
    row.PolizCount = arith.PolizCount;
    // The entry just appended, for the actions that append one.
    const std::string moved = arith.PolizCount > 0 ? arith.Poliz[arith.PolizCount - 1].str() : std::string();
    // Called only for actions that append an entry. BuildFinished finds a row by this index when
    // the fault has no token.
    auto appended = [&] { row.PolizEntry = arith.PolizCount - 1; };

    switch (action) {
    case TBuildAction::Operand:
        appended();
        row.Action = "операнд → в Полиз";
        row.Rule = "операнды идут в Полиз сразу";
        if (LooksLikeNumber(arith, row.TokenText))
            row.Note = NotANumberNote;
        break;
    case TBuildAction::OpenBracket:
        row.Action = "( → в стек";
        row.Rule = "( всегда идёт в стек";
        break;
    case TBuildAction::PushOperation: {
        const std::string op = row.TokenText.str(); // an operation sign
        row.Action = "операция " + op + " → в стек";
        // The sign itself is on the stack by now, so a count below 2 means the stack was empty
        // before it, and Count - 2 is the entry it was compared with.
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
        row.Rule = "в стеке " + Priority(moved, stackPriority) + " не ниже " + Priority(row.TokenText, priority) + ": ";
        // In «a - b - c» the second minus meets the first at the same priority, so the first
        // leaves the stack and the POLIZ becomes a b - c -.
        if (stackPriority == priority) {
            row.Rule += "равные приоритеты: левая ассоциативность — первой выполняется левая " + moved + "; ";
            if (moved == "^")
                row.Rule += "в математике 2^3^2 обычно читают как 2^(3^2), здесь так пишут со скобками; ";
        }
        row.Rule += moved + " в Полиз";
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

void TStepRecorder::BuildFinished(const TArith &arith, bool refused)
{
    // The rows would show a POLIZ the translator no longer holds.
    if (refused) {
        Translation.clear();
        return;
    }
    const int entry = FirstFaultEntry(arith);
    if (entry < 0 || Translation.empty())
        return;
    const auto [token, fault] = FaultToken(arith, entry);
    // The row of the token (its last: an operation's push), else the row that appended the entry.
    auto marked = Translation.rend();
    // The end iterator stands for no match yet. A surplus without a token looks for an entry one
    // past the last, which no append recorded, so its fault falls to the last row.
    for (auto row = Translation.rbegin(); row != Translation.rend() && marked == Translation.rend(); ++row)
        if (token >= 0 ? row->Token == token : row->PolizEntry == entry)
            marked = row;
    (marked != Translation.rend() ? *marked : Translation.back()).Fault = fault;
}

// Can run again after one build, as Translation is left alone. The operands are listed with the
// values they have at this moment.
void TStepRecorder::EvaluationStarted(const TArith &arith)
{
    Evaluation.clear();
    Operands.clear();
    for (int i = 0; i < arith.OperandTable.Count; ++i)
        Operands.emplace_back(arith.OperandTable.Items[i].Name, arith.OperandTable.Items[i].Value);
}

// The reference points into Evaluation and holds only until the next row is added. A negative
// entry, as for a fault found at the end, leaves EntryText unset.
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
    // Action stays unset: AppendAction composes an operand's text from the entry and its value
    // when it is asked for.
    AddEvaluationRow(arith, entry);
}

void TStepRecorder::OperationDone(const TArith &arith, int entry, float left, float right, double exact, float stored)
{
    TEvaluationRow &row = AddEvaluationRow(arith, entry);
    // Shows the stored single as the result, and brackets only a negative right operand: 3, -1 and
    // a minus read «3 - (-1) = 4».
    row.Action = Operand(left, false) + " " + row.EntryText.str() + " " + Operand(right, true) + " = " + FloatToStr(stored);
    row.IsOperation = true;
    row.Exact = exact;
    row.Stored = stored;
}

void TStepRecorder::EvaluationFailed(const TArith &arith)
{
    // The stack as the failing step found it: an operation has popped its operands by now.
    std::vector<float> found;
    // Copied before the new row is added, since afterwards back() would be that row itself. With
    // no earlier row the stack is empty.
    if (!Evaluation.empty())
        found = Evaluation.back().Stack;
    TEvaluationRow &row = AddEvaluationRow(arith, arith.ErrorEntry);
    row.Stack = std::move(found);
    row.IsError = true;
    // The plain error text, replaced below when the operand or the operation can be named.
    row.Action = arith.Error;
    // A surplus operand, found at the end, is named where it came in.
    if (arith.ErrorEntry < 0 && Messages::FaultOf(arith.Error) == Messages::SurplusOperand)
        for (const TTranslationRow &t : Translation)
            if (!t.Fault.empty() && t.Token >= 0) {
                // Tokens are counted from 0 but shown from 1: token 2 reads as «лексема 3».
                row.Action = Messages::Quoted(t.TokenText) + " (лексема " + std::to_string(t.Token + 1) +
                             "): " + std::string(Messages::SurplusOperand);
                break;
            }
    // An operation that had both operands names them: «3 / 0: деление на ноль».
    if (arith.ErrorEntry >= 0 && IsOperation(arith.Poliz[arith.ErrorEntry]) && row.Stack.size() >= 2) {
        // The stack runs bottom to top, so the right operand is last: for 7 3 0 and a division n
        // is 3, the left operand is 3 and the right one 0.
        const std::size_t n = row.Stack.size();
        row.Action = Operand(row.Stack[n - 2], false) + " " + row.EntryText.str() + " " + Operand(row.Stack[n - 1], true) +
                     ": " + std::string(Messages::FaultOf(arith.Error));
    }
}
