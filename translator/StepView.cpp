/*
 * Decides what a step-by-step view of one report says and shows, without drawing anything: lines,
 * marks, stacks, trees, status texts and practice questions. SetEntry or NewExercise puts in the
 * State that the rest reads; ShownRow turns the selection, or the progress of a practice, into the
 * row on show, and most of the output follows from that row. TranslationOpen and EvaluationOpen
 * are the gates that keep an answer hidden until its question is passed or a check has ended.
 * Answers go through Choose, Type or Reveal to the practice of the current phase, come back as
 * feedback, and are added to the session's tally when both phases are finished.
 */
#include "StepView.h"

#include "Commands.h"
#include "Messages.h"
#include "SysUtils.h"
#include "Utf8.h"

#include <utf8proc.h>

#include <algorithm>
#include <span>
#include <utility>

namespace {

std::string StepOf(int step, int steps) { return "Шаг " + std::to_string(step) + " из " + std::to_string(steps); }

constexpr std::string_view CheckHidden =
    "Разбор скрыт, пока вы проверяете свой Полиз: нажмите «Проверить» или «Показать ответ».";

// The share of a count as whole percents, or a dash for none.
std::string Share(int part, int whole)
{
    // Adding half of the whole before the integer division rounds to the nearest percent: 2 of 3
    // gives (200 + 1) / 3 = 67.
    return whole > 0 ? std::to_string((part * 100 + whole / 2) / whole) + " %" : "—";
}

// The texts quoted and joined, the first of them given first.
template <typename It>
std::string List(It first, It last)
{
    std::string out;
    // Takes iterators, not a container, so that StackWords can pass reverse ones and list a stack
    // from its top.
    for (It it = first; it != last; ++it) {
        if (it != first)
            out += ", ";
        out += Messages::Quoted(*it);
    }
    return out;
}

// The first letter as a capital: a practice's message follows a sentence's
// full stop. The scripts a token or our texts start with: Latin, Greek, Cyrillic.
std::string Capitalized(std::string text)
{
    char32_t c = 0;
    std::size_t n = 0;
    // Text from which no first character can be read goes back unchanged.
    if (text.empty() || !utf8::Next(text, 0, c, n))
        return text;
    // In these ranges the capital lies 0x20 below the small letter: а is 0x430 and А is 0x410. The
    // sign ÷ (0xF7) and the final ς (0x3C2) sit inside the ranges but have no capital there, so
    // they are left out. The next range, with ё at 0x451 and Ё at 0x401, is 0x50 apart.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        c -= 0x20;
    else if (c >= 0x450 && c <= 0x45F)
        c -= 0x50;
    else
        return text;
    // Each capital is as long as its small letter.
    utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), reinterpret_cast<utf8proc_uint8_t *>(text.data()));
    return text;
}

std::string NodeWords(const TExpressionForest &forest, int index, int markedEntry, bool failed)
{
    // Writes the node, then its children in brackets by calling itself, so a+b without values
    // reads "+ (a, b)". The calls nest as deep as the tree does.
    const TTreeNode &node = forest.Nodes[static_cast<std::size_t>(index)];
    std::string text = node.Missing ? "нет операнда" : node.Text;
    if (node.Value)
        text += " = " + FloatToStr(*node.Value);
    // The first test matters: -1 stands for no mark, and without it a node that has no entry of
    // its own would match.
    if (node.Entry >= 0 && node.Entry == markedEntry)
        text += failed ? " [ошибка]" : " [отмечен]";
    std::string children;
    for (const int child : {node.Left, node.Right})
        if (child >= 0) {
            if (!children.empty())
                children += ", ";
            children += NodeWords(forest, child, markedEntry, failed);
        }
    if (!children.empty())
        text += " (" + children + ")";
    return text;
}

// The values and the words of the tree made.
void Describe(TStepTree &tree)
{
    // Values runs parallel to Forest.Nodes, with an empty string where a node has no value, so an
    // index serves both. Call this last: the words below depend on the forest, the marked entry,
    // the failure flag and, for an empty forest, on EmptyText.
    tree.Values.clear();
    for (const TTreeNode &node : tree.Forest.Nodes)
        tree.Values.push_back(node.Value ? FloatToStr(*node.Value) : std::string());
    tree.Words = tree.Forest.Nodes.empty() ? tree.EmptyText
                                           : TStepView::TreeWords(tree.Forest, tree.MarkedEntry, tree.Failed);
}

// An exercise made, with how to make it again: the level as asked, the seed as drawn from.
TStepExercise Handed(const TExercise &exercise, int level)
{
    const std::string l = std::to_string(level);
    const std::string s = std::to_string(exercise.Seed);
    return {exercise.Expression, exercise.Values,
            "Упражнение уровня " + l + ", номер " + s + "; то же упражнение даёт arith-trace --exercises 1 --level " +
                l + " --seed " + s};
}

} // namespace

