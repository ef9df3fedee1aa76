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
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---- reports: each format, one and several expressions -------------------------

struct FormatCase {
    // Goes to --format as it stands and is also what a failing case is called in the test output.
    const char *format;
    // Empty for text and csv, which have no fixed head; the loops over it then check nothing. For
    // html it holds the closing tag as well, so a second document appended to the first would be
    // noticed at either end.
    std::vector<std::string> starts; // the document's head, once
    std::string ends;
    // Must be text that occurs once for each expression, failed ones included, and nowhere else in
    // the report, because the tests count it.
    std::string perEntry;            // once per expression
    std::vector<std::string> typical; // in the report of the typical use
    std::string operations;           // the operation table: once at the top, but in JSON once per expression
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.format; }

// The fixture has no state of its own; each test gets its case through GetParam, and a new format
// is covered by adding one FormatCase to the list below.
class Formats : public testing::TestWithParam<FormatCase> {};

// One expression, a+b*2 with a = 3 and b = 4, so 3 + 4*2 = 11 is the value that each format has to
// show in its own dress.
TEST_P(Formats, TypicalUse)
{
    const FormatCase &c = GetParam();
    const TRun run = RunTool(With({"--format", c.format}, Typical));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    // Counted rather than searched for, so that a head written twice fails as well as a missing
    // one.
    for (const std::string &s : c.starts)
        EXPECT_EQ(Occurrences(run.Out, s), 1u) << s << "\n" << run.Out;
    EXPECT_TRUE(run.Out.ends_with(c.ends)) << run.Out;
    EXPECT_EQ(Occurrences(run.Out, c.perEntry), 1u) << run.Out;
    for (const std::string &s : c.typical)
        EXPECT_NE(run.Out.find(s), std::string::npos) << s << "\n" << run.Out;
}

// Three lines on standard input, the middle one failing. The failure must neither end the report
// early nor start a second document.
TEST_P(Formats, SeveralExpressionsMakeOneDocument)
{
    const FormatCase &c = GetParam();
    // With a = 3 and b = 4 the first and last lines have values, 11 and 14; 1/0 alone is what
    // turns the exit status to 1.
    const TRun run = RunTool({"--format", c.format, "--set", "a=3", "--set", "b=4"}, "a+b*2\n1/0\n(a+b)*2\n");
    EXPECT_EQ(run.Status, 1); // 1/0
    for (const std::string &s : c.starts)
        EXPECT_EQ(Occurrences(run.Out, s), 1u) << s;
    EXPECT_TRUE(run.Out.ends_with(c.ends));
    // Three entries for three lines: the failed expression keeps its place in the report.
    EXPECT_EQ(Occurrences(run.Out, c.perEntry), 3u) << run.Out;
    // The conversion makes this a comparison of text; two const char pointers would be compared by
    // address.
    const bool json = std::string(c.format) == "json";
    EXPECT_EQ(Occurrences(run.Out, c.operations), json ? 3u : 1u) << run.Out;
    if (!json) {
        // Each find gives the first hit, so the one table is compared with the first of the three
        // entries.
        EXPECT_LT(run.Out.find(c.operations), run.Out.find(c.perEntry)) << "above the first expression";
    }
    EXPECT_NE(run.Out.find("деление на ноль"), std::string::npos);
    // The message may already begin with the word that the format puts before it; a doubled prefix
    // is what these two searches would show.
    EXPECT_EQ(run.Out.find("Ошибка: Ошибка"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("Ошибка вычисления: Ошибка"), std::string::npos) << run.Out;
}

// Sum("a", 26) has 26 names and 25 plus signs, 51 tokens, which is one more than the 50 allowed.
TEST_P(Formats, RefusedBuildReportsTheRefusal)
{
    const FormatCase &c = GetParam();
    const TRun run = RunTool({"--format", c.format, Sum("a", 26)});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("Выражение слишком длинное: не более 50 лексем."), std::string::npos) << run.Out;
    // A refused build has no POLIZ, which must not be taken for an empty expression and reported
    // as one.
    EXPECT_EQ(run.Out.find("выражение пусто"), std::string::npos) << run.Out;
}

