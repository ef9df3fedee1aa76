/*
 * Checks the exercises that MakeExercise produces from a level and a seed. For each seed in a
 * range, the exercise is built by the real translator, its tokens are counted and held against the
 * limits of its level, its listed values are set, and it is evaluated. Further tests require that
 * the same seed repeats the same exercise, pin a few expressions exactly, and check levels outside
 * 1 to 3.
 */
#include "Exercise.h"

#include "Commands.h"
#include "Messages.h"
#include "Operations.h"
#include "StepTexts.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t Seeds = 300; // seeds 1..Seeds are tried at each level

struct Shape {
    // Single brackets are counted, so one pair adds 2, and a ^ counts both as an operation and as
    // a caret.
    int operations = 0, carets = 0, brackets = 0;
    bool numberLike = false;
    bool oddOperand = false; // an operand that is neither a short name, nor a number, nor number-like
    int largestNumber = -1;  // of the number constants, -1 for none
};

// Counted on the tokens the translator itself splits.
Shape ShapeOf(TArith &arith)
{
    Shape s;
    for (int i = 0; i < arith.TokenCount; ++i) {
        const std::string_view t = arith.Tokens[i];
        if (IsOperation(t)) {
            ++s.operations;
            s.carets += t == "^";
        } else if (IsBracket(t)) {
            ++s.brackets;
        } else if (LooksLikeNumber(arith, t)) {
            s.numberLike = true;
        } else if (arith.IsNumber(t)) {
            // The conversion cannot overflow, because IsNumber accepts nothing above 9999.
            s.largestNumber = std::max(s.largestNumber, std::stoi(std::string(t)));
        } else {
            // Whatever no earlier branch accepted has to be a name of one or two characters, a
            // lower-case letter first and then a letter or digit; one exception marks the whole
            // exercise.
            const bool shortName = t.size() <= 2 && t[0] >= 'a' && t[0] <= 'z' &&
                                   std::all_of(t.begin(), t.end(), [](char c) {
                                       return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                                   });
            s.oddOperand = s.oddOperand || !shortName;
        }
    }
    return s;
}

struct LevelCase {
    int level;
    int minOperations, maxOperations;
    bool brackets;   // every exercise has them (level 3: only a stray one, now and then)
    int minCarets;
    bool numberLike; // every exercise has a name that looks like a number
    int largestNumber; // no constant is larger; at level 3 some are larger than SmallLiteral
};

void PrintTo(const LevelCase &c, std::ostream *os) { *os << "level " << c.level; }

class Levels : public testing::TestWithParam<LevelCase> {};

TEST_P(Levels, KeepTheirShapeAndBuildAndEvaluateWithTheValuesGiven)
{
    const LevelCase &c = GetParam();
    // Collected over all seeds, because a single exercise at level 3 need not have a stray bracket
    // or a large constant; only the whole run has to show both.
    int strays = 0;
    int largest = -1;
    for (std::uint64_t seed = 1; seed <= Seeds; ++seed) {
        const TExercise e = MakeExercise(c.level, seed);
        SCOPED_TRACE(e.Expression);
        EXPECT_EQ(e.Level, c.level);
        // A new translator for each seed, since the table keeps its operands between builds and
        // would soon refuse an exercise.
        TArith arith;
        TCommands commands(arith, false);
        ASSERT_TRUE(commands.Build(e.Expression).Built) << arith.Error;
        const Shape s = ShapeOf(arith);
        EXPECT_GE(s.operations, c.minOperations);
        EXPECT_LE(s.operations, c.maxOperations);
        EXPECT_GE(s.carets, c.minCarets);
        EXPECT_FALSE(s.oddOperand);
        EXPECT_EQ(s.numberLike, c.numberLike);
        EXPECT_LE(s.largestNumber, c.largestNumber);
        largest = std::max(largest, s.largestNumber);
        // Level 3 is left out, as it has carets and may hold a stray bracket, so neither check
        // would fit it.
        if (c.level < 3) {
            EXPECT_EQ(s.brackets > 0, c.brackets);
            EXPECT_EQ(s.carets, 0);
        }
        for (const TExerciseValue &v : e.Values) {
            // The text has to survive reading and writing unchanged; one with a needless trailing
            // zero would come back shorter and fail.
            EXPECT_EQ(FloatToStr(StrToFloat(v.Value)), v.Value) << "written as FloatToStr writes it";
            EXPECT_EQ(commands.SetValueText(v.Name, v.Value), TValueOutcome::Given) << v.Name;
        }
        // Together the two lists have to account for every variable in the table, so none can be
        // left at its default without being named in Unset.
        EXPECT_EQ(TVariables(&arith).Names().size(), e.Values.size() + e.Unset.size());
        EXPECT_EQ(e.Unset.size(), c.numberLike ? 1U : 0U) << "every variable has a value but the number-like name";
        for (const std::string &name : e.Unset)
            EXPECT_TRUE(LooksLikeNumber(arith, name)) << name;
        const bool evaluated = commands.Evaluate();
        // A stray bracket does not stop the build, which passes it into the POLIZ; only the
        // evaluation reports it.
        if (e.Stray) {
            ++strays;
            EXPECT_FALSE(evaluated);
            EXPECT_EQ(Messages::FaultOf(arith.Error), Messages::UnmatchedBracket);
        } else {
            EXPECT_TRUE(evaluated) << arith.Error;
        }
    }
    if (c.level == 3) {
        EXPECT_GT(strays, 0) << "some exercises stop on a stray bracket";
        EXPECT_GT(largest, SmallLiteral) << "level 3 has larger constants";
    } else {
        EXPECT_EQ(strays, 0);
    }
}

