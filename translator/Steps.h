#pragma once

#include "Arith.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The recorded steps of one translation and one evaluation, as tables of
// rows. Texts are UTF-8 and Russian, like the window's; numbers are written
// with FloatToStr. A recorder (TStepRecorder, attached to TArith as its
// observer) fills them from the translator's own state after each step.

// One step of the POLIZ construction. A token that moves several entries
// takes several rows, one per action. A build only appends to the POLIZ, so
// a row names how much of it stood, not a copy: the entries live once, in
// the translator or the report entry.
struct TTranslationRow {
    int Number = 0;                  // 1, 2, ... in the order of the steps
    int Token = -1;                  // index into Tokens; -1 for the rows of the final drain
    TBuildAction Kind = TBuildAction::Operand;
    AnsiString TokenText;            // the token, or empty for the final drain
    std::string Action;              // «операнд → в Полиз», «операция * → в стек», ...
    std::string Rule;                // what decided it, priorities compared where they did
    std::vector<std::string> Stack;  // the operation stack after the step, bottom to top
    int PolizCount = 0;              // the POLIZ so far: its first PolizCount entries
    int PolizEntry = -1;             // index of the POLIZ entry this row appended, or -1
    // What will stop the evaluation, on the row where it came in: a stray
    // bracket kept in the POLIZ, an operation with no operand on one side,
    // an operand after an operand. Only the first of a build is marked.
    std::string Fault;
    // What the step means beyond its rule: a token that looks like a number
    // but is a variable's name.
    std::string Note;

    bool operator==(const TTranslationRow &) const = default;
};

// One step of the evaluation: one row per POLIZ entry, and a last row that
// names the error when the evaluation failed.
struct TEvaluationRow {
    int Number = 0;
    int Entry = -1;                  // index into Poliz
    AnsiString EntryText;
    // «4 * 2 = 8» or the error; empty for an operand, whose action («a = 3 →
    // в стек») EvaluationAction makes from the entry and the value pushed:
    // a huge name is not held twice.
    std::string Action;
    std::vector<float> Stack;        // the value stack after the step, bottom to top
    bool IsOperation = false;        // Exact and Stored hold the operation's result
    double Exact = 0;                // computed in double from the two single operands
    float Stored = 0;                // the value stored, rounded to single precision
    bool IsError = false;            // the row that names the error (Action holds its text)
    std::string Note;                // a variable pushed with the -1 it was never given, or empty

    bool Rounded() const { return IsOperation && static_cast<double>(Stored) != Exact; }
    // The value the step leaves on top of the stack: the operand pushed or
    // the operation's stored result; none for an error row.
    std::optional<float> Pushed() const
    {
        if (IsError || (!IsOperation && Stack.empty()))
            return std::nullopt;
        return IsOperation ? Stored : Stack.back();
    }
    bool operator==(const TEvaluationRow &) const = default;
};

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
