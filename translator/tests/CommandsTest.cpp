/*
 * Drives TCommands, which wraps a TArith, through building, setting values, evaluating, resetting
 * and reporting. The tests read both the returned outcomes and the TArith behind them. State
 * carries over between commands: the operand table grows with each build until Reset, while a
 * report keeps the values its evaluation read even if the table has changed since. Tests of such
 * sequences therefore depend on the exact order of their calls.
 */
#include "Commands.h"

#include "Exception.h"
#include "Messages.h"
#include "Report.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The variables' names as texts, for a failure that reads them.
Names Texts(const std::vector<AnsiString> &names) { return Names(names.begin(), names.end()); }

using Operands = std::vector<std::pair<AnsiString, float>>;

// GoogleTest creates a new fixture object for each test, so each one starts with an empty operand
// table and no error from another.
class Commands : public testing::Test {
protected:
    TArith arith;
    // Has to stay below arith, with which it is constructed: members are initialised in order of
    // declaration and destroyed in reverse.
    TCommands commands{arith};
};

// ---- «Создать Полиз» -----------------------------------------------------------

struct BuildCase {
    const char *why;
    std::vector<const char *> expressions; // built one after another
    bool built;                            // the last one
    Names variables;                       // after the last one
    // The entries are joined without a separator, so 2.5 followed by 10000 reads 2.510000.
    const char *poliz;
};

void PrintTo(const BuildCase &c, std::ostream *os) { *os << c.why; }

// WithParamInterface supplies the parameter alone; TestWithParam would bring in a second
// testing::Test base beside the one from Commands.
class Builds : public Commands, public testing::WithParamInterface<BuildCase> {};

// Each build overwrites outcome and the POLIZ, so the checks see only the last expression, but the
// variables listed are those of the whole table, earlier expressions included.
TEST_P(Builds, ListTheVariablesInTableOrder)
{
    const BuildCase &c = GetParam();
    TBuildOutcome outcome;
    for (const char *expression : c.expressions)
        outcome = commands.Build(expression);
    EXPECT_EQ(outcome.Built, c.built) << arith.Error;
    EXPECT_EQ(Texts(outcome.Variables.Names()), c.variables);
    std::string poliz;
    for (int i = 0; i < arith.PolizCount; ++i)
        poliz += arith.Poliz[i];
    EXPECT_EQ(poliz, c.poliz);
}

std::string Sum(const char *prefix, int count)
{
    std::string s;
    for (int i = 1; i <= count; ++i)
        s += (s.empty() ? "" : "+") + std::string(prefix) + std::to_string(i);
    return s;
}

// One token over the limit of 50. These strings must outlive the cases below, because a BuildCase
// keeps only the pointer from c_str(); at namespace scope they last for the whole run.
const std::string Tokens51 = Sum("a", 26);   // 51 tokens
const std::string Variables10 = Sum("v", 10); // 10 variables, 19 POLIZ entries
const std::string Others10 = Sum("w", 10);