void TStepView::SetEntry(TReportEntry entry)
{
    // A new build ends the check; an evaluation of the same POLIZ does not.
    const bool same = entry.Expression.View() == State.Expression.View() && entry.Poliz.size() == State.Poliz.size() &&
                      entry.Status != TReportStatus::Refused && State.Status != TReportStatus::Refused;
    // The remembered answer and step belong to one POLIZ, and the step is an index into its
    // translation rows, so they are dropped together with the check.
    if (!same) {
        Checking = false;
        LastAnswer.clear();
        LastStep = -1;
    }
    OfExercise = false;
    Level = 0;
    Operands.clear();
    Given.clear();
    // The move comes last because the comparison above needs the old State. The practices are not
    // touched here; StartPractice starts them on the new entry.
    State = std::move(entry);
}

TStepExercise TStepView::NewExercise(int level, std::uint64_t seed)
{
    const TExercise made = MakeExercise(level, seed);
    TStepExercise exercise = Handed(made, level);
    // The exercise is built and evaluated by a translator local to this call; its report is taken
    // over below, before the translator goes.
    TArith arith;
    arith.FillOpTable();
    TCommands commands(arith);
    // Values are set between the build and the evaluation, so that the evaluation reads them. If
    // the build is refused both are skipped, and the report carries the refusal.
    if (commands.Build(exercise.Expression).Built) {
        for (const TExerciseValue &value : exercise.Values)
            commands.SetValueText(value.Name, value.Value);
        commands.Evaluate();
    }
    SetEntry(commands.TakeReport());
    // SetEntry has just cleared the exercise fields, so they must be filled after it and not
    // before.
    OfExercise = true;
    // The level as made, not as asked: this is the one that Count stores and TallyText builds its
    // advice on.
    Level = made.Level;
    // Gives text such as "a = 3, b = 4", kept apart from Operands because HandOverNote quotes it
    // too.
    for (const TExerciseValue &value : exercise.Values)
        Given += (Given.empty() ? "" : ", ") + value.Name + " = " + value.Value;
    Operands = "Значения переменных: " + (Given.empty() ? std::string("нет") : Given);
    if (!made.Unset.empty())
        Operands += "; без значения: " + List(made.Unset.begin(), made.Unset.end());
    Operands = Messages::ElidedQuotes(Operands);
    return exercise;
}

std::string TStepView::HandOver()
{
    // With the exercise handed over the panel stops offering it (ToMain). Given stays filled, so
    // HandOverNote can still be asked for afterwards.
    OfExercise = false;
    return State.Expression.str();
}

std::string TStepView::HandOverNote() const
{
    std::string note = "Выражение — в поле «Выражение» главного окна: нажмите там «Создать Полиз».";
    if (!Given.empty())
        note += " Значения упражнения введите в таблицу операндов и нажмите «Изменить Таблицу»: " + Given + ".";
    return Messages::ElidedQuotes(note);
}

bool TStepView::Finished(TPracticePhase phase) const
{
    const TPractice &practice = Practice(phase);
    // An inactive practice counts as finished, so a phase with nothing to ask does not keep the
    // rest shut. It also means that the gates do not close until StartPractice has made a practice
    // active.
    return !practice.Active() || practice.Done();
}

// A running check closes this gate whatever the practice says; without practice or check it stands
// open.
bool TStepView::TranslationOpen() const { return !Checking && (!PracticeOn || Finished(TPracticePhase::Translation)); }

bool TStepView::EvaluationOpen() const
{
    // Includes the translation's gate, since the evaluation's steps run over the complete POLIZ
    // and would give it away.
    return TranslationOpen() && (!PracticeOn || Finished(TPracticePhase::Evaluation));
}

int TStepView::PolizShown() const
{
    if (TranslationOpen())
        return static_cast<int>(State.Poliz.size());
    // While the gate is shut, the length of the POLIZ is the one the shown row left behind; during
    // a check no row is shown and the result is 0.
    const int row = ShownRow(TPracticePhase::Translation);
    return row >= 0 ? State.Translation[static_cast<std::size_t>(row)].PolizCount : 0;
}

int TStepView::VisibleRows(TPracticePhase phase) const
{
    if (Checking)
        return 0;
    // In practice the rows up to the last revealed one are visible: row 4 makes five rows, and -1
    // makes none. Outside practice the whole table is visible, whichever row is selected.
    return PracticeOn ? ShownRow(phase) + 1 : Rows(phase);
}