// The csv operand table in the typical case ends with 2,2: a literal is listed as an operand too,
// under its own text. Its result row ends in two commas because the error and its token are empty
// there. Line ends are part of the strings, CR LF for csv and LF for the others, so they are
// checked along with the text.
INSTANTIATE_TEST_SUITE_P(Cases, Formats, testing::Values(
    FormatCase{"text", {}, "\n", "Выражение: ", {"Выражение: a+b*2\n", "Полиз:     a b 2 * +\n", "Значение:  11\n", "Трансляция\n", "Вычисление\n"},
               "Таблица операций\n"},
    FormatCase{"markdown", {"# Трансляция Арифметических Выражений\n"}, "\n", "## Выражение ",
               {"- **Полиз:** ` a b 2 * + `\n", "- **Значение:** 11\n", "### Трансляция\n", "### Вычисление\n", "| a | 3 |\n"},
               "### Таблица операций\n"},
    FormatCase{"html", {"<!DOCTYPE html>", "<html lang=\"ru\">", "</html>"}, "</html>\n", "<section>",
               {"<dd class=\"code\">a b 2 * +</dd>", "<dd class=\"value\">11</dd>", "<td>a</td><td>3</td>"},
               "<h3>Таблица операций</h3>"},
    FormatCase{"csv", {}, "\r\n", "Выражение,Полиз,Итог,Значение,Ошибка,Элемент ошибки\r\n",
               {"a+b*2,a b 2 * +,Значение,11,,\r\n", "Операнд,Значение\r\na,3\r\nb,4\r\n2,2\r\n"},
               "Операция,Приоритет\r\n"},
    FormatCase{"json", {"[\n{"}, "\n]\n", "{\"expression\":",
               {"\"expression\":\"a+b*2\"", "\"polizText\":\"a b 2 * +\"", "\"status\":\"value\"", "\"value\":11,",
                "{\"name\":\"a\",\"value\":3}"},
               "\"operations\":"}));

// ---- to a terminal: every format escaped as the text format is --------------

