/*
 * Drives the step view as a front end would and compares the texts and flags it gives back. Entry
 * runs an expression through the commands and returns their report; SetEntry or NewExercise puts
 * one into the view, and then a tab, a row, a practice or a blind check is chosen. Read flattens a
 * line into one string with its marks, which lets tables of cases state the expected lines. For
 * practice, Screen gathers the view's texts and Answers lists what must not be among them yet.
 * Translation has to be practised to its end before the evaluation accepts answers.
 */
#include "StepView.h"

#include "Commands.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<std::string, float>>;

// The entry as the step window gets it from the main window's commands.
TReportEntry Entry(const std::string &expression, const Values &values, bool evaluate)
{
    // The translator and its commands live only inside this call, so the tests work with the
    // returned report alone.
    TArith arith;
    TCommands commands(arith);
    commands.Build(expression);
    // Values go in after the build and before the evaluation, which has to see them.
    for (const auto &[name, value] : values)
        commands.SetValue(name, value);
    if (evaluate)
        commands.Evaluate();
    return commands.Report();
}

std::string TooLong()
{
    // Thirty times "x+" makes 60 tokens, and the tests use it as the expression whose POLIZ is
    // refused.
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "x+";
    return text;
}

// A line as it reads, the marked piece in [], the dimmed ones in {}.
std::string Read(const TStepLine &line)
{
    // A line without pieces carries a text that says why, and that text is what the reader sees.
    if (line.Pieces.empty())
        return line.Empty;
    std::string out;
    for (std::size_t i = 0; i < line.Pieces.size(); ++i) {
        const TLinePiece &piece = line.Pieces[i];
        if (i)
            out += line.Separator;
        // The mark wins if a piece is both marked and dimmed.
        out += piece.Marked ? "[" + piece.Text + "]" : piece.Dimmed ? "{" + piece.Text + "}" : piece.Text;
    }
    return out;
}

struct StatusCase {
    const char *Name;
    std::string Expression;
    Values Given;
    bool Evaluate;
    std::string Evaluation;
    // True only for an evaluation that stopped on an error; a refused POLIZ is not counted as
    // failed.
    bool Failed;
    // Only the beginning of the tree's text, because some statuses go on with details after it.
    std::string TreeStart;
};

std::ostream &operator<<(std::ostream &out, const StatusCase &c) { return out << c.Name; }

class StepViewStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(StepViewStatus, SaysWhatTheEntryHolds)
{
    const StatusCase &c = GetParam();
    TStepView view;
    view.SetEntry(Entry(c.Expression, c.Given, c.Evaluate));
    const TStepStatus status = view.Status();
    EXPECT_EQ(status.Evaluation, c.Evaluation);
    EXPECT_EQ(status.Failed, c.Failed);
    // Compares prefixes. A status shorter than the expected start gives a shorter string and fails
    // the check without throwing.
    EXPECT_EQ(status.Tree.substr(0, c.TreeStart.size()), c.TreeStart);
    // A refusal is told with the same words in both places; otherwise the translation has its own
    // summary.
    EXPECT_EQ(status.Translation, view.Entry().Status == TReportStatus::Refused
                                      ? status.Evaluation
                                      : TranslationSummary(view.Entry()));
}

// The failed and refused cases take the error's wording from a real run, so a reworded message
// needs no change here. In "evaluated", 1 + 2.5 * 2 gives 6. In "a)+b" the stray bracket stays in
// the POLIZ as an entry, which is why no single tree comes out.
INSTANTIATE_TEST_SUITE_P(
    States, StepViewStatus,
    testing::Values(
        StatusCase{"nothing typed", "", {}, false, "Полиз пуст.", false,
                   "Полиз пуст: введите выражение и нажмите «Создать Полиз»."},
        StatusCase{"built", "a+b*2", {}, false, "Вычисления ещё не было: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне.", false,
                   "Дерево выражения. Значения узлов появятся после «ВЫЧИСЛИТЬ!!!»."},
        StatusCase{"evaluated", "a+b*2", {{"a", 1}, {"b", 2.5f}}, true, "Значение выражения: 6", false,
                   "Дерево выражения; значение узла появляется на шаге вычисления, который его вычислил."},
        StatusCase{"failed", "a/b", {{"a", 1}, {"b", 0}}, true, Entry("a/b", {{"a", 1}, {"b", 0}}, true).Error, true,
                   "Дерево выражения; вычисление остановилось: "},
        StatusCase{"refused", TooLong(), {}, false, "Полиз не построен: " + Entry(TooLong(), {}, false).Error, false,
                   "Полиз не построен: "},
        StatusCase{"not one tree", "a)+b", {}, false, "Вычисления ещё не было: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне.",
                   false, "Полиз не образует одного дерева, построено что можно: "}));

// One row per selection: the tab, the row chosen (or practice), and what the step bar, the
// marks, the lines and the rule say then.
struct SelectionCase {
    const char *Name;
    TStepTab Tab;
    int Row;        // the selected row of the tab's phase; in practice the steps shown first
    bool Practice;
    std::string Label;
    // Whether each button of the step bar is enabled; in practice all three are off, because the
    // answers move the steps.
    bool Previous, Next, Play;
    std::string Expression; // as Read gives it
    std::string Poliz;
    // The beginning of the rule's text. An empty string means that no rule may be shown, not that
    // any rule will do.
    std::string RuleStart;
};

std::ostream &operator<<(std::ostream &out, const SelectionCase &c) { return out << c.Name; }

class StepViewSelection : public testing::TestWithParam<SelectionCase> {};

// Puts the view on one row, or into practice with some steps already shown, then checks the bar
// and the lines against the case.
TEST_P(StepViewSelection, MarksTheStep)
{
    const SelectionCase &c = GetParam();
    TStepView view;
    view.SetEntry(Entry("a+b*2", {{"a", 1}, {"b", 2}}, true));
    view.SetTab(c.Tab);
    if (c.Practice) {
        // Practising is switched on first, and then the phase of the open tab is started.
        view.SetPractising(true);
        view.StartPractice(view.Phase());
        // Each Show opens one step, so after Row of them the question is about the row with that
        // index: Row 1 asks about the second token.
        for (int i = 0; i < c.Row; ++i)
            view.Practice(view.Phase()).Show();
    } else {
        view.Select(view.Phase(), c.Row);
    }
    const TStepBar bar = view.Bar();
    EXPECT_EQ(bar.Label, c.Label);
    EXPECT_EQ(bar.Previous, c.Previous);
    EXPECT_EQ(bar.Next, c.Next);
    EXPECT_EQ(bar.Play, c.Play);
    // In practice Next is off at each step, so a disabled Next means the end only while watching.
    EXPECT_EQ(view.AtEnd(), !c.Practice && !c.Next);
    // While watching, the mark is on the token of the chosen step; in practice it is on the token
    // being asked about.
    EXPECT_EQ(Read(view.ExpressionLine()), c.Expression);
    // Translation shows what has been put so far: step 3 gives "a [b] {…}", where the dots stand
    // for the rest. Evaluation has the whole POLIZ from the start and only dims the entries to
    // come: step 4 gives "a b 2 [*] {+}".
    EXPECT_EQ(Read(view.PolizLine()), c.Poliz);
    const std::string rule = view.RuleLine();
    EXPECT_EQ(rule.substr(0, c.RuleStart.size()), c.RuleStart);
    // The prefix check above passes for any rule when RuleStart is empty, so emptiness is compared
    // separately.
    EXPECT_EQ(rule.empty(), c.RuleStart.empty());
}

