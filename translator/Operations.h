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

// The operation an entry of one of the five signs names; null for any other entry.
constexpr const TOperation *OperationOf(std::string_view entry)
{
    const auto sign = [entry](const TOperation &op) { return entry.size() == 1 && op.Sign == entry[0]; };
    const TOperation *const op = std::find_if(std::begin(Operations), std::end(Operations), sign);
    return op == std::end(Operations) ? nullptr : op;
}

constexpr bool IsOperationSign(char c) { return OperationOf(std::string_view(&c, 1)) != nullptr; }

// One of the five signs on its own, as a token or a POLIZ entry.
constexpr bool IsOperation(std::string_view entry) { return OperationOf(entry) != nullptr; }

constexpr bool IsBracket(std::string_view entry) { return entry.size() == 1 && (entry[0] == '(' || entry[0] == ')'); }
