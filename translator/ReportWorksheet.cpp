/*
 * Solves exercises and writes the solved list as one worksheet. SolveExercise runs an exercise
 * through a translator made for it alone and pairs it with the resulting report entry.
 * WriteWorksheet reads nothing but such pairs, so solving and writing can happen at different
 * times. It gives either one JSON object or a table of tasks followed by a table of answers,
 * matched by a number counted from 1 in both. The document is gathered in one string and handed to
 * the stream at the end.
 */
#include "Worksheet.h"

#include "Commands.h"
#include "ReportCells.h"
#include "ReportWriters.h"

#include <string>
#include <utility>

namespace {

// The entries one by one, so that a multi-letter name cannot run into the next.
std::string SpacedPoliz(const TReportEntry &e)
{
    std::string out;
    for (const TReportPolizEntry &p : e.Poliz) {
        if (!out.empty())
            out += ' ';
        out += p.Text;
    }
    return out;
}

// Values come first, then the names without one, parted by "; " throughout: a = 2 with b unset
// gives «a = 2; b не задано». An exercise with neither gives an empty text.
std::string GivenValues(const TExercise &e)
{
    std::string out;
    for (const TExerciseValue &v : e.Values)
        out += (out.empty() ? "" : "; ") + v.Name + " = " + v.Value;
    for (const std::string &name : e.Unset)
        out += (out.empty() ? "" : "; ") + name + " не задано";
    return out;
}

std::string Heading(int level, std::uint64_t seed)
{
    return "Упражнения: уровень " + std::to_string(level) + ", зерно " + std::to_string(seed);
}

} // namespace

TWorksheetItem SolveExercise(TExercise exercise)
{
    TArith arith;
    TCommands commands(arith, false);
    commands.Build(exercise.Expression);
    // Names in Unset are not passed on here: whatever the evaluation makes of them is what the
    // answer reports.
    for (const TExerciseValue &v : exercise.Values)
        commands.SetValueText(v.Name, v.Value);
    commands.Evaluate();
    return {std::move(exercise), commands.Report()};
}

void WriteWorksheet(std::ostream &out, TReportFormat format, int level, std::uint64_t seed,
                    const std::vector<TWorksheetItem> &items)
{
    using namespace report;
    TNumberTexts numbers;
    std::string text;
    const std::string heading = Heading(level, seed);

    if (format == TReportFormat::Json) {
        text += "{\"level\":";
        AppendInt(text, level);
        // A string: a reader in double precision would lose a large seed's last digits.
        text += ",\"seed\":\"" + std::to_string(seed) + "\",\n \"exercises\":[";
        for (std::size_t i = 0; i < items.size(); ++i) {
            const TExercise &x = items[i].Exercise;
            const TReportEntry &a = items[i].Answer;
            // The separator stands before an item, not after it, so no comma trails the last one.
            text += i ? ",\n  " : "\n  ";
            text += "{\"number\":";
            AppendInt(text, static_cast<long long>(i) + 1);
            text += ",\"expression\":";
            WriteJsonString(text, x.Expression);
            text += ",\"values\":[";
            for (std::size_t k = 0; k < x.Values.size(); ++k) {
                text += k ? ",{\"name\":" : "{\"name\":";
                WriteJsonString(text, x.Values[k].Name);
                text += ",\"value\":";
                WriteJsonString(text, x.Values[k].Value);
                text += '}';
            }
            text += "],\"unset\":[";
            for (std::size_t k = 0; k < x.Unset.size(); ++k) {
                if (k)
                    text += ',';
                WriteJsonString(text, x.Unset[k]);
            }
            text += "],\"poliz\":[";
            for (std::size_t k = 0; k < a.Poliz.size(); ++k) {
                if (k)
                    text += ',';
                WriteJsonString(text, a.Poliz[k].Text);
            }
            text += ']';
            // An item has either "value" or "error", so a reader tells the outcome by the key. A
            // value that is not finite is written as null and still counts as a value.
            if (a.Status == TReportStatus::Value) {
                text += ",\"value\":";
                WriteJsonNumber(text, a.Value);
            } else {
                text += ",\"error\":";
                WriteJsonString(text, a.Error);
            }
            text += '}';
        }
        // With no items the array closes on the line it was opened on, as "exercises":[]}.
        text += items.empty() ? "]}\n" : "\n ]}\n";
        out << text;
        return;
    }

    TTable tasks("Задания", {"Задание", "Выражение", "Значения"}, items.size());
    TTable answers("Ответы", {"Ответ", "Полиз", "Значение или ошибка"}, items.size());
    // Add is given no row or column, so the order of the calls places a cell: three per item in
    // either table, in the order of its headings.
    for (std::size_t i = 0; i < items.size(); ++i) {
        tasks.Cells.AddInt(static_cast<long long>(i) + 1);
        tasks.Cells.Add(items[i].Exercise.Expression);
        tasks.Cells.Add(GivenValues(items[i].Exercise));
        answers.Cells.AddInt(static_cast<long long>(i) + 1);
        answers.Cells.Add(SpacedPoliz(items[i].Answer));
        answers.Cells.Add(StatusText(items[i].Answer, numbers));
    }
    switch (format) {
    case TReportFormat::Text:
        text += heading + "\n\n";
        WriteTextTable(text, tasks);
        text += '\n';
        WriteTextTable(text, answers);
        break;
    case TReportFormat::Markdown:
        text += "# " + heading + "\n\n";
        WriteMdTable(text, tasks);
        WriteMdTable(text, answers);
        break;
    case TReportFormat::Html:
        // HtmlHead stops before the heading, so the heading and the tags that end the page are
        // added here.
        text += HtmlHead;
        text += "<h2>" + heading + "</h2>\n";
        WriteHtmlTable(text, tasks);
        WriteHtmlTable(text, answers);
        text += "</body>\n</html>\n";
        break;
    case TReportFormat::Csv: {
        // One flag serves both calls, so the second table can be parted from the first. The
        // heading is not written, so the level and the seed do not appear in CSV.
        bool first = true;
        WriteCsvTable(text, tasks, first);
        WriteCsvTable(text, answers, first);
        break;
    }
    // Not reached: JSON has returned before the tables are made.
    case TReportFormat::Json: break;
    }
    out << text;
}
