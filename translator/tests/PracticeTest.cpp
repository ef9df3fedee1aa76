/*
 * Drives the step-by-step practice over the rows of real translations and evaluations. An
 * expression is built, given values and evaluated, and the resulting report is handed to
 * TPractice, which asks for the rows in order: moves are chosen in the translation, values are
 * typed in the evaluation. The walks answer whole expressions rightly, wrongly first, or by having
 * the steps shown; the other suites jump to one step and check its choices, hints or judgement. A
 * step moves on when it is answered rightly or shown, and a miss leaves it in place but spends its
 * first try, which is what the score counts.
 */
#include "Practice.h"

#include "Commands.h"
#include "Report.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<std::string, float>>;
using Labels = std::vector<std::string>;

// The entry as the step window gets it: built, given values, evaluated.
TReportEntry Practised(const std::string &expression, const Values &values = {})
{
    // The commands work on this object, so it is declared first and destroyed last. Both are gone
    // when the report is returned.
    TArith arith;
    TCommands commands(arith);
    // The outcome is deliberately left alone: the cases also build faulty expressions such as ")a"
    // or the empty one, and the rows they leave are what is practised.
    commands.Build(expression);
    for (const auto &[name, value] : values)
        commands.SetValue(name, value);
    // Evaluated even for a practice of the translation, so one report serves both phases. A
    // variable without a value counts as -1 here.
    commands.Evaluate();
    return commands.Report();
}

// A practice of the phase with its first steps shown, asking the next one.
TPractice AskingStep(const std::string &expression, TPracticePhase phase, int step, const Values &values = {})
{
    // Steps are passed with Show, which scores nothing, so RightFirstTime is still 0 when the
    // asked step is reached. The step is thus the 0-based row, as long as no earlier row was shown
    // together with another.
    TPractice practice;
    practice.Start(Practised(expression, values), phase);
    for (int i = 0; i < step; ++i)
        practice.Show();
    return practice;
}

// Keeps the order of the choices, so comparing the labels also checks the order in which they are
// offered.
Labels LabelsOf(const std::vector<TPracticeChoice> &choices)
{
    Labels labels;
    for (const TPracticeChoice &c : choices)
        labels.push_back(c.Label);
    return labels;
}

// The result points into the vector passed in and must not be used after that vector is gone. With
// a temporary, that means within the same full expression, as in Choose(*Find(practice.Choices(),
// …)). A label that is not offered gives nullptr.
const TPracticeChoice *Find(const std::vector<TPracticeChoice> &choices, const std::string &label)
{
    for (const TPracticeChoice &c : choices)
        if (c.Label == label)
            return &c;
    return nullptr;
}

// The wording once no step is left; before that the score has a tail with the number of steps
// ahead.
std::string Score(int right, int of) { return "верно " + std::to_string(right) + " из " + std::to_string(of) + " с первой попытки"; }

// ---- Translation: every step of real builds ---------------------------------------

struct TranslationCase {
    const char *why;
    const char *expression;
    // One label for each row of the translation, also for a last row that is shown with the
    // previous answer and not asked.
    Labels answers; // the right choice of each row, in order
};

void PrintTo(const TranslationCase &c, std::ostream *os) { *os << c.why << ": " << c.expression; }

// Starts one practice for each expression and keeps the report beside it, so that the messages can
// be compared with the texts of the very rows being practised.
class TranslationWalk : public testing::TestWithParam<TranslationCase> {
protected:
    void SetUp() override
    {
        entry = Practised(GetParam().expression);
        // A fatal failure in SetUp keeps the test body from running, so the indexing of the
        // answers by row below relies on this check.
        ASSERT_EQ(entry.Translation.size(), GetParam().answers.size());
        practice.Start(entry, TPracticePhase::Translation);
        ASSERT_TRUE(practice.Active());
        // Questions counts the rows of the phase, including those that are not asked; Asked, used
        // for the score below, leaves them out.
        EXPECT_EQ(practice.Questions(), static_cast<int>(entry.Translation.size()));
    }

    // Refills the member and returns a reference into it, so the reference lasts until the next
    // call. A caller that needs the choice for longer copies it.
    const TPracticeChoice &Right(std::size_t step)
    {
        choices = practice.Choices();
        const TPracticeChoice *right = Find(choices, GetParam().answers[step]);
        if (!right)
            ADD_FAILURE() << "no choice «" << GetParam().answers[step] << "» at step " << step + 1;
        // A missing label is reported without ending the test, so there still has to be an object
        // to refer to; a blank choice takes the place.
        static const TPracticeChoice none{};
        return right ? *right : none;
    }

    TReportEntry entry;
    TPractice practice;
    std::vector<TPracticeChoice> choices;
};

