/*
 * Checks what a translator holds between calls: a fresh one is empty, refilling the operation
 * table or adding a known name changes nothing, and a new expression leaves the last build
 * standing. The tests call TArith directly and read its public tables and counters, and nothing is
 * evaluated.
 */
#include "Arith.h"

#include <gtest/gtest.h>

namespace {

TEST(TArith, NewTranslatorIsEmpty)
{
    TArith arith;
    EXPECT_EQ(arith.Expression, "");
    EXPECT_EQ(arith.TokenCount, 0);
    EXPECT_EQ(arith.PolizCount, 0);
    EXPECT_EQ(arith.OpTable.Count, 0);
    EXPECT_EQ(arith.OperandTable.Count, 0);
    EXPECT_TRUE(arith.OpStack.IsEmpty());
    EXPECT_TRUE(arith.ValueStack.IsEmpty());
    EXPECT_EQ(arith.Result, 0);
    EXPECT_EQ(arith.Error, "");
    EXPECT_EQ(arith.OpTable.IndexOf("+"), -1);
}

TEST(TArith, FillOpTableIsIdempotent)
{
    TArith arith;
    const struct {
        const char *name;
        int priority;
    } expected[] = {{"+", 1}, {"-", 1}, {"*", 2}, {"/", 2}, {"^", 3}};
    for (int call = 1; call <= 3; ++call) {
        arith.FillOpTable();
        ASSERT_EQ(arith.OpTable.Count, 5) << "call " << call;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(arith.OpTable.Items[i].GetName(), expected[i].name);
            EXPECT_EQ(arith.OpTable.Items[i].GetValue(), expected[i].priority);
        }
    }
    // The name is present already, so the 7 is dropped and the priority stays 1.
    arith.AddOperation("+", 7);
    EXPECT_EQ(arith.OpTable.PriorityOf("+"), 1);
}

TEST(TArith, AddOperandKeepsAGivenValue)
{
    TArith arith;
    arith.AddOperand("a", 3);
    // A variable starts at -1, so adding a known name again must not wipe out the 3 it was given.
    arith.AddOperand("a", -1);
    EXPECT_EQ(arith.OperandTable.Count, 1);
    EXPECT_EQ(arith.OperandTable.Items[0].GetValue(), 3);
}

TEST(TArith, SetExpressionTouchesNothingElse)
{
    TArith arith;
    arith.FillOpTable();
    arith.SetExpression("a+b");
    arith.SplitTokens();
    arith.BuildPoliz();
    // Tokens and POLIZ go on describing a+b until the next split and build.
    arith.SetExpression("");
    EXPECT_EQ(arith.Expression, "");
    EXPECT_EQ(arith.TokenCount, 3);
    EXPECT_EQ(arith.PolizCount, 3);
    EXPECT_EQ(arith.Tokens[2], "b");
    EXPECT_EQ(arith.OperandTable.Count, 2);
}

} // namespace