// a+b*2: translation rows a, +, b, *, 2, then the end pops * and +; POLIZ a b 2 * +.
INSTANTIATE_TEST_SUITE_P(
    States, StepViewSelection,
    testing::Values(
        SelectionCase{"first translation step", TStepTab::Translation, 0, false, "Шаг 1 из 7", false, true, true,
                      "[a]+b*2", "[a] {…}", "Шаг 1: "},
        SelectionCase{"third translation step", TStepTab::Translation, 2, false, "Шаг 3 из 7", true, true, true,
                      "a+[b]*2", "a [b] {…}", "Шаг 3: "},
        SelectionCase{"last translation step", TStepTab::Translation, 6, false, "Шаг 7 из 7", true, false, true,
                      "a+b*2", "a b 2 * [+]", "Шаг 7: "},
        SelectionCase{"no translation row", TStepTab::Translation, -1, false, "Шаг 0 из 7", false, true, true,
                      "a+b*2", "a b 2 * +", ""},
        SelectionCase{"an evaluation step", TStepTab::Evaluation, 3, false, "Шаг 4 из 5", true, true, true,
                      "a+b[*]2", "a b 2 [*] {+}", ""},
        SelectionCase{"the tree tab reads the evaluation", TStepTab::Tree, 4, false, "Шаг 5 из 5", true, false, true,
                      "a[+]b*2", "a b 2 * [+]", ""},
        SelectionCase{"practice asks the first token", TStepTab::Translation, 0, true, "Шаг 1", false, false,
                      false, "[a]+b*2", "{…}", ""},
        SelectionCase{"practice asks the second token", TStepTab::Translation, 1, true, "Шаг 2", false, false,
                      false, "a[+]b*2", "a {…}", "Шаг 1: "},
        SelectionCase{"practice marks the entry asked", TStepTab::Evaluation, 2, true, "Шаг 3", false, false,
                      false, "a+b*[2]", "a b [2] {*} {+}", ""},
        SelectionCase{"practice done", TStepTab::Evaluation, 5, true, "Шаг 5 из 5", false, false, false,
                      "a[+]b*2", "a b 2 * [+]", ""}));

// The same empty table has different reasons, and the text names the right one: nothing built,
// nothing evaluated, or a POLIZ that was refused.
TEST(StepView, EmptyLinesSayWhy)
{
    TStepView view;
    view.SetEntry(Entry("", {}, false));
    EXPECT_EQ(Read(view.ExpressionLine()), "(выражение пусто)");
    EXPECT_EQ(Read(view.PolizLine()), "(Полиз пуст)");
    EXPECT_EQ(view.Bar().Label, "Шагов нет: нажмите «Создать Полиз» в главном окне");
    // The entry stays the same; the open tab alone decides which button the label tells the user
    // to press.
    view.SetTab(TStepTab::Evaluation);
    EXPECT_EQ(view.Bar().Label, "Шагов нет: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне");
    view.SetEntry(Entry(TooLong(), {}, false));
    EXPECT_EQ(Read(view.PolizLine()), "(Полиз не построен)");
    EXPECT_EQ(view.Bar().Label, "Шагов нет: Полиз не построен");
    EXPECT_FALSE(view.Bar().Play);
}

// The side panel's tree on the evaluation tab, while its POLIZ is not yet
// open: it is not empty, it is hidden or not yet answered.
TEST(StepView, HiddenTreeOnTheEvaluationTabIsNotCalledEmpty)
{
    // Three ways to have no nodes: a practice without answers, a check in progress, and an
    // expression that is really empty.
    const struct {
        const char *Name;
        bool Practising, Checking;
        std::string EmptyText;
    } cases[] = {
        {"practice before the first answer", true, false, "Полиз пока пуст"},
        {"blind check", false, true,
         "Разбор скрыт, пока вы проверяете свой Полиз: нажмите «Проверить» или «Показать ответ»."},
        {"watching, nothing built", false, false, "Полиз пуст"},
    };
    for (const auto &c : cases) {
        TStepView view;
        // The first two cases need a real POLIZ behind them, since the point is that it exists and
        // is kept back.
        view.SetEntry(Entry(c.Checking || c.Practising ? "a+b*2" : "", {{"a", 1}, {"b", 2}}, true));
        if (c.Practising) {
            // Both phases are started and neither is answered, so no entry of the POLIZ is open
            // yet.
            view.SetPractising(true);
            view.StartPractice(TPracticePhase::Translation);
            view.StartPractice(TPracticePhase::Evaluation);
        }
        if (c.Checking)
            view.BeginCheck();
        view.SetTab(TStepTab::Evaluation);
        const TStepTree tree = view.GrowingTree();
        EXPECT_TRUE(tree.Forest.Nodes.empty()) << c.Name;
        EXPECT_EQ(tree.EmptyText, c.EmptyText) << c.Name;
        // The tree in words must give the same reason as the empty picture.
        EXPECT_EQ(tree.Words, c.EmptyText) << c.Name;
    }
}

TEST(StepView, PlayButtonSaysWhatItDoes)
{
    EXPECT_EQ(TStepView::PlayButton(false).Name, "Воспроизвести");
    EXPECT_EQ(TStepView::PlayButton(true).Name, "Пауза");
    EXPECT_EQ(TStepView::PlayButton(true).Tip, "Остановить показ шагов");
    TStepView view;
    EXPECT_TRUE(view.AtEnd()); // no rows: nothing to play
}

// Offsets count bytes, not characters: α and β take two bytes each, so "+" is at 4, γ at 5, and
// the text ends at 7.
TEST(StepView, ExpressionPiecesKeepTheirByteOffsets)
{
    TStepView view;
    view.SetEntry(Entry("αβ+γ", {}, false));
    view.Select(TPracticePhase::Translation, 2); // γ
    const TStepLine line = view.ExpressionLine();
    // Before, mark and after: the last piece is there even though nothing follows γ.
    ASSERT_EQ(line.Pieces.size(), 3u);
    EXPECT_EQ(line.Pieces[1].Text, "γ");
    EXPECT_EQ(line.Pieces[1].Offset, 5);
    EXPECT_TRUE(line.Pieces[1].Marked);
    EXPECT_EQ(line.Pieces[2].Offset, 7);
}