// Checks that a right choice opens its row with the same action and rule texts as the step window
// has for it, and that the rows opened along with it are the ones that follow directly.
TEST_P(TranslationWalk, TheRightChoiceRevealsEachStepWithItsActionAndRule)
{
    while (!practice.Done()) {
        // Taken from the practice and not from a counter, because one answer can open more than
        // one row.
        const auto step = static_cast<std::size_t>(practice.Revealed());
        EXPECT_FALSE(practice.Question().empty());
        const TPracticeAnswer answer = practice.Choose(Right(step));
        EXPECT_EQ(answer.Verdict, TPracticeVerdict::Right) << "step " << step + 1;
        EXPECT_NE(answer.Message.find(TranslationAction(entry.Translation[step])), std::string::npos) << answer.Message;
        EXPECT_NE(answer.Message.find(TranslationRule(entry.Translation[step])), std::string::npos) << answer.Message;
        // A step with one possible move that follows is shown with the answer, not asked.
        for (std::size_t k = 0; k < answer.Then.size(); ++k)
            EXPECT_NE(answer.Then[k].find(TranslationAction(entry.Translation[step + 1 + k])), std::string::npos);
        // For a+b*2 the right choice at row 5 brings row 6 along: 5 + 1 + 1 gives 7, which is the
        // number of rows.
        EXPECT_EQ(practice.Revealed(), static_cast<int>(step + 1 + answer.Then.size()));
    }
    EXPECT_EQ(practice.Question(), "");
    EXPECT_TRUE(practice.Choices().empty());
    // The score is out of the questions really asked; for a+b*2 these are 6 of the 7 rows.
    const int n = practice.Asked();
    EXPECT_EQ(practice.RightFirstTime(), n);
    EXPECT_EQ(practice.Score(), Score(n, n));
}

// Misses three times at each question before answering it. None of the messages may contain the
// row's own action or rule, since either would give the move away.
TEST_P(TranslationWalk, AWrongChoiceGivesTheRuleNotTheAnswerAndCostsTheFirstTry)
{
    while (!practice.Done()) {
        const auto step = static_cast<std::size_t>(practice.Revealed());
        // A copy, compared and used again after the misses; the member it came from is left as it
        // is until the next question, because the pointer below looks into it.
        const TPracticeChoice right = Right(step);
        ASSERT_GT(choices.size(), 1u) << "a step with one possible move is not asked";
        // Ends up at the last choice whose label differs; the check above makes sure that there is
        // one.
        const TPracticeChoice *wrong = nullptr;
        for (const TPracticeChoice &c : choices)
            if (c.Label != right.Label)
                wrong = &c;
        // Each rung of the ladder keeps the answer back; only «Показать» gives it.
        for (int rung = 1; rung <= 3; ++rung) {
            const TPracticeAnswer missed = practice.Choose(*wrong);
            EXPECT_EQ(missed.Verdict, TPracticeVerdict::Wrong) << wrong->Label;
            EXPECT_EQ(missed.Hint, rung);
            EXPECT_FALSE(missed.Message.empty());
            EXPECT_EQ(missed.Message.find(TranslationRule(entry.Translation[step])), std::string::npos) << missed.Message;
            EXPECT_EQ(missed.Message.find(TranslationAction(entry.Translation[step])), std::string::npos) << missed.Message;
            // The first hint must not mention the way to the answer, the second and third must:
            // the comparison with rung > 1 demands both.
            EXPECT_EQ(missed.Message.find("«Показать»") != std::string::npos, rung > 1) << missed.Message;
            EXPECT_EQ(practice.Revealed(), static_cast<int>(step)) << "a wrong answer reveals nothing";
        }
        // After three misses the step can still be answered and the practice goes on, though the
        // try is lost.
        EXPECT_EQ(practice.Choose(right).Verdict, TPracticeVerdict::Right);
    }
    EXPECT_EQ(practice.RightFirstTime(), 0);
}

// Being shown a step counts it as asked but not as right, so the score is 0 of all that were
// asked. Once the end is reached, Show has no row to open and reports Wrong.
TEST_P(TranslationWalk, ShowingEveryStepScoresNothing)
{
    while (!practice.Done()) {
        const auto step = static_cast<std::size_t>(practice.Revealed());
        const TPracticeAnswer shown = practice.Show();
        EXPECT_EQ(shown.Verdict, TPracticeVerdict::Shown);
        EXPECT_NE(shown.Message.find(TranslationRule(entry.Translation[step])), std::string::npos);
    }
    EXPECT_EQ(practice.Score(), Score(0, practice.Asked()));
    EXPECT_EQ(practice.Show().Verdict, TPracticeVerdict::Wrong) << "nothing is left to show";
}