TRun RunTo(TOutputTo to, const std::vector<std::string> &args, const std::string &input = {})
{
    // The destination is an argument here, not something found out from the stream, so one command
    // can be run as for a file and as for a terminal and the two results compared. String streams
    // stand for both, and no real terminal is needed.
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
// ESC, BEL, tab and CR turn into one-character control pictures, while U+202E, U+009B and U+0085
// turn into backslash escapes. The x, the [31m and the y stay as they are, so the text after ESC
// remains readable.
const std::string HostileShown = "x␛[31m␇\\u202E\\u009B\\u0085␉␍y";

// True if the text still has one of the characters of Hostile unescaped. It has to tell a stray CR
// from the CR LF that ends each csv line, hence the second loop.
bool HoldsRaw(const std::string &text)
{
    // Each entry is a whole UTF-8 sequence, C2 9B for U+009B for instance, so a 9B byte inside
    // some other character is not a hit.
    for (const char *raw : {"\x1B", "\a", "\t", "\u202E", "\u009B", "\u0085"})
        if (text.find(raw) != std::string::npos)
            return true;
    // A CR counts unless LF follows it directly: "a\r\n" passes, while "a\rb", "a\r\r\n" and a CR
    // at the very end do not. The size test comes first so that the character after a final CR is
    // not looked at.
    for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', cr + 1))
        if (cr + 1 == text.size() || text[cr + 1] != '\n')
            return true;
    return false;
}

// Runs the same arguments for both destinations. The terminal's report must lose the control
// characters and keep the rest: exit status, standard error and line structure.
TEST(TraceTerminal, EveryFormatReachesATerminalEscaped)
{
    // Hostile holds no sign of an operation, so it is read as one name. It stands first in one
    // expression and second in the other, and its value reaches the operand tables as well.
    const std::vector<std::string> args = {"--set", Hostile + "=1", Hostile + "+1", "a*" + Hostile};
    // The text format is checked by itself, for the form in which it shows the name; the loop then
    // expects that same form of the others, JSON apart.
    EXPECT_NE(RunTo(TOutputTo::Terminal, With({"--format=text"}, args)).Out.find(HostileShown), std::string::npos);
    for (const char *format : {"markdown", "html", "csv", "json"}) {
        const TRun file = RunTo(TOutputTo::File, With({"--format", format}, args));
        const TRun terminal = RunTo(TOutputTo::Terminal, With({"--format", format}, args));
        // HTML and JSON carry these in files as they are; Markdown and CSV escape most of them anyway.
        if (std::string(format) == "html" || std::string(format) == "json") {
            // Shows that the characters do reach the output of these two formats. Without this the
            // terminal check below could pass merely because there was nothing to escape.
            EXPECT_TRUE(HoldsRaw(file.Out)) << format << ": a file gets the format as it stands";
        }
        EXPECT_FALSE(HoldsRaw(terminal.Out)) << format << "\n" << terminal.Out;
        EXPECT_EQ(terminal.Status, file.Status) << format;
        EXPECT_EQ(terminal.Err, file.Err) << format;
        // The format's own line ends stay.
        EXPECT_EQ(Occurrences(terminal.Out, "\n"), Occurrences(file.Out, "\n")) << format;
        // Counting LF alone would miss a csv line end whose CR had been escaped.
        EXPECT_EQ(Occurrences(terminal.Out, "\r\n"), Occurrences(file.Out, "\r\n")) << format;
        if (std::string(format) == "json") {
            // Still JSON, and the escapes read back as the name itself.
            const test_json::Json report = test_json::ReadJson(terminal.Out);
            // JSON is held to a different rule than the rest: a control picture would be valid
            // JSON but a different name, so only an escape that a JSON reader turns back into the
            // character will do.
            EXPECT_EQ(report[0]["expression"].String(), Hostile + "+1");
            // Operand 0 of a*Hostile is a, so the name stands at 1.
            EXPECT_EQ(report[1]["operands"][1]["name"].String(), Hostile);
        } else {
            // The name must appear exactly as the text format shows it, so a reader meets one
            // notation whatever the format.
            EXPECT_NE(terminal.Out.find(HostileShown), std::string::npos) << format << "\n" << terminal.Out;
        }
    }
}

// The other half of the rule: text with nothing to escape must come through byte for byte,
// wherever a chunk of the output happens to end.
TEST(TraceTerminal, PlainTextReachesATerminalAsItStands)
{
    // Names of two- and three-byte characters and CSV's CR LF, shifted from
    // run to run, so that the filter's buffer ends inside a character and
    // between CR and LF.
    std::string sheet;
    // i % 7 adds none to six letters z, so lines differ in length and characters do not fall at
    // regular distances.
    for (int i = 0; i < 300; ++i)
        sheet += "скорость" + std::to_string(i) + "+漢" + std::string(static_cast<std::size_t>(i % 7), 'z') + "*2\n";
    // Each step of shift lengthens the first line by one byte, which moves everything after it. A
    // character of three bytes is thus met at each possible offset from a buffer's end. Shift 0
    // makes the first line empty, so an error entry is covered too.
    for (const char *format : {"markdown", "html", "csv", "json", "text"})
        for (int shift = 0; shift < 24; ++shift) {
            const std::vector<std::string> args = {"--format", format, "--set", "скорость1=" + std::to_string(shift)};
            const std::string input = std::string(static_cast<std::size_t>(shift), 'w') + "\n" + sheet;
            const TRun file = RunTo(TOutputTo::File, args, input);
            const TRun terminal = RunTo(TOutputTo::Terminal, args, input);
            // ASSERT leaves the test at the first difference; EXPECT could print up to 120 pairs
            // of long reports.
            ASSERT_EQ(terminal.Out, file.Out) << format << ", shift " << shift;
        }
    // Brief lines use real tabs between their fields, and those must reach a terminal as tabs. The
    // tab inside the name is written as a backslash and t for either destination.
    const std::vector<std::string> brief = {"--brief", "--set", "a=1", "a\tb"};
    EXPECT_EQ(RunTo(TOutputTo::Terminal, brief).Out, RunTo(TOutputTo::File, brief).Out);
}

// The blank line in the searched text closes the table, so a match means one row and no more: a is
// not in b's table, nor b in a's. The unset b shows -1 and leaves the status at 0.
TEST(TraceReport, EachReportListsItsOwnOperands)
{
    const TRun run = RunTool({"--format", "csv", "--set", "a=3", "a", "b"});
    EXPECT_EQ(Occurrences(run.Out, "Операнд,Значение\r\na,3\r\n\r\n"), 1u) << run.Out;
    EXPECT_EQ(Occurrences(run.Out, "Операнд,Значение\r\nb,-1\r\n\r\n"), 1u) << run.Out;
    EXPECT_EQ(run.Status, 0);
}

// With one table for the whole run the second report lists a and b, so the row of a is found twice
// and the pair of rows once.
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
    // The names are t0, скорость1, t2, скорость3 and so on, with i + 1 as the value of name i.
    // Every value is different, so a mixed-up operand would show.
    std::vector<std::string> names, args;
    for (int i = 0; i < 40; ++i) {
        names.push_back((i % 2 ? "скорость" : "t") + std::to_string(i));
        args.insert(args.end(), {"--set", names.back() + "=" + std::to_string(i + 1)});
    }
    // Each expression takes the next four names and wraps after 40: expression 9 uses names 36 to
    // 39 and expression 10 starts again at 0. The 30 expressions go through the names three times.
    const auto name = [&](int expression, int k) { return names[static_cast<std::size_t>((expression * 4 + k) % 40)]; };
    std::vector<std::string> sheet;
    for (int e = 0; e < 30; ++e)
        sheet.push_back(name(e, 0) + "+" + name(e, 1) + "*" + name(e, 2) + "-" + name(e, 3) + "/2");
    // Must use the same index as name above, plus one. Expression 0 is then 1 + 2*3 - 4/2 = 5.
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
        // JSON alone is read back field by field; for the other formats the presence of each
        // expression and the absence of a refusal are enough.
        const test_json::Json report = test_json::ReadJson(run.Out);
        // An ASSERT, since the loop below indexes the report by expression number.
        ASSERT_EQ(report.Array().size(), sheet.size());
        for (int e = 0; e < 30; ++e) {
            const test_json::Json &entry = report[static_cast<std::size_t>(e)];
            ASSERT_EQ(entry["status"].String(), "value") << sheet[e];
            // Exact equality is fair here: the fourth value is a multiple of 4, so halving it
            // leaves a whole number, and all the results are small enough for single precision to
            // hold exactly.
            EXPECT_EQ(static_cast<float>(entry["value"].Number()),
                      value(e, 0) + value(e, 1) * value(e, 2) - value(e, 3) / 2)
                << sheet[e];
            const test_json::JsonArray &operands = entry["operands"].Array();
            ASSERT_EQ(operands.size(), 5u) << sheet[e]; // its four names and the 2
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(operands[k]["name"].String(), name(e, k)) << sheet[e];
                EXPECT_EQ(operands[k]["value"].Number(), value(e, k)) << sheet[e];
            }
            // The literal comes after the four names, as it does in the expression.
            EXPECT_EQ(operands[4]["name"].String(), "2");
        }
    }

    // With the window's one table the same sheet is refused once the table is full.
    const TRun kept = RunTool(With(With({"--brief", "--keep-table"}, args), sheet));
    // The first four expressions bring 16 variables and the literal 2. The fifth would make 20
    // variables where the table takes at most 19, so it is refused and the run ends with 1.
    EXPECT_EQ(kept.Status, 1);
    EXPECT_NE(kept.Out.find("запустите без --keep-table"), std::string::npos) << kept.Out;
}

