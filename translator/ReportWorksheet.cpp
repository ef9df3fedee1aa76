/*
 * Turns a list of solved exercises into a task sheet, an answer key or both, as text, Markdown,
 * HTML, CSV or JSON. SolveExercise runs one exercise through TCommands and keeps the report beside
 * it in a TWorksheetItem; WriteWorksheet then takes a list of these and picks the format. The
 * tasks are written from the Exercise half of an item and the answers from its Answer half, which
 * AnswerOf reduces to a rounded value or a status text, except in JSON, which reads the report
 * itself. Tasks and answers follow the same list order, so the numbers in the key match those on
 * the sheet.
 */
#include "Worksheet.h"

#include "Commands.h"
#include "DecimalText.h"
#include "ReportCells.h"
#include "ReportWriters.h"
#include "SysUtils.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace std::string_view_literals;

constexpr std::string_view Instruction = "Переведите выражение в Полиз и вычислите его значение.";
// Ends with a blank because the number is appended directly after it.
constexpr std::string_view SingleNote = "в одинарной точности: ";

// The blanks to write in, in the text formats: wide enough for a POLIZ of
// the longest exercise written by hand.
constexpr std::size_t PolizRoom = 44, ValueRoom = 20, NameRoom = 30, ClassRoom = 8, DateRoom = 12;

// «при a = 1; b = 2», and the names left without a value: «не задано: 0.5».
std::string GivenValues(const TExercise &e, bool with = true)
{
    // With both kinds present the result reads «при a = 1; b = 2; не задано: c». With neither it
    // is empty, and the task writers test for that to leave the line out. The CSV passes false for
    // with, as its column header already says what the cell holds.
    std::string out;
    for (const TExerciseValue &v : e.Values) {
        if (!out.empty())
            out += "; ";
        else if (with)
            out += "при ";
        out += v.Name + " = " + v.Value;
    }
    // The first name brings the label, after "; " if values stand before it; later names are
    // joined by ", ".
    for (std::size_t i = 0; i < e.Unset.size(); ++i)
        out += (i ? ", " : out.empty() ? "не задано: " : "; не задано: ") + e.Unset[i];
    return out;
}

// The tasks and the key get the same level and seed in their headings, which is how a key printed
// apart is matched to its sheet: «Ответы: уровень 2, вариант 17».
std::string Heading(std::string_view what, int level, std::uint64_t seed)
{
    return std::string(what) + ": уровень " + std::to_string(level) + ", вариант " + std::to_string(seed);
}

// The digits of a positive value's shortest text, from the first nonzero
// one, and the place of the point: the value is 0.digits × 10^point.
void DigitsOf(float magnitude, std::string &digits, int &point)
{
    const TDecimalText shortest = ShortestDecimal(magnitude);
    const std::string_view text = shortest.View();
    // Without an 'e' this is the text's length, so the mantissa is the whole text and the exponent
    // stays 0.
    const std::size_t e = std::min(text.find('e'), text.size());
    int exponent = 0;
    if (e < text.size()) // from_chars takes a '-' but no '+'
        std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    const std::string_view mantissa = text.substr(0, e);
    digits.clear();
    std::copy_if(mantissa.begin(), mantissa.end(), std::back_inserter(digits), [](char c) { return c != '.'; });
    // The digits still hold the zeros of a value below one: 0.05 gives "005", so two are dropped
    // here. A zero would have no digit to stop at, which is why the value must be positive.
    const std::size_t zeros = digits.find_first_not_of('0');
    digits.erase(0, zeros);
    // Each dropped zero moves the point one place left. 12.5 gives "125" and point 2; 0.05 gives
    // "5" and 1 - 2 = -1; 1e-05 gives "5" places less than 1, so "1" and point -4.
    point = static_cast<int>(std::min(mantissa.find('.'), mantissa.size())) - static_cast<int>(zeros) + exponent;
}

} // namespace

