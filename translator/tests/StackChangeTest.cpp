#include "StackChange.h"

#include "Commands.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A change in one line: the stack bottom to top, each item that came on in
// braces, then «| » what left and where it went.
std::string Line(const TStackChange &change)
{
    std::string line;
    const std::size_t firstPushed = change.Items.size() - static_cast<std::size_t>(change.Pushed);
    for (std::size_t i = 0; i < change.Items.size(); ++i) {
        line += line.empty() ? "" : " ";
        line += i >= firstPushed ? "{" + change.Items[i] + "}" : change.Items[i];
    }
    if (!change.Gone.empty() || !change.GoneTo.empty()) {
        line += line.empty() ? "|" : " |";
        for (const std::string &gone : change.Gone)
            line += " " + gone;
        line += " " + change.GoneTo;
    }
    return line;
}

struct Recording {
    std::string Expression;
    std::vector<std::pair<std::string, float>> Values;
    std::vector<std::string> Translation; // one line per translation row
    std::vector<std::string> Evaluation;  // one line per evaluation row
};

std::ostream &operator<<(std::ostream &out, const Recording &recording)
{
    return out << '"' << recording.Expression << '"';
}

class StackChangeTest : public testing::TestWithParam<Recording> {};

TEST_P(StackChangeTest, EachStepOfARealRecording)
{
    const Recording &recording = GetParam();
    TArith arith;
    TCommands commands(arith);
    commands.Build(recording.Expression);
    for (const auto &[name, value] : recording.Values)
        ASSERT_EQ(commands.SetValue(name, value), TValueOutcome::Given) << name;
    commands.Evaluate();

    const std::vector<TTranslationRow> &translation = commands.Recorder.Translation;
    std::vector<std::string> lines;
    for (std::size_t step = 0; step < translation.size(); ++step)
        lines.push_back(Line(TranslationStackChange(translation, step)));
    EXPECT_EQ(lines, recording.Translation);

    const std::vector<TEvaluationRow> &evaluation = commands.Recorder.Evaluation;
    lines.clear();
    for (std::size_t step = 0; step < evaluation.size(); ++step)
        lines.push_back(Line(EvaluationStackChange(evaluation, step)));
    EXPECT_EQ(lines, recording.Evaluation);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, StackChangeTest,
    testing::Values(
        // The typical use: a push per operation, the final drain moves them out top first.
        Recording{"a+b*2", {{"a", 3}, {"b", 4}},
                  {"", "{+}", "+", "+ {*}", "+ *", "+ | * в Полиз", "| + в Полиз"},
                  {"{3}", "3 {4}", "3 4 {2}", "3 {8} | 2 4 в операцию *", "{11} | 8 3 в операцию +"}},
        // ")" moves the + out, then drops its "(".
        Recording{"(a+b)*c", {{"a", 1}, {"b", 2}, {"c", 5}},
                  {"{(}", "(", "( {+}", "( +", "( | + в Полиз", "| ( сброшена", "{*}", "*", "| * в Полиз"},
                  {"{1}", "1 {2}", "{3} | 2 1 в операцию +", "3 {5}", "{15} | 5 3 в операцию *"}},
        // A lower priority pops the * before its own push: two rows for one token.
        Recording{"a*b+c", {{"a", 2}, {"b", 3}, {"c", 4}},
                  {"", "{*}", "*", "| * в Полиз", "{+}", "+", "| + в Полиз"},
                  {"{2}", "2 {3}", "{6} | 3 2 в операцию *", "6 {4}", "{10} | 4 6 в операцию +"}},
        // Left-associative: the first ^ leaves before the second comes on.
        Recording{"2^3^2", {},
                  {"", "{^}", "^", "| ^ в Полиз", "{^}", "^", "| ^ в Полиз"},
                  {"{2}", "2 {3}", "{8} | 3 2 в операцию ^", "8 {2}", "{64} | 2 8 в операцию ^"}},
        // A stray ")" goes to the POLIZ past the stack; the evaluation stops on it at once.
        Recording{")a", {}, {"", ""}, {""}},
        // An unmatched "(" is drained into the POLIZ; the error row keeps the stack it found.
        Recording{"(a", {}, {"{(}", "(", "| ( в Полиз"}, {"{-1}", "-1"}},
        // Division by zero: the operands are still on the stack as the error found them.
        Recording{"4/0", {}, {"", "{/}", "/", "| / в Полиз"}, {"{4}", "4 {0}", "4 0"}},
        // The + lacks its right operand: the error row shows the one value there was.
        Recording{"a+", {{"a", 7}}, {"", "{+}", "| + в Полиз"}, {"{7}", "7"}},
        // A surplus operand is found at the end, with both values still standing.
        Recording{"a b", {{"a", 1}, {"b", 2}}, {"", ""}, {"{1}", "1 {2}", "1 2"}},
        // Nothing to translate; the evaluation fails on an empty stack.
        Recording{"", {}, {}, {""}},
        // Values as FloatToStr writes them.
        Recording{"1/3*a", {{"a", -0.5F}},
                  {"", "{/}", "/", "| / в Полиз", "{*}", "*", "| * в Полиз"},
                  {"{1}", "1 {3}", "{0.333333343267441} | 3 1 в операцию /", "0.333333343267441 {-0.5}",
                   "{-0.16666667163372} | -0.5 0.333333343267441 в операцию *"}}));

TEST(StackChangeRange, AStepPastTheRowsIsAnEmptyChange)
{
    TArith arith;
    TCommands commands(arith);
    commands.Build("a+b");
    commands.Evaluate();
    const std::size_t pastTranslation = commands.Recorder.Translation.size();
    const std::size_t pastEvaluation = commands.Recorder.Evaluation.size();
    EXPECT_EQ(TranslationStackChange(commands.Recorder.Translation, pastTranslation), TStackChange{});
    EXPECT_EQ(EvaluationStackChange(commands.Recorder.Evaluation, pastEvaluation), TStackChange{});
    EXPECT_EQ(TranslationStackChange({}, 0), TStackChange{});
    EXPECT_EQ(EvaluationStackChange({}, 0), TStackChange{});
}

} // namespace