// The drain of the last entry on the stack is the one move there is: never asked.
TEST(PracticeObvious, TheLastDrainIsShownNotAsked)
{
    // Seven rows: a, +, b, *, 2, then * and + leaving the stack. Five Shows lead to the end of the
    // expression with + below *, so two entries could leave. After * is chosen + is alone, and its
    // row comes with the answer.
    const TReportEntry entry = Practised("a+b*2");
    TPractice practice;
    practice.Start(entry, TPracticePhase::Translation);
    for (int i = 0; i < 5; ++i)
        practice.Show();
    EXPECT_EQ(practice.Choices().size(), 2u); // * and + wait in the stack
    const TPracticeAnswer answer = practice.Choose(*Find(practice.Choices(), "в конце: «*» из стека в Полиз"));
    EXPECT_EQ(answer.Verdict, TPracticeVerdict::Right);
    ASSERT_EQ(answer.Then.size(), 1u);
    EXPECT_NE(answer.Then[0].find(TranslationAction(entry.Translation[6])), std::string::npos) << answer.Then[0];
    EXPECT_TRUE(practice.Done());
    EXPECT_EQ(practice.Asked(), 6);
    // One right answer out of six questions: five were shown, one was chosen, and the seventh row
    // was not asked.
    EXPECT_EQ(practice.Score(), Score(1, 6));

    // The end of a POLIZ that leaves one value is that value; a surplus is asked.
    TPractice evaluation;
    // Neither variable has a value, so both are answered with -1. The two values left on the stack
    // make a third row, the error at the end, and that one remains a question.
    evaluation.Start(Practised("a b"), TPracticePhase::Evaluation);
    evaluation.Type("-1");
    evaluation.Type("-1");
    EXPECT_FALSE(evaluation.Done()) << "two values left: the end is asked";
}

// One token may take several rows. In a+b*c-d the minus first sends * and then + to the POLIZ and
// is pushed after that, so 7 tokens make 10 rows. In (a+b)*c the closing bracket takes two: +
// leaves, then the pair is dropped.
INSTANTIATE_TEST_SUITE_P(
    Builds, TranslationWalk,
    testing::Values(
        TranslationCase{"a higher priority waits on the stack", "a+b*2",
                        {"в Полиз", "в стек", "в Полиз", "в стек", "в Полиз", "в конце: «*» из стека в Полиз",
                         "в конце: «+» из стека в Полиз"}},
        TranslationCase{"brackets: ) pops to its ( and the pair is dropped", "(a+b)*c",
                        {"в стек", "в Полиз", "в стек", "в Полиз", "«+» из стека в Полиз", "скобки «(» и «)» сокращаются",
                         "в стек", "в Полиз", "в конце: «*» из стека в Полиз"}},
        TranslationCase{"^ is left-associative: the first ^ leaves before the second comes", "2^3^2",
                        {"в Полиз", "в стек", "в Полиз", "«^» из стека в Полиз", "в стек", "в Полиз",
                         "в конце: «^» из стека в Полиз"}},
        TranslationCase{"equal priorities pop", "a-b-c",
                        {"в Полиз", "в стек", "в Полиз", "«-» из стека в Полиз", "в стек", "в Полиз",
                         "в конце: «-» из стека в Полиз"}},
        TranslationCase{"one token pops several", "a+b*c-d",
                        {"в Полиз", "в стек", "в Полиз", "в стек", "в Полиз", "«*» из стека в Полиз",
                         "«+» из стека в Полиз", "в стек", "в Полиз", "в конце: «-» из стека в Полиз"}},
        TranslationCase{"a stray ) goes to the POLIZ", ")a", {"в Полиз", "в Полиз"}},
        TranslationCase{"an unmatched ( is drained", "(a", {"в стек", "в Полиз", "в конце: «(» из стека в Полиз"}},
        TranslationCase{"an operation with no right operand", "a+", {"в Полиз", "в стек", "в конце: «+» из стека в Полиз"}},
        TranslationCase{"a number-like name is an operand", "0.5*2",
                        {"в Полиз", "в стек", "в Полиз", "в конце: «*» из стека в Полиз"}}));

// ---- The choices offered ------------------------------------------------------------

struct ChoicesCase {
    const char *why;
    const char *expression;
    int step; // 0-based row
    Labels choices;
    // One character for each label above, in the same order.
    const char *keys; // the key of each choice
};

void PrintTo(const ChoicesCase &c, std::ostream *os) { *os << c.why << ": " << c.expression; }

class ChoicesOffered : public testing::TestWithParam<ChoicesCase> {};

// Compares the labels and the keys as two whole lists, so an extra choice, a changed order or a
// key given to another move fails the case.
TEST_P(ChoicesOffered, FromTheStackBeforeTheStepEachMoveByItsOwnKey)
{
    const ChoicesCase &c = GetParam();
    TPractice practice = AskingStep(c.expression, TPracticePhase::Translation, c.step);
    const std::vector<TPracticeChoice> choices = practice.Choices();
    EXPECT_EQ(LabelsOf(choices), c.choices);
    std::string keys;
    for (const TPracticeChoice &choice : choices)
        keys += choice.Key;
    EXPECT_EQ(keys, c.keys);
}

