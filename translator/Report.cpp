#include "Report.h"

#include "Arith.h"
#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace {

const char *const Title = "Трансляция Арифметических Выражений";

// Every writer appends to one string per entry and writes it to the stream
// at once: a long run writes tens of megabytes, and a stream insertion or a
// temporary string per cell cost more than the text itself.

// ---- UTF-8 ----------------------------------------------------------------

const std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

void AppendCodePoint(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when the
// bytes there are none (overlong forms and surrogates included).
std::size_t SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0;
        if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + n > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return n;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The ASCII bytes that a format writes otherwise than as they are.
struct TAsciiSet {
    bool Has[128] = {};

    bool Holds(char c) const
    {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x80 && Has[u];
    }
};

// The listed bytes, and the control characters (0x00..0x1F, 0x7F) when
// `controls` is set, but for those in `keptControls`.
constexpr TAsciiSet AsciiSet(std::string_view listed, bool controls, std::string_view keptControls = "")
{
    TAsciiSet set;
    for (int c = 0; c < 0x80; ++c) {
        const bool control = c < 0x20 || c == 0x7F;
        set.Has[c] = control && controls && keptControls.find(static_cast<char>(c)) == std::string_view::npos;
    }
    for (const char c : listed)
        set.Has[static_cast<unsigned char>(c)] = true;
    return set;
}

// Appends text as valid UTF-8 (a byte that starts no well-formed sequence
// becomes U+FFFD) with each byte of `special` passed to escape(out, byte).
// Runs of bytes that need nothing are copied whole.
template <typename Escape>
void AppendEscaped(std::string &out, std::string_view text, const TAsciiSet &special, Escape escape)
{
    std::size_t from = 0; // the start of the run not yet copied
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A well-formed two-byte sequence, as Cyrillic is, tested inline for speed.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < text.size() && IsContinuation(text[i + 1])) {
            i += 2;
            continue;
        }
        if (c >= 0x80) {
            if (const std::size_t n = SequenceLength(text, i)) {
                i += n;
                continue;
            }
            out.append(text, from, i - from);
            out += Replacement;
        } else if (special.Has[c]) {
            out.append(text, from, i - from);
            escape(out, static_cast<char>(c));
        } else {
            ++i;
            continue;
        }
        from = ++i;
    }
    out.append(text, from);
}

// A control character as its visible picture (U+2400.., U+2421 for DEL),
// so that a tab or a line break inside a name cannot break a line or a column.
void AppendPicture(std::string &out, char c)
{
    AppendCodePoint(out, c == 0x7F ? char32_t(0x2421) : char32_t(0x2400 + c));
}

constexpr TAsciiSet Controls = AsciiSet("", true);

void AppendVisible(std::string &out, std::string_view text) { AppendEscaped(out, text, Controls, AppendPicture); }

std::string Visible(std::string_view text)
{
    std::string out;
    AppendVisible(out, text);
    return out;
}

// The width of text that AppendVisible would leave as it is (valid UTF-8
// without control characters), or npos for any other.
std::size_t PlainWidth(std::string_view text)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++width) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? SequenceLength(text, i) : 0) {
            i += n;
        } else {
            return std::string_view::npos;
        }
    }
    return width;
}

// Of valid UTF-8, as AppendVisible makes it: every byte but a continuation starts a character.
std::size_t Width(std::string_view text)
{
    std::size_t width = 0;
    for (const char c : text)
        width += !IsContinuation(c);
    return width;
}

// ---- numbers and joined lists ------------------------------------------------

// The texts of one entry's numbers as FloatToStr writes them, each written
// once: the value stacks show the same values row after row, and FloatToStr
// is the dearest part of a cell.
class TNumberTexts {
public:
    // The text holds until the next call.
    const std::string &operator()(double value)
    {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
        for (std::size_t i = 0; i < Bits.size(); ++i)
            if (Bits[i] == bits)
                return Texts[i];
        Bits.push_back(bits);
        Texts.push_back(FloatToStr(value));
        return Texts.back();
    }

private:
    std::vector<std::uint64_t> Bits;
    std::vector<std::string> Texts;
};