// A pasted megabyte is laid out at every step: the line shows the part around
// the mark, cut between characters, and each piece keeps its offset.
TEST(StepView, ALongExpressionIsShownAroundItsMark)
{
    // Each ж is two bytes, so either name is 6000 bytes long and the whole expression 12010.
    std::string name;
    for (int i = 0; i < 3000; ++i)
        name += "ж";
    const std::string expression = name + "+цель+" + name;
    TStepView view;
    view.SetEntry(Entry(expression, {}, false));
    // Looks for the row of the middle word by its token. Rows made at the end of the text have a
    // negative Token, which must be ruled out before the cast to an unsigned index.
    int row = 0;
    for (const TTranslationRow &r : view.Entry().Translation)
        if (r.Token >= 0 && view.Entry().Tokens[static_cast<std::size_t>(r.Token)].Text.str() == "цель")
            break;
        else
            ++row;
    view.Select(TPracticePhase::Translation, row);
    const TStepLine line = view.ExpressionLine();
    // Dots, the text before the mark, the mark, the text after it, dots.
    ASSERT_EQ(line.Pieces.size(), 5u);
    EXPECT_EQ(line.Pieces.front().Text, "…");
    EXPECT_TRUE(line.Pieces.front().Dimmed);
    EXPECT_EQ(line.Pieces.back().Text, "…");
    EXPECT_EQ(line.Pieces[2].Text, "цель");
    EXPECT_TRUE(line.Pieces[2].Marked);
    std::size_t shown = 0;
    // Leaves out the two "…" pieces, which are not part of the expression and have no bytes to
    // compare with.
    for (std::size_t i = 1; i + 1 < line.Pieces.size(); ++i) {
        const TLinePiece &piece = line.Pieces[i];
        // The offset has to lead back to the same bytes in the full text even though the line was
        // cut.
        EXPECT_EQ(expression.substr(static_cast<std::size_t>(piece.Offset), piece.Text.size()), piece.Text);
        if (!piece.Text.empty()) {
            // In UTF-8 a byte of the form 10xxxxxx continues a character, so a piece that begins
            // with one was cut through the middle.
            EXPECT_NE(static_cast<unsigned char>(piece.Text.front()) & 0xC0, 0x80) << "a piece starts inside a character";
        }
        shown += piece.Text.size();
    }
    // The limit is on the bytes taken from the expression; the dots are not counted in the sum.
    EXPECT_LE(shown, TStepView::LineBytes);

    // Short, it is whole: the marked token between the rest.
    view.SetEntry(Entry("a+b", {}, false));
    view.Select(TPracticePhase::Translation, 0);
    EXPECT_EQ(Read(view.ExpressionLine()), "[a]+b");
}

struct StackCase {
    const char *Name;
    // In order: the stack from bottom to top, how many of its top items have just come, the items
    // that left in their order of leaving, and where they went.
    TStackChange Change;
    std::string Words;
};

std::ostream &operator<<(std::ostream &out, const StackCase &c) { return out << c.Name; }

class StepViewStackWords : public testing::TestWithParam<StackCase> {};

TEST_P(StepViewStackWords, ReadTopDown) { EXPECT_EQ(TStepView::StackWords(GetParam().Change), GetParam().Words); }

// The stack {"+", "*"} with 1 arrival is read from the top: "*" then "+", and the one that came is
// "*". A destination either follows «ушло», as in «ушло в Полиз», or replaces it, as «сброшена»
// does; with none given, «ушло» stands alone.
INSTANTIATE_TEST_SUITE_P(
    Changes, StepViewStackWords,
    testing::Values(
        StackCase{"empty", {}, "пусто; пришло: нет; ушло: нет"},
        StackCase{"pushed", {{"+", "*"}, 1, {}, ""}, "сверху вниз: «*», «+»; пришло: «*»; ушло: нет"},
        StackCase{"to the POLIZ", {{}, 0, {"*", "+"}, "в Полиз"}, "пусто; пришло: нет; ушло в Полиз: «*», «+»"},
        StackCase{"dropped", {{"+"}, 0, {"("}, "сброшена"}, "сверху вниз: «+»; пришло: нет; сброшена: «(»"},
        StackCase{"into an operation", {{"3"}, 1, {"2", "1"}, "в операцию +"},
                  "сверху вниз: «3»; пришло: «3»; ушло в операцию +: «2», «1»"},
        StackCase{"nowhere said", {{}, 0, {"1"}, ""}, "пусто; пришло: нет; ушло: «1»"}));

// Follows one expression through the tabs: the whole tree takes its mark and values from the
// evaluation row, while the growing tree follows the row of the open tab.
TEST(StepView, TreesReadInWordsWithTheirMark)
{
    TStepView view;
    view.SetEntry(Entry("a+b*2", {{"a", 1}, {"b", 2}}, true));
    view.SetTab(TStepTab::Evaluation);
    view.Select(TPracticePhase::Evaluation, 3);
    // Row 3 is the "*" over b = 2 and 2, so it already reads 4, while the root "+" still has no
    // value.
    EXPECT_EQ(view.WholeTree().Words, "+ (a = 1, * = 4 [отмечен] (b = 2, 2 = 2))");
    EXPECT_EQ(view.GrowingTree().Caption, "Вычислено к этому шагу");
    const TStepTree whole = view.WholeTree();
    // Values runs parallel to the nodes; the loop below uses one index for both.
    ASSERT_EQ(whole.Values.size(), whole.Forest.Nodes.size());
    for (std::size_t i = 0; i < whole.Values.size(); ++i) // the root, +, is not reached at step 4
        EXPECT_EQ(whole.Values[i], whole.Forest.Nodes[i].Text == "+" ? "" : whole.Forest.Nodes[i].Text == "*" ? "4"
                                   : whole.Forest.Nodes[i].Text == "a" ? "1" : "2");
    view.SetTab(TStepTab::Translation);
    // Row 2 puts b, so the POLIZ holds a and b, which nothing joins yet: two separate trees.
    view.Select(TPracticePhase::Translation, 2);
    const TStepTree growing = view.GrowingTree();
    EXPECT_EQ(growing.Words, "a; b [отмечен]");
    EXPECT_EQ(growing.Caption, "Построено к этому шагу: элементов Полиза 2 из 5");
    view.SetTab(TStepTab::Tree);
    // The tree tab has no second, growing tree beside the whole one.
    EXPECT_FALSE(view.GrowingTree().Shown);

    view.SetEntry(Entry("a/b", {{"a", 1}, {"b", 0}}, true));
    // Row 2 is the division by zero: the node is marked as an error and gets no value, but its
    // operands keep theirs.
    view.Select(TPracticePhase::Evaluation, 2);
    EXPECT_EQ(view.WholeTree().Words, "/ [ошибка] (a = 1, b = 0)");
    view.SetEntry(Entry("", {}, false));
    EXPECT_EQ(view.WholeTree().Words, "Полиз пуст: нажмите «Создать Полиз»");
}

