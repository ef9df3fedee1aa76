#pragma once

#include "StepRows.h"

#include <cstddef>
#include <string>
#include <vector>

// A stack after each step, replayed from the rows in order: cheap when the
// steps are asked for in order, as a table is written, and correct in any
// order. Holds the rows by reference.
template <typename Row, typename Item>
class TStackReplay {
public:
    explicit TStackReplay(const std::vector<Row> &rows) : Rows(&rows) {}

    // The stack after the step `step` (bottom to top); empty past the rows.
    const std::vector<Item> &After(std::size_t step)
    {
        if (step >= Rows->size() || step + 1 < Next) {
            Items.clear();
            Next = 0;
        }
        while (step < Rows->size() && Next <= step)
            Apply((*Rows)[Next++]);
        return Items;
    }
    // The stack the step `step` found: the one after the step before, empty for the first.
    const std::vector<Item> &Before(std::size_t step) { return After(step == 0 ? Rows->size() : step - 1); }

private:
    void Apply(const Row &row);

    const std::vector<Row> *Rows;
    std::size_t Next = 0; // the rows replayed so far
    std::vector<Item> Items;
};

using TOperationStackReplay = TStackReplay<TTranslationRow, std::string>;
using TValueStackReplay = TStackReplay<TEvaluationRow, float>;

template <>
inline void TOperationStackReplay::Apply(const TTranslationRow &row)
{
    switch (row.Kind) {
    case TBuildAction::OpenBracket:
    case TBuildAction::PushOperation: Items.push_back(row.TokenText.str()); break;
    case TBuildAction::PopOperation:
    case TBuildAction::PopToBracket:
    case TBuildAction::DropBracket:
    case TBuildAction::Drain:
        if (!Items.empty())
            Items.pop_back();
        break;
    case TBuildAction::Operand:
    case TBuildAction::StrayBracket: break;
    }
}

template <>
inline void TValueStackReplay::Apply(const TEvaluationRow &row)
{
    if (row.IsError)
        return;
    if (row.IsOperation)
        Items.resize(Items.size() >= 2 ? Items.size() - 2 : 0);
    Items.push_back(row.Stored);
}

// The stack after one step, replayed from the first: for a single look.
inline std::vector<std::string> OperationStackAfter(const std::vector<TTranslationRow> &rows, std::size_t step)
{
    return TOperationStackReplay(rows).After(step);
}
inline std::vector<float> ValueStackAfter(const std::vector<TEvaluationRow> &rows, std::size_t step)
{
    return TValueStackReplay(rows).After(step);
}