TEST_P(Levels, AreReproducibleFromTheSeedAndDifferBetweenSeeds)
{
    std::set<std::string> expressions;
    for (std::uint64_t seed = 1; seed <= Seeds; ++seed) {
        const TExercise a = MakeExercise(GetParam().level, seed), b = MakeExercise(GetParam().level, seed);
        EXPECT_EQ(a.Expression, b.Expression);
        ASSERT_EQ(a.Values.size(), b.Values.size());
        for (std::size_t i = 0; i < a.Values.size(); ++i) {
            EXPECT_EQ(a.Values[i].Name, b.Values[i].Name);
            EXPECT_EQ(a.Values[i].Value, b.Values[i].Value);
        }
        expressions.insert(a.Expression);
    }
    // Two seeds may happen to give the same expression, so it is enough that more than 270 of the
    // 300 differ.
    EXPECT_GT(expressions.size(), Seeds * 9 / 10);
}

// The fields go by position: level, fewest and most operations, brackets, fewest carets,
// number-like name, largest constant. The pinned 005+2^3^3^1/z fits the last row with five
// operations, three carets and the number-like 005.
INSTANTIATE_TEST_SUITE_P(Exercises, Levels,
                         testing::Values(LevelCase{1, 2, 2, false, 0, false, SmallLiteral},
                                         LevelCase{2, 3, 4, true, 0, false, SmallLiteral},
                                         LevelCase{3, 3, 5, false, 2, true, LargestLiteral}));

// The draws are pinned: a change of generator or of its mapping to choices,
// or a standard distribution slipping in, changes the worksheets users share.
struct PinnedCase {
    int level;
    std::uint64_t seed;
    const char *expression;
};

void PrintTo(const PinnedCase &c, std::ostream *os) { *os << "level " << c.level << " seed " << c.seed; }

class Pinned : public testing::TestWithParam<PinnedCase> {};

TEST_P(Pinned, SeedGivesTheSameExpressionEverywhere)
{
    EXPECT_EQ(MakeExercise(GetParam().level, GetParam().seed).Expression, GetParam().expression);
}

// The last seed is 2^64 - 1, the largest its type can hold, so a seed cut to fewer bits on the way
// would be likely to show here.
INSTANTIATE_TEST_SUITE_P(Seeds, Pinned,
                         testing::Values(PinnedCase{1, 1, "c*x-y"}, PinnedCase{2, 1, "9/7/3/(n*x)"},
                                         PinnedCase{3, 1, "2^3^2-7,8"},
                                         PinnedCase{3, 18446744073709551615ULL, "005+2^3^3^1/z"}));

// The exercise carries the level actually used, so asking for 9 gives one marked 3.
TEST(Exercise, ALevelOutOfRangeIsTheNearest)
{
    EXPECT_EQ(MakeExercise(0, 7).Expression, MakeExercise(1, 7).Expression);
    EXPECT_EQ(MakeExercise(9, 7).Expression, MakeExercise(3, 7).Expression);
    EXPECT_EQ(MakeExercise(9, 7).Level, 3);
}

} // namespace