// Variables appear in the order in which they first entered the table: after (a+b)*c, building c/3
// still lists a, b and c. An empty expression counts as built, with no entries, whereas a refused
// one reports false. Both leave the names already held in place.
INSTANTIATE_TEST_SUITE_P(Cases, Builds, testing::Values(
    BuildCase{"numbers are not listed", {"a+b*2"}, true, {"a", "b"}, "ab2*+"},
    BuildCase{"the table accumulates", {"(a+b)*c", "c/3"}, true, {"a", "b", "c"}, "c3/"},
    BuildCase{"not numbers in this sense", {"2.5+10000+007+9999"}, true, {"2.5", "10000", "007"},
              "2.510000+007+9999+"},
    BuildCase{"an empty expression", {"a", ""}, true, {"a"}, ""},
    BuildCase{"too many tokens: refused", {"x", Tokens51.c_str()}, false, {"x"}, ""},
    BuildCase{"too many variables: refused, the table kept", {Others10.c_str(), Variables10.c_str()}, false,
              {"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "w10"}, ""}));

// Meets both limits in turn. A refusal for length is lifted by building a shorter expression. A
// refusal for operands needs Reset: the table then holds a and ten w names, 11 variables, and ten
// v names would make 21.
TEST_F(Commands, ARefusalSaysWhyAndTheNextBuildStartsClean)
{
    EXPECT_FALSE(commands.Build(Tokens51).Built);
    EXPECT_EQ(arith.Error, Messages::TooManyTokens);
    EXPECT_TRUE(commands.Build("a").Built);
    EXPECT_EQ(arith.Error, "");

    commands.Build(Others10);
    EXPECT_FALSE(commands.Build(Variables10).Built);
    EXPECT_EQ(arith.Error, Messages::TooManyOperands);
    commands.Reset();
    EXPECT_TRUE(commands.Build(Variables10).Built);
    EXPECT_EQ(arith.PolizCount, 19);
}

// The core names no button: the way out of a full table is the front end's,
// added to the reason; a refusal for length takes none.
TEST_F(Commands, AFullTableIsRefusedWithTheFrontEndsWayOut)
{
    const std::string full = "Слишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных.";
    commands.Build(Others10);
    EXPECT_FALSE(commands.Build(Variables10).Built);
    // Without advice the reason stands alone, with no trailing space; a single space appears only
    // when advice follows it.
    EXPECT_EQ(arith.Error, full);

    commands.TableFullAdvice = "Нажмите «Обнулить Таблицу».";
    // The advice is applied when a refusal is worded, so the build is repeated to get the longer
    // text.
    EXPECT_FALSE(commands.Build(Variables10).Built);
    EXPECT_EQ(arith.Error, full + " Нажмите «Обнулить Таблицу».");
    EXPECT_FALSE(commands.Build(Tokens51).Built);
    EXPECT_EQ(arith.Error, "Выражение слишком длинное: не более 50 лексем.");
}

// ---- «Изменить Таблицу» ----------------------------------------------------------

struct ValueCase {
    const char *name;
    const char *text;
    TValueOutcome outcome;
    const char *evaluated; // a+2 afterwards
};

void PrintTo(const ValueCase &c, std::ostream *os) { *os << '"' << c.name << "\" = \"" << c.text << '"'; }

class Values : public Commands, public testing::WithParamInterface<ValueCase> {};

// Evaluating a+2 afterwards shows whether a value arrived: with a given 3 the result is 5, and if
// nothing was changed a still holds its default.
TEST_P(Values, GoToVariablesOnly)
{
    const ValueCase &c = GetParam();
    commands.Build("a+2");
    EXPECT_EQ(commands.SetValueText(c.name, c.text), c.outcome);
    ASSERT_TRUE(commands.Evaluate()) << arith.Error;
    EXPECT_EQ(FloatToStr(arith.Result), c.evaluated);
}

// The name is judged before the text is read, so junk for 2 or zz gives an outcome, while for a
// variable it would throw. A comma works as the decimal separator: 2,5 is read as 2.5, and 2.5+2
// gives 4.5.
INSTANTIATE_TEST_SUITE_P(Cases, Values, testing::Values(
    ValueCase{"a", "3", TValueOutcome::Given, "5"},
    ValueCase{"a", "2,5", TValueOutcome::Given, "4.5"},
    ValueCase{"2", "5", TValueOutcome::Literal, "1"},       // a number keeps its value: -1 + 2
    ValueCase{"2", "junk", TValueOutcome::Literal, "1"},    // and its text is never read
    ValueCase{"zz", "junk", TValueOutcome::NotInTable, "1"},
    ValueCase{"", "7", TValueOutcome::NotInTable, "1"},
    ValueCase{"a ", "7", TValueOutcome::NotInTable, "1"})); // names compare exactly

// Two ways to be unreadable: abc is no number, and 1e39 lies beyond the largest float, about
// 3.4e38. In both cases a keeps its -1. SetValue takes a float, so it has no text to reject.
TEST_F(Commands, AnUnreadableValueThrowsAndChangesNothing)
{
    commands.Build("a");
    EXPECT_THROW(commands.SetValueText("a", "abc"), Exception);
    EXPECT_THROW(commands.SetValueText("a", "1e39"), Exception);
    ASSERT_TRUE(commands.Evaluate());
    EXPECT_EQ(arith.Result, -1);
    EXPECT_EQ(commands.SetValue("a", 4), TValueOutcome::Given);
    ASSERT_TRUE(commands.Evaluate());
    EXPECT_EQ(arith.Result, 4);
}

// ---- «Обнулить Таблицу» and «ВЫЧИСЛИТЬ!!!» ---------------------------------------

TEST_F(Commands, ResetForgetsTheOperandsAndTheirValues)
{
    commands.Build("a+b");
    commands.SetValue("a", 5);
    commands.Reset();
    EXPECT_EQ(arith.OperandTable.GetCount(), 0);
    EXPECT_EQ(arith.PolizCount, 3); // the POLIZ stays
    // The kept POLIZ is a b +, and its operands are looked up by name during evaluation, so a, the
    // first one needed, is the one reported.
    EXPECT_FALSE(commands.Evaluate());
    EXPECT_EQ(arith.Error, Messages::EvaluationError(Messages::NotInTable("a")));
    // The new table follows the order of the new expression, b before a. Both start at -1 again,
    // so the 5 given before the reset is gone and the sum is -2.
    EXPECT_EQ(Texts(commands.Build("b+a").Variables.Names()), (Names{"b", "a"}));
    ASSERT_TRUE(commands.Evaluate());
    EXPECT_EQ(arith.Result, -2);
}

// Takes one translator through four statuses: Built after a build, Value after an evaluation,
// Refused after a build that is turned down, and Failed after evaluating what that left.
TEST_F(Commands, TheReportFollowsTheCommands)
{
    commands.Build("a+b*2");
    EXPECT_FALSE(commands.Evaluated());
    EXPECT_EQ(commands.Report().Status, TReportStatus::Built);
    commands.Evaluate();
    EXPECT_TRUE(commands.Evaluated());
    // Report leaves the translator as it was, so it has to come before TakeReport, which moves the
    // texts out and would leave nothing to compare with.
    const TReportEntry shown = commands.Report();
    EXPECT_EQ(shown.Status, TReportStatus::Value);
    const TReportEntry taken = commands.TakeReport();
    EXPECT_EQ(taken.Translation, shown.Translation);
    EXPECT_EQ(taken.Evaluation, shown.Evaluation);
    EXPECT_EQ(taken.Operands, shown.Operands);
    // The texts moved, not copied: the same in the entry, none left behind.
    EXPECT_EQ(taken.Expression, shown.Expression);
    EXPECT_EQ(PolizText(taken), PolizText(shown));
    // The loop below indexes both vectors by one counter, so unequal sizes have to stop the test
    // first.
    ASSERT_EQ(taken.Tokens.size(), shown.Tokens.size());
    for (std::size_t i = 0; i < taken.Tokens.size(); ++i) {
        EXPECT_EQ(taken.Tokens[i].Text, shown.Tokens[i].Text);
        EXPECT_EQ(taken.Tokens[i].Offset, shown.Tokens[i].Offset);
    }
    for (std::size_t i = 0; i < taken.Poliz.size(); ++i)
        EXPECT_EQ(taken.Poliz[i].Token, shown.Poliz[i].Token);
    // Compares in one go whatever the JSON format writes, beyond the fields picked out above.
    EXPECT_EQ(Report(TReportFormat::Json, taken), Report(TReportFormat::Json, shown));
    EXPECT_TRUE(arith.Expression.empty());
    EXPECT_EQ(arith.TokenCount, 0);
    EXPECT_EQ(arith.PolizCount, 0);
    commands.Build(Tokens51);
    EXPECT_EQ(commands.Report().Status, TReportStatus::Refused);
    // The refused build left an empty POLIZ, so this evaluation fails as for an empty expression,
    // and its error takes the place of the refusal.
    commands.Evaluate();
    EXPECT_EQ(commands.Report().Status, TReportStatus::Failed);
    EXPECT_EQ(commands.Report().Error, Messages::EvaluationError(Messages::EmptyExpression));
}

// ---- the evaluation keeps the values it read ---------------------------------------

TEST_F(Commands, AReportShowsTheValuesTheEvaluationRead)
{
    commands.Build("a+b*2");
    commands.SetValue("a", 3);
    commands.SetValue("b", 4);
    commands.Evaluate();
    // What the evaluation read for 3 + 4*2 = 11, in table order. Reports have to go on showing
    // these values until the next build, whatever happens to the table.
    const Operands read = {{"a", 3}, {"b", 4}, {"2", 2}};
    EXPECT_EQ(commands.Report().OperandsSince, TOperandsSince::Same);

    commands.SetValue("a", 5); // «Изменить Таблицу» without «ВЫЧИСЛИТЬ!!!»
    TReportEntry e = commands.Report();
    EXPECT_EQ(e.Value, 11);
    EXPECT_EQ(e.Operands, read);
    EXPECT_EQ(e.OperandsSince, TOperandsSince::Changed);
    {
        // Taking the report sees the same, though it moves the steps out first.
        TArith other;
        // A separate translator, because TakeReport empties its source and the steps below still
        // need the first one.
        TCommands taking(other);
        taking.Build("a+b*2");
        taking.SetValue("a", 3);
        taking.Evaluate();
        taking.SetValue("a", 5);
        EXPECT_EQ(taking.TakeReport().OperandsSince, TOperandsSince::Changed);
    }

    // What counts is the value, not the act of setting it: with a at 3 again the table agrees with
    // the evaluation, and the report is current.
    commands.SetValue("a", 3); // back as it was read
    EXPECT_EQ(commands.Report().OperandsSince, TOperandsSince::Same);

    commands.Reset();
    e = commands.Report();
    EXPECT_EQ(e.Operands, read);
    EXPECT_EQ(e.OperandsSince, TOperandsSince::Removed);

    commands.Build("a+b*2"); // a new build has no evaluation to keep
    e = commands.Report();
    // With no evaluation behind it, the report shows the table itself: the reset dropped 3 and 4,
    // so a and b are back at -1, and the number holds its own value.
    EXPECT_EQ(e.OperandsSince, TOperandsSince::Same);
    EXPECT_EQ(e.Operands, (Operands{{"a", -1}, {"b", -1}, {"2", 2}}));
}

// Only what the evaluation read counts: an operand of an earlier expression
// may change without making the evaluation shown out of date.
struct ChangeCase {
    const char *why;
    std::vector<const char *> expressions; // built one after another; the last evaluated
    const char *changed;                   // given 5 afterwards; nullptr: «Обнулить Таблицу»
    TOperandsSince since;
};

void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.why; }

class Changes : public Commands, public testing::WithParamInterface<ChangeCase> {};

TEST_P(Changes, CountOnlyWhatTheEvaluationRead)
{
    const ChangeCase &c = GetParam();
    for (const char *expression : c.expressions)
        commands.Build(expression);
    // The outcome is ignored on purpose, since one of the cases evaluates a/0+q and fails.
    commands.Evaluate();
    // Confirms that the report was current before the change, so a different answer below can come
    // only from that change.
    ASSERT_EQ(commands.Report().OperandsSince, TOperandsSince::Same);
    if (c.changed)
        ASSERT_EQ(commands.SetValue(c.changed, 5), TValueOutcome::Given);
    else
        commands.Reset();
    EXPECT_EQ(commands.Report().OperandsSince, c.since);
}

// In a/0+q the fault comes after a and 0 were read and before q, so changing a still counts.
// Building q after a+q leaves a in the table but unread, so its change does not matter. An empty
// POLIZ reads nothing, which is why even emptying the table leaves Same.
INSTANTIATE_TEST_SUITE_P(Cases, Changes, testing::Values(
    ChangeCase{"an operand it read", {"a+q"}, "a", TOperandsSince::Changed},
    ChangeCase{"the table emptied under what it read", {"a+q"}, nullptr, TOperandsSince::Removed},
    ChangeCase{"an operand of an earlier expression", {"a+q", "q"}, "a", TOperandsSince::Same},
    ChangeCase{"a failed evaluation read up to its fault", {"a/0+q"}, "a", TOperandsSince::Changed},
    ChangeCase{"an empty POLIZ reads none", {"a", ""}, "a", TOperandsSince::Same},
    ChangeCase{"the table emptied after an empty POLIZ", {"a", ""}, nullptr, TOperandsSince::Same}));

} // namespace