// The rows are traced by the stack before the step. In a+(b*c^d+e the second + meets + ( * ^, so
// three pops join the three fixed moves and the bracket is left out. In a-(b-(c the end meets - (
// - (, which makes two choices out of four entries. The keys belong to the signs: + is 4, - is 5,
// * is 6, ^ is 8 and ( is 9, which is why the numbers may skip.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChoicesOffered,
    testing::Values(
        ChoicesCase{"an empty stack offers no pop", "a+b", 0, {"в Полиз", "в стек", "скобки «(» и «)» сокращаются"}, "123"},
        ChoicesCase{"the stack as it stood before the step, not after", "a*b+c", 3,
                    {"в Полиз", "в стек", "скобки «(» и «)» сокращаются", "«*» из стека в Полиз"}, "1236"},
        ChoicesCase{"each operation once, by its sign's key; ( is not offered to a token", "a+(b*c^d+e", 8,
                    {"в Полиз", "в стек", "скобки «(» и «)» сокращаются", "«+» из стека в Полиз", "«*» из стека в Полиз",
                     "«^» из стека в Полиз"},
                    "12346" "8"},
        ChoicesCase{"the drain offers every entry once, ( too, each by its key", "a-(b-(c", 7,
                    {"в конце: «-» из стека в Полиз", "в конце: «(» из стека в Полиз"}, "59"}));

// The same move has the same key wherever it is offered.
TEST(PracticeChoices, AMoveKeepsItsKeyFromStepToStep)
{
    const TReportEntry entry = Practised("a*(b-c)^d/e+f");
    TPractice practice;
    practice.Start(entry, TPracticePhase::Translation);
    std::map<std::string, char> keys;
    while (!practice.Done()) {
        for (const TPracticeChoice &choice : practice.Choices()) {
            // «в конце: * …» is the pop of * as the end makes it.
            std::string move = choice.Label.starts_with("в конце: ") ? choice.Label.substr(std::strlen("в конце: "))
                                                                     : choice.Label;
            // The first sight of a move stores its key; emplace leaves a stored one alone, so
            // later sights are compared with the first.
            const auto [known, fresh] = keys.emplace(move, choice.Key);
            EXPECT_EQ(known->second, choice.Key) << move;
        }
        practice.Show();
    }
    // Guards against a walk that met too few moves to prove anything.
    EXPECT_GE(keys.size(), 6u);
}

// Offering a pop does not make it right: entries below the top are among the choices, but the
// stack gives up its top first.
TEST(PracticeChoices, AMatchingMoveWithAnotherEntryIsWrong)
{
    // At "+" of a*b^c+d the top is ^, and * lies below it.
    const TReportEntry entry = Practised("a*b^c+d");
    TPractice practice;
    practice.Start(entry, TPracticePhase::Translation);
    // Rows a, *, b, ^ and c are passed, which leads to the + with * and ^ on the stack.
    for (int i = 0; i < 5; ++i)
        practice.Show();
    const std::vector<TPracticeChoice> choices = practice.Choices();
    const TPracticeChoice *below = Find(choices, "«*» из стека в Полиз");
    ASSERT_NE(below, nullptr);
    // The miss leaves the step open, so the list taken before it still fits and the second choice
    // is made from it.
    EXPECT_EQ(practice.Choose(*below).Verdict, TPracticeVerdict::Wrong);
    EXPECT_EQ(practice.Choose(*Find(choices, "«^» из стека в Полиз")).Verdict, TPracticeVerdict::Right);
}

// ---- The hints of a wrong choice -----------------------------------------------------

struct HintCase {
    const char *why;
    const char *expression;
    int step;
    // Counted from 1. In the cases below the first hint gives the rule, the second describes the
    // token and the stack at this step, and the third points to «Показать».
    int rung; // the wrong answer whose hint says it
    const char *says; // a part of the hint
};

void PrintTo(const HintCase &c, std::ostream *os) { *os << c.why << ": " << c.expression; }

class TranslationHint : public testing::TestWithParam<HintCase> {};

TEST_P(TranslationHint, NamesWhatDecides)
{
    const HintCase &c = GetParam();
    TPractice practice = AskingStep(c.expression, TPracticePhase::Translation, c.step);
    // None of the cases stands at a row that drops a pair of brackets, so this move is a miss in
    // all of them, even at the end of the expression, where it is not among the choices. Its label
    // and key are left blank because the move alone decides.
    const TPracticeChoice wrong{TPracticeMove::DropBracket, "", "", '0'};
    TPracticeAnswer answer;
    // Repeating the same miss climbs one hint at a time; the answer of the last try is the one
    // examined.
    for (int rung = 1; rung <= c.rung; ++rung)
        answer = practice.Choose(wrong);
    ASSERT_EQ(answer.Verdict, TPracticeVerdict::Wrong);
    EXPECT_EQ(answer.Hint, c.rung);
    EXPECT_NE(answer.Message.find(c.says), std::string::npos) << answer.Message;
}

