#pragma once

#include "Element.h"
#include "Stack.h"
#include "Table.h"

#include <array>
#include <string>
#include <string_view>

// The translator: tokens, POLIZ (postfix form), operation and operand tables
// and the two working stacks. It throws nothing; a refused build or a failed
// evaluation leaves its reason in Error.
class TArith {
public:
    static constexpr int MaxTokens = 50;      // size of Tokens and of Poliz
    static constexpr int TableCapacity = 20;  // OpTable and OperandTable
    static constexpr int MaxVariables = 19;   // rows of the operand grid

    TArith();
    TArith(const TArith &) = delete;
    TArith &operator=(const TArith &) = delete;

    void SetExpression(const std::string &text);
    void FillOpTable();
    void AddOperation(const std::string &name, int priority);
    void AddOperand(const std::string &name, float value);

    void SplitTokens();
    void AddToken(std::string_view token);

    void BuildPoliz();
    void AddToPoliz(const std::string &entry);
    void PlaceOperation(const TElement<int> &op);
    bool IsNumber(const std::string &token) const;

    float Evaluate();
    static double Power(float x, float y);

    std::string Expression;
    float Result;
    std::array<std::string, MaxTokens> Tokens;
    int TokenCount;
    std::array<std::string, MaxTokens> Poliz;
    int PolizCount;
    CTable<int> OpTable;
    CTable<float> OperandTable;
    CStack<TElement<int>> OpStack;
    CStack<TElement<float>> ValueStack;
    std::string Error; // UTF-8; empty after a successful build or evaluation

private:
    int VariableCount() const;

};
