#include "Spoken.h"

#include "Commands.h"

#include <gtest/gtest.h>

namespace {

TEST(Spoken, PolizEntriesStandApart)
{
    const struct {
        const char *expression;
        const char *spoken;
    } cases[] = {
        {"a+b*2", "Полиз: a b 2 * +"},
        {"(alpha-10)^x", "Полиз: alpha 10 - x ^"},
        {"a+", "Полиз:"}, // refused: nothing built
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
    EXPECT_EQ(Spoken::Values(arith, {"a"}).substr(0, 8), "a = -1") << "the locale's separator follows";
}

} // namespace