void AppendInt(std::string &out, long long value)
{
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// JSON wants a point whatever the locale's separator, and no NaN or infinity.
void AppendJsonNumber(std::string &out, double value, TNumberTexts &numbers)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    const std::string &text = numbers(value);
    const std::string_view separator = std::localeconv()->decimal_point;
    const std::size_t at = separator == "." ? std::string::npos : text.find(separator);
    if (at == std::string::npos) {
        out += text;
        return;
    }
    out.append(text, 0, at);
    out += '.';
    out.append(text, at + separator.size());
}

// No token holds a blank, so entries joined by blanks stay apart.
void AppendJoined(std::string &out, const std::vector<std::string> &items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ' ';
        out += items[i];
    }
}

void AppendJoined(std::string &out, const std::vector<float> &values, TNumberTexts &numbers)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ' ';
        out += numbers(values[i]);
    }
}

// The tokens framed as the window's «Массив» shows them.
std::string FramedTokens(const TReportEntry &e)
{
    std::string out;
    for (const TReportToken &t : e.Tokens) {
        out += " |";
        out += t.Text;
        out += "| ";
    }
    return out;
}

// ---- the parts of an entry as tables of text ---------------------------------

// The cells of a table row after row in one string, each cell's end kept:
// no string per cell. Add a cell whole, or append to Text and call End.
struct TCells {
    std::string Text;
    std::vector<std::size_t> Ends;

    void End() { Ends.push_back(Text.size()); }
    void Add(std::string_view cell)
    {
        Text += cell;
        End();
    }
    void AddInt(long long value)
    {
        AppendInt(Text, value);
        End();
    }
    std::size_t Size() const { return Ends.size(); }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t begin = i ? Ends[i - 1] : 0;
        return std::string_view(Text).substr(begin, Ends[i] - begin);
    }
};

struct TTable {
    std::string_view Title;
    std::vector<std::string_view> Header;
    TCells Cells;                       // Header.size() to a row
    std::vector<const char *> RowClass; // HTML class of each row, may be empty

    TTable(std::string_view title, std::vector<std::string_view> header, std::size_t rows)
        : Title(title), Header(std::move(header))
    {
        Cells.Ends.reserve(rows * Header.size());
        Cells.Text.reserve(rows * Header.size() * 16);
    }

    std::size_t Rows() const { return Cells.Size() / Header.size(); }
    std::string_view Cell(std::size_t row, std::size_t column) const { return Cells[row * Header.size() + column]; }
};

std::string_view StatusLabel(const TReportEntry &e)
{
    switch (e.Status) {
    case TReportStatus::Built: return "Значение";
    case TReportStatus::Value: return "Значение";
    case TReportStatus::Refused: return "Построение отклонено";
    case TReportStatus::Failed: return "Ошибка вычисления";
    }
    return {};
}

std::string StatusText(const TReportEntry &e, TNumberTexts &numbers)
{
    std::string out;
    switch (e.Status) {
    case TReportStatus::Built: out = "не вычислено"; break;
    case TReportStatus::Value: out = numbers(e.Value); break;
    case TReportStatus::Refused: out = e.Error; break;
    case TReportStatus::Failed:
        out = e.Error;
        if (e.ErrorEntry >= 0 && e.ErrorEntry < static_cast<int>(e.Poliz.size())) {
            out += " (элемент Полиза ";
            AppendInt(out, e.ErrorEntry + 1);
            out += ": ";
            out += e.Poliz[e.ErrorEntry].Text;
            out += ')';
        }
        break;
    }
    return out;
}

struct TSummaryLine {
    std::string_view Label;
    std::string Text;
};

