#pragma once

#include "Report.h"

#include <string>
#include <string_view>
#include <vector>

// Predict, then reveal: the recorded steps of one expression asked one at a
// time. A translation step is answered by choosing what happens to the
// current token; an evaluation step by typing what the top of the value
// stack becomes. Nothing here knows of a window, so every front end offers
// the same exercise.

enum class TPracticePhase { Translation, Evaluation };

// What a translation step does, as a student names it.
enum class TPracticeMove {
    ToPoliz,     // the token goes to the POLIZ (an operand, a stray ")")
    ToStack,     // the token goes onto the stack ("(", an operation)
    PopToPoliz,  // a stacked operation moves to the POLIZ (Which names it)
    DropBracket, // ")" meets its "(" and both are dropped
    Drain,       // the end: the top of the stack moves to the POLIZ (Which names it)
};

struct TPracticeChoice {
    TPracticeMove Move = TPracticeMove::ToPoliz;
    std::string Which; // the stacked entry a PopToPoliz or Drain moves; empty otherwise
    std::string Label; // Russian, for a button: «в Полиз», «* из стека в Полиз», ...
    char Key = 0;      // '1'..'9': the same move has the same key at every step
};

enum class TPracticeVerdict { Right, Wrong, Shown };

struct TPracticeAnswer {
    TPracticeVerdict Verdict = TPracticeVerdict::Wrong;
    // Right or shown: what the step did. Wrong: a hint without the answer,
    // so the student can try again: first the rule that decides, then what
    // the stack and the token hold, then the way to «Показать».
    std::string Message;
    int Hint = 0; // the rung of the hint a Wrong answer gave: 1, 2, 3; 0 for none
    // The steps with one possible move that followed, shown without a question.
    std::vector<std::string> Then;
};

class TPractice {
public:
    // Asks the rows of one phase of the entry, from the first; Active() is
    // false when the phase has no rows.
    void Start(const TReportEntry &entry, TPracticePhase phase);
    void Stop() { Running = false; }

    bool Active() const { return Running; }
    // The rows answered or shown; the question is the row of this index.
    int Revealed() const { return Shown; }
    int Questions() const { return Total; }
    // The steps asked so far (those with one possible move are not).
    int Asked() const { return AskedCount; }
    bool Done() const { return Running && Shown == Total; }
    int RightFirstTime() const { return FirstTime; }

    // «Лексема «*»: что с ней происходит?», «Конец выражения: что уходит из
    // стека?», «Элемент «+»: чем станет вершина стека?»; empty when done.
    std::string Question() const;
    // The translation question's choices; empty in the evaluation phase and when done.
    std::vector<TPracticeChoice> Choices() const;

    // A right answer reveals the row; a wrong one leaves it asked and counts
    // the step as missed at the first try. An answer of the other phase's
    // kind, or one when done, is Wrong and counts nothing.
    TPracticeAnswer Choose(const TPracticeChoice &choice);
    // The value as typed (point or comma), or «ошибка» for a step that stops
    // the evaluation. Right: the value exactly, once rounded to single, or
    // correctly rounded to at least 4 significant digits typed (0,3333 for
    // 1/3). Empty or unreadable text is Wrong but no try: the message says
    // what to type.
    TPracticeAnswer Type(std::string_view text);
    // Reveals the row without a score.
    TPracticeAnswer Show();

    // «верно N из M с первой попытки», M the steps asked; before the end the
    // steps still ahead are said; empty when stopped.
    std::string Score() const;

private:
    // A question of this phase is open.
    bool Asking(TPracticePhase phase) const { return Running && Current == phase && Shown < Total; }
    std::string RevealedMessage(int index) const;
    std::string TranslationHint() const;
    std::string EvaluationHint() const;
    TPracticeAnswer Reveal(TPracticeVerdict verdict);
    TPracticeAnswer Miss(std::string rule, std::string state);
    std::string TranslationState() const;
    std::string EvaluationState() const;
    // Shows the steps from here on that have one possible move.
    std::vector<std::string> ShowObvious();
    bool Obvious() const;

    TReportEntry Entry;
    TPracticePhase Current = TPracticePhase::Translation;
    bool Running = false;
    int Misses = 0; // the wrong answers to the open question
    int Shown = 0;
    int Total = 0;
    int FirstTime = 0;
    int AskedCount = 0;
};