// Neither arguments nor input: the output must still be a complete document, an empty array in
// JSON, so that a program reading it need not treat the case apart.
TEST(TraceReport, NoExpressionsStillMakeADocument)
{
    EXPECT_EQ(RunTool({"--format", "json"}).Out, "[]\n");
    const TRun html = RunTool({"--format", "html"});
    EXPECT_EQ(html.Status, 0);
    EXPECT_TRUE(html.Out.ends_with("</html>\n"));
}

} // namespace

// ---- worksheets: --exercises ---------------------------------------------------------

// Level 2, seed 1 begins with 9/7/3/(n*x) with n = 4, x = 0.25: 0.428571... in
// single precision, 0.4286 as a student gives it.
struct WorksheetCase {
    const char *format;
    // Searched for one after another, each from the end of the one before, so both presence and
    // order are checked, while text between two parts is free to change.
    std::vector<std::string> parts; // in this order
};

void PrintTo(const WorksheetCase &c, std::ostream *os) { *os << c.format; }

class Worksheets : public testing::TestWithParam<WorksheetCase> {};

// No --seed is given, so this also fixes the default, which the headings show as variant 1. A
// change in how exercises are drawn alters the expected text in all five formats.
TEST_P(Worksheets, TasksWithRoomThenTheirAnswers)
{
    const WorksheetCase &c = GetParam();
    // The a+b on standard input is bait: it would turn up in the output if worksheets read their
    // input.
    const TRun run = RunTool({"--exercises", "5", "--level", "2", "--format", c.format}, "a+b\n");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    std::size_t at = 0;
    for (const std::string &part : c.parts) {
        const std::size_t found = run.Out.find(part, at);
        // EXPECT, not ASSERT: after a missing part the position stays where it was, and the
        // remaining parts are still looked for.
        EXPECT_NE(found, std::string::npos) << part << "\n" << run.Out;
        if (found != std::string::npos)
            at = found + part.size();
    }
    EXPECT_EQ(run.Out.find("a+b"), std::string::npos) << "standard input is not read";
    EXPECT_EQ(run.Out.find("зерно"), std::string::npos) << run.Out;
    // This is 1.6 kept in single precision and printed to 15 digits, a tail that a worksheet
    // should not show for so short a number.
    EXPECT_EQ(run.Out.find("1.60000002384186"), std::string::npos);
}

