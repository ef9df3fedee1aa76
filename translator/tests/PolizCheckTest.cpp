#include "PolizCheck.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Entries(const std::string &spaced)
{
    std::vector<std::string> entries;
    std::istringstream in(spaced);
    for (std::string entry; std::getline(in, entry, ' ');)
        if (!entry.empty())
            entries.push_back(entry);
    return entries;
}

struct CheckCase {
    const char *typed;
    const char *expected;  // the tool's POLIZ, entries separated by blanks
    const char *read;      // the typed entries as they must be read, blank-separated
    TPolizVerdict verdict;
    int entry;
    const char *message;
};

void PrintTo(const CheckCase &c, std::ostream *os) { *os << '"' << c.typed << "\" against \"" << c.expected << '"'; }

class CheckPolizCases : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckPolizCases, VerdictAndFirstDifference)
{
    const auto &c = GetParam();
    const TPolizCheck check = CheckPoliz(c.typed, Entries(c.expected));
    EXPECT_EQ(check.Entries, Entries(c.read));
    EXPECT_EQ(check.Verdict, c.verdict);
    EXPECT_EQ(check.Entry, c.entry);
    EXPECT_EQ(check.Message, c.message);
}

using V = TPolizVerdict;

INSTANTIATE_TEST_SUITE_P(Cases, CheckPolizCases, testing::Values(
    CheckCase{"ab2*+", "a b 2 * +", "a b 2 * +", V::Correct, -1, "Верно"},  // written together, as Edit3 shows it
    CheckCase{"a b 2 * +", "a b 2 * +", "a b 2 * +", V::Correct, -1, "Верно"},
    CheckCase{"  a  b 2*+ ", "a b 2 * +", "a b 2 * +", V::Correct, -1, "Верно"},  // mixed, blanks around
    CheckCase{"ab+2*", "a b 2 * +", "a b + 2 *", V::Differs, 2, "Элемент 3: введено «+», а здесь другой элемент"},
    CheckCase{"ba2*+", "a b 2 * +", "b a 2 * +", V::Differs, 0, "Элемент 1: введено «b», а здесь другой элемент"},
    // Together, the same bytes read as the names the tool has at each place.
    CheckCase{"x10+", "x 10 +", "x 10 +", V::Correct, -1, "Верно"},
    CheckCase{"x10+", "x1 0 +", "x1 0 +", V::Correct, -1, "Верно"},
    CheckCase{"x 10 +", "x1 0 +", "x 10 +", V::Differs, 0, "Элемент 1: введено «x», а здесь другой элемент"},
    // An unknown name ends where a known entry starts.
    CheckCase{"x\ty+", "x\ty +", "x\ty +", V::Correct, -1, "Верно"},  // a pasted tab stays inside its entry
    CheckCase{"ab2*+", "a c 2 * +", "a b 2 * +", V::Differs, 1, "Элемент 2: введено «b», а здесь другой элемент"},
    CheckCase{"aq7*+", "a b 2 * +", "a q7 * +", V::Differs, 1, "Элемент 2: введено «q7», а здесь другой элемент"},
    CheckCase{"ab2*", "a b 2 * +", "a b 2 *", V::TooShort, 4,
              "Элемент 5: введённые элементы кончились, а Полиз ещё нет"},
    CheckCase{"ab2*+-", "a b 2 * +", "a b 2 * + -", V::TooLong, 5,
              "Элемент 6: введено «-», а Полиз уже закончился"},
    CheckCase{"длинаш+", "длина ш +", "длина ш +", V::Correct, -1, "Верно"},
    CheckCase{"длина ш *", "длина ш +", "длина ш *", V::Differs, 2, "Элемент 3: введено «*», а здесь другой элемент"},
    CheckCase{"a)", "a )", "a )", V::Correct, -1, "Верно"},  // a stray bracket stays an entry
    CheckCase{"(ab+", "a b +", "( a b +", V::Differs, 0, "Элемент 1: введено «(», а здесь другой элемент"},
    CheckCase{"", "a b +", "", V::Empty, -1,
              "Введите свой Полиз: элементы через пробел (a b 2 * +) или слитно (ab2*+)"},
    CheckCase{"   ", "a b +", "", V::Empty, -1,
              "Введите свой Полиз: элементы через пробел (a b 2 * +) или слитно (ab2*+)"},
    CheckCase{"ab+", "", "", V::NothingBuilt, -1,
              "Полиз ещё не построен: введите выражение и нажмите «Создать Полиз»"},
    // Commas are no separators: a list with them is told so, unless the names hold commas.
    CheckCase{"a,b,+", "a b +", "a , b , +", V::Differs, 1,
              "Элемент 2: введено «,», а здесь другой элемент (элементы разделяйте пробелами, а не запятыми)"},
    CheckCase{"3,5 b", "3,5 b +", "3,5 b", V::TooShort, 2, "Элемент 3: введённые элементы кончились, а Полиз ещё нет"}));

// The expected entry is the answer's, given only when asked for.
TEST(CheckPoliz, TheAnswerIsApart)
{
    const TPolizCheck differs = CheckPoliz("ab+2*", Entries("a b 2 * +"));
    EXPECT_EQ(differs.Message.find("«2»"), std::string::npos);
    EXPECT_EQ(differs.Answer, "ожидалось «2»");
    EXPECT_EQ(CheckPoliz("ab2*", Entries("a b 2 * +")).Answer, "ожидалось «+»");
    EXPECT_EQ(CheckPoliz("ab2*+", Entries("a b 2 * +")).Answer, "");
}

} // namespace
