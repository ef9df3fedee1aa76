/*
 * Checks how a TArith turns an infix expression into postfix order, which operands it collects and
 * with which values, and what it refuses. Helpers drive it through TCommands, and parameterised
 * suites compare the tokens, the operand table, Error, PolizCount and the operator stack with
 * tables of cases. The operand table persists between builds on one TArith, so tests of limits and
 * kept values build more than once on the same object. The BuildError suite calls the analysis,
 * build and evaluation steps directly to see which error each sequence leaves.
 */
#include "Arith.h"

#include "Commands.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Operands = std::vector<std::pair<std::string, float>>;

// Copies what a build leaves, so the result can be compared after the TArith that made it is gone.
struct Translation {
    std::vector<std::string> poliz;
    Operands operands;
};

// «Создать Полиз»; a recorder the test attached stays attached.
void Build(TArith &arith, const std::string &expression) { TCommands(arith, false).Build(expression); }

// Builds on a fresh TArith, so the operand table holds the operands of this expression alone. The
// checks in here apply to every PolizCase: no error is set, and the operator stack is drained even
// when brackets do not match.
Translation Translate(const std::string &expression)
{
    TArith arith;
    Build(arith, expression);
    EXPECT_EQ(arith.Error, "") << expression;
    EXPECT_TRUE(arith.OpStack.IsEmpty()) << expression;
    Translation t;
    // Only the first PolizCount entries belong to the build, so the copy stops there and not at
    // the end of the storage.
    t.poliz.assign(arith.Poliz.begin(), arith.Poliz.begin() + arith.PolizCount);
    for (int i = 0; i < arith.OperandTable.GetCount(); ++i)
        t.operands.emplace_back(arith.OperandTable.Items[i].GetName(), arith.OperandTable.Items[i].GetValue());
    return t;
}

