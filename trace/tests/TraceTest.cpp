// arith-trace in process through RunTrace: arguments and standard input in,
// standard output, standard error and the exit status checked.
// TraceProcessTest.cpp has what needs the real process.
#include "JsonReader.h"
#include "Trace.h"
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

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

TRun RunTool(const std::vector<std::string> &args, const std::string &input = {})
{
    std::istringstream in(input);
    std::ostringstream out, err;
    TRun run;
    run.Status = RunTrace(args, in, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

std::size_t Occurrences(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

const std::vector<std::string> Typical = {"--set", "a=3", "--set", "b=4", "a+b*2"};

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string> &tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// An expression of n operands x1+x2+...
std::string Sum(const std::string &name, int n)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += (i > 1 ? "+" : "") + name + std::to_string(i);
    return s;
}

// The text n times: with n of a million and more, longer than the pieces a
// field goes out in.
std::string Repeated(const std::string &text, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

// ---- --brief: the whole output is known -------------------------------------

struct BriefCase {
    const char *name;
    std::vector<std::string> args; // --brief comes first
    std::string input;
    std::string out;
    int status;
};

void PrintTo(const BriefCase &c, std::ostream *os) { *os << c.name; }

class Brief : public testing::TestWithParam<BriefCase> {};

// Standard error without the warnings on unset variables, which most cases have.
std::string WithoutWarnings(const std::string &err)
{
    std::string kept;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.find(": предупреждение: переменной «") == std::string::npos)
            kept += line + "\n";
    return kept;
}

TEST_P(Brief, Output)
{
    const BriefCase &c = GetParam();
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
    std::string err;
};

void PrintTo(const WarningCase &c, std::ostream *os) { *os << c.name; }

class Warnings : public testing::TestWithParam<WarningCase> {};

TEST_P(Warnings, OneLinePerExpression)
{
    const WarningCase &c = GetParam();
    for (const char *mode : {"--brief", "--format=json"}) {
        const TRun run = RunTool(With({mode}, c.args), "");
        EXPECT_EQ(run.Err, c.err) << mode;
    }
}

const std::string NotANumber = "— не число: числа здесь только целые от 0 до 9999; это имя переменной, её значение -1, "
                               "пока оно не задано";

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

INSTANTIATE_TEST_SUITE_P(Cases, Brief, testing::Values(
    BriefCase{"typical", Typical, "", "a+b*2\tab2*+\t11\n", 0},
    BriefCase{"stdin one per line", {"--set", "a=3", "--set", "b=4"}, "a+b*2\n(a+b)*2\n",
              "a+b*2\tab2*+\t11\n(a+b)*2\tab+2*\t14\n", 0},
    BriefCase{"last line without newline", {}, "1+2\n2*3", "1+2\t12+\t3\n2*3\t23*\t6\n", 0},
    BriefCase{"crlf lines", {}, "1+2\r\n", "1+2\t12+\t3\n", 0},
    BriefCase{"defaults are -1", {"a+b"}, "", "a+b\tab+\t-2\n", 0},
    BriefCase{"options after the expressions apply too", {"a*b", "--set", "a=2", "--set", "b=5"}, "", "a*b\tab*\t10\n", 0},
    BriefCase{"a later --set wins", {"--set", "a=2", "--set", "a=7", "a"}, "", "a\ta\t7\n", 0},
    BriefCase{"a numeric literal keeps its value", {"--set", "2=5", "--set", "a=3", "a*2"}, "", "a*2\ta2*\t6\n", 0},
    BriefCase{"comma separator", {"--set", "a=1,5", "a*2"}, "", "a*2\ta2*\t3\n", 0},
    BriefCase{"point separator", {"--set", "a=1.5", "a*2"}, "", "a*2\ta2*\t3\n", 0},
    BriefCase{"single precision shows", {"1/3"}, "", "1/3\t13/\t0.333333343267441\n", 0},
    BriefCase{"= inside a name: split at the last =", {"--set", "a==5", "a=+1"}, "", "a=+1\ta=1+\t6\n", 0},
    BriefCase{"--set=NAME=VALUE", {"--set=a=4", "a"}, "", "a\ta\t4\n", 0},
    BriefCase{"--brief wins over --format", {"--format=json", "1"}, "", "1\t1\t1\n", 0},
    BriefCase{"-- ends the options", {"--", "-a", "--set"}, "",
              "-a\ta-\tОшибка: операции «-» не хватает операнда\n--set\t-set-\tОшибка: операции «-» не хватает операнда\n", 1},
    BriefCase{"no unary minus: -5 after --", {"--", "-5"}, "", "-5\t5-\tОшибка: операции «-» не хватает операнда\n", 1},
    BriefCase{"division by zero", {"1/0"}, "", "1/0\t10/\tОшибка: деление на ноль\n", 1},
    BriefCase{"one failure among successes", {"1+1", "1/0", "2"}, "",
              "1+1\t11+\t2\n1/0\t10/\tОшибка: деление на ноль\n2\t2\t2\n", 1},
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
    BriefCase{"broken bytes as hex", {"\xD0+\xB0"}, "", "\\xD0+\\xB0\t\\xD0\\xB0+\t-2\n", 0},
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
              Sum("a", 10) + "\ta1a2+a3+a4+a5+a6+a7+a8+a9+a10+\t-10\n" + Sum("b", 10) +
                  "\tb1b2+b3+b4+b5+b6+b7+b8+b9+b10+\t-10\n",
              0},
    // --keep-table: the window's one table, 10 and 10 more are 20, one over the grid's 19.
    BriefCase{"--keep-table keeps one table for the run", {"--keep-table", Sum("a", 10), Sum("b", 10)}, "",
              Sum("a", 10) + "\ta1a2+a3+a4+a5+a6+a7+a8+a9+a10+\t-10\n" + Sum("b", 10) +
                  "\t\tСлишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных. "
                  "Разбейте выражение на части или запустите без --keep-table.\n",
              1},
    BriefCase{"--keep-table: names met before take no room again", {"--keep-table", Sum("a", 10), Sum("a", 10) + "+b"},
              "", Sum("a", 10) + "\ta1a2+a3+a4+a5+a6+a7+a8+a9+a10+\t-10\n" + Sum("a", 10) +
                      "+b\ta1a2+a3+a4+a5+a6+a7+a8+a9+a10+b+\t-11\n",
              0},
    // The console has no «Обнулить Таблицу» to press.
    BriefCase{"one expression over the table's room", {Sum("a", 20)}, "",
              Sum("a", 20) + "\t\tСлишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных. "
                             "Разбейте выражение на части.\n",
              1},
    // A --set reaches every expression that holds the name, whatever table it has.
    BriefCase{"a value reaches each expression", {"--set", "c=4", "a+c", "c/3"}, "",
              "a+c\tac+\t3\nc/3\tc3/\t1.33333337306976\n", 0},
    BriefCase{"--keep-table: a value reaches each expression", {"--keep-table", "--set", "c=4", "a+c", "c/3"}, "",
              "a+c\tac+\t3\nc/3\tc3/\t1.33333337306976\n", 0}));

// ---- usage errors: one line on stderr naming the fault, exit 2 ---------------

struct UsageCase {
    const char *name;
    std::vector<std::string> args;
    std::string named; // a part of the message
};

void PrintTo(const UsageCase &c, std::ostream *os) { *os << c.name; }

class Usage : public testing::TestWithParam<UsageCase> {};

TEST_P(Usage, OneLineAndStatusTwo)
{
    const UsageCase &c = GetParam();
    const TRun run = RunTool(c.args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Occurrences(run.Err, "\n"), 1u) << run.Err;
    EXPECT_EQ(run.Err.rfind("arith-trace: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(c.named), std::string::npos) << run.Err;
}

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
    UsageCase{"exercises with --brief", {"--brief", "--exercises", "2"}, "--brief"},
    UsageCase{"a level without exercises", {"--level", "2", "a+b"}, "--level без --exercises"},
    UsageCase{"a seed without exercises", {"--seed", "2"}, "--seed без --exercises"}));

TEST(TraceInfo, HelpAndVersion)
{
    const TRun help = RunTool({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("Использование: arith-trace [ПАРАМЕТРЫ] [--] [ВЫРАЖЕНИЕ...]\n", 0), 0u) << help.Out;
    for (const char *option : {"--set", "--keep-table", "--format", "--brief", "--exercises N", "--level L", "--seed S",
                               "(по умолчанию 1): то же зерно"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.Err, "");

    const TRun version = RunTool({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, std::string("arith-trace ") + ARITH_VERSION + "\n");
    EXPECT_EQ(version.Err, "");
}

// ---- reports: each format, one and several expressions -------------------------

struct FormatCase {
    const char *format;
    std::vector<std::string> starts; // the document's head, once
    std::string ends;
    std::string perEntry;            // once per expression
    std::vector<std::string> typical; // in the report of the typical use
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.format; }

class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, TypicalUse)
{
    const FormatCase &c = GetParam();
    const TRun run = RunTool(With({"--format", c.format}, Typical));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    for (const std::string &s : c.starts)
        EXPECT_EQ(Occurrences(run.Out, s), 1u) << s << "\n" << run.Out;
    EXPECT_TRUE(run.Out.ends_with(c.ends)) << run.Out;
    EXPECT_EQ(Occurrences(run.Out, c.perEntry), 1u) << run.Out;
    for (const std::string &s : c.typical)
        EXPECT_NE(run.Out.find(s), std::string::npos) << s << "\n" << run.Out;
}

TEST_P(Formats, SeveralExpressionsMakeOneDocument)
{
    const FormatCase &c = GetParam();
    const TRun run = RunTool({"--format", c.format, "--set", "a=3", "--set", "b=4"}, "a+b*2\n1/0\n(a+b)*2\n");
    EXPECT_EQ(run.Status, 1); // 1/0
    for (const std::string &s : c.starts)
        EXPECT_EQ(Occurrences(run.Out, s), 1u) << s;
    EXPECT_TRUE(run.Out.ends_with(c.ends));
    EXPECT_EQ(Occurrences(run.Out, c.perEntry), 3u) << run.Out;
    EXPECT_NE(run.Out.find("деление на ноль"), std::string::npos);
    EXPECT_EQ(run.Out.find("Ошибка: Ошибка"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("Ошибка вычисления: Ошибка"), std::string::npos) << run.Out;
}

TEST_P(Formats, RefusedBuildReportsTheRefusal)
{
    const FormatCase &c = GetParam();
    const TRun run = RunTool({"--format", c.format, Sum("a", 26)});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("Выражение слишком длинное: не более 50 лексем."), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("выражение пусто"), std::string::npos) << run.Out;
}

INSTANTIATE_TEST_SUITE_P(Cases, Formats, testing::Values(
    FormatCase{"text", {}, "\n", "Выражение: ", {"Выражение: a+b*2\n", "Полиз:     ab2*+\n", "Значение:  11\n", "Трансляция\n", "Вычисление\n"}},
    FormatCase{"markdown", {"# Трансляция Арифметических Выражений\n"}, "\n", "## Выражение ",
               {"- **Полиз:** ` ab2*+ `\n", "- **Значение:** 11\n", "### Трансляция\n", "### Вычисление\n", "| a | 3 |\n"}},
    FormatCase{"html", {"<!DOCTYPE html>", "<html lang=\"ru\">", "</html>"}, "</html>\n", "<section>",
               {"<dd class=\"code\">ab2*+</dd>", "<dd class=\"value\">11</dd>", "<td>a</td><td>3</td>"}},
    FormatCase{"csv", {}, "\r\n", "Выражение,Полиз,Итог,Значение,Ошибка,Элемент ошибки\r\n",
               {"a+b*2,ab2*+,Значение,11,,\r\n", "Операнд,Значение\r\na,3\r\nb,4\r\n2,2\r\n"}},
    FormatCase{"json", {"[\n{"}, "\n]\n", "{\"expression\":",
               {"\"expression\":\"a+b*2\"", "\"polizText\":\"ab2*+\"", "\"status\":\"value\"", "\"value\":11,",
                "{\"name\":\"a\",\"value\":3}"}}));

// ---- to a terminal: every format escaped as the text format is --------------

TRun RunTo(TOutputTo to, const std::vector<std::string> &args, const std::string &input = {})
{
    std::istringstream in(input);
    std::ostringstream out, err;
    TRun run;
    run.Status = RunTrace(args, in, out, err, MaxExpressionBytes, to);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

// ESC [ 3 1 m, BEL, U+202E, U+009B (CSI), U+0085 (NEL), a tab and a lone CR;
// then as the text format shows them.
const std::string Hostile = "x\x1B[31m\a\u202E\u009B\u0085\t\ry";
const std::string HostileShown = "x␛[31m␇\\u202E\\u009B\\u0085␉␍y";

bool HoldsRaw(const std::string &text)
{
    for (const char *raw : {"\x1B", "\a", "\t", "\u202E", "\u009B", "\u0085"})
        if (text.find(raw) != std::string::npos)
            return true;
    for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', cr + 1))
        if (cr + 1 == text.size() || text[cr + 1] != '\n')
            return true;
    return false;
}

TEST(TraceTerminal, EveryFormatReachesATerminalEscaped)
{
    const std::vector<std::string> args = {"--set", Hostile + "=1", Hostile + "+1", "a*" + Hostile};
    EXPECT_NE(RunTo(TOutputTo::Terminal, With({"--format=text"}, args)).Out.find(HostileShown), std::string::npos);
    for (const char *format : {"markdown", "html", "csv", "json"}) {
        const TRun file = RunTo(TOutputTo::File, With({"--format", format}, args));
        const TRun terminal = RunTo(TOutputTo::Terminal, With({"--format", format}, args));
        // HTML and JSON carry these in files as they are; Markdown and CSV escape most of them anyway.
        if (std::string(format) == "html" || std::string(format) == "json") {
            EXPECT_TRUE(HoldsRaw(file.Out)) << format << ": a file gets the format as it stands";
        }
        EXPECT_FALSE(HoldsRaw(terminal.Out)) << format << "\n" << terminal.Out;
        EXPECT_EQ(terminal.Status, file.Status) << format;
        EXPECT_EQ(terminal.Err, file.Err) << format;
        // The format's own line ends stay.
        EXPECT_EQ(Occurrences(terminal.Out, "\n"), Occurrences(file.Out, "\n")) << format;
        EXPECT_EQ(Occurrences(terminal.Out, "\r\n"), Occurrences(file.Out, "\r\n")) << format;
        if (std::string(format) == "json") {
            // Still JSON, and the escapes read back as the name itself.
            const test_json::Json report = test_json::ReadJson(terminal.Out);
            EXPECT_EQ(report[0]["expression"].String(), Hostile + "+1");
            EXPECT_EQ(report[1]["operands"][1]["name"].String(), Hostile);
        } else {
            EXPECT_NE(terminal.Out.find(HostileShown), std::string::npos) << format << "\n" << terminal.Out;
        }
    }
}

TEST(TraceTerminal, PlainTextReachesATerminalAsItStands)
{
    // Names of two- and three-byte characters and CSV's CR LF, shifted from
    // run to run, so that the filter's buffer ends inside a character and
    // between CR and LF.
    std::string sheet;
    for (int i = 0; i < 300; ++i)
        sheet += "скорость" + std::to_string(i) + "+漢" + std::string(static_cast<std::size_t>(i % 7), 'z') + "*2\n";
    for (const char *format : {"markdown", "html", "csv", "json", "text"})
        for (int shift = 0; shift < 24; ++shift) {
            const std::vector<std::string> args = {"--format", format, "--set", "скорость1=" + std::to_string(shift)};
            const std::string input = std::string(static_cast<std::size_t>(shift), 'w') + "\n" + sheet;
            const TRun file = RunTo(TOutputTo::File, args, input);
            const TRun terminal = RunTo(TOutputTo::Terminal, args, input);
            ASSERT_EQ(terminal.Out, file.Out) << format << ", shift " << shift;
        }
    const std::vector<std::string> brief = {"--brief", "--set", "a=1", "a\tb"};
    EXPECT_EQ(RunTo(TOutputTo::Terminal, brief).Out, RunTo(TOutputTo::File, brief).Out);
}

TEST(TraceReport, EachReportListsItsOwnOperands)
{
    const TRun run = RunTool({"--format", "csv", "--set", "a=3", "a", "b"});
    EXPECT_EQ(Occurrences(run.Out, "Операнд,Значение\r\na,3\r\n\r\n"), 1u) << run.Out;
    EXPECT_EQ(Occurrences(run.Out, "Операнд,Значение\r\nb,-1\r\n\r\n"), 1u) << run.Out;
    EXPECT_EQ(run.Status, 0);
}

TEST(TraceReport, KeepTableListsTheRunsOperands)
{
    const TRun run = RunTool({"--format", "csv", "--keep-table", "--set", "a=3", "a", "b"});
    // The second expression's table still holds a, with its value.
    EXPECT_EQ(Occurrences(run.Out, "Операнд,Значение\r\na,3\r\n"), 2u) << run.Out;
    EXPECT_EQ(Occurrences(run.Out, "a,3\r\nb,-1\r\n"), 1u) << run.Out;
}

// A teacher's sheet: 30 expressions over 40 names, more than one table
// holds, in one call of each format. Each report lists its own operands
// with the values given, and every expression is evaluated.
TEST(TraceReport, ASheetOfAnyLengthInEveryFormat)
{
    std::vector<std::string> names, args;
    for (int i = 0; i < 40; ++i) {
        names.push_back((i % 2 ? "скорость" : "t") + std::to_string(i));
        args.insert(args.end(), {"--set", names.back() + "=" + std::to_string(i + 1)});
    }
    const auto name = [&](int expression, int k) { return names[static_cast<std::size_t>((expression * 4 + k) % 40)]; };
    std::vector<std::string> sheet;
    for (int e = 0; e < 30; ++e)
        sheet.push_back(name(e, 0) + "+" + name(e, 1) + "*" + name(e, 2) + "-" + name(e, 3) + "/2");
    const auto value = [&](int expression, int k) { return static_cast<float>((expression * 4 + k) % 40 + 1); };

    for (const char *format : {"text", "markdown", "html", "csv", "json"}) {
        const TRun run = RunTool(With(With({"--format", format}, args), sheet));
        EXPECT_EQ(run.Status, 0) << format;
        EXPECT_EQ(run.Err, "") << format;
        for (const std::string &expression : sheet)
            EXPECT_NE(run.Out.find(expression), std::string::npos) << format << ": " << expression;
        EXPECT_EQ(run.Out.find("Слишком много операндов"), std::string::npos) << format;
        if (std::string(format) != "json")
            continue;
        const test_json::Json report = test_json::ReadJson(run.Out);
        ASSERT_EQ(report.Array().size(), sheet.size());
        for (int e = 0; e < 30; ++e) {
            const test_json::Json &entry = report[static_cast<std::size_t>(e)];
            ASSERT_EQ(entry["status"].String(), "value") << sheet[e];
            EXPECT_EQ(static_cast<float>(entry["value"].Number()),
                      value(e, 0) + value(e, 1) * value(e, 2) - value(e, 3) / 2)
                << sheet[e];
            const test_json::JsonArray &operands = entry["operands"].Array();
            ASSERT_EQ(operands.size(), 5u) << sheet[e]; // its four names and the 2
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(operands[k]["name"].String(), name(e, k)) << sheet[e];
                EXPECT_EQ(operands[k]["value"].Number(), value(e, k)) << sheet[e];
            }
            EXPECT_EQ(operands[4]["name"].String(), "2");
        }
    }

    // With the window's one table the same sheet is refused once the table is full.
    const TRun kept = RunTool(With(With({"--brief", "--keep-table"}, args), sheet));
    EXPECT_EQ(kept.Status, 1);
    EXPECT_NE(kept.Out.find("запустите без --keep-table"), std::string::npos) << kept.Out;
}

// ---- a --set name no expression holds: a warning, exit 1 ----------------------

struct UnheldCase {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    std::string err; // the lines on --set names alone
    int status;
};

void PrintTo(const UnheldCase &c, std::ostream *os) { *os << c.name; }

class UnheldSets : public testing::TestWithParam<UnheldCase> {};

// The lines on --set names, which come after those of the expressions.
std::string SetWarnings(const std::string &err)
{
    std::string kept;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("arith-trace: предупреждение: --set ", 0) == 0)
            kept += line + "\n";
    return kept;
}

TEST_P(UnheldSets, WarnedOnceEachAndStatusOne)
{
    const UnheldCase &c = GetParam();
    for (const char *mode : {"--brief", "--format=json", "--keep-table"}) {
        const TRun run = RunTool(With({mode}, c.args), c.input);
        EXPECT_EQ(SetWarnings(run.Err), c.err) << mode;
        EXPECT_TRUE(run.Err.ends_with(c.err)) << mode << "\n" << run.Err;
        EXPECT_EQ(run.Status, c.status) << mode;
    }
}

std::string Unheld(const std::string &name)
{
    return "arith-trace: предупреждение: --set «" + name + "»: такого операнда нет ни в одном выражении, "
           "значение не использовано\n";
}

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
    const char *typed;
    const char *stored; // what the warning names; null: no warning
};

void PrintTo(const LostCase &c, std::ostream *os) { *os << c.typed; }

class LostValues : public testing::TestWithParam<LostCase> {};

TEST_P(LostValues, WarnedWithWhatIsStored)
{
    const LostCase &c = GetParam();
    const TRun run = RunTool({"--brief", "--set", std::string("a=") + c.typed, "a"});
    const std::string warning = c.stored ? std::string("arith-trace: предупреждение: --set «a»: в одинарной точности "
                                                       "от значения ") + c.typed +
                                               " не остаётся ни одной цифры, хранится " + c.stored + "\n"
                                         : "";
    EXPECT_EQ(run.Err, warning);
    // The value stored is used all the same, as the grid would take it.
    EXPECT_EQ(run.Status, 0);
    if (c.stored) {
        EXPECT_EQ(run.Out, std::string("a\ta\t") + c.stored + "\n");
    }
}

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

TEST(TraceSet, ALostValueIsWarnedOfByItsLastValueInTheOrderGiven)
{
    const TRun run = RunTool({"--brief", "--set", "b=1e-50", "--set", "a=1", "--set", "c=1e-60", "--set", "a=2e-50",
                              "--set", "c=3", "a+b+c"});
    EXPECT_EQ(run.Err, "arith-trace: предупреждение: --set «b»: в одинарной точности от значения 1e-50 не остаётся "
                       "ни одной цифры, хранится 0\n"
                       "arith-trace: предупреждение: --set «a»: в одинарной точности от значения 2e-50 не остаётся "
                       "ни одной цифры, хранится 0\n");
    EXPECT_EQ(run.Out, "a+b+c\tab+c+\t3\n");
}

// ---- --set: each name its last value, however many are given -----------------

TEST(TraceSet, ManySetsEachReachItsOperand)
{
    std::vector<std::string> args = {"--brief", "--set", "n5=1"};
    for (int i = 1; i <= 3000; ++i)
        args.push_back("--set=n" + std::to_string(i) + "=" + std::to_string(i));
    args.insert(args.end(), {"--set", "n17=-2", "--set", "2=9"});
    const TRun run = RunTool(args, "n17+n2999\nn5*n5\nn5*2\nn17+n3001\nn1+n3000\n");
    EXPECT_EQ(run.Out, "n17+n2999\tn17n2999+\t2997\n"
                       "n5*n5\tn5n5*\t25\n"
                       "n5*2\tn52*\t10\n"           // a number keeps its own value
                       "n17+n3001\tn17n3001+\t-3\n" // no --set for n3001: the table's -1
                       "n1+n3000\tn1n3000+\t3001\n");
    // Each name no line holds is said once, in the order given: n2 is the first.
    EXPECT_EQ(Occurrences(run.Err, "предупреждение: --set «"), 3000u - 5u);
    EXPECT_EQ(run.Err.find("предупреждение: --set «"), run.Err.find("предупреждение: --set «n2»: ")) << run.Err.substr(0, 300);
    EXPECT_EQ(run.Status, 1);
}

// ---- input that cannot be read, and lines too long to index -------------------

// A stream buffer that gives its text and then fails, as a read from a
// directory or a closed descriptor does.
class TFailingBuffer : public std::stringbuf {
public:
    explicit TFailingBuffer(const std::string &text) : std::stringbuf(text) {}

protected:
    int_type underflow() override
    {
        const int_type c = std::stringbuf::underflow();
        if (traits_type::eq_int_type(c, traits_type::eof()))
            throw std::ios_base::failure("read failed");
        return c;
    }
};

TEST(TraceInput, AFailedReadIsAnErrorAfterWhatWasRead)
{
    TFailingBuffer buffer("a+b\n");
    std::istream in(&buffer);
    std::ostringstream out, err;
    EXPECT_EQ(RunTrace({"--brief", "--set", "a=1", "--set", "b=2"}, in, out, err), 1);
    EXPECT_EQ(out.str(), "a+b\tab+\t3\n");
    EXPECT_EQ(err.str(), "arith-trace: не удалось прочитать стандартный ввод\n");
}

TEST(TraceInput, TheEndOfTheInputIsNoError)
{
    const TRun run = RunTool({"--brief", "--set", "a=1"}, "a");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
}

// The translator's token offsets are of TTokenSpan's type: so is the bound.
static_assert(MaxExpressionBytes >= 0x7FFFFFFFu); // no ordinary line is refused
static_assert(MaxExpressionBytes <= static_cast<std::size_t>(std::numeric_limits<decltype(TTokenSpan::Offset)>::max()));

TEST(TraceInput, ALineLongerThanTheBoundIsRefusedAndTheRunGoesOn)
{
    std::istringstream in("a+b\nabcdef\nb\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunTrace({"--brief", "--set", "a=1", "--set", "b=2"}, in, out, err, 5), 1);
    EXPECT_EQ(out.str(), "a+b\tab+\t3\nb\tb\t2\n");
    EXPECT_EQ(err.str(), "arith-trace: выражение длиннее 5 байт не разобрать: смещения его лексем не поместятся\n");
}

TEST(TraceInput, ALineLongerThanTheBoundHoldsItsNames)
{
    std::istringstream in("x\n(abc)^2+d\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunTrace({"--brief", "--set", "abc=1", "--set", "x=2", "--set", "d=3", "--set", "2=4"}, in, out, err, 5),
              1);
    EXPECT_EQ(out.str(), "x\tx\t2\n");
    EXPECT_EQ(err.str(), "arith-trace: выражение длиннее 5 байт не разобрать: смещения его лексем не поместятся\n");
}

// ---- a sheet read whole against one typed a line at a time ------------------

// Gives its text a byte at a time, with nothing ever waiting, as a terminal
// where each line is typed after the answer to the last; then ends or fails.
class TTypedBuffer : public std::streambuf {
public:
    TTypedBuffer(std::string text, bool fail) : Text(std::move(text)), Fail(fail) {}

protected:
    int_type underflow() override
    {
        if (At == Text.size()) {
            if (Fail)
                throw std::ios_base::failure("read failed");
            return traits_type::eof();
        }
        Byte = Text[At++];
        setg(&Byte, &Byte, &Byte + 1);
        return traits_type::to_int_type(Byte);
    }

private:
    std::string Text;
    bool Fail;
    std::size_t At = 0;
    char Byte = 0;
};

// A sheet waiting whole in the input is run in lanes side by side; what it
// writes, and the status, must be what the same lines typed one at a time give.
struct SheetInputCase {
    const char *label;
    std::vector<std::string> args;
    std::string sheet;
    bool fail = false;          // the read fails after the sheet
    std::size_t bound = MaxExpressionBytes;
};

std::ostream &operator<<(std::ostream &os, const SheetInputCase &c) { return os << c.label; }

std::string VariedSheet(int lines)
{
    const std::vector<std::string> forms = {
        "(a+b)*c-d/e^2+7", "a+b*2", "x/0", "0.5+a", "q*q", "((a)", "a b", "", "2^3^2", "a\\b+\x01",
        "ж+a", "\xff+b", "y1+y2+y3", "9999^9999", "-5", "a+(b"};
    std::string sheet;
    for (int i = 0; i < lines; ++i)
        sheet += forms[static_cast<std::size_t>(i) % forms.size()] + (i % 7 == 3 ? "\r\n" : "\n");
    return sheet;
}

class SheetInput : public testing::TestWithParam<SheetInputCase> {};

TEST_P(SheetInput, RunsAsTheSameLinesTypedOneAtATime)
{
    const SheetInputCase &c = GetParam();
    std::istringstream whole(c.sheet);
    TFailingBuffer wholeFailing(c.sheet);
    std::istream failing(&wholeFailing);
    TTypedBuffer typedBuffer(c.sheet, c.fail);
    std::istream typed(&typedBuffer);
    std::ostringstream outWhole, errWhole, outTyped, errTyped;
    const int statusWhole = RunTrace(c.args, c.fail ? failing : static_cast<std::istream &>(whole), outWhole,
                                     errWhole, c.bound);
    const int statusTyped = RunTrace(c.args, typed, outTyped, errTyped, c.bound);
    EXPECT_EQ(statusWhole, statusTyped);
    EXPECT_EQ(errWhole.str(), errTyped.str());
    EXPECT_EQ(outWhole.str(), outTyped.str());
    if (c.args.front() != "--brief")
        return;
    // One line out for each line in within the bound.
    std::istringstream lines(c.sheet);
    std::size_t taken = 0;
    for (std::string line; std::getline(lines, line);)
        taken += line.size() - (!line.empty() && line.back() == '\r') <= c.bound;
    EXPECT_EQ(Occurrences(outWhole.str(), "\n"), taken);
}

const std::vector<std::string> SetsAtoE = {"--set", "a=1,5", "--set", "b=2", "--set", "c=3",
                                           "--set", "d=4", "--set", "e=5"};
const std::vector<std::string> BriefAtoE = With({"--brief"}, SetsAtoE);

INSTANTIATE_TEST_SUITE_P(
    TraceInput, SheetInput,
    testing::Values(
        SheetInputCase{"errors_warnings_escapes_and_CRLF", BriefAtoE, VariedSheet(20000)},
        // A name only the last line holds is held; one no line holds is warned of at the end.
        SheetInputCase{"sets_held_late_or_never", With(BriefAtoE, {"--set", "z=1", "--set", "late=2"}),
                       VariedSheet(9000) + "late+1\n"},
        // A long line after others runs alone, in its place.
        SheetInputCase{"a_long_line_among_short_ones", BriefAtoE,
                       VariedSheet(3000) + std::string(100000, 'a') + "+b\n" + VariedSheet(3000)},
        SheetInputCase{"lines_over_the_bound", BriefAtoE, VariedSheet(5000), false, 12},
        SheetInputCase{"a_failed_read_after_the_sheet", BriefAtoE, VariedSheet(6000), true},
        SheetInputCase{"no_end_of_line_at_the_end", BriefAtoE, VariedSheet(5000) + "a+b"},
        // Reports: one document, its entries numbered on across the lanes.
        SheetInputCase{"text", With({"--format=text"}, SetsAtoE), VariedSheet(700)},
        SheetInputCase{"markdown", With({"--format=markdown"}, SetsAtoE), VariedSheet(700)},
        SheetInputCase{"html", With({"--format=html"}, SetsAtoE), VariedSheet(700)},
        SheetInputCase{"csv", With({"--format=csv"}, SetsAtoE), VariedSheet(700)},
        SheetInputCase{"json_with_a_long_line", With({"--format=json"}, SetsAtoE),
                       VariedSheet(300) + std::string(20000, 'b') + "*a\n" + VariedSheet(300)},
        SheetInputCase{"kept_table", With({"--format=text", "--keep-table"}, SetsAtoE), VariedSheet(300)}),
    [](const testing::TestParamInfo<SheetInputCase> &p) { return std::string(p.param.label); });

TEST(TraceReport, NoExpressionsStillMakeADocument)
{
    EXPECT_EQ(RunTool({"--format", "json"}).Out, "[]\n");
    const TRun html = RunTool({"--format", "html"});
    EXPECT_EQ(html.Status, 0);
    EXPECT_TRUE(html.Out.ends_with("</html>\n"));
}

} // namespace

// ---- worksheets: --exercises ---------------------------------------------------------

// Level 1, seed 1 gives c*x-y with c = 3.5, x = 1.5, y = -2: 3.5 * 1.5 - (-2) = 7.25.
struct WorksheetCase {
    const char *format;
    std::vector<std::string> parts; // in this order
};

void PrintTo(const WorksheetCase &c, std::ostream *os) { *os << c.format; }

class Worksheets : public testing::TestWithParam<WorksheetCase> {};

TEST_P(Worksheets, ExercisesThenTheirAnswers)
{
    const WorksheetCase &c = GetParam();
    const TRun run = RunTool({"--exercises", "1", "--format", c.format}, "a+b\n");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    std::size_t at = 0;
    for (const std::string &part : c.parts) {
        const std::size_t found = run.Out.find(part, at);
        EXPECT_NE(found, std::string::npos) << part << "\n" << run.Out;
        if (found != std::string::npos)
            at = found + part.size();
    }
    EXPECT_EQ(run.Out.find("a+b"), std::string::npos) << "standard input is not read";
}

INSTANTIATE_TEST_SUITE_P(Cases, Worksheets, testing::Values(
    WorksheetCase{"text", {"Упражнения: уровень 1, зерно 1\n", "Задания\n", "1        c*x-y      c = 3.5; x = 1.5; y = -2\n",
                           "Ответы\n", "1      c x * y -  7.25\n"}},
    WorksheetCase{"markdown", {"# Упражнения: уровень 1, зерно 1\n", "### Задания\n", "| 1 | c\\*x-y | c = 3.5; x = 1.5; y = -2 |\n",
                               "### Ответы\n", "| 1 | c x \\* y - | 7.25 |\n"}},
    WorksheetCase{"html", {"<!DOCTYPE html>", "<h2>Упражнения: уровень 1, зерно 1</h2>",
                           "<tr><td>1</td><td>c*x-y</td><td>c = 3.5; x = 1.5; y = -2</td></tr>",
                           "<tr><td>1</td><td>c x * y -</td><td>7.25</td></tr>", "</html>\n"}},
    WorksheetCase{"csv", {"Задание,Выражение,Значения\r\n1,c*x-y,\"c = 3.5; x = 1.5; y = -2\"\r\n\r\n",
                          "Ответ,Полиз,Значение или ошибка\r\n1,c x * y -,7.25\r\n"}},
    WorksheetCase{"json", {"{\"level\":1,\"seed\":\"1\"", "{\"number\":1,\"expression\":\"c*x-y\"",
                           "{\"name\":\"c\",\"value\":\"3.5\"}", "\"poliz\":[\"c\",\"x\",\"*\",\"y\",\"-\"],\"value\":7.25}",
                           "\n ]}\n"}}));

struct SheetCase {
    const char *why;
    std::vector<std::string> args;
    int exercises;
    const char *level;
    bool errors; // the answer key names an error (a stray bracket of level 3)
};

void PrintTo(const SheetCase &c, std::ostream *os) { *os << c.why; }

class Sheets : public testing::TestWithParam<SheetCase> {};

TEST_P(Sheets, HoldTheExercisesAskedForReproducibly)
{
    const SheetCase &c = GetParam();
    const TRun run = RunTool(With(c.args, {"--format", "json"}));
    EXPECT_EQ(run.Status, 0) << "a worksheet is made, whatever its answers";
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Occurrences(run.Out, "{\"number\":"), static_cast<std::size_t>(c.exercises));
    EXPECT_NE(run.Out.find(std::string("{\"level\":") + c.level + ","), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("\"error\":") != std::string::npos, c.errors) << run.Out;
    EXPECT_EQ(RunTool(With(c.args, {"--format", "json"})).Out, run.Out);
    EXPECT_NE(RunTool(With(c.args, {"--format", "json", "--seed", "424242"})).Out, run.Out);
}