void TStepView::Count()
{
    // Called after an answer has been taken, but adds to the totals once per practice: both phases
    // must be finished, and Counted blocks a repeat until StartPractice clears it.
    if (!PracticeOn || Counted || !Finished(TPracticePhase::Translation) || !Finished(TPracticePhase::Evaluation))
        return;
    int asked = 0, first = 0;
    for (const TPracticePhase phase : {TPracticePhase::Translation, TPracticePhase::Evaluation}) {
        const TPractice &practice = Practice(phase);
        // A phase that was not practised must not add questions, for example when the expression
        // has not been evaluated.
        if (!practice.Active())
            continue;
        AskedAll[Index(phase)] += practice.Asked();
        FirstAll[Index(phase)] += practice.RightFirstTime();
        asked += practice.Asked();
        first += practice.RightFirstTime();
    }
    // With no question asked there is no result to record. Counted stays false, so the panel shows
    // no tally either.
    if (asked == 0)
        return;
    // The comparison below multiplies out and needs no division: 8 right of 10 gives 40 >= 40 and
    // is well done, 7 of 9 gives 35 < 36 and is not.
    Counted = true;
    // Well: four answers in five right at the first try.
    Done.push_back({Level, first * 5 >= asked * 4});
}

std::string TStepView::TallyText() const
{
    // Elements 0 and 1 are read here as translation and evaluation, so the order must stay the one
    // that Index gives in Count.
    std::string tally = "За сеанс: пройдено выражений " + std::to_string(Done.size()) +
                        "; с первой попытки: трансляция " + Share(FirstAll[0], AskedAll[0]) + ", вычисление " +
                        Share(FirstAll[1], AskedAll[1]) + ".";
    // The size test comes first because Done.end() - 3 would otherwise point before the start of
    // the list.
    const bool wellThrice = Done.size() >= 3 && std::all_of(Done.end() - 3, Done.end(), [](const TDone &d) { return d.Well; });
    const int level = Done.empty() ? 0 : Done.back().Level;
    // The last expression's level is the base for the advice; the two before it may have had other
    // levels. At the highest level there is nothing further to suggest.
    if (wellThrice && level >= MinExerciseLevel && level < MaxExerciseLevel)
        tally += " Три последних — хорошо: попробуйте уровень " + std::to_string(level + 1) + ".";
    return tally;
}

TPracticePhase TStepView::Phase() const
{
    // The tree tab belongs to the evaluation phase too, so it shares that phase's selection,
    // practice and questions.
    return CurrentTab == TStepTab::Translation ? TPracticePhase::Translation : TPracticePhase::Evaluation;
}

int TStepView::Rows(TPracticePhase phase) const
{
    return static_cast<int>(phase == TPracticePhase::Translation ? State.Translation.size() : State.Evaluation.size());
}

int TStepView::Selection(TPracticePhase phase) const
{
    const int row = Selected[Index(phase)];
    // A stored selection can outlive the table it was made in. One beyond the current rows reads
    // as no selection, so callers may index with the result once they have tested for -1.
    return row >= 0 && row < Rows(phase) ? row : -1;
}

int TStepView::OpeningRow(TPracticePhase phase) const
{
    // A failed evaluation opens at its last row, the one that names the error; otherwise a table
    // opens at its start. The 0 returned for an empty table is not a valid row, which Selection
    // turns into -1.
    const bool failed = State.Status == TReportStatus::Failed && !State.Evaluation.empty();
    return phase == TPracticePhase::Evaluation && failed ? Rows(phase) - 1 : 0;
}

void TStepView::StartPractice(TPracticePhase phase)
{
    Practice(phase).Start(State, phase);
    // A new practice may be tallied again.
    Counted = false;
}

int TStepView::StopPractice(TPracticePhase phase)
{
    TPractice &practice = Practice(phase);
    // Read before Stop, while the practice still holds its progress. An active practice with
    // nothing revealed gives -1, which the return raises to 0.
    const int reached = practice.Active() ? practice.Revealed() - 1 : 0;
    practice.Stop();
    OfExercise = false;
    return std::max(0, reached);
}

std::optional<TStepFeedback> TStepView::Choose(std::size_t choice)
{
    // A copy, so the chosen item stays valid while the practice moves on to its next question.
    const std::vector<TPracticeChoice> choices = Practice(Phase()).Choices();
    // A number past the list, or no open question, leaves the practice as it was and gives no
    // feedback.
    if (choice >= choices.size() || Asked() < 0)
        return std::nullopt;
    // The practice takes the answer first, and Feedback then reads its new progress. Count
    // follows, since this answer may have been the last one.
    const TStepFeedback feedback = Feedback(Practice(Phase()).Choose(choices[choice]));
    Count();
    return feedback;
}

std::optional<TStepFeedback> TStepView::ChooseKey(char key)
{
    const std::vector<TPracticeChoice> choices = Practice(Phase()).Choices();
    const auto chosen =
        std::find_if(choices.begin(), choices.end(), [key](const TPracticeChoice &choice) { return choice.Key == key; });
    // The key is turned into a position and goes through Choose, so both ways of answering pass
    // the same tests.
    return chosen == choices.end() ? std::nullopt : Choose(static_cast<std::size_t>(chosen - choices.begin()));
}

TStepFeedback TStepView::Type(std::string_view value) { return TypeOrShow(value); }

