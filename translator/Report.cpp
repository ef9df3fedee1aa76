#include "Report.h"

#include "Arith.h"
#include "SysUtils.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <sstream>

namespace {

const char *const Title = "Трансляция Арифметических Выражений";

// ---- UTF-8 ----------------------------------------------------------------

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

// Calls f(sequence) for each code point; a byte that starts no well-formed
// sequence comes as U+FFFD, so every output is valid UTF-8.
template <typename F>
void ForEachCodePoint(std::string_view text, F f)
{
    static const std::string replacement = "\xEF\xBF\xBD";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text, i);
        if (n == 0) {
            f(std::string_view(replacement));
            ++i;
        } else {
            f(text.substr(i, n));
            i += n;
        }
    }
}

// Of valid UTF-8, as Visible makes it: every byte but a continuation starts a character.
std::size_t Width(std::string_view text)
{
    std::size_t width = 0;
    for (const char c : text)
        width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return width;
}

// Valid UTF-8 without control characters (tab and line feed allowed when
// keepLayout) needs neither a picture nor a replacement.
bool IsPlain(std::string_view text, bool keepLayout = false)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            ++i;
        } else if (c < 0x80) {
            if (!(keepLayout && (c == '\t' || c == '\n')))
                return false;
            ++i;
        } else {
            const std::size_t n = SequenceLength(text, i);
            if (n == 0)
                return false;
            i += n;
        }
    }
    return true;
}

// Control characters as their visible pictures (U+2400..), so that a tab or
// a line break inside a name cannot break a line or a column. keepLayout
// leaves tab and line feed as they are.
std::string Visible(std::string_view text, bool keepLayout = false)
{
    if (IsPlain(text, keepLayout))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](std::string_view s) {
        const unsigned char c = static_cast<unsigned char>(s[0]);
        if (s.size() == 1 && (c < 0x20 || c == 0x7F) && !(keepLayout && (c == '\t' || c == '\n')))
            AppendCodePoint(out, c == 0x7F ? char32_t(0x2421) : char32_t(0x2400 + c));
        else
            out += s;
    });
    return out;
}

std::string ValidUtf8(std::string_view text)
{
    if (IsPlain(text, true))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](std::string_view s) { out += s; });
    return out;
}

// ---- numbers and joined lists ------------------------------------------------

std::string Number(double value) { return FloatToStr(value); }

// JSON wants a point whatever the locale's separator, and no NaN or infinity.
std::string JsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    std::string text = FloatToStr(value);
    const std::string separator = std::localeconv()->decimal_point;
    if (separator != ".")
        if (const std::size_t at = text.find(separator); at != std::string::npos)
            text.replace(at, separator.size(), ".");
    return text;
}

// No token holds a blank, so entries joined by blanks stay apart.
std::string Joined(const std::vector<std::string> &items)
{
    std::string out;
    for (const std::string &s : items) {
        if (!out.empty())
            out += ' ';
        out += s;
    }
    return out;
}

std::string Joined(const std::vector<float> &values)
{
    std::string out;
    for (const float v : values) {
        if (!out.empty())
            out += ' ';
        out += Number(v);
    }
    return out;
}

// The tokens framed as the window's «Массив» shows them.
std::string FramedTokens(const TReportEntry &e)
{
    std::string out;
    for (const TReportToken &t : e.Tokens)
        out += " |" + t.Text + "| ";
    return out;
}

// ---- the parts of an entry as tables of text ---------------------------------

struct TTable {
    std::string Title;
    std::vector<std::string> Header;
    std::vector<std::vector<std::string>> Rows;
    std::vector<std::string> RowClass; // HTML class of each row, may be empty
};

std::string StatusLabel(const TReportEntry &e)
{
    switch (e.Status) {
    case TReportStatus::Built: return "Значение";
    case TReportStatus::Value: return "Значение";
    case TReportStatus::Refused: return "Построение отклонено";
    case TReportStatus::Failed: return "Ошибка вычисления";
    }
    return {};
}