// Label and text of the lines above the tables.
std::vector<TSummaryLine> Summary(const TReportEntry &e, TNumberTexts &numbers)
{
    std::vector<TSummaryLine> lines;
    lines.reserve(4);
    lines.push_back({"Выражение", e.Expression});
    lines.push_back({"Массив", FramedTokens(e)});
    lines.push_back({"Полиз", PolizText(e)});
    lines.push_back({StatusLabel(e), StatusText(e, numbers)});
    return lines;
}

TTable OperationTable(const TReportEntry &e)
{
    TTable t("Таблица операций", {"Операция", "Приоритет"}, e.Operations.size());
    for (const auto &[name, priority] : e.Operations) {
        t.Cells.Add(name);
        t.Cells.AddInt(priority);
    }
    return t;
}

TTable OperandTable(const TReportEntry &e, TNumberTexts &numbers)
{
    TTable t("Таблица операндов", {"Операнд", "Значение"}, e.Operands.size());
    for (const auto &[name, value] : e.Operands) {
        t.Cells.Add(name);
        t.Cells.Add(numbers(value));
    }
    return t;
}

TTable TranslationTable(const TReportEntry &e, std::string_view numberHeading)
{
    TTable t("Трансляция", {numberHeading, "Лексема", "Действие", "Правило", "Стек операций", "Полиз"},
             e.Translation.size());
    t.RowClass.reserve(e.Translation.size());
    TCells &cells = t.Cells;
    for (const TTranslationRow &r : e.Translation) {
        cells.AddInt(r.Number);
        cells.Add(r.TokenText);
        cells.Add(r.Action);
        cells.Add(r.Rule);
        AppendJoined(cells.Text, r.Stack);
        cells.End();
        AppendJoined(cells.Text, r.Poliz);
        cells.End();
        t.RowClass.push_back("");
    }
    return t;
}

TTable EvaluationTable(const TReportEntry &e, TNumberTexts &numbers, std::string_view numberHeading)
{
    TTable t("Вычисление",
             {numberHeading, "Элемент", "Действие", "Стек значений", "Точно (double)", "Сохранено (float)",
              "Округлено", "Биты"},
             e.Evaluation.size());
    t.RowClass.reserve(e.Evaluation.size());
    TCells &cells = t.Cells;
    for (const TEvaluationRow &r : e.Evaluation) {
        cells.AddInt(r.Number);
        cells.Add(r.EntryText);
        cells.Add(r.Action);
        AppendJoined(cells.Text, r.Stack, numbers);
        cells.End();
        if (r.IsOperation) {
            cells.Add(numbers(r.Exact));
            cells.Add(numbers(r.Stored));
            cells.Add(r.Rounded() ? "да" : "");
            cells.Add(FloatBits(r.Stored));
        } else {
            for (int c = 0; c < 4; ++c)
                cells.End();
        }
        t.RowClass.push_back(r.IsError ? "error" : r.Rounded() ? "rounded" : "");
    }
    return t;
}

// The tables every format shows, in their order; CSV names the steps' numbers.
std::array<TTable, 4> Tables(const TReportEntry &e, TNumberTexts &numbers, std::string_view translationNumber = "№",
                             std::string_view evaluationNumber = "№")
{
    return {OperationTable(e), OperandTable(e, numbers), TranslationTable(e, translationNumber),
            EvaluationTable(e, numbers, evaluationNumber)};
}

// ---- text --------------------------------------------------------------------