std::string StudentValue(float value)
{
    // These have no 0.digits × 10^point form, which DigitsOf needs.
    if (!std::isfinite(value) || value == 0)
        return FloatToStr(value);
    // The single's shortest digits are those a student's own sum ends in:
    // 1.6, not the 1.60000002384186 that single precision holds.
    std::string digits;
    int point = 0;
    DigitsOf(std::fabs(value), digits, point);
    constexpr int Significant = 4, Widest = 15;
    // Past these bounds plain notation would be mostly filler zeros, so FloatToStr writes the
    // value instead.
    if (point > Widest || point < -Widest)
        return FloatToStr(value);
    // For 12345.6 the point is 5, so five digits are kept; for 0.05 it is -1 and the four apply.
    const int keep = std::max(Significant, point);
    // The digit just past the kept ones decides the rounding, and this test ensures that there is
    // one. The sign is added later, so halves go away from zero on both sides.
    if (static_cast<int>(digits.size()) > keep) {
        // A single's shortest text has at most nine digits: they fit an integer.
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        // The first digit is not zero, so the trip through an integer loses no leading zeros. With
        // 9999.7 the digits 99997 are cut to 9999 and rounded to 10000; the point goes from 4 to
        // 5, the zeros are then stripped to "1", and the padding below restores 10000.
        digits = std::to_string(std::stoull(digits.substr(0, static_cast<std::size_t>(keep))) + (up ? 1 : 0));
        if (static_cast<int>(digits.size()) > keep) // 9999 rounded up is 10000
            ++point;
    }
    // Still 0.digits × 10^point, and the first digit never zero.
    digits.erase(digits.find_last_not_of('0') + 1);
    // WriteWorksheetJson looks for this same locale separator to replace it, so the two must
    // agree.
    const std::string separator = std::localeconv()->decimal_point;
    std::string out = value < 0 ? "-" : "";
    // The value is below one: "5" with point -1 needs one zero after the separator, giving 0.05.
    if (point <= 0)
        return out + "0" + separator + std::string(static_cast<std::size_t>(-point), '0') + digits;
    const auto whole = static_cast<std::size_t>(point);
    // Puts back the zeros of the whole part that were stripped as trailing: "15" with point 4
    // becomes "1500".
    digits.resize(std::max(digits.size(), whole), '0');
    out.append(digits, 0, whole);
    // Without digits past the whole part no separator is written: 12.5 has "5" left over, 1500
    // nothing.
    if (digits.size() > whole)
        out += separator + digits.substr(whole);
    return out;
}

// Either Evaluated is true and Value holds the student's rounding, or it is false and Value holds
// the status text. Callers must test Evaluated before they treat Value as a number.
TWorksheetAnswer AnswerOf(const TWorksheetItem &item)
{
    TWorksheetAnswer answer;
    const TReportEntry &a = item.Answer;
    answer.Evaluated = a.Status == TReportStatus::Value;
    if (!answer.Evaluated) {
        answer.Value = report::StatusText(a);
        return answer;
    }
    answer.Value = StudentValue(a.Value);
    // Single is filled only when the full spelling differs from the rounded one. An empty Single
    // therefore means that there is nothing to add, and AnswerTable relies on this to decide on
    // its notes column.
    if (std::string single = FloatToStr(a.Value); single != answer.Value)
        answer.Single = std::move(single);
    return answer;
}

// Each call makes its own TArith and TCommands, so no values pass through them from one exercise
// to the next. The names in Unset are not handed over; the report shows what evaluation comes to
// without them.
TWorksheetItem SolveExercise(TExercise exercise)
{
    TArith arith;
    TCommands commands(arith, false);
    commands.Build(exercise.Expression);
    for (const TExerciseValue &v : exercise.Values)
        commands.SetValueText(v.Name, v.Value);
    commands.Evaluate();
    // A braced list is evaluated from left to right, so exercise has been moved from by the time
    // Report runs, and nothing there may read it.
    return {std::move(exercise), commands.Report()};
}

namespace {

using namespace report;

// On paper the answer key starts a page of its own, and no task is parted
// from the room under it.
const char *const WorksheetTop = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<title>)";