// An answer that had to be rounded carries a note with the single-precision value, 0.4286 beside
// 0.428571432828903. The exact 15.75 has none, so its line ends right after the number. In JSON
// the seed is a string, which keeps all the digits of a 64-bit seed for readers that hold numbers
// as doubles.
INSTANTIATE_TEST_SUITE_P(Cases, Worksheets, testing::Values(
    WorksheetCase{"text", {"Упражнения: уровень 2, вариант 1\n\n", "Переведите выражение в Полиз и вычислите его значение.\n",
                           "Фамилия, имя: ___", "  Класс: ___", "  Дата: ___",
                           "\n1. 9/7/3/(n*x)\n   при n = 4; x = 0.25\n   Полиз:    ____", "\n   Значение: ____",
                           "\n5. a/(x-y-y)\n", "\n---", "\nОтветы: уровень 2, вариант 1\n\n",
                           "№  Выражение     Полиз               Значение или ошибка  Примечание\n",
                           "\n1  9/7/3/(n*x)   9 7 / 3 / n x * /   0.4286               в одинарной точности: 0.428571432828903",
                           "\n2  1-y+(y-10)*n  1 y - y 10 - n * +  15.75\n"}},
    WorksheetCase{"markdown", {"# Упражнения: уровень 2, вариант 1\n\n", "Переведите выражение в Полиз и вычислите его значение.\n",
                               "Фамилия, имя: \\_\\_", "Класс: \\_", "Дата: \\_",
                               "\n1. ` 9/7/3/(n*x) ` при n = 4; x = 0.25\n\n   Полиз: \\_", "\n\n   Значение: \\_",
                               "\n---\n\n# Ответы: уровень 2, вариант 1\n\n",
                               "| № | Выражение | Полиз | Значение или ошибка | Примечание |\n",
                               "| 1 | 9/7/3/(n\\*x) | 9 7 / 3 / n x \\* / | 0.4286 | в одинарной точности: 0.428571432828903 |\n"}},
    WorksheetCase{"html", {"<!DOCTYPE html>", "<section class=\"tasks\">\n<h1>Упражнения: уровень 2, вариант 1</h1>",
                           "<p class=\"instruction\">Переведите выражение в Полиз и вычислите его значение.</p>",
                           "Фамилия, имя:", "Класс:", "Дата:", "<li><div class=\"expression\">9/7/3/(n*x)</div>",
                           "<div class=\"values\">при n = 4; x = 0.25</div>", "Полиз:<span class=\"blank poliz\">",
                           "Значение:<span class=\"blank\">", "</section>\n<section class=\"answers\">\n<h1>Ответы: уровень 2, вариант 1</h1>",
                           "<tr><td>1</td><td>9/7/3/(n*x)</td><td>9 7 / 3 / n x * /</td><td>0.4286</td>"
                           "<td>в одинарной точности: 0.428571432828903</td></tr>",
                           "</html>\n"}},
    // Each number in a cell of its own, as a number, negative ones too.
    WorksheetCase{"csv", {"№,Выражение,Значения\r\n1,9/7/3/(n*x),\"n = 4; x = 0.25\"\r\n", "\r\n\r\n",
                          "№,Выражение,Полиз,Значение,В одинарной точности,Ошибка\r\n",
                          "1,9/7/3/(n*x),9 7 / 3 / n x * /,0.4286,0.428571432828903,\r\n",
                          "3,y/k/(k/5*k),y k / k 5 / k * /,-0.1852,-0.185185179114342,\r\n"}},
    WorksheetCase{"json", {"{\"level\":2,\"seed\":\"1\"", "{\"number\":1,\"expression\":\"9/7/3/(n*x)\"",
                           "{\"name\":\"n\",\"value\":\"4\"}",
                           "\"poliz\":[\"9\",\"7\",\"/\",\"3\",\"/\",\"n\",\"x\",\"*\",\"/\"],"
                           "\"polizText\":\"9 7 / 3 / n x * /\",\"value\":0.4285714328289032,\"answer\":0.4286}",
                           "\n ]}\n"}}));

