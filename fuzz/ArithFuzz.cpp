// Drives one TArith through TCommands with a sequence of commands read from
// the input, as the window would, and aborts when an invariant breaks. A
// second one, its steps recorded, takes the same commands and must end each
// one in the same state, with tables that agree with it.
//
// Input, repeated: one command byte (its value modulo 4), then its operands.
//   0 build     two length bytes (little-endian, modulo 400), then the expression bytes
//   1 value     an operand index byte, a length byte (modulo 32), then the value text
//   2 reset     empties the operand table
//   3 evaluate
#include "Arith.h"
#include "Commands.h"
#include "Exception.h"
#include "Report.h"
#include "Messages.h"
#include "StackReplay.h"
#include "StepRecorder.h"
#include "SysUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The do/while(0) wrapper makes the macro a single statement, so it can be the unbraced body of
// the for and if statements below. Unlike assert it does not depend on NDEBUG, so the condition is
// evaluated in each build; the duplicate-name test relies on that, since its insert happens inside
// the condition. The abort is what the fuzzer records as a crash.
#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "invariant broken: %s (line %d)\n", #condition, __LINE__);                 \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// A cursor over the fuzzer's bytes that tolerates running out: a missing byte reads as 0 and a
// missing text comes back short, so a truncated command still runs with what is there. A lone
// trailing 0 byte, for example, is a build of the empty expression.
struct Input {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;

