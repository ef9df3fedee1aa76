#pragma once

#include "Exercise.h"
#include "ExpressionForest.h"
#include "PolizCheck.h"
#include "Practice.h"
#include "Report.h"
#include "StackChange.h"
#include "StepColumns.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the step view shows of one report entry, worked out once for every
// front end: each answer is a plain struct of texts, flags and offsets that a
// window fills its widgets from and a page serializes. The view holds the
// entry, the practice of both phases and the selection (the tab, the row of
// each phase); a front end tells it what the student did and paints what it says.

enum class TStepTab { Translation, Evaluation, Tree };

struct TStepStatus {
    std::string Translation; // empty: the line is not shown
    std::string Evaluation;
    bool Failed = false;     // the evaluation line tells of a failure
    std::string Tree;
};

// The step label and which of Назад, Вперёд, Воспроизвести can be pressed.
struct TStepBar {
    std::string Label;
    bool Previous = false;
    bool Next = false;
    bool Play = false;
};

// Воспроизвести, or Пауза while the steps play.
struct TStepPlay {
    std::string Name;
    std::string Tip;
};

struct TStepMarks {
    int Token = -1;  // the token marked in the expression
    int Entry = -1;  // the POLIZ entry marked
    int Reached = 0; // the POLIZ entries the step has reached; those after are dimmed
};

struct TLinePiece {
    std::string Text;
    int Offset = -1; // a piece of the expression: its byte offset there; -1 for a POLIZ piece
    bool Marked = false;
    bool Dimmed = false;
};

// The expression or the POLIZ as a line of pieces; Empty stands in for no pieces.
struct TStepLine {
    std::vector<TLinePiece> Pieces;
    std::string Separator;
    std::string Empty;
};

// The whole tree or the one growing beside the tables.
struct TStepTree {
    bool Shown = true; // false: the tree tab shows the whole tree instead
    TExpressionForest Forest;
    std::vector<std::string> Values; // by node, as FloatToStr writes them; empty for a node without one
    int MarkedEntry = -1;
    bool Failed = false;   // the marked entry is where the evaluation failed
    std::string EmptyText; // when there is no node
    std::string Caption;   // over the growing tree
    std::string Words;     // the tree read aloud
};

struct TStepChoice {
    std::string Label;
    std::string Button;  // «1  в Полиз»: the key before the label
    std::string KeyName; // «клавиша 1»
    char Key = 0;
};

struct TStepPractice {
    std::string Question;
    std::vector<TStepChoice> Choices; // by key: a move keeps its key from step to step
    bool Typed = false;  // the answer is typed (a value box and «Ответить»), not chosen
    bool Asking = false; // a question is open: the answer controls can be used
    std::string Score;
    std::string Operands; // an exercise's values, which the main window does not hold
    std::string Tally;    // the session so far, once an expression is done
    bool ToMain = false;  // an exercise is shown: «В главное окно» can take it there
};

enum class TStepTone { Plain, Right, Wrong };

struct TStepFeedback {
    std::string Text;
    TStepTone Tone = TStepTone::Plain;
    int Row = -1; // the row the answer revealed, to select; -1 when it revealed none
    int Hint = 0; // the rung of the hint a wrong answer gave (1 the rule, 2 the stack and the token, 3 «Показать»)
    bool ToEvaluation = false; // the translation is done and the evaluation asks: its tab, the focus in its box
};

// How a column takes its width; every cell wraps rather than being cut.
enum class TColumnFit {
    Content, // as wide as its widest cell, within a bound
    Spare,   // shares the width the others leave
    Remark,  // as wide as its heading until a cell has text, then as Content
};

struct TStepColumn {
    std::string Heading;
    std::string Tip; // what the column holds; empty when the heading says it
    TColumnFit Fit = TColumnFit::Content;
};

// The answer to «Проверить мой Полиз».
struct TStepCheck {
    std::string Text;
    bool Correct = false;
    std::string Answer;        // «Ответ: ...», given when asked; empty when there is none
    bool PointsAtStep = false; // the translation tab opens at Step, once the answer is given
    int Step = -1;
};

// A new exercise: built by the step view's own translator, never the main window's.
struct TStepExercise {
    std::string Expression;
    std::vector<TExerciseValue> Values;
    std::string Note; // how to get the same exercise again
};

class TStepView {
public:
    // The main window's state; a new entry ends a blind check.
    void SetEntry(TReportEntry entry);
    const TReportEntry &Entry() const { return State; }
    // Builds and evaluates the exercise with a translator of the view's own,
    // and shows it: the main window's translator, boxes and grids are not
    // touched. Until HandOver, the main window's commands do not replace it.
    TStepExercise NewExercise(int level, std::uint64_t seed);
    bool FollowsMain() const { return !OfExercise; }
    // «В главное окно»: the exercise's expression, for the main window's
    // Edit1; the view follows the main window again from its next command.
    std::string HandOver();
    // What the student does next in the main window: build it there, and
    // type the exercise's values, which the main window does not get.
    std::string HandOverNote() const;

    void SetTab(TStepTab tab) { CurrentTab = tab; }
    TStepTab Tab() const { return CurrentTab; }
    // The phase of the tab: the tree tab reads the evaluation.
    TPracticePhase Phase() const;
    // The current row of a phase's table, -1 for none; a row past the entry's is none.
    void Select(TPracticePhase phase, int row) { Selected[Index(phase)] = row; }
    int Selection(TPracticePhase phase) const;
    int Rows(TPracticePhase phase) const;
    // The row a table opens at when its rows come: after a failure, the row that names it.
    int OpeningRow(TPracticePhase phase) const;

