#pragma once

#include "Report.h"
#include "StepRows.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The tree a POLIZ stands for: operations over their two operands. A POLIZ
// that is not one tree (a stray bracket, an operation short of an operand,
// operands left over) gives what can be built: several roots, placeholders
// for the missing operands, and the problems in words.
struct TTreeNode {
    std::string Text;
    int Entry = -1;              // the POLIZ entry, -1 for a placeholder
    int Token = -1;              // the token the entry came from, -1 when unknown
    std::optional<float> Value;  // as the recorded evaluation computed it
    int Left = -1;               // child nodes, -1 for none
    int Right = -1;
    bool Missing = false;        // stands for an operand that is not there
    bool Stray = false;          // a bracket without a partner
};

struct TExpressionForest {
    std::vector<TTreeNode> Nodes;
    std::vector<int> Roots;            // left to right
    std::vector<std::string> Problems; // Russian, one per fault

    bool IsTree() const { return Roots.size() == 1 && Problems.empty(); }
    bool HasValues() const;
};

// The evaluation rows give the values: what an operand pushed, what an
// operation stored. An error row and the entries after it give none, and
// so do the entries of rows not passed: a prefix of the rows gives the tree
// as far as the evaluation has come. entries: the forest of the POLIZ's
// first entries only, as a translation has built them so far; operands
// waiting for their operation are no fault there.
TExpressionForest BuildForest(const std::vector<TReportPolizEntry> &poliz,
                              std::span<const TEvaluationRow> evaluation = {},
                              std::size_t entries = std::numeric_limits<std::size_t>::max());