    bool Empty() const { return at >= size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::string Text(std::size_t length)
    {
        // The inner min keeps the unsigned subtraction from wrapping should the cursor ever pass
        // the end. With 3 bytes left and a length of 10, the text is those 3 bytes.
        length = std::min(length, size - std::min(at, size));
        std::string s(reinterpret_cast<const char *>(data + at), length);
        at += length;
        return s;
    }
};

bool IsSign(std::string_view s) { return s == "+" || s == "-" || s == "*" || s == "/" || s == "^"; }

// A second evaluator, written apart from TArith: nullopt where no number is due.
std::optional<float> Recompute(const TArith &arith)
{
    // A plain postfix run: operands are pushed, and an operation replaces the top two values with
    // its result. For 5 3 - the stack goes 5, then 5 3, then 2.
    std::vector<float> values;
    for (int i = 0; i < arith.PolizCount; ++i) {
        const AnsiString &entry = arith.Poliz[i];
        // Numbers as well as variables are looked up in the operand table. What is not there must
        // be an operation, so a bracket left in the POLIZ ends in nullopt below.
        const int found = arith.OperandTable.IndexOf(entry);
        if (found >= 0) {
            values.push_back(arith.OperandTable.Items[found].Value);
            continue;
        }
        if (!IsSign(entry) || values.size() < 2)
            return std::nullopt;
        // The right operand was pushed last and so is popped first; swapping the two would break
        // -, / and ^.
        const float b = values.back();
        values.pop_back();
        const float a = values.back();
        values.pop_back();
        float r = 0;
        switch (entry[0]) {
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '*': r = a * b; break;
        case '/':
            // Negative zero compares equal to 0 too, so both zeros are refused as divisors.
            if (b == 0)
                return std::nullopt;
            r = a / b;
            break;
        default:
            // Zero to a negative power is a division by zero. 0^0 goes through and std::pow gives
            // 1.
            if (a == 0 && b < 0)
                return std::nullopt;
            // The power is taken in double and rounded to float once. The result is later compared
            // bit for bit with TArith's, so a change of precision here can make the two disagree.
            r = static_cast<float>(std::pow(double(a), double(b)));
        }
        // Catches an overflow such as 1e30*1e30, and the NaN of a negative base with a fractional
        // exponent, such as (-8)^0.5.
        if (!std::isfinite(r))
            return std::nullopt;
        values.push_back(r);
    }
    // An empty POLIZ leaves no value and a surplus operand leaves two or more; neither has a
    // result.
    if (values.size() != 1)
        return std::nullopt;
    return values.front();
}

// Bounds that must hold after any command, whether it succeeded or was refused.
void CheckCounts(const TArith &arith)
{
    CHECK(arith.TokenCount >= 0 && arith.TokenCount <= TArith::MaxTokens);
    CHECK(arith.PolizCount >= 0 && arith.PolizCount <= TArith::MaxTokens);
    // The operations are entered once, before the first command, and neither a build nor a reset
    // may add to them or lose them.
    CHECK(arith.OpTable.Count == 5);
    CHECK(arith.OperandTable.Count >= 0 && arith.OperandTable.Count <= arith.OperandTable.Capacity);
    CHECK(arith.OpStack.Count >= 0 && arith.OpStack.Count <= arith.OpStack.Capacity);
    CHECK(arith.ValueStack.Count >= 0 && arith.ValueStack.Count <= arith.ValueStack.Capacity);
    // Operands are found by name, so a name must not occur twice; insert reports false in .second
    // for a repeat.
    std::set<std::string> names;
    for (int i = 0; i < arith.OperandTable.Count; ++i)
        CHECK(names.insert(arith.OperandTable.Items[i].Name.str()).second);
}

// Where each token stood and which token each POLIZ entry came from.
void CheckPlaces(const TArith &arith)
{
    // The order of the checks matters: the offset and the end are proved to lie within the
    // expression before substr uses them.
    for (int i = 0; i < arith.TokenCount; ++i) {
        const TTokenSpan span = arith.TokenSpans[i];
        CHECK(span.Offset >= 0 && span.Length > 0);
        CHECK(static_cast<std::size_t>(span.Offset) + span.Length <= arith.Expression.size());
        CHECK(arith.Expression.View().substr(span.Offset, span.Length) == arith.Tokens[i].View());
        // Spans run left to right without overlapping, though gaps are allowed: after a token at
        // offset 0 of length 2, the next starts at 2 or later.
        CHECK(i == 0 || span.Offset >= arith.TokenSpans[i - 1].Offset + arith.TokenSpans[i - 1].Length);
    }
    for (int i = 0; i < arith.PolizCount; ++i) {
        // The index is checked before the next line uses it to reach into Tokens.
        CHECK(arith.PolizToken[i] >= 0 && arith.PolizToken[i] < arith.TokenCount);
        CHECK(arith.Poliz[i] == arith.Tokens[arith.PolizToken[i]]);
    }
}

// Recording must not change what the translator does, so this compares the two after each command,
// refused ones included.
void CheckSame(const TArith &a, const TArith &b)
{
    CHECK(a.TokenCount == b.TokenCount);
    for (int i = 0; i < a.TokenCount; ++i)
        CHECK(a.Tokens[i] == b.Tokens[i] && a.TokenSpans[i].Offset == b.TokenSpans[i].Offset &&
              a.TokenSpans[i].Length == b.TokenSpans[i].Length);
    CHECK(a.PolizCount == b.PolizCount);
    for (int i = 0; i < a.PolizCount; ++i)
        CHECK(a.Poliz[i] == b.Poliz[i] && a.PolizToken[i] == b.PolizToken[i]);
    // Floats are compared by their bits: NaN then equals itself, and -0 differs from +0, neither
    // of which == would give.
    CHECK(std::bit_cast<std::uint32_t>(a.Result) == std::bit_cast<std::uint32_t>(b.Result));
    CHECK(a.Error == b.Error);
    CHECK(a.ErrorEntry == b.ErrorEntry);
    CHECK(a.OperandTable.Count == b.OperandTable.Count);
    for (int i = 0; i < a.OperandTable.Count; ++i)
        CHECK(a.OperandTable.Items[i].Name == b.OperandTable.Items[i].Name &&
              std::bit_cast<std::uint32_t>(a.OperandTable.Items[i].Value) ==
                  std::bit_cast<std::uint32_t>(b.OperandTable.Items[i].Value));
    // Only the depth of the value stacks is compared, not the values in them.
    CHECK(a.ValueStack.Count == b.ValueStack.Count);
}

void CheckTranslationRows(const TArith &arith, const TStepRecorder &recorder)
{
    // Having no rows is acceptable only when there is no POLIZ either; the return also keeps
    // back() off an empty vector.
    if (recorder.Translation.empty()) {
        CHECK(arith.PolizCount == 0);
        return;
    }
    const TTranslationRow &last = recorder.Translation.back();
    CHECK(last.PolizCount == arith.PolizCount);
    // By the last row every operation held on the stack must have left it.
    CHECK(last.StackDepth == 0);
    // The stacks replayed from the rows are those the translator had.
    TOperationStackReplay stacks(recorder.Translation);
    for (std::size_t i = 0; i < recorder.Translation.size(); ++i) {
        const TTranslationRow &row = recorder.Translation[i];
        // -1 is accepted for a row that belongs to no token.
        CHECK(row.Token >= -1 && row.Token < arith.TokenCount);
        CHECK(static_cast<int>(stacks.After(i).size()) == row.StackDepth);
    }
}

void CheckEvaluationRows(const TArith &arith, const TStepRecorder &recorder)
{
    // Even the evaluation of an empty POLIZ must leave a row; back() here and size() - 1 further
    // down depend on it.
    CHECK(!recorder.Evaluation.empty());
    const TEvaluationRow &last = recorder.Evaluation.back();
    TValueStackReplay stacks(recorder.Evaluation);
    for (std::size_t i = 0; i < recorder.Evaluation.size(); ++i)
        CHECK(static_cast<int>(stacks.After(i).size()) == recorder.Evaluation[i].StackDepth);
    // -1 means that no entry is blamed, and it is the only value that passes when the POLIZ is
    // empty.
    CHECK(arith.ErrorEntry >= -1 && arith.ErrorEntry < arith.PolizCount);
    // A fault marked in the translation is one the evaluation meets, and a
    // fault of the POLIZ's shape (not of the values) was marked.
    const std::string_view fault = Messages::FaultOf(arith.Error);
    const bool shape = fault == Messages::UnmatchedBracket || fault == Messages::SurplusOperand ||
                       fault.find("не хватает операнда") != std::string_view::npos;
    const bool marked = std::any_of(recorder.Translation.begin(), recorder.Translation.end(),
                                    [](const TTranslationRow &row) { return !row.Fault.empty(); });
    // These two implications run in opposite directions: a marked fault requires some error,
    // though perhaps another one, while an error of shape requires a mark unless the POLIZ is
    // empty.
    CHECK(!marked || !arith.Error.empty()); // a value's fault (÷0) may come first
    CHECK(!shape || arith.PolizCount == 0 || marked);
    if (!arith.Error.empty()) {
        // The last row is the one that failed. Its text may be the whole message or a different
        // lead-in that ends with ": " and the same fault.
        CHECK(last.IsError && last.Entry == arith.ErrorEntry &&
              (last.Error == arith.Error || last.Error.ends_with(": " + std::string(Messages::FaultOf(arith.Error)))));
        return;
    }
    CHECK(arith.ErrorEntry == -1);
    CHECK(!last.IsError);
    // A successful run has exactly one row for each POLIZ entry.
    CHECK(static_cast<int>(recorder.Evaluation.size()) == arith.PolizCount);
    const std::vector<float> &after = stacks.After(recorder.Evaluation.size() - 1);
    CHECK(after.size() == 1);
    const float top = after.back();
    CHECK(std::bit_cast<std::uint32_t>(top) == std::bit_cast<std::uint32_t>(arith.Result));
    // A POLIZ of a single operand, such as a, ends in a row that is not an operation, so there is
    // no stored result to compare.
    if (last.IsOperation)
        CHECK(std::bit_cast<std::uint32_t>(last.Stored) == std::bit_cast<std::uint32_t>(arith.Result));
}

void Build(TCommands &commands, const std::string &expression)
{
    const TArith &arith = commands.Arith;
    const TBuildOutcome outcome = commands.Build(expression);
    CHECK(outcome.Built == arith.Error.empty());
    CHECK(static_cast<int>(outcome.Variables.Names().size()) <= TArith::MaxVariables);
    CheckCounts(arith);
    CHECK(arith.OpStack.IsEmpty());
    // Brackets take up tokens but normally do not reach the POLIZ: (a+b) is 5 tokens and 3
    // entries.
    CHECK(arith.PolizCount <= arith.TokenCount);
    if (arith.Error.empty()) {
        for (int i = 0; i < arith.PolizCount; ++i) {
            const AnsiString &entry = arith.Poliz[i];
            // Brackets are exempt because a build may succeed with an unmatched one in its POLIZ;
            // the fault is then met by the evaluation.
            if (!IsSign(entry) && entry != "(" && entry != ")")
                CHECK(arith.OperandTable.IndexOf(entry) >= 0);
        }
    } else {
        // A refused build must not leave an earlier POLIZ behind for the next evaluate command to
        // run.
        CHECK(arith.PolizCount == 0);
    }
    CheckPlaces(arith);
}

// A value typed beside the operand at that index of the table.
void SetValue(TCommands &commands, std::uint8_t index, const std::string &text)
{
    const TArith &arith = commands.Arith;
    // Besides having nothing to set, an empty table would make the modulo below divide by zero.
    if (arith.OperandTable.Count == 0)
        return;
    // A reference into the table, so operand.Value read after the command is the new value, while
    // before keeps a copy of the old one. Index 7 with 3 operands picks operand 1.
    const TElement<float> &operand = arith.OperandTable.Items[index % arith.OperandTable.Count];
    const float before = operand.Value;
    TValueOutcome outcome = TValueOutcome::NotInTable;
    try {
        outcome = commands.SetValueText(operand.Name, text);
    } catch (const Exception &) {
        // A text refused by an exception must leave the value untouched to the bit.
        CHECK(std::bit_cast<std::uint32_t>(operand.Value) == std::bit_cast<std::uint32_t>(before));
        return;
    }
    // The name was taken from the table itself, so it has to be found there.
    CHECK(outcome != TValueOutcome::NotInTable);
    CHECK(outcome == TValueOutcome::Given || operand.Value == before);
    CHECK(outcome == TValueOutcome::Literal || std::isfinite(operand.Value));
}

void Evaluate(TCommands &commands)
{
    const TArith &arith = commands.Arith;
    // Worked out before the command runs, from the same POLIZ and values that the command is about
    // to use.
    const std::optional<float> expected = Recompute(arith);
    const bool evaluated = commands.Evaluate();
    const float result = arith.Result;
    CheckCounts(arith);
    CHECK(evaluated == arith.Error.empty());
    // The two evaluators must agree on failure as well as on the number: no expected value demands
    // an error, and an expected value forbids one.
    if (!expected) {
        CHECK(!arith.Error.empty());
        return;
    }
    CHECK(arith.Error.empty());
    CHECK(std::bit_cast<std::uint32_t>(result) == std::bit_cast<std::uint32_t>(*expected));
    // What the window shows reads back as the same number.
    CHECK(static_cast<float>(StrToFloat(FloatToStr(result))) == result);
}

} // namespace

