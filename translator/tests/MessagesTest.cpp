#include "Elide.h"
#include "Messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct QuotesCase {
    const char *why;
    std::string text;
    std::string shown;
};

void PrintTo(const QuotesCase &c, std::ostream *os) { *os << c.why; }

class StatusQuotes : public testing::TestWithParam<QuotesCase> {};

TEST_P(StatusQuotes, CutsEachQuoteAndKeepsTheRest)
{
    const QuotesCase &c = GetParam();
    EXPECT_EQ(Messages::ElidedQuotes(c.text), c.shown) << c.why;
}

const std::string Long(1000, 'n');
std::string ManyQuotes()
{
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "«";
    return many;
}
const std::string Many = ManyQuotes();
const std::string Cut = std::string(200, 'n') + "…(ещё 800 символов)";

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

} // namespace