// No value at all means "show it"; an empty typed string is still an answer and is judged as one.
TStepFeedback TStepView::Reveal() { return TypeOrShow(std::nullopt); }

TStepFeedback TStepView::TypeOrShow(std::optional<std::string_view> typed)
{
    // Reached when the evaluation is answered before the translation is done. The practice does
    // not see the answer, so its score and progress do not change.
    if (Phase() == TPracticePhase::Evaluation && PracticeOn && !TranslationOpen())
        return Feedback(TPracticeAnswer{TPracticeVerdict::Wrong, "сначала ответьте на вопросы трансляции", 0, {}});
    TPractice &practice = Practice(Phase());
    const TStepFeedback feedback = Feedback(typed ? practice.Type(*typed) : practice.Show());
    Count();
    return feedback;
}

int TStepView::ShownRow(TPracticePhase phase) const
{
    if (Checking)
        return -1;
    if (PracticeOn) {
        // The evaluation reads the whole POLIZ: it waits for the translation's answers.
        if (phase == TPracticePhase::Evaluation && !Finished(TPracticePhase::Translation))
            return -1;
        // Revealed is a count and the row an index: three rows revealed show row 2, none revealed
        // gives -1.
        const TPractice &practice = Practice(phase);
        // A practice of an older entry shows nothing of this one.
        const int row = practice.Active() ? practice.Revealed() - 1 : -1;
        return row < Rows(phase) ? row : -1;
    }
    return Selection(phase);
}

int TStepView::Asked() const
{
    // The question is about the first row not yet revealed: with rows 0 to 2 open the result is 3.
    // A result of -1 means that no question is open, and Choose, Marks and PracticePanel rely on
    // that.
    const TPractice &practice = Practice(Phase());
    if (Checking || (Phase() == TPracticePhase::Evaluation && !TranslationOpen()))
        return -1;
    return PracticeOn && practice.Active() && !practice.Done() && practice.Revealed() < Rows(Phase())
               ? practice.Revealed()
               : -1;
}

std::string TStepView::Refusal() const { return "Полиз не построен: " + State.Error; }

TStepStatus TStepView::Status() const
{
    // The texts are first written as if everything were open, and those that would tell too much
    // are replaced further down. A new text must therefore be set before the gates are tested.
    TStepStatus status;
    const bool refused = State.Status == TReportStatus::Refused;
    switch (State.Status) {
    case TReportStatus::Built:
        status.Evaluation = State.Poliz.empty() ? "Полиз пуст."
                                                : "Вычисления ещё не было: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне.";
        break;
    case TReportStatus::Refused: status.Evaluation = Refusal(); break;
    case TReportStatus::Value: status.Evaluation = "Значение выражения: " + FloatToStr(State.Value); break;
    case TReportStatus::Failed: status.Evaluation = State.Error; break;
    }
    status.Translation = refused ? Refusal() : TranslationSummary(State);
    status.Failed = State.Status == TReportStatus::Failed;

    // Built without values, just to learn whether the POLIZ forms one tree and what stands in the
    // way if it does not.
    const TExpressionForest forest = BuildForest(State.Poliz);
    if (forest.Nodes.empty()) {
        status.Tree = refused ? Refusal() : "Полиз пуст: введите выражение и нажмите «Создать Полиз».";
    } else if (forest.IsTree()) {
        if (State.Evaluation.empty())
            status.Tree = "Дерево выражения. Значения узлов появятся после «ВЫЧИСЛИТЬ!!!».";
        else if (State.Status == TReportStatus::Failed)
            status.Tree = "Дерево выражения; вычисление остановилось: " + State.Error;
        else
            status.Tree = "Дерево выражения; значение узла появляется на шаге вычисления, который его вычислил.";
    } else {
        status.Tree = "Полиз не образует одного дерева, построено что можно: ";
        for (std::size_t i = 0; i < forest.Problems.size(); ++i)
            status.Tree += (i ? "; " : "") + forest.Problems[i];
        status.Tree += '.';
    }
    // The values in the nodes are the ones the evaluation read.
    if (const std::string_view note = OperandsNote(State); !note.empty())
        for (std::string *line : {&status.Evaluation, &status.Tree})
            *line += '\n' + std::string(note);
    // What would tell an answer ahead of its question waits for it: where
    // the evaluation will stop is the answer to one of its steps.
    if (!EvaluationOpen()) {
        status.Translation = Checking ? std::string(CheckHidden) : std::string();
        status.Evaluation = Checking ? std::string(CheckHidden)
                            : TranslationOpen() ? "Значение выражения откроется после последнего шага вычисления."
                                                : "Вычисление откроется, когда будут пройдены все шаги трансляции.";
        // The flag alone would tell that an error is waiting, so it is hidden along with the text.
        status.Failed = false;
    }
    if (!TranslationOpen()) {
        status.Tree = Checking ? std::string(CheckHidden)
                               : "Дерево растёт вместе с Полизом: узел появляется, когда открыт шаг, который его поставил.";
    } else if (!EvaluationOpen() && !State.Evaluation.empty()) {
        // With the translation done, the shape of the tree is no secret. The list of problems and
        // the error text still are, so this shorter wording leaves them out.
        status.Tree = forest.IsTree() ? "Дерево выражения; значение узла появляется на шаге вычисления, который его вычислил."
                                      : "Полиз не образует одного дерева, построено что можно.";
    }
    // A pasted name quoted in a status line is cut; the boxes show it whole.
    for (std::string *line : {&status.Evaluation, &status.Translation, &status.Tree})
        *line = Messages::ElidedQuotes(*line);
    return status;
}

