// The report writers on text that needs escaping: every format read back
// the same, nothing taken for markup, a formula or a terminal's command.
#include "Report.h"

#include "Arith.h"
#include "Commands.h"
#include "JsonReader.h"
#include "ReportFixture.h"
#include "ReportEscape.h"
#include "StackReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>


namespace {

using namespace report_test;

// ---- text that needs escaping ------------------------------------------------------

// Every kind of trouble in operand names: markup, entities, quotes, commas, a
// cell border, backslash, backtick, Cyrillic, a tab.
const std::vector<std::string> Awkward = {"<b>&amp;", "\"q\",'r'", "m,n", "x|y", "переменная\\z", "`c`_", "t\tab"};

std::string AwkwardExpression()
{
    std::string e;
    for (const std::string &n : Awkward)
        e += (e.empty() ? "" : "+") + n;
    return e;
}

TEST_F(Reports, CsvReadsBackCellForCell)
{
    const TReportEntry e = Entry(AwkwardExpression());
    const auto tables = ReadCsv(Report(TReportFormat::Csv, e));
    // A semicolon reader would start a cell at the + after &amp; of the expression.
    std::string expression = AwkwardExpression();
    expression.insert(expression.find(";+") + 1, "'");
    EXPECT_EQ(Find(tables, "Выражение")[1][0], expression);
    const CsvTable operands = Find(tables, "Операнд");
    ASSERT_EQ(operands.size(), Awkward.size() + 1);
    for (std::size_t i = 0; i < Awkward.size(); ++i)
        EXPECT_EQ(operands[i + 1], (std::vector<std::string>{Awkward[i], "-1"}));
    const CsvTable tokens = Find(tables, "№ лексемы");
    EXPECT_EQ(tokens[1][1], Awkward[0]);
}

// A spreadsheet runs a cell that begins with = + - @, a tab or a CR. Such
// text gets an apostrophe before it; the report's numbers, -1 too, stay numbers.
TEST_F(Reports, CsvTextCannotBeTakenForAFormula)
{
    const TReportEntry e = Entry("=1-@x*\tt+\rr"); // every operand -1: the value is -3
    const Json read = ReadJson(ReadWith("python3 -c 'import csv, json, sys; "
                                        "print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\", "
                                        "encoding=\"utf-8\"))), ensure_ascii=False))'",
                                        Report(TReportFormat::Csv, e)));
    // The tables as lists of rows, each begun by its heading row.
    std::vector<CsvTable> tables(1);
    for (const Json &row : read.Array()) {
        if (row.Array().empty()) {
            tables.emplace_back();
            continue;
        }
        tables.back().emplace_back();
        for (const Json &cell : row.Array())
            tables.back().back().push_back(cell.String());
    }
    EXPECT_EQ(tables[1][1], (std::vector<std::string>{"'=1-@x*\tt+\rr", "'=1 @x \tt * - \rr +", "Значение", "-3", "", ""}));
    struct Case {
        std::string table; // its first heading
        std::size_t row;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"№ лексемы", 1, {"1", "'=1", "0", "2"}},
        {"№ лексемы", 2, {"2", "'-", "2", "1"}},
        {"№ лексемы", 3, {"3", "'@x", "3", "2"}},
        {"№ лексемы", 4, {"4", "*", "5", "1"}},
        {"№ лексемы", 5, {"5", "'\tt", "6", "2"}},
        {"№ лексемы", 7, {"7", "'\rr", "9", "2"}},
        {"№ элемента", 5, {"5", "'-", "2"}},
        {"Операция", 1, {"'+", "1"}},
        {"Операция", 2, {"'-", "1"}},
        {"Операция", 3, {"*", "2"}},
        {"Операнд", 1, {"'=1", "-1"}},
        {"Операнд", 2, {"'@x", "-1"}},
        {"Операнд", 3, {"'\tt", "-1"}},
        {"Операнд", 4, {"'\rr", "-1"}},
        // One value on the stack is a number; several are a list, which is text.
        {"Шаг вычисления", 1, {"1", "'=1", "'=1 = -1 → в стек", "-1", "", "", "", "BF800000",
                                "значение не задано: взято -1"}},
        {"Шаг вычисления", 2, {"2", "'@x", "'@x = -1 → в стек", "'-1 -1", "", "", "", "BF800000",
                                "значение не задано: взято -1"}},
        {"Шаг вычисления", 5, {"5", "'-", "(-1) - 1 = -2", "-2", "-2", "-2", "", "C0000000", ""}},
    };
    for (const Case &c : cases) {
        const CsvTable t = Find(tables, c.table);
        ASSERT_LT(c.row, t.size()) << c.table;
        EXPECT_EQ(t[c.row], c.cells) << c.table << " row " << c.row;
    }
    EXPECT_EQ(Find(tables, "Шаг трансляции")[2][0], "2"); // a step's number
}

