/*
 * Checks the evaluation of a built POLIZ: exact float results, the error for each kind of fault,
 * and the state left behind. The fixture builds an expression and sets values by name, then the
 * tests call Evaluate on the TArith and read its result, Error and tables. Operands are looked up
 * when evaluating, so some tests change the table between build and evaluation. Others evaluate
 * repeatedly on one object to show that a fault does not affect the next run.
 */
#include "Arith.h"
#include "Commands.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<std::string, float>>;

// A translator with the expression built and the given values applied.
class Evaluation : public testing::Test {
protected:
    // The build has to come first, because a value can be given only to a name already in the
    // table. The check on the outcome catches a misspelt name, which would otherwise leave the
    // default -1 in use unnoticed.
    void Build(const std::string &expression, const Values &values = {})
    {
        commands.Build(expression);
        for (const auto &[name, value] : values)
            EXPECT_EQ(commands.SetValue(name, value), TValueOutcome::Given) << name;
    }

    TArith arith;
    TCommands commands{arith, false};
};

struct ValueCase {
    const char *expression;
    Values values;
    float result;
};

void PrintTo(const ValueCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class EvaluateValues : public Evaluation, public testing::WithParamInterface<ValueCase> {};

TEST_P(EvaluateValues, Result)
{
    const auto &c = GetParam();
    Build(c.expression, c.values);
    const float result = arith.Evaluate();
    EXPECT_EQ(arith.Error, "") << c.expression;
    // Compares bit patterns, because == would accept -0.0 for 0.0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(result), std::bit_cast<std::uint32_t>(c.result))
        << c.expression << " gave " << result;
    EXPECT_EQ(arith.Result, result);
    // The result has been taken off the stack as well, so nothing remains for the next evaluation.
    EXPECT_TRUE(arith.ValueStack.IsEmpty());
}

// Signs of equal rank work from the left: 7-2-1 is 5-1 = 4 and 8/4/2 is 2/2 = 1, where grouping
// from the right would give 6 and 4.
INSTANTIATE_TEST_SUITE_P(Cases, EvaluateValues, testing::Values(
    ValueCase{"a+b*2", {{"a", 3}, {"b", 4}}, 11},
    ValueCase{"(a+b)*c", {{"a", 1}, {"b", 2}, {"c", 4}}, 12},
    ValueCase{"a", {{"a", 7}}, 7},
    ValueCase{"10-4", {}, 6},                            // left minus right
    ValueCase{"1/4", {}, 0.25f},
    ValueCase{"2^10", {}, 1024},
    ValueCase{"7-2-1", {}, 4},
    ValueCase{"8/4/2", {}, 1},
    ValueCase{"2^3^2", {}, 64},                          // (2^3)^2, not 512
    ValueCase{"1/3", {}, 1.0f / 3.0f},
    ValueCase{"4/3", {}, 4.0f / 3.0f},
    ValueCase{"9999*9999", {}, 99980000},                // exact product 99980001 needs 27 bits
    ValueCase{"a+b", {}, -2},                            // defaults are -1
    ValueCase{"a*a", {{"a", 3}}, 9},
    ValueCase{"a^b", {{"a", -2}, {"b", 3}}, -8},           // negative base, whole power
    ValueCase{"0^0", {}, 1}));

// The binary digits of 1/3 repeat without end. Rounding to nearest makes the last byte AB, where
// cutting off would leave AA.
TEST_F(Evaluation, ThirdStoresTheSingleBits)
{
    Build("1/3");
    EXPECT_EQ(std::bit_cast<std::uint32_t>(arith.Evaluate()), 0x3EAAAAABu);
}

// Floats between 2^26 and 2^27 lie 8 apart, so 99980001 becomes 99980000. The comparison is made
// in double, which holds both numbers exactly.
TEST_F(Evaluation, NinesSquaredIsOneBelowTheExactProduct)
{
    Build("9999*9999");
    EXPECT_EQ(static_cast<double>(arith.Evaluate()), 9999.0 * 9999.0 - 1);
}

// The POLIZ a b 2 * + keeps its five entries and the table its three operands, so the same build
// can be evaluated again.
TEST_F(Evaluation, ChangesNothingButStackAndResult)
{
    Build("a+b*2", {{"a", 3}});
    arith.Evaluate();
    EXPECT_EQ(arith.PolizCount, 5);
    EXPECT_EQ(arith.OperandTable.Count, 3);
    EXPECT_EQ(arith.OperandTable.Items[0].GetValue(), 3);
}

struct ErrorCase {
    const char *why;
    const char *expression;
    Values values;
    const char *error;
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << '"' << c.why << '"'; }

class EvaluateErrors : public Evaluation, public testing::WithParamInterface<ErrorCase> {};

TEST_P(EvaluateErrors, Error)
{
    const auto &c = GetParam();
    Build(c.expression, c.values);
    arith.Evaluate();
    EXPECT_EQ(arith.Error, c.error) << c.why;
}

// The order of detection matters. 0/0 counts as division by zero, not as undefined. A spare
// operand is noticed only at the end, so in a b+c/0 the division is reported first. The same goes
// for (a b, where the leftover bracket comes before the end. A refused build leaves an empty
// POLIZ, so 20 variables read as an empty expression. Squaring 1e20 gives 1e40, beyond the range
// of float.
INSTANTIATE_TEST_SUITE_P(Cases, EvaluateErrors, testing::Values(
    ErrorCase{"empty expression", "", {}, "Ошибка: выражение пусто"},
    ErrorCase{"only brackets", "()", {}, "Ошибка: выражение пусто"},
    ErrorCase{"refused build", "a+b+c+d+e+f+g+h+i+j+k+l+m+n+o+p+q+r+s+t", {}, "Ошибка: выражение пусто"},
    ErrorCase{"unmatched (", "(a b", {}, "Ошибка: непарная скобка"},
    ErrorCase{"unmatched ( after a product", "(a*b c", {}, "Ошибка: непарная скобка"},
    ErrorCase{"stray )", "a+b)*c", {}, "Ошибка: непарная скобка"},
    ErrorCase{"binary minus lacks its left value", "-5", {}, "Ошибка: операции «-» не хватает операнда"},
    ErrorCase{"trailing sign", "a+", {}, "Ошибка: операции «+» не хватает операнда"},
    ErrorCase{"leading sign", "*a", {}, "Ошибка: операции «*» не хватает операнда"},
    ErrorCase{"division by zero", "a/0", {{"a", 1}}, "Ошибка: деление на ноль"},
    ErrorCase{"zero over zero is still division by zero", "0/0", {}, "Ошибка: деление на ноль"},
    ErrorCase{"zero to a negative power", "0^a", {{"a", -2}}, "Ошибка: деление на ноль"},
    ErrorCase{"negative base, fractional power", "a^b", {{"a", -8}, {"b", 0.5f}}, "Ошибка: результат не определён"},
    ErrorCase{"overflow of a product", "a*a", {{"a", 1e20f}}, "Ошибка: переполнение"},
    ErrorCase{"overflow of a power", "9999^9999", {}, "Ошибка: переполнение"},
    ErrorCase{"operands side by side", "a b", {}, "Ошибка: лишний операнд"},
    ErrorCase{"first fault wins", "a b+c/0", {}, "Ошибка: деление на ноль"}));

TEST_F(Evaluation, OperandMissingAfterTheTableWasEmptied)
{
    Build("a+b");
    arith.OperandTable.Clear();
    arith.Evaluate();
    // Both operands are gone, but evaluation stops at a, the first one the POLIZ asks for.
    EXPECT_EQ(arith.Error, "Ошибка: операнд «a» не найден в таблице, нажмите «Создать Полиз»");
}

// The table as it stands when evaluating decides, not as it was when the POLIZ was built.
TEST_F(Evaluation, OperandsAreFoundByNameWhereverTheTableNowHoldsThem)
{
    Build("a-b", {{"a", 3}, {"b", 4}});
    arith.OperandTable.Clear();
    arith.OperandTable.Add("b", 10); // where a stood
    arith.OperandTable.Add("x", 0);
    arith.OperandTable.Add("a", 2);
    // 2 - 10. Had the positions from the build been used, indexes 0 and 1 would have supplied b
    // and x, and 10 - 0 would give 10.
    EXPECT_EQ(arith.Evaluate(), -8);
    EXPECT_EQ(arith.Error, "");

    arith.OperandTable.Clear();
    arith.OperandTable.Add("a", 1); // b's slot keeps its old name, beyond the count
    arith.Evaluate();
    EXPECT_EQ(arith.Error, "Ошибка: операнд «b» не найден в таблице, нажмите «Создать Полиз»");
}

TEST_F(Evaluation, NothingBuiltYet)
{
    arith.Evaluate();
    EXPECT_EQ(arith.Error, "Ошибка: выражение пусто");
}

TEST_F(Evaluation, ErrorsLeaveNothingForTheNextEvaluation)
{
    // Fifty-odd leftovers would once have filled the value stack.
    for (int i = 0; i < 30; ++i) {
        Build("a b c");
        arith.Evaluate();
        ASSERT_EQ(arith.Error, "Ошибка: лишний операнд");
    }
    Build("a+b*2", {{"a", 3}, {"b", 4}});
    EXPECT_EQ(arith.Evaluate(), 11);
    EXPECT_EQ(arith.Error, "");

    // The same for a fault in mid-expression, where + finds only one value. The rebuild below
    // passes no values: a and b still hold 3 and 4 in the table, so the result is 11 again.
    Build("a+");
    arith.Evaluate();
    Build("a+b*2");
    EXPECT_EQ(arith.Evaluate(), 11);
}

TEST_F(Evaluation, SuccessClearsTheLastError)
{
    Build("a/0");
    arith.Evaluate();
    ASSERT_NE(arith.Error, "");
    Build("a", {{"a", 2}});
    EXPECT_EQ(arith.Evaluate(), 2);
    EXPECT_EQ(arith.Error, "");
}

// The result stays in double: the first case equals the double square root of 2, which a float
// could not hold. The product of two floats needs at most 48 significant bits and fits a double
// exactly, so the second case can also be compared with ==.
TEST(Power, WidensToDouble)
{
    EXPECT_EQ(TArith::Power(2, 0.5f), std::sqrt(2.0));
    EXPECT_EQ(TArith::Power(0.1f, 2), static_cast<double>(0.1f) * static_cast<double>(0.1f));
}

} // namespace