// Follows WorksheetTop once the escaped title text is in place, and leaves the body open for
// WriteWorksheet to close. The first-child rule drops the dashed line above a key written without
// tasks. In print, thead as a header group repeats the column names on each page of a long key.
const char *const WorksheetHead = R"(</title>
<style>
body { font-family: sans-serif; margin: 1.5em; }
h1 { font-size: 1.4em; margin: 0 0 0.6em; }
.instruction { font-size: 1.1em; margin: 0 0 1em; }
.student { margin: 0 0 1.5em; line-height: 2; }
.blank { display: inline-block; min-width: 6em; border-bottom: 1px solid #000; margin: 0 1.2em 0 0.3em; }
.student .name { min-width: 14em; }
ol.tasks { padding-left: 2em; margin: 0; }
ol.tasks li { margin: 0 0 1.4em; break-inside: avoid; }
.expression { font-family: monospace; font-size: 1.25em; white-space: pre-wrap; overflow-wrap: anywhere; }
.values, .room { margin: 0.3em 0 0; }
.room { line-height: 2.2; }
.room .poliz { min-width: 26em; }
section.answers { margin-top: 2em; border-top: 1px dashed #999; padding-top: 1em; }
section.answers:first-child { margin-top: 0; border-top: none; padding-top: 0; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #999; padding: 0.15em 0.5em; text-align: left; vertical-align: top; }
th { background: #e8e8f0; }
td { font-family: monospace; white-space: pre-wrap; overflow-wrap: break-word; }
td:first-child { white-space: nowrap; }
@page { size: A4 portrait; margin: 15mm; }
@media print {
body { margin: 0; font-size: 11pt; }
section.answers { break-before: page; margin-top: 0; border-top: none; padding-top: 0; }
table { font-size: 9pt; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
th { print-color-adjust: exact; }
}
</style>
</head>
<body>
)";

void Underline(std::string &out, std::size_t width) { out.append(width, '_'); }

void WriteTasksText(std::string &out, const std::string &heading, const std::vector<TWorksheetItem> &items)
{
    out += heading + "\n\n";
    out += Instruction;
    out += "\n\nФамилия, имя: "sv;
    Underline(out, NameRoom);
    out += "  Класс: "sv;
    Underline(out, ClassRoom);
    out += "  Дата: "sv;
    Underline(out, DateRoom);
    out += '\n';
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TExercise &x = items[i].Exercise;
        out += '\n';
        // The lines under the expression are indented by the width of its number, so they stay
        // aligned when "9. " becomes "10. ".
        const std::string number = std::to_string(i + 1) + ". ";
        const std::string indent(number.size(), ' ');
        out += number;
        WriteTextLine(out, x.Expression);
        out += '\n';
        if (const std::string given = GivenValues(x); !given.empty()) {
            out += indent;
            WriteTextLine(out, given);
            out += '\n';
        }
        // The extra blanks make this label as long as "Значение: ", ten characters, so both rules
        // start in the same column.
        out += indent + "Полиз:    ";
        Underline(out, PolizRoom);
        out += '\n' + indent + "Значение: ";
        Underline(out, ValueRoom);
        out += '\n';
    }
}

void WriteTasksMarkdown(std::string &out, const std::string &heading, const std::vector<TWorksheetItem> &items)
{
    // Each underscore is escaped, since a bare run of them can be read as emphasis or as a
    // horizontal rule.
    const auto blank = [&](std::size_t width) {
        for (std::size_t k = 0; k < width; ++k)
            out += "\\_"sv;
    };
    out += "# " + heading + "\n\n";
    out += Instruction;
    out += "\n\nФамилия, имя: "sv;
    blank(NameRoom);
    out += " Класс: "sv;
    blank(ClassRoom);
    out += " Дата: "sv;
    blank(DateRoom);
    out += "\n\n"sv;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TExercise &x = items[i].Exercise;
        const std::string number = std::to_string(i + 1) + ". ";
        // This indent has a meaning in Markdown: a paragraph belongs to a list item only when it
        // is indented to the item's text, four blanks for "10. ". With less, the room for the
        // answer would fall out of the list.
        const std::string indent(number.size(), ' ');
        out += number;
        WriteMdCode(out, x.Expression);
        if (const std::string given = GivenValues(x); !given.empty()) {
            out += ' ';
            WriteMdText(out, given);
        }
        out += "\n\n" + indent + "Полиз: ";
        blank(PolizRoom);
        out += "\n\n" + indent + "Значение: ";
        blank(ValueRoom);
        out += "\n\n"sv;
    }
}

void WriteTasksHtml(std::string &out, const std::string &heading, const std::vector<TWorksheetItem> &items)
{
    out += "<section class=\"tasks\">\n<h1>"sv;
    WriteHtmlText(out, heading);
    out += "</h1>\n<p class=\"instruction\">"sv;
    WriteHtmlText(out, Instruction);
    out += "</p>\n<p class=\"student\">Фамилия, имя:<span class=\"blank name\"></span>"
           "Класс:<span class=\"blank\"></span>Дата:<span class=\"blank\"></span></p>\n<ol class=\"tasks\">\n"sv;
    // The numbers come from the ordered list itself, which counts from 1 as the key does.
    for (const TWorksheetItem &item : items) {
        out += "<li><div class=\"expression\">"sv;
        WriteHtmlText(out, item.Exercise.Expression);
        out += "</div>\n"sv;
        if (const std::string given = GivenValues(item.Exercise); !given.empty()) {
            out += "<div class=\"values\">"sv;
            WriteHtmlText(out, given);
            out += "</div>\n"sv;
        }
        out += "<div class=\"room\">Полиз:<span class=\"blank poliz\"></span></div>\n"
               "<div class=\"room\">Значение:<span class=\"blank\"></span></div></li>\n"sv;
    }
    out += "</ol>\n</section>\n"sv;
}

// The answer key, a table in the formats that lay tables out.
TTable AnswerTable(const std::vector<TWorksheetItem> &items)
{
    // All answers are worked out before the table is made, because its header depends on them: one
    // answer with a Single is enough to add the notes column.
    std::vector<TWorksheetAnswer> answers;
    answers.reserve(items.size());
    bool notes = false;
    for (const TWorksheetItem &item : items) {
        answers.push_back(AnswerOf(item));
        notes = notes || !answers.back().Single.empty();
    }
    std::vector<std::string_view> header = {"№", "Выражение", "Полиз", "Значение или ошибка"};
    if (notes)
        header.push_back("Примечание");
    // Cells are added in one run with no mark between rows, so each row must add exactly one cell
    // for each header column, in the header's order.
    TTable t({}, std::move(header), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        t.Cells.AddInt(static_cast<long long>(i) + 1);
        t.Cells.Add(items[i].Exercise.Expression);
        t.Cells.Add(SpacedPolizText(items[i].Answer));
        if (answers[i].Evaluated)
            t.Cells.AddNumber(answers[i].Value);
        else
            t.Cells.Add(answers[i].Value);
        // A row without a note still adds an empty cell, or the following rows would shift by one
        // column.
        if (notes)
            t.Cells.Add(answers[i].Single.empty() ? std::string() : std::string(SingleNote) + answers[i].Single);
    }
    return t;
}

// CSV: each number in a cell of its own, as a number, the error apart.
void WriteWorksheetCsv(std::string &out, const std::vector<TWorksheetItem> &items, TWorksheetPart part)
{
    // One flag goes to both WriteCsvTable calls, so it is true for whichever table comes first,
    // also when the tasks are left out.
    bool first = true;
    if (part != TWorksheetPart::Answers) {
        TTable tasks({}, {"№", "Выражение", "Значения"}, items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            tasks.Cells.AddInt(static_cast<long long>(i) + 1);
            tasks.Cells.Add(items[i].Exercise.Expression);
            tasks.Cells.Add(GivenValues(items[i].Exercise, false));
        }
        WriteCsvTable(out, tasks, first);
    }
    if (part == TWorksheetPart::Tasks)
        return;
    // Unlike AnswerTable, the single precision column is present even if no row fills it, so a
    // program reading the file meets the same columns each time.
    TTable answers({}, {"№", "Выражение", "Полиз", "Значение", "В одинарной точности", "Ошибка"}, items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TWorksheetAnswer a = AnswerOf(items[i]);
        answers.Cells.AddInt(static_cast<long long>(i) + 1);
        answers.Cells.Add(items[i].Exercise.Expression);
        answers.Cells.Add(SpacedPolizText(items[i].Answer));
        // Both branches close three cells, as the header demands: value, single and an empty
        // error, or two empty cells and the error. End without a text before it makes an empty
        // cell.
        if (a.Evaluated) {
            answers.Cells.AddNumber(a.Value);
            if (a.Single.empty())
                answers.Cells.End();
            else
                answers.Cells.AddNumber(a.Single);
            answers.Cells.End();
        } else {
            answers.Cells.End();
            answers.Cells.End();
            answers.Cells.Add(a.Value);
        }
    }
    WriteCsvTable(out, answers, first);
}

void WriteWorksheetJson(std::string &out, int level, std::uint64_t seed, const std::vector<TWorksheetItem> &items,
                        TWorksheetPart part)
{
    out += "{\"level\":";
    AppendInt(out, level);
    // A string: a reader in double precision would lose a large seed's last digits.
    out += ",\"seed\":\"" + std::to_string(seed) + "\",\n \"exercises\":[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TExercise &x = items[i].Exercise;
        const TReportEntry &a = items[i].Answer;
        out += i ? ",\n  " : "\n  ";
        out += "{\"number\":";
        AppendInt(out, static_cast<long long>(i) + 1);
        out += ",\"expression\":";
        WriteJsonString(out, x.Expression);
        out += ",\"values\":[";
        for (std::size_t k = 0; k < x.Values.size(); ++k) {
            out += k ? ",{\"name\":" : "{\"name\":";
            WriteJsonString(out, x.Values[k].Name);
            out += ",\"value\":";
            WriteJsonString(out, x.Values[k].Value);
            out += '}';
        }
        out += "],\"unset\":[";
        for (std::size_t k = 0; k < x.Unset.size(); ++k) {
            if (k)
                out += ',';
            WriteJsonString(out, x.Unset[k]);
        }
        out += ']';
        // For tasks alone the answer fields are left out altogether, so the output does not give
        // the solutions away.
        if (part != TWorksheetPart::Tasks) {
            out += ",\"poliz\":[";
            for (std::size_t k = 0; k < a.Poliz.size(); ++k) {
                if (k)
                    out += ',';
                WriteJsonString(out, a.Poliz[k].Text);
            }
            out += "],\"polizText\":";
            WriteJsonString(out, SpacedPolizText(a));
            if (a.Status == TReportStatus::Value) {
                out += ",\"value\":";
                WriteJsonNumber(out, a.Value);
                // The student's rounding, with a point whatever the locale; no NaN or infinity in JSON.
                const char *const separator = std::localeconv()->decimal_point;
                // The answer goes out without quotes, so it must read as a JSON number: under a
                // locale with a decimal comma, 1,667 has to become 1.667.
                std::string answer = std::isfinite(a.Value) ? StudentValue(a.Value) : "null";
                // An empty separator would be found at position 0 and put a point before the
                // number, hence the second test.
                if (const std::size_t at = answer.find(separator); at != std::string::npos && *separator)
                    answer.replace(at, std::char_traits<char>::length(separator), ".");
                out += ",\"answer\":" + answer;
            } else {
                out += ",\"error\":";
                WriteJsonString(out, a.Error);
            }
        }
        out += '}';
    }
    // The closing bracket gets a line of its own only when there are exercises above it.
    out += items.empty() ? "]}\n" : "\n ]}\n";
}

} // namespace