// A spreadsheet whose list separator is a semicolon (a Russian one) reads
// the same file: it splits cells at a semicolon even inside another
// reader's quotes, and ends a row at a line break there. Read both ways, no
// cell starts as a formula would, but for a number the report wrote; read
// by commas, each cell holds its text, an apostrophe before each such start.
TEST_F(Reports, CsvTextCannotBeAFormulaWithEitherSeparator)
{
    const char *const expressions[] = {
        "x;=1+1", "a;-b*c;@d", "e;+f", "g\n=h", "i\r+j", "k;\"=l\"", "m;\tn", "o\r\n@p", "q;;=r", "0-5", "-s",
    };
    std::vector<TReportEntry> entries;
    for (const char *expression : expressions) {
        commands.Reset();
        entries.push_back(Entry(expression));
    }
    const std::string csv = Report(TReportFormat::Csv, entries);
    const Json read = ReadJson(ReadWith("python3 -c 'import csv, json, sys; "
                                        "print(json.dumps({d: list(csv.reader(open(sys.argv[1], newline=\"\", "
                                        "encoding=\"utf-8\"), delimiter=d)) for d in \",;\"}, ensure_ascii=False))'",
                                        csv));
    // A number the report wrote, or a row of cells that starts with one.
    const auto number = [](const std::string &cell) {
        std::size_t i = cell[0] == '-' ? 1 : 0;
        return i < cell.size() && cell[i] >= '0' && cell[i] <= '9';
    };
    for (const char *separator : {",", ";"}) {
        for (const Json &row : read[separator].Array()) {
            for (const Json &cell : row.Array()) {
                const std::string &text = cell.String();
                const bool sign = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
                EXPECT_TRUE(!sign || number(text)) << "read by «" << separator << "»: " << text;
            }
        }
    }
    // Read by commas: the cells as the report means them, Python as the reader of the tests.
    std::vector<std::vector<std::string>> rows;
    for (const CsvTable &t : ReadCsv(csv)) {
        rows.insert(rows.end(), t.begin(), t.end());
        rows.emplace_back();
    }
    rows.pop_back();
    std::size_t r = 0;
    for (const Json &row : read[","].Array()) {
        ASSERT_LT(r, rows.size());
        std::vector<std::string> cells;
        for (const Json &cell : row.Array())
            cells.push_back(cell.String());
        EXPECT_EQ(cells, rows[r++]);
    }
    EXPECT_EQ(r, rows.size());
    const CsvTable tokens = Find(ReadCsv(csv), "№ лексемы");
    EXPECT_EQ(tokens[1][1], "x;'=1");
    EXPECT_EQ(Find(ReadCsv(csv), "Выражение", 5)[1][0], "k;'\"=l\"");
    EXPECT_EQ(Find(ReadCsv(csv), "Выражение", 7)[1][0], "o\r\n'@p");
}

TEST_F(Reports, JsonReadsBackTheSame)
{
    const Json j = ReadJson(Report(TReportFormat::Json, Entry(AwkwardExpression())));
    EXPECT_EQ(j["expression"].String(), AwkwardExpression());
    for (std::size_t i = 0; i < Awkward.size(); ++i) {
        EXPECT_EQ(j["operands"][i]["name"].String(), Awkward[i]);
        EXPECT_EQ(j["tokens"][2 * i]["text"].String(), Awkward[i]);
    }
}