std::string StatusText(const TReportEntry &e)
{
    switch (e.Status) {
    case TReportStatus::Built: return "не вычислено";
    case TReportStatus::Value: return Number(e.Value);
    case TReportStatus::Refused: return e.Error;
    case TReportStatus::Failed:
        if (e.ErrorEntry >= 0 && e.ErrorEntry < static_cast<int>(e.Poliz.size()))
            return e.Error + " (элемент Полиза " + std::to_string(e.ErrorEntry + 1) + ": " +
                   e.Poliz[e.ErrorEntry].Text + ")";
        return e.Error;
    }
    return {};
}

// Label and text of the lines above the tables.
std::vector<std::pair<std::string, std::string>> Summary(const TReportEntry &e)
{
    return {{"Выражение", e.Expression},
            {"Массив", FramedTokens(e)},
            {"Полиз", PolizText(e)},
            {StatusLabel(e), StatusText(e)}};
}

TTable OperationTable(const TReportEntry &e)
{
    TTable t{"Таблица операций", {"Операция", "Приоритет"}, {}, {}};
    for (const auto &[name, priority] : e.Operations)
        t.Rows.push_back({name, std::to_string(priority)});
    return t;
}

TTable OperandTable(const TReportEntry &e)
{
    TTable t{"Таблица операндов", {"Операнд", "Значение"}, {}, {}};
    for (const auto &[name, value] : e.Operands)
        t.Rows.push_back({name, Number(value)});
    return t;
}

TTable TranslationTable(const TReportEntry &e, const std::string &numberHeading = "№")
{
    TTable t{"Трансляция", {numberHeading, "Лексема", "Действие", "Правило", "Стек операций", "Полиз"}, {}, {}};
    for (const TTranslationRow &r : e.Translation) {
        t.Rows.push_back({std::to_string(r.Number), r.TokenText, r.Action, r.Rule, Joined(r.Stack), Joined(r.Poliz)});
        t.RowClass.emplace_back();
    }
    return t;
}

TTable EvaluationTable(const TReportEntry &e, const std::string &numberHeading = "№")
{
    TTable t{"Вычисление",
             {numberHeading, "Элемент", "Действие", "Стек значений", "Точно (double)", "Сохранено (float)",
              "Округлено", "Биты"},
             {},
             {}};
    for (const TEvaluationRow &r : e.Evaluation) {
        const bool op = r.IsOperation;
        t.Rows.push_back({std::to_string(r.Number), r.EntryText, r.Action, Joined(r.Stack), op ? Number(r.Exact) : "",
                          op ? Number(r.Stored) : "", r.Rounded() ? "да" : "", op ? FloatBits(r.Stored) : ""});
        t.RowClass.push_back(r.IsError ? "error" : r.Rounded() ? "rounded" : "");
    }
    return t;
}

// ---- text --------------------------------------------------------------------

void WriteTextTable(std::string &out, const TTable &t)
{
    const std::size_t columns = t.Header.size();
    // Cells as shown, with their widths, header first.
    std::vector<std::pair<std::string, std::size_t>> cells;
    cells.reserve((t.Rows.size() + 1) * columns);
    std::vector<std::size_t> width(columns, 0);
    auto take = [&](const std::vector<std::string> &row) {
        for (std::size_t c = 0; c < columns; ++c) {
            std::string shown = Visible(row[c]);
            const std::size_t w = Width(shown);
            width[c] = std::max(width[c], w);
            cells.emplace_back(std::move(shown), w);
        }
    };
    take(t.Header);
    for (const auto &row : t.Rows)
        take(row);

    // Blanks only between cells: a line ends with its last non-empty cell.
    auto line = [&](const std::pair<std::string, std::size_t> *row) {
        std::size_t pending = 0; // blanks owed before the next cell that shows anything
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0)
                pending += 2;
            if (!row[c].first.empty()) {
                out.append(pending, ' ');
                out += row[c].first;
                pending = 0;
            }
            pending += width[c] - row[c].second;
        }
        out += '\n';
    };

    out += t.Title;
    out += '\n';
    line(cells.data());
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0)
            out += "  ";
        out.append(width[c], '-');
    }
    out += '\n';
    for (std::size_t r = 1; r <= t.Rows.size(); ++r)
        line(cells.data() + r * columns);
}

