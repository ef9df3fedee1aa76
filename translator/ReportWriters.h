#pragma once

#include "Report.h"

#include <string>
#include <string_view>

// Every writer appends to one string per entry and writes it to the stream
// at once: a long run writes tens of megabytes, and a stream insertion or a
// temporary string per cell cost more than the text itself.
namespace report {

void WriteText(std::string &out, const TReportEntry &e);
void WriteMarkdown(std::string &out, const TReportEntry &e, int number);

// The page's head up to its heading; the sections of the entries follow it.
extern const char *const HtmlHead;
void WriteHtml(std::string &out, const TReportEntry &e, int number);

// first: no table was written before, so none is to be parted from this one.
void WriteCsv(std::string &out, const TReportEntry &e, bool &first);

void WriteJson(std::string &out, const TReportEntry &e);

// One table, or one JSON value, in each format, for a document other than
// the entries' own (arith-trace's worksheet).
struct TTable;
class TNumberTexts;
void WriteTextTable(std::string &out, const TTable &t);
void WriteMdTable(std::string &out, const TTable &t);
void WriteHtmlTable(std::string &out, const TTable &t);
void WriteCsvTable(std::string &out, const TTable &t, bool &first);
void WriteJsonString(std::string &out, std::string_view text);
// A single as the shortest text that reads back to it, null for NaN and infinity.
void WriteJsonNumber(std::string &out, float value);

} // namespace report