// A name longer than the pieces the writers hand on (a megabyte), with
// characters of two and three bytes that a cut could split and with bytes
// that every format escapes: it reads back whole wherever it stands.
TEST_F(Reports, ANameOfMegabytesReadsBackWhole)
{
    std::string name;
    while (name.size() < 2'500'000)
        name += "ж€<\"x|";
    const std::vector<TReportEntry> entries = {Entry(name)};

    const Json j = ReadJson(Report(TReportFormat::Json, entries));
    EXPECT_TRUE(j[0]["expression"].String() == name);
    EXPECT_TRUE(j[0]["tokens"][0]["text"].String() == name);
    EXPECT_TRUE(j[0]["evaluation"][0]["action"].String() == name + " = -1 → в стек");

    const auto tables = ReadCsv(Report(TReportFormat::Csv, entries));
    EXPECT_TRUE(Find(tables, "Выражение")[1][0] == name);
    EXPECT_TRUE(Find(tables, "Операнд")[1][0] == name);

    const auto operands = MdTable(Report(TReportFormat::Markdown, entries), "Таблица операндов");
    ASSERT_EQ(operands.size(), 2u);
    EXPECT_TRUE(operands[1][0] == name);

    const std::string html = Report(TReportFormat::Html, entries);
    EXPECT_EQ(html.find("€<"), std::string::npos);
    EXPECT_NE(html.find("<dd class=\"code\">ж€&lt;&quot;x|ж"), std::string::npos);

    const std::string text = Report(TReportFormat::Text, entries);
    EXPECT_NE(text.find("Выражение: " + name + "\n"), std::string::npos);
}

// Names of megabytes of bytes that every format writes otherwise than as
// they are, longer than the pieces they are written in: a cut inside a run
// of broken bytes or of whole characters changes nothing, and the text
// tables show a huge escaped cell whole, unpadded.
struct EscapedRunCase {
    const char *name;
    std::string bytes;
    std::string shown; // in the text format
    std::string json;  // read back from JSON
};

void PrintTo(const EscapedRunCase &c, std::ostream *os) { *os << c.name; }

class HugeEscapedName : public Reports, public testing::WithParamInterface<EscapedRunCase> {};