void WriteText(std::ostream &out, const TReportEntry &e)
{
    std::string text;
    const auto summary = Summary(e);
    std::size_t labelWidth = 0;
    for (const auto &[label, value] : summary)
        labelWidth = std::max(labelWidth, Width(label));
    for (const auto &[label, value] : summary) {
        std::string line = label + ":" + std::string(labelWidth - Width(label) + 1, ' ') + Visible(value);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line;
        text += '\n';
    }
    for (const TTable &t : {OperationTable(e), OperandTable(e), TranslationTable(e), EvaluationTable(e)}) {
        text += '\n';
        WriteTextTable(text, t);
    }
    out << text;
}

// ---- Markdown ----------------------------------------------------------------

// Inline text: the punctuation that could start emphasis, code, a link, an
// entity, markup, strike-through, math or a cell border is escaped.
std::string MdText(std::string_view text)
{
    std::string out;
    for (const char c : Visible(text)) {
        switch (c) {
        case '\\': case '`': case '*': case '_': case '[': case ']': case '<': case '>':
        case '&': case '|': case '~': case '$': case '#': case '!':
            out += '\\';
            break;
        default:
            break;
        }
        out += c;
    }
    return out;
}

// A code span that shows the text exactly, blanks included.
std::string MdCode(std::string_view text)
{
    const std::string s = Visible(text);
    if (s.empty())
        return "*пусто*";
    std::size_t longest = 0, run = 0;
    for (const char c : s) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const std::string fence(longest + 1, '`');
    const bool blanks = s.find_first_not_of(' ') == std::string::npos;
    // One blank on each side is stripped by the reader, and protects a
    // leading or trailing backtick or blank.
    return blanks ? fence + s + fence : fence + " " + s + " " + fence;
}

void WriteMdTable(std::ostream &out, const TTable &t)
{
    out << "### " << t.Title << "\n\n";
    auto row = [&](const std::vector<std::string> &cells) {
        out << '|';
        for (const std::string &c : cells)
            out << ' ' << MdText(c) << " |";
        out << '\n';
    };
    row(t.Header);
    out << '|';
    for (std::size_t c = 0; c < t.Header.size(); ++c)
        out << "---|";
    out << '\n';
    for (const auto &r : t.Rows)
        row(r);
    out << '\n';
}

void WriteMarkdown(std::ostream &out, const TReportEntry &e, int number)
{
    out << "## Выражение " << number << "\n\n";
    const auto summary = Summary(e);
    for (std::size_t i = 0; i < summary.size(); ++i) {
        const auto &[label, text] = summary[i];
        // The expression, the tokens and the POLIZ as code; the outcome as text.
        out << "- **" << label << ":** " << (i + 1 < summary.size() ? MdCode(text) : MdText(text)) << '\n';
    }
    out << '\n';
    for (const TTable &t : {OperationTable(e), OperandTable(e), TranslationTable(e), EvaluationTable(e)})
        WriteMdTable(out, t);
}

// ---- HTML --------------------------------------------------------------------

