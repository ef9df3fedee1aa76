// Where the recorder places tokens, POLIZ entries, the failing entry and
// the faults, the notes on names, and that a recorder changes nothing.
#include "Messages.h"
#include "StepColumns.h"
#include "StepsFixture.h"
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

using namespace steps_test;

// ---- token spans, POLIZ tokens, the failing entry (recorder or not) ----------------------------

struct SpanCase {
    const char *expression;
    std::vector<std::pair<int, int>> spans; // offset, length
    // For each POLIZ entry, the index of the token it came from: "a+b*2" becomes a b 2 * +, whose
    // tokens are 0 2 4 3 1.
    std::vector<int> polizToken;
};

// gtest finds this function by argument lookup and uses it to print a parameter, so a failing case
// is named by its expression.
void PrintTo(const SpanCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class TokenPlaces : public testing::TestWithParam<SpanCase> {};

// Builds without evaluating and checks two mappings: from a token to its bytes in the text, and
// from a POLIZ entry to its token.
TEST_P(TokenPlaces, SpansAndPolizTokens)
{
    const auto &c = GetParam();
    TArith arith;
    Build(arith, c.expression);
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < arith.TokenCount; ++i) {
        spans.emplace_back(arith.TokenSpans[i].Offset, arith.TokenSpans[i].Length);
        // Cuts the token out of the source by its span, which ties offset and length to the
        // token's own text as well as to the expected numbers.
        EXPECT_EQ(std::string(c.expression).substr(arith.TokenSpans[i].Offset, arith.TokenSpans[i].Length),
                  arith.Tokens[i]);
    }
    EXPECT_EQ(spans, c.spans);
    // Elements past PolizCount belong to no entry, so the comparison stops there.
    EXPECT_EQ(std::vector<int>(arith.PolizToken.begin(), arith.PolizToken.begin() + arith.PolizCount),
              c.polizToken);
}

// In " a1 +(b*2)" the brackets are tokens 2 and 6 and have no entry, since a matched pair does not
// reach the POLIZ: a1 b 2 * + gives 0 3 5 4 1. An unmatched bracket does get an entry, as in "a)".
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
    // Zero-based index into the POLIZ, or -1 when no single entry failed.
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
    // "a b" ends with an error too, as the fault cases below show, yet -1 is expected for it: the
    // surplus operand is not the failure of one entry.
    arith.Evaluate();
    EXPECT_EQ(arith.ErrorEntry, c.errorEntry);
    std::string token;
    // With -1 there is no token to look up, and the index below would fall outside the array.
    if (arith.ErrorEntry >= 0) {
        const TTokenSpan span = arith.TokenSpans[arith.PolizToken[arith.ErrorEntry]];
        // The offset tells equal tokens apart: "(a+b))" has one ")" at byte 4 and another at 5,
        // and the second is the stray one.
        token = arith.Expression.substr(span.Offset, span.Length).str() + "@" + std::to_string(span.Offset);
    }
    EXPECT_EQ(token, c.token);
}

// "4/(2-2)+1" becomes 4 2 2 - / 1 +. The difference is 0, so entry 4, the "/", fails, and its
// token stands at byte 1. "1+2/0*3" becomes 1 2 0 / 3 * + and stops at entry 3.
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
    // Set before the build, because the rows read below are recorded while it runs.
    arith.Observer = &recorder;
    Build(arith, c.expression);
    // These pointers lead into the recorder's own table, so they hold only while that table is not
    // refilled.
    std::vector<const TTranslationRow *> marked;
    for (const TTranslationRow &row : recorder.Translation)
        if (!row.Fault.empty())
            marked.push_back(&row);
    // A null token means that no row may be marked. The text after << is evaluated only when the
    // check fails, so front() is not called on an empty list.
    if (!c.token) {
        EXPECT_TRUE(marked.empty()) << marked.front()->Fault;
        return;
    }
    // Stops the test here on any other count, since marked[0] is read next.
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0]->TokenText, c.token);
    EXPECT_NE(marked[0]->Fault.find(c.fault), std::string::npos) << marked[0]->Fault;
    // The evaluation does stop.
    arith.Evaluate();
    EXPECT_FALSE(arith.Error.empty());
}