// The row numbers follow the translation. In a*b+c row 3 is the + that meets * on the stack,
// priority 1 against 2. In (a+b) row 2 is the + over the bracket and row 4 the closing bracket
// that finds + on top. In a+b*c row 5 is the first one after the last token.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TranslationHint,
    testing::Values(HintCase{"priorities compared, from the operations' table", "a*b+c", 3, 2,
                             "лексема «+» (приоритет 1); на вершине стека «*» (приоритет 2)"},
                    HintCase{"the priorities listed", "a*b+c", 3, 1, "«+» и «-» (1), «*» и «/» (2), «^» (3)"},
                    HintCase{"an operation on an empty stack", "a+b", 1, 2, "стек пуст"},
                    HintCase{"an operation over (", "(a+b)", 2, 2, "на вершине стека «(»"},
                    HintCase{"an operand", "x1+2", 0, 1, "операнд"},
                    HintCase{"a number-like name is an operand too", "007", 0, 1, "«007» — операнд"},
                    HintCase{"(", "(a)", 0, 1, "открывающая скобка"},
                    HintCase{") and its stack top", "(a+b)", 4, 2, "на вершине стека «+»"},
                    HintCase{") with an empty stack", ")a", 0, 2, "стек пуст"},
                    HintCase{"the end", "a+b*c", 5, 1, "в конце выражения"},
                    HintCase{"the end's stack top", "a+b*c", 5, 2, "конец выражения; на вершине стека «*»"},
                    HintCase{"then the way to the answer", "a+b", 1, 3, "ответ откроет «Показать»"}));

// ---- Evaluation: every step of real evaluations ----------------------------------

struct EvaluationCase {
    const char *why;
    const char *expression;
    Values values;
    // One text for each evaluation row, including the row that fails, which is answered with the
    // word for an error.
    std::vector<const char *> answers; // what is typed, row by row
};

void PrintTo(const EvaluationCase &c, std::ostream *os) { *os << c.why << ": " << c.expression; }

// The counterpart of the translation walk for typed answers: no choices are offered in this phase,
// and the rows are asked one by one.
class EvaluationWalk : public testing::TestWithParam<EvaluationCase> {
protected:
    void SetUp() override
    {
        entry = Practised(GetParam().expression, GetParam().values);
        ASSERT_EQ(entry.Evaluation.size(), GetParam().answers.size());
        practice.Start(entry, TPracticePhase::Evaluation);
        ASSERT_TRUE(practice.Active());
        EXPECT_TRUE(practice.Choices().empty());
    }
    TReportEntry entry;
    TPractice practice;
};

TEST_P(EvaluationWalk, TheRightValueRevealsEachStep)
{
    // Counts through the rows directly, unlike the translation walk: no evaluation row is opened
    // along with another one here, so the step and the row stay equal.
    for (std::size_t step = 0; step < entry.Evaluation.size(); ++step) {
        EXPECT_NE(practice.Question().find("чем станет вершина стека"), std::string::npos);
        const TPracticeAnswer answer = practice.Type(GetParam().answers[step]);
        EXPECT_EQ(answer.Verdict, TPracticeVerdict::Right) << "step " << step + 1 << ": " << answer.Message;
        EXPECT_NE(answer.Message.find(EvaluationAction(entry.Evaluation[step])), std::string::npos) << answer.Message;
    }
    EXPECT_TRUE(practice.Done());
    // Questions serves as the total because all the rows were asked.
    const int n = practice.Questions();
    EXPECT_EQ(practice.Score(), Score(n, n));
}

// Misses once at each row, then answers it. The first try is spent everywhere, so nothing is
// scored although all the answers end up right.
TEST_P(EvaluationWalk, AWrongValueFirstCostsTheTryAndGivesNoValue)
{
    for (std::size_t step = 0; step < entry.Evaluation.size(); ++step) {
        const TEvaluationRow &row = entry.Evaluation[step];
        // A number is the miss where the step fails; elsewhere the right value is moved by 1000,
        // for example 11 becomes 1011, too far to pass as a rounding of it. A row without an error
        // has a pushed value, so it can be read here.
        const std::string wrong = row.IsError ? "12345" : FloatToStr(*row.Pushed() + 1000);
        const TPracticeAnswer missed = practice.Type(wrong);
        EXPECT_EQ(missed.Verdict, TPracticeVerdict::Wrong);
        // Checked for operations alone: the value of a number operand is its own text, which a
        // hint naming the element would contain anyway.
        if (row.IsOperation) {
            EXPECT_EQ(missed.Message.find(FloatToStr(row.Stored)), std::string::npos) << missed.Message;
        }
        // On such a row the word is the answer itself, so the hint has to do without it.
        if (row.IsError) {
            EXPECT_EQ(missed.Message.find("ошибка"), std::string::npos) << missed.Message;
        }
        EXPECT_EQ(practice.Type(GetParam().answers[step]).Verdict, TPracticeVerdict::Right);
    }
    EXPECT_EQ(practice.RightFirstTime(), 0);
}

