#include "Report.h"

#include "Messages.h"

#include "Arith.h"
#include "ReportCells.h"
#include "ReportEscape.h"
#include "ReportWriters.h"

#include <sstream>

namespace {

const char *const Title = "Трансляция Арифметических Выражений";

} // namespace

TReportEntry MakeReportEntry(const TArith &arith, bool evaluated, std::vector<TTranslationRow> translation,
                             std::vector<TEvaluationRow> evaluation)
{
    TReportEntry e;
    e.Expression = arith.Expression;
    // Tokens and TokenSpans run in parallel: index i is the same token in both, as it is in Poliz
    // and PolizToken below.
    for (int i = 0; i < arith.TokenCount; ++i)
        e.Tokens.push_back({arith.Tokens[i], arith.TokenSpans[i].Offset, arith.TokenSpans[i].Length});
    for (int i = 0; i < arith.PolizCount; ++i)
        e.Poliz.push_back({arith.Poliz[i], arith.PolizToken[i]});
    for (int i = 0; i < arith.OpTable.Count; ++i)
        e.Operations.emplace_back(arith.OpTable.Items[i].Name, arith.OpTable.Items[i].Value);
    for (int i = 0; i < arith.OperandTable.Count; ++i)
        e.Operands.emplace_back(arith.OperandTable.Items[i].Name, arith.OperandTable.Items[i].Value);
    e.Translation = std::move(translation);
    e.Evaluation = std::move(evaluation);
    e.Error = arith.Error;
    // A refused build keeps -1 here even if arith.ErrorEntry holds a number, so readers can take a
    // value of 0 or more for the place where an evaluation failed.
    e.ErrorEntry = evaluated && !arith.Error.empty() ? arith.ErrorEntry : -1;
    // Value is set on success alone; with the other three statuses it stays 0, so test Status
    // before reading it.
    if (!evaluated)
        e.Status = arith.Error.empty() ? TReportStatus::Built : TReportStatus::Refused;
    else if (arith.Error.empty())
        e.Status = TReportStatus::Value, e.Value = arith.Result;
    else
        e.Status = TReportStatus::Failed;
    return e;
}

bool ParseReportFormat(std::string_view name, TReportFormat &format)
{
    // The match is exact, so "JSON" is not found, and format is then left as the caller set it.
    static const std::pair<std::string_view, TReportFormat> names[] = {
        {"text", TReportFormat::Text}, {"markdown", TReportFormat::Markdown}, {"html", TReportFormat::Html},
        {"csv", TReportFormat::Csv},   {"json", TReportFormat::Json}};
    for (const auto &[n, f] : names)
        if (n == name) {
            format = f;
            return true;
        }
    return false;
}

std::string_view OperandsNote(const TReportEntry &entry)
{
    switch (entry.OperandsSince) {
    case TOperandsSince::Same: return {};
    case TOperandsSince::Changed: return Messages::OperandsChanged;
    case TOperandsSince::Removed: return Messages::OperandsRemoved;
    }
    return {};
}

std::string FramedTokens(const TReportEntry &e)
{
    std::string out;
    std::size_t size = 0; // room made once, as for PolizText
    for (const TReportToken &t : e.Tokens)
        size += t.Text.size() + 4;
    out.reserve(size);
    for (const TReportToken &t : e.Tokens) {
        out += " |";
        out += t.Text;
        out += "| ";
    }
    return out;
}

// The entries as they stand, broken bytes and all: each writer's escape
// makes them valid as it writes, a piece at a time, where a copy made valid
// here would be three times a huge entry of broken bytes. Only a sequence
// left unfinished at the end of an entry is made valid here, lest the next
// entry's first bytes finish it into a character that neither holds.
std::string PolizText(const TReportEntry &entry)
{
    static constexpr report::TAsciiSet none = report::AsciiSet("", false);
    std::string out;
    // Room made once: a huge POLIZ would otherwise be held twice as it grows.
    // An unfinished sequence is at most three bytes, each made three.
    std::size_t size = 0;
    for (const TReportPolizEntry &p : entry.Poliz)
        size += p.Text.size() + 6;
    out.reserve(size);
    for (std::size_t k = 0; k < entry.Poliz.size(); ++k) {
        const std::string_view text = entry.Poliz[k].Text;
        std::size_t tail = text.size(); // where the last character starts, when within reach of the next entry
        for (std::size_t i = text.size(); k + 1 < entry.Poliz.size() && i > 0 && text.size() - i < 3;)
            if (!report::IsContinuation(text[--i])) {
                tail = i;
                break;
            }
        out.append(text.substr(0, tail));
        report::AppendEscaped(out, text.substr(tail), none, [](std::string &, char) {});
    }
    return out;
}