// "a*-b" becomes a * b -, because "-" has the lower priority and drives "*" out before b arrives.
// The "*" then finds a alone on the stack, so the mark falls on "*" and not on "-".
INSTANTIATE_TEST_SUITE_P(Cases, Faults, testing::Values(
    FaultCase{"a+b*2", nullptr, ""},
    FaultCase{"a b+", nullptr, ""}, // a b + : two operands, then their operation
    FaultCase{"(a", "", "непарная «(» уходит в Полиз"},
    FaultCase{"a)", ")", "непарная «)» остаётся в Полизе"},
    FaultCase{"a b", "b", "операнд сразу после операнда"},
    FaultCase{"(a)(b)", "(", "скобка «(» сразу после операнда"},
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
    // At 16777216, which is 2 to the 24th, neighbouring singles are 2 apart, so the added 1e-8 is
    // lost when the sum is stored. Fifteen digits leave seven after the point and would print
    // 16777216 for both; a sixteenth shows the difference.
    const Case cases[] = {
        {16777216.0f, 1e-8f, "16777216.00000001", "16777216"},
        {1.0f, 3.0f, "0.3333333333333333", "0.33333334"}, // a / b below
        {3.0f, 4.0f, "0.75", "0.75"},
    };
    for (const Case &c : cases) {
        TArith arith;
        TCommands commands(arith);
        // The first case is a sum and the others are quotients; the value of a decides which.
        const std::string expression = c.a == 16777216.0f ? "a+b" : "a/b";
        commands.Build(expression);
        commands.SetValue("a", c.a);
        commands.SetValue("b", c.b);
        ASSERT_TRUE(commands.Evaluate()) << expression;
        // Rows 0 and 1 push a and b, so row 2 is the operation, the one with an exact and a stored
        // result.
        const TEvaluationRow &row = commands.Recorder.Evaluation.at(2);
        std::string exact, stored;
        AppendCell(exact, row, TEvaluationColumn::Exact, TValueJoin::Blanks, {}, [](double v) { return FloatToStr(v); });
        AppendCell(stored, row, TEvaluationColumn::Stored, TValueJoin::Blanks, {}, [](double v) { return FloatToStr(v); });
        EXPECT_EQ(exact, c.exact);
        EXPECT_EQ(stored, c.stored);
        // Rounded must agree with the texts in both directions: 0.75 fits a single exactly, so its
        // two texts are equal and the flag is false.
        EXPECT_EQ(row.Rounded(), exact != stored);
    }
}

TEST(Notes, ANumberThatIsANameAndAValueNeverGiven)
{
    TArith arith;
    TCommands commands(arith);
    // Three of these names would stand for -1 if nothing were given: 0.1, a and b. The 2 is a
    // proper number and gets no remark.
    commands.Build("0.1+a+b+2");
    const std::vector<TTranslationRow> &rows = commands.Recorder.Translation;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].Note, "не число: числа здесь только целые от 0 до 9999; это имя переменной, её значение -1, "
                            "пока оно не задано");
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Note, "") << rows[i].TokenText.str();

    // The value given equals the default, so a number comparison could not tell "given" from
    // "never given".
    ASSERT_EQ(commands.SetValue("a", -1), TValueOutcome::Given); // -1 given is a value given
    commands.Evaluate();
    std::vector<std::string> noted;
    for (const TEvaluationRow &row : commands.Recorder.Evaluation)
        if (!row.Note.empty())
            noted.push_back(row.EntryText.str());
    // The a is absent although it evaluates to -1 just as b does.
    EXPECT_EQ(noted, (std::vector<std::string>{"0.1", "b"}));
    std::vector<std::string> warnings;
    for (const TWarning &warning : commands.Warnings())
        warnings.push_back(warning.Text());
    // 0.1 is also a name without a value, but it gets one warning, not a second one about the
    // missing value.
    EXPECT_EQ(warnings, (std::vector<std::string>{"«0.1» — не число: числа здесь только целые от 0 до 9999; это имя "
                                                  "переменной, её значение -1, пока оно не задано",
                                                  "переменной «b» не задано значение: взято -1"}));

    commands.Reset(); // the table is empty, and a's value with it
    commands.Build("a");
    commands.Evaluate();
    EXPECT_EQ(commands.Recorder.Evaluation.at(0).Note, NeverGivenNote);
}

// ErrorEntry describes the latest run only: a build puts it back to -1, and a second evaluation of
// the same POLIZ replaces it.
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
    // The POLIZ a + stays as it was built, so the second run stops at entry 0, the a, before it
    // can reach the "+" that failed at entry 1.
    arith.OperandTable.Clear(); // the operand is no longer known: it fails at its own entry
    arith.Evaluate();
    EXPECT_EQ(arith.ErrorEntry, 0);
}

