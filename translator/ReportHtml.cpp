#include "ReportCells.h"
#include "ReportEscape.h"
#include "ReportWriters.h"

namespace report {

using namespace std::string_view_literals;
namespace {

// What a page may not hold, for an HTML parser, as escapes: the C1
// controls and the noncharacters (U+FDD0..U+FDEF, the last two of each plane).
struct THtmlWide {
    static constexpr bool Any = true;
    bool Replaced(std::string_view, std::size_t, char32_t c) const
    {
        return (c >= 0x80 && c < 0xA0) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    }
    void Replace(std::string &out, char32_t c) const { AppendCodeEscape(out, c); }
};

} // namespace

// Controls but tab and line feed as pictures, and the markup characters as entities.
void WriteHtmlText(std::string &out, std::string_view text)
{
    static constexpr TAsciiSet special = AsciiSet("&<>\"'", true, "\t\n");
    AppendEscaped(out, text, special, [](std::string &o, char c) {
        switch (c) {
        case '&': o += "&amp;"sv; break;
        case '<': o += "&lt;"sv; break;
        case '>': o += "&gt;"sv; break;
        case '"': o += "&quot;"sv; break;
        case '\'': o += "&#39;"sv; break;
        default: AppendPicture(o, c); break;
        }
    }, THtmlWide{});
}

void WriteHtmlTable(std::string &out, const TTable &t)
{
    if (!t.Title.empty()) {
        out += "<h3>"sv;
        WriteHtmlText(out, t.Title);
        out += "</h3>\n"sv;
    }
    out += "<table>\n<thead><tr>"sv;
    for (const std::string_view h : t.Header) {
        out += "<th>"sv;
        WriteHtmlText(out, h);
        out += "</th>"sv;
    }
    out += "</tr></thead>\n<tbody>\n"sv;
    for (std::size_t r = 0; r < t.Rows(); ++r) {
        const std::string_view cls = t.Class(r);
        if (cls.empty()) {
            out += "<tr>"sv;
        } else {
            out += "<tr class=\""sv;
            out += cls;
            out += "\">"sv;
        }
        for (std::size_t c = 0; c < t.Header.size(); ++c) {
            out += "<td>"sv;
            WriteHtmlText(out, t.Cell(r, c));
            out += "</td>"sv;
        }
        out += "</tr>\n"sv;
    }
    out += "</tbody>\n</table>\n"sv;
}

void WriteHtml(std::string &out, const TReportEntry &e, int number, TEntryParts parts)
{
    if (parts.Compact) {
        // The expression in the heading: the step tables are all that follows.
        out += "<section class=\"compact\">\n<h2>Выражение "sv;
        AppendInt(out, number);
        out += ": <code>"sv;
        TSpill::Now();
        WriteHtmlText(out, e.Expression);
        out += "</code></h2>\n"sv;
    } else {
        out += "<section>\n<h2>Выражение "sv;
        AppendInt(out, number);
        out += "</h2>\n<dl>\n"sv;
        const TSummary summary(e);
        const bool good = e.Status == TReportStatus::Value || e.Status == TReportStatus::Built;
        for (std::size_t i = 0; i < summary.size(); ++i) {
            TSpill::Now(); // a line may hold a huge expression
            const TSummaryLine::Kind kind = summary[i].Is;
            const char *cls = kind == TSummaryLine::Code ? "code" : kind == TSummaryLine::Note ? "note" : good ? "value" : "error";
            out += "<dt>"sv;
            WriteHtmlText(out, summary[i].Label);
            out += "</dt><dd class=\""sv;
            out += cls;
            out += "\">"sv;
            WriteHtmlText(out, summary[i].Text);
            out += "</dd>\n"sv;
        }
        out += "</dl>\n"sv;
    }
    for (const TTable &t : Tables(e, parts))
        WriteHtmlTable(out, t);
    out += "</section>\n"sv;
}

// On paper each expression starts an A4 page (in the compact layout the
// next goes on below, in a smaller face, its tables going on over a page); tables take a smaller face and
// wrap even inside a long name (not inside the row number or a short text such
// as the bits), so none runs past the margin; one that fits a page stays whole, one that does not repeats its header.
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
dd.note { font-style: italic; }
tr.rounded td { background: #fff4c2; }
table { border-collapse: collapse; margin-bottom: 1em; }
th, td { border: 1px solid #999; padding: 0.15em 0.5em; text-align: left; vertical-align: top; }
th { background: #e8e8f0; }
@page { size: A4 portrait; margin: 12mm; }
@media print {
body { margin: 0; font-size: 10pt; }
h1 { font-size: 14pt; margin: 0 0 0.6em; }
h2 { font-size: 12pt; margin: 0 0 0.5em; }
h3 { font-size: 10pt; margin: 0.8em 0 0.3em; break-after: avoid; }
section + section:not(.compact) { break-before: page; }
section.compact { margin-bottom: 1em; }
section.compact h2 { break-after: avoid; }
section.compact h2 code { font-size: 11pt; overflow-wrap: anywhere; }
section.compact h3 { margin: 0.4em 0 0.2em; }
section.compact table { font-size: 7pt; line-height: 1.15; width: 100%; margin-bottom: 0.4em; break-inside: auto; }
section.compact th, section.compact td { padding: 0 0.25em; min-width: 0; }
dl { grid-template-columns: max-content minmax(0, 1fr); }
table { font-size: 8pt; break-inside: avoid; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
dd, td { overflow-wrap: anywhere; }
th, td { padding: 0.1em 0.3em; }
td { min-width: 8ch; }
td:first-child:not(:nth-last-child(-n+2)) { overflow-wrap: normal; min-width: 0; }
th, tr.rounded td { print-color-adjust: exact; }
}
</style>
</head>
<body>
<h1>Трансляция Арифметических Выражений</h1>
)";

} // namespace report
