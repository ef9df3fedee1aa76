#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

// The five operations of the language, in the order of the operation table,
// with their priorities: a larger priority binds more strongly, and all five
// are left-associative. Everything that tells a sign from an operand reads
// this table: the lexer (through OpTable), the evaluation, the POLIZ check
// and the expression tree.
struct TOperation {
    char Sign;
    int Priority;
};

inline constexpr TOperation Operations[] = {{'+', 1}, {'-', 1}, {'*', 2}, {'/', 2}, {'^', 3}};

constexpr bool IsOperationSign(char c)
{
    return std::any_of(std::begin(Operations), std::end(Operations), [c](const TOperation &op) { return op.Sign == c; });
}

// One of the five signs on its own, as a token or a POLIZ entry.
constexpr bool IsOperation(std::string_view entry) { return entry.size() == 1 && IsOperationSign(entry[0]); }

constexpr bool IsBracket(std::string_view entry) { return entry.size() == 1 && (entry[0] == '(' || entry[0] == ')'); }
