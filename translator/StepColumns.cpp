/*
 * Finds the value a row pushed: an operation's stored result, otherwise the stack's top; errors
 * give none.
 */
#include "StepColumns.h"

bool PushedValue(const TEvaluationRow &row, float &value)
{
    if (row.IsError)
        return false;
    if (row.IsOperation) {
        value = row.Stored;
        return true;
    }
    if (row.Stack.empty())
        return false;
    value = row.Stack.back();
    return true;
}
