/*
 * Checks the Russian text that Spoken makes from a calculation: the POLIZ, the operand values and
 * the current step. Each test lets TCommands build the expression into a TArith and then compares
 * the text. The step test also evaluates, and passes the recorded report through a TStepView.
 */
#include "Spoken.h"

#include "Commands.h"
#include "StepTexts.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(Spoken, PolizEntriesStandApart)
{
    // The last row fixes ^ as left-associative: a^b^c is read as (a^b)^c, giving a b ^ c ^.
    const struct {
        const char *expression;
        const char *spoken;
    } cases[] = {
        {"a+b*2", "Полиз: a b 2 * +"},
        {"(alpha-10)^x", "Полиз: alpha 10 - x ^"},
        {"a^b^c", "Полиз: a b ^ c ^"},
    };
    for (const auto &c : cases) {
        TArith arith;
        TCommands commands(arith, false);
        commands.Build(c.expression);
        EXPECT_EQ(Spoken::Poliz(arith), c.spoken) << c.expression;
    }
}

TEST(Spoken, ValuesAsTheTableHoldsThem)
{
    TArith arith;
    TCommands commands(arith, false);
    commands.Build("a+b*2");
    commands.SetValueText("a", "3");
    commands.SetValueText("b", "4");
    EXPECT_EQ(Spoken::Values(arith, {"a", "b"}), "a = 3, b = 4");
    // A number keeps its own value; a name not in the table is not said.
    EXPECT_EQ(Spoken::Values(arith, {"2", "zz", "b"}), "2 = 2, b = 4");
    EXPECT_EQ(Spoken::Values(arith, {}), "Значения не заданы");
    commands.SetValueText("a", "-1.5");
    EXPECT_EQ(Spoken::Values(arith, {"a"}), "a = " + FloatToStr(-1.5f)) << "as the grid would show it";
}

TEST(Spoken, AStepIsSaidWithItsPlaceAndRule)
{
    TArith arith;
    TCommands commands(arith);
    commands.Build("a+b*2");
    commands.SetValueText("a", "3");
    commands.SetValueText("b", "4");
    commands.Evaluate();
    TStepView view;
    view.SetEntry(commands.Report());
    // Select counts from 0 and the spoken text from 1, so index 1 is said as step 2 and index 4 as
    // step 5.
    view.Select(TPracticePhase::Translation, 1);
    view.Select(TPracticePhase::Evaluation, 4);
    const std::string translation = Spoken::Step(view);
    // rfind with position 0 can match only at the very start, which makes this a prefix check.
    EXPECT_EQ(translation.rfind("Шаг 2 из ", 0), 0u) << translation;
    EXPECT_NE(translation.find(TranslationRule(view.Entry().Translation[1])), std::string::npos) << translation;
    // Each phase keeps its own selected step, and the tab decides which of them is spoken.
    view.SetTab(TStepTab::Evaluation);
    const std::string evaluation = Spoken::Step(view);
    EXPECT_EQ(evaluation.rfind("Шаг 5 из 5", 0), 0u) << evaluation;
    // The fifth and last evaluation step is the addition: 3 + 4 * 2 = 11.
    EXPECT_NE(evaluation.find("11"), std::string::npos) << evaluation;
    // No step shown: the bar's label alone.
    view.Select(TPracticePhase::Evaluation, -1);
    EXPECT_EQ(Spoken::Step(view), view.Bar().Label);
}

} // namespace