// Walks one expression through a whole practice, from the first question to the tally, with
// revealed, wrong, premature and right answers on the way. The steps depend on each other, so
// their order matters.
TEST(StepView, PracticePanelAndFeedback)
{
    TStepView view;
    view.SetEntry(Entry("a+b", {{"a", 1}, {"b", 2}}, true));
    view.SetPractising(true);
    // Practising is on, but no phase has been started, so there is no question although the entry
    // has a POLIZ.
    EXPECT_EQ(view.PracticePanel().Question, "Решать нечего: введите выражение и нажмите «Создать Полиз».");
    view.StartPractice(TPracticePhase::Translation);
    TStepPractice panel = view.PracticePanel();
    EXPECT_EQ(panel.Question, "Лексема «a»: что с ней происходит?");
    ASSERT_FALSE(panel.Choices.empty());
    // The button's text is the key, two blanks and the label.
    EXPECT_EQ(panel.Choices[0].Button, "1  " + panel.Choices[0].Label);
    EXPECT_EQ(panel.Choices[0].KeyName, "клавиша 1");
    // Translation is answered by picking a choice, evaluation by typing a value.
    EXPECT_FALSE(panel.Typed);
    EXPECT_TRUE(panel.Asking);
    EXPECT_EQ(panel.Score, "Открыто шагов: 0");

    // Reveal opens the step without an answer: the tone is neither right nor wrong, and Row names
    // the row that was opened.
    const TStepFeedback shown = view.Reveal();
    EXPECT_EQ(shown.Tone, TStepTone::Plain);
    // The message, «операнд → в Полиз — …», follows a full stop: its first letter is a capital.
    EXPECT_EQ(shown.Text.substr(0, std::string("Показано. Операнд → в Полиз").size()), "Показано. Операнд → в Полиз");
    EXPECT_EQ(shown.Row, 0);
    // An index past the end yields nothing, and the question stays open.
    EXPECT_FALSE(view.Choose(panel.Choices.size())); // past the choices: no answer
    const TStepFeedback wrong = view.Feedback(view.Practice(TPracticePhase::Translation).Choose({})); // «в Полиз» for «+»
    EXPECT_EQ(wrong.Tone, TStepTone::Wrong);
    // A wrong answer opens no row, which is what -1 says.
    EXPECT_EQ(wrong.Row, -1);
    EXPECT_EQ(wrong.Text.substr(0, std::string("Неверно. ").size()), "Неверно. ");

    view.SetTab(TStepTab::Evaluation);
    // Each phase has to be started on its own; starting the translation did not start this one.
    EXPECT_EQ(view.PracticePanel().Question, "Решать нечего: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне.");
    view.StartPractice(TPracticePhase::Evaluation);
    // The evaluation reads the whole POLIZ: it waits for the translation's answers.
    EXPECT_EQ(view.PracticePanel().Question, "Сначала трансляция: ответьте на её вопросы на вкладке «Трансляция».");
    EXPECT_FALSE(view.PracticePanel().Asking);
    // Typed too early, even the value that is right for the first step is turned down, and no step
    // opens.
    EXPECT_EQ(view.Type("1").Tone, TStepTone::Wrong);
    EXPECT_EQ(view.Practice(TPracticePhase::Evaluation).Revealed(), 0);
    view.SetTab(TStepTab::Translation);
    TStepFeedback translated;
    // The "+" that was answered wrongly and the steps after it are revealed one by one until the
    // phase is done.
    while (!view.Practice(TPracticePhase::Translation).Done())
        translated = view.Reveal();
    // The feedback for the last translation step is the one that sends the user on to the
    // evaluation.
    EXPECT_TRUE(translated.ToEvaluation);
    EXPECT_NE(translated.Text.find("дальше — вычисление"), std::string::npos) << translated.Text;
    view.SetTab(TStepTab::Evaluation);
    TPractice &evaluation = view.Practice(TPracticePhase::Evaluation);
    EXPECT_EQ(view.Type("1").Row, 0);
    // The 5 spoils the first try at b, so 2 of the 3 evaluation steps were right at once: the 67 %
    // below. The premature "1" is not held against the first step, or the share would be 33 %.
    EXPECT_EQ(view.Type("5").Tone, TStepTone::Wrong);
    EXPECT_EQ(view.Type("2").Row, 1);
    const TStepFeedback last = view.Type("3");
    EXPECT_EQ(last.Tone, TStepTone::Right);
    EXPECT_EQ(last.Text.substr(0, std::string("Верно. ").size()), "Верно. ");
    // The score is said once: in the panel, not again in the feedback.
    EXPECT_EQ(last.Text.find(evaluation.Score()), std::string::npos) << last.Text;
    panel = view.PracticePanel();
    EXPECT_EQ(panel.Question, "Все шаги открыты.");
    EXPECT_TRUE(panel.Typed);
    EXPECT_FALSE(panel.Asking);
    EXPECT_EQ(panel.Score, evaluation.Score());
    // The expression is done: the session's tally follows it.
    EXPECT_EQ(panel.Tally, "За сеанс: пройдено выражений 1; с первой попытки: трансляция 0 %, вычисление 67 %.");

    // The rows returned are the last ones of each phase: evaluation has a, b, + and translation a,
    // +, b and the end.
    EXPECT_EQ(view.StopPractice(TPracticePhase::Evaluation), 2); // back to watching at the last step revealed
    EXPECT_EQ(view.StopPractice(TPracticePhase::Translation), 3);

    // Starting a practice on a refused POLIZ is allowed; the panel says why there is nothing to
    // ask.
    view.SetEntry(Entry(TooLong(), {}, false));
    view.StartPractice(TPracticePhase::Evaluation);
    EXPECT_EQ(view.PracticePanel().Question, "Полиз не построен: решать нечего.");
}

