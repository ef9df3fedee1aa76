// arith-trace in process through RunTrace: arguments and standard input in,
// standard output, standard error and the exit status checked: --brief,
// warnings, usage errors, help and --set. TraceReportTest.cpp has the
// reports, TraceInputTest.cpp the input, TraceProcessTest.cpp what needs
// the real process.
#include "TraceFixture.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- --brief: the whole output is known -------------------------------------

struct BriefCase {
    // Shown by PrintTo when the case fails; the tool does not get it.
    const char *name;
    std::vector<std::string> args; // --brief comes first
    // Standard input. It matters only for cases whose args hold no expression, where each line is
    // one.
    std::string input;
    // Compared whole, byte for byte: expression, POLIZ and value or error, with a tab between the
    // fields and a newline at the end.
    std::string out;
    int status;
};

void PrintTo(const BriefCase &c, std::ostream *os) { *os << c.name; }

class Brief : public testing::TestWithParam<BriefCase> {};

// Standard error without the warnings on unset variables, which most cases have.
std::string WithoutWarnings(const std::string &err)
{
    // Goes line by line and puts back the newline that getline takes off. Whatever is not a
    // warning about an unset variable is kept, so an unexpected message makes the caller's
    // comparison with an empty string fail.
    std::string kept;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.find(": предупреждение: переменной «") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// Errors of evaluation belong in the third field of the output, not on standard error, which is
// why the filtered standard error has to be empty even for cases with status 1.
TEST_P(Brief, Output)
{
    const BriefCase &c = GetParam();
    // The case's own arguments follow --brief, so a case can give another --format and still
    // expect brief lines.
    const TRun run = RunTool(With({"--brief"}, c.args), c.input);
    EXPECT_EQ(run.Out, c.out);
    EXPECT_EQ(WithoutWarnings(run.Err), "");
    EXPECT_EQ(run.Status, c.status);
}

// What may mean otherwise than it reads is said on stderr, one line per
// expression, whatever the output; an expression with nothing to say says nothing.
struct WarningCase {
    const char *name;
    std::vector<std::string> args;
    // The whole of standard error, so a warning too many fails as surely as a missing one.
    std::string err;
};

void PrintTo(const WarningCase &c, std::ostream *os) { *os << c.name; }

class Warnings : public testing::TestWithParam<WarningCase> {};

// Warnings depend on the expressions and not on the form of the output, so both modes must give
// the same text.
TEST_P(Warnings, OneLinePerExpression)
{
    const WarningCase &c = GetParam();
    for (const char *mode : {"--brief", "--format=json"}) {
        const TRun run = RunTool(With({mode}, c.args), "");
        EXPECT_EQ(run.Err, c.err) << mode;
    }
}

// The common tail of the warnings on names that look like numbers. It has no newline, because
// several of them may be joined in one line with a semicolon.
const std::string NotANumber = "— не число: числа здесь только целые от 0 до 9999; это имя переменной, её значение -1, "
                               "пока оно не задано";

// What counts is whether a value was given, not what it is: b set to -1 is silent, b left alone is
// not. 0.1, 007, 1e3 and 10000 are not whole numbers from 0 to 9999 in plain form, so they are
// names worth -1. For those the special text replaces the ordinary warning, and a name used twice
// in an expression is mentioned once, as 007*007+1e3 shows.
INSTANTIATE_TEST_SUITE_P(Cases, Warnings, testing::Values(
    WarningCase{"all given", {"--set", "a=1", "--set", "b=2", "a+b"}, ""},
    WarningCase{"literals only", {"1+2"}, ""},
    WarningCase{"never given", {"--set", "a=1", "a+b"},
                "arith-trace: выражение 1: предупреждение: переменной «b» не задано значение: взято -1\n"},
    WarningCase{"given -1 is given", {"--set", "b=-1", "b"}, ""},
    WarningCase{"a number that is a name, said once", {"--set", "a=1", "0.1+a", "a*10000"},
                "arith-trace: выражение 1: предупреждение: «0.1» " + NotANumber + "\n"
                "arith-trace: выражение 2: предупреждение: «10000» " + NotANumber + "\n"},
    WarningCase{"several in one line", {"007+1e3"},
                "arith-trace: выражение 1: предупреждение: «007» " + NotANumber + "; «1e3» " + NotANumber + "\n"},
    WarningCase{"each name once", {"007*007+1e3"},
                "arith-trace: выражение 1: предупреждение: «007» " + NotANumber + "; «1e3» " + NotANumber + "\n"}));

// Some cases need working out. In a==5 the last = splits, so the name is "a=" and a=+1 gives 5 + 1
// = 6. Bytes D0 and B0 would be one letter together, but the plus makes them two names, -1 each,
// so the sum is -2. 1/3 prints as 0.333333343267441 because the arithmetic is in single precision.
// With --keep-table, ten names and ten others need 20 places for variables where 19 exist; the
// same ten and one more need only 11.
INSTANTIATE_TEST_SUITE_P(Cases, Brief, testing::Values(
    BriefCase{"typical", Typical, "", "a+b*2\ta b 2 * +\t11\n", 0},
    BriefCase{"stdin one per line", {"--set", "a=3", "--set", "b=4"}, "a+b*2\n(a+b)*2\n",
              "a+b*2\ta b 2 * +\t11\n(a+b)*2\ta b + 2 *\t14\n", 0},
    BriefCase{"last line without newline", {}, "1+2\n2*3", "1+2\t1 2 +\t3\n2*3\t2 3 *\t6\n", 0},
    BriefCase{"crlf lines", {}, "1+2\r\n", "1+2\t1 2 +\t3\n", 0},
    BriefCase{"defaults are -1", {"a+b"}, "", "a+b\ta b +\t-2\n", 0},
    BriefCase{"options after the expressions apply too", {"a*b", "--set", "a=2", "--set", "b=5"}, "", "a*b\ta b *\t10\n", 0},
    BriefCase{"a later --set wins", {"--set", "a=2", "--set", "a=7", "a"}, "", "a\ta\t7\n", 0},
    BriefCase{"a numeric literal keeps its value", {"--set", "2=5", "--set", "a=3", "a*2"}, "", "a*2\ta 2 *\t6\n", 0},
    BriefCase{"comma separator", {"--set", "a=1,5", "a*2"}, "", "a*2\ta 2 *\t3\n", 0},
    BriefCase{"point separator", {"--set", "a=1.5", "a*2"}, "", "a*2\ta 2 *\t3\n", 0},
    BriefCase{"single precision shows", {"1/3"}, "", "1/3\t1 3 /\t0.333333343267441\n", 0},
    BriefCase{"= inside a name: split at the last =", {"--set", "a==5", "a=+1"}, "", "a=+1\ta= 1 +\t6\n", 0},
    BriefCase{"--set=NAME=VALUE", {"--set=a=4", "a"}, "", "a\ta\t4\n", 0},
    BriefCase{"--brief wins over --format", {"--format=json", "1"}, "", "1\t1\t1\n", 0},
    BriefCase{"-- ends the options", {"--", "-a", "--set"}, "",
              "-a\ta -\tОшибка: операции «-» не хватает операнда\n--set\t- set -\tОшибка: операции «-» не хватает операнда\n", 1},
    BriefCase{"no unary minus: -5 after --", {"--", "-5"}, "", "-5\t5 -\tОшибка: операции «-» не хватает операнда\n", 1},
    BriefCase{"division by zero", {"1/0"}, "", "1/0\t1 0 /\tОшибка: деление на ноль\n", 1},
    BriefCase{"one failure among successes", {"1+1", "1/0", "2"}, "",
              "1+1\t1 1 +\t2\n1/0\t1 0 /\tОшибка: деление на ноль\n2\t2\t2\n", 1},
    BriefCase{"an empty line is an empty expression", {}, "\n", "\t\tОшибка: выражение пусто\n", 1},
    BriefCase{"no input, nothing to do", {}, "", "", 0},
    BriefCase{"tab and backslash escaped", {"a\tb\\c"}, "", "a\\tb\\\\c\ta\\tb\\\\c\t-1\n", 0},
    BriefCase{"newline escaped", {"x\ny"}, "", "x\\ny\tx\\ny\t-1\n", 0},
    // What would command a terminal or reorder its line shows as an escape bash's $'...' reads back.
    BriefCase{"OSC title sequence", {"\x1B]0;PWNED\x07"}, "", "\\x1B]0;PWNED\\x07\t\\x1B]0;PWNED\\x07\t-1\n", 0},
    BriefCase{"carriage return", {"a\rb"}, "", "a\\rb\ta\\rb\t-1\n", 0},
    BriefCase{"C1 CSI", {"\xC2\x9B" "2J"}, "", "\\u009B2J\t\\u009B2J\t-1\n", 0},
    BriefCase{"right-to-left override", {"x\xE2\x80\xAEy"}, "", "x\\u202Ey\tx\\u202Ey\t-1\n", 0},
    BriefCase{"zero width space", {"x\xE2\x80\x8By"}, "", "x\\u200By\tx\\u200By\t-1\n", 0},
    BriefCase{"joiners kept in an emoji", {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"}, "",
              "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB\t\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB\t-1\n", 0},
    // Each POLIZ entry on its own: the halves of «а» in two entries make no «а».
    BriefCase{"broken bytes as hex", {"\xD0+\xB0"}, "", "\\xD0+\\xB0\t\\xD0 \\xB0 +\t-2\n", 0},
    // A huge field goes out a piece at a time; a cut changes nothing.
    BriefCase{"a huge run of broken bytes", {}, Repeated("\x80", 1'500'000) + "\n",
              Repeated("\\x80", 1'500'000) + "\t" + Repeated("\\x80", 1'500'000) + "\t-1\n", 0},
    BriefCase{"a huge run of NUL", {}, std::string(1'500'000, '\0') + "\n",
              Repeated("\\x00", 1'500'000) + "\t" + Repeated("\\x00", 1'500'000) + "\t-1\n", 0},
    BriefCase{"a huge run of U+202E", {}, Repeated("\xE2\x80\xAE", 500'000) + "\n",
              Repeated("\\u202E", 500'000) + "\t" + Repeated("\\u202E", 500'000) + "\t-1\n", 0},
    BriefCase{"too many tokens: the refusal, not «выражение пусто»", {Sum("a", 26)}, "",
              Sum("a", 26) + "\t\tВыражение слишком длинное: не более 50 лексем.\n", 1},
    // Each expression its own table: 10 variables, then 10 others, build both.
    BriefCase{"each expression its own operand table", {Sum("a", 10), Sum("b", 10)}, "",
              Sum("a", 10) + "\ta1 a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 +\t-10\n" + Sum("b", 10) +
                  "\tb1 b2 + b3 + b4 + b5 + b6 + b7 + b8 + b9 + b10 +\t-10\n",
              0},
    // --keep-table: the window's one table, 10 and 10 more are 20, one over the grid's 19.
    BriefCase{"--keep-table keeps one table for the run", {"--keep-table", Sum("a", 10), Sum("b", 10)}, "",
              Sum("a", 10) + "\ta1 a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 +\t-10\n" + Sum("b", 10) +
                  "\t\tСлишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных. "
                  "Разбейте выражение на части или запустите без --keep-table.\n",
              1},
    BriefCase{"--keep-table: names met before take no room again", {"--keep-table", Sum("a", 10), Sum("a", 10) + "+b"},
              "", Sum("a", 10) + "\ta1 a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 +\t-10\n" + Sum("a", 10) +
                      "+b\ta1 a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + b +\t-11\n",
              0},
    // The console has no «Обнулить Таблицу» to press.
    BriefCase{"one expression over the table's room", {Sum("a", 20)}, "",
              Sum("a", 20) + "\t\tСлишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных. "
                             "Разбейте выражение на части.\n",
              1},
    // A --set reaches every expression that holds the name, whatever table it has.
    BriefCase{"a value reaches each expression", {"--set", "c=4", "a+c", "c/3"}, "",
              "a+c\ta c +\t3\nc/3\tc 3 /\t1.33333337306976\n", 0},
    BriefCase{"--keep-table: a value reaches each expression", {"--keep-table", "--set", "c=4", "a+c", "c/3"}, "",
              "a+c\ta c +\t3\nc/3\tc 3 /\t1.33333337306976\n", 0}));

// ---- usage errors: one line on stderr naming the fault, exit 2 ---------------

struct UsageCase {
    const char *name;
    std::vector<std::string> args;
    // Only a part, so that the rest of the wording can change. Most cases name the user's text in
    // its quotes or the option at fault.
    std::string named; // a part of the message
};

void PrintTo(const UsageCase &c, std::ostream *os) { *os << c.name; }

class Usage : public testing::TestWithParam<UsageCase> {};

// Usage errors have a status of their own, 2, apart from the 1 of an expression that fails.
TEST_P(Usage, OneLineAndStatusTwo)
{
    const UsageCase &c = GetParam();
    const TRun run = RunTool(c.args);
    EXPECT_EQ(run.Status, 2);
    // Nothing may be printed before the fault is found. In the case of a followed by --set a= the
    // expression comes first and the fault last, so all arguments have to be checked before any
    // result is written.
    EXPECT_EQ(run.Out, "");
    // One newline in all, even when the user's own text has line breaks: they have to come out
    // escaped.
    EXPECT_EQ(Occurrences(run.Err, "\n"), 1u) << run.Err;
    // rfind with position 0 looks at the beginning only, so this asks whether the message starts
    // with the program's name.
    EXPECT_EQ(run.Err.rfind("arith-trace: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(c.named), std::string::npos) << run.Err;
}

// The numeric cases stand just past a limit: 1001 exercises where 1000 is the most, levels 0 and 4
// around 1 to 3, and a seed of 2^64, one more than 64 bits hold. 1e39 is a good double but exceeds
// the largest single, about 3.4e38. Several other cases pair options that are each right alone, so
// they test the check on combinations and not the reading of one option.
INSTANTIATE_TEST_SUITE_P(Cases, Usage, testing::Values(
    UsageCase{"unknown option", {"--bogus", "a"}, "«--bogus»"},
    UsageCase{"expression looking like an option", {"-a+b"}, "«-a+b»"},
    UsageCase{"--set without =", {"--set", "a", "a"}, "нет «=»"},
    UsageCase{"--set with an empty name", {"--set", "=5", "a"}, "пустое имя"},
    UsageCase{"--set value not a number", {"--set", "a=x", "a"}, "«x» не является числом"},
    UsageCase{"--set value out of single range", {"--set", "a=1e39", "a"}, "«1e39» вне диапазона"},
    UsageCase{"--set value empty", {"a", "--set", "a="}, "не является числом"},
    UsageCase{"--set=NAME=VALUE is checked too", {"--set=a=x", "a"}, "не является числом"},
    UsageCase{"unknown format", {"--format", "xml", "a"}, "«xml»"},
    UsageCase{"unknown format, = form", {"--format=XML", "a"}, "«XML»"},
    UsageCase{"a flag with a value", {"--brief=yes", "a"}, "--brief"},
    UsageCase{"--keep-table with a value", {"--keep-table=yes", "a"}, "--keep-table"},
    UsageCase{"--set as the last argument", {"a", "--set"}, "--set нужно значение"},
    UsageCase{"--format as the last argument", {"a", "--format"}, "--format нужно значение"},
    // The user's text is quoted in the message; its line breaks must not break the line.
    UsageCase{"a line break in an unknown option", {"--bo\ngus"}, "«--bo\\ngus»"},
    UsageCase{"a line break in a --set name", {"--set", "a\r\nb", "a"}, "«a\\r\\nb»"},
    UsageCase{"a control character in a --set value", {"--set", "a=1\x1b[2J"}, "1\\x1B[2J"},
    UsageCase{"an OSC title sequence in an option", {"--\x1B]0;PWNED\x07"}, "«--\\x1B]0;PWNED\\x07»"},
    UsageCase{"a C1 CSI in an option", {"--a\xC2\x9B" "2J"}, "«--a\\u009B2J»"},
    UsageCase{"a right-to-left override in a format", {"--format", "x\xE2\x80\xAEy"}, "«x\\u202Ey»"},
    UsageCase{"a broken byte in a format", {"--format", "x\xD0"}, "«x\\xD0»"},
    UsageCase{"no exercises", {"--exercises", "0"}, "«0»"},
    UsageCase{"a negative count of exercises", {"--exercises", "-3"}, "«-3»"},
    UsageCase{"a count that is no integer", {"--exercises", "2.5"}, "«2.5»"},
    UsageCase{"a count with a sign", {"--exercises=+2"}, "«+2»"},
    UsageCase{"more exercises than a worksheet holds", {"--exercises", "1001"}, "от 1 до 1000"},
    UsageCase{"a count beyond int", {"--exercises", "99999999999999999999"}, "--exercises"},
    UsageCase{"--exercises as the last argument", {"--exercises"}, "--exercises нужно значение"},
    UsageCase{"level 0", {"--exercises", "1", "--level", "0"}, "«0»"},
    UsageCase{"level 4", {"--exercises", "1", "--level=4"}, "«4»"},
    UsageCase{"a level that is no number", {"--exercises", "1", "--level", "two"}, "«two»"},
    UsageCase{"a seed that is no number", {"--exercises", "1", "--seed", "x1"}, "«x1»"},
    UsageCase{"a negative seed", {"--exercises", "1", "--seed", "-1"}, "«-1»"},
    UsageCase{"a seed beyond 64 bits", {"--exercises", "1", "--seed", "18446744073709551616"}, "«18446744073709551616»"},
    UsageCase{"exercises with an expression", {"--exercises", "2", "a+b"}, "не сочетается с выражениями"},
    UsageCase{"exercises with an expression after --", {"--exercises", "2", "--", "-a"}, "не сочетается с выражениями"},
    UsageCase{"exercises with --set", {"--exercises", "2", "--set", "a=1"}, "--set"},
    UsageCase{"brief lines of a part of a worksheet", {"--brief", "--exercises", "2", "--tasks-only"}, "--brief"},
    UsageCase{"tasks only and answers only", {"--exercises", "2", "--tasks-only", "--answers-only"}, "не сочетаются"},
    UsageCase{"tasks only without exercises", {"--tasks-only", "a"}, "--tasks-only без --exercises"},
    UsageCase{"answers only given a value", {"--exercises", "2", "--answers-only=yes"}, "не принимает значения"},
    UsageCase{"a compact worksheet", {"--exercises", "2", "--compact"}, "--compact"},
    UsageCase{"compact brief lines", {"--compact", "--brief", "a"}, "--compact не сочетается с --brief"},
    UsageCase{"compact JSON", {"--compact", "--format=json", "a"}, "--compact не сочетается с --format json"},
    UsageCase{"a level without exercises", {"--level", "2", "a+b"}, "--level без --exercises"},
    UsageCase{"a seed without exercises", {"--seed", "2"}, "--seed без --exercises"}));

// Both requests print to standard output, leave standard error empty and succeed, although there
// is no expression to work on.
TEST(TraceInfo, HelpAndVersion)
{
    const TRun help = RunTool({"--help"});
    EXPECT_EQ(help.Status, 0);
    // Only the beginning is compared in full; the options are then looked for one by one, so their
    // descriptions may be reworded.
    EXPECT_EQ(help.Out.rfind("Использование: arith-trace [ПАРАМЕТРЫ] [--] [ВЫРАЖЕНИЕ...]\n", 0), 0u) << help.Out;
    for (const char *option : {"--set", "--keep-table", "--format", "--brief", "--compact", "--exercises N",
                               "--tasks-only", "--answers-only", "--level L", "--seed S",
                               "(по умолчанию 1): тот же вариант"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.Err, "");

    const TRun version = RunTool({"--version"});
    EXPECT_EQ(version.Status, 0);
    // ARITH_VERSION is joined in from the header, so a new version number needs no change here.
    EXPECT_EQ(version.Out, std::string("arith-trace ") + ARITH_VERSION + "\n");
    EXPECT_EQ(version.Err, "");
}

// ---- a --set name no expression holds: a warning, exit 1 ----------------------

struct UnheldCase {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    std::string err; // the lines on --set names alone
    // Comes from the unused names and the expressions together: 1 if a name is unused or an
    // expression fails, 0 if neither happens.
    int status;
};

void PrintTo(const UnheldCase &c, std::ostream *os) { *os << c.name; }

class UnheldSets : public testing::TestWithParam<UnheldCase> {};

// The lines on --set names, which come after those of the expressions.
std::string SetWarnings(const std::string &err)
{
    // Tells these lines from the expressions' warnings by the beginning of the line, since those
    // have the number of the expression after the program's name.
    std::string kept;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("arith-trace: предупреждение: --set ", 0) == 0)
            kept += line + "\n";
    return kept;
}

// Runs each case in three modes, because the use of a name has to be noticed whatever the output
// and whether the operand table lasts for one expression or for the run.
TEST_P(UnheldSets, WarnedOnceEachAndStatusOne)
{
    const UnheldCase &c = GetParam();
    for (const char *mode : {"--brief", "--format=json", "--keep-table"}) {
        const TRun run = RunTool(With({mode}, c.args), c.input);
        EXPECT_EQ(SetWarnings(run.Err), c.err) << mode;
        // These lines must come last, since only after the final expression is it known that a
        // name was not used. With an empty err this holds of itself, and the comparison above does
        // the work.
        EXPECT_TRUE(run.Err.ends_with(c.err)) << mode << "\n" << run.Err;
        // An unused --set is enough for 1 even when every expression has a value, so a script
        // notices a mistyped name.
        EXPECT_EQ(run.Status, c.status) << mode;
    }
}

// Takes the name as it is shown, already escaped, so the case with control characters passes
// x\\n\\x1B and not the characters themselves.
std::string Unheld(const std::string &name)
{
    return "arith-trace: предупреждение: --set «" + name + "»: такого операнда нет ни в одном выражении, "
           "значение не использовано\n";
}

// Names are compared whole: скорость does not hold скорост, nor do a1 to a30 hold a. A refused
// expression still counts as a use, even Sum("a", 30) with its 59 tokens, where b after the last
// sign must be found. A sign is never an operand, so --set +=1 is always reported. For zz, given
// first and again fourth, there is one line, at its first place before yy.
INSTANTIATE_TEST_SUITE_P(Cases, UnheldSets, testing::Values(
    UnheldCase{"a typo", {"--set", "скорост=60", "скорость*2"}, "", Unheld("скорост"), 1},
    UnheldCase{"all held", {"--set", "a=1", "--set", "b=2", "a+b"}, "", "", 0},
    UnheldCase{"held by a later expression", {"--set", "b=2", "a", "b"}, "", "", 0},
    UnheldCase{"held by a line of the input", {"--set", "b=2"}, "a\nb\n", "", 0},
    UnheldCase{"a number held keeps its own value", {"--set", "2=5", "2"}, "", "", 0},
    UnheldCase{"held by a build refused", {"--set", "a20=1", Sum("a", 20)}, "", "", 1},
    // Refused for its length, a build has no tokens, yet it holds its names.
    UnheldCase{"held by a build refused for its tokens", {"--set", "b=1", Sum("a", 30) + "*(b)"}, "", "", 1},
    UnheldCase{"held by a line refused for its tokens", {"--set", "b=1", "--set", "c=2"},
               "c\n" + Sum("a", 30) + "-b\nc\n", "", 1},
    UnheldCase{"a part of a name is no name of a refused build", {"--set", "a=1", Sum("a", 30)}, "", Unheld("a"), 1},
    UnheldCase{"a sign is no operand of a refused build", {"--set", "+=1", Sum("a", 30)}, "", Unheld("+"), 1},
    UnheldCase{"a sign is no operand", {"--set", "+=1", "a+b"}, "", Unheld("+"), 1},
    UnheldCase{"no expression at all", {"--set", "a=1"}, "", Unheld("a"), 1},
    UnheldCase{"each once, in the order first given",
               {"--set", "zz=1", "--set", "a=1", "--set", "yy=2", "--set", "zz=3", "a"}, "",
               Unheld("zz") + Unheld("yy"), 1},
    UnheldCase{"escaped as the other warnings", {"--set", "x\n\x1B]0;y\x07=1", "a"}, "",
               Unheld("x\\n\\x1B]0;y\\x07"), 1}));

// ---- a --set value single precision keeps no digit of: a warning ------------

struct LostCase {
    // Must reach the warning exactly as typed, with a comma or an exponent if it has one.
    const char *typed;
    // Serves twice, as the end of the warning and as the value column of the output, so both have
    // to print the number in the same way.
    const char *stored; // what the warning names; null: no warning
};

void PrintTo(const LostCase &c, std::ostream *os) { *os << c.typed; }

class LostValues : public testing::TestWithParam<LostCase> {};

// Losing the value is worth a warning but is no failure: the run goes on with what is stored.
TEST_P(LostValues, WarnedWithWhatIsStored)
{
    const LostCase &c = GetParam();
    const TRun run = RunTool({"--brief", "--set", std::string("a=") + c.typed, "a"});
    // With stored null the expected text is empty, and the comparison then demands silence on
    // standard error.
    const std::string warning = c.stored ? std::string("arith-trace: предупреждение: --set «a»: в одинарной точности "
                                                       "от значения ") + c.typed +
                                               " не остаётся ни одной цифры, хранится " + c.stored + "\n"
                                         : "";
    EXPECT_EQ(run.Err, warning);
    // The value stored is used all the same, as the grid would take it.
    EXPECT_EQ(run.Status, 0);
    // Cases without a warning do not state how their value prints, so there the output is not
    // compared.
    if (c.stored) {
        EXPECT_EQ(run.Out, std::string("a\ta\t") + c.stored + "\n");
    }
}

// The smallest singles are multiples of about 1.4e-45. 9e-45 is 6.4 such steps and is stored as 6
// of them, 8.4e-45, some 7 % off, so it is warned of. 1e-44 is 7.1 steps and is stored as 7, about
// 9.8e-45, only 2 % off, and passes. A typed zero loses nothing, whatever its sign or exponent,
// while 1e-400 is zero already as a double but was not typed as one, so it counts as lost.
INSTANTIATE_TEST_SUITE_P(Cases, LostValues, testing::Values(
    LostCase{"1e-50", "0"},                     // rounds to 0
    LostCase{"-1e-50", "0"},
    LostCase{"1e-400", "0"},                    // 0 even as a double
    LostCase{"0,00000000000000000000000000000000000000000000005", "0"},
    LostCase{"1e-45", "1.40129846432482E-45"},  // the least single, 40 % off
    LostCase{"9e-45", "8.4077907859489E-45"},   // steps of 1.4e-45 are coarser than a digit here
    LostCase{"1e-44", nullptr},                 // from here on the first digit is kept
    LostCase{"1e-40", nullptr},                 // subnormal, five digits kept
    LostCase{"1e-38", nullptr},
    LostCase{"0", nullptr},
    LostCase{"-0,0e-50", nullptr},              // zero as typed
    LostCase{"0.5", nullptr}));

// Only the value that ends up in use is judged. a starts at 1 and ends at 2e-50, so it is warned
// of; c starts at 1e-60 and ends at 3, so it is not.
TEST(TraceSet, ALostValueIsWarnedOfByItsLastValueInTheOrderGiven)
{
    const TRun run = RunTool({"--brief", "--set", "b=1e-50", "--set", "a=1", "--set", "c=1e-60", "--set", "a=2e-50",
                              "--set", "c=3", "a+b+c"});
    EXPECT_EQ(run.Err, "arith-trace: предупреждение: --set «b»: в одинарной точности от значения 1e-50 не остаётся "
                       "ни одной цифры, хранится 0\n"
                       "arith-trace: предупреждение: --set «a»: в одинарной точности от значения 2e-50 не остаётся "
                       "ни одной цифры, хранится 0\n");
    // b and a are both stored as 0, which leaves 0 + 0 + 3 = 3.
    EXPECT_EQ(run.Out, "a+b+c\ta b + c +\t3\n");
}

// ---- --set: each name its last value, however many are given -----------------

TEST(TraceSet, ManySetsEachReachItsOperand)
{
    // n5 is given 1 here and 5 in the loop. The line n5*n5 must give 25, which shows that the
    // later value won.
    std::vector<std::string> args = {"--brief", "--set", "n5=1"};
    for (int i = 1; i <= 3000; ++i)
        args.push_back("--set=n" + std::to_string(i) + "=" + std::to_string(i));
    // Comes after the loop, so n17 is -2 and no longer 17. The 9 for the literal 2 has no effect
    // on n5*2, which stays 10.
    args.insert(args.end(), {"--set", "n17=-2", "--set", "2=9"});
    // The five lines hold n1, n5, n17, n2999 and n3000 of the names given, which leaves 2995 to be
    // warned of. n3001 is just past the loop's end and so was never set: -2 + -1 = -3.
    const TRun run = RunTool(args, "n17+n2999\nn5*n5\nn5*2\nn17+n3001\nn1+n3000\n");
    EXPECT_EQ(run.Out, "n17+n2999\tn17 n2999 +\t2997\n"
                       "n5*n5\tn5 n5 *\t25\n"
                       "n5*2\tn5 2 *\t10\n"           // a number keeps its own value
                       "n17+n3001\tn17 n3001 +\t-3\n" // no --set for n3001: the table's -1
                       "n1+n3000\tn1 n3000 +\t3001\n");
    // Each name no line holds is said once, in the order given: n2 is the first.
    EXPECT_EQ(Occurrences(run.Err, "предупреждение: --set «"), 3000u - 5u);
    // The first search finds the first warning of all, the second the one on n2. Equal positions
    // mean that n2 leads, as n1 is in use. Only the first 300 bytes are shown on failure, because
    // the full text has thousands of lines.
    EXPECT_EQ(run.Err.find("предупреждение: --set «"), run.Err.find("предупреждение: --set «n2»: ")) << run.Err.substr(0, 300);
    // Every line has a value; the unused names alone make it 1.
    EXPECT_EQ(run.Status, 1);
}

} // namespace
