// The worksheet's answers as a student gives them.
#include "Worksheet.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs a hand-built exercise through SolveExercise, so the tests below read a finished item; both
// values are moved on, not copied.
TWorksheetItem Solved(std::string expression, std::vector<TExerciseValue> values)
{
    TExercise x;
    x.Expression = std::move(expression);
    x.Values = std::move(values);
    return SolveExercise(std::move(x));
}

struct RoundCase {
    const char *why;
    float value;
    const char *shown;
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// RoundCase; a failing case is then named by its reason.
void PrintTo(const RoundCase &c, std::ostream *os) { *os << c.why; }

class StudentValues : public testing::TestWithParam<RoundCase> {};

TEST_P(StudentValues, FourSignificantDigitsHalfUp)
{
    EXPECT_EQ(StudentValue(GetParam().value), GetParam().shown);
}

// 1.0625 is exact in binary and so a true tie at four digits: rounding to even would give 1.062.
// Trailing zeros go, which turns 0.99996, rounded to 1.000, into 1.
INSTANTIATE_TEST_SUITE_P(Cases, StudentValues, testing::Values(
    RoundCase{"8/5: the single's own 1.60000002384186 is not what a student writes", 8.0f / 5, "1.6"},
    RoundCase{"a third", 1.0f / 3, "0.3333"},
    RoundCase{"negative", -5.99f, "-5.99"},
    RoundCase{"a quarter stays exact", 7.25f, "7.25"},
    RoundCase{"half up, not to even: 1.0625", 1.0625f, "1.063"},
    RoundCase{"a carry through the nines", 9.99999f, "10"},
    RoundCase{"a carry that adds a digit", 0.99996f, "1"},
    RoundCase{"small: significant digits, not places", 1.0f / 700, "0.001429"},
    RoundCase{"the whole part is never rounded away", 19683.0f, "19683"},
    RoundCase{"nor a fraction past it", -7749.875f, "-7750"},
    RoundCase{"a large fraction keeps its whole part", 123456.7f, "123457"},
    RoundCase{"zero", 0.0f, "0"},
    RoundCase{"negative zero is zero", -0.0f, "0"},
    RoundCase{"one", 1.0f, "1"}));

TEST(StudentValues, BeyondFixedNotationAsTheWindowWritesIt)
{
    for (const float value : {3.4e38f, 1e-20f, -2.5e17f})
        EXPECT_EQ(StudentValue(value), FloatToStr(value));
}

TEST(StudentValues, TheLocalesSeparator)
{
    // A null result leaves the locale as it was, so the skip has nothing to undo.
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no ru_RU.UTF-8 locale here";
    EXPECT_EQ(StudentValue(8.0f / 5), "1,6");
    // The locale is process-wide and would leak into later tests. The check above is an EXPECT,
    // which does not return on failure, so this line still runs.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(StudentValue(8.0f / 5), "1.6");
}

// The note says what single precision holds, only where the two differ.
TEST(WorksheetAnswers, TheSingleAsANoteWhereItDiffers)
{
    const TWorksheetItem fifth = Solved("a/b", {{"a", "8"}, {"b", "5"}});
    const TWorksheetAnswer a = AnswerOf(fifth);
    EXPECT_TRUE(a.Evaluated);
    EXPECT_EQ(a.Value, "1.6");
    EXPECT_EQ(a.Single, FloatToStr(8.0f / 5));

    // 2.5, -3 and -7.5 are all exact in binary, so the single equals the answer and the note stays
    // empty.
    const TWorksheetAnswer exact = AnswerOf(Solved("a*b", {{"a", "2.5"}, {"b", "-3"}}));
    EXPECT_EQ(exact.Value, "-7.5");
    EXPECT_EQ(exact.Single, "");

    // When evaluation fails, Value carries the message instead of a number; only a part of it is
    // matched, which leaves the remaining wording free.
    const TWorksheetAnswer stray = AnswerOf(Solved("(a+1", {{"a", "1"}}));
    EXPECT_FALSE(stray.Evaluated);
    EXPECT_NE(stray.Value.find("непарная скобка"), std::string::npos) << stray.Value;
    EXPECT_EQ(stray.Single, "");
}

} // namespace
