/*
 * Rebuilds the tree behind a POLIZ by running its entries over a stack of node indices, as an
 * evaluation would, but going on where operands are lacking. Operands are pushed, an operation
 * takes two nodes and pushes itself, and brackets are put aside as roots of their own. What the
 * stack holds at the end becomes the other roots, and a last pass compares tokens to put each
 * placeholder on the proper side.
 */
#include "ExpressionForest.h"

#include "Messages.h"
#include "Operations.h"

#include <algorithm>
#include <utility>

namespace {

// Entries are counted from 1 in the problem texts: index 0 reads «элемент 1».
std::string EntryName(int entry) { return "элемент " + std::to_string(entry + 1); }

// The lowest entry or token under a node, -1 when none is known: placeholders have neither.
int Lowest(const TExpressionForest &forest, int node, int TTreeNode::*field)
{
    const TTreeNode &n = forest.Nodes[static_cast<std::size_t>(node)];
    // A negative number means unknown and must not win the minimum, so the first known one found
    // below replaces it.
    int lowest = n.*field;
    for (const int child : {n.Left, n.Right})
        if (child >= 0)
            if (const int below = Lowest(forest, child, field); below >= 0 && (lowest < 0 || below < lowest))
                lowest = below;
    return lowest;
}

// A placeholder stands on the side where the operand is missing, which
// the tokens tell: «a+» lacks its right operand, «+a» its left one.
void PlaceMissing(TExpressionForest &forest)
{
    for (TTreeNode &node : forest.Nodes) {
        if (node.Left < 0 || node.Right < 0 || node.Token < 0)
            continue;
        const bool leftMissing = forest.Nodes[static_cast<std::size_t>(node.Left)].Missing;
        // With both operands missing, or neither, there is no side to choose.
        if (leftMissing == forest.Nodes[static_cast<std::size_t>(node.Right)].Missing)
            continue;
        const int token = Lowest(forest, leftMissing ? node.Right : node.Left, &TTreeNode::Token);
        if (token < 0)
            continue;
        const bool before = token < node.Token;
        // For «a+» the placeholder starts on the left; the operand's token 0 precedes the sign's
        // token 1, so the sides are swapped. For «+a» the operand's token follows the sign's and
        // nothing moves.
        if (before == leftMissing)
            std::swap(node.Left, node.Right);
    }
}

} // namespace

bool TExpressionForest::HasValues() const
{
    return std::any_of(Nodes.begin(), Nodes.end(), [](const TTreeNode &node) { return node.Value.has_value(); });
}

TExpressionForest BuildForest(const std::vector<TReportPolizEntry> &poliz, std::span<const TEvaluationRow> evaluation,
                              std::size_t entries)
{
    const bool whole = entries >= poliz.size();
    const int count = static_cast<int>(whole ? poliz.size() : entries);
    std::vector<std::optional<float>> values(poliz.size());
    // Rows pointing outside the POLIZ are skipped; entries without a row keep no value.
    for (const TEvaluationRow &row : evaluation)
        if (row.Entry >= 0 && static_cast<std::size_t>(row.Entry) < values.size())
            values[static_cast<std::size_t>(row.Entry)] = row.Pushed();

    TExpressionForest forest;
    std::vector<int> stack;
    std::vector<int> stray;
    // Gives back an index, not a reference, because a growing vector may move its nodes.
    auto add = [&forest](TTreeNode node) {
        forest.Nodes.push_back(std::move(node));
        return static_cast<int>(forest.Nodes.size()) - 1;
    };
    for (int i = 0; i < count; ++i) {
        const TReportPolizEntry &entry = poliz[static_cast<std::size_t>(i)];
        TTreeNode node;
        node.Text = entry.Text;
        node.Entry = i;
        node.Token = entry.Token;
        node.Value = values[static_cast<std::size_t>(i)];
        if (IsBracket(entry.Text)) {
            // It takes no part in the tree; an operation after it still finds its operands.
            node.Stray = true;
            stray.push_back(add(std::move(node)));
            forest.Problems.push_back(EntryName(i) + ": " + std::string(Messages::UnmatchedBracket) + " «" + entry.Text.str() + "»");
            continue;
        }
        if (!IsOperation(entry.Text)) {
            stack.push_back(add(std::move(node)));
            continue;
        }
        // Checked before anything is taken, while the stack still shows the shortage; an operation
        // lacking both operands is reported once.
        if (stack.size() < 2)
            forest.Problems.push_back(EntryName(i) + ": " + Messages::MissingOperand(entry.Text));
        auto take = [&]() {
            if (stack.empty()) {
                TTreeNode placeholder;
                placeholder.Text = "?";
                placeholder.Missing = true;
                return add(std::move(placeholder));
            }
            const int top = stack.back();
            stack.pop_back();
            return top;
        };
        // The operand pushed last is the right one: for a b - the stack yields b, then a.
        node.Right = take();
        node.Left = take();
        // Placeholders stand where the operands were missing: on the left first.
        if (forest.Nodes[static_cast<std::size_t>(node.Right)].Missing &&
            !forest.Nodes[static_cast<std::size_t>(node.Left)].Missing)
            std::swap(node.Left, node.Right);
        // Children are added before their operation, so links lead only to lower indices and the
        // recursion in Lowest must end.
        stack.push_back(add(std::move(node)));
    }
    // For example, a b c + leaves two trees, a and b + c.
    if (whole && stack.size() > 1)
        forest.Problems.push_back(std::string(Messages::SurplusOperand) + ": деревьев " + std::to_string(stack.size()) +
                                  " вместо одного");

    forest.Roots = stack;
    forest.Roots.insert(forest.Roots.end(), stray.begin(), stray.end());
    // Left to right as they stand in the POLIZ.
    std::stable_sort(forest.Roots.begin(), forest.Roots.end(),
                     [&forest](int a, int b) {
                         return Lowest(forest, a, &TTreeNode::Entry) < Lowest(forest, b, &TTreeNode::Entry);
                     });
    PlaceMissing(forest);
    return forest;
}