    void SetPractising(bool on) { PracticeOn = on; }
    bool Practising() const { return PracticeOn; }
    TPractice &Practice(TPracticePhase phase) { return Practices[Index(phase)]; }
    const TPractice &Practice(TPracticePhase phase) const { return Practices[Index(phase)]; }
    void StartPractice(TPracticePhase phase);
    // Back to watching: returns the row the practice had reached, to select.
    // An exercise shown stays until the main window's next command, which the view follows again.
    int StopPractice(TPracticePhase phase);
    // The answers to the tab's practice: a choice of PracticePanel().Choices
    // (none past them), a value typed, or «Показать».
    std::optional<TStepFeedback> Choose(std::size_t choice);
    // The choice of this key ('1'..'9'), none when no choice has it.
    std::optional<TStepFeedback> ChooseKey(char key);
    TStepFeedback Type(std::string_view value);
    TStepFeedback Reveal();
    // The row whose state is drawn: the current one, or in practice the last revealed; -1 for none.
    int ShownRow(TPracticePhase phase) const;
    // The rows of a phase's table on screen: all, those a practice revealed, none in a blind check.
    int VisibleRows(TPracticePhase phase) const;
    // Something is kept from the screen: a practice not finished, or a blind check.
    bool Hiding() const { return !TranslationOpen() || !EvaluationOpen(); }

    // «Проверить мой Полиз» blind: the trace and the POLIZ are hidden from
    // the first key until the check is right or the answer is asked for.
    void BeginCheck() { Checking = true; }
    // Left before anything was typed: nothing is being checked.
    void EndCheck() { Checking = false; }
    bool CheckPending() const { return Checking; }
    // «Показать ответ»: the answer of the last check, and the trace shown again.
    TStepCheck CheckAnswer();

    TStepStatus Status() const;
    TStepBar Bar() const;
    static TStepPlay PlayButton(bool playing);
    // The tab's current row is its last (or it has none): a play starts from the first and stops here.
    bool AtEnd() const { return Selection(Phase()) >= Rows(Phase()) - 1; }
    TStepMarks Marks() const;
    // The expression with its marked token; a pasted megabyte is shown as the
    // LineBytes around the mark, with a dimmed «…» where it is cut: the line is
    // laid out again at every step, and the main window's box keeps it whole.
    static constexpr std::size_t LineBytes = 4000;
    TStepLine ExpressionLine() const;
    TStepLine PolizLine() const;
    // The current translation step's rule and remark, not cut as its cell is
    // (only a pasted name in it is); empty off the translation tab.
    std::string RuleLine() const;
    TStackChange Stack(TPracticePhase phase) const;
    TStepTree WholeTree() const;
    TStepTree GrowingTree() const;
    TStepPractice PracticePanel() const;
    // What the answer just given to the tab's practice says.
    TStepFeedback Feedback(const TPracticeAnswer &answer) const;
    // A right POLIZ ends the blind check.
    TStepCheck Check(std::string_view typed);
    static TStepExercise Exercise(int level, std::uint64_t seed);

    // What a drawn stack with nothing on it says.
    static constexpr std::string_view EmptyStack = "пусто";
    // The stack from the top down and what changed, every text whole.
    static std::string StackWords(const TStackChange &change);
    // Each operation with its operands in brackets, «* (+ (a, b), c)», values
    // after «=», the marked node so said, trees apart by «;».
    static std::string TreeWords(const TExpressionForest &forest, int markedEntry, bool failed);

    // The columns of a phase's table, in the order of TTranslationColumn or TEvaluationColumn.
    static std::vector<TStepColumn> Columns(TPracticePhase phase);
    // A cell of a phase's table, and its tip: the text whole, or what it means;
    // empty past the rows.
    std::string Cell(TPracticePhase phase, int row, int column) const;
    std::string CellTip(TPracticePhase phase, int row, int column) const;

    static std::string TranslationCell(const TTranslationRow &row, TTranslationColumn column,
                                       const std::vector<TReportPolizEntry> &poliz,
                                       const std::vector<std::string> &stack);
    static std::string EvaluationCell(const TEvaluationRow &row, TEvaluationColumn column,
                                      const std::vector<float> &stack);

private:
    static std::size_t Index(TPracticePhase phase) { return phase == TPracticePhase::Translation ? 0 : 1; }
    std::string Refusal() const;
    // In practice the row asked about, whose token or entry is marked; -1 for none.
    int Asked() const;
    // Whether every answer of the translation (and of the evaluation) may be on screen.
    bool TranslationOpen() const;
    bool EvaluationOpen() const;
    bool Finished(TPracticePhase phase) const; // a practice of this phase has nothing more to ask
    int PolizShown() const; // the POLIZ entries that may be on screen
    void Count(); // an expression practised to its end goes into the tally
    std::string TallyText() const;
    TStepFeedback TypeOrShow(std::optional<std::string_view> typed); // none: «Показать»

    struct TDone {
        int Level = 0; // 0: the student's own expression
        bool Well = false;
    };

    TReportEntry State;
    TStepTab CurrentTab = TStepTab::Translation;
    std::array<int, 2> Selected = {-1, -1};
    bool PracticeOn = false;
    std::array<TPractice, 2> Practices;
    bool OfExercise = false;
    int Level = 0;         // of the exercise shown
    std::string Operands;  // its values, said in the practice panel
    std::string Given;     // «a = 1.25, b = 3»: the values alone, empty when it has none
    bool Checking = false;
    std::string LastAnswer; // of the last check
    int LastStep = -1;
    bool Counted = false;  // this expression's practice is in the tally
    std::vector<TDone> Done;
    std::array<int, 2> AskedAll = {0, 0}, FirstAll = {0, 0};
};