// Nothing before the answer key gives an answer away, in every format that
// prints; --tasks-only is that part alone, --answers-only the key alone.
TEST(TraceWorksheet, NoAnswerBeforeTheKey)
{
    // The seed is fixed, so every run below makes the same 40 exercises and the answers read from
    // JSON hold for the other formats too.
    const std::vector<std::string> sheet = {"--exercises", "40", "--level", "3", "--seed", "5"};
    const test_json::Json key = test_json::ReadJson(RunTool(With(sheet, {"--format", "json"})).Out);
    std::vector<std::string> answers;
    // Indexing throws on a field that is not there, so each exercise of the sheet must have a
    // polizText for the test to get further.
    for (const test_json::Json &x : key["exercises"].Array())
        answers.push_back(x["polizText"].String());
    // The text at which the answers begin in each format. JSON is left out because it keeps each
    // answer beside its task. For csv the third column tells the two headings apart: it is
    // Значения in the tasks and Полиз in the key.
    const std::pair<const char *, const char *> keys[] = {
        {"text", "\nОтветы: "}, {"markdown", "\n# Ответы: "}, {"html", "<section class=\"answers\">"},
        {"csv", "\r\n№,Выражение,Полиз,"}};
    // Markdown's escapes before * and _ taken away: the text as it reads.
    const auto read = [](std::string text, const char *format) {
        // An escaped n x \* / would not match the plain POLIZ, so the check on the tasks could
        // pass for the wrong reason and the one on the key would fail.
        if (std::string(format) == "markdown")
            text.erase(std::remove(text.begin(), text.end(), '\\'), text.end());
        return text;
    };
    for (const auto &[format, answerKey] : keys) {
        const std::vector<std::string> args = With(sheet, {"--format", format});
        const std::string whole = read(RunTool(args).Out, format);
        const std::size_t at = whole.find(answerKey);
        // Must stop here when the heading is missing: substr(0, npos) would take the key for a
        // part of the tasks.
        ASSERT_NE(at, std::string::npos) << format;
        const std::string tasks = whole.substr(0, at);
        for (const std::string &answer : answers) {
            EXPECT_EQ(tasks.find(answer), std::string::npos) << format << ": " << answer;
            // Finding the answer in the key shows that the search above was able to find it, so
            // its absence from the tasks means something.
            EXPECT_NE(whole.find(answer, at), std::string::npos) << format << ": " << answer;
        }
        // The word comes from the note on single precision, which would give the value away as
        // surely as the POLIZ.
        EXPECT_EQ(tasks.find("точности"), std::string::npos) << format;

        const TRun tasksOnly = RunTool(With(args, {"--tasks-only"}));
        const TRun answersOnly = RunTool(With(args, {"--answers-only"}));
        EXPECT_EQ(tasksOnly.Status, 0);
        EXPECT_EQ(answersOnly.Status, 0);
        EXPECT_EQ(tasksOnly.Out.find("Ответы"), std::string::npos) << format;
        // The instruction's first word stands for the whole task part.
        EXPECT_EQ(answersOnly.Out.find("Переведите"), std::string::npos) << format;
        for (const std::string &answer : answers) {
            EXPECT_EQ(read(tasksOnly.Out, format).find(answer), std::string::npos) << format << ": " << answer;
            EXPECT_NE(read(answersOnly.Out, format).find(answer), std::string::npos) << format << ": " << answer;
        }
    }
    const test_json::Json json = test_json::ReadJson(RunTool(With(sheet, {"--format", "json", "--tasks-only"})).Out);
    ASSERT_EQ(json["exercises"].Array().size(), 40u);
    for (const test_json::Json &x : json["exercises"].Array()) {
        EXPECT_FALSE(x["expression"].String().empty());
        // The fields must be absent, not merely empty or null: reading them has to throw.
        for (const char *field : {"poliz", "polizText", "value", "answer", "error"})
            EXPECT_THROW(x[field], std::runtime_error) << field;
    }
}