void WriteTextTable(std::string &out, const TTable &t)
{
    const std::size_t columns = t.Header.size();
    // Cells as shown, header first, with their widths. A cell that holds a
    // control character or a broken sequence is shown through a copy made
    // visible; most hold none, and are shown as they are.
    std::vector<std::string_view> shown(t.Header.begin(), t.Header.end());
    shown.reserve(columns + t.Cells.Size());
    for (std::size_t i = 0; i < t.Cells.Size(); ++i)
        shown.push_back(t.Cells[i]);
    std::vector<std::size_t> cellWidth(shown.size());
    std::vector<std::size_t> copied;
    TCells visible;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        cellWidth[i] = PlainWidth(shown[i]);
        if (cellWidth[i] == std::string_view::npos) {
            AppendVisible(visible.Text, shown[i]);
            visible.End();
            copied.push_back(i);
        }
    }
    for (std::size_t k = 0; k < copied.size(); ++k) { // visible.Text grows no more
        shown[copied[k]] = visible[k];
        cellWidth[copied[k]] = Width(visible[k]);
    }
    std::vector<std::size_t> width(columns, 0);
    for (std::size_t i = 0; i < shown.size(); ++i)
        width[i % columns] = std::max(width[i % columns], cellWidth[i]);

    // Blanks only between cells: a line ends with its last non-empty cell.
    auto line = [&](std::size_t row) {
        std::size_t pending = 0; // blanks owed before the next cell that shows anything
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t i = row * columns + c;
            if (c > 0)
                pending += 2;
            if (!shown[i].empty()) {
                out.append(pending, ' ');
                out += shown[i];
                pending = 0;
            }
            pending += width[c] - cellWidth[i];
        }
        out += '\n';
    };

    out += t.Title;
    out += '\n';
    line(0);
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0)
            out += "  ";
        out.append(width[c], '-');
    }
    out += '\n';
    for (std::size_t r = 1; r <= t.Rows(); ++r)
        line(r);
}

void WriteText(std::string &out, const TReportEntry &e)
{
    TNumberTexts numbers;
    const auto summary = Summary(e, numbers);
    std::size_t labelWidth = 0;
    for (const TSummaryLine &s : summary)
        labelWidth = std::max(labelWidth, Width(s.Label));
    for (const TSummaryLine &s : summary) {
        out += s.Label;
        out += ':';
        out.append(labelWidth - Width(s.Label) + 1, ' ');
        AppendVisible(out, s.Text);
        while (out.back() == ' ') // the label ends the trimming
            out.pop_back();
        out += '\n';
    }
    for (const TTable &t : Tables(e, numbers)) {
        out += '\n';
        WriteTextTable(out, t);
    }
}

// ---- Markdown ----------------------------------------------------------------

// Inline text: the punctuation that could start emphasis, code, a link, an
// entity, markup, strike-through, math or a cell border is escaped.
void AppendMdText(std::string &out, std::string_view text)
{
    static constexpr TAsciiSet special = AsciiSet("\\`*_[]<>&|~$#!", true);
    AppendEscaped(out, text, special, [](std::string &o, char c) {
        if (Controls.Holds(c)) {
            AppendPicture(o, c);
        } else {
            o += '\\';
            o += c;
        }
    });
}

// A code span that shows the text exactly, blanks included.
void AppendMdCode(std::string &out, std::string_view text)
{
    const std::string s = Visible(text);
    if (s.empty()) {
        out += "*пусто*";
        return;
    }
    std::size_t longest = 0, run = 0;
    for (const char c : s) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const bool blanks = s.find_first_not_of(' ') == std::string::npos;
    // One blank on each side is stripped by the reader, and protects a
    // leading or trailing backtick or blank.
    out.append(longest + 1, '`');
    if (!blanks)
        out += ' ';
    out += s;
    if (!blanks)
        out += ' ';
    out.append(longest + 1, '`');
}

void WriteMdTable(std::string &out, const TTable &t)
{
    out += "### ";
    out += t.Title;
    out += "\n\n|";
    for (const std::string_view h : t.Header) {
        out += ' ';
        AppendMdText(out, h);
        out += " |";
    }
    out += "\n|";
    for (std::size_t c = 0; c < t.Header.size(); ++c)
        out += "---|";
    out += '\n';
    for (std::size_t r = 0; r < t.Rows(); ++r) {
        out += '|';
        for (std::size_t c = 0; c < t.Header.size(); ++c) {
            out += ' ';
            AppendMdText(out, t.Cell(r, c));
            out += " |";
        }
        out += '\n';
    }
    out += '\n';
}

