// The recorded rows of a translation and an evaluation, and when they are
// cleared. StepFaultsTest.cpp has where tokens and faults are placed.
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

// ---- translation -------------------------------------------------------------------------------

struct TranslationCase {
    const char *expression;
    // An exact match, spaces included: an empty stack or POLIZ leaves nothing between its bars, so
    // "|  |" in the stack column means the stack is empty after that row. Rows made at the end of
    // the expression have no token and begin with a space.
    std::vector<std::string> rows;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case instead of the expression.
void PrintTo(const TranslationCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

// WithParamInterface rather than TestWithParam, because Recorded already derives from
// testing::Test and a second Test base would make the fixture ambiguous.
class TranslationRows : public Recorded, public testing::WithParamInterface<TranslationCase> {};

TEST_P(TranslationRows, OneRowPerAction)
{
    const auto &c = GetParam();
    Build(arith, c.expression);
    // Rows keep a POLIZ length, not a copy, so Lines cuts prefixes from the finished POLIZ and
    // must run while arith still holds this expression. EXPECT lets the checks below run even when
    // the text differs.
    EXPECT_EQ(Lines(recorder.Translation, arith), c.rows);
    for (std::size_t i = 0; i < recorder.Translation.size(); ++i) {
        const TTranslationRow &row = recorder.Translation[i];
        EXPECT_EQ(row.Number, static_cast<int>(i) + 1);
        // Token is a zero-based index into arith.Tokens. It is negative in rows that empty the
        // stack at the end of the expression, and those must have an empty text.
        EXPECT_EQ(row.TokenText, row.Token >= 0 ? arith.Tokens[row.Token] : "") << row.Number;
        // A row that appended an entry points at it: the last of its POLIZ.
        if (row.PolizEntry >= 0) {
            // PolizEntry is zero-based and PolizCount is the length after the row. In a+b*2 the
            // popped «*» becomes entry 3 while the count becomes 4. A negative PolizEntry means
            // the row appended nothing, as when an operation is pushed.
            EXPECT_EQ(row.PolizEntry + 1, row.PolizCount) << row.Number;
        }
    }
}

// One token can give several rows. In (a+b)*c the ")" first moves «+» to the POLIZ, then takes "("
// off the stack without appending it. In "a+b)" there are no closing rows, since the stray bracket
// has already emptied the stack, and a blank expression expects no rows at all.
INSTANTIATE_TEST_SUITE_P(Cases, TranslationRows, testing::Values(
    TranslationCase{"a+b*2", {
        "a | операнд → в Полиз | операнд сразу идёт в Полиз |  | a",
        "+ | операция «+» → в стек | стек пуст: «+» в стек | + | a",
        "b | операнд → в Полиз | операнд сразу идёт в Полиз | + | a b",
        "* | операция «*» → в стек | на вершине стека «+» (приоритет 1) ниже «*» (приоритет 2): «*» в стек | + * | a b",
        "2 | операнд → в Полиз | операнд сразу идёт в Полиз | + * | a b 2",
        " | конец: «*» из стека → в Полиз | конец выражения: стек уходит в Полиз с вершины | + | a b 2 *",
        " | конец: «+» из стека → в Полиз | конец выражения: стек уходит в Полиз с вершины |  | a b 2 * +"}},
    TranslationCase{"(a+b)*c", {
        "( | «(» → в стек | «(» всегда идёт в стек | ( | ",
        "a | операнд → в Полиз | операнд сразу идёт в Полиз | ( | a",
        "+ | операция «+» → в стек | на вершине стека «(»: «+» в стек | ( + | a",
        "b | операнд → в Полиз | операнд сразу идёт в Полиз | ( + | a b",
        ") | «)»: из стека в Полиз до «(» | на вершине стека «+», а не «(»: «+» в Полиз | ( | a b +",
        ") | «)»: скобка «(» снята со стека | на вершине стека «(»: пара скобок закрыта |  | a b +",
        "* | операция «*» → в стек | стек пуст: «*» в стек | * | a b +",
        "c | операнд → в Полиз | операнд сразу идёт в Полиз | * | a b + c",
        " | конец: «*» из стека → в Полиз | конец выражения: стек уходит в Полиз с вершины |  | a b + c *"}},
    // Equal priorities: the stacked ^ leaves first.
    TranslationCase{"2^3^2", {
        "2 | операнд → в Полиз | операнд сразу идёт в Полиз |  | 2",
        "^ | операция «^» → в стек | стек пуст: «^» в стек | ^ | 2",
        "3 | операнд → в Полиз | операнд сразу идёт в Полиз | ^ | 2 3",
        "^ | «^» из стека → в Полиз | на вершине стека «^» (приоритет 3) не ниже «^» (приоритет 3): приоритеты равны, а операции "
        "левоассоциативны — первой выполняется левая, «^»; в математике «2^3^2» обычно значит «2^(3^2)», "
        "здесь это пишут со скобками; «^» в Полиз |  | 2 3 ^",
        "^ | операция «^» → в стек | стек пуст: «^» в стек | ^ | 2 3 ^",
        "2 | операнд → в Полиз | операнд сразу идёт в Полиз | ^ | 2 3 ^ 2",
        " | конец: «^» из стека → в Полиз | конец выражения: стек уходит в Полиз с вершины |  | 2 3 ^ 2 ^"}},
    // One token pops three operations, then is pushed: four rows.
    TranslationCase{"a+b*c^d-e", {
        "a | операнд → в Полиз | операнд сразу идёт в Полиз |  | a",
        "+ | операция «+» → в стек | стек пуст: «+» в стек | + | a",
        "b | операнд → в Полиз | операнд сразу идёт в Полиз | + | a b",
        "* | операция «*» → в стек | на вершине стека «+» (приоритет 1) ниже «*» (приоритет 2): «*» в стек | + * | a b",
        "c | операнд → в Полиз | операнд сразу идёт в Полиз | + * | a b c",
        "^ | операция «^» → в стек | на вершине стека «*» (приоритет 2) ниже «^» (приоритет 3): «^» в стек | + * ^ | a b c",
        "d | операнд → в Полиз | операнд сразу идёт в Полиз | + * ^ | a b c d",
        "- | «^» из стека → в Полиз | на вершине стека «^» (приоритет 3) не ниже «-» (приоритет 1): «^» в Полиз | + * | a b c d ^",
        "- | «*» из стека → в Полиз | на вершине стека «*» (приоритет 2) не ниже «-» (приоритет 1): «*» в Полиз | + | a b c d ^ *",
        "- | «+» из стека → в Полиз | на вершине стека «+» (приоритет 1) не ниже «-» (приоритет 1): приоритеты равны, а операции "
        "левоассоциативны — первой выполняется левая, «+»; «+» в Полиз |  | a b c d ^ * +",
        "- | операция «-» → в стек | стек пуст: «-» в стек | - | a b c d ^ * +",
        "e | операнд → в Полиз | операнд сразу идёт в Полиз | - | a b c d ^ * + e",
        " | конец: «-» из стека → в Полиз | конец выражения: стек уходит в Полиз с вершины |  | a b c d ^ * + e -"}},
    TranslationCase{"a*b+c", {
        "a | операнд → в Полиз | операнд сразу идёт в Полиз |  | a",
        "* | операция «*» → в стек | стек пуст: «*» в стек | * | a",
        "b | операнд → в Полиз | операнд сразу идёт в Полиз | * | a b",
        "+ | «*» из стека → в Полиз | на вершине стека «*» (приоритет 2) не ниже «+» (приоритет 1): «*» в Полиз |  | a b *",
        "+ | операция «+» → в стек | стек пуст: «+» в стек | + | a b *",
        "c | операнд → в Полиз | операнд сразу идёт в Полиз | + | a b * c",
        " | конец: «+» из стека → в Полиз | конец выражения: стек уходит в Полиз с вершины |  | a b * c +"}},
    // A stray ")" first empties the stack, then stands in the POLIZ.
    TranslationCase{"a+b)", {
        "a | операнд → в Полиз | операнд сразу идёт в Полиз |  | a",
        "+ | операция «+» → в стек | стек пуст: «+» в стек | + | a",
        "b | операнд → в Полиз | операнд сразу идёт в Полиз | + | a b",
        ") | «)»: из стека в Полиз до «(» | на вершине стека «+», а не «(»: «+» в Полиз |  | a b +",
        ") | непарная «)» → в Полиз | стек пуст, «(» в нём нет: «)» в Полиз |  | a b + )"}},
    TranslationCase{"(a", {
        "( | «(» → в стек | «(» всегда идёт в стек | ( | ",
        "a | операнд → в Полиз | операнд сразу идёт в Полиз | ( | a",
        " | конец: непарная «(» → в Полиз | конец выражения: непарная «(» тоже уходит в Полиз |  | a ("}},
    // An operation that lacks an operand is placed as usual.
    TranslationCase{"-5", {
        "- | операция «-» → в стек | стек пуст: «-» в стек | - | ",
        "5 | операнд → в Полиз | операнд сразу идёт в Полиз | - | 5",
        " | конец: «-» из стека → в Полиз | конец выражения: стек уходит в Полиз с вершины |  | 5 -"}},
    TranslationCase{"()", {
        "( | «(» → в стек | «(» всегда идёт в стек | ( | ",
        ") | «)»: скобка «(» снята со стека | на вершине стека «(»: пара скобок закрыта |  | "}},
    TranslationCase{"   ", {}}));

// Whatever the expression, an action or a rule names a sign or a bracket only in «».
TEST_F(Recorded, EverySignInAnActionOrRuleIsQuoted)
{
    // Between them these reach pushes, pops by higher and by equal priority, closed pairs, a stray
    // ")", brackets left open and a missing operand. A new kind of action or rule needs an
    // expression here that produces it, or its wording goes unchecked.
    for (const char *expression : {"a+b*2", "(a+b)*c", "2^3^2", "a-b-c/d", "a+b)", "((a", "()", "-5", "a*(b-c)^d)"}) {
        // The same recorder serves the whole list. Build starts the table afresh, so the loop
        // below sees rows of the current expression alone.
        Build(arith, expression);
        for (const TTranslationRow &row : recorder.Translation)
            for (const std::string &text : {TranslationAction(row), TranslationRule(row)}) {
                // Cut out what stands in «», then look for a sign left outside.
                std::string outside;
                int depth = 0;
                for (std::size_t i = 0; i < text.size(); ++i) {
                    // In UTF-8 each of these quotes takes two bytes, hence the comparison of two
                    // and the extra step of i. At the last byte of the text the compared piece is
                    // one byte long and simply does not match.
                    if (text.compare(i, 2, "«") == 0) {
                        ++depth;
                        ++i;
                    } else if (text.compare(i, 2, "»") == 0) {
                        --depth;
                        // Without this step the second byte of the closing quote would be read at
                        // depth 0 and copied into the outside text.
                        ++i;
                    } else if (depth == 0) {
                        // Copying byte by byte is enough for the search below: bytes of multi-byte
                        // UTF-8 characters never equal an ASCII sign, so Cyrillic letters, «→» and
                        // the long dash do not match it.
                        outside += text[i];
                    }
                }
                // A priority is said in brackets of the prose: «+» (приоритет 1).
                for (std::size_t at; (at = outside.find(" (приоритет ")) != std::string::npos;)
                    outside.erase(at, outside.find(')', at) + 1 - at);
                // By now quoted signs and the brackets around priorities are gone, so whatever is
                // found was written bare. An ASCII hyphen in the prose would fail here as well.
                EXPECT_EQ(outside.find_first_of("+-*/^()"), std::string::npos) << expression << ": " << text;
            }
    }
}

// ---- evaluation --------------------------------------------------------------------------------

struct EvaluationCase {
    const char *expression;
    // Variables left out keep -1, which several cases use to get a negative operand. Apply expects
    // SetValue to accept each listed name.
    Values values;
    std::vector<std::string> rows;
    // Zero-based index in the POLIZ, not in the expression: "a+b)" becomes a b + ), so the bracket
    // is entry 3. It is -1 after a success and also for errors that belong to no entry.
    int errorEntry;
};

void PrintTo(const EvaluationCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class EvaluationRows : public Recorded, public testing::WithParamInterface<EvaluationCase> {};

TEST_P(EvaluationRows, OneRowPerEntryAndTheError)
{
    const auto &c = GetParam();
    Build(arith, c.expression);
    // Has to come before Evaluate, or the operand rows would show other values than the case
    // lists.
    Apply(arith, c.values);
    const float result = arith.Evaluate();
    EXPECT_EQ(Lines(recorder.Evaluation, arith), c.rows);
    EXPECT_EQ(arith.ErrorEntry, c.errorEntry);
    // Stops the test here, because back() on an empty vector is undefined. Even an empty
    // expression must leave one row, its error.
    ASSERT_FALSE(recorder.Evaluation.empty());
    const TEvaluationRow &last = recorder.Evaluation.back();
    // Checked in both directions: a failed evaluation must end in an error row, and a successful
    // one must not.
    EXPECT_EQ(last.IsError, !arith.Error.empty());
    if (last.IsError) {
        // For an error tied to no entry both sides are -1.
        EXPECT_EQ(last.Entry, arith.ErrorEntry);
        EXPECT_TRUE(ErrorRowSays(last, arith.Error)) << last.Error;
    } else {
        // After a success the top of the replayed stack is the answer. Exact comparison is
        // intended, since the row should hold the very float that Evaluate returned.
        EXPECT_EQ(ValueStackAfter(recorder.Evaluation, recorder.Evaluation.size() - 1).back(), result);
    }
    for (std::size_t i = 0; i < recorder.Evaluation.size(); ++i)
        EXPECT_EQ(recorder.Evaluation[i].Number, static_cast<int>(i) + 1);
}

// The rows follow POLIZ order, so 2^3^2 is worked out as 2 3 ^ 2 ^: 8 first, then 64, not 512. In
// "a b" no operation joins the two values, so both stay on the stack and the error names the
// second by its token number, counted from 1.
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
    // So is a negative left one: «-1 ^ 2» would read as -(1 ^ 2).
    EvaluationCase{"a^2", {}, {
        "a | a = -1 → в стек | -1",
        "2 | 2 = 2 → в стек | -1 2",
        "^ | (-1) ^ 2 = 1 | 1"}, -1},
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
    // The failing operation brackets its negative left operand too.
    EvaluationCase{"a/0", {}, {
        "a | a = -1 → в стек | -1",
        "0 | 0 = 0 → в стек | -1 0",
        "!/ | (-1) / 0: деление на ноль | -1 0"}, 2},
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
    // The POLIZ is 1 3 /, so the operation is row 2. The assertion guards that index.
    ASSERT_EQ(recorder.Evaluation.size(), 3u);
    const TEvaluationRow &row = recorder.Evaluation[2];
    EXPECT_TRUE(row.IsOperation);
    // Exact keeps the quotient in double precision, before it is narrowed to the float in Stored.
    EXPECT_EQ(row.Exact, 1.0 / 3.0);
    EXPECT_EQ(row.Stored, arith.Result);
    EXPECT_EQ(FloatToStr(row.Exact), "0.333333333333333");
    // The nearest float to a third lies slightly above it, and with 15 digits printed the
    // difference shows from the eighth digit on.
    EXPECT_EQ(FloatToStr(row.Stored), "0.333333343267441");
    EXPECT_TRUE(row.Rounded());
    EXPECT_EQ(FloatBits(row.Stored), "3EAAAAAB");
    // The action quotes the stored float, not the exact quotient, so it agrees with the value that
    // later operations take from the stack.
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
    // 8 is a power of two and fits a float exactly, so narrowing changes nothing.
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
    // Between 2^26 and 2^27 neighbouring floats are 8 apart. 99980001 lies one above 99980000, a
    // multiple of 8, and so rounds down to it.
    EXPECT_EQ(row.Stored, 99980000.0f);
    EXPECT_TRUE(row.Rounded());
}

struct BitsCase {
    float value;
    const char *bits;
};

// Needs no translator or recorder, so it does not build on Recorded.
class FloatBitsCases : public testing::TestWithParam<BitsCase> {};

TEST_P(FloatBitsCases, EightUpperHexDigits) { EXPECT_EQ(FloatBits(GetParam().value), GetParam().bits); }

// The two zeros compare equal as floats and differ in the sign bit alone, so this pair shows that
// the bits are printed and not the value.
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
    // Kept as text, because the recorder's own rows may change under the next call.
    const std::vector<std::string> translation = Lines(recorder.Translation, arith);
    ASSERT_EQ(recorder.Evaluation.size(), 3u);

    arith.Evaluate(); // a second evaluation replaces the rows, and keeps the translation
    // Three again and not six: rows are replaced, not appended.
    EXPECT_EQ(recorder.Evaluation.size(), 3u);
    EXPECT_EQ(Lines(recorder.Translation, arith), translation);

    Build(arith, "c");
    // The old evaluation described the POLIZ of a+b, so a new Build has to drop it before anything
    // is evaluated.
    EXPECT_TRUE(recorder.Evaluation.empty());
    EXPECT_EQ(Lines(recorder.Translation, arith), std::vector<std::string>{
        "c | операнд → в Полиз | операнд сразу идёт в Полиз |  | c"});

    // BuildPoliz alone, without a new lexical pass, also starts afresh.
    arith.BuildPoliz();
    // Appending to the earlier row for "c" would give two.
    EXPECT_EQ(recorder.Translation.size(), 1u);
}

TEST_F(Recorded, RefusedBuildLeavesNoRows)
{
    // 20 distinct variables: more than the grid holds.
    std::string expression = "v0";
    // Gives v0 to v19 in 39 tokens, fewer than the 51 used below, so the number of variables is
    // what gets this one refused.
    for (int i = 1; i < 20; ++i)
        expression += "+v" + std::to_string(i);
    Build(arith, expression);
    ASSERT_NE(arith.Error, "");
    EXPECT_EQ(arith.PolizCount, 0);
    EXPECT_TRUE(recorder.Translation.empty());

    arith.Evaluate();
    // Evaluating after a refusal acts as for an empty expression and records a single error row.
    // That row also serves the last check of this test.
    EXPECT_EQ(Lines(recorder.Evaluation, arith), std::vector<std::string>{"! | Ошибка: выражение пусто | "});

    // 51 tokens.
    std::string tokens = "a";
    // 1 + 25 * 2 = 51 tokens with a single distinct variable, so the variable limit plays no part.
    for (int i = 0; i < 25; ++i)
        tokens += "+a";
    Build(arith, tokens);
    ASSERT_NE(arith.Error, "");
    // The tokens read before the refusal are not kept either.
    EXPECT_EQ(arith.TokenCount, 0);
    EXPECT_TRUE(recorder.Translation.empty());
    // The Evaluate above left one row, so an empty table proves that a refused Build clears the
    // evaluation too.
    EXPECT_TRUE(recorder.Evaluation.empty());
}

} // namespace
