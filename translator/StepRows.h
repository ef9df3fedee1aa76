#pragma once

#include "Arith.h"

#include <optional>
#include <string>
#include <string_view>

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

// One step of the evaluation: one row per POLIZ entry, and a last row that
// names the error when the evaluation failed. As with the translation, the
// value stack is replayed (TValueStackReplay) and the action is written
// when shown, from the numbers kept.
struct TEvaluationRow {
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
    std::optional<float> Pushed() const { return IsError ? std::nullopt : std::optional<float>(Stored); }
    bool operator==(const TEvaluationRow &) const = default;
};