// ---- a recorder changes nothing ----------------------------------------------------------------

const char *const Pieces[] = {"a", "b", "c", "x1", "0", "1", "2", "3", "10", "9999", "+", "-", "*", "/",
                              "^", "(", ")", " ", "v"};

// Joins 0 to 30 pieces with no regard for grammar, so broken expressions come up as well as good
// ones. Neighbours may merge into one token: "a" followed by "10" reads as the name a10.
std::string RandomExpression(std::mt19937 &random)
{
    std::uniform_int_distribution<int> length(0, 30);
    // The distribution includes both ends, hence the -1.
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(Pieces)) - 1);
    std::string text;
    for (int n = length(random); n > 0; --n) {
        text += Pieces[piece(random)];
        if (text.back() == 'v') // fresh names now and then fill the operand table
            text += std::to_string(random() % 40);
    }
    return text;
}

// Compares what the two translators hold, field by field. The counts are asserted before each loop
// so that no index runs past the shorter side; a failed ASSERT leaves this helper only, not the
// calling test.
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
    // Bits are compared because == would call two equal NaNs different and would take 0 and -0 for
    // the same.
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
    // An expression without tokens gives no rows, and then the POLIZ must be empty too. Otherwise
    // the last row must show the final POLIZ length and an operation stack drained to nothing.
    if (!recorder.Translation.empty()) {
        EXPECT_EQ(recorder.Translation.back().PolizCount, arith.PolizCount);
        EXPECT_EQ(recorder.Translation.back().StackDepth, 0);
        EXPECT_TRUE(OperationStackAfter(recorder.Translation, recorder.Translation.size() - 1).empty());
    } else {
        EXPECT_EQ(arith.PolizCount, 0);
    }
    if (!evaluated)
        return;
    // Even an empty POLIZ must leave a row when evaluated, and it has to be an error row, since a
    // good run has as many rows as entries.
    ASSERT_FALSE(recorder.Evaluation.empty());
    const TEvaluationRow &last = recorder.Evaluation.back();
    ASSERT_EQ(last.IsError, !arith.Error.empty());
    if (last.IsError) {
        EXPECT_TRUE(ErrorRowSays(last, arith.Error)) << last.Error;
        EXPECT_EQ(last.Entry, arith.ErrorEntry);
    } else {
        // Replays the recorded rows to rebuild the stack; a run without error must end with one
        // value, the result.
        const std::vector<float> stack = ValueStackAfter(recorder.Evaluation, recorder.Evaluation.size() - 1);
        EXPECT_EQ(stack.size(), 1u);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(stack.back()), std::bit_cast<std::uint32_t>(arith.Result));
        EXPECT_EQ(static_cast<int>(recorder.Evaluation.size()), arith.PolizCount);
    }
}

TEST(RecorderProperty, ChangesNothingTheTranslatorLeaves)
{
    // The fixed seed makes a failing step come up again on the next run with the same standard
    // library; the distributions may differ between libraries.
    std::mt19937 random(20260108);
    // Both translators live through the whole loop, so tables, values and errors left by one step
    // are the starting state of the next.
    TArith with, without;
    TStepRecorder recorder;
    with.Observer = &recorder;
    with.FillOpTable();
    without.FillOpTable();
    for (int step = 0; step < 3000; ++step) {
        // Drawn on each step, even if the step does not build it, so the trace may name a text
        // that was not used.
        const std::string expression = RandomExpression(random);
        SCOPED_TRACE("step " + std::to_string(step) + ": \"" + expression + "\"");
        bool evaluated = false;
        switch (random() % 8) {
        case 0: // «Обнулить Таблицу»
            with.OperandTable.Clear();
            without.OperandTable.Clear();
            break;
        // Sets the operands whose index has the parity of the step: on an even step items 0, 2 and
        // 4 get -2.5, -0.5 and 1.5.
        case 1: case 2: // give the operands some values
            for (TArith *arith : {&with, &without})
                for (int i = 0; i < arith->OperandTable.Count; ++i)
                    if (i % 2 == step % 2)
                        arith->OperandTable.Items[i].SetValue(static_cast<float>(i) - 2.5f);
            [[fallthrough]];
        // Evaluates the POLIZ of an earlier build again, possibly after its operand table was
        // cleared.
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
        // After one difference the two states would go on differing, and thousands of later
        // failures would bury the first.
        if (testing::Test::HasFailure())
            break;
    }
}

} // namespace