// An evaluation step's message starts with the operand's name: after the
// full stop its first letter is a capital in Latin, Greek and Cyrillic,
// each capital as long as its small letter; any other first letter stays.
TEST(StepView, FeedbackStartsWithACapital)
{
    // Second of each pair is the expected start. ÷ lies among the small letters of Latin-1 but is
    // no letter: the step of 32 that turns é into É would turn it into ×. ÿ, ς and ӑ are expected
    // to stay as they are.
    const std::pair<std::string, std::string> names[] = {
        {"ab", "Ab"}, {"Ab", "Ab"}, {"éx", "Éx"}, {"þ", "Þ"}, {"÷x", "÷x"}, {"ÿ", "ÿ"}, {"αβ", "Αβ"},
        {"ωa", "Ωa"}, {"ςx", "ςx"}, {"яx", "Яx"}, {"ёж", "Ёж"}, {"ѐ", "Ѐ"}, {"ӑ", "ӑ"}, {"_a", "_a"}};
    for (const auto &[name, capital] : names) {
        TStepView view;
        // The name itself gets the value 1, so the message must begin with the name and "= 1".
        view.SetEntry(Entry(name, {{name, 1}}, true));
        view.SetPractising(true);
        view.StartPractice(TPracticePhase::Translation);
        view.Reveal();
        // A lone operand has one translation step, so one Reveal finishes the phase; the
        // evaluation would not answer otherwise.
        ASSERT_TRUE(view.Practice(TPracticePhase::Translation).Done()) << name;
        view.SetTab(TStepTab::Evaluation);
        view.StartPractice(TPracticePhase::Evaluation);
        const std::string text = view.Reveal().Text;
        const std::string start = "Показано. " + capital + " = 1";
        EXPECT_EQ(text.substr(0, start.size()), start) << name;
    }
}

TEST(StepView, TablesOpenAtTheStepToReadFirst)
{
    TStepView view;
    view.SetEntry(Entry("a/b+1", {{"a", 1}, {"b", 0}}, true));
    EXPECT_EQ(view.OpeningRow(TPracticePhase::Translation), 0);
    // With b = 0 the rows are a, b and "/", where the run stops; 1 and "+" get none, so the
    // failure is the last row.
    EXPECT_EQ(view.OpeningRow(TPracticePhase::Evaluation), view.Rows(TPracticePhase::Evaluation) - 1); // the failure
    view.SetEntry(Entry("a/b+1", {{"a", 1}, {"b", 2}}, true));
    // With b = 2 nothing fails, and the table opens at its first row.
    EXPECT_EQ(view.OpeningRow(TPracticePhase::Evaluation), 0);
}

struct CheckCase {
    const char *Name;
    std::string Typed;
    bool Correct;
    // Index of the translation row that puts the entry where the typed text goes wrong, or -1 when
    // it is right.
    int Step;
    std::string Tail; // the end of the text
    // Whether the check has an answer to give.
    bool Answer;
};

std::ostream &operator<<(std::ostream &out, const CheckCase &c) { return out << c.Name; }

class StepViewCheck : public testing::TestWithParam<CheckCase> {};

// Checks the result twice: once right after the typed text is judged, when the step may be named
// but not opened, and again after the answer has been asked for.
TEST_P(StepViewCheck, PointsAtTheStepThatPutsTheEntry)
{
    const CheckCase &c = GetParam();
    TStepView view;
    view.SetEntry(Entry("a+b*2", {}, false));
    view.BeginCheck();
    const TStepCheck check = view.Check(c.Typed);
    EXPECT_EQ(check.Correct, c.Correct);
    // The step whose row would show the entry is not opened by the check itself.
    EXPECT_FALSE(check.PointsAtStep);
    EXPECT_EQ(check.Step, c.Step);
    // A right text ends the check; a wrong one leaves it open for another try.
    EXPECT_EQ(view.CheckPending(), !c.Correct);
    // Row 6 is the last translation step, the one that puts "+"; quoting its rule would tell what
    // the missing entry is.
    EXPECT_EQ(check.Text.find(TranslationRule(view.Entry().Translation[6])), std::string::npos) << check.Text;
    // Without this the subtraction on the next line would wrap round for a short text.
    ASSERT_GE(check.Text.size(), c.Tail.size());
    EXPECT_EQ(check.Text.substr(check.Text.size() - c.Tail.size()), c.Tail);
    EXPECT_EQ(!check.Answer.empty(), c.Answer);
    if (c.Answer) {
        EXPECT_EQ(check.Answer.substr(0, std::string("Ответ: ").size()), "Ответ: ");
        // Asking for the answer does what the check held back: it points at the step, and the
        // check is over.
        const TStepCheck asked = view.CheckAnswer();
        EXPECT_EQ(asked.Answer, check.Answer);
        EXPECT_EQ(asked.PointsAtStep, c.Step >= 0);
        EXPECT_EQ(asked.Step, c.Step);
        EXPECT_FALSE(view.CheckPending());
    }
}

// The POLIZ is a b 2 * +. "a b + 2 *" differs at the third entry, which is 2, put by row 4, so the
// text says step 5. "a b 2 *" lacks the "+" that row 6 puts at the end, step 7. Blanks between the
// entries are optional.
INSTANTIATE_TEST_SUITE_P(
    Typed, StepViewCheck,
    testing::Values(CheckCase{"right", "a b 2 * +", true, -1, "", false},
                    CheckCase{"together", "ab2*+", true, -1, "", false},
                    // the third entry, 2, is put by the fifth step
                    CheckCase{"differs", "a b + 2 *", false, 4, "\nЭтот элемент ставит шаг 5 трансляции.", true},
                    CheckCase{"too short", "a b 2 *", false, 6, "\nЭтот элемент ставит шаг 7 трансляции.", true},
                    CheckCase{"too long: no step said", "a b 2 * + c", false, 6, "а Полиз уже закончился", true}));

// The same level and number must give the same exercise by both routes, value by value, or the
// command in the note would lead to a different one.
TEST(StepView, ExerciseFeedsWhatAWorksheetWouldGive)
{
    const TStepExercise feed = TStepView::Exercise(2, 4711);
    const TExercise exercise = MakeExercise(2, 4711);
    EXPECT_EQ(feed.Expression, exercise.Expression);
    // Both lists are read with one index below, so a difference in length has to stop the test.
    ASSERT_EQ(feed.Values.size(), exercise.Values.size());
    for (std::size_t i = 0; i < feed.Values.size(); ++i) {
        EXPECT_EQ(feed.Values[i].Name, exercise.Values[i].Name);
        EXPECT_EQ(feed.Values[i].Value, exercise.Values[i].Value);
    }
    EXPECT_EQ(feed.Note, "Упражнение уровня 2, номер 4711; то же упражнение даёт "
                         "arith-trace --exercises 1 --level 2 --seed 4711");
}

} // namespace

