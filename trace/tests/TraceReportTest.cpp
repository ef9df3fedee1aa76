// arith-trace's reports in process: each format, to a file and to a
// terminal, the operands each report lists, and worksheets.
#include "JsonReader.h"
#include "TraceFixture.h"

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
