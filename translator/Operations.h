#pragma once

#include <array>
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

// By byte: a lookup, as the evaluation asks for every entry it meets.
inline constexpr auto OperationSigns = [] {
    std::array<bool, 256> signs{};
    for (const TOperation &op : Operations)
        signs[static_cast<unsigned char>(op.Sign)] = true;
    return signs;
}();

constexpr bool IsOperationSign(char c) { return OperationSigns[static_cast<unsigned char>(c)]; }

// One of the five signs on its own, as a token or a POLIZ entry.
constexpr bool IsOperation(std::string_view entry) { return entry.size() == 1 && IsOperationSign(entry[0]); }

constexpr bool IsBracket(std::string_view entry) { return entry.size() == 1 && (entry[0] == '(' || entry[0] == ')'); }