std::string SpacedPolizText(const TReportEntry &entry)
{
    std::string out;
    std::size_t size = 0; // room made once, as for PolizText
    for (const TReportPolizEntry &p : entry.Poliz)
        size += p.Text.size() + 1;
    out.reserve(size);
    for (const TReportPolizEntry &p : entry.Poliz) {
        if (!out.empty())
            out += ' ';
        out += p.Text.View();
    }
    return out;
}

std::string TranslationSummary(const TReportEntry &entry)
{
    if (entry.Status == TReportStatus::Refused)
        return {};
    // The first row with a fault decides the line; later ones are passed over.
    for (const TTranslationRow &row : entry.Translation) {
        if (row.Fault.empty())
            continue;
        std::string out = "Вычисление остановится: ";
        // Token counts from 0 and the line from 1: Token 2 gives «лексема 3». A negative Token
        // belongs to no lexeme and is told as the end of the expression.
        if (row.Token >= 0) {
            out += "лексема ";
            out += std::to_string(row.Token + 1);
            out += " «";
            out += row.TokenText.View();
            out += "»: ";
        } else {
            out += "в конце выражения: ";
        }
        out += row.Fault;
        return out;
    }
    if (entry.Poliz.empty())
        return "Полиз пуст.";
    return "Полиз построен: элементов " + std::to_string(entry.Poliz.size()) + ".";
}

std::string Utf8Note(const TReportEntry &entry)
{
    // The place is a byte, not a character, and just the first one is named: a broken byte at
    // index 0 is told as «байт 1».
    const std::size_t at = report::FirstInvalid(entry.Expression);
    if (at == std::string_view::npos)
        return {};
    std::string note = "выражение не в UTF-8: байт ";
    note += std::to_string(at + 1);
    note += " заменён";
    return note;
}

TReportWriter::TReportWriter(std::ostream &out, TReportFormat format, TReportLayout layout)
    : Out(out), Format(format), Layout(layout)
{
}

TReportWriter::TReportWriter(std::ostream &out, TReportFormat format, TPart, TReportLayout layout)
    : Out(out), Format(format), Layout(layout), Begun(true), Finished(true)
{
}

// The end may be written here, so the stream must outlive the writer.
TReportWriter::~TReportWriter() { Finish(); }

void TReportWriter::Begin(bool entries)
{
    if (Begun)
        return;
    Begun = true;
    switch (Format) {
    case TReportFormat::Markdown: Out << "# " << Title << "\n\n"; break;
    case TReportFormat::Html: Out << report::HtmlHead; break;
    case TReportFormat::Json: Out << '['; break;
    case TReportFormat::Text: case TReportFormat::Csv: break;
    }
    // The language's operation table once, above the entries, which then
    // leave it out; JSON keeps it in each entry, as data.
    if (entries && Layout == TReportLayout::Full && Format != TReportFormat::Json) {
        std::string text;
        report::WriteOperations(text, Format);
        Out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

void TReportWriter::Add(const TReportEntry &entry)
{
    Begin();
    ++Count;
    std::string text;
    text.reserve(16 * 1024); // a typical entry's report, in every format
    const report::TSpill spill(text, Out);
    const report::TEntryParts parts{.Operations = !report::HoldsLanguageOperations(entry),
                                    .Compact = Layout == TReportLayout::Compact};
    switch (Format) {
    case TReportFormat::Text:
        // The operation table at the top is parted from the first entry as the entries are.
        if (Count > 1 || Layout == TReportLayout::Full)
            text += '\n';
        report::WriteText(text, entry, parts);
        break;
    case TReportFormat::Markdown: report::WriteMarkdown(text, entry, Count, parts); break;
    case TReportFormat::Html: report::WriteHtml(text, entry, Count, parts); break;
    case TReportFormat::Csv: {
        bool first = Count == 1 && Layout == TReportLayout::Compact;
        report::WriteCsv(text, entry, first, parts);
        break;
    }
    case TReportFormat::Json:
        text += Count > 1 ? ",\n" : "\n";
        report::WriteJson(text, entry);
        break;
    }
    Out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TReportWriter::Finish()
{
    if (Finished)
        return;
    Begin(false); // a document of no entries has no operation table either
    Finished = true;
    switch (Format) {
    case TReportFormat::Html: Out << "</body>\n</html>\n"; break;
    case TReportFormat::Json: Out << (Count ? "\n]\n" : "]\n"); break;
    case TReportFormat::Text: case TReportFormat::Markdown: case TReportFormat::Csv: break;
    }
}

std::string Report(TReportFormat format, const TReportEntry &entry)
{
    // TReportWriter would wrap the object in an array, so it is bypassed here.
    if (format == TReportFormat::Json) {
        std::string text;
        report::WriteJson(text, entry);
        text += '\n';
        return text;
    }
    std::ostringstream out;
    {
        TReportWriter writer(out, format);
        writer.Add(entry);
    }
    return out.str();
}
