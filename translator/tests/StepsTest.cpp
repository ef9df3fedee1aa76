#include "Messages.h"
#include "StepColumns.h"
#include "StackReplay.h"
#include "StepRecorder.h"
#include "StepRows.h"
#include "StepTexts.h"

#include "SysUtils.h"

#include "Commands.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <type_traits>
#include <vector>

namespace {

using Values = std::vector<std::pair<std::string, float>>;

// «Создать Полиз»; a recorder the test attached stays attached.
void Build(TArith &arith, const std::string &expression) { TCommands(arith, false).Build(expression); }

void Apply(TArith &arith, const Values &values)
{
    TCommands commands(arith, false);
    for (const auto &[name, value] : values)
        EXPECT_EQ(commands.SetValue(name, value), TValueOutcome::Given) << name;
}

std::string Join(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

std::string Join(const std::vector<float> &values)
{
    std::string text;
    for (const float value : values)
        text += (text.empty() ? "" : " ") + FloatToStr(value);
    return text;
}

// A row in one line: token | action | rule | stack | POLIZ, the POLIZ read
// from the translator that built it.
std::string Line(const TTranslationRow &row, const std::vector<std::string> &stack, const TArith &arith)
{
    EXPECT_LE(row.PolizCount, arith.PolizCount) << row.Number;
    EXPECT_EQ(static_cast<int>(stack.size()), row.StackDepth) << row.Number;
    const std::vector<std::string> poliz(arith.Poliz.begin(), arith.Poliz.begin() + row.PolizCount);
    return row.TokenText.str() + " | " + TranslationAction(row) + " | " + TranslationRule(row) + " | " + Join(stack) +
           " | " + Join(poliz);
}

// entry | action | stack, and "!" before an error row.
std::string Line(const TEvaluationRow &row, const std::vector<float> &stack, const TArith &)
{
    EXPECT_EQ(static_cast<int>(stack.size()), row.StackDepth) << row.Number;
    return (row.IsError ? "!" : "") + row.EntryText.str() + " | " + EvaluationAction(row) + " | " + Join(stack);
}

// The error row says the translator's error, or the operation it failed
// with and the fault: «3 / 0: деление на ноль».
bool ErrorRowSays(const TEvaluationRow &row, const std::string &error)
{
    return row.Error == error || (row.Error.ends_with(": " + std::string(Messages::FaultOf(error))) &&
                                  row.Error.find(row.EntryText.str()) != std::string::npos);
}

template <typename Row>
std::vector<std::string> Lines(const std::vector<Row> &rows, const TArith &arith)
{
    std::vector<std::string> lines;
    using TReplay = std::conditional_t<std::is_same_v<Row, TTranslationRow>, TOperationStackReplay, TValueStackReplay>;
    TReplay stacks(rows);
    for (std::size_t i = 0; i < rows.size(); ++i)
        lines.push_back(Line(rows[i], stacks.After(i), arith));
    return lines;
}

class Recorded : public testing::Test {
protected:
    Recorded() { arith.Observer = &recorder; }

    TArith arith;
    TStepRecorder recorder;
};

// ---- translation -------------------------------------------------------------------------------

struct TranslationCase {
    const char *expression;
    std::vector<std::string> rows;
};

void PrintTo(const TranslationCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class TranslationRows : public Recorded, public testing::WithParamInterface<TranslationCase> {};

TEST_P(TranslationRows, OneRowPerAction)
{
    const auto &c = GetParam();
    Build(arith, c.expression);
    EXPECT_EQ(Lines(recorder.Translation, arith), c.rows);
    for (std::size_t i = 0; i < recorder.Translation.size(); ++i) {
        const TTranslationRow &row = recorder.Translation[i];
        EXPECT_EQ(row.Number, static_cast<int>(i) + 1);
        EXPECT_EQ(row.TokenText, row.Token >= 0 ? arith.Tokens[row.Token] : "") << row.Number;
        // A row that appended an entry points at it: the last of its POLIZ.
        if (row.PolizEntry >= 0) {
            EXPECT_EQ(row.PolizEntry + 1, row.PolizCount) << row.Number;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslationRows, testing::Values(
    TranslationCase{"a+b*2", {
        "a | операнд → в Полиз | операнды идут в Полиз сразу |  | a",
        "+ | операция + → в стек | стек пуст: + в стек | + | a",
        "b | операнд → в Полиз | операнды идут в Полиз сразу | + | a b",
        "* | операция * → в стек | в стеке + (1) ниже * (2): * в стек | + * | a b",
        "2 | операнд → в Полиз | операнды идут в Полиз сразу | + * | a b 2",
        " | конец: стек → в Полиз | конец выражения: * из стека в Полиз | + | a b 2 *",
        " | конец: стек → в Полиз | конец выражения: + из стека в Полиз |  | a b 2 * +"}},
    TranslationCase{"(a+b)*c", {
        "( | ( → в стек | ( всегда идёт в стек | ( | ",
        "a | операнд → в Полиз | операнды идут в Полиз сразу | ( | a",
        "+ | операция + → в стек | на вершине стека (: + в стек | ( + | a",
        "b | операнд → в Полиз | операнды идут в Полиз сразу | ( + | a b",
        ") | ) : из стека в Полиз до ( | в стеке +, не (: + в Полиз | ( | a b +",
        ") | ) : ( снята со стека | в стеке (: пара скобок закрыта |  | a b +",
        "* | операция * → в стек | стек пуст: * в стек | * | a b +",
        "c | операнд → в Полиз | операнды идут в Полиз сразу | * | a b + c",
        " | конец: стек → в Полиз | конец выражения: * из стека в Полиз |  | a b + c *"}},
    // Equal priorities: the stacked ^ leaves first.
    TranslationCase{"2^3^2", {
        "2 | операнд → в Полиз | операнды идут в Полиз сразу |  | 2",
        "^ | операция ^ → в стек | стек пуст: ^ в стек | ^ | 2",
        "3 | операнд → в Полиз | операнды идут в Полиз сразу | ^ | 2 3",
        "^ | из стека в Полиз: ^ | в стеке ^ (3) не ниже ^ (3): равные приоритеты: левая ассоциативность — первой "
        "выполняется левая ^; в математике 2^3^2 обычно читают как 2^(3^2), здесь так пишут со скобками; ^ в "
        "Полиз |  | 2 3 ^",
        "^ | операция ^ → в стек | стек пуст: ^ в стек | ^ | 2 3 ^",
        "2 | операнд → в Полиз | операнды идут в Полиз сразу | ^ | 2 3 ^ 2",
        " | конец: стек → в Полиз | конец выражения: ^ из стека в Полиз |  | 2 3 ^ 2 ^"}},
    // One token pops three operations, then is pushed: four rows.
    TranslationCase{"a+b*c^d-e", {
        "a | операнд → в Полиз | операнды идут в Полиз сразу |  | a",
        "+ | операция + → в стек | стек пуст: + в стек | + | a",
        "b | операнд → в Полиз | операнды идут в Полиз сразу | + | a b",
        "* | операция * → в стек | в стеке + (1) ниже * (2): * в стек | + * | a b",
        "c | операнд → в Полиз | операнды идут в Полиз сразу | + * | a b c",
        "^ | операция ^ → в стек | в стеке * (2) ниже ^ (3): ^ в стек | + * ^ | a b c",
        "d | операнд → в Полиз | операнды идут в Полиз сразу | + * ^ | a b c d",
        "- | из стека в Полиз: ^ | в стеке ^ (3) не ниже - (1): ^ в Полиз | + * | a b c d ^",
        "- | из стека в Полиз: * | в стеке * (2) не ниже - (1): * в Полиз | + | a b c d ^ *",
        "- | из стека в Полиз: + | в стеке + (1) не ниже - (1): равные приоритеты: левая ассоциативность — первой "
        "выполняется левая +; + в Полиз |  | a b c d ^ * +",
        "- | операция - → в стек | стек пуст: - в стек | - | a b c d ^ * +",
        "e | операнд → в Полиз | операнды идут в Полиз сразу | - | a b c d ^ * + e",
        " | конец: стек → в Полиз | конец выражения: - из стека в Полиз |  | a b c d ^ * + e -"}},
    TranslationCase{"a*b+c", {
        "a | операнд → в Полиз | операнды идут в Полиз сразу |  | a",
        "* | операция * → в стек | стек пуст: * в стек | * | a",
        "b | операнд → в Полиз | операнды идут в Полиз сразу | * | a b",
        "+ | из стека в Полиз: * | в стеке * (2) не ниже + (1): * в Полиз |  | a b *",
        "+ | операция + → в стек | стек пуст: + в стек | + | a b *",
        "c | операнд → в Полиз | операнды идут в Полиз сразу | + | a b * c",
        " | конец: стек → в Полиз | конец выражения: + из стека в Полиз |  | a b * c +"}},
    // A stray ")" first empties the stack, then stands in the POLIZ.
    TranslationCase{"a+b)", {
        "a | операнд → в Полиз | операнды идут в Полиз сразу |  | a",
        "+ | операция + → в стек | стек пуст: + в стек | + | a",
        "b | операнд → в Полиз | операнды идут в Полиз сразу | + | a b",
        ") | ) : из стека в Полиз до ( | в стеке +, не (: + в Полиз |  | a b +",
        ") | непарная ) → в Полиз | стек пуст, ( нет: ) в Полиз |  | a b + )"}},
    TranslationCase{"(a", {
        "( | ( → в стек | ( всегда идёт в стек | ( | ",
        "a | операнд → в Полиз | операнды идут в Полиз сразу | ( | a",
        " | конец: стек → в Полиз | конец выражения: непарная ( в Полиз |  | a ("}},
    // An operation that lacks an operand is placed as usual.
    TranslationCase{"-5", {
        "- | операция - → в стек | стек пуст: - в стек | - | ",
        "5 | операнд → в Полиз | операнды идут в Полиз сразу | - | 5",
        " | конец: стек → в Полиз | конец выражения: - из стека в Полиз |  | 5 -"}},
    TranslationCase{"()", {
        "( | ( → в стек | ( всегда идёт в стек | ( | ",
        ") | ) : ( снята со стека | в стеке (: пара скобок закрыта |  | "}},
    TranslationCase{"   ", {}}));

// ---- evaluation --------------------------------------------------------------------------------

struct EvaluationCase {
    const char *expression;
    Values values;
    std::vector<std::string> rows;
    int errorEntry;
};

void PrintTo(const EvaluationCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class EvaluationRows : public Recorded, public testing::WithParamInterface<EvaluationCase> {};

TEST_P(EvaluationRows, OneRowPerEntryAndTheError)
{
    const auto &c = GetParam();
    Build(arith, c.expression);
    Apply(arith, c.values);
    const float result = arith.Evaluate();
    EXPECT_EQ(Lines(recorder.Evaluation, arith), c.rows);
    EXPECT_EQ(arith.ErrorEntry, c.errorEntry);
    ASSERT_FALSE(recorder.Evaluation.empty());
    const TEvaluationRow &last = recorder.Evaluation.back();
    EXPECT_EQ(last.IsError, !arith.Error.empty());
    if (last.IsError) {
        EXPECT_EQ(last.Entry, arith.ErrorEntry);
        EXPECT_TRUE(ErrorRowSays(last, arith.Error)) << last.Error;
    } else {
        EXPECT_EQ(ValueStackAfter(recorder.Evaluation, recorder.Evaluation.size() - 1).back(), result);
    }
    for (std::size_t i = 0; i < recorder.Evaluation.size(); ++i)
        EXPECT_EQ(recorder.Evaluation[i].Number, static_cast<int>(i) + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, EvaluationRows, testing::Values(
    EvaluationCase{"a+b*2", {{"a", 3}, {"b", 4}}, {
        "a | a = 3 → в стек | 3",
        "b | b = 4 → в стек | 3 4",
        "2 | 2 = 2 → в стек | 3 4 2",
        "* | 4 * 2 = 8 | 3 8",
        "+ | 3 + 8 = 11 | 11"}, -1},
    EvaluationCase{"2^3^2", {}, {
        "2 | 2 = 2 → в стек | 2",
        "3 | 3 = 3 → в стек | 2 3",
        "^ | 2 ^ 3 = 8 | 8",
        "2 | 2 = 2 → в стек | 8 2",
        "^ | 8 ^ 2 = 64 | 64"}, -1},
    // A negative right operand is bracketed.
    EvaluationCase{"a-b", {{"a", 3}}, {
        "a | a = 3 → в стек | 3",
        "b | b = -1 → в стек | 3 -1",
        "- | 3 - (-1) = 4 | 4"}, -1},
    EvaluationCase{"a+b)", {{"a", 1}, {"b", 2}}, {
        "a | a = 1 → в стек | 1",
        "b | b = 2 → в стек | 1 2",
        "+ | 1 + 2 = 3 | 3",
        "!) | Ошибка: непарная скобка | 3"}, 3},
    EvaluationCase{"-5", {}, {
        "5 | 5 = 5 → в стек | 5",
        "!- | Ошибка: операции «-» не хватает операнда | 5"}, 1},
    // The error stops the table at the "/"; the operands it popped are gone.
    EvaluationCase{"1+2/0*3", {}, {
        "1 | 1 = 1 → в стек | 1",
        "2 | 2 = 2 → в стек | 1 2",
        "0 | 0 = 0 → в стек | 1 2 0",
        "!/ | 2 / 0: деление на ноль | 1 2 0"}, 3},
    EvaluationCase{"0^(0-1)", {}, {
        "0 | 0 = 0 → в стек | 0",
        "0 | 0 = 0 → в стек | 0 0",
        "1 | 1 = 1 → в стек | 0 0 1",
        "- | 0 - 1 = -1 | 0 -1",
        "!^ | 0 ^ (-1): деление на ноль | 0 -1"}, 4},
    // Errors tied to no entry.
    EvaluationCase{"a b", {}, {
        "a | a = -1 → в стек | -1",
        "b | b = -1 → в стек | -1 -1",
        "! | «b» (лексема 2): лишний операнд | -1 -1"}, -1},
    EvaluationCase{"", {}, {"! | Ошибка: выражение пусто | "}, -1}));

TEST_F(Recorded, ThirdIsRoundedWhenStored)
{
    Build(arith, "1/3");
    arith.Evaluate();
    ASSERT_EQ(recorder.Evaluation.size(), 3u);
    const TEvaluationRow &row = recorder.Evaluation[2];
    EXPECT_TRUE(row.IsOperation);
    EXPECT_EQ(row.Exact, 1.0 / 3.0);
    EXPECT_EQ(row.Stored, arith.Result);
    EXPECT_EQ(FloatToStr(row.Exact), "0.333333333333333");
    EXPECT_EQ(FloatToStr(row.Stored), "0.333333343267441");
    EXPECT_TRUE(row.Rounded());
    EXPECT_EQ(FloatBits(row.Stored), "3EAAAAAB");
    EXPECT_EQ(EvaluationAction(row), "1 / 3 = 0.333333343267441");
    // Operand rows carry no result.
    EXPECT_FALSE(recorder.Evaluation[0].IsOperation);
    EXPECT_FALSE(recorder.Evaluation[0].Rounded());
}

TEST_F(Recorded, ExactProductIsNotRounded)
{
    Build(arith, "4*2");
    arith.Evaluate();
    ASSERT_EQ(recorder.Evaluation.size(), 3u);
    EXPECT_EQ(recorder.Evaluation[2].Exact, 8.0);
    EXPECT_FALSE(recorder.Evaluation[2].Rounded());
}

TEST_F(Recorded, NinesSquaredShowsTheLostUnit)
{
    Build(arith, "9999*9999");
    arith.Evaluate();
    ASSERT_EQ(recorder.Evaluation.size(), 3u);
    const TEvaluationRow &row = recorder.Evaluation[2];
    EXPECT_EQ(row.Exact, 99980001.0);
    EXPECT_EQ(row.Stored, 99980000.0f);
    EXPECT_TRUE(row.Rounded());
}

struct BitsCase {
    float value;
    const char *bits;
};

class FloatBitsCases : public testing::TestWithParam<BitsCase> {};

TEST_P(FloatBitsCases, EightUpperHexDigits) { EXPECT_EQ(FloatBits(GetParam().value), GetParam().bits); }

INSTANTIATE_TEST_SUITE_P(Cases, FloatBitsCases, testing::Values(
    BitsCase{1 / 3.f, "3EAAAAAB"},
    BitsCase{1, "3F800000"},
    BitsCase{-2, "C0000000"},
    BitsCase{0, "00000000"},   // leading zeros kept
    BitsCase{-0.0f, "80000000"}));

// ---- when the tables are cleared ---------------------------------------------------------------

TEST_F(Recorded, EachPassStartsItsTablesAfresh)
{
    Build(arith, "a+b");
    arith.Evaluate();
    const std::vector<std::string> translation = Lines(recorder.Translation, arith);
    ASSERT_EQ(recorder.Evaluation.size(), 3u);

    arith.Evaluate(); // a second evaluation replaces the rows, and keeps the translation
    EXPECT_EQ(recorder.Evaluation.size(), 3u);
    EXPECT_EQ(Lines(recorder.Translation, arith), translation);

    Build(arith, "c");
    EXPECT_TRUE(recorder.Evaluation.empty());
    EXPECT_EQ(Lines(recorder.Translation, arith), std::vector<std::string>{
        "c | операнд → в Полиз | операнды идут в Полиз сразу |  | c"});

    // BuildPoliz alone, without a new lexical pass, also starts afresh.
    arith.BuildPoliz();
    EXPECT_EQ(recorder.Translation.size(), 1u);
}

TEST_F(Recorded, RefusedBuildLeavesNoRows)
{
    // 20 distinct variables: more than the grid holds.
    std::string expression = "v0";
    for (int i = 1; i < 20; ++i)
        expression += "+v" + std::to_string(i);
    Build(arith, expression);
    ASSERT_NE(arith.Error, "");
    EXPECT_EQ(arith.PolizCount, 0);
    EXPECT_TRUE(recorder.Translation.empty());

    arith.Evaluate();
    EXPECT_EQ(Lines(recorder.Evaluation, arith), std::vector<std::string>{"! | Ошибка: выражение пусто | "});

    // 51 tokens.
    std::string tokens = "a";
    for (int i = 0; i < 25; ++i)
        tokens += "+a";
    Build(arith, tokens);
    ASSERT_NE(arith.Error, "");
    EXPECT_EQ(arith.TokenCount, 0);
    EXPECT_TRUE(recorder.Translation.empty());
    EXPECT_TRUE(recorder.Evaluation.empty());
}

// ---- token spans, POLIZ tokens, the failing entry (recorder or not) ----------------------------

struct SpanCase {
    const char *expression;
    std::vector<std::pair<int, int>> spans; // offset, length
    std::vector<int> polizToken;
};

void PrintTo(const SpanCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class TokenPlaces : public testing::TestWithParam<SpanCase> {};

TEST_P(TokenPlaces, SpansAndPolizTokens)
{
    const auto &c = GetParam();
    TArith arith;
    Build(arith, c.expression);
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < arith.TokenCount; ++i) {
        spans.emplace_back(arith.TokenSpans[i].Offset, arith.TokenSpans[i].Length);
        EXPECT_EQ(std::string(c.expression).substr(arith.TokenSpans[i].Offset, arith.TokenSpans[i].Length),
                  arith.Tokens[i]);
    }
    EXPECT_EQ(spans, c.spans);
    EXPECT_EQ(std::vector<int>(arith.PolizToken.begin(), arith.PolizToken.begin() + arith.PolizCount),
              c.polizToken);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenPlaces, testing::Values(
    SpanCase{"a+b*2", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, {0, 2, 4, 3, 1}},
    SpanCase{" a1 +(b*2)", {{1, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}, {0, 3, 5, 4, 1}},
    SpanCase{"a  bc", {{0, 1}, {3, 2}}, {0, 1}},                   // a word ending the text
    SpanCase{"a)", {{0, 1}, {1, 1}}, {0, 1}},                      // the stray bracket is its own
    SpanCase{"(a", {{0, 1}, {1, 1}}, {1, 0}},                      // the drained "(" points back
    SpanCase{"\xD0\xB1+\xD0\xB2", {{0, 2}, {2, 1}, {3, 2}}, {0, 2, 1}}, // bytes, not characters
    SpanCase{"", {}, {}}));

struct ErrorCase {
    const char *expression;
    int errorEntry;
    const char *token; // the token the failing entry came from, "" for none
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class ErrorPlace : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorPlace, EntryAndItsToken)
{
    const auto &c = GetParam();
    TArith arith;
    Build(arith, c.expression);
    arith.Evaluate();
    EXPECT_EQ(arith.ErrorEntry, c.errorEntry);
    std::string token;
    if (arith.ErrorEntry >= 0) {
        const TTokenSpan span = arith.TokenSpans[arith.PolizToken[arith.ErrorEntry]];
        token = arith.Expression.substr(span.Offset, span.Length).str() + "@" + std::to_string(span.Offset);
    }
    EXPECT_EQ(token, c.token);
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorPlace, testing::Values(
    ErrorCase{"a+b", -1, ""},
    ErrorCase{"(a+b))", 3, ")@5"},
    ErrorCase{"(a+b", 3, "(@0"},        // the unmatched "(" drained at the end
    ErrorCase{"a+", 1, "+@1"},
    ErrorCase{"a*(b-)", 3, "*@1"},      // "-" takes a and b; it is "*" that lacks one
    ErrorCase{"1+2/0*3", 3, "/@3"},
    ErrorCase{"4/(2-2)+1", 4, "/@1"},   // the "/" that divides, not an earlier entry
    ErrorCase{"0^(0-1)", 4, "^@1"},
    ErrorCase{"a b", -1, ""},
    ErrorCase{"", -1, ""},
    ErrorCase{"  ", -1, ""}));

// ---- faults marked where they enter, names that look like numbers ---------------

struct FaultCase {
    const char *expression;
    const char *token;   // the token of the marked row, "" for the final drain, nullptr for none
    const char *fault;   // a part of the fault's text
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class Faults : public testing::TestWithParam<FaultCase> {};

// The first fault the evaluation will meet is marked on one row, the one
// where it came in; a POLIZ that evaluates marks none, whatever it looks like.
TEST_P(Faults, OnTheRowWhereItEnters)
{
    const FaultCase &c = GetParam();
    TArith arith;
    TStepRecorder recorder;
    arith.Observer = &recorder;
    Build(arith, c.expression);
    std::vector<const TTranslationRow *> marked;
    for (const TTranslationRow &row : recorder.Translation)
        if (!row.Fault.empty())
            marked.push_back(&row);
    if (!c.token) {
        EXPECT_TRUE(marked.empty()) << marked.front()->Fault;
        return;
    }
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0]->TokenText, c.token);
    EXPECT_NE(marked[0]->Fault.find(c.fault), std::string::npos) << marked[0]->Fault;
    // The evaluation does stop.
    arith.Evaluate();
    EXPECT_FALSE(arith.Error.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Faults, testing::Values(
    FaultCase{"a+b*2", nullptr, ""},
    FaultCase{"a b+", nullptr, ""}, // a b + : two operands, then their operation
    FaultCase{"(a", "", "непарная ( уходит в Полиз"},
    FaultCase{"a)", ")", "непарная ) остаётся в Полизе"},
    FaultCase{"a b", "b", "операнд сразу после операнда"},
    FaultCase{"(a)(b)", "(", "скобка ( сразу после операнда"},
    FaultCase{"+a", "+", "у операции «+» нет левого операнда"},
    FaultCase{"a*-b", "*", "у операции «*» нет правого операнда"},
    FaultCase{"a+", "+", "у операции «+» нет правого операнда"}));

// The step tables write a double and the single it was rounded to with
// the digits that tell them apart, where FloatToStr's 15 would not.
TEST(ExactAndStored, DifferInTextWheneverTheyDiffer)
{
    struct Case {
        float a, b;
        const char *exact, *stored;
    };
    const Case cases[] = {
        {16777216.0f, 1e-8f, "16777216.00000001", "16777216"},
        {1.0f, 3.0f, "0.3333333333333333", "0.33333334"}, // a / b below
        {3.0f, 4.0f, "0.75", "0.75"},
    };
    for (const Case &c : cases) {
        TArith arith;
        TCommands commands(arith);
        const std::string expression = c.a == 16777216.0f ? "a+b" : "a/b";
        commands.Build(expression);
        commands.SetValue("a", c.a);
        commands.SetValue("b", c.b);
        ASSERT_TRUE(commands.Evaluate()) << expression;
        const TEvaluationRow &row = commands.Recorder.Evaluation.at(2);
        std::string exact, stored;
        AppendCell(exact, row, TEvaluationColumn::Exact, TValueJoin::Blanks, {}, [](double v) { return FloatToStr(v); });
        AppendCell(stored, row, TEvaluationColumn::Stored, TValueJoin::Blanks, {}, [](double v) { return FloatToStr(v); });
        EXPECT_EQ(exact, c.exact);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(row.Rounded(), exact != stored);
    }
}

TEST(Notes, ANumberThatIsANameAndAValueNeverGiven)
{
    TArith arith;
    TCommands commands(arith);
    commands.Build("0.1+a+b+2");
    const std::vector<TTranslationRow> &rows = commands.Recorder.Translation;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].Note, NotANumberNote);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Note, "") << rows[i].TokenText.str();

    ASSERT_EQ(commands.SetValue("a", -1), TValueOutcome::Given); // -1 given is a value given
    commands.Evaluate();
    std::vector<std::string> noted;
    for (const TEvaluationRow &row : commands.Recorder.Evaluation)
        if (!row.Note.empty())
            noted.push_back(row.EntryText.str());
    EXPECT_EQ(noted, (std::vector<std::string>{"0.1", "b"}));
    std::vector<std::string> warnings;
    for (const TWarning &warning : commands.Warnings())
        warnings.push_back(warning.Text());
    EXPECT_EQ(warnings, (std::vector<std::string>{"«0.1» — не число: числа здесь только целые от 0 до 9999; это имя "
                                                  "переменной, её значение -1, пока оно не задано",
                                                  "переменной «b» не задано значение: взято -1"}));

    commands.Reset(); // the table is empty, and a's value with it
    commands.Build("a");
    commands.Evaluate();
    EXPECT_EQ(commands.Recorder.Evaluation.at(0).Note, NeverGivenNote);
}

TEST(ErrorEntry, ANewBuildForgetsIt)
{
    TArith arith;
    Build(arith, "a+");
    arith.Evaluate();
    ASSERT_EQ(arith.ErrorEntry, 1);
    Build(arith, "a");
    EXPECT_EQ(arith.ErrorEntry, -1);
    Build(arith, "a+");
    arith.Evaluate();
    arith.OperandTable.Clear(); // the operand is no longer known: it fails at its own entry
    arith.Evaluate();
    EXPECT_EQ(arith.ErrorEntry, 0);
}

// ---- a recorder changes nothing ----------------------------------------------------------------

const char *const Pieces[] = {"a", "b", "c", "x1", "0", "1", "2", "3", "10", "9999", "+", "-", "*", "/",
                              "^", "(", ")", " ", "v"};

std::string RandomExpression(std::mt19937 &random)
{
    std::uniform_int_distribution<int> length(0, 30);
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(Pieces)) - 1);
    std::string text;
    for (int n = length(random); n > 0; --n) {
        text += Pieces[piece(random)];
        if (text.back() == 'v') // fresh names now and then fill the operand table
            text += std::to_string(random() % 40);
    }
    return text;
}

void ExpectSameState(const TArith &with, const TArith &without)
{
    ASSERT_EQ(with.TokenCount, without.TokenCount);
    for (int i = 0; i < with.TokenCount; ++i) {
        EXPECT_EQ(with.Tokens[i], without.Tokens[i]);
        EXPECT_EQ(with.TokenSpans[i].Offset, without.TokenSpans[i].Offset);
        EXPECT_EQ(with.TokenSpans[i].Length, without.TokenSpans[i].Length);
    }
    ASSERT_EQ(with.PolizCount, without.PolizCount);
    for (int i = 0; i < with.PolizCount; ++i) {
        EXPECT_EQ(with.Poliz[i], without.Poliz[i]);
        EXPECT_EQ(with.PolizToken[i], without.PolizToken[i]);
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(with.Result), std::bit_cast<std::uint32_t>(without.Result));
    EXPECT_EQ(with.Error, without.Error);
    EXPECT_EQ(with.ErrorEntry, without.ErrorEntry);
    ASSERT_EQ(with.OpTable.Count, without.OpTable.Count);
    for (int i = 0; i < with.OpTable.Count; ++i) {
        EXPECT_EQ(with.OpTable.Items[i].Name, without.OpTable.Items[i].Name);
        EXPECT_EQ(with.OpTable.Items[i].Value, without.OpTable.Items[i].Value);
    }
    ASSERT_EQ(with.OperandTable.Count, without.OperandTable.Count);
    for (int i = 0; i < with.OperandTable.Count; ++i) {
        EXPECT_EQ(with.OperandTable.Items[i].Name, without.OperandTable.Items[i].Name);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(with.OperandTable.Items[i].Value),
                  std::bit_cast<std::uint32_t>(without.OperandTable.Items[i].Value));
    }
    EXPECT_TRUE(with.OpStack.IsEmpty());
    ASSERT_EQ(with.ValueStack.Count, without.ValueStack.Count);
    for (int i = 0; i < with.ValueStack.Count; ++i)
        EXPECT_EQ(with.ValueStack.Items[i].Value, without.ValueStack.Items[i].Value);
}

// The tables agree with what the translator left.
void ExpectRowsMatch(const TStepRecorder &recorder, const TArith &arith, bool evaluated)
{
    if (!recorder.Translation.empty()) {
        EXPECT_EQ(recorder.Translation.back().PolizCount, arith.PolizCount);
        EXPECT_EQ(recorder.Translation.back().StackDepth, 0);
        EXPECT_TRUE(OperationStackAfter(recorder.Translation, recorder.Translation.size() - 1).empty());
    } else {
        EXPECT_EQ(arith.PolizCount, 0);
    }
    if (!evaluated)
        return;
    ASSERT_FALSE(recorder.Evaluation.empty());
    const TEvaluationRow &last = recorder.Evaluation.back();
    ASSERT_EQ(last.IsError, !arith.Error.empty());
    if (last.IsError) {
        EXPECT_TRUE(ErrorRowSays(last, arith.Error)) << last.Error;
        EXPECT_EQ(last.Entry, arith.ErrorEntry);
    } else {
        const std::vector<float> stack = ValueStackAfter(recorder.Evaluation, recorder.Evaluation.size() - 1);
        EXPECT_EQ(stack.size(), 1u);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(stack.back()), std::bit_cast<std::uint32_t>(arith.Result));
        EXPECT_EQ(static_cast<int>(recorder.Evaluation.size()), arith.PolizCount);
    }
}

TEST(RecorderProperty, ChangesNothingTheTranslatorLeaves)
{
    std::mt19937 random(20260108);
    TArith with, without;
    TStepRecorder recorder;
    with.Observer = &recorder;
    with.FillOpTable();
    without.FillOpTable();
    for (int step = 0; step < 3000; ++step) {
        const std::string expression = RandomExpression(random);
        SCOPED_TRACE("step " + std::to_string(step) + ": \"" + expression + "\"");
        bool evaluated = false;
        switch (random() % 8) {
        case 0: // «Обнулить Таблицу»
            with.OperandTable.Clear();
            without.OperandTable.Clear();
            break;
        case 1: case 2: // give the operands some values
            for (TArith *arith : {&with, &without})
                for (int i = 0; i < arith->OperandTable.Count; ++i)
                    if (i % 2 == step % 2)
                        arith->OperandTable.Items[i].SetValue(static_cast<float>(i) - 2.5f);
            [[fallthrough]];
        case 3: case 4:
            with.Evaluate();
            without.Evaluate();
            evaluated = true;
            break;
        default:
            Build(with, expression);
            Build(without, expression);
            if (random() % 2 == 0) {
                with.Evaluate();
                without.Evaluate();
                evaluated = true;
            }
        }
        ExpectSameState(with, without);
        ExpectRowsMatch(recorder, with, evaluated);
        if (testing::Test::HasFailure())
            break;
    }
}

} // namespace
