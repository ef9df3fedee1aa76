// The report writers: each format's typical use, a failed evaluation and a
// refused build, documents of several entries and the locale's separator.
// ReportEscapingTest.cpp has the text that needs escaping.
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
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>


namespace {

using namespace report_test;

// ---- the typical use ----------------------------------------------------------

TEST_F(Reports, TextTypicalUse)
{
    const std::string text = Report(TReportFormat::Text, Typical());
    // The language's operation table once, above the expressions.
    EXPECT_EQ(text.rfind("Таблица операций\n"
                         "Операция  Приоритет\n"
                         "--------  ---------\n"
                         "+         1\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n^         3\n"
                        "\n"
                        "Выражение: a+b*2\n"
                        "Массив:     |a|  |+|  |b|  |*|  |2|\n"
                        "Полиз:     a b 2 * +\n"
                        "Значение:  11\n"
                        "\n"
                        "Таблица операндов\n"),
              std::string::npos)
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
    const char *const actions[] = {"операнд →", "операция «+» →", "операнд →"};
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
        EXPECT_EQ(column(table[4], "операция «+» →"), heading) << length;
        EXPECT_EQ(column(table[5], "операнд →"), heading) << length;
    }
}

TEST_F(Reports, MarkdownTypicalUse)
{
    const std::string md = Report(TReportFormat::Markdown, Typical());
    EXPECT_EQ(md.rfind("# Трансляция Арифметических Выражений\n\n### Таблица операций\n\n", 0), 0u) << md;
    EXPECT_NE(md.find("| ^ | 3 |\n\n## Выражение 1\n\n"
                      "- **Выражение:** ` a+b*2 `\n"
                      "- **Массив:** `  |a|  |+|  |b|  |*|  |2|  `\n"
                      "- **Полиз:** ` a b 2 * + `\n"
                      "- **Значение:** 11\n"),
              std::string::npos)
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
    EXPECT_NE(html.find("<dt>Полиз</dt><dd class=\"code\">a b 2 * +</dd>"), std::string::npos);
    EXPECT_LT(html.find("<h3>Таблица операций</h3>"), html.find("<section>"));
    EXPECT_EQ(Count(html, "<h3>Таблица операций</h3>"), 1u);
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
    // The operation table first, as in every format but JSON.
    EXPECT_EQ(tables[0].size(), 6u);
    EXPECT_EQ(tables[0][3], (std::vector<std::string>{"*", "2"}));
    EXPECT_EQ(tables[1], (CsvTable{{"Выражение", "Полиз", "Итог", "Значение", "Ошибка", "Элемент ошибки"},
                                   {"a+b*2", "a b 2 * +", "Значение", "11", "", ""}}));
    EXPECT_EQ(tables[2], (CsvTable{{"№ лексемы", "Лексема", "Смещение", "Длина"},
                                   {"1", "a", "0", "1"},
                                   {"2", "'+", "1", "1"},
                                   {"3", "b", "2", "1"},
                                   {"4", "*", "3", "1"},
                                   {"5", "2", "4", "1"}}));
    // Each POLIZ entry names the token it came from.
    EXPECT_EQ(tables[3], (CsvTable{{"№ элемента", "Элемент Полиза", "№ лексемы"},
                                   {"1", "a", "1"},
                                   {"2", "b", "3"},
                                   {"3", "2", "5"},
                                   {"4", "*", "4"},
                                   {"5", "'+", "2"}}));
    EXPECT_EQ(tables[4], (CsvTable{{"Операнд", "Значение"}, {"a", "3"}, {"b", "4"}, {"2", "2"}}));
    EXPECT_EQ(tables[5][0][0], "Шаг трансляции");
    EXPECT_EQ(tables[5].back()[5], "a b 2 * +");
    const CsvTable &evaluation = tables[6];
    ASSERT_EQ(evaluation.size(), 6u);
    EXPECT_EQ(evaluation[0], (std::vector<std::string>{"Шаг вычисления", "Элемент", "Действие", "Стек значений",
                                                       "Точно", "В одинарной точности", "Округлено", "Биты",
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
    EXPECT_EQ(j["polizText"].String(), "a b 2 * +");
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
    EXPECT_EQ(tables[1][1], (std::vector<std::string>{"a/(b-4)+1", "a b 4 - / 1 +", "Ошибка вычисления", "", fault, "5"}));
    EXPECT_EQ(tables[6].back()[2], "3 / 0: деление на ноль");
    EXPECT_EQ(tables[6][3][7], "40800000"); // the literal 4 pushed
    EXPECT_EQ(tables[6].back()[7], "");      // the error row pushes nothing

    const std::string shown = fault + " (элемент Полиза 5: «/»)"; // a sign or a bracket reads as one only in «»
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
    EXPECT_EQ(tables[2], (CsvTable{{"Примечание"}, {note}}));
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
    EXPECT_EQ(tables[1][1][2], "Построение отклонено");
    EXPECT_EQ(tables[6].size(), 1u); // the heading row alone
}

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

    // The operation table once, at the top; six tables of each entry.
    const auto tables = ReadCsv(Report(TReportFormat::Csv, entries));
    EXPECT_EQ(tables.size(), 19u);
    EXPECT_EQ(tables[0][0], (std::vector<std::string>{"Операция", "Приоритет"}));
    EXPECT_EQ(Find(tables, "Выражение", 2)[1][0], "c");
    EXPECT_THROW(Find(tables, "Операция", 1), std::runtime_error);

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

// The compact layout: each expression and its two step tables, nothing
// else; on paper several to a page.
TEST_F(Reports, CompactLayoutHoldsTheStepTablesAlone)
{
    const std::vector<TReportEntry> entries = {Typical(), Failed(), Entry("c")};
    const auto compact = [&](TReportFormat format) {
        std::ostringstream out;
        TReportWriter writer(out, format, TReportLayout::Compact);
        for (const TReportEntry &e : entries)
            writer.Add(e);
        writer.Finish();
        return out.str();
    };
    struct Case {
        TReportFormat format;
        std::string expression; // the first entry's expression as shown
        std::string steps;      // what begins a step table
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {TReportFormat::Text, "Выражение: a+b*2\n\nТрансляция\n", "\nТрансляция\n",
         {"Таблица операций", "Таблица операндов", "\nПолиз:", "\nМассив:", "\nЗначение:"}},
        {TReportFormat::Markdown, "- **Выражение:** ` a+b*2 `\n\n### Трансляция\n", "### Трансляция\n",
         {"Таблица операций", "Таблица операндов", "**Полиз:**", "**Массив:**"}},
        {TReportFormat::Html, "<h2>Выражение 1: <code>a+b*2</code></h2>\n<h3>Трансляция</h3>", "<h3>Трансляция</h3>",
         {"Таблица операций", "Таблица операндов", "<dt>", "<section>"}},
        {TReportFormat::Csv, "Итог,Значение,Ошибка,Элемент ошибки\r\na+b*2,a b 2 * +,Значение,11,,\r\n\r\nШаг трансляции,",
         "Шаг трансляции,", {"Операция,Приоритет", "Операнд,Значение", "№ лексемы"}},
    };
    for (const Case &c : cases) {
        const std::string report = compact(c.format);
        EXPECT_NE(report.find(c.expression), std::string::npos) << report;
        EXPECT_EQ(Count(report, c.steps), 3u) << report;
        for (const std::string &a : c.absent)
            EXPECT_EQ(report.find(a), std::string::npos) << a << "\n" << report;
    }
    EXPECT_EQ(Count(compact(TReportFormat::Html), "<section class=\"compact\">"), 3u);
    EXPECT_EQ(ReadCsv(compact(TReportFormat::Csv)).size(), 9u) << "an outcome and two step tables of each";
    // An empty expression's row is no empty line, which would part two tables.
    std::ostringstream empty;
    {
        TReportWriter writer(empty, TReportFormat::Csv, TReportLayout::Compact);
        writer.Add(Entry(""));
        writer.Add(Typical());
    }
    EXPECT_EQ(ReadCsv(empty.str()).size(), 6u) << empty.str();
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
    EXPECT_EQ(ReadCsv(Report(TReportFormat::Csv, e))[1][1][3], "0,75");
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
