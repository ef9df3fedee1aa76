#pragma once

#include "Arith.h"

#include <cstdint>
#include <optional>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The recorded steps of one translation and one evaluation, as tables of
// rows. Texts are UTF-8 and Russian, like the window's; numbers are written
// with FloatToStr. A recorder (TStepRecorder, attached to TArith as its
// observer) fills them from the translator's own state after each step.

// One step of the POLIZ construction. A token that moves several entries
// takes several rows, one per action. A row keeps what the step did, not the
// state it left: the POLIZ so far is a count of the build's entries, the
// operation stack is replayed from the rows before (TOperationStackReplay),
// and the texts are made when shown (TranslationAction, TranslationRule).
// So a build records in time linear in its steps, with no text made.
struct TTranslationRow {
    // Provided, so that a row made in place is not first zeroed whole: every
    // member has its own initializer.
    TTranslationRow() {}

    int Number = 0;                  // 1, 2, ... in the order of the steps
    int Token = -1;                  // index into Tokens; -1 for the rows of the final drain
    TBuildAction Kind = TBuildAction::Operand;
    AnsiString TokenText;            // the token, or empty for the final drain
    // The entry the step moved from the stack (a pop, the drain) or put in
    // the POLIZ past the stack (a stray bracket); for a push, the element it
    // was pushed on, empty on an empty stack.
    AnsiString Moved;
    int StackPriority = 0;           // the priorities the step compared, as the translator passed them
    int Priority = 0;
    int StackDepth = 0;              // the operation stack's size after the step
    int PolizCount = 0;              // the POLIZ so far: its first PolizCount entries
    int PolizEntry = -1;             // index of the POLIZ entry this row appended, or -1
    // What will stop the evaluation, on the row where it came in: a stray
    // bracket kept in the POLIZ, an operation with no operand on one side,
    // an operand after an operand. Only the first of a build is marked.
    std::string Fault;
    // What the step means beyond its rule: a token that looks like a number
    // but is a variable's name (one of the notes below, or empty).
    std::string_view Note;

    bool operator==(const TTranslationRow &) const = default;
};

// «операнд → в Полиз», «операция * → в стек», ...
void AppendTranslationAction(std::string &out, const TTranslationRow &row);
std::string TranslationAction(const TTranslationRow &row);
// What decided the step, priorities compared where they did.
void AppendTranslationRule(std::string &out, const TTranslationRow &row);
std::string TranslationRule(const TTranslationRow &row);

// One step of the evaluation: one row per POLIZ entry, and a last row that
// names the error when the evaluation failed. As with the translation, the
// value stack is replayed (TValueStackReplay) and the action is written
// when shown, from the numbers kept.
struct TEvaluationRow {
    TEvaluationRow() {} // as TTranslationRow's

    int Number = 0;
    int Entry = -1;                  // index into Poliz
    AnsiString EntryText;
    bool IsOperation = false;        // Left, Right and Exact hold the operation's operands and result
    float Left = 0, Right = 0;
    double Exact = 0;                // computed in double from the two single operands
    // The value the step pushed: the operand's, or the operation's result
    // rounded to single precision.
    float Stored = 0;
    int StackDepth = 0;              // the value stack's size after the step; for an error, as it found it
    bool IsError = false;            // the row that names the error, in Error
    std::string Error;
    std::string_view Note;           // a variable pushed with the -1 it was never given, or empty

    bool Rounded() const { return IsOperation && static_cast<double>(Stored) != Exact; }
    // The value the step leaves on top of the stack: the operand pushed or
    // the operation's stored result; none for an error row.
    std::optional<float> Pushed() const
    {
        if (IsError)
            return std::nullopt;
        return Stored;
    }
    bool operator==(const TEvaluationRow &) const = default;
};

// A stack after each step, replayed from the rows in order: cheap when the
// steps are asked for in order, as a table is written, and correct in any
// order. Holds the rows by reference.
template <typename Row, typename Item>
class TStackReplay {
public:
    using TItem = Item;

    explicit TStackReplay(const std::vector<Row> &rows) : Rows(&rows) {}

    // The stack after the step `step` (bottom to top); empty past the rows.
    const std::vector<Item> &After(std::size_t step)
    {
        if (step >= Rows->size()) {
            Reset();
            return Items;
        }
        if (step + 1 < Next)
            Reset();
        while (Next <= step)
            Apply((*Rows)[Next++]);
        return Items;
    }
    // The stack the step `step` found: the one after the step before.
    const std::vector<Item> &Before(std::size_t step)
    {
        if (step == 0 || step > Rows->size()) {
            Reset();
            return Items;
        }
        return After(step - 1);
    }

private:
    void Reset()
    {
        Items.clear();
        Next = 0;
    }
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
std::vector<std::string> OperationStackAfter(const std::vector<TTranslationRow> &rows, std::size_t step);
std::vector<float> ValueStackAfter(const std::vector<TEvaluationRow> &rows, std::size_t step);

// What the step did: «a = 3 → в стек», «4 * 2 = 8», or the error.
std::string EvaluationAction(const TEvaluationRow &row);

// A token that a reader takes for a number but the translator for a name:
// it starts as a number does, and is no integer 0..9999 (0.1, 3,5, 10000, 007, 1e3).
bool LooksLikeNumber(const TArith &arith, std::string_view token);
// What a row says beside the token or entry it names: of a token that looks
// like a number but is a name, and of a variable that still holds its -1.
inline constexpr std::string_view NotANumberNote =
    "не число: числа здесь только целые от 0 до 9999; это имя переменной, её значение -1, пока оно не задано";
inline constexpr std::string_view NeverGivenNote = "значение не задано: взято -1";

// The same said of a name apart from its row, as a warning is: the text
// before the name, and after it.
struct TNamedNote {
    std::string_view Before, After;
    static constexpr std::string_view Open = "«", Close = "»";
};
inline constexpr TNamedNote NotANumberWarning = {"", " — не число: числа здесь только целые от 0 до 9999; это имя "
                                                     "переменной, её значение -1, пока оно не задано"};
inline constexpr TNamedNote NeverGivenWarning = {"переменной ", " не задано значение: взято -1"};

// The 32-bit pattern of a single, as eight upper-case hex digits (1/3: 3EAAAAAB).
std::string FloatBits(float value);

// Attach with Arith.Observer = &recorder. A new build (SplitTokens or
// BuildPoliz) clears both tables, a new Evaluate clears Evaluation and
// notes the operand table it reads. A refused
// build (too many tokens or operands) leaves Translation empty, as it leaves
// no tokens or no POLIZ.
class TStepRecorder : public IArithObserver {
public:
    std::vector<TTranslationRow> Translation;
    std::vector<TEvaluationRow> Evaluation;
    // The operand table as the last evaluation read it: its rows hold these values.
    std::vector<std::pair<AnsiString, float>> Operands;

    void SplitStarted(const TArith &arith) override;
    void BuildStarted(const TArith &arith) override;
    void BuildStep(const TArith &arith, TBuildAction action, int token, int stackPriority, int priority) override;
    void BuildFinished(const TArith &arith, bool refused) override;

    void EvaluationStarted(const TArith &arith) override;
    void OperandPushed(const TArith &arith, int entry) override;
    void OperationDone(const TArith &arith, int entry, float left, float right, double exact,
                       float stored) override;
    void EvaluationFailed(const TArith &arith) override;

private:
    TEvaluationRow &AddEvaluationRow(const TArith &arith, int entry);
};