TEST_P(EvaluationWalk, ShowingRevealsWithoutAScore)
{
    while (!practice.Done())
        EXPECT_EQ(practice.Show().Verdict, TPracticeVerdict::Shown);
    EXPECT_EQ(practice.Score(), Score(0, practice.Questions()));
}

// The answers are traced by the stack: a-b-c with 7, 2 and 1 goes 7, 2, 5, 1, 4, and 2^3^2 goes 2,
// 3, 8, 2, 64. The word for an error is accepted in capitals, with a capital first letter and with
// blanks around it. After an error no further row follows, so )a has a single answer.
INSTANTIATE_TEST_SUITE_P(
    Evaluations, EvaluationWalk,
    testing::Values(
        EvaluationCase{"the worked example", "a+b*2", {{"a", 3}, {"b", 4}}, {"3", "4", "2", "8", "11"}},
        EvaluationCase{"brackets", "(a+b)*c", {{"a", 1}, {"b", 2}, {"c", 4}}, {"1", "2", "3", "4", "12"}},
        EvaluationCase{"^ left-associative", "2^3^2", {}, {"2", "3", "8", "2", "64"}},
        EvaluationCase{"left minus right, twice", "a-b-c", {{"a", 7}, {"b", 2}, {"c", 1}}, {"7", "2", "5", "1", "4"}},
        EvaluationCase{"a variable never given is -1", "a+1", {}, {"-1", "1", "0"}},
        EvaluationCase{"rounded to single: four digits or the exact single", "1/3", {}, {"1", "3", "0,3333"}},
        EvaluationCase{"division by zero is an error", "4/0", {}, {"4", "0", "ошибка"}},
        EvaluationCase{"a stray ) stops at once", ")a", {}, {"Ошибка"}},
        EvaluationCase{"an unmatched ( stops where it stands", "(a", {{"a", 2}}, {"2", "ОШИБКА"}},
        EvaluationCase{"an operation short of an operand", "a+", {{"a", 2}}, {"2", " ошибка "}},
        EvaluationCase{"a surplus operand, found at the end", "a b", {{"a", 1}, {"b", 2}}, {"1", "2", "ошибка"}}));

// ---- What a typed answer counts as ---------------------------------------------------

struct TypedCase {
    const char *why;
    const char *expression;
    int step;
    const char *typed;
    TPracticeVerdict verdict;
    // Matters for wrong answers only: false means that the text was not taken as an answer and the
    // first try is still there.
    bool tried; // counts as the first answer
};

void PrintTo(const TypedCase &c, std::ostream *os) { *os << c.why << ": " << c.expression << " «" << c.typed << "»"; }

class Typed : public testing::TestWithParam<TypedCase> {};

// A spent try cannot be seen directly, so after a miss the right answer is given and the score
// tells: 0 if the miss was counted, 1 if it was not. An answer that is right at once also scores
// 1.
TEST_P(Typed, IsJudgedAndCountedAsTheStudentMeantIt)
{
    const TypedCase &c = GetParam();
    TPractice practice = AskingStep(c.expression, TPracticePhase::Evaluation, c.step);
    const TPracticeAnswer answer = practice.Type(c.typed);
    EXPECT_EQ(answer.Verdict, c.verdict) << answer.Message;
    EXPECT_FALSE(answer.Message.empty());
    if (c.verdict == TPracticeVerdict::Wrong) {
        // Whether the try was spent shows in what the right answer now scores.
        const TEvaluationRow row = Practised(c.expression).Evaluation.at(static_cast<std::size_t>(c.step));
        EXPECT_EQ(practice.Revealed(), c.step);
        // A row that pushes nothing is one that fails, and its right answer is the word.
        EXPECT_EQ(practice.Type(row.Pushed() ? FloatToStr(*row.Pushed()) : "ошибка").Verdict, TPracticeVerdict::Right);
    }
    EXPECT_EQ(practice.RightFirstTime(), c.tried && c.verdict == TPracticeVerdict::Wrong ? 0 : 1);
}

