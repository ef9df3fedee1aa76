#pragma once

#include "Report.h"

#include <string>
#include <string_view>

// Every writer appends to one string per entry and writes it to the stream
// at once: a long run writes tens of megabytes, and a stream insertion or a
// temporary string per cell cost more than the text itself.
namespace report {

// What of an entry a document shows.
struct TEntryParts {
    bool Operations = true; // its operation table: not when it is the one at the document's top
    bool Compact = false;   // the expression and the two step tables alone
};

void WriteText(std::string &out, const TReportEntry &e, TEntryParts parts = {});
void WriteMarkdown(std::string &out, const TReportEntry &e, int number, TEntryParts parts = {});

// The page's head up to its heading; the sections of the entries follow it.
extern const char *const HtmlHead;
void WriteHtml(std::string &out, const TReportEntry &e, int number, TEntryParts parts = {});

// first: no table was written before, so none is to be parted from this one.
void WriteCsv(std::string &out, const TReportEntry &e, bool &first, TEntryParts parts = {});

// Whether the entry's operation table is the language's, which a document
// of entries shows once at its top (WriteOperations, any format but JSON).
bool HoldsLanguageOperations(const TReportEntry &e);
void WriteOperations(std::string &out, TReportFormat format);

void WriteJson(std::string &out, const TReportEntry &e);

// One table, or one JSON value, in each format, for a document other than
// the entries' own (arith-trace's worksheet).
struct TTable;
void WriteTextTable(std::string &out, const TTable &t);
void WriteMdTable(std::string &out, const TTable &t);
void WriteHtmlTable(std::string &out, const TTable &t);
void WriteCsvTable(std::string &out, const TTable &t, bool &first);
void WriteJsonString(std::string &out, std::string_view text);
// Inline text, escaped as each format's lines and cells are (cell: in a
// Markdown table's cell); Markdown code as a code span.
void WriteMdText(std::string &out, std::string_view text, bool cell = false);
void WriteMdCode(std::string &out, std::string_view text, bool cell = false);
void WriteHtmlText(std::string &out, std::string_view text);
void WriteTextLine(std::string &out, std::string_view text); // safe for a terminal, as the text format is
// A number as the shortest text that reads back to it, null for NaN and infinity.
void WriteJsonNumber(std::string &out, double value);

} // namespace report
