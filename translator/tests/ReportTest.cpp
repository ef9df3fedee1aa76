#include "Report.h"

#include "Arith.h"
#include "Commands.h"
#include "JsonReader.h"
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

using Values = std::vector<std::pair<std::string, float>>;

// The window's commands on one translator with a recorder attached.
class Reports : public testing::Test {
protected:
    TReportEntry Entry(const std::string &expression, const Values &values = {})
    {
        if (!commands.Build(expression).Built)
            return commands.Report();
        for (const auto &[name, value] : values)
            EXPECT_EQ(commands.SetValue(name, value), TValueOutcome::Given) << name;
        commands.Evaluate();
        return commands.Report();
    }

    TReportEntry Typical() { return Entry("a+b*2", {{"a", 3}, {"b", 4}}); }
    // Division by zero in the middle: b-4 is 0.
    TReportEntry Failed() { return Entry("a/(b-4)+1", {{"a", 3}, {"b", 4}}); }

    TArith arith;
    TCommands commands{arith};
};

// ---- readers for what the writers write ------------------------------------

// RFC 4180: records end in CR LF, a field is quoted when it holds a comma, a
// quote or a line break, and a quote inside one is doubled. Tables are
// separated by one empty line.
using CsvTable = std::vector<std::vector<std::string>>;

std::vector<CsvTable> ReadCsv(const std::string &text)
{
    std::vector<CsvTable> tables(1);
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    bool fieldStarted = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && !fieldStarted) {
            ++i;
            for (;; ++i) {
                if (i >= text.size())
                    throw std::runtime_error("unterminated quote");
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
            fieldStarted = true;
            if (i < text.size() && text[i] != ',' && text[i] != '\r')
                throw std::runtime_error("text after a closing quote");
        } else if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (c == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n')
                throw std::runtime_error("CR without LF");
            i += 2;
            if (record.empty() && !fieldStarted && field.empty()) {
                tables.emplace_back(); // the empty line between tables
                continue;
            }
            record.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
            tables.back().push_back(std::move(record));
            record.clear();
        } else if (c == '\n' || c == '"') {
            throw std::runtime_error("bare LF or quote in an unquoted field");
        } else {
            field += c;
            fieldStarted = true;
            ++i;
        }
    }
    if (!record.empty() || fieldStarted)
        throw std::runtime_error("last record without CR LF");
    return tables;
}

using namespace test_json;

std::string HtmlUnescape(const std::string &s);

// The cells of a GFM table row, backslash escapes and entities undone.
std::vector<std::string> MdCells(const std::string &line)
{
    if (line.size() < 2 || line.front() != '|' || line.back() != '|')
        throw std::runtime_error("not a table row: " + line);
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i + 1 <= line.size() - 1; ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() - 1 && std::ispunct(static_cast<unsigned char>(line[i + 1]))) {
            cell += line[++i];
        } else if (c == '|') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    for (std::string &s : cells) { // a cell's own blanks at its ends are padding
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        s = HtmlUnescape(s);
    }
    return cells;
}

// The rows of the Markdown table under a "### title" heading, header first.
std::vector<std::vector<std::string>> MdTable(const std::string &md, const std::string &title)
{
    std::size_t at = md.find("### " + title + "\n\n");
    if (at == std::string::npos)
        throw std::runtime_error("no table " + title);
    at = md.find('\n', at) + 2;
    std::vector<std::vector<std::string>> rows;
    while (at < md.size() && md[at] == '|') {
        const std::size_t end = md.find('\n', at);
        const std::string line = md.substr(at, end - at);
        if (line.find("---|") == std::string::npos)
            rows.push_back(MdCells(line));
        at = end + 1;
    }
    return rows;
}

std::string HtmlUnescape(const std::string &s)
{
    static const std::pair<const char *, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool matched = false;
        for (const auto &[name, c] : entities)
            if (s.compare(i, std::char_traits<char>::length(name), name) == 0) {
                out += c;
                i += std::char_traits<char>::length(name);
                matched = true;
                break;
            }
        if (!matched)
            out += s[i++];
    }
    return out;
}