namespace {

struct CellCase {
    const char *Name;
    TPracticePhase Phase;
    // Counted from 0 and allowed to fall outside the table: -1 and one past the end are among the
    // cases.
    int Row;
    int Column;
    std::string Cell;
    std::string Tip;
};

std::ostream &operator<<(std::ostream &out, const CellCase &c) { return out << c.Name; }

class StepViewCells : public testing::TestWithParam<CellCase> {};

constexpr auto Translation = TPracticePhase::Translation;
constexpr auto Evaluation = TPracticePhase::Evaluation;
// Cell and CellTip take a plain column number, while the columns are an enum that does not convert
// by itself.
constexpr int T(TTranslationColumn c) { return static_cast<int>(c); }
constexpr int E(TEvaluationColumn c) { return static_cast<int>(c); }

// a/b with a = 1, b = 3: translation a, /, b, the end; evaluation a, b, / (rounded).
TEST_P(StepViewCells, GiveTheTablesTexts)
{
    const CellCase &c = GetParam();
    TStepView view;
    view.SetEntry(Entry("a/b", {{"a", 1}, {"b", 3}}, true));
    // A row outside the table gives an empty text for the cell and for its tip.
    EXPECT_EQ(view.Cell(c.Phase, c.Row, c.Column), c.Cell);
    EXPECT_EQ(view.CellTip(c.Phase, c.Row, c.Column), c.Tip);
}

// 1/3 cannot be held exactly: with 15 digits the double reads 0.333333333333333 and the single
// 0.333333343267441. The bits of 1 are sign 0, exponent 127 and an empty fraction, 3F800000. An
// empty cell can still have a tip that says why it is empty.
INSTANTIATE_TEST_SUITE_P(
    Cells, StepViewCells,
    testing::Values(
        CellCase{"a token", Translation, 0, T(TTranslationColumn::Token), "a", "a"},
        CellCase{"the end has no token", Translation, 3, T(TTranslationColumn::Token), "", "конец выражения"},
        CellCase{"an empty operation stack", Translation, 0, T(TTranslationColumn::Stack), "", "стек пуст"},
        CellCase{"the stack after a step", Translation, 2, T(TTranslationColumn::Stack), "/", "/"},
        CellCase{"the POLIZ so far", Translation, 2, T(TTranslationColumn::Poliz), "a b", "a b"},
        CellCase{"a value stack in brackets", Evaluation, 1, E(TEvaluationColumn::Stack), "[1][3]", "[1][3]"},
        CellCase{"an operand's action and its bits", Evaluation, 0, E(TEvaluationColumn::Action), "a = 1 → в стек",
                 "a = 1 → в стек\n1 в одинарной точности: 3F800000"},
        CellCase{"bits", Evaluation, 0, E(TEvaluationColumn::Bits), "3F800000", "1 в одинарной точности: 3F800000"},
        CellCase{"a rounded result", Evaluation, 2, E(TEvaluationColumn::Rounded), "да",
                 "Округлено до одинарной точности: 0.333333333333333 → 0.333333343267441"},
        CellCase{"an operand has no result", Evaluation, 0, E(TEvaluationColumn::Exact), "", ""},
        CellCase{"past the rows", Evaluation, 3, E(TEvaluationColumn::Action), "", ""},
        CellCase{"before the rows", Translation, -1, T(TTranslationColumn::Action), "", ""}));

TEST(StepView, ColumnsAreTheReportsHeadingsWithTips)
{
    const std::vector<TStepColumn> translation = TStepView::Columns(TPracticePhase::Translation);
    // The size is asserted first because the lines below index the columns by their enum values.
    ASSERT_EQ(translation.size(), TranslationHeadings.size());
    EXPECT_EQ(translation[T(TTranslationColumn::Token)].Heading, "Лексема");
    EXPECT_EQ(translation[T(TTranslationColumn::Token)].Tip, "");
    EXPECT_EQ(translation[T(TTranslationColumn::Poliz)].Tip, "Полиз после шага");
    const std::vector<TStepColumn> evaluation = TStepView::Columns(TPracticePhase::Evaluation);
    ASSERT_EQ(evaluation.size(), EvaluationHeadings.size());
    EXPECT_EQ(evaluation[E(TEvaluationColumn::Entry)].Heading, "Элемент");
    EXPECT_EQ(evaluation[E(TEvaluationColumn::Rounded)].Tip, "«да», где значение в одинарной точности отличается от точного");
    EXPECT_EQ(evaluation[E(TEvaluationColumn::Exact)].Heading, "Точно");
    EXPECT_EQ(evaluation[E(TEvaluationColumn::Stored)].Heading, "В одинарной точности");
    // The headings are Russian: no type name of a programming language in them.
    for (const auto *columns : {&translation, &evaluation})
        for (const TStepColumn &column : *columns)
            EXPECT_EQ(column.Heading.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                      std::string::npos)
                << column.Heading;
}

// The rules and actions take the spare width; «Замечание» waits for a remark; the rest fit their texts.
TEST(StepView, ColumnsSayHowTheyTakeTheirWidth)
{
    using F = TColumnFit;
    // The widths are collected in column order and compared as whole lists, so a column added,
    // removed or moved shows up as a difference.
    std::vector<F> translation, evaluation;
    for (const TStepColumn &column : TStepView::Columns(TPracticePhase::Translation))
        translation.push_back(column.Fit);
    for (const TStepColumn &column : TStepView::Columns(TPracticePhase::Evaluation))
        evaluation.push_back(column.Fit);
    // №, Лексема, Действие, Правило, Стек операций, Полиз, Замечание
    EXPECT_EQ(translation, (std::vector<F>{F::Content, F::Content, F::Spare, F::Spare, F::Content, F::Content, F::Remark}));
    // №, Элемент, Действие, Стек значений, Точно, В одинарной точности, Округлено, Биты, Замечание
    EXPECT_EQ(evaluation, (std::vector<F>{F::Content, F::Content, F::Spare, F::Spare, F::Content, F::Content, F::Content,
                                          F::Content, F::Remark}));
}

} // namespace

