#include "ExpressionForest.h"

#include "Arith.h"
#include "Commands.h"
#include "Report.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<std::string, float>>;

// A root in bracketed prefix form: (op left right); a placeholder is ?, a
// stray bracket !( or !).
std::string Prefix(const TExpressionForest &forest, int index)
{
    const TTreeNode &node = forest.Nodes.at(static_cast<std::size_t>(index));
    if (node.Missing)
        return "?";
    if (node.Stray)
        return "!" + node.Text;
    if (node.Left < 0 && node.Right < 0)
        return node.Text;
    return "(" + node.Text + " " + Prefix(forest, node.Left) + " " + Prefix(forest, node.Right) + ")";
}

// The roots left to right, separated by " | ".
std::string Shape(const TExpressionForest &forest)
{
    std::string out;
    for (const int root : forest.Roots)
        out += (out.empty() ? "" : " | ") + Prefix(forest, root);
    return out;
}

// The POLIZ entries in order, each with "=value" when it has one.
std::string EntryValues(const TExpressionForest &forest, std::size_t entries)
{
    std::vector<std::string> texts(entries);
    for (const TTreeNode &node : forest.Nodes) {
        if (node.Entry < 0)
            continue;
        std::string &text = texts.at(static_cast<std::size_t>(node.Entry));
        EXPECT_TRUE(text.empty()) << "two nodes for entry " << node.Entry;
        text = node.Text + (node.Value ? "=" + FloatToStr(*node.Value) : "");
    }
    std::string out;
    for (const std::string &text : texts)
        out += (out.empty() ? "" : " ") + text;
    return out;
}

struct ForestCase {
    const char *expression;
    bool evaluate;
    Values values;
    const char *shape;
    std::vector<std::string> problems;
    const char *entryValues;  // the POLIZ's entries, with the values the evaluation gave
};

void PrintTo(const ForestCase &c, std::ostream *os)
{
    *os << '"' << c.expression << '"' << (c.evaluate ? " evaluated" : "");
}

class ForestCases : public testing::TestWithParam<ForestCase> {};