// Each input starts with new translators, so no state passes from one input to the next and a
// failing input can be replayed alone. The loop ends because each command consumes at least its
// own byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TArith arith, recorded;
    TCommands plain(arith, false), recording(recorded);
    const TStepRecorder &recorder = recording.Recorder;
    // Both operation tables are filled before the first command, since the count checks expect all
    // five operations from then on.
    arith.FillOpTable();
    recorded.FillOpTable();
    Input in{data, size};
    while (!in.Empty()) {
        switch (in.Byte() % 4) {
        case 0: {
            const std::size_t length = (in.Byte() | (std::size_t(in.Byte()) << 8)) % 400;
            const std::string expression = in.Text(length);
            Build(plain, expression);
            Build(recording, expression);
            CheckTranslationRows(recorded, recorder);
            break;
        }
        case 1: {
            // Read in a statement of its own, so that the index byte is taken before the length
            // byte.
            const std::uint8_t index = in.Byte();
            const std::string text = in.Text(in.Byte() % 32);
            SetValue(plain, index, text);
            SetValue(recording, index, text);
            break;
        }
        case 2:
            plain.Reset();
            recording.Reset();
            CheckCounts(arith);
            break;
        default:
            Evaluate(plain);
            // Called directly rather than through the checking Evaluate above: the plain
            // translator has just passed those checks, and CheckSame then holds this one to the
            // same result.
            recording.Evaluate();
            CheckEvaluationRows(recorded, recorder);
            // No value has changed since the evaluation just made, so the report must say the
            // operands are the same.
            CHECK(recording.Report().OperandsSince == TOperandsSince::Same);
        }
        CheckSame(arith, recorded);
    }
    return 0;
}