std::string Repeated(const std::string &text, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

TEST_P(HugeEscapedName, WrittenWholeInEveryFormat)
{
    const EscapedRunCase &c = GetParam();
    const std::size_t n = 1'500'000 / c.bytes.size(); // a megabyte and a half
    const std::string name = Repeated(c.bytes, n);
    const TReportEntry e = Entry(name);

    const std::string text = "\n" + Report(TReportFormat::Text, e);
    const std::string shown = Repeated(c.shown, n);
    for (const std::string label : {"\nВыражение:", "\nПолиз:"}) { // padded as the labels are
        const std::size_t at = text.find(label);
        ASSERT_NE(at, std::string::npos) << label;
        EXPECT_TRUE(text.compare(text.find_first_not_of(' ', at + label.size()), shown.size() + 1, shown + "\n") == 0)
            << label;
    }
    EXPECT_NE(text.find("\n" + shown + "  -1\n"), std::string::npos); // the operand table
    if (static_cast<unsigned char>(c.bytes[0]) < 0x80) { // a continuation byte is in any Cyrillic text
        EXPECT_EQ(text.find(c.bytes), std::string::npos);
    }

    const std::string json = Repeated(c.json, n);
    const Json j = ReadJson(Report(TReportFormat::Json, e));
    EXPECT_TRUE(j["expression"].String() == json);
    EXPECT_TRUE(j["polizText"].String() == json);
    EXPECT_TRUE(j["operands"][0]["name"].String() == json);
}

INSTANTIATE_TEST_SUITE_P(Cases, HugeEscapedName, testing::Values(
    EscapedRunCase{"broken bytes", "\x80", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    EscapedRunCase{"NUL", std::string(1, '\0'), "\xE2\x90\x80", std::string(1, '\0')},
    EscapedRunCase{"ESC", "\x1B", "\xE2\x90\x9B", "\x1B"},
    EscapedRunCase{"right-to-left override", "\xE2\x80\xAE", "\\u202E", "\xE2\x80\xAE"},
    EscapedRunCase{"a lone surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}));

TEST_F(Reports, JsonEscapesControlsAndKeepsUtf8Valid)
{
    const TReportEntry e = Entry(std::string("\x01q+\xD0\xB6\xF0\x9F\x98\x80+bad\xFF\xC0"));
    const std::string text = Report(TReportFormat::Json, e);
    EXPECT_NE(text.find("\\u0001q"), std::string::npos);
    EXPECT_NE(text.find("\xD0\xB6\xF0\x9F\x98\x80"), std::string::npos); // passed through as it is
    const Json j = ReadJson(text);
    EXPECT_EQ(j["operands"][0]["name"].String(), "\x01q");
    EXPECT_EQ(j["operands"][2]["name"].String(), "bad\xEF\xBF\xBD\xEF\xBF\xBD"); // invalid bytes as U+FFFD
}

TEST_F(Reports, MarkdownCellsReadBackTheSame)
{
    const std::string md = Report(TReportFormat::Markdown, Entry(AwkwardExpression()));
    const auto operands = MdTable(md, "Таблица операндов");
    ASSERT_EQ(operands.size(), Awkward.size() + 1);
    for (std::size_t i = 0; i < Awkward.size(); ++i) {
        std::string name = Awkward[i];
        if (const std::size_t tab = name.find('\t'); tab != std::string::npos)
            name.replace(tab, 1, "\xE2\x90\x89"); // a tab shows as ␉ and keeps the row on its line
        EXPECT_EQ(operands[i + 1][0], name);
    }
    EXPECT_NE(md.find("| x\\|y |"), std::string::npos);
    EXPECT_NE(md.find("| &lt;b&gt;&amp;amp; |"), std::string::npos) << md;
    // The expression as a code span: no escapes inside, a fence longer than any backtick run.
    EXPECT_NE(md.find("- **Выражение:** `` <b>&amp;+\"q\",'r'+m,n+x|y+переменная\\z+`c`_+t\xE2\x90\x89" "ab ``\n"),
              std::string::npos)
        << md;
}

// GFM links web and mail addresses it finds in text, and trims blanks, the
// wide ones too, from a cell's ends. Names that look like addresses stay
// text, a name of blanks stays in its cell, and the columns stay as they are.
TEST_F(Reports, MarkdownNamesStayTextInGfm)
{
    const std::string nbsp2 = "\xC2\xA0\xC2\xA0";
    const std::vector<TReportEntry> entries = {
        Entry("www.example.com+user@example.com*" + nbsp2 + "-x|y@z.w", {{"user@example.com", 2.5f}}),
        Entry("http://x.y"), // two slashes: no name holds one, and the evaluation fails
    };
    const std::string html = ReadWith("cmark-gfm -e autolink -e table", Report(TReportFormat::Markdown, entries));
    EXPECT_EQ(html.find("<a"), std::string::npos) << html;
    for (const std::string name : {"www.example.com", "user@example.com", "x|y@z.w", "http:", "x.y", "http://x.y"})
        EXPECT_NE(html.find(name), std::string::npos) << name;
    EXPECT_NE(html.find("<td>" + nbsp2 + "</td>\n<td>-1</td>"), std::string::npos) << html;
    // cmark-gfm trims ASCII blanks alone; readers that trim Unicode's too still find references.
    EXPECT_NE(Report(TReportFormat::Markdown, entries).find("| &#xa0;&#xa0; | -1 |"), std::string::npos);
    EXPECT_NE(html.find("<td><code>user@example.com</code></td>\n<td>2.5</td>"), std::string::npos) << html;

    // Each row of each table has as many cells as its heading row.
    std::size_t tables = 0;
    for (std::size_t at = html.find("<table>"); at != std::string::npos; at = html.find("<table>", at + 1)) {
        ++tables;
        const std::string table = html.substr(at, html.find("</table>", at) - at);
        const std::size_t body = table.find("<tbody>");
        const std::size_t columns = Count(table.substr(0, body), "<th>");
        if (body == std::string::npos)
            continue;
        for (std::size_t row = table.find("<tr>", body); row != std::string::npos; row = table.find("<tr>", row + 1))
            EXPECT_EQ(Count(table.substr(row, table.find("</tr>", row) - row), "<td>"), columns)
                << table.substr(row, 200);
    }
    EXPECT_EQ(tables, 7u); // the operation table once, three more of each entry
}

// <, > and & are written as entities, which every reader shows as the
// character: a backslash before < is shown as it stands by some.
TEST_F(Reports, MarkdownAngleBracketsAndAmpersandsShowAsTheyAre)
{
    const std::vector<std::string> names = {"<b>", "a<b", "x>y", "&amp;", "&lt;", "<!x", "<www.x.y>", "&", "<>"};
    std::string expression;
    for (const std::string &name : names)
        expression += (expression.empty() ? "" : "*") + name;
    const std::string md = Report(TReportFormat::Markdown, Entry(expression));
    EXPECT_EQ(md.find("\\<"), std::string::npos) << md;
    EXPECT_EQ(md.find("\\&"), std::string::npos) << md;
    const std::string html = ReadWith("cmark-gfm -e autolink -e table", md);
    const auto escaped = [](const std::string &text) {
        std::string out;
        for (const char c : text)
            out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
        return out;
    };
    // Each name as the text of its cell, and as the entry its push names.
    for (const std::string &name : names) {
        EXPECT_NE(html.find("<td>" + escaped(name) + "</td>"), std::string::npos) << name << "\n" << html;
        EXPECT_NE(html.find("<td>" + escaped(name) + " = -1 → в стек</td>"), std::string::npos) << name;
    }
    EXPECT_EQ(html.find("<a"), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
}

TEST_F(Reports, HtmlHasNoMarkupFromTheInput)
{
    const std::string html = Report(TReportFormat::Html, Entry(AwkwardExpression() + "+</td><script>"));
    // Every "<" opens one of the page's own tags.
    static const std::vector<std::string> own = {"html", "head", "meta", "title", "style", "body", "h1", "h2",
                                                 "h3", "section", "dl", "dt", "dd", "table", "thead", "tbody",
                                                 "tr", "th", "td"};
    auto isOwn = [&](std::size_t at) {
        if (html.compare(at, 15, "<!DOCTYPE html>") == 0)
            return true;
        std::size_t name = at + 1 + (html[at + 1] == '/');
        for (const std::string &tag : own)
            if (html.compare(name, tag.size(), tag) == 0 &&
                (html[name + tag.size()] == '>' || html[name + tag.size()] == ' '))
                return true;
        return false;
    };
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1))
        EXPECT_TRUE(isOwn(at)) << html.substr(at, 40);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    const std::string start = "<dt>Выражение</dt><dd class=\"code\">";
    const std::size_t at = html.find(start) + start.size();
    EXPECT_EQ(HtmlUnescape(html.substr(at, html.find("</dd>", at) - at)), AwkwardExpression() + "+</td><script>");
}

TEST_F(Reports, TextShowsControlsAsPictures)
{
    const std::string text = Report(TReportFormat::Text, Entry("t\tab+c\x01"));
    EXPECT_NE(text.find("Выражение: t\xE2\x90\x89" "ab+c\xE2\x90\x81\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\t'), std::string::npos);
}

// What would reach a terminal raw and command it or lay text out otherwise
// than it reads, in a name: the report holds its escape and not the bytes.
struct UnsafeCase {
    const char *name;
    std::string bytes;
    std::string shown;
};

void PrintTo(const UnsafeCase &c, std::ostream *os) { *os << c.name; }

class TextIsTerminalSafe : public Reports, public testing::WithParamInterface<UnsafeCase> {};

TEST_P(TextIsTerminalSafe, InSummaryAndTables)
{
    const UnsafeCase &c = GetParam();
    const std::string text = Report(TReportFormat::Text, Entry("q" + c.bytes + "z+1"));
    EXPECT_EQ(text.find(c.bytes), std::string::npos) << text;
    EXPECT_NE(text.find("Выражение: q" + c.shown + "z+1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nq" + c.shown + "z  "), std::string::npos) << text; // the operand table
}

const UnsafeCase UnsafeCases[] = {
    UnsafeCase{"OSC title", "\x1B]0;PWNED\x07", "\xE2\x90\x9B]0;PWNED\xE2\x90\x87"},
    UnsafeCase{"carriage return", "\r", "\xE2\x90\x8D"},
    UnsafeCase{"C1 CSI", "\xC2\x9B" "2J", "\\u009B" "2J"},
    UnsafeCase{"C1 NEL", "\xC2\x85", "\\u0085"},
    UnsafeCase{"right-to-left override", "\xE2\x80\xAE", "\\u202E"},
    UnsafeCase{"zero width space", "\xE2\x80\x8B", "\\u200B"},
    UnsafeCase{"byte order mark", "\xEF\xBB\xBF", "\\uFEFF"},
    UnsafeCase{"isolate", "\xE2\x81\xA6", "\\u2066"},
    UnsafeCase{"Arabic letter mark", "\xD8\x9C", "\\u061C"},
    UnsafeCase{"line separator", "\xE2\x80\xA8", "\\u2028"},
    UnsafeCase{"a tag beyond the BMP", "\xF3\xA0\x80\x81", "\\U000E0001"},
    UnsafeCase{"soft hyphen", "\xC2\xAD", "\\u00AD"},
    UnsafeCase{"NUL, BEL and DEL", std::string("\0\x07\x7F", 3), "\xE2\x90\x80\xE2\x90\x87\xE2\x90\xA1"},
    // A joiner outside an emoji sequence hides between letters: «a‍b» would look as «ab».
    UnsafeCase{"joiner between letters", "a\xE2\x80\x8D" "b", "a\\u200Db"},
    UnsafeCase{"joiner after an emoji, before a letter", "\xF0\x9F\x98\x80\xE2\x80\x8D" "b",
               "\xF0\x9F\x98\x80\\u200Db"},
    UnsafeCase{"joiner before an emoji, after a letter", "a\xE2\x80\x8D\xF0\x9F\x98\x80",
               "a\\u200D\xF0\x9F\x98\x80"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextIsTerminalSafe, testing::ValuesIn(UnsafeCases));

// Markdown and CSV, which a terminal shows as well when they are not
// redirected, escape the same characters the same way; CSV keeps its own
// line breaks and tabs, quoted.
class EveryFormatIsTerminalSafe : public Reports, public testing::WithParamInterface<UnsafeCase> {};

TEST_P(EveryFormatIsTerminalSafe, MarkdownAndCsv)
{
    const UnsafeCase &c = GetParam();
    const TReportEntry e = Entry("q" + c.bytes + "z+1");
    const std::string md = Report(TReportFormat::Markdown, e);
    EXPECT_EQ(md.find(c.bytes), std::string::npos) << md;
    EXPECT_EQ(MdTable(md, "Таблица операндов")[1][0], "q" + c.shown + "z");
    const std::string csv = Report(TReportFormat::Csv, e);
    const bool own = c.bytes == "\r";
    EXPECT_EQ(csv.find(c.bytes) == std::string::npos, !own) << csv;
    EXPECT_EQ(Find(ReadCsv(csv), "Операнд")[1][0], "q" + (own ? c.bytes : c.shown) + "z");
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryFormatIsTerminalSafe, testing::ValuesIn(UnsafeCases));

// Inside an emoji sequence the joiner stays: it makes one picture of several.
TEST_F(Reports, JoinerInsideAnEmojiStaysInEveryFormat)
{
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // man, woman, girl
    const std::string toned = "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD\xE2\x80\x8D\xE2\x9D\xA4"; // a wave, a skin tone, a heart
    const TReportEntry e = Entry(family + "+" + toned + "+ab");
    for (const auto format : {TReportFormat::Text, TReportFormat::Markdown, TReportFormat::Csv}) {
        const std::string report = Report(format, e);
        EXPECT_NE(report.find(family), std::string::npos) << report;
        EXPECT_NE(report.find(toned), std::string::npos) << report;
        EXPECT_EQ(report.find("200D"), std::string::npos) << report;
    }
    // One cluster, two columns wide, as a terminal shows it.
    EXPECT_NE(Report(TReportFormat::Text, e).find("\n" + family + "       -1\n"), std::string::npos)
        << Report(TReportFormat::Text, e);
}

// The operand table's values start in one column however many code points,
// bytes or columns a name's characters take.
TEST_F(Reports, TextColumnsCountWhatTheTerminalShows)
{
    const std::string text =
        Report(TReportFormat::Text, Entry("\xE6\xBC\xA2\xE5\xAD\x97+e\xCC\x81+\xF0\x9F\x98\x80+"
                                          "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD+ab"));
    EXPECT_NE(text.find("Операнд  Значение\n"
                        "-------  --------\n"
                        "\xE6\xBC\xA2\xE5\xAD\x97     -1\n" // 漢字, two wide characters
                        "e\xCC\x81        -1\n"               // e and a combining acute
                        "\xF0\x9F\x98\x80       -1\n"       // a wide emoji
                        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD       -1\n" // one with a skin tone, one cluster
                        "ab       -1\n"),
              std::string::npos)
        << text;
}

// The signs the reports write (the dash, the guillemets) take one column each
// after a letter, but join a cluster as any character does: with a mark after
// them, or after a character that prepends itself to what follows (U+0D4E).
TEST_F(Reports, TextColumnsCountTheReportsOwnSigns)
{
    const std::string text = Report(TReportFormat::Text,
                                    Entry("a\xE2\x80\x94" "b+\xC2\xAB\xD0\xB0\xC2\xBB+\xE2\x80\x94\xCC\x81+"
                                          "\xE0\xB5\x8E\xE2\x80\x94+\xD0\xB0\xCC\x81+переменная+ab"));
    EXPECT_NE(text.find("Операнд     Значение\n"
                        "----------  --------\n"
                        "a\xE2\x80\x94" "b         -1\n"                 // a—b
                        "\xC2\xAB\xD0\xB0\xC2\xBB         -1\n"          // «а»
                        "\xE2\x80\x94\xCC\x81           -1\n"           // a dash and a combining acute
                        "\xE0\xB5\x8E\xE2\x80\x94           -1\n"       // dot reph and the dash: one cluster
                        "\xD0\xB0\xCC\x81           -1\n"               // а and a combining acute
                        "переменная  -1\n"
                        "ab          -1\n"),
              std::string::npos)
        << text;
}

// A broken sequence split across two entries stays broken: the POLIZ text is
// joined of the entries made valid (the reports' own parted by blanks), and
// the report says where the expression breaks.
struct BrokenCase {
    const char *name;
    std::string expression;
    std::string polizText; // joined, as Edit3 shows it
    std::string spaced;    // as the reports show it
    std::string note;      // empty for none
};

void PrintTo(const BrokenCase &c, std::ostream *os) { *os << c.name; }

class NotUtf8 : public Reports, public testing::WithParamInterface<BrokenCase> {};

TEST_P(NotUtf8, NotedOnceAndNotJoined)
{
    const BrokenCase &c = GetParam();
    const TReportEntry e = Entry(c.expression);
    std::string polizText; // a broken byte as the writers show it
    report::AppendEscaped(polizText, PolizText(e), report::AsciiSet("", false), [](std::string &, char) {});
    EXPECT_EQ(polizText, c.polizText);
    const Json j = ReadJson(Report(TReportFormat::Json, e));
    EXPECT_EQ(j["polizText"].String(), c.spaced);
    const std::string text = Report(TReportFormat::Text, e);
    EXPECT_NE(text.find("Полиз:" + std::string(c.note.empty() ? 5 : 6, ' ') + c.spaced + "\n"), std::string::npos)
        << text;
    if (c.note.empty()) {
        EXPECT_EQ(text.find("UTF-8"), std::string::npos) << text;
        EXPECT_EQ(Report(TReportFormat::Json, e).find("utf8Note"), std::string::npos);
        return;
    }
    EXPECT_EQ(Count(text, "UTF-8"), 1u) << text;
    EXPECT_NE(text.find("Примечание: " + c.note + "\n"), std::string::npos) << text;
    EXPECT_EQ(j["utf8Note"].String(), c.note);
    EXPECT_EQ(ReadCsv(Report(TReportFormat::Csv, e))[2], (CsvTable{{"Примечание"}, {c.note}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, NotUtf8, testing::Values(
    BrokenCase{"the halves of а apart", "\xD0+\xB0", "\xEF\xBF\xBD\xEF\xBF\xBD+", "\xEF\xBF\xBD \xEF\xBF\xBD +",
               "выражение не в UTF-8: байт 1 заменён"},
    BrokenCase{"later bytes", "ab+\xFF\xC0+\xD0\xB6", "ab\xEF\xBF\xBD\xEF\xBF\xBD+\xD0\xB6+",
               "ab \xEF\xBF\xBD\xEF\xBF\xBD + \xD0\xB6 +", "выражение не в UTF-8: байт 4 заменён"},
    BrokenCase{"a surrogate", "x\xED\xA0\x80", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
               "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "выражение не в UTF-8: байт 2 заменён"},
    BrokenCase{"the bytes of U+202E apart", "\xE2\x80+\xAE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD+",
               "\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD +", "выражение не в UTF-8: байт 1 заменён"},
    BrokenCase{"the bytes of an emoji apart", "\xF0\x9F\x98+\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD+",
               "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD +", "выражение не в UTF-8: байт 1 заменён"},
    BrokenCase{"a character whole before a broken one", "\xD0\xB6\xE2+\x80\xAE",
               "\xD0\xB6\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD+", "\xD0\xB6\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD +", "выражение не в UTF-8: байт 3 заменён"},
    BrokenCase{"valid", "\xD0\xB0+b", "\xD0\xB0" "b+", "\xD0\xB0 b +", ""}));

} // namespace