void WriteWorksheet(std::ostream &out, TReportFormat format, int level, std::uint64_t seed,
                    const std::vector<TWorksheetItem> &items, TWorksheetPart part)
{
    std::string text;
    // Defined by what is excluded: a part that is neither Answers nor Tasks writes both.
    const bool tasks = part != TWorksheetPart::Answers, answers = part != TWorksheetPart::Tasks;
    const std::string taskHeading = Heading("Упражнения", level, seed), answerHeading = Heading("Ответы", level, seed);
    switch (format) {
    case TReportFormat::Text:
        if (tasks)
            WriteTasksText(text, taskHeading, items);
        // The divider is written only between two parts, not before a key that stands alone.
        if (tasks && answers)
            text += "\n" + std::string(72, '-') + "\n\n";
        if (answers) {
            text += answerHeading + "\n\n";
            WriteTextTable(text, AnswerTable(items));
        }
        break;
    case TReportFormat::Markdown:
        if (tasks)
            WriteTasksMarkdown(text, taskHeading, items);
        // The tasks end with a blank line, and the dashes need it: right under a line of text
        // Markdown would take them for a heading's underline.
        if (tasks && answers)
            text += "---\n\n"sv;
        if (answers) {
            text += "# " + answerHeading + "\n\n";
            WriteMdTable(text, AnswerTable(items));
        }
        break;
    case TReportFormat::Html:
        text += WorksheetTop;
        // The page has a single title, so the tasks' heading is used when both parts are written.
        WriteHtmlText(text, tasks ? taskHeading : answerHeading);
        text += WorksheetHead;
        if (tasks)
            WriteTasksHtml(text, taskHeading, items);
        if (answers) {
            text += "<section class=\"answers\">\n<h1>"sv;
            WriteHtmlText(text, answerHeading);
            text += "</h1>\n"sv;
            WriteHtmlTable(text, AnswerTable(items));
            text += "</section>\n"sv;
        }
        text += "</body>\n</html>\n"sv;
        break;
    // These two get the part itself, as they arrange tasks and answers in their own way: two
    // tables in CSV, one object for each exercise in JSON.
    case TReportFormat::Csv: WriteWorksheetCsv(text, items, part); break;
    case TReportFormat::Json: WriteWorksheetJson(text, level, seed, items, part); break;
    }
    out << text;
}
