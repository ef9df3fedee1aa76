#pragma once

// The report tests' translator, and readers for what the writers write.
#include "Arith.h"
#include "Commands.h"
#include "JsonReader.h"
#include "Report.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace report_test {

using Values = std::vector<std::pair<std::string, float>>;

// A document of the entries, written as arith-trace writes one.
inline std::string Report(TReportFormat format, const std::vector<TReportEntry> &entries)
{
    std::ostringstream out;
    {
        TReportWriter writer(out, format);
        for (const TReportEntry &e : entries)
            writer.Add(e);
    }
    return out.str();
}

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

inline std::vector<CsvTable> ReadCsv(const std::string &text)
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

inline std::string HtmlUnescape(const std::string &s);

// The cells of a GFM table row, backslash escapes and entities undone.
inline std::vector<std::string> MdCells(const std::string &line)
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
inline std::vector<std::vector<std::string>> MdTable(const std::string &md, const std::string &title)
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

inline std::string HtmlUnescape(const std::string &s)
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

inline std::size_t Count(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

inline CsvTable Find(const std::vector<CsvTable> &tables, const std::string &firstHeading, std::size_t nth = 0)
{
    for (const CsvTable &t : tables)
        if (!t.empty() && !t[0].empty() && t[0][0] == firstHeading && nth-- == 0)
            return t;
    throw std::runtime_error("no CSV table " + firstHeading);
}

// What `command file` writes, the file holding input: the readers of the
// formats as others read them. The command must succeed.
inline std::string ReadWith(const std::string &command, const std::string &input)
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

} // namespace report_test
