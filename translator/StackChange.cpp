/*
 * Works out what one step did to its stack by replaying the recorded rows up to it. Both functions
 * take the stack before and after the step from a single replay, then use the row's kind to say
 * what was pushed, what left and where it went. Bounds are checked first, so a step past the rows
 * yields an empty change.
 */
#include "StackChange.h"

#include "StackReplay.h"
#include "SysUtils.h"

TStackChange TranslationStackChange(const std::vector<TTranslationRow> &rows, std::size_t step)
{
    TStackChange change;
    if (step >= rows.size())
        return change;
    const TTranslationRow &row = rows[step];
    TOperationStackReplay stacks(rows);
    // Must be a copy: After advances the same replay and alters the vector that Before returns by
    // reference.
    const std::vector<std::string> before = stacks.Before(step);
    change.Items = stacks.After(step);

    switch (row.Kind) {
    case TBuildAction::OpenBracket:
    case TBuildAction::PushOperation: change.Pushed = 1; break;
    case TBuildAction::PopOperation:
    case TBuildAction::PopToBracket:
    case TBuildAction::Drain:
    case TBuildAction::DropBracket:
        // The entry that left is the top the stack had before.
        if (!before.empty())
            change.Gone.push_back(before.back());
        change.GoneTo = row.Kind == TBuildAction::DropBracket ? "сброшена" : "в Полиз";
        break;
    case TBuildAction::Operand:
    case TBuildAction::StrayBracket: // straight to the POLIZ: the stack never held it
        break;
    }
    return change;
}

TStackChange EvaluationStackChange(const std::vector<TEvaluationRow> &rows, std::size_t step)
{
    TStackChange change;
    if (step >= rows.size())
        return change;
    const TEvaluationRow &row = rows[step];
    TValueStackReplay stacks(rows);
    const std::vector<float> before = stacks.Before(step);
    const std::vector<float> &after = stacks.After(step);
    for (const float value : after)
        change.Items.push_back(FloatToStr(value));
    if (row.IsError)
        return change;
    // An operation also pushes one value, its result: for 3 4 -, Items ends in -1 and Gone is 4,
    // 3.
    change.Pushed = 1;
    if (!row.IsOperation)
        return change;
    // The right operand is popped first, then the left.
    for (std::size_t i = 0; i < 2 && i < before.size(); ++i)
        change.Gone.push_back(FloatToStr(before[before.size() - 1 - i]));
    change.GoneTo = "в операцию " + row.EntryText.str();
    return change;
}