void WriteMarkdown(std::string &out, const TReportEntry &e, int number)
{
    out += "## Выражение ";
    AppendInt(out, number);
    out += "\n\n";
    TNumberTexts numbers;
    const auto summary = Summary(e, numbers);
    for (std::size_t i = 0; i < summary.size(); ++i) {
        out += "- **";
        out += summary[i].Label;
        out += ":** ";
        // The expression, the tokens and the POLIZ as code; the outcome as text.
        if (i + 1 < summary.size())
            AppendMdCode(out, summary[i].Text);
        else
            AppendMdText(out, summary[i].Text);
        out += '\n';
    }
    out += '\n';
    for (const TTable &t : Tables(e, numbers))
        WriteMdTable(out, t);
}

// ---- HTML --------------------------------------------------------------------

// Controls but tab and line feed as pictures, and the markup characters as entities.
void AppendHtml(std::string &out, std::string_view text)
{
    static constexpr TAsciiSet special = AsciiSet("&<>\"'", true, "\t\n");
    AppendEscaped(out, text, special, [](std::string &o, char c) {
        switch (c) {
        case '&': o += "&amp;"; break;
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '"': o += "&quot;"; break;
        case '\'': o += "&#39;"; break;
        default: AppendPicture(o, c); break;
        }
    });
}