// --brief: a line of each exercise, its expression, POLIZ and answer or error.
TEST(TraceWorksheet, BriefLinesOneAnExercise)
{
    const TRun run = RunTool({"--brief", "--exercises", "3", "--level", "2"});
    EXPECT_EQ(run.Status, 0);
    // These are the first three exercises of the five-exercise sheet tested above, so a smaller
    // count gives the beginning of the same sheet.
    EXPECT_EQ(run.Out, "9/7/3/(n*x)\t9 7 / 3 / n x * /\t0.4286\n"
                       "1-y+(y-10)*n\t1 y - y 10 - n * +\t15.75\n"
                       "y/k/(k/5*k)\ty k / k 5 / k * /\t-0.1852\n");
    const TRun strays = RunTool({"--brief", "--exercises", "30", "--level", "3"});
    EXPECT_NE(strays.Out.find("\tОшибка: непарная скобка"), std::string::npos) << strays.Out;
    // An exercise whose answer is an error still takes exactly one line.
    EXPECT_EQ(Occurrences(strays.Out, "\n"), 30u);
}

struct SheetCase {
    const char *why;
    std::vector<std::string> args;
    int exercises;
    // Kept as text because it is pasted into the JSON that the test looks for.
    const char *level;
    bool errors; // the answer key names an error (a stray bracket of level 3)
};