TStepBar TStepView::Bar() const
{
    TStepBar bar;
    const int rows = Rows(Phase());
    const int step = Selection(Phase());
    // Returns before the buttons are set, as the practice branch below does; both leave them at
    // their defaults.
    if (Checking) {
        bar.Label = "Шаги скрыты, пока вы проверяете свой Полиз";
        return bar;
    }
    if (PracticeOn) {
        const TPractice &practice = Practice(Phase());
        // How many steps are left would tell how many operations wait in the stack.
        if (Phase() == TPracticePhase::Evaluation && !TranslationOpen())
            bar.Label = "Сначала трансляция";
        else if (practice.Done())
            bar.Label = StepOf(practice.Questions(), practice.Questions());
        else if (practice.Active())
            bar.Label = "Шаг " + std::to_string(practice.Revealed() + 1);
        return bar;
    }
    if (rows == 0 && State.Status == TReportStatus::Refused)
        bar.Label = "Шагов нет: Полиз не построен";
    else if (rows == 0)
        bar.Label = CurrentTab == TStepTab::Translation ? "Шагов нет: нажмите «Создать Полиз» в главном окне"
                                                   : "Шагов нет: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне";
    else
        bar.Label = StepOf(step + 1, rows);
    // With nothing selected step is -1: the label counts from 0, Previous is off and Next is on if
    // there are rows.
    bar.Previous = rows > 0 && step > 0;
    bar.Next = rows > 0 && step < rows - 1;
    bar.Play = rows > 1;
    return bar;
}

TStepPlay TStepView::PlayButton(bool playing)
{
    if (playing)
        return {"Пауза", "Остановить показ шагов"};
    return {"Воспроизвести", "Показать шаги по одному; ещё раз — остановить"};
}

TStepMarks TStepView::Marks() const
{
    TStepMarks marks;
    const int poliz = static_cast<int>(State.Poliz.size());
    const int asked = Asked();
    if (CurrentTab == TStepTab::Translation) {
        const int shown = ShownRow(TPracticePhase::Translation);
        if (shown >= 0) {
            // Token and entry may be -1 separately: a step of the final drain has no token, and a
            // step that only touches the stack appends no entry.
            const TTranslationRow &row = State.Translation[static_cast<std::size_t>(shown)];
            marks.Token = row.Token;
            marks.Entry = row.PolizEntry;
            marks.Reached = row.PolizCount;
        } else if (TranslationOpen()) {
            marks.Reached = poliz;
        }
        // In practice the token asked about is marked, not the last one revealed.
        if (asked >= 0) {
            marks.Token = State.Translation[static_cast<std::size_t>(asked)].Token;
            // The entry mark belonged to the last revealed step, while the entry that the asked
            // step appends is part of the answer.
            marks.Entry = -1;
        }
        return marks;
    }
    // From here on the evaluation and tree tabs are served. This value stands when no row is shown
    // or the row has no entry in the POLIZ.
    marks.Reached = PolizShown();
    if (!TranslationOpen())
        return marks;
    // The step asked about goes before the last revealed one, so the marks point at what the
    // question is about.
    const int row = asked >= 0 ? asked : ShownRow(TPracticePhase::Evaluation);
    if (row >= 0) {
        marks.Entry = State.Evaluation[static_cast<std::size_t>(row)].Entry;
        // The range test protects the lookup of the token; the default entry of -1 also ends here.
        // Entry 4 means that five entries have been reached.
        if (marks.Entry >= 0 && marks.Entry < poliz) {
            marks.Token = State.Poliz[static_cast<std::size_t>(marks.Entry)].Token;
            marks.Reached = marks.Entry + 1;
        }
    }
    return marks;
}