INSTANTIATE_TEST_SUITE_P(Cases, Sheets, testing::Values(
    SheetCase{"level 1 by default", {"--exercises", "5"}, 5, "1", false},
    SheetCase{"level 2", {"--exercises=12", "--level=2"}, 12, "2", false},
    SheetCase{"level 3, with stray brackets among its exercises", {"--level", "3", "--exercises", "30"}, 30, "3", true},
    SheetCase{"the largest seed", {"--exercises", "3", "--seed", "18446744073709551615"}, 3, "1", false},
    SheetCase{"seed 0", {"--exercises", "3", "--seed", "0"}, 3, "1", false}));

TEST(TraceWorksheet, ExercisesDoNotRepeatWithinASheet)
{
    const TRun run = RunTool({"--exercises", "1000", "--level", "2", "--format", "csv"});
    ASSERT_EQ(run.Status, 0);
    std::istringstream lines(run.Out);
    std::vector<std::string> expressions;
    for (std::string line; std::getline(lines, line) && line != "\r";)
        expressions.push_back(line.substr(line.find(',') + 1));
    EXPECT_EQ(expressions.size(), 1001u) << "the heading and a row each";
    std::sort(expressions.begin(), expressions.end());
    const auto repeats = static_cast<std::size_t>(std::distance(std::unique(expressions.begin(), expressions.end()), expressions.end()));
    EXPECT_LT(repeats, 50u) << "one exercise's draws are not the next one's shifted";
}
