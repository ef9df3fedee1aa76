/*
 * Checks how TArith cuts an expression into tokens, comparing the filled part of its token array
 * with a written-out list. The table-driven cases go through Split, which takes a fresh TArith,
 * fills the operation table, sets the text and only then splits. The other tests drive TArith by
 * hand, because they need the table left empty, the limit of 50 tokens reached or passed, or one
 * object used for a second expression.
 */
#include "Arith.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> TokensOf(const TArith &arith)
{
    // The copy stops at TokenCount, so whatever Tokens holds past the count never reaches a
    // comparison.
    return {arith.Tokens.begin(), arith.Tokens.begin() + arith.TokenCount};
}

std::vector<std::string> Split(const std::string &expression)
{
    TArith arith;
    arith.FillOpTable();
    arith.SetExpression(expression);
    arith.SplitTokens();
    // ASSERT_EQ would not compile here, since it does a bare return and this function returns a
    // value. After a failure the tokens are still handed back and compared.
    EXPECT_EQ(arith.Error, "");
    return TokensOf(arith);
}

struct SplitCase {
    const char *expression;
    std::vector<std::string> tokens;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase.
void PrintTo(const SplitCase &c, std::ostream *os) { *os << '"' << c.expression << '"'; }

class SplitTokensExamples : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTokensExamples, Tokens)
{
    EXPECT_EQ(Split(GetParam().expression), GetParam().tokens) << GetParam().expression;
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitTokensExamples, testing::Values(
    SplitCase{"a+b*2", {"a", "+", "b", "*", "2"}},
    SplitCase{"(a+b)*c", {"(", "a", "+", "b", ")", "*", "c"}},
    SplitCase{"2^3^2", {"2", "^", "3", "^", "2"}},
    SplitCase{"x1 - 10000", {"x1", "-", "10000"}},
    SplitCase{"a  +  b", {"a", "+", "b"}},
    SplitCase{"3.5*007", {"3.5", "*", "007"}},
    SplitCase{"-5", {"-", "5"}},                        // no signed numbers
    SplitCase{"a b", {"a", "b"}},                       // a blank splits a word
    SplitCase{"((x))", {"(", "(", "x", ")", ")"}},
    SplitCase{"sin(x)", {"sin", "(", "x", ")"}},
    SplitCase{"a%b=c", {"a%b=c"}},
    SplitCase{"х+у", {"х", "+", "у"}},                  // Cyrillic, UTF-8
    SplitCase{"a**b", {"a", "*", "*", "b"}},            // one token per sign
    SplitCase{"a\tb", {"a\tb"}},                        // the tab is ordinary
    SplitCase{"a+", {"a", "+"}},                        // no empty token at the end
    SplitCase{" a ", {"a"}},
    SplitCase{"", {}},
    SplitCase{"   ", {}}));

TEST(SplitTokens, SignsOutsideOpTableAreOrdinary)
{
    TArith arith; // OpTable never filled
    arith.SetExpression("a+b");
    arith.SplitTokens();
    EXPECT_EQ(TokensOf(arith), std::vector<std::string>{"a+b"});
    arith.SetExpression("(a)");
    arith.SplitTokens();
    // Parentheses split even with the table empty; only the operation signs depend on FillOpTable.
    EXPECT_EQ(TokensOf(arith), (std::vector<std::string>{"(", "a", ")"}));
}

std::string Repeat(const std::string &unit, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

TEST(SplitTokens, FiftyTokensFit)
{
    TArith arith;
    arith.FillOpTable();
    arith.SetExpression(Repeat("a+", 25)); // 50 tokens, ending in a sign
    arith.SplitTokens();
    EXPECT_EQ(arith.TokenCount, 50);
    EXPECT_EQ(arith.Error, "");
    EXPECT_EQ(arith.Tokens[49], "+");
}

TEST(SplitTokens, FiftyOneTokensAreRefused)
{
    const std::string tooLong = "Выражение слишком длинное: не более 50 лексем.";
    // Three ways past the limit: 25 * 2 + 1 = 51 tokens with signs, 51 parentheses in a row, and
    // 60 operands parted by blanks.
    for (const std::string &expression : {Repeat("a+", 25) + "b", Repeat("(", 51), Repeat("a ", 60)}) {
        TArith arith;
        arith.FillOpTable();
        arith.SetExpression(expression);
        arith.SplitTokens();
        // A refusal leaves no partial result: the count is 0, not the 50 tokens that would have
        // fitted.
        EXPECT_EQ(arith.TokenCount, 0) << expression;
        EXPECT_EQ(arith.Error, tooLong);

        arith.BuildPoliz();
        EXPECT_EQ(arith.PolizCount, 0);
        EXPECT_EQ(arith.OperandTable.Count, 0);
        EXPECT_EQ(arith.Error, tooLong); // the build of no tokens is no success

        arith.SetExpression("a");
        arith.SplitTokens(); // a new analysis starts without the old error
        EXPECT_EQ(arith.Error, "");
    }
}

} // namespace