namespace {

// Every text the view gives a front end to show, on each of its tabs: the
// lines, the statuses, the bar, the rule, the stacks, both trees, the cells
// of the rows on screen and the practice panel.
std::string Screen(TStepView &view)
{
    // The tab is remembered and put back at the end, because the practice tests go on answering on
    // it after a scan.
    const TStepTab tab = view.Tab();
    std::string screen;
    // The line break keeps two neighbouring texts from joining into a string that would look like
    // an answer.
    const auto add = [&screen](const std::string &text) { screen += text + "\n"; };
    for (const TStepTab on : {TStepTab::Translation, TStepTab::Evaluation, TStepTab::Tree}) {
        view.SetTab(on);
        const TStepStatus status = view.Status();
        for (const std::string &text : {status.Translation, status.Evaluation, status.Tree, view.Bar().Label,
                                        Read(view.ExpressionLine()), Read(view.PolizLine()), view.RuleLine()})
            add(text);
        for (const TPracticePhase phase : {TPracticePhase::Translation, TPracticePhase::Evaluation}) {
            add(TStepView::StackWords(view.Stack(phase)));
            // Only rows the view lets be seen are read; in practice the unanswered ones lie beyond
            // VisibleRows.
            for (int row = 0; row < view.VisibleRows(phase); ++row)
                for (std::size_t column = 0; column < TStepView::Columns(phase).size(); ++column) {
                    add(view.Cell(phase, row, static_cast<int>(column)));
                    add(view.CellTip(phase, row, static_cast<int>(column)));
                }
        }
        for (const TStepTree &tree : {view.WholeTree(), view.GrowingTree()}) {
            for (const std::string &text : {tree.Words, tree.Caption, tree.EmptyText})
                add(text);
            for (const std::string &value : tree.Values)
                add(value);
        }
        // The labels of the choices are not gathered, and feedback is not either: the practice
        // test searches that text itself.
        const TStepPractice panel = view.PracticePanel();
        for (const std::string &text : {panel.Question, panel.Score, panel.Operands, panel.Tally})
            add(text);
    }
    view.SetTab(tab);
    return screen;
}

// Joins the first count entries; count must not exceed the size of the POLIZ.
std::string Spaced(const std::vector<TReportPolizEntry> &poliz, std::size_t count, const char *separator)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += (i ? separator : "") + poliz[i].Text.str();
    return out;
}

// What must not be on screen before it is answered: each POLIZ longer than
// the one revealed (spaced and joined), and the values the evaluation's
// operations give from this step on, where they read as nothing else there.
std::vector<std::string> Answers(const TStepView &view, int pozShown, int evaluationShown, const std::string &given)
{
    const TReportEntry &entry = view.Entry();
    std::vector<std::string> answers;
    // With two entries of a b 2 * + open, the forbidden texts are "a b 2", "ab2", "a b 2 *" and so
    // on. A single entry is left out, as is whatever the exercise's own text contains.
    for (std::size_t k = static_cast<std::size_t>(pozShown) + 1; k <= entry.Poliz.size(); ++k)
        if (k >= 2)
            for (const char *separator : {" ", ""})
                if (const std::string poliz = Spaced(entry.Poliz, k, separator); given.find(poliz) == std::string::npos)
                    answers.push_back(poliz); // written together, a POLIZ may read as a piece of the expression
    for (std::size_t r = static_cast<std::size_t>(evaluationShown); r < entry.Evaluation.size(); ++r) {
        const TEvaluationRow &row = entry.Evaluation[r];
        if (!row.IsOperation || row.IsError)
            continue;
        // A value of one character would turn up in step numbers and elsewhere, and one already in
        // the exercise is no secret, so neither is searched for.
        const std::string value = FloatToStr(row.Stored);
        if (value.size() >= 2 && given.find(value) == std::string::npos)
            answers.push_back(value);
    }
    // The sentence with the result would give away the last step, so it may appear only when each
    // evaluation row is open.
    if (entry.Status == TReportStatus::Value && evaluationShown < static_cast<int>(entry.Evaluation.size()))
        answers.push_back("Значение выражения: ");
    // Where the evaluation stops is the answer to its step «ошибка».
    if (entry.Status == TReportStatus::Failed && evaluationShown < static_cast<int>(entry.Evaluation.size()))
        answers.push_back("остановится");
    return answers;
}

// Scans the screen once and reports each answer found on it, without stopping at the first.
void ExpectNoneShown(TStepView &view, const std::vector<std::string> &answers, const std::string &when)
{
    const std::string screen = Screen(view);
    for (const std::string &answer : answers)
        EXPECT_EQ(screen.find(answer), std::string::npos) << when << ": «" << answer << "» on screen:\n" << screen;
}

// The POLIZ length after the last open translation step. With none open there is no row to ask,
// and the length is 0.
int PolizOf(const TStepView &view, int translationShown)
{
    return translationShown > 0 ? view.Entry().Translation[static_cast<std::size_t>(translationShown - 1)].PolizCount : 0;
}

} // namespace

// A level-3 exercise answered wrongly once, then rightly, at every step:
// nothing the view shows holds the answer to the question or a later one.
TEST(StepViewPractice, NothingShownHoldsAnAnswerBeforeItIsGiven)
{
    // Some with a stray bracket, on which the evaluation stops.
    std::vector<std::uint64_t> seeds = {1, 7, 42, 2027};
    // Tries the numbers from 1 upward and ends only when two exercises with a stray bracket are
    // found.
    for (std::uint64_t seed = 1, stray = 0; stray < 2; ++seed)
        if (MakeExercise(3, seed).Stray) {
            seeds.push_back(seed);
            ++stray;
        }
    for (const std::uint64_t seed : seeds) {
        TStepView view;
        // The view takes the exercise as its entry at once and stops following the main window.
        const TStepExercise exercise = view.NewExercise(3, seed);
        ASSERT_FALSE(view.FollowsMain());
        EXPECT_EQ(view.Entry().Expression.str(), exercise.Expression);
        view.SetPractising(true);
        // Both phases are started before the first scan, so the evaluation's texts are held back
        // during the translation as well.
        view.StartPractice(TPracticePhase::Translation);
        view.StartPractice(TPracticePhase::Evaluation);
        // What the user is told from the start: the expression and the operands' values. A text
        // found in it does not count as an answer given away.
        const std::string given = exercise.Expression + " " + view.PracticePanel().Operands;
        const std::string what = "level 3, number " + std::to_string(seed) + ", " + exercise.Expression;

        view.SetTab(TStepTab::Translation);
        TPractice &translation = view.Practice(TPracticePhase::Translation);
        while (!translation.Done()) {
            const int shown = translation.Revealed();
            // During the translation no evaluation step is open, hence the 0: the results of the
            // operations are forbidden as well as the longer POLIZ.
            const std::vector<std::string> answers = Answers(view, PolizOf(view, shown), 0, given);
            ExpectNoneShown(view, answers, what + ", translation step " + std::to_string(shown + 1));
            const TStepPractice panel = view.PracticePanel();
            // With a single choice the question would answer itself.
            ASSERT_GE(panel.Choices.size(), 2u);
            // A wrong key first: the hint keeps the answer back.
            for (const TStepChoice &choice : panel.Choices) {
                // Tries the keys in order. Each wrong one must leave screen and hint without the
                // answer, and the first right one opens the step.
                const std::optional<TStepFeedback> feedback = view.ChooseKey(choice.Key);
                ASSERT_TRUE(feedback);
                if (feedback->Tone == TStepTone::Wrong) {
                    ExpectNoneShown(view, answers, what + ", after a wrong key");
                    for (const std::string &answer : answers)
                        EXPECT_EQ(feedback->Text.find(answer), std::string::npos) << feedback->Text;
                } else {
                    // Going on would press the remaining keys for the next question.
                    break;
                }
            }
            // One of the keys offered must have been right.
            EXPECT_GT(translation.Revealed(), shown);
        }
        view.SetTab(TStepTab::Evaluation);
        TPractice &evaluation = view.Practice(TPracticePhase::Evaluation);
        while (!evaluation.Done()) {
            const int shown = evaluation.Revealed();
            // The POLIZ is fully open by now, so its length is passed as shown and only values and
            // the outcome remain to be hidden.
            ExpectNoneShown(view, Answers(view, static_cast<int>(view.Entry().Poliz.size()), shown, given),
                            what + ", evaluation step " + std::to_string(shown + 1));
            // The number of open steps is also the index of the row being asked about.
            const TEvaluationRow &row = view.Entry().Evaluation[static_cast<std::size_t>(shown)];
            EXPECT_EQ(view.Type("12345678").Tone, TStepTone::Wrong);
            // A row that pushes nothing is the one where the evaluation stops, and its answer is
            // the word «ошибка».
            EXPECT_EQ(view.Type(row.Pushed() ? FloatToStr(*row.Pushed()) : "ошибка").Tone, TStepTone::Right);
        }
        EXPECT_NE(view.PracticePanel().Tally.find("пройдено выражений 1"), std::string::npos);
        // Handing over returns the expression and makes the view follow the main window again.
        EXPECT_EQ(view.HandOver(), exercise.Expression);
        EXPECT_TRUE(view.FollowsMain());
        // The main window does not get the values: the note says them, to be typed there.
        const std::string note = view.HandOverNote();
        EXPECT_NE(note.find("«Создать Полиз»"), std::string::npos) << note;
        for (const TExerciseValue &value : exercise.Values)
            EXPECT_NE(note.find(value.Name + " = " + value.Value), std::string::npos) << note;
        // The note mentions the table of values exactly when there are values to type: both sides
        // are true for an exercise without them.
        EXPECT_EQ(note.find("«Изменить Таблицу»") == std::string::npos, exercise.Values.empty()) << note;
    }
}