std::string Html(std::string_view text)
{
    std::string out;
    for (const char c : Visible(text, true)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void WriteHtmlTable(std::ostream &out, const TTable &t)
{
    out << "<h3>" << Html(t.Title) << "</h3>\n<table>\n<thead><tr>";
    for (const std::string &h : t.Header)
        out << "<th>" << Html(h) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (std::size_t r = 0; r < t.Rows.size(); ++r) {
        const std::string cls = r < t.RowClass.size() ? t.RowClass[r] : "";
        out << (cls.empty() ? "<tr>" : "<tr class=\"" + cls + "\">");
        for (const std::string &c : t.Rows[r])
            out << "<td>" << Html(c) << "</td>";
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n";
}

void WriteHtml(std::ostream &out, const TReportEntry &e, int number)
{
    out << "<section>\n<h2>Выражение " << number << "</h2>\n<dl>\n";
    const auto summary = Summary(e);
    for (std::size_t i = 0; i < summary.size(); ++i) {
        const auto &[label, text] = summary[i];
        const bool outcome = i + 1 == summary.size();
        const char *cls = !outcome ? "code" : e.Status == TReportStatus::Value || e.Status == TReportStatus::Built
                                                  ? "value"
                                                  : "error";
        out << "<dt>" << Html(label) << "</dt><dd class=\"" << cls << "\">" << Html(text) << "</dd>\n";
    }
    out << "</dl>\n";
    for (const TTable &t : {OperationTable(e), OperandTable(e), TranslationTable(e), EvaluationTable(e)})
        WriteHtmlTable(out, t);
    out << "</section>\n";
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

std::string CsvField(std::string_view text)
{
    const std::string s = ValidUtf8(text);
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

void WriteCsvTable(std::ostream &out, const std::vector<std::string> &header,
                   const std::vector<std::vector<std::string>> &rows, bool &first)
{
    if (!first)
        out << "\r\n";
    first = false;
    auto record = [&](const std::vector<std::string> &cells) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            out << (c ? "," : "") << CsvField(cells[c]);
        out << "\r\n";
    };
    record(header);
    for (const auto &r : rows)
        record(r);
}

// Each table's first heading names it, so a reader can tell them apart.
void WriteCsv(std::ostream &out, const TReportEntry &e, bool &first)
{
    const bool value = e.Status == TReportStatus::Value;
    const bool error = e.Status == TReportStatus::Refused || e.Status == TReportStatus::Failed;
    WriteCsvTable(out, {"Выражение", "Полиз", "Итог", "Значение", "Ошибка", "Элемент ошибки"},
                  {{e.Expression, PolizText(e), StatusLabel(e), value ? Number(e.Value) : "", error ? e.Error : "",
                    e.ErrorEntry >= 0 ? std::to_string(e.ErrorEntry + 1) : ""}},
                  first);

    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < e.Tokens.size(); ++i) {
        const TReportToken &t = e.Tokens[i];
        rows.push_back({std::to_string(i + 1), t.Text, t.Offset >= 0 ? std::to_string(t.Offset) : "",
                        t.Length >= 0 ? std::to_string(t.Length) : ""});
    }
    WriteCsvTable(out, {"№ лексемы", "Лексема", "Смещение", "Длина"}, rows, first);

    rows.clear();
    for (std::size_t i = 0; i < e.Poliz.size(); ++i) {
        const TReportPolizEntry &p = e.Poliz[i];
        rows.push_back({std::to_string(i + 1), p.Text, p.Token >= 0 ? std::to_string(p.Token + 1) : ""});
    }
    WriteCsvTable(out, {"№ элемента", "Элемент Полиза", "№ лексемы"}, rows, first);

    for (const TTable &t : {OperationTable(e), OperandTable(e), TranslationTable(e, "Шаг трансляции"),
                            EvaluationTable(e, "Шаг вычисления")})
        WriteCsvTable(out, t.Header, t.Rows, first);
}

// ---- JSON --------------------------------------------------------------------

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    ForEachCodePoint(text, [&](std::string_view s) {
        const unsigned char c = static_cast<unsigned char>(s[0]);
        if (s.size() > 1) {
            out += s;
            return;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    });
    return out + '"';
}

std::string JsonIndex(int index) { return index >= 0 ? std::to_string(index) : "null"; }

template <typename T, typename F>
void JsonArray(std::ostream &out, const std::vector<T> &items, F item)
{
    out << '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out << ',';
        item(items[i]);
    }
    out << ']';
}

void JsonStrings(std::ostream &out, const std::vector<std::string> &items)
{
    JsonArray(out, items, [&](const std::string &s) { out << JsonString(s); });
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
void WriteJson(std::ostream &out, const TReportEntry &e)
{
    out << "{\"expression\":" << JsonString(e.Expression) << ",\n \"tokens\":";
    JsonArray(out, e.Tokens, [&](const TReportToken &t) {
        out << "{\"text\":" << JsonString(t.Text) << ",\"offset\":" << JsonIndex(t.Offset)
            << ",\"length\":" << JsonIndex(t.Length) << '}';
    });
    out << ",\n \"poliz\":";
    JsonArray(out, e.Poliz, [&](const TReportPolizEntry &p) {
        out << "{\"text\":" << JsonString(p.Text) << ",\"token\":" << JsonIndex(p.Token) << '}';
    });
    out << ",\n \"polizText\":" << JsonString(PolizText(e)) << ",\n \"operations\":";
    JsonArray(out, e.Operations, [&](const std::pair<std::string, int> &op) {
        out << "{\"name\":" << JsonString(op.first) << ",\"priority\":" << op.second << '}';
    });
    out << ",\n \"operands\":";
    JsonArray(out, e.Operands, [&](const std::pair<std::string, float> &op) {
        out << "{\"name\":" << JsonString(op.first) << ",\"value\":" << JsonNumber(op.second) << '}';
    });
    out << ",\n \"translation\":[";
    for (std::size_t i = 0; i < e.Translation.size(); ++i) {
        const TTranslationRow &r = e.Translation[i];
        out << (i ? ",\n  " : "\n  ") << "{\"number\":" << r.Number << ",\"token\":" << JsonIndex(r.Token)
            << ",\"tokenText\":" << JsonString(r.TokenText) << ",\"action\":" << JsonString(r.Action)
            << ",\"rule\":" << JsonString(r.Rule) << ",\"stack\":";
        JsonStrings(out, r.Stack);
        out << ",\"poliz\":";
        JsonStrings(out, r.Poliz);
        out << ",\"polizEntry\":" << JsonIndex(r.PolizEntry) << '}';
    }
    out << "],\n \"evaluation\":[";
    for (std::size_t i = 0; i < e.Evaluation.size(); ++i) {
        const TEvaluationRow &r = e.Evaluation[i];
        out << (i ? ",\n  " : "\n  ") << "{\"number\":" << r.Number << ",\"entry\":" << JsonIndex(r.Entry)
            << ",\"entryText\":" << JsonString(r.EntryText) << ",\"action\":" << JsonString(r.Action)
            << ",\"stack\":";
        JsonArray(out, r.Stack, [&](float v) { out << JsonNumber(v); });
        out << ",\"operation\":" << (r.IsOperation ? "true" : "false");
        if (r.IsOperation)
            out << ",\"exact\":" << JsonNumber(r.Exact) << ",\"stored\":" << JsonNumber(r.Stored)
                << ",\"rounded\":" << (r.Rounded() ? "true" : "false") << ",\"bits\":" << JsonString(FloatBits(r.Stored));
        out << ",\"error\":" << (r.IsError ? "true" : "false") << '}';
    }
    const bool error = e.Status == TReportStatus::Refused || e.Status == TReportStatus::Failed;
    out << "],\n \"status\":\"" << JsonStatus(e.Status) << "\",\n \"value\":"
        << (e.Status == TReportStatus::Value ? JsonNumber(e.Value) : "null")
        << ",\n \"error\":" << (error ? JsonString(e.Error) : "null")
        << ",\n \"errorEntry\":" << JsonIndex(e.ErrorEntry) << "}";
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
    switch (Format) {
    case TReportFormat::Text:
        if (Count > 1)
            Out << '\n';
        WriteText(Out, entry);
        break;
    case TReportFormat::Markdown: WriteMarkdown(Out, entry, Count); break;
    case TReportFormat::Html: WriteHtml(Out, entry, Count); break;
    case TReportFormat::Csv: {
        bool first = Count == 1;
        WriteCsv(Out, entry, first);
        break;
    }
    case TReportFormat::Json:
        Out << (Count > 1 ? ",\n" : "\n");
        WriteJson(Out, entry);
        break;
    }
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
    if (format != TReportFormat::Json)
        return Report(format, std::vector<TReportEntry>{entry});
    std::ostringstream out;
    WriteJson(out, entry);
    out << '\n';
    return out.str();
}