std::size_t Count(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

CsvTable Find(const std::vector<CsvTable> &tables, const std::string &firstHeading, std::size_t nth = 0)
{
    for (const CsvTable &t : tables)
        if (!t.empty() && !t[0].empty() && t[0][0] == firstHeading && nth-- == 0)
            return t;
    throw std::runtime_error("no CSV table " + firstHeading);
}

// What `command file` writes, the file holding input: the readers of the
// formats as others read them. The command must succeed.
std::string ReadWith(const std::string &command, const std::string &input)
{
    std::string path = testing::TempDir() + "report-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        throw std::runtime_error("no temporary file");
    std::FILE *file = fdopen(fd, "wb");
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
    std::string out;
    if (std::FILE *pipe = popen((command + " '" + path + "'").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    std::remove(path.c_str());
    return out;
}

// ---- the typical use ----------------------------------------------------------

TEST_F(Reports, TextTypicalUse)
{
    const std::string text = Report(TReportFormat::Text, Typical());
    EXPECT_EQ(text.rfind("Выражение: a+b*2\n"
                         "Массив:     |a|  |+|  |b|  |*|  |2|\n"
                         "Полиз:     ab2*+\n"
                         "Значение:  11\n"
                         "\n"
                         "Таблица операций\n"
                         "Операция  Приоритет\n"
                         "--------  ---------\n"
                         "+         1\n",
                         0),
              0u)
        << text;
    // Columns are counted in characters, not bytes: the Cyrillic heading is 7 wide.
    EXPECT_NE(text.find("Таблица операндов\n"
                        "Операнд  Значение\n"
                        "-------  --------\n"
                        "a        3\n"
                        "b        4\n"
                        "2        2\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("4 * 2 = 8"), std::string::npos);
    EXPECT_NE(text.find("\nВычисление\n"), std::string::npos);
    EXPECT_NE(text.find("\nТрансляция\n"), std::string::npos);
}

TEST_F(Reports, TextColumnsLineUpWithCyrillicCells)
{
    std::vector<std::string> lines;
    {
        std::istringstream in(Report(TReportFormat::Text, Entry("переменная+x")));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    // The column where a text starts, in characters.
    auto column = [](const std::string &line, const std::string &what) {
        const std::size_t at = line.find(what);
        if (at == std::string::npos)
            return at;
        std::size_t points = 0;
        for (std::size_t i = 0; i < at; ++i)
            points += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return points;
    };
    const auto table = std::find(lines.begin(), lines.end(), "Трансляция");
    ASSERT_LT(table + 3, lines.end());
    const std::size_t actionColumn = column(table[1], "Действие");
    // Rows for переменная, + and x: each action starts under «Действие».
    const char *const actions[] = {"операнд →", "операция + →", "операнд →"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(column(table[3 + r], actions[r]), actionColumn) << table[3 + r];
}

// A cell too wide to pad a column by is shown whole: the other rows keep
// the column's width, so one huge name does not pad every line to its width.
TEST_F(Reports, TextAWideCellPadsNoOtherRow)
{
    for (const std::size_t length : {80u, 81u, 300u}) {
        const std::string name(length, 'q');
        std::vector<std::string> lines;
        {
            std::istringstream in(Report(TReportFormat::Text, Entry(name + "+x")));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        const auto table = std::find(lines.begin(), lines.end(), "Трансляция");
        ASSERT_LT(table + 5, lines.end());
        // The column where a text starts, in characters.
        auto column = [](const std::string &line, const std::string &what) {
            const std::size_t at = line.find(what);
            std::size_t points = 0;
            for (std::size_t i = 0; i < at && i < line.size(); ++i)
                points += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
            return at == std::string::npos ? at : points;
        };
        const std::size_t heading = column(table[1], "Действие");
        const std::size_t wide = column(table[3], "операнд →");
        const std::size_t named = column(table[3], name);
        ASSERT_NE(named, std::string::npos) << table[3];
        // The name's row: the action two blanks after the name, as always.
        EXPECT_EQ(wide, named + length + 2) << length;
        // The other rows: under the heading, which stands past the name only
        // when the name is narrow enough to set the column's width.
        const bool padded = length <= 80;
        EXPECT_EQ(heading == wide, padded) << length;
        EXPECT_EQ(column(table[4], "операция + →"), heading) << length;
        EXPECT_EQ(column(table[5], "операнд →"), heading) << length;
    }
}

TEST_F(Reports, MarkdownTypicalUse)
{
    const std::string md = Report(TReportFormat::Markdown, Typical());
    EXPECT_EQ(md.rfind("# Трансляция Арифметических Выражений\n\n## Выражение 1\n\n"
                       "- **Выражение:** ` a+b*2 `\n"
                       "- **Массив:** `  |a|  |+|  |b|  |*|  |2|  `\n"
                       "- **Полиз:** ` ab2*+ `\n"
                       "- **Значение:** 11\n",
                       0),
              0u)
        << md;
    EXPECT_EQ(MdTable(md, "Таблица операндов"),
              (std::vector<std::vector<std::string>>{{"Операнд", "Значение"}, {"a", "3"}, {"b", "4"}, {"2", "2"}}));
    const auto steps = MdTable(md, "Вычисление");
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[4][2], "4 * 2 = 8");
    EXPECT_EQ(steps[5][3], "11");
    EXPECT_EQ(MdTable(md, "Трансляция").back()[5], "a b 2 * +");
}

TEST_F(Reports, HtmlTypicalUse)
{
    const std::string html = Report(TReportFormat::Html, Typical());
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
    EXPECT_TRUE(html.ends_with("</body>\n</html>\n"));
    EXPECT_NE(html.find("<dt>Полиз</dt><dd class=\"code\">ab2*+</dd>"), std::string::npos);
    EXPECT_NE(html.find("<dt>Значение</dt><dd class=\"value\">11</dd>"), std::string::npos);
    EXPECT_NE(html.find("<tr><td>a</td><td>3</td></tr>"), std::string::npos);
    EXPECT_NE(html.find("<td>4 * 2 = 8</td>"), std::string::npos);
    // Self-contained: nothing to fetch, nothing to run.
    for (const char *outside : {"<script", "<link", "<img", "src=", "href=", "url(", "@import"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

TEST_F(Reports, CsvTypicalUse)
{
    const auto tables = ReadCsv(Report(TReportFormat::Csv, Typical()));
    ASSERT_EQ(tables.size(), 7u);
    EXPECT_EQ(tables[0], (CsvTable{{"Выражение", "Полиз", "Итог", "Значение", "Ошибка", "Элемент ошибки"},
                                   {"a+b*2", "ab2*+", "Значение", "11", "", ""}}));
    EXPECT_EQ(tables[1], (CsvTable{{"№ лексемы", "Лексема", "Смещение", "Длина"},
                                   {"1", "a", "0", "1"},
                                   {"2", "'+", "1", "1"},
                                   {"3", "b", "2", "1"},
                                   {"4", "*", "3", "1"},
                                   {"5", "2", "4", "1"}}));
    // Each POLIZ entry names the token it came from.
    EXPECT_EQ(tables[2], (CsvTable{{"№ элемента", "Элемент Полиза", "№ лексемы"},
                                   {"1", "a", "1"},
                                   {"2", "b", "3"},
                                   {"3", "2", "5"},
                                   {"4", "*", "4"},
                                   {"5", "'+", "2"}}));
    EXPECT_EQ(tables[3].size(), 6u);
    EXPECT_EQ(tables[3][3], (std::vector<std::string>{"*", "2"}));
    EXPECT_EQ(tables[4], (CsvTable{{"Операнд", "Значение"}, {"a", "3"}, {"b", "4"}, {"2", "2"}}));
    EXPECT_EQ(tables[5][0][0], "Шаг трансляции");
    EXPECT_EQ(tables[5].back()[5], "a b 2 * +");
    const CsvTable &evaluation = tables[6];
    ASSERT_EQ(evaluation.size(), 6u);
    EXPECT_EQ(evaluation[0], (std::vector<std::string>{"Шаг вычисления", "Элемент", "Действие", "Стек значений",
                                                       "Точно (double)", "Сохранено (float)", "Округлено", "Биты",
                                                       "Замечание"}));
    // An operand's row carries the bits of the value it pushes, as an operation's does.
    EXPECT_EQ(evaluation[1], (std::vector<std::string>{"1", "a", "a = 3 → в стек", "3", "", "", "", "40400000", ""}));
    EXPECT_EQ(evaluation[4], (std::vector<std::string>{"4", "*", "4 * 2 = 8", "3 8", "8", "8", "", "41000000", ""}));
    EXPECT_EQ(evaluation[5][3], "11");
}

TEST_F(Reports, JsonTypicalUse)
{
    const Json j = ReadJson(Report(TReportFormat::Json, Typical()));
    EXPECT_EQ(j["expression"].String(), "a+b*2");
    EXPECT_EQ(j["status"].String(), "value");
    EXPECT_EQ(j["value"].Number(), 11);
    EXPECT_TRUE(j["error"].IsNull());
    EXPECT_TRUE(j["errorEntry"].IsNull());
    EXPECT_EQ(j["polizText"].String(), "ab2*+");
    ASSERT_EQ(j["tokens"].Array().size(), 5u);
    EXPECT_EQ(j["tokens"][2]["text"].String(), "b");
    EXPECT_EQ(j["tokens"][2]["offset"].Number(), 2);
    const int tokenOf[] = {0, 2, 4, 3, 1}; // a b 2 * +
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(j["poliz"][i]["token"].Number(), tokenOf[i]) << "entry " << i;
    EXPECT_EQ(j["operations"][4]["name"].String(), "^");
    EXPECT_EQ(j["operations"][4]["priority"].Number(), 3);
    EXPECT_EQ(j["operands"][1]["name"].String(), "b");
    EXPECT_EQ(j["operands"][1]["value"].Number(), 4);
    EXPECT_EQ(j["translation"].Array().size(), commands.Recorder.Translation.size());
    const Json &last = j["translation"][commands.Recorder.Translation.size() - 1];
    EXPECT_EQ(last["poliz"].Array().size(), 5u);
    EXPECT_TRUE(last["token"].IsNull()); // a row of the final drain
    const Json &times = j["evaluation"][3];
    EXPECT_EQ(times["action"].String(), "4 * 2 = 8");
    EXPECT_TRUE(times["operation"].Bool());
    EXPECT_EQ(times["exact"].Number(), 8);
    EXPECT_FALSE(times["rounded"].Bool());
    EXPECT_EQ(times["bits"].String(), "41000000");
    EXPECT_EQ(times["stack"][1].Number(), 8);
    EXPECT_EQ(j["evaluation"][0]["action"].String(), "a = 3 → в стек");
    EXPECT_EQ(j["evaluation"][0]["bits"].String(), "40400000"); // a = 3 pushed: its bits as the tables show
}

TEST_F(Reports, RoundingIsMarkedInEveryFormat)
{
    const TReportEntry third = Entry("1/3");
    const Json j = ReadJson(Report(TReportFormat::Json, third));
    const Json &row = j["evaluation"][2];
    EXPECT_TRUE(row["rounded"].Bool());
    EXPECT_EQ(row["exact"].Number(), 1.0 / 3);
    EXPECT_EQ(static_cast<float>(row["stored"].Number()), 1.0f / 3);
    EXPECT_EQ(row["bits"].String(), "3EAAAAAB");
    EXPECT_EQ(ReadCsv(Report(TReportFormat::Csv, third))[6][3],
              (std::vector<std::string>{"3", "/", "1 / 3 = 0.333333343267441", "0.333333343267441",
                                        "0.3333333333333333", "0.33333334", "да", "3EAAAAAB", ""}));
    EXPECT_NE(Report(TReportFormat::Html, third).find("<tr class=\"rounded\"><td>3</td>"), std::string::npos);
}

// Every number of the JSON reads back as the value computed: the singles
// (operands, stacks, what was stored, the value) as singles, the exact
// results as doubles, bit for bit.
struct ExactCase {
    const char *name;
    std::string expression;
    Values values;
};

void PrintTo(const ExactCase &c, std::ostream *os) { *os << c.name; }

class JsonNumbers : public Reports, public testing::WithParamInterface<ExactCase> {};

std::uint32_t SingleBits(const Json &number) { return std::bit_cast<std::uint32_t>(static_cast<float>(number.Number())); }
std::uint32_t SingleBits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST_P(JsonNumbers, ReadBackBitForBit)
{
    const ExactCase &c = GetParam();
    const TReportEntry e = Entry(c.expression, c.values);
    ASSERT_EQ(e.Status, TReportStatus::Value);
    const Json j = ReadJson(Report(TReportFormat::Json, e));
    EXPECT_EQ(SingleBits(j["value"]), SingleBits(e.Value));
    ASSERT_EQ(j["operands"].Array().size(), e.Operands.size());
    for (std::size_t i = 0; i < e.Operands.size(); ++i)
        EXPECT_EQ(SingleBits(j["operands"][i]["value"]), SingleBits(e.Operands[i].second)) << e.Operands[i].first.View();
    ASSERT_EQ(j["evaluation"].Array().size(), e.Evaluation.size());
    TValueStackReplay stacks(e.Evaluation);
    for (std::size_t i = 0; i < e.Evaluation.size(); ++i) {
        const TEvaluationRow &r = e.Evaluation[i];
        const Json &row = j["evaluation"][i];
        const std::vector<float> &stack = stacks.After(i);
        ASSERT_EQ(row["stack"].Array().size(), stack.size()) << "row " << i;
        for (std::size_t k = 0; k < stack.size(); ++k)
            EXPECT_EQ(SingleBits(row["stack"][k]), SingleBits(stack[k])) << "row " << i;
        if (!r.IsOperation)
            continue;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(row["exact"].Number()), std::bit_cast<std::uint64_t>(r.Exact)) << "row " << i;
        EXPECT_EQ(SingleBits(row["stored"]), SingleBits(r.Stored)) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonNumbers, testing::Values(
    ExactCase{"a third", "a/b", {{"a", 1}, {"b", 3}}},
    ExactCase{"tenths", "a*b+a", {{"a", 0.1f}, {"b", 0.2f}}},
    ExactCase{"the least single and the largest", "a*b-b", {{"a", 1e-45f}, {"b", 3.4e38f}}},
    ExactCase{"a root in double", "a^b", {{"a", 2}, {"b", 0.5f}}},
    ExactCase{"negative zero", "a*b", {{"a", -1}, {"b", 0}}},
    ExactCase{"seven digits and more", "a/b/b", {{"a", 1234567.9f}, {"b", 7}}}));

// ---- a failed evaluation and a refused build ------------------------------------

TEST_F(Reports, FailedEvaluationInEachFormat)
{
    const TReportEntry e = Failed(); // a / ( b - 4 ) + 1 -> a b 4 - / 1 +
    ASSERT_EQ(e.Status, TReportStatus::Failed);
    const std::string error = "Ошибка: деление на ноль";
    const std::string fault = "деление на ноль"; // beside a label that says «Ошибка» already

    const Json j = ReadJson(Report(TReportFormat::Json, e));
    EXPECT_EQ(j["status"].String(), "failed");
    EXPECT_TRUE(j["value"].IsNull());
    EXPECT_EQ(j["error"].String(), error);
    EXPECT_EQ(j["errorEntry"].Number(), 4);
    const JsonArray &steps = j["evaluation"].Array();
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(steps.back()["error"].Bool());
    EXPECT_EQ(steps.back()["action"].String(), "3 / 0: деление на ноль"); // the operation and the operands it found
    EXPECT_EQ(steps.back()["stack"].Array().size(), 2u);

    const auto tables = ReadCsv(Report(TReportFormat::Csv, e));
    EXPECT_EQ(tables[0][1], (std::vector<std::string>{"a/(b-4)+1", "ab4-/1+", "Ошибка вычисления", "", fault, "5"}));
    EXPECT_EQ(tables[6].back()[2], "3 / 0: деление на ноль");
    EXPECT_EQ(tables[6][3][7], "40800000"); // the literal 4 pushed
    EXPECT_EQ(tables[6].back()[7], "");      // the error row pushes nothing

    const std::string shown = fault + " (элемент Полиза 5: /)";
    EXPECT_NE(Report(TReportFormat::Text, e).find("\nОшибка вычисления: " + shown + "\n"), std::string::npos);
    EXPECT_NE(Report(TReportFormat::Markdown, e).find("- **Ошибка вычисления:** " + shown + "\n"), std::string::npos);
    const std::string html = Report(TReportFormat::Html, e);
    EXPECT_NE(html.find("<dt>Ошибка вычисления</dt><dd class=\"error\">" + shown + "</dd>"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"error\">"), std::string::npos);
    // No format says «Ошибка» twice in a row.
    for (const TReportFormat format : {TReportFormat::Text, TReportFormat::Markdown, TReportFormat::Html,
                                       TReportFormat::Csv, TReportFormat::Json}) {
        std::istringstream lines(Report(format, e));
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(Count(line, "Ошибка"), 1u) << line;
    }
}

// «Изменить Таблицу» after «ВЫЧИСЛИТЬ!!!»: the report shows the values the
// evaluation read, beside its result, and says that the table holds others now.
TEST_F(Reports, ValuesChangedSinceTheEvaluationAreNoted)
{
    const TReportEntry fresh = Typical();
    commands.SetValue("a", 5);
    const TReportEntry changed = commands.Report();
    const std::string note = "значения операндов изменены после вычисления: нажмите «ВЫЧИСЛИТЬ!!!»";
    const std::string markdown = "значения операндов изменены после вычисления: нажмите «ВЫЧИСЛИТЬ\\!\\!\\!»";
    const std::pair<TReportFormat, std::string> shown[] = {
        {TReportFormat::Text, note}, {TReportFormat::Html, note}, {TReportFormat::Markdown, markdown}};
    for (const auto &[format, text] : shown) {
        EXPECT_EQ(Report(format, fresh).find(text), std::string::npos);
        EXPECT_NE(Report(format, changed).find(text), std::string::npos);
    }
    EXPECT_NE(Report(TReportFormat::Text, changed).find("Примечание: " + note + "\n"), std::string::npos);

    const auto tables = ReadCsv(Report(TReportFormat::Csv, changed));
    EXPECT_EQ(tables[1], (CsvTable{{"Примечание"}, {note}}));
    EXPECT_EQ(ReadCsv(Report(TReportFormat::Csv, fresh)).size() + 1, tables.size());

    const Json j = ReadJson(Report(TReportFormat::Json, changed));
    EXPECT_EQ(j["operandsSince"].String(), "changed");
    EXPECT_EQ(j["value"].Number(), 11);
    EXPECT_EQ(j["operands"][0]["name"].String(), "a");
    EXPECT_EQ(j["operands"][0]["value"].Number(), 3); // as read, not the 5 given since
    EXPECT_THROW(ReadJson(Report(TReportFormat::Json, fresh))["operandsSince"], std::runtime_error);

    commands.Reset(); // the operands it read are gone: a new build is due first
    const TReportEntry removed = commands.Report();
    EXPECT_NE(Report(TReportFormat::Text, removed)
                  .find("Примечание: операнды удалены из таблицы после вычисления: нажмите «Создать Полиз», "
                        "затем «ВЫЧИСЛИТЬ!!!»\n"),
              std::string::npos);
    EXPECT_EQ(ReadJson(Report(TReportFormat::Json, removed))["operandsSince"].String(), "removed");
}

TEST_F(Reports, RefusedBuildCarriesTheTranslatorsReason)
{
    std::string expression = "a0";
    for (int i = 1; i < 26; ++i)
        expression += "+a" + std::to_string(i); // 51 tokens
    const TReportEntry e = Entry(expression);
    ASSERT_EQ(e.Status, TReportStatus::Refused);
    const Json j = ReadJson(Report(TReportFormat::Json, e));
    EXPECT_EQ(j["status"].String(), "refused");
    EXPECT_EQ(j["error"].String(), "Выражение слишком длинное: не более 50 лексем.");
    EXPECT_TRUE(j["evaluation"].Array().empty());
    const auto tables = ReadCsv(Report(TReportFormat::Csv, e));
    EXPECT_EQ(tables[0][1][2], "Построение отклонено");
    EXPECT_EQ(tables[6].size(), 1u); // the heading row alone
}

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
    EXPECT_EQ(tables[0][1][0], expression);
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
    EXPECT_EQ(tables[0][1], (std::vector<std::string>{"'=1-@x*\tt+\rr", "'=1@x\tt*-\rr+", "Значение", "-3", "", ""}));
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
        {"Шаг вычисления", 5, {"5", "'-", "'-1 - 1 = -2", "-2", "-2", "-2", "", "C0000000", ""}},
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
    EXPECT_TRUE(tables[0][1][0] == name);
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
    EXPECT_EQ(tables, 8u);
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
// joined of the entries made valid, and the report says where the expression breaks.
struct BrokenCase {
    const char *name;
    std::string expression;
    std::string polizText;
    std::string note; // empty for none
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
    EXPECT_EQ(j["polizText"].String(), c.polizText);
    const std::string text = Report(TReportFormat::Text, e);
    EXPECT_NE(text.find("Полиз:" + std::string(c.note.empty() ? 5 : 6, ' ') + c.polizText + "\n"), std::string::npos)
        << text;
    if (c.note.empty()) {
        EXPECT_EQ(text.find("UTF-8"), std::string::npos) << text;
        EXPECT_EQ(Report(TReportFormat::Json, e).find("utf8Note"), std::string::npos);
        return;
    }
    EXPECT_EQ(Count(text, "UTF-8"), 1u) << text;
    EXPECT_NE(text.find("Примечание: " + c.note + "\n"), std::string::npos) << text;
    EXPECT_EQ(j["utf8Note"].String(), c.note);
    EXPECT_EQ(ReadCsv(Report(TReportFormat::Csv, e))[1], (CsvTable{{"Примечание"}, {c.note}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, NotUtf8, testing::Values(
    BrokenCase{"the halves of а apart", "\xD0+\xB0", "\xEF\xBF\xBD\xEF\xBF\xBD+",
               "выражение не в UTF-8: байт 1 заменён"},
    BrokenCase{"later bytes", "ab+\xFF\xC0+\xD0\xB6", "ab\xEF\xBF\xBD\xEF\xBF\xBD+\xD0\xB6+",
               "выражение не в UTF-8: байт 4 заменён"},
    BrokenCase{"a surrogate", "x\xED\xA0\x80", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
               "выражение не в UTF-8: байт 2 заменён"},
    BrokenCase{"the bytes of U+202E apart", "\xE2\x80+\xAE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD+",
               "выражение не в UTF-8: байт 1 заменён"},
    BrokenCase{"the bytes of an emoji apart", "\xF0\x9F\x98+\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD+",
               "выражение не в UTF-8: байт 1 заменён"},
    BrokenCase{"a character whole before a broken one", "\xD0\xB6\xE2+\x80\xAE",
               "\xD0\xB6\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD+", "выражение не в UTF-8: байт 3 заменён"},
    BrokenCase{"valid", "\xD0\xB0+b", "\xD0\xB0" "b+", ""}));

// ---- documents of several entries ---------------------------------------------------

TEST_F(Reports, SeveralEntriesMakeOneDocument)
{
    const std::vector<TReportEntry> entries = {Typical(), Failed(), Entry("c")};

    const Json j = ReadJson(Report(TReportFormat::Json, entries));
    ASSERT_EQ(j.Array().size(), 3u);
    EXPECT_EQ(j[0]["value"].Number(), 11);
    EXPECT_EQ(j[1]["status"].String(), "failed");
    EXPECT_EQ(j[2]["expression"].String(), "c");
    // The one operand table grew: a, b, 2 first, then 4, 1, then c.
    EXPECT_EQ(j[2]["operands"].Array().size(), 6u);

    const auto tables = ReadCsv(Report(TReportFormat::Csv, entries));
    EXPECT_EQ(tables.size(), 21u);
    EXPECT_EQ(Find(tables, "Выражение", 2)[1][0], "c");

    const std::string html = Report(TReportFormat::Html, entries);
    EXPECT_EQ(Count(html, "<!DOCTYPE html>"), 1u);
    EXPECT_EQ(Count(html, "<section>"), 3u);
    EXPECT_NE(html.find("<h2>Выражение 3</h2>"), std::string::npos);

    const std::string md = Report(TReportFormat::Markdown, entries);
    EXPECT_EQ(Count(md, "# Трансляция Арифметических Выражений\n"), 1u);
    EXPECT_NE(md.find("\n## Выражение 3\n"), std::string::npos);

    const std::string text = Report(TReportFormat::Text, entries);
    EXPECT_EQ(Count(text, "Выражение: "), 3u);
}

// The writers keep what they made of recurring cells from entry to entry,
// within a bound: a long document of many distinct names has each in its place.
TEST_F(Reports, ManyDistinctNamesEachInItsPlace)
{
    std::vector<TReportEntry> entries;
    for (int i = 0; i < 5000; ++i) {
        commands.Reset();
        entries.push_back(Entry("v" + std::to_string(i) + "+" + std::to_string(i % 100), {{"v" + std::to_string(i), 1}}));
    }
    const auto tables = ReadCsv(Report(TReportFormat::Csv, entries));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CsvTable operands = Find(tables, "Операнд", i);
        ASSERT_EQ(operands.size(), 3u) << i;
        EXPECT_EQ(operands[1], (std::vector<std::string>{"v" + std::to_string(i), "1"}));
        EXPECT_EQ(operands[2][0], std::to_string(i % 100));
    }
    const std::string text = Report(TReportFormat::Text, entries);
    for (const int i : {0, 4095, 4096, 4999})
        EXPECT_NE(text.find("Выражение: v" + std::to_string(i) + "+" + std::to_string(i % 100) + "\n"),
                  std::string::npos)
            << i;
}

TEST_F(Reports, OneEntryInJsonIsAnObject)
{
    EXPECT_EQ(Report(TReportFormat::Json, Typical()).front(), '{');
    EXPECT_EQ(Report(TReportFormat::Json, std::vector<TReportEntry>{Typical()}).front(), '[');
    EXPECT_EQ(Report(TReportFormat::Json, std::vector<TReportEntry>{}), "[]\n");
}

TEST(ReportFormat, Names)
{
    TReportFormat f = TReportFormat::Text;
    EXPECT_TRUE(ParseReportFormat("json", f));
    EXPECT_EQ(f, TReportFormat::Json);
    EXPECT_TRUE(ParseReportFormat("markdown", f));
    EXPECT_EQ(f, TReportFormat::Markdown);
    EXPECT_FALSE(ParseReportFormat("JSON", f));
    EXPECT_FALSE(ParseReportFormat("md", f));
    EXPECT_EQ(f, TReportFormat::Markdown); // left as it was
}

// ---- the locale's decimal separator ---------------------------------------------------

class CommaLocale : public Reports {
protected:
    void SetUp() override
    {
        if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
            GTEST_SKIP() << "no ru_RU.UTF-8 locale here";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(CommaLocale, JsonNumbersKeepThePointOthersShowTheComma)
{
    const TReportEntry e = Entry("a/2", {{"a", 1.5f}});
    const Json j = ReadJson(Report(TReportFormat::Json, e));
    EXPECT_EQ(j["value"].Number(), 0.75);
    EXPECT_EQ(j["operands"][0]["value"].Number(), 1.5);
    const TReportEntry third = Entry("1/3");
    const Json row = ReadJson(Report(TReportFormat::Json, third))["evaluation"][2];
    EXPECT_EQ(row["exact"].Number(), 1.0 / 3);
    EXPECT_EQ(static_cast<float>(row["stored"].Number()), 1.0f / 3);
    EXPECT_NE(Report(TReportFormat::Text, e).find("Значение:  0,75\n"), std::string::npos);
    EXPECT_EQ(ReadCsv(Report(TReportFormat::Csv, e))[0][1][3], "0,75");
}

// A reader of doubles (Python's json, JavaScript) takes a number for the
// double it reads: a single's own shortest digits, 0.33333334, read as
// another number than the one stored. Every single goes as its double.
TEST_F(Reports, JsonSinglesReadAsTheStoredValue)
{
    const TReportEntry e = Entry("a/3", {{"a", 1}});
    const std::string json = Report(TReportFormat::Json, e);
    for (const char *field : {"\"stored\":0.3333333432674408,", "\"stack\":[0.3333333432674408]",
                              "\"value\":0.3333333432674408", "\"exact\":0.3333333333333333,"})
        EXPECT_NE(json.find(field), std::string::npos) << field << '\n' << json;
    const Json j = ReadJson(json);
    EXPECT_EQ(j["value"].Number(), static_cast<double>(1.0f / 3));
    EXPECT_EQ(j["evaluation"][2]["stored"].Number(), static_cast<double>(1.0f / 3));
    EXPECT_EQ(ReadJson(Report(TReportFormat::Json, Entry("a", {{"a", 0.1f}})))["operands"][0]["value"].Number(),
              static_cast<double>(0.1f));
    // The tables keep the single's own digits.
    EXPECT_EQ(Find(ReadCsv(Report(TReportFormat::Csv, e)), "Шаг вычисления")[3][5], "0.33333334");
}

// The texts of numbers are kept from entry to entry: in the separator of the
// locale at the time of each entry, not of the first.
TEST_F(CommaLocale, KeptNumbersFollowTheLocale)
{
    const TReportEntry e = Entry("a/2", {{"a", 1.5f}});
    std::setlocale(LC_NUMERIC, "C");
    const std::string point = Report(TReportFormat::Text, e);
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    const std::string comma = Report(TReportFormat::Text, e);
    EXPECT_NE(point.find("Значение:  0.75\n"), std::string::npos) << point;
    EXPECT_NE(point.find("1.5 / 2 = 0.75"), std::string::npos) << point;
    EXPECT_NE(comma.find("Значение:  0,75\n"), std::string::npos) << comma;
    EXPECT_NE(comma.find("1,5 / 2 = 0,75"), std::string::npos) << comma;
    for (const auto format : {TReportFormat::Markdown, TReportFormat::Html, TReportFormat::Csv})
        EXPECT_NE(Report(format, e).find("0,75"), std::string::npos);
}

} // namespace