// A number is judged by the significant digits typed. 0,3333 has four and is 1/3 rounded to four,
// and so is 3333e-4; 0,0003 has one, since leading zeros do not count; 0,2500 has four, since
// trailing zeros do. One digit is not enough even when rounded correctly. 1e39 lies above the
// largest single, about 3.4e38. In 0*(0-1) row 4 multiplies 0 by -1, which gives a negative zero,
// and a plain 0 answers it.
INSTANTIATE_TEST_SUITE_P(
    Answers, Typed,
    testing::Values(
        TypedCase{"the exact single as FloatToStr writes it", "1/3", 2, "0.333333343267441", TPracticeVerdict::Right, true},
        TypedCase{"a comma as the separator", "1/3", 2, "0,333333343267441", TPracticeVerdict::Right, true},
        TypedCase{"four digits correctly rounded", "1/3", 2, "0,3333", TPracticeVerdict::Right, true},
        TypedCase{"eight digits that round to the single", "1/3", 2, "0.33333334", TPracticeVerdict::Right, true},
        TypedCase{"blanks around", "1/3", 2, "  0,3333 ", TPracticeVerdict::Right, true},
        TypedCase{"an exponent counts its digits", "1/3", 2, "3333e-4", TPracticeVerdict::Right, true},
        TypedCase{"one digit is too few", "1/3", 2, "0,3", TPracticeVerdict::Wrong, true},
        TypedCase{"zero is not a third", "1/3", 2, "0", TPracticeVerdict::Wrong, true},
        TypedCase{"four digits wrongly rounded", "1/3", 2, "0,3334", TPracticeVerdict::Wrong, true},
        TypedCase{"leading zeros are not significant", "1/3", 2, "0,0003", TPracticeVerdict::Wrong, true},
        TypedCase{"the sign counts", "1/3", 2, "-0,3333", TPracticeVerdict::Wrong, true},
        TypedCase{"rounding carries into a new digit", "2/3", 2, "0,6667", TPracticeVerdict::Right, true},
        TypedCase{"trailing zeros are digits typed", "1/4", 2, "0,2500", TPracticeVerdict::Right, true},
        TypedCase{"the word where a value comes", "1/3", 2, "ошибка", TPracticeVerdict::Wrong, true},
        TypedCase{"a value where the step stops", "4/0", 2, "0", TPracticeVerdict::Wrong, true},
        TypedCase{"empty text is no answer", "1/3", 2, "", TPracticeVerdict::Wrong, false},
        TypedCase{"blanks are no answer", "1/3", 2, "   ", TPracticeVerdict::Wrong, false},
        TypedCase{"unreadable text is no answer", "1/3", 2, "треть", TPracticeVerdict::Wrong, false},
        TypedCase{"two separators are unreadable", "1/3", 2, "0,33.3", TPracticeVerdict::Wrong, false},
        TypedCase{"beyond single precision is unreadable", "1/3", 2, "1e39", TPracticeVerdict::Wrong, false},
        TypedCase{"a negative zero is zero", "0*(0-1)", 4, "0", TPracticeVerdict::Right, true}));

// Text that cannot be read is met with both accepted forms, a number or the word for an error.
// Naming that word gives nothing away, because it is offered whatever the step's answer is.
TEST(PracticeTyping, TheMessageOfNoAnswerSaysWhatToType)
{
    TPractice practice;
    practice.Start(Practised("1/3"), TPracticePhase::Evaluation);
    const TPracticeAnswer answer = practice.Type("x");
    EXPECT_NE(answer.Message.find("введите число"), std::string::npos) << answer.Message;
    EXPECT_NE(answer.Message.find("«ошибка»"), std::string::npos) << answer.Message;
}

struct EvaluationHintCase {
    const char *why;
    const char *expression;
    Values values;
    int step;
    // Climbed by repeated misses, as in the translation: the rule, then the operands on the stack,
    // then the way to the answer.
    int rung;
    const char *says;
};

void PrintTo(const EvaluationHintCase &c, std::ostream *os) { *os << c.why << ": " << c.expression; }

class EvaluationHint : public testing::TestWithParam<EvaluationHintCase> {};

TEST_P(EvaluationHint, NamesTheRuleAndTheOperands)
{
    const EvaluationHintCase &c = GetParam();
    TPractice practice = AskingStep(c.expression, TPracticePhase::Evaluation, c.step, c.values);
    TPracticeAnswer answer;
    for (int rung = 1; rung <= c.rung; ++rung)
        answer = practice.Type("9876");
    ASSERT_EQ(answer.Verdict, TPracticeVerdict::Wrong);
    EXPECT_NE(answer.Message.find(c.says), std::string::npos) << answer.Message;
}

