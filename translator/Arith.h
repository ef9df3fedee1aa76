#pragma once

#include "Element.h"
#include "Stack.h"
#include "Table.h"

#include <array>
#include <string>
#include <string_view>

class TArith;

// What BuildPoliz did with a token, or with an entry drained at the end.
enum class TBuildAction {
    Operand,       // the operand appended to the POLIZ
    OpenBracket,   // "(" pushed
    PushOperation, // the operation pushed; the top it was compared with (if any) lies below it
    PopOperation,  // a stacked operation of no lower priority moved to the POLIZ
    PopToBracket,  // ")" moved a stacked operation to the POLIZ
    DropBracket,   // ")" met its "(" and popped it
    StrayBracket,  // ")" found no "(": appended to the POLIZ
    Drain,         // the end: the top of the stack moved to the POLIZ
};

// Told of every step the passes take, right after it; reads the rest of the
// state from the TArith. Every hook does nothing unless overridden.
class IArithObserver {
public:
    virtual ~IArithObserver() = default;

    virtual void SplitStarted(const TArith &) {}
    virtual void TokenStored(const TArith &, int /*token*/) {}

    virtual void BuildStarted(const TArith &) {}
    // stackPriority and priority are the two PlaceOperation compared
    // (PopOperation, and PushOperation onto a non-empty stack); else 0.
    virtual void BuildStep(const TArith &, TBuildAction, int /*token*/, int /*stackPriority*/, int /*priority*/) {}
    // refused: the build was undone (Error says why), PolizCount is 0. A
    // build after a refused analysis has no tokens and is not refused itself;
    // Error keeps the analysis's reason.
    virtual void BuildFinished(const TArith &, bool /*refused*/) {}

    virtual void EvaluationStarted(const TArith &) {}
    virtual void OperandPushed(const TArith &, int /*entry*/) {}
    // exact: the result in double from the two single operands, before rounding to stored.
    virtual void OperationDone(const TArith &, int /*entry*/, float /*left*/, float /*right*/, double /*exact*/,
                               float /*stored*/) {}
    // Error and ErrorEntry are set.
    virtual void EvaluationFailed(const TArith &) {}
};

// Where a token stands in Expression, in bytes from 0.
struct TTokenSpan {
    int Offset = 0;
    int Length = 0;
};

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
    void AddOperation(const AnsiString &name, int priority);
    void AddOperand(const AnsiString &name, float value);

    void SplitTokens();
    void AddToken(const AnsiString &token);

    void BuildPoliz();
    void AddToPoliz(const AnsiString &entry, int token = -1, int operand = -1);
    void PlaceOperation(const TElement<int> &op, int token = -1);
    bool IsNumber(std::string_view token) const;

    float Evaluate();
    static double Power(float x, float y);

    AnsiString Expression;
    float Result;
    std::array<AnsiString, MaxTokens> Tokens;
    int TokenCount;
    std::array<AnsiString, MaxTokens> Poliz;
    int PolizCount;
    CTable<int> OpTable;
    CTable<float> OperandTable;
    CStack<TElement<int>> OpStack;
    CStack<TElement<float>> ValueStack;
    std::string Error; // UTF-8; empty after a successful build or evaluation

    std::array<TTokenSpan, MaxTokens> TokenSpans; // of Tokens[0..TokenCount)
    std::array<int, MaxTokens> PolizToken;        // the token each of Poliz[0..PolizCount) came from
    std::array<int, MaxTokens> PolizOperand; // its OperandTable index when built, or -1: trusted while the name is there
    int ErrorEntry;                               // the POLIZ entry a failed evaluation stopped at, or -1

    IArithObserver *Observer = nullptr; // not owned; null records nothing

private:
    struct TSigns; // OpTable's signs, read at a pass's start
    [[gnu::always_inline]] void PlaceOperation(const TElement<int> &op, int token, const TSigns &signs); // in the loop
    int VariableCount() const;
    void PushToStack(const TElement<int> &element, int token); // notes the element's token
    void MoveTopToPoliz(); // pops OpStack onto the POLIZ, with the element's token
    // The failures, kept out of the passes' loops: even a path never taken
    // that builds a string slows a loop it sits in.
    [[gnu::cold, gnu::noinline]] void Refuse(std::string_view reason);
    [[gnu::cold, gnu::noinline]] float Fail(std::string_view fault, int entry = -1);
    [[gnu::cold, gnu::noinline]] float Fail(std::string (*fault)(std::string_view entry), int entry);

    bool AnalysisRefused = false; // the last SplitTokens was refused: a build keeps its reason

    // The token of each OpStack element, by slot.
    std::array<int, CStack<TElement<int>>::DefaultCapacity> OpStackToken;
};