TStepLine TStepView::ExpressionLine() const
{
    TStepLine line;
    // Read in place: only the part shown is copied, at every step.
    const std::string_view expression = State.Expression.View();
    if (expression.empty()) {
        line.Empty = "(выражение пусто)";
        return line;
    }
    // A start of npos means that there is no token to mark, and the code below tests just for
    // that.
    std::size_t start = std::string_view::npos, end = std::string_view::npos;
    const int token = Marks().Token;
    if (token >= 0 && token < static_cast<int>(State.Tokens.size()) &&
        State.Tokens[static_cast<std::size_t>(token)].Offset >= 0) {
        const TReportToken &t = State.Tokens[static_cast<std::size_t>(token)];
        // Both ends are clamped to the expression and a negative length counts as 0, so the substr
        // calls below stay in range.
        start = std::min(static_cast<std::size_t>(t.Offset), expression.size());
        end = std::min(start + static_cast<std::size_t>(std::max(t.Length, 0)), expression.size());
    }
    // The part shown: all of it, or LineBytes from a little before the mark,
    // cut where no character is split.
    std::size_t from = 0, to = expression.size();
    if (to > LineBytes) {
        // Steps back from a UTF-8 continuation byte to the first byte of its character. Both ends
        // of the text are left alone.
        const auto boundary = [&](std::size_t at) {
            while (at > 0 && at < expression.size() && utf8::IsContinuation(expression[at]))
                --at;
            return at;
        };
        // A quarter of the window is kept before the mark. With LineBytes at 400, a token at byte
        // 1000 is shown in the bytes from 900 to 1300, while one at byte 50 leaves the window at
        // the start.
        from = boundary(start == std::string_view::npos || start < LineBytes / 4 ? 0 : start - LineBytes / 4);
        to = boundary(std::min(expression.size(), from + LineBytes));
    }
    // Clamping to the window lets the calls below ignore it: a mark running past the end is cut,
    // and a part outside becomes an empty piece. The piece carries its byte offset in the whole
    // expression, where the ellipses carry -1.
    const auto piece = [&](std::size_t a, std::size_t b, bool marked) {
        a = std::clamp(a, from, to);
        b = std::clamp(b, from, to);
        line.Pieces.push_back({std::string(expression.substr(a, b - a)), static_cast<int>(a), marked});
    };
    if (from > 0)
        line.Pieces.push_back({"…", -1, false, true});
    if (start == std::string_view::npos) {
        piece(from, to, false);
    } else {
        piece(from, start, false);
        piece(start, end, true);
        piece(end, to, false);
    }
    if (to < expression.size())
        line.Pieces.push_back({"…", -1, false, true});
    return line;
}

TStepLine TStepView::PolizLine() const
{
    // While the translation builds it, the POLIZ to come is not shown: it
    // would give away what a student is asked to find. The evaluation reads all of it.
    TStepLine line;
    line.Separator = " ";
    line.Empty = State.Status == TReportStatus::Refused ? "(Полиз не построен)" : "(Полиз пуст)";
    const TStepMarks marks = Marks();
    // The evaluation and tree tabs also count as building while the translation is closed, so
    // changing tabs does not uncover the rest.
    const bool building = CurrentTab == TStepTab::Translation || !TranslationOpen();
    for (int i = 0; i < static_cast<int>(State.Poliz.size()); ++i) {
        // One ellipsis stands for all that is left, so it does not tell how many entries are still
        // to come.
        if (building && i >= marks.Reached) {
            line.Pieces.push_back({"…", -1, false, true});
            break;
        }
        // The last flag marks entries that the evaluation has not reached yet; they are listed
        // here because the whole POLIZ is already known.
        line.Pieces.push_back({State.Poliz[static_cast<std::size_t>(i)].Text.str(), -1, i == marks.Entry,
                               i >= marks.Reached});
    }
    return line;
}

std::string TStepView::RuleLine() const
{
    const int shown = ShownRow(TPracticePhase::Translation);
    if (CurrentTab != TStepTab::Translation || shown < 0)
        return {};
    const TTranslationRow &row = State.Translation[static_cast<std::size_t>(shown)];
    std::string rule = "Шаг " + std::to_string(row.Number) + ": " + TranslationRule(row);
    // Taken from the table's own cell, so that the line and the table say the same.
    const std::string remark = Cell(TPracticePhase::Translation, shown, static_cast<int>(TTranslationColumn::Remark));
    if (!remark.empty())
        rule += "\n" + remark;
    return Messages::ElidedQuotes(rule);
}

TStackChange TStepView::Stack(TPracticePhase phase) const
{
    const int row = ShownRow(phase);
    if (row < 0)
        return {};
    return phase == TPracticePhase::Translation ? TranslationStackChange(State.Translation, static_cast<std::size_t>(row))
                                                : EvaluationStackChange(State.Evaluation, static_cast<std::size_t>(row));
}