// The top of the stack is the right operand: a*b with 3 and 4 shows 4 on top and 3 under it, and
// a-b takes 4 first, then 3. For "a b" the step after both operands is the check at the end, where
// one value should be left.
INSTANTIATE_TEST_SUITE_P(
    Rows, EvaluationHint,
    testing::Values(
        EvaluationHintCase{"an operation's operands, right on top", "a*b", {{"a", 3}, {"b", 4}}, 2, 2,
                           "элемент «*»; на вершине стека 4, под ним 3"},
        EvaluationHintCase{"the order of the pops", "a-b", {{"a", 3}, {"b", 4}}, 2, 1, "правый операнд, затем левый"},
        EvaluationHintCase{"an operand's value comes from the table", "a+b", {}, 0, 1, "таблицы операндов"},
        EvaluationHintCase{"an unset variable is -1", "a+b", {}, 0, 1, "-1"},
        EvaluationHintCase{"division by zero shows its operands", "4/0", {}, 2, 2, "на вершине стека 0, под ним 4"},
        EvaluationHintCase{"a bracket is neither", ")a", {}, 0, 1, "не операнд и не операция"},
        EvaluationHintCase{"an operation short of values", "a+", {}, 1, 2, "в стеке одно значение"},
        EvaluationHintCase{"one value must be left at the end", "a b", {}, 2, 1, "одно значение"},
        EvaluationHintCase{"then the way to the answer", "a b", {}, 2, 3, "ответ откроет «Показать»"}));

// ---- The state between questions -------------------------------------------------------

TEST(PracticeState, APhaseWithoutRowsIsNotActive)
{
    TPractice practice;
    EXPECT_FALSE(practice.Active());
    practice.Start(Practised(""), TPracticePhase::Translation);
    EXPECT_FALSE(practice.Active());
    EXPECT_EQ(practice.Question(), "");
    EXPECT_EQ(practice.Score(), "");
}

// An answer of the wrong kind is refused as Wrong, yet it neither opens the row nor spends the
// first try, so the right answer after it still scores. This holds in both directions.
TEST(PracticeState, AnswersOfTheOtherPhaseCountNothing)
{
    const TReportEntry entry = Practised("a+b");
    TPractice practice;
    practice.Start(entry, TPracticePhase::Translation);
    EXPECT_EQ(practice.Type("1").Verdict, TPracticeVerdict::Wrong);
    EXPECT_EQ(practice.Revealed(), 0);
    EXPECT_EQ(practice.Choose(*Find(practice.Choices(), "в Полиз")).Verdict, TPracticeVerdict::Right);
    EXPECT_EQ(practice.RightFirstTime(), 1) << "the typed answer was no try at this step";

    practice.Start(entry, TPracticePhase::Evaluation);
    EXPECT_EQ(practice.Choose({}).Verdict, TPracticeVerdict::Wrong);
    EXPECT_EQ(practice.Type("-1").Verdict, TPracticeVerdict::Right);
    EXPECT_EQ(practice.RightFirstTime(), 1);
}

// The translation of a+b has four rows: a, +, b and the + leaving at the end. One was answered and
// one shown, which makes 1 of 2 so far and 2 steps ahead.
TEST(PracticeState, ScoreBeforeTheEndSaysWhatIsLeft)
{
    TPractice practice;
    practice.Start(Practised("a+b"), TPracticePhase::Translation);
    practice.Choose(*Find(practice.Choices(), "в Полиз"));
    practice.Show();
    EXPECT_EQ(practice.Score(), "верно 1 из 2 с первой попытки; впереди шагов: 2");
}

TEST(PracticeState, StartAgainBeginsAfresh)
{
    const TReportEntry entry = Practised("a+b");
    TPractice practice;
    practice.Start(entry, TPracticePhase::Translation);
    // Pushing is wrong for the operand a, so this spends the first try at row 0, the state that
    // the restart has to clear.
    practice.Choose({TPracticeMove::ToStack, "", "", '2'});
    practice.Show();
    practice.Start(entry, TPracticePhase::Translation);
    EXPECT_EQ(practice.Revealed(), 0);
    EXPECT_EQ(practice.Choose(*Find(practice.Choices(), "в Полиз")).Verdict, TPracticeVerdict::Right);
    EXPECT_EQ(practice.RightFirstTime(), 1) << "a miss before the restart does not stick";
    // Unlike Start, this leaves no question to answer.
    practice.Stop();
    EXPECT_FALSE(practice.Active());
    EXPECT_EQ(practice.Question(), "");
}

// One token may be asked about more than once, and the wording has to show it. In a*b+c*d the + is
// row 3, where * leaves, and row 4, where + itself is pushed; from the second row on the question
// says «дальше».
TEST(PracticeState, AContinuedTokenIsAskedAsSuch)
{
    TPractice practice;
    practice.Start(Practised("a*b+c*d"), TPracticePhase::Translation);
    for (int i = 0; i < 3; ++i)
        practice.Show();
    EXPECT_EQ(practice.Question(), "Лексема «+»: что с ней происходит?");
    practice.Show();
    EXPECT_EQ(practice.Question(), "Лексема «+»: что с ней происходит дальше?");
    // Passes the push of +, then c, * and d, and stops at row 8, where no token is left and the
    // stack is emptied.
    for (int i = 0; i < 4; ++i)
        practice.Show();
    EXPECT_EQ(practice.Question(), "Конец выражения: что уходит из стека?");
}

} // namespace