TEST(StepViewPractice, TheTallySuggestsTheNextLevelAfterThreeGoodOnes)
{
    TStepView view;
    view.SetPractising(true);
    for (int i = 0; i < 3; ++i) {
        const TStepExercise exercise = view.NewExercise(1, 100 + static_cast<std::uint64_t>(i));
        for (const TPracticePhase phase : {TPracticePhase::Translation, TPracticePhase::Evaluation}) {
            view.StartPractice(phase);
        }
        // The panel and the keys work on the phase of the open tab, so the tab is switched before
        // answering.
        view.SetTab(TStepTab::Translation);
        TPractice &translation = view.Practice(TPracticePhase::Translation);
        while (!translation.Done()) {
            const TReportEntry &entry = view.Entry();
            const TTranslationRow &row = entry.Translation[static_cast<std::size_t>(translation.Revealed())];
            bool right = false;
            for (const TStepChoice &choice : view.PracticePanel().Choices) {
                // The copy is tried with each key until one is right, and only that key goes to
                // the view, so each step counts as solved at the first try.
                TPractice probe = translation; // a copy: the try is not spent
                const auto &choices = probe.Choices();
                for (const TPracticeChoice &c : choices)
                    if (c.Key == choice.Key && probe.Choose(c).Verdict == TPracticeVerdict::Right) {
                        view.ChooseKey(choice.Key);
                        right = true;
                        break;
                    }
                if (right)
                    break;
            }
            ASSERT_TRUE(right) << row.Number;
        }
        view.SetTab(TStepTab::Evaluation);
        TPractice &evaluation = view.Practice(TPracticePhase::Evaluation);
        while (!evaluation.Done()) {
            const TEvaluationRow &row = view.Entry().Evaluation[static_cast<std::size_t>(evaluation.Revealed())];
            view.Type(row.Pushed() ? FloatToStr(*row.Pushed()) : "ошибка");
        }
        const std::string tally = view.PracticePanel().Tally;
        EXPECT_NE(tally.find("пройдено выражений " + std::to_string(i + 1)), std::string::npos) << tally;
        // The advice must come with the third exercise, not with the first or second.
        EXPECT_EQ(tally.find("попробуйте уровень 2") != std::string::npos, i == 2) << tally;
    }
}

// «Проверить мой Полиз» blind: from its first key until it is right or the
// answer is asked for, nothing shows the POLIZ.
TEST(StepViewPractice, TheBlindCheckHidesThePolizUntilCheckedOrAsked)
{
    TStepView view;
    const TStepExercise exercise = view.NewExercise(3, 5);
    const std::string given = exercise.Expression + " " + view.PracticePanel().Operands;
    // Nothing counts as open here, so the list covers each POLIZ of two entries or more and the
    // results of the operations.
    const std::vector<std::string> answers = Answers(view, 0, 0, given);
    std::string poliz = Spaced(view.Entry().Poliz, view.Entry().Poliz.size(), " ");
    // Proves that the search can find the POLIZ at all; without this the checks that it is hidden
    // could pass for nothing.
    EXPECT_NE(Screen(view).find(poliz), std::string::npos) << "watching shows it";
    view.BeginCheck();
    ExpectNoneShown(view, answers, "checking");
    const TStepCheck wrong = view.Check("x y z");
    EXPECT_FALSE(wrong.Correct);
    EXPECT_FALSE(wrong.PointsAtStep);
    ExpectNoneShown(view, answers, "after a wrong check");
    for (const std::string &answer : answers)
        EXPECT_EQ(wrong.Text.find(answer), std::string::npos) << wrong.Text;
    EXPECT_TRUE(view.Check(poliz).Correct);
    EXPECT_FALSE(view.CheckPending());
    EXPECT_NE(Screen(view).find(poliz), std::string::npos);

    view.BeginCheck();
    // An empty text is a wrong answer like any other and keeps the check open until the answer is
    // asked for.
    view.Check("");
    view.CheckAnswer();
    EXPECT_NE(Screen(view).find(poliz), std::string::npos) << "the answer asked for shows it all";
    view.BeginCheck();
    // The check belonged to the old POLIZ, so a new entry drops it.
    view.SetEntry(Entry("a+b", {}, false));
    EXPECT_FALSE(view.CheckPending()) << "a new build ends the check";

    // Back to watching, the exercise stays on screen until the main window's next command.
    view.NewExercise(2, 9);
    view.SetPractising(true);
    view.StartPractice(TPracticePhase::Translation);
    view.SetPractising(false);
    view.StopPractice(TPracticePhase::Translation);
    // Following the main window again does not bring its expression back by itself; the exercise
    // remains the entry.
    EXPECT_TRUE(view.FollowsMain());
    EXPECT_EQ(view.Entry().Expression.str(), MakeExercise(2, 9).Expression);
}