TStepTree TStepView::WholeTree() const
{
    // Before an evaluation the whole tree stands, without values; after it, a
    // value appears when the step that computed it is reached.
    TStepTree tree;
    if (!TranslationOpen()) {
        // As far as the translation's answers have built it, without values.
        tree.Forest = BuildForest(State.Poliz, {}, static_cast<std::size_t>(PolizShown()));
        tree.EmptyText = Checking ? std::string(CheckHidden) : "Полиз пока пуст";
    } else {
        // No row shown (none is, before an evaluation) gives no values.
        const int row = ShownRow(TPracticePhase::Evaluation);
        // Values come from the rows up to the shown one: row 2 passes the first three rows, so
        // later results stay out of the tree.
        tree.Forest = BuildForest(State.Poliz, std::span(State.Evaluation).first(static_cast<std::size_t>(row + 1)));
        if (row >= 0) {
            tree.MarkedEntry = State.Evaluation[static_cast<std::size_t>(row)].Entry;
            tree.Failed = State.Evaluation[static_cast<std::size_t>(row)].IsError;
        }
        tree.EmptyText = State.Status == TReportStatus::Refused ? Refusal() : "Полиз пуст: нажмите «Создать Полиз»";
    }
    Describe(tree);
    return tree;
}

TStepTree TStepView::GrowingTree() const
{
    TStepTree tree;
    // This tab has the whole tree as its content, so the second tree beside it is switched off.
    if (CurrentTab == TStepTab::Tree) {
        tree.Shown = false;
        return tree;
    }
    if (CurrentTab == TStepTab::Evaluation) {
        tree = WholeTree();
        // Hidden by practice or the check, it keeps saying why.
        if (TranslationOpen())
            tree.EmptyText = "Полиз пуст";
        tree.Caption = State.Evaluation.empty() ? "Вычисления ещё не было" : "Вычислено к этому шагу";
    } else {
        const int row = ShownRow(TPracticePhase::Translation);
        // Taken from the marks and not from PolizShown, which gives the whole POLIZ once the
        // translation is open. This tree must still follow the selected step then.
        const int built = Marks().Reached;
        tree.Forest = BuildForest(State.Poliz, {}, static_cast<std::size_t>(built));
        tree.MarkedEntry = row >= 0 ? State.Translation[static_cast<std::size_t>(row)].PolizEntry : -1;
        tree.EmptyText = Checking ? std::string(CheckHidden) : "Полиз пока пуст";
        // How many entries there are in all is said once they are all known.
        tree.Caption = "Построено к этому шагу: элементов Полиза " + std::to_string(built) +
                       (TranslationOpen() ? " из " + std::to_string(State.Poliz.size()) : std::string());
    }
    // A tree from WholeTree has been described once already, but its EmptyText may have changed
    // since. Describe clears the values first, so a second run is harmless.
    Describe(tree);
    return tree;
}

TStepPractice TStepView::PracticePanel() const
{
    TStepPractice panel;
    const TPractice &practice = Practice(Phase());
    const bool translation = Phase() == TPracticePhase::Translation;
    // The order of the tests matters: an inactive practice has no question to ask, and a closed
    // translation must be named before the evaluation's question could be shown.
    if (!practice.Active())
        panel.Question = State.Status == TReportStatus::Refused ? "Полиз не построен: решать нечего."
                         : translation ? "Решать нечего: введите выражение и нажмите «Создать Полиз»."
                                       : "Решать нечего: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне.";
    else if (!translation && !TranslationOpen())
        panel.Question = Checking ? std::string(CheckHidden)
                                  : "Сначала трансляция: ответьте на её вопросы на вкладке «Трансляция».";
    else if (practice.Done())
        panel.Question = "Все шаги открыты.";
    else
        panel.Question = Messages::ElidedQuotes(practice.Question());
    // Asked: the practice is on and has a question open.
    panel.Asking = Asked() >= 0;
    if (panel.Asking)
        for (const TPracticeChoice &choice : practice.Choices()) {
            const std::string key(1, choice.Key);
            panel.Choices.push_back({choice.Label, key + "  " + choice.Label, "клавиша " + key, choice.Key});
        }
    panel.Typed = !translation;
    // The score is said here alone, once the phase is done.
    if (practice.Done())
        panel.Score = practice.Score();
    else if (practice.Active())
        panel.Score = "Открыто шагов: " + std::to_string(practice.Revealed());
    panel.Operands = Operands;
    // Appears once both phases have been finished and added in, so it already includes this
    // expression.
    if (Counted)
        panel.Tally = TallyText();
    panel.ToMain = OfExercise;
    return panel;
}

