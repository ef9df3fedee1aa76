/*
 * Checks two small containers: a table of uniquely named elements and a bounded stack. Each test
 * builds its own container, fills it through Add or Push, then reads it back by index, name or
 * order of removal. The index of a name is the number of entries added before it, and -1 means
 * absent. Additions beyond the capacity are dropped quietly, so the tests read the count and the
 * contents afterwards rather than a returned status.
 */
#include "Stack.h"
#include "Table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CTable, NewTableFindsNothingNotEvenTheEmptyName)
{
    CTable<int> table(20);
    EXPECT_EQ(table.Count, 0);
    EXPECT_EQ(table.IndexOf(""), -1);
    EXPECT_EQ(table.IndexOf("+"), -1);
    EXPECT_EQ(table.PriorityOf(""), -1);
}

TEST(CTable, AddKeepsTheFirstValueOfAName)
{
    // Add takes either a name with a value or a ready element. The second call repeats the name
    // through the other form, so the value must stay 1 and not become 5.
    CTable<int> table(20);
    table.Add("+", 1);
    table.Add(TElement<int>("+", 5));
    EXPECT_EQ(table.Count, 1);
    EXPECT_EQ(table.PriorityOf("+"), 1);
}

TEST(CTable, NamesCompareExactly)
{
    CTable<float> table(20);
    table.Add("a", 1);
    table.Add("A", 2);
    table.Add("a ", 3);
    EXPECT_EQ(table.Count, 3);
    EXPECT_EQ(table.IndexOf("A"), 1);
    EXPECT_EQ(table.IndexOf("a "), 2);
}

TEST(CTable, NamesThatShareAPrefixOrAByteAreDistinct)
{
    CTable<float> table(20);
    // The names are chosen to catch a comparison that stops early: prefixes of one another, bytes
    // above 0x7F, long names differing only in length, and a zero byte inside. The length 3 is
    // passed explicitly because a plain literal would end at that zero.
    const std::string names[] = {"variable1", "variable2", "variabl", "v", "\xff", "\x80", std::string(300, 'x'),
                                 std::string(301, 'x'), std::string("a\0b", 3), "a"};
    for (const std::string &name : names)
        table.Add(name, 1);
    ASSERT_EQ(table.Count, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(table.IndexOf(names[i]), i) << i;
    for (const std::string &absent : {std::string("variable3"), std::string("variab"), std::string(302, 'x'),
                                      std::string("a\0c", 3), std::string("\xfe"), std::string("w")})
        EXPECT_EQ(table.IndexOf(absent), -1) << absent.size();
}

TEST(CTable, IndexOfIsTheInsertionIndex)
{
    CTable<float> table(20);
    for (const char *name : {"x", "y", "z"})
        table.Add(name, 0);
    EXPECT_EQ(table.IndexOf("z"), 2);
}

TEST(CTable, ClearForgetsEntriesAndRefillsFromSlotZero)
{
    CTable<float> table(20);
    table.Add("a", 3);
    table.Add("b", 4);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.IndexOf("a"), -1);
    table.Add("b", 7);
    // "b" had index 1 before the clear, so 0 here shows that no old index survives.
    EXPECT_EQ(table.IndexOf("b"), 0);
    EXPECT_EQ(table.Items[0].GetValue(), 7);
}

TEST(CTable, TruncateKeepsTheFirstEntriesAndForgetsTheRest)
{
    CTable<float> table(20);
    for (const char *name : {"a", "bb", "c", "dd"})
        table.Add(name, 1);
    table.Truncate(2);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.IndexOf("a"), 0);
    EXPECT_EQ(table.IndexOf("bb"), 1);
    EXPECT_EQ(table.IndexOf("c"), -1);
    EXPECT_EQ(table.IndexOf("dd"), -1);
    table.Add("c", 5); // a forgotten name comes back as a new entry with its own value
    EXPECT_EQ(table.IndexOf("c"), 2);
    EXPECT_EQ(table.Items[2].GetValue(), 5);
    table.Truncate(7); // beyond the count: nothing to forget
    EXPECT_EQ(table.GetCount(), 3);
}

TEST(CTable, FullTableDropsAdditions)
{
    CTable<int> table(3);
    for (const char *name : {"a", "b", "c", "d"})
        table.Add(name, 1);
    EXPECT_TRUE(table.IsFull());
    EXPECT_EQ(table.Count, 3);
    EXPECT_EQ(table.IndexOf("d"), -1);
}

TEST(CStack, NewStackIsEmptyNotFull)
{
    CStack<TElement<int>> stack;
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_FALSE(stack.IsFull());
}

TEST(CStack, PopsInReverseOrderTopLeavesCount)
{
    CStack<TElement<int>> stack;
    stack.Push({"a", 1});
    stack.Push({"b", 2});
    EXPECT_EQ(stack.Top().Name, "b");
    EXPECT_EQ(stack.Count, 2);
    EXPECT_EQ(stack.Pop().Name, "b");
    EXPECT_EQ(stack.Pop().Name, "a");
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(CStack, FiftyFirstPushIsDropped)
{
    CStack<TElement<int>> stack;
    // With 51 pushes the element 51 is lost and 50 stays on top. The pop then frees one slot,
    // which the push of 99 takes.
    for (int i = 1; i <= 51; ++i)
        stack.Push({std::to_string(i), i});
    EXPECT_EQ(stack.Count, 50);
    EXPECT_EQ(stack.Top().Value, 50);
    stack.Pop();
    EXPECT_FALSE(stack.IsFull());
    stack.Push({"new", 99});
    EXPECT_EQ(stack.Top().Value, 99);
}

TEST(CStack, EmptyStackGivesDefaultAndStaysEmpty)
{
    CStack<TElement<float>> stack;
    // An element is pushed and popped first, so the old "a" must not show through when the empty
    // stack is read.
    stack.Push({"a", 3});
    stack.Pop();
    const auto top = stack.Top();
    const auto popped = stack.Pop();
    EXPECT_EQ(stack.Count, 0);
    EXPECT_EQ(top.Name, "");
    EXPECT_EQ(popped.Name, "");
    EXPECT_EQ(popped.Value, 0);
}

} // namespace
