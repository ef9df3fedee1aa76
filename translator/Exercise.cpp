#include "Exercise.h"

#include "Arith.h"
#include "Commands.h"
#include "Messages.h"
#include "Operations.h"
#include "SysUtils.h"

#include <algorithm>
#include <random>
#include <string_view>

namespace {

// Our own mapping from the generator's numbers to choices: the standard
// distributions differ between libraries.
class TDraw {
public:
    explicit TDraw(std::uint64_t seed) : Engine(seed) {}
    // 0..n-1; the bias of the remainder is far below what a worksheet shows.
    int Below(int n) { return static_cast<int>(Engine() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T, std::size_t N>
    const T &Pick(const T (&items)[N])
    {
        return items[Below(static_cast<int>(N))];
    }

private:
    std::mt19937_64 Engine;
};

const char *const Names[] = {"a", "b", "c", "d", "x", "y", "z", "m", "n", "k"};

int Priority(char sign) { return OperationOf(std::string_view(&sign, 1))->Priority; }

std::string Literal(TDraw &draw, int level)
{
    // Two draws whatever the level, so that the draws after keep their place.
    const bool small = draw.Chance(level < 3 ? 95 : 60);
    if (small)
        return std::to_string(1 + draw.Below(12));
    return std::to_string(level < 3 ? 13 + draw.Below(SmallLiteral - 12) : 21 + draw.Below(LargestLiteral - 20));
}

std::string Operand(TDraw &draw, int level)
{
    return draw.Chance(65) ? std::string(draw.Pick(Names)) : Literal(draw, level);
}

// A name that a reader takes for a number: none is an integer 0..9999.
std::string NumberLikeName(TDraw &draw)
{
    const std::string d = std::to_string(1 + draw.Below(9)), e = std::to_string(draw.Below(10));
    switch (draw.Below(4)) {
    case 0: return "0." + d;
    case 1: return d + "," + e;
    case 2: return "00" + d;
    default: return std::to_string(10000 + 1000 * draw.Below(10));
    }
}

std::string Value(TDraw &draw)
{
    // Halves and quarters are exact in single precision: the answers stay readable.
    static const int quarters[] = {1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 36, -4, -8, 5, 7, 9};
    return FloatToStr(draw.Pick(quarters) / 4.0);
}

const char Level1Signs[] = {'+', '-', '*', '/'};

// An expression printed with the brackets it needs and no more, and the
// priority of its last operation (above all for an operand).
struct TPrinted {
    std::string Text;
    int Priority = 100;
};

// A random expression of `operations` operations, for level 2.
TPrinted Tree(TDraw &draw, int operations)
{
    if (operations == 0)
        return {Operand(draw, 2)};
    const int left = draw.Below(operations);
    const TPrinted l = Tree(draw, left);
    const TPrinted r = Tree(draw, operations - 1 - left);
    const char sign = draw.Pick(Level1Signs);
    const int p = Priority(sign);
    const auto side = [](const TPrinted &operand, bool brackets) {
        return brackets ? "(" + operand.Text + ")" : operand.Text;
    };
    // All five are left-associative: a right operand of equal priority needs brackets.
    return {side(l, l.Priority < p) + sign + side(r, r.Priority <= p), p};
}

// Two operations of equal priority with one operand between, at one depth of brackets.
bool EqualNeighbours(std::string_view text)
{
    char last = 0;
    for (const char c : text) {
        if (c == '(' || c == ')')
            last = 0;
        else if (IsOperationSign(c)) {
            if (last && Priority(last) == Priority(c))
                return true;
            last = c;
        }
    }
    return false;
}

std::string Level1(TDraw &draw)
{
    std::string out = Operand(draw, 1);
    for (int i = 0; i < 2; ++i) {
        out += draw.Pick(Level1Signs);
        out += Operand(draw, 1);
    }
    return out;
}

std::string Level2(TDraw &draw)
{
    for (;;) {
        const std::string text = Tree(draw, 3 + draw.Below(2)).Text;
        if (text.find('(') != std::string::npos && EqualNeighbours(text))
            return text;
    }
}

std::string Level3(TDraw &draw, bool &stray)
{
    // base ^ e ^ e with small exponents: 2^3^2 is 64, not 512.
    static const char *const exponents[] = {"2", "2", "3", "1"};
    std::string chain = draw.Chance(50) ? std::to_string(2 + draw.Below(2)) : std::string(draw.Pick(Names));
    for (int i = 0, n = 2 + draw.Below(2); i < n; ++i)
        chain.append(1, '^').append(draw.Pick(exponents));
    const std::string odd = NumberLikeName(draw);
    static const char sides[] = {'+', '-', '*'};
    std::string out = draw.Chance(50) ? chain + draw.Pick(sides) + odd : odd + draw.Pick(sides) + chain;
    if (draw.Chance(50)) {
        out += draw.Pick(Level1Signs);
        out += Operand(draw, 3);
    }
    stray = draw.Chance(35);
    if (stray)
        out.insert(out.begin(), draw.Chance(50) ? ')' : '(');
    return out;
}

// Builds and evaluates as a student would, with the values given.
bool Works(TExercise &exercise, TDraw &draw)
{
    TArith arith;
    TCommands commands(arith, false);
    if (!commands.Build(exercise.Expression).Built)
        return false;
    exercise.Values.clear();
    exercise.Unset.clear();
    for (const AnsiString &name : TVariables(&arith).Names()) {
        if (LooksLikeNumber(arith, name)) {
            exercise.Unset.push_back(name.str()); // left at -1: that is the lesson
            continue;
        }
        exercise.Values.push_back({name.str(), Value(draw)});
        commands.SetValueText(name, exercise.Values.back().Value);
    }
    const bool evaluated = commands.Evaluate();
    if (exercise.Stray)
        return !evaluated && Messages::FaultOf(arith.Error) == Messages::UnmatchedBracket;
    return evaluated;
}

} // namespace

TExercise MakeExercise(int level, std::uint64_t seed)
{
    TExercise exercise;
    exercise.Level = std::clamp(level, MinExerciseLevel, MaxExerciseLevel);
    exercise.Seed = seed;
    TDraw draw(seed);
    // A draw that divides by zero or leaves the range is drawn again; the
    // draws that follow are the seed's too, so the result is as reproducible.
    for (;;) {
        exercise.Stray = false;
        switch (exercise.Level) {
        case 1: exercise.Expression = Level1(draw); break;
        case 2: exercise.Expression = Level2(draw); break;
        default: exercise.Expression = Level3(draw, exercise.Stray); break;
        }
        if (Works(exercise, draw))
            return exercise;
    }
}