TEST_P(ForestCases, ShapeProblemsAndValues)
{
    const auto &c = GetParam();
    TArith arith;
    TCommands commands(arith);
    ASSERT_TRUE(commands.Build(c.expression).Built) << arith.Error;
    for (const auto &[name, value] : c.values)
        ASSERT_EQ(commands.SetValue(name, value), TValueOutcome::Given) << name;
    if (c.evaluate)
        commands.Evaluate();
    const TReportEntry report = commands.Report();

    const TExpressionForest forest = BuildForest(report.Poliz, report.Evaluation);
    EXPECT_EQ(Shape(forest), c.shape);
    EXPECT_EQ(forest.Problems, c.problems);
    EXPECT_EQ(forest.IsTree(), c.problems.empty());
    EXPECT_EQ(EntryValues(forest, report.Poliz.size()), c.entryValues);
    // Every node of an entry points back at the token it was written as.
    for (const TTreeNode &node : forest.Nodes) {
        if (node.Entry < 0) {
            EXPECT_EQ(node.Token, -1);
            continue;
        }
        ASSERT_GE(node.Token, 0) << node.Text;
        ASSERT_LT(node.Token, static_cast<int>(report.Tokens.size()));
        EXPECT_EQ(report.Tokens[static_cast<std::size_t>(node.Token)].Text, node.Text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ForestCases, testing::Values(
    ForestCase{"a+b*2", false, {}, "(+ a (* b 2))", {}, "a b 2 * +"},
    ForestCase{"a+b*2", true, {{"a", 3}, {"b", 4}}, "(+ a (* b 2))", {}, "a=3 b=4 2=2 *=8 +=11"},
    // Left-associative here, as every operation.
    ForestCase{"2^3^2", true, {}, "(^ (^ 2 3) 2)", {}, "2=2 3=3 ^=8 2=2 ^=64"},
    ForestCase{"(a+b)*c", true, {{"a", 1}, {"b", 2}, {"c", 4}}, "(* (+ a b) c)", {}, "a=1 b=2 +=3 c=4 *=12"},
    // The failed operation has no value; the operands before it keep theirs.
    ForestCase{"a/0", true, {{"a", 1}}, "(/ a 0)", {}, "a=1 0=0 /"},
    ForestCase{"a+", true, {{"a", 1}}, "(+ a ?)", {"элемент 2: операции «+» не хватает операнда"}, "a=1 +"},
    ForestCase{"+a", true, {{"a", 1}}, "(+ ? a)", {"элемент 2: операции «+» не хватает операнда"}, "a=1 +"},
    ForestCase{"*", true, {}, "(* ? ?)", {"элемент 1: операции «*» не хватает операнда"}, "*"},
    ForestCase{"a b", true, {{"a", 1}, {"b", 2}}, "a | b", {"лишний операнд: деревьев 2 вместо одного"},
               "a=1 b=2"},
    // The evaluation stops at the bracket: what follows it has no value.
    ForestCase{"a)+b", true, {{"a", 1}, {"b", 2}}, "(+ a b) | !)", {"элемент 2: непарная скобка «)»"},
               "a=1 ) b +"},
    ForestCase{"(a+b", false, {}, "(+ a b) | !(", {"элемент 4: непарная скобка «(»"}, "a b + ("},
    ForestCase{"())(", true, {}, "!) | !(",
               {"элемент 1: непарная скобка «)»", "элемент 2: непарная скобка «(»"}, ") ("}));

} // namespace

namespace {

// The tree as the steps have built it: the translation's first entries, the
// evaluation's first rows.
struct GrowthCase {
    const char *expression;
    std::size_t entries;         // of the POLIZ built so far
    std::size_t evaluated;       // evaluation rows reached
    const char *shape;
    std::vector<std::string> problems;
    const char *entryValues;
};

void PrintTo(const GrowthCase &c, std::ostream *os)
{
    *os << '"' << c.expression << "\" entries " << c.entries << " rows " << c.evaluated;
}

class GrowthCases : public testing::TestWithParam<GrowthCase> {};

TEST_P(GrowthCases, ShowsOnlyWhatTheStepsReached)
{
    const auto &c = GetParam();
    TArith arith;
    TCommands commands(arith);
    ASSERT_TRUE(commands.Build(c.expression).Built) << arith.Error;
    for (const auto &name : {"a", "b"})
        commands.SetValue(name, 3);
    commands.Evaluate();
    const TReportEntry report = commands.Report();
    ASSERT_LE(c.evaluated, report.Evaluation.size());
    const TExpressionForest forest =
        BuildForest(report.Poliz, std::span(report.Evaluation).first(c.evaluated), c.entries);
    EXPECT_EQ(Shape(forest), c.shape);
    EXPECT_EQ(forest.Problems, c.problems);
    EXPECT_EQ(EntryValues(forest, std::min(c.entries, report.Poliz.size())), c.entryValues);
}

constexpr std::size_t All = std::numeric_limits<std::size_t>::max();

INSTANTIATE_TEST_SUITE_P(Cases, GrowthCases, testing::Values(
    GrowthCase{"a+b*2", 0, 0, "", {}, ""},
    // Operands waiting for their operation are no fault while the POLIZ grows.
    GrowthCase{"a+b*2", 3, 0, "a | b | 2", {}, "a b 2"},
    GrowthCase{"a+b*2", 4, 0, "a | (* b 2)", {}, "a b 2 *"},
    GrowthCase{"a+b*2", All, 0, "(+ a (* b 2))", {}, "a b 2 * +"},
    // A node's value appears when its step is reached.
    GrowthCase{"a+b*2", All, 3, "(+ a (* b 2))", {}, "a=3 b=3 2=2 * +"},
    GrowthCase{"a+b*2", All, 4, "(+ a (* b 2))", {}, "a=3 b=3 2=2 *=6 +"},
    // A stray bracket is a fault from the step that wrote it.
    GrowthCase{"a)+b", 2, 0, "a | !)", {"элемент 2: непарная скобка «)»"}, "a )"},
    GrowthCase{"a b", All, 0, "a | b", {"лишний операнд: деревьев 2 вместо одного"}, "a b"},
    GrowthCase{"a b", 1, 0, "a", {}, "a"}));

} // namespace