struct PolizCase {
    const char *expression;
    std::vector<std::string> poliz;
    Operands operands;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the expression for a
// failing case instead of its raw bytes.
void PrintTo(const PolizCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class BuildPolizExamples : public testing::TestWithParam<PolizCase> {};

TEST_P(BuildPolizExamples, PolizAndOperands)
{
    const auto &c = GetParam();
    const Translation t = Translate(c.expression);
    EXPECT_EQ(t.poliz, c.poliz) << c.expression;
    EXPECT_EQ(t.operands, c.operands) << c.expression;
}

// An operand gets its numeric value only if IsNumber accepts its text, otherwise -1: 9999 holds
// 9999, but 10000, 007, 3.5 and 1e3 hold -1. Translation does not count operands, so -5 gives 5 -
// without an error, and it is the evaluation that complains. In a+b*c^d-e the signs ^, * and + are
// all written before e, since the minus binds no tighter than any of them.
INSTANTIATE_TEST_SUITE_P(Cases, BuildPolizExamples, testing::Values(
    PolizCase{"a+b*c^d-e", {"a", "b", "c", "d", "^", "*", "+", "e", "-"},
              {{"a", -1}, {"b", -1}, {"c", -1}, {"d", -1}, {"e", -1}}},
    PolizCase{"(a+b)*c", {"a", "b", "+", "c", "*"}, {{"a", -1}, {"b", -1}, {"c", -1}}},
    PolizCase{"a+b*2", {"a", "b", "2", "*", "+"}, {{"a", -1}, {"b", -1}, {"2", 2}}},
    PolizCase{"2^3^2", {"2", "3", "^", "2", "^"}, {{"2", 2}, {"3", 3}}},  // ^ is left-associative
    PolizCase{"a-b+c", {"a", "b", "-", "c", "+"}, {{"a", -1}, {"b", -1}, {"c", -1}}},
    PolizCase{"a*b+c", {"a", "b", "*", "c", "+"}, {{"a", -1}, {"b", -1}, {"c", -1}}},
    PolizCase{"a/b*c", {"a", "b", "/", "c", "*"}, {{"a", -1}, {"b", -1}, {"c", -1}}},
    PolizCase{"x1 - 10000", {"x1", "10000", "-"}, {{"x1", -1}, {"10000", -1}}},
    PolizCase{"3.5*007", {"3.5", "007", "*"}, {{"3.5", -1}, {"007", -1}}},
    PolizCase{"0+9999+1e3", {"0", "9999", "+", "1e3", "+"}, {{"0", 0}, {"9999", 9999}, {"1e3", -1}}},
    PolizCase{"-5", {"5", "-"}, {{"5", 5}}},
    PolizCase{"(a+b", {"a", "b", "+", "("}, {{"a", -1}, {"b", -1}}},       // unmatched ( drained
    PolizCase{"((x))", {"x"}, {{"x", -1}}},
    PolizCase{"()", {}, {}},
    PolizCase{"", {}, {}},
    PolizCase{"a b", {"a", "b"}, {{"a", -1}, {"b", -1}}},
    PolizCase{"a+a", {"a", "a", "+"}, {{"a", -1}}},
    PolizCase{"a+b)*c", {"a", "b", "+", ")", "c", "*"}, {{"a", -1}, {"b", -1}, {"c", -1}}},  // stray )
    PolizCase{")", {")"}, {}}));

// A rebuild adds the names that are missing and leaves existing entries alone. The first build
// puts a and b at indexes 0 and 1; b*a+c adds only c, so the count is 3 and a, still at index 0,
// keeps its 3.
TEST(BuildPoliz, ValuesSurviveARebuild)
{
    TArith arith;
    Build(arith, "a+b");
    arith.OperandTable.Items[arith.OperandTable.IndexOf("a")].SetValue(3);
    Build(arith, "b*a+c");
    EXPECT_EQ(arith.OperandTable.Count, 3);
    EXPECT_EQ(arith.OperandTable.Items[0].GetValue(), 3);
}

// An expression of n distinct names v1..vn joined by +.
std::string Sum(int first, int last, const char *prefix = "v")
{
    std::string s;
    // The sign is added only once s holds text, so Sum(1, 3) gives v1+v2+v3, and a range whose
    // last is below its first gives an empty string.
    for (int i = first; i <= last; ++i)
        s += (s.empty() ? "" : "+") + std::string(prefix) + std::to_string(i);
    return s;
}

struct LimitCase {
    const char *why;
    std::string before; // built first, into an empty table
    std::string expression;
    bool refused;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << '"' << c.why << '"'; }

class OperandLimit : public testing::TestWithParam<LimitCase> {};

// A refusal is all or nothing: no operand of the refused expression may enter the table, even
// where some would have fitted, and PolizCount is 0 so that no partial result can be evaluated.
// That is why the count is taken between the two builds.
TEST_P(OperandLimit, RefusesBeforeAddingAnything)
{
    const auto &c = GetParam();
    TArith arith;
    if (!c.before.empty()) {
        Build(arith, c.before);
        // Stops the case here, because countBefore would not describe the intended starting point
        // if the preparation had been refused.
        ASSERT_EQ(arith.Error, "") << c.why;
    }
    const int countBefore = arith.OperandTable.Count;
    Build(arith, c.expression);
    if (c.refused) {
        EXPECT_EQ(arith.Error, "Слишком много операндов: таблица вмещает 20 операндов, из них не более 19 "
                               "переменных.") << c.why;
        EXPECT_EQ(arith.PolizCount, 0) << c.why;
        EXPECT_EQ(arith.OperandTable.Count, countBefore) << c.why;
    } else {
        EXPECT_EQ(arith.Error, "") << c.why;
        EXPECT_GT(arith.PolizCount, 0) << c.why;
    }
    EXPECT_TRUE(arith.OpStack.IsEmpty());
}

// Two limits meet here, 20 entries in all and 19 variables. 18 variables with 1, 2 and 3 make 21
// entries and break the first; 20 variables break the second although they would fit the first.
// Only names new to the table count: with v1 to v10 held, v1 to v19 adds nine. The longest case
// has 25 operands and 24 signs, 49 tokens, so the separate limit of 50 tokens does not interfere.
INSTANTIATE_TEST_SUITE_P(Cases, OperandLimit, testing::Values(
    LimitCase{"19 variables fit", "", Sum(1, 19), false},
    LimitCase{"20 variables exceed the grid", "", Sum(1, 20), true},
    LimitCase{"19 variables and a number fill the table", "", Sum(1, 19) + "+5", false},
    LimitCase{"18 variables and 3 numbers exceed the table", "", Sum(1, 18) + "+1+2+3", true},
    LimitCase{"repeated names count once", "", Sum(1, 19) + "+" + Sum(1, 6), false},
    LimitCase{"names already held count nothing", Sum(1, 10), Sum(1, 19), false},
    LimitCase{"the table fills across builds", Sum(1, 10), Sum(11, 20), true}));

TEST(IsNumber, Examples)
{
    const TArith arith;
    for (const char *yes : {"0", "7", "10", "9999", "1234"})
        EXPECT_TRUE(arith.IsNumber(yes)) << yes;
    // Rejected are signs, spaces, fractions, exponents, the empty text, leading zeros and anything
    // above 9999; 0 alone may begin with a zero.
    for (const char *no : {"", "00", "007", "10000", "3.5", "1e3", "-1", "+1", " 1", "1 ", "x"})
        EXPECT_FALSE(arith.IsNumber(no)) << no;
}

// The definition: the token equals the "%i" text of some n in 0..9999.
TEST(IsNumber, AgreesWithTheDefiningLoopOnAllShortStrings)
{
    std::set<std::string> texts;
    for (int n = 0; n < 10000; ++n) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%i", n);
        texts.insert(buffer);
    }

    const TArith arith;
    const std::string alphabet = "0123456789+-. ";
    // Each pass checks all strings of one length and extends them by every character of the
    // alphabet, so the next level is 14 times as large.
    std::vector<std::string> level = {""};
    long checked = 0;
    for (int length = 0; length <= 5; ++length) {
        std::vector<std::string> next;
        for (const std::string &s : level) {
            // An assertion stops at the first mismatch, where an expectation could print hundreds
            // of thousands of failures.
            ASSERT_EQ(arith.IsNumber(s), texts.count(s) == 1) << '"' << s << '"';
            ++checked;
            // Strings of five characters are the last to be checked; extending them as well would
            // build 14^6, about 7.5 million, strings for nothing.
            if (length < 5)
                for (const char c : alphabet)
                    next.push_back(s + c);
        }
        level = std::move(next);
    }
    // The sum of 14^0 to 14^5, 579195 strings, proves that the loops skipped no length.
    EXPECT_EQ(checked, 1 + 14 + 196 + 2744 + 38416 + 537824);
}

TEST(BuildPoliz, StartsWithoutTheLastRefusal)
{
    TArith arith;
    Build(arith, Sum(1, 10, "w"));
    Build(arith, Sum(1, 10)); // 20 variables in all: refused
    ASSERT_NE(arith.Error, "");
    arith.OperandTable.Clear();
    // SetExpression is not called again, so BuildPoliz itself has to drop the old refusal. Ten
    // names and nine signs give the 19 entries.
    arith.BuildPoliz(); // the same tokens, with room now
    EXPECT_EQ(arith.Error, "");
    EXPECT_EQ(arith.PolizCount, 19);
}

// The translator's own calls, one after another, and the error they leave.
enum class Call { Analyse, Build, Evaluate, EmptyTable };

struct Step {
    Call call;
    std::string expression; // Analyse: SetExpression, FillOpTable, SplitTokens
};

Step Analyse(std::string expression) { return {Call::Analyse, std::move(expression)}; }
const Step Built{Call::Build, ""};
const Step Evaluated{Call::Evaluate, ""};
const Step Emptied{Call::EmptyTable, ""}; // «Обнулить Таблицу»

struct ErrorCase {
    const char *why;
    std::vector<Step> steps;
    std::string_view error;
    int polizCount;
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.why; }

class BuildError : public testing::TestWithParam<ErrorCase> {};

// Runs the steps in order on one TArith and looks only at the state after the last. A build has to
// report the refusal that belongs to its own tokens, not an error left by an evaluation or by an
// earlier expression.
TEST_P(BuildError, IsTheRefusalOfTheTokensBuilt)
{
    const ErrorCase &c = GetParam();
    TArith arith;
    for (const Step &step : c.steps) {
        switch (step.call) {
        case Call::Analyse:
            arith.SetExpression(step.expression);
            arith.FillOpTable();
            arith.SplitTokens();
            break;
        case Call::Build: arith.BuildPoliz(); break;
        case Call::Evaluate: arith.Evaluate(); break;
        case Call::EmptyTable: arith.OperandTable.Clear(); break;
        }
    }
    EXPECT_EQ(arith.Error, c.error) << c.why;
    EXPECT_EQ(arith.PolizCount, c.polizCount) << c.why;
    EXPECT_TRUE(arith.OpStack.IsEmpty()) << c.why;
}

// One token over the limit of 50. Its 26 names would not fit the operand table either, but the
// length is what gets reported.
const std::string Tokens51 = Sum(1, 26); // 26 operands and 25 signs

// A refused analysis sticks: builds after it repeat TooManyTokens, even after an evaluation or an
// emptied table, until a new expression is analysed. A refusal for operands is decided anew by
// each build, so emptying the table lifts it. The text a+ builds to two entries, a and +;
// evaluating it fails, yet the next build ends without an error.
INSTANTIATE_TEST_SUITE_P(Cases, BuildError, testing::Values(
    ErrorCase{"a refused analysis: its build keeps the refusal", {Analyse(Tokens51), Built},
              Messages::TooManyTokens, 0},
    ErrorCase{"built again after an evaluation", {Analyse(Tokens51), Built, Evaluated, Built},
              Messages::TooManyTokens, 0},
    ErrorCase{"an emptied table gives it no tokens", {Analyse(Tokens51), Built, Emptied, Built},
              Messages::TooManyTokens, 0},
    ErrorCase{"a new analysis ends it", {Analyse(Tokens51), Built, Analyse("a+b"), Built}, "", 3},
    ErrorCase{"a refused build", {Analyse(Sum(1, 10, "w")), Built, Analyse(Sum(1, 10)), Built},
              Messages::TooManyOperands, 0},
    ErrorCase{"a refused build, the table emptied, built again",
              {Analyse(Sum(1, 10, "w")), Built, Analyse(Sum(1, 10)), Built, Emptied, Built}, "", 19},
    ErrorCase{"the same after a refused analysis",
              {Analyse(Sum(1, 10, "w")), Built, Analyse(Tokens51), Built, Analyse(Sum(1, 10)), Built, Emptied,
               Built}, "", 19},
    ErrorCase{"a failed evaluation is not the build's", {Analyse("a+"), Built, Evaluated, Built}, "", 2}));

} // namespace