void PrintTo(const SheetCase &c, std::ostream *os) { *os << c.why; }

class Sheets : public testing::TestWithParam<SheetCase> {};

TEST_P(Sheets, HoldTheExercisesAskedForReproducibly)
{
    const SheetCase &c = GetParam();
    const TRun run = RunTool(With(c.args, {"--format", "json"}));
    // A stray bracket is an intended answer here, so unlike an ordinary expression that fails it
    // does not turn the status to 1.
    EXPECT_EQ(run.Status, 0) << "a worksheet is made, whatever its answers";
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Occurrences(run.Out, "{\"number\":"), static_cast<std::size_t>(c.exercises));
    EXPECT_NE(run.Out.find(std::string("{\"level\":") + c.level + ","), std::string::npos) << run.Out;
    // Compares two truths, so it fails both when a level 3 sheet has no error and when a lower
    // level has one.
    EXPECT_EQ(run.Out.find("\"error\":") != std::string::npos, c.errors) << run.Out;
    EXPECT_EQ(RunTool(With(c.args, {"--format", "json"})).Out, run.Out);
    // Two of the cases give a seed already, so --seed stands twice there, and the output has to
    // change all the same.
    EXPECT_NE(RunTool(With(c.args, {"--format", "json", "--seed", "424242"})).Out, run.Out);
}

// 18446744073709551615 is 2^64 - 1, the top of the range; one more is a usage error. Seed 0 is a
// seed like any other.
INSTANTIATE_TEST_SUITE_P(Cases, Sheets, testing::Values(
    SheetCase{"level 1 by default", {"--exercises", "5"}, 5, "1", false},
    SheetCase{"level 2", {"--exercises=12", "--level=2"}, 12, "2", false},
    SheetCase{"level 3, with stray brackets among its exercises", {"--level", "3", "--exercises", "30"}, 30, "3", true},
    SheetCase{"the largest seed", {"--exercises", "3", "--seed", "18446744073709551615"}, 3, "1", false},
    SheetCase{"seed 0", {"--exercises", "3", "--seed", "0"}, 3, "1", false}));

TEST(TraceWorksheet, ExercisesDoNotRepeatWithinASheet)
{
    // 1000 is the most that a worksheet takes, which gives repeats the best chance to show.
    const TRun run = RunTool({"--exercises", "1000", "--level", "2", "--format", "csv"});
    ASSERT_EQ(run.Status, 0);
    std::istringstream lines(run.Out);
    std::vector<std::string> expressions;
    // Stops at the blank line before the answers, which getline leaves as a lone CR; otherwise the
    // key's rows would be counted too. The row number is cut off, as it would make every row
    // different, but the values stay: one expression with other values is another exercise.
    for (std::string line; std::getline(lines, line) && line != "\r";)
        expressions.push_back(line.substr(line.find(',') + 1));
    EXPECT_EQ(expressions.size(), 1001u) << "the heading and a row each";
    // unique drops only neighbours that are equal, hence the sort.
    std::sort(expressions.begin(), expressions.end());
    const auto repeats = static_cast<std::size_t>(std::distance(std::unique(expressions.begin(), expressions.end()), expressions.end()));
    // Up to 49 repeats pass, since random draws may coincide now and then. Three equal rows count
    // as two repeats.
    EXPECT_LT(repeats, 50u) << "one exercise's draws are not the next one's shifted";
}