TStepFeedback TStepView::Feedback(const TPracticeAnswer &answer) const
{
    // Expects a practice that has already taken the answer: Revealed and Done are read here as the
    // state after it.
    const TPractice &practice = Practice(Phase());
    TStepFeedback feedback;
    switch (answer.Verdict) {
    case TPracticeVerdict::Right:
        feedback.Text = "Верно. ";
        feedback.Tone = TStepTone::Right;
        break;
    case TPracticeVerdict::Wrong:
        feedback.Text = "Неверно. ";
        feedback.Tone = TStepTone::Wrong;
        break;
    case TPracticeVerdict::Shown: feedback.Text = "Показано. "; break;
    }
    feedback.Text += Capitalized(Messages::ElidedQuotes(answer.Message));
    // Steps that left no choice were revealed along with the answer; they are told here so that
    // the reader does not miss them.
    for (const std::string &then : answer.Then)
        feedback.Text += "\nЗатем единственный возможный ход, он показан: " + Messages::ElidedQuotes(then);
    feedback.Hint = answer.Hint;
    // A wrong answer reveals nothing, so no row is given to move to. Otherwise it is the last
    // revealed row: five revealed give row 4.
    if (answer.Verdict != TPracticeVerdict::Wrong && practice.Revealed() > 0)
        feedback.Row = practice.Revealed() - 1;
    const TPractice &evaluation = Practice(TPracticePhase::Evaluation);
    // Sends the reader on to the evaluation only if questions wait there; without an active
    // evaluation practice the translation is the end.
    if (Phase() == TPracticePhase::Translation && PracticeOn && !Checking && practice.Done() && evaluation.Active() &&
        !evaluation.Done()) {
        feedback.ToEvaluation = true;
        feedback.Text += "\nТрансляция пройдена: дальше — вычисление.";
    }
    return feedback;
}

TStepCheck TStepView::Check(std::string_view typed)
{
    std::vector<std::string> expected;
    for (const TReportPolizEntry &entry : State.Poliz)
        expected.push_back(entry.Text.str());
    const TPolizCheck check = CheckPoliz(typed, expected);
    TStepCheck result;
    result.Text = check.Message;
    result.Correct = check.Verdict == TPolizVerdict::Correct;
    if (!check.Answer.empty())
        result.Answer = Messages::ElidedQuotes("Ответ: " + check.Answer);
    // Kept for CheckAnswer, which can then show the answer and the step without the typed text.
    LastAnswer = result.Answer;
    LastStep = -1;
    // A correct answer ends the check and opens the gates; after a wrong one the steps stay hidden
    // for another try.
    if (result.Correct)
        Checking = false;
    // A negative entry means that there is no place to point at, and LastStep stays at -1.
    // Otherwise the step is found by the entry it appended: if row 5 put in entry 2, the text
    // names step 6.
    if (check.Entry >= 0) {
        // The step whose rule put the right entry there; past the end, the last one.
        const auto &rows = State.Translation;
        const auto putting = std::find_if(rows.begin(), rows.end(),
                                          [&check](const TTranslationRow &row) { return row.PolizEntry == check.Entry; });
        const int step =
            putting != rows.end() ? static_cast<int>(putting - rows.begin()) : static_cast<int>(rows.size()) - 1;
        // Only the step's number: its rule or its row would give the entry away.
        if (step >= 0 && check.Verdict != TPolizVerdict::TooLong)
            result.Text += "\nЭтот элемент ставит шаг " + std::to_string(step + 1) + " трансляции.";
        result.Step = step;
        LastStep = step;
    }
    result.Text = Messages::ElidedQuotes(result.Text);
    return result;
}

TStepCheck TStepView::CheckAnswer()
{
    // Gives up the check: the steps open, and the answer and step of the last Check come back
    // without a verdict. If this POLIZ has not been checked yet, the answer is empty and the step
    // is -1.
    Checking = false;
    return {{}, false, LastAnswer, LastStep >= 0, LastStep};
}

// Just makes the exercise; unlike NewExercise it leaves State and the practice fields alone.
TStepExercise TStepView::Exercise(int level, std::uint64_t seed) { return Handed(MakeExercise(level, seed), level); }

std::string TStepView::StackWords(const TStackChange &change)
{
    const std::vector<std::string> &items = change.Items;
    // Clamped to between 0 and the number of items, since it is used as a distance from rbegin
    // below.
    const std::size_t pushed = std::min<std::size_t>(static_cast<std::size_t>(std::max(change.Pushed, 0)), items.size());
    std::string words = items.empty() ? std::string(EmptyStack) : "сверху вниз: " + List(items.rbegin(), items.rend());
    words += "; пришло: ";
    // The newest items are at the end of the list, so reading starts there: items a, b, c with one
    // pushed list as c, b, a, with c as what came in.
    words += pushed ? List(items.rbegin(), items.rbegin() + static_cast<std::ptrdiff_t>(pushed)) : "нет";
    const std::string gone = List(change.Gone.begin(), change.Gone.end());
    if (change.Gone.empty())
        words += "; ушло: нет";
    else if (change.GoneTo.empty())
        words += "; ушло: " + gone;
    else if (change.GoneTo.starts_with("в "))
        words += "; ушло " + change.GoneTo + ": " + gone;
    else // «сброшена: «(»»
        words += "; " + change.GoneTo + ": " + gone;
    return words;
}

std::string TStepView::TreeWords(const TExpressionForest &forest, int markedEntry, bool failed)
{
    std::string words;
    // A POLIZ that does not form one tree leaves several roots; they are listed in order,
    // separated by semicolons.
    for (std::size_t i = 0; i < forest.Roots.size(); ++i) {
        if (i)
            words += "; ";
        words += NodeWords(forest, forest.Roots[i], markedEntry, failed);
    }
    return words;
}
