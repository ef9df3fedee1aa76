/*
 * Pins down two kinds of text shown to the user. The first suite passes messages through the
 * function that shortens long quotes and checks that the words around the quotes survive. The
 * second fills a translation row by hand, with no expression built, and checks the action and the
 * rule worded from it, so a case depends on the row's kind, token, moved entry and two priorities
 * and on nothing else. Texts are compared whole, so a changed wording has to be changed here too.
 */
#include "Elide.h"
#include "Messages.h"
#include "StepTexts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct QuotesCase {
    const char *why;
    std::string text;
    // Some cases spell the result out, others compute it with Elided or NotInTable; the latter
    // follow a change in those functions instead of catching it.
    std::string shown;
};

void PrintTo(const QuotesCase &c, std::ostream *os) { *os << c.why; }

class StatusQuotes : public testing::TestWithParam<QuotesCase> {};

TEST_P(StatusQuotes, CutsEachQuoteAndKeepsTheRest)
{
    const QuotesCase &c = GetParam();
    EXPECT_EQ(Messages::ElidedQuotes(c.text), c.shown) << c.why;
}

// The length is tied to Cut below: 200 letters kept and 800 counted as left out make up these
// 1000.
const std::string Long(1000, 'n');
// Opening quotes with no closing one among them. They are appended one at a time because the sign
// takes more than one char in UTF-8, and the fill constructor of std::string repeats a single
// char.
std::string ManyQuotes()
{
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "«";
    return many;
}
const std::string Many = ManyQuotes();
const std::string Cut = std::string(200, 'n') + "…(ещё 800 символов)";

// The cases fix where a quote ends. In "…» и «…" the first closing sign ends its quote, so both
// names are cut apart; in "…»x» есть" the sign before x belongs to the name, and the two pieces
// are cut as one. With thousands of opening signs the text is cut as a whole, to the larger limit
// of 4 * QuoteLimit.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusQuotes,
    testing::Values(
        QuotesCase{"no quote", "Полиз пуст.", "Полиз пуст."},
        QuotesCase{"short quotes stay", Messages::NotInTable("ab"), Messages::NotInTable("ab")},
        QuotesCase{"a long name cut, the rest of the message kept", Messages::NotInTable(Long),
                   "операнд «" + Cut + "» не найден в таблице, нажмите «Создать Полиз»"},
        QuotesCase{"two long quotes, each cut", "«" + Long + "» и «" + Long + "»", "«" + Cut + "» и «" + Cut + "»"},
        QuotesCase{"a name holding » is one quote", "«" + Long + "»x» есть", "«" + Elided(Long + "»x") + "» есть"},
        QuotesCase{"an unclosed quote runs to the end", "введено «" + Long, "введено «" + Cut},
        QuotesCase{"an empty quote", "«» и «a»", "«» и «a»"},
        QuotesCase{"a text of many « is cut whole", "x" + Many, Elided("x" + Many, 4 * QuoteLimit)}));

// ---- the texts of each rule of the translation ----------------------------------------------

struct RuleCase {
    const char *why;
    TBuildAction kind;
    // The moved entry is the stack entry the rule speaks of. In a push it is the top that stays
    // where it is, and empty there means an empty stack; for a stray bracket it is the bracket
    // itself.
    const char *token, *moved;
    // The first belongs to the entry on the stack, the second to the token; an opening bracket on
    // the stack counts as -1. Cases whose texts compare no priorities and concern no push leave
    // both at 0.
    int stackPriority, priority;
    const char *action, *rule;
};

void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.why; }

class RuleTexts : public testing::TestWithParam<RuleCase> {};

// Every sign in «», the top of the stack called so, priorities named.
TEST_P(RuleTexts, SayTheRuleWithEverySignQuoted)
{
    const RuleCase &c = GetParam();
    TTranslationRow row;
    row.Kind = c.kind;
    row.TokenText = std::string_view(c.token);
    row.Moved = std::string_view(c.moved);
    row.StackPriority = c.stackPriority;
    row.Priority = c.priority;
    EXPECT_EQ(TranslationAction(row), c.action);
    EXPECT_EQ(TranslationRule(row), c.rule);
}

using K = TBuildAction;
// The comparison is traced at its three outcomes: 1 under 2 pushes, 2 over 1 pops, and 1 against 1
// pops too, with an added sentence on left associativity. Only ^ against ^ adds the remark on how
// mathematics reads 2^3^2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleTexts,
    testing::Values(
        RuleCase{"an operand", K::Operand, "a", "", 0, 0, "операнд → в Полиз", "операнд сразу идёт в Полиз"},
        RuleCase{"an opening bracket", K::OpenBracket, "(", "", 0, 0, "«(» → в стек", "«(» всегда идёт в стек"},
        RuleCase{"a push on the empty stack", K::PushOperation, "-", "", 0, 1, "операция «-» → в стек",
                 "стек пуст: «-» в стек"},
        RuleCase{"a push on a bracket", K::PushOperation, "+", "(", -1, 1, "операция «+» → в стек",
                 "на вершине стека «(»: «+» в стек"},
        RuleCase{"a push on a lower priority", K::PushOperation, "*", "+", 1, 2, "операция «*» → в стек",
                 "на вершине стека «+» (приоритет 1) ниже «*» (приоритет 2): «*» в стек"},
        RuleCase{"a pop of a higher priority", K::PopOperation, "-", "*", 2, 1, "«*» из стека → в Полиз",
                 "на вершине стека «*» (приоритет 2) не ниже «-» (приоритет 1): «*» в Полиз"},
        RuleCase{"a pop of an equal priority: left-associative", K::PopOperation, "-", "+", 1, 1,
                 "«+» из стека → в Полиз",
                 "на вершине стека «+» (приоритет 1) не ниже «-» (приоритет 1): приоритеты равны, а операции "
                 "левоассоциативны — первой выполняется левая, «+»; «+» в Полиз"},
        RuleCase{"^ after ^: what mathematics reads otherwise", K::PopOperation, "^", "^", 3, 3,
                 "«^» из стека → в Полиз",
                 "на вершине стека «^» (приоритет 3) не ниже «^» (приоритет 3): приоритеты равны, а операции "
                 "левоассоциативны — первой выполняется левая, «^»; в математике «2^3^2» обычно значит "
                 "«2^(3^2)», здесь это пишут со скобками; «^» в Полиз"},
        RuleCase{"a closing bracket pops an operation", K::PopToBracket, ")", "-", 0, 0,
                 "«)»: из стека в Полиз до «(»", "на вершине стека «-», а не «(»: «-» в Полиз"},
        RuleCase{"a closing bracket meets its pair", K::DropBracket, ")", "(", 0, 0, "«)»: скобка «(» снята со стека",
                 "на вершине стека «(»: пара скобок закрыта"},
        RuleCase{"a stray closing bracket", K::StrayBracket, ")", ")", 0, 0, "непарная «)» → в Полиз",
                 "стек пуст, «(» в нём нет: «)» в Полиз"},
        RuleCase{"the end pops an operation", K::Drain, "", "/", 0, 0, "конец: «/» из стека → в Полиз",
                 "конец выражения: стек уходит в Полиз с вершины"},
        RuleCase{"the end meets an unmatched bracket", K::Drain, "", "(", 0, 0, "конец: непарная «(» → в Полиз",
                 "конец выражения: непарная «(» тоже уходит в Полиз"}));

} // namespace