void WriteHtmlTable(std::string &out, const TTable &t)
{
    out += "<h3>";
    AppendHtml(out, t.Title);
    out += "</h3>\n<table>\n<thead><tr>";
    for (const std::string_view h : t.Header) {
        out += "<th>";
        AppendHtml(out, h);
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    for (std::size_t r = 0; r < t.Rows(); ++r) {
        const std::string_view cls = r < t.RowClass.size() ? t.RowClass[r] : "";
        if (cls.empty()) {
            out += "<tr>";
        } else {
            out += "<tr class=\"";
            out += cls;
            out += "\">";
        }
        for (std::size_t c = 0; c < t.Header.size(); ++c) {
            out += "<td>";
            AppendHtml(out, t.Cell(r, c));
            out += "</td>";
        }
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
}

void WriteHtml(std::string &out, const TReportEntry &e, int number)
{
    out += "<section>\n<h2>Выражение ";
    AppendInt(out, number);
    out += "</h2>\n<dl>\n";
    TNumberTexts numbers;
    const auto summary = Summary(e, numbers);
    for (std::size_t i = 0; i < summary.size(); ++i) {
        const bool outcome = i + 1 == summary.size();
        const char *cls = !outcome ? "code" : e.Status == TReportStatus::Value || e.Status == TReportStatus::Built
                                                  ? "value"
                                                  : "error";
        out += "<dt>";
        AppendHtml(out, summary[i].Label);
        out += "</dt><dd class=\"";
        out += cls;
        out += "\">";
        AppendHtml(out, summary[i].Text);
        out += "</dd>\n";
    }
    out += "</dl>\n";
    for (const TTable &t : Tables(e, numbers))
        WriteHtmlTable(out, t);
    out += "</section>\n";
}

const char *const HtmlHead = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<title>Трансляция Арифметических Выражений</title>
<style>
body { font-family: sans-serif; margin: 1.5em; }
dl { display: grid; grid-template-columns: max-content auto; gap: 0.2em 1em; }
dt { font-weight: bold; }
dd { margin: 0; }
dd.code, td { font-family: monospace; white-space: pre-wrap; }
dd.error, tr.error td { color: #a00000; }
tr.rounded td { background: #fff4c2; }
table { border-collapse: collapse; margin-bottom: 1em; }
th, td { border: 1px solid #999; padding: 0.15em 0.5em; text-align: left; vertical-align: top; }
th { background: #e8e8f0; }
</style>
</head>
<body>
<h1>Трансляция Арифметических Выражений</h1>
)";

// ---- CSV ---------------------------------------------------------------------

// Valid UTF-8, quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string &out, std::string_view text)
{
    static constexpr TAsciiSet none = AsciiSet("", false);
    static constexpr TAsciiSet quote = AsciiSet("\"", false);
    static constexpr TAsciiSet quoted = AsciiSet(",\"\r\n", false);
    // A table lookup: find_first_of would search its four bytes at every byte.
    if (std::none_of(text.begin(), text.end(), [](char c) { return quoted.Holds(c); })) {
        AppendEscaped(out, text, none, [](std::string &, char) {});
        return;
    }
    out += '"';
    AppendEscaped(out, text, quote, [](std::string &o, char) { o += "\"\""; });
    out += '"';
}

void WriteCsvTable(std::string &out, const TTable &t, bool &first)
{
    if (!first)
        out += "\r\n";
    first = false;
    const std::size_t columns = t.Header.size();
    for (std::size_t c = 0; c < columns; ++c) {
        if (c)
            out += ',';
        AppendCsvField(out, t.Header[c]);
    }
    out += "\r\n";
    for (std::size_t i = 0; i < t.Cells.Size(); ++i) {
        if (i % columns)
            out += ',';
        AppendCsvField(out, t.Cells[i]);
        if (i % columns == columns - 1)
            out += "\r\n";
    }
}

// Each table's first heading names it, so a reader can tell them apart.
void WriteCsv(std::string &out, const TReportEntry &e, bool &first)
{
    const bool value = e.Status == TReportStatus::Value;
    const bool error = e.Status == TReportStatus::Refused || e.Status == TReportStatus::Failed;
    TNumberTexts numbers;
    TTable outcome({}, {"Выражение", "Полиз", "Итог", "Значение", "Ошибка", "Элемент ошибки"}, 1);
    outcome.Cells.Add(e.Expression);
    outcome.Cells.Add(PolizText(e));
    outcome.Cells.Add(StatusLabel(e));
    if (value)
        outcome.Cells.Add(numbers(e.Value));
    else
        outcome.Cells.End();
    outcome.Cells.Add(error ? std::string_view(e.Error) : "");
    if (e.ErrorEntry >= 0)
        outcome.Cells.AddInt(e.ErrorEntry + 1);
    else
        outcome.Cells.End();
    WriteCsvTable(out, outcome, first);

    TTable tokens({}, {"№ лексемы", "Лексема", "Смещение", "Длина"}, e.Tokens.size());
    for (std::size_t i = 0; i < e.Tokens.size(); ++i) {
        const TReportToken &t = e.Tokens[i];
        tokens.Cells.AddInt(static_cast<long long>(i + 1));
        tokens.Cells.Add(t.Text);
        if (t.Offset >= 0)
            tokens.Cells.AddInt(t.Offset);
        else
            tokens.Cells.End();
        if (t.Length >= 0)
            tokens.Cells.AddInt(t.Length);
        else
            tokens.Cells.End();
    }
    WriteCsvTable(out, tokens, first);

    TTable poliz({}, {"№ элемента", "Элемент Полиза", "№ лексемы"}, e.Poliz.size());
    for (std::size_t i = 0; i < e.Poliz.size(); ++i) {
        const TReportPolizEntry &p = e.Poliz[i];
        poliz.Cells.AddInt(static_cast<long long>(i + 1));
        poliz.Cells.Add(p.Text);
        if (p.Token >= 0)
            poliz.Cells.AddInt(p.Token + 1);
        else
            poliz.Cells.End();
    }
    WriteCsvTable(out, poliz, first);

    for (const TTable &t : Tables(e, numbers, "Шаг трансляции", "Шаг вычисления"))
        WriteCsvTable(out, t, first);
}

// ---- JSON --------------------------------------------------------------------

void AppendJsonString(std::string &out, std::string_view text)
{
    static constexpr TAsciiSet special = AsciiSet("\"\\", true, "\x7F");
    out += '"';
    AppendEscaped(out, text, special, [](std::string &o, char c) {
        switch (c) {
        case '"': o += "\\\""; break;
        case '\\': o += "\\\\"; break;
        case '\b': o += "\\b"; break;
        case '\f': o += "\\f"; break;
        case '\n': o += "\\n"; break;
        case '\r': o += "\\r"; break;
        case '\t': o += "\\t"; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            o += "\\u00";
            o += hex[c >> 4];
            o += hex[c & 15];
        }
        }
    });
    out += '"';
}

void AppendJsonIndex(std::string &out, int index)
{
    if (index >= 0)
        AppendInt(out, index);
    else
        out += "null";
}

void AppendJsonBool(std::string &out, bool value) { out += value ? "true" : "false"; }

template <typename T, typename F>
void JsonArray(std::string &out, const std::vector<T> &items, F item)
{
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        item(items[i]);
    }
    out += ']';
}

void AppendJsonStrings(std::string &out, const std::vector<std::string> &items)
{
    JsonArray(out, items, [&](const std::string &s) { AppendJsonString(out, s); });
}

const char *JsonStatus(TReportStatus status)
{
    switch (status) {
    case TReportStatus::Built: return "built";
    case TReportStatus::Value: return "value";
    case TReportStatus::Refused: return "refused";
    case TReportStatus::Failed: return "failed";
    }
    return "";
}

// Indices ("token", "entry", "polizEntry", "errorEntry") count from 0;
// "number" counts the steps from 1, as the tables do.
void WriteJson(std::string &out, const TReportEntry &e)
{
    TNumberTexts numbers;
    out += "{\"expression\":";
    AppendJsonString(out, e.Expression);
    out += ",\n \"tokens\":";
    JsonArray(out, e.Tokens, [&](const TReportToken &t) {
        out += "{\"text\":";
        AppendJsonString(out, t.Text);
        out += ",\"offset\":";
        AppendJsonIndex(out, t.Offset);
        out += ",\"length\":";
        AppendJsonIndex(out, t.Length);
        out += '}';
    });
    out += ",\n \"poliz\":";
    JsonArray(out, e.Poliz, [&](const TReportPolizEntry &p) {
        out += "{\"text\":";
        AppendJsonString(out, p.Text);
        out += ",\"token\":";
        AppendJsonIndex(out, p.Token);
        out += '}';
    });
    out += ",\n \"polizText\":";
    AppendJsonString(out, PolizText(e));
    out += ",\n \"operations\":";
    JsonArray(out, e.Operations, [&](const std::pair<std::string, int> &op) {
        out += "{\"name\":";
        AppendJsonString(out, op.first);
        out += ",\"priority\":";
        AppendInt(out, op.second);
        out += '}';
    });
    out += ",\n \"operands\":";
    JsonArray(out, e.Operands, [&](const std::pair<std::string, float> &op) {
        out += "{\"name\":";
        AppendJsonString(out, op.first);
        out += ",\"value\":";
        AppendJsonNumber(out, op.second, numbers);
        out += '}';
    });
    out += ",\n \"translation\":[";
    for (std::size_t i = 0; i < e.Translation.size(); ++i) {
        const TTranslationRow &r = e.Translation[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"number\":";
        AppendInt(out, r.Number);
        out += ",\"token\":";
        AppendJsonIndex(out, r.Token);
        out += ",\"tokenText\":";
        AppendJsonString(out, r.TokenText);
        out += ",\"action\":";
        AppendJsonString(out, r.Action);
        out += ",\"rule\":";
        AppendJsonString(out, r.Rule);
        out += ",\"stack\":";
        AppendJsonStrings(out, r.Stack);
        out += ",\"poliz\":";
        AppendJsonStrings(out, r.Poliz);
        out += ",\"polizEntry\":";
        AppendJsonIndex(out, r.PolizEntry);
        out += '}';
    }
    out += "],\n \"evaluation\":[";
    for (std::size_t i = 0; i < e.Evaluation.size(); ++i) {
        const TEvaluationRow &r = e.Evaluation[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"number\":";
        AppendInt(out, r.Number);
        out += ",\"entry\":";
        AppendJsonIndex(out, r.Entry);
        out += ",\"entryText\":";
        AppendJsonString(out, r.EntryText);
        out += ",\"action\":";
        AppendJsonString(out, r.Action);
        out += ",\"stack\":";
        JsonArray(out, r.Stack, [&](float v) { AppendJsonNumber(out, v, numbers); });
        out += ",\"operation\":";
        AppendJsonBool(out, r.IsOperation);
        if (r.IsOperation) {
            out += ",\"exact\":";
            AppendJsonNumber(out, r.Exact, numbers);
            out += ",\"stored\":";
            AppendJsonNumber(out, r.Stored, numbers);
            out += ",\"rounded\":";
            AppendJsonBool(out, r.Rounded());
            out += ",\"bits\":";
            AppendJsonString(out, FloatBits(r.Stored));
        }
        out += ",\"error\":";
        AppendJsonBool(out, r.IsError);
        out += '}';
    }
    out += "],\n \"status\":\"";
    out += JsonStatus(e.Status);
    out += "\",\n \"value\":";
    if (e.Status == TReportStatus::Value)
        AppendJsonNumber(out, e.Value, numbers);
    else
        out += "null";
    out += ",\n \"error\":";
    if (e.Status == TReportStatus::Refused || e.Status == TReportStatus::Failed)
        AppendJsonString(out, e.Error);
    else
        out += "null";
    out += ",\n \"errorEntry\":";
    AppendJsonIndex(out, e.ErrorEntry);
    out += '}';
}

} // namespace

TReportEntry MakeReportEntry(const TArith &arith, bool evaluated, std::vector<TTranslationRow> translation,
                             std::vector<TEvaluationRow> evaluation)
{
    TReportEntry e;
    e.Expression = arith.Expression;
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
    e.ErrorEntry = evaluated && !arith.Error.empty() ? arith.ErrorEntry : -1;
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

std::string PolizText(const TReportEntry &entry)
{
    std::string out;
    for (const TReportPolizEntry &p : entry.Poliz)
        out += p.Text;
    return out;
}

TReportWriter::TReportWriter(std::ostream &out, TReportFormat format) : Out(out), Format(format) {}

TReportWriter::~TReportWriter() { Finish(); }

void TReportWriter::Begin()
{
    if (Begun)
        return;
    Begun = true;
    switch (Format) {
    case TReportFormat::Markdown: Out << "# " << Title << "\n\n"; break;
    case TReportFormat::Html: Out << HtmlHead; break;
    case TReportFormat::Json: Out << '['; break;
    case TReportFormat::Text: case TReportFormat::Csv: break;
    }
}

void TReportWriter::Add(const TReportEntry &entry)
{
    Begin();
    ++Count;
    std::string text;
    text.reserve(16 * 1024); // a typical entry's report, in every format
    switch (Format) {
    case TReportFormat::Text:
        if (Count > 1)
            text += '\n';
        WriteText(text, entry);
        break;
    case TReportFormat::Markdown: WriteMarkdown(text, entry, Count); break;
    case TReportFormat::Html: WriteHtml(text, entry, Count); break;
    case TReportFormat::Csv: {
        bool first = Count == 1;
        WriteCsv(text, entry, first);
        break;
    }
    case TReportFormat::Json:
        text += Count > 1 ? ",\n" : "\n";
        WriteJson(text, entry);
        break;
    }
    Out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TReportWriter::Finish()
{
    if (Finished)
        return;
    Begin();
    Finished = true;
    switch (Format) {
    case TReportFormat::Html: Out << "</body>\n</html>\n"; break;
    case TReportFormat::Json: Out << (Count ? "\n]\n" : "]\n"); break;
    case TReportFormat::Text: case TReportFormat::Markdown: case TReportFormat::Csv: break;
    }
}

std::string Report(TReportFormat format, const std::vector<TReportEntry> &entries)
{
    std::ostringstream out;
    {
        TReportWriter writer(out, format);
        for (const TReportEntry &e : entries)
            writer.Add(e);
    }
    return out.str();
}

std::string Report(TReportFormat format, const TReportEntry &entry)
{
    if (format == TReportFormat::Json) {
        std::string text;
        WriteJson(text, entry);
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
