#pragma once

#include "Bits.h"
#include "Report.h"
#include "ReportSpill.h"
#include "SysUtils.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <langinfo.h>

// The parts of an entry as tables of text, which every writer but JSON lays out.
namespace report {

// FloatToStr's text of a value, kept by its bits until another value takes
// its slot: the value stacks show the same values row after row and entry
// after entry, and the text is the dearest part of a cell. Holds until the
// next call.
inline const std::string &NumberText(double value)
{
    struct TKept {
        std::uint64_t Bits = 0;
        std::string Separator; // the locale's, which the text was written in; empty for none
        std::string Text;
    };
    thread_local std::array<TKept, 1024> kept;
    const std::uint64_t bits = BitsOf(value);
    TKept &slot = kept[static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 54)];
    // Not localeconv, which rewrites one static struct at every call: the lanes' threads would contend for it.
    const std::string_view separator = nl_langinfo(RADIXCHAR);
    if (slot.Bits != bits || slot.Separator != separator) {
        slot.Bits = bits;
        slot.Separator = separator;
        slot.Text = FloatToStr(value);
    }
    return slot.Text;
}

inline void AppendInt(std::string &out, long long value)
{
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The cells of a table row after row in one string, each cell's end kept:
// no string per cell. Add a cell whole, or append to Text and call End; a
// text of the entry, which outlives the table, can be referred to instead.
struct TCells {
    std::string Text;
    std::vector<std::size_t> Ends;
    // Of each cell, whether it is one number the report wrote: a writer may
    // treat such a cell otherwise than text, which could hold anything.
    std::vector<unsigned char> Numbers; // 0 or 1, cheaper to grow than bits
    // The text a cell refers to, or a null view for a cell held in Text.
    std::vector<std::string_view> Outside;

    void End(bool number = false)
    {
        Ends.push_back(Text.size());
        Numbers.push_back(number);
        Outside.emplace_back();
    }
    // A cell that is text kept elsewhere for as long as the cells are read:
    // a huge name is then not copied for each row that shows it.
    void Refer(std::string_view text)
    {
        End();
        Outside.back() = text.data() ? text : std::string_view("");
    }
    void Clear()
    {
        Text.clear();
        Ends.clear();
        Numbers.clear();
        Outside.clear();
    }
    void Add(std::string_view cell)
    {
        Text += cell;
        End();
    }
    void AddNumber(std::string_view cell)
    {
        Text += cell;
        End(true);
    }
    void AddInt(long long value)
    {
        AppendInt(Text, value);
        End(true);
    }
    std::size_t Size() const { return Ends.size(); }
    bool IsNumber(std::size_t i) const { return Numbers[i] != 0; }
    std::string_view operator[](std::size_t i) const
    {
        if (Outside[i].data())
            return Outside[i];
        const std::size_t begin = i ? Ends[i - 1] : 0;
        return std::string_view(Text).substr(begin, Ends[i] - begin);
    }
};

// A table read row by row: Rows(), then Cell(r, c) and Class(r) for each r
// in turn. A small table holds its cells (Cells.Add); a step table makes
// each row when it is read, so only one row's cells are ever held.
struct TTable {
    std::string_view Title;
    std::vector<std::string_view> Header;
    mutable TCells Cells; // Header.size() to a row; of a table made by rows, the last made

    // Makes row r's cells in cells and gives its HTML class.
    using TMakeRow = std::function<const char *(std::size_t r, TCells &cells)>;

    TTable(std::string_view title, std::vector<std::string_view> header, std::size_t rows)
        : Title(title), Header(std::move(header))
    {
        Cells.Ends.reserve(rows * Header.size());
        Cells.Text.reserve(rows * Header.size() * 16);
    }
    TTable(std::string_view title, std::vector<std::string_view> header, std::size_t rows, TMakeRow makeRow)
        : Title(title), Header(std::move(header)), MakeRow(std::move(makeRow)), RowCount(rows)
    {
    }

    std::size_t Rows() const { return MakeRow ? RowCount : Cells.Size() / Header.size(); }
    std::string_view Cell(std::size_t row, std::size_t column) const { return Cells[At(row, column)]; }
    bool IsNumber(std::size_t row, std::size_t column) const { return Cells.IsNumber(At(row, column)); }
    // The HTML class of a row, "" for none (every row of a table that holds its cells).
    std::string_view Class(std::size_t row) const
    {
        if (!MakeRow)
            return "";
        Make(row);
        return MadeClass;
    }

private:
    // Where a cell is in Cells, its row made first when the table makes rows.
    std::size_t At(std::size_t row, std::size_t column) const
    {
        if (!MakeRow)
            return row * Header.size() + column;
        Make(row);
        return column;
    }
    void Make(std::size_t row) const
    {
        if (row == Made)
            return;
        TSpill::Now();
        Cells.Clear();
        MadeClass = MakeRow(row, Cells);
        Made = row;
    }

    TMakeRow MakeRow;
    std::size_t RowCount = 0;
    mutable std::size_t Made = static_cast<std::size_t>(-1);
    mutable const char *MadeClass = "";
};

std::string_view StatusLabel(const TReportEntry &e);
std::string StatusText(const TReportEntry &e);

struct TSummaryLine {
    enum Kind { Code, Outcome, Note };
    std::string_view Label;
    std::string_view Text; // the entry's own text, or Made
    Kind Is = Code; // the expression, the tokens and the POLIZ are code
    std::string Made;
};

// Label and text of the lines above the tables: the code, the outcome, then
// any note. Each line is made when it is read and holds until another is:
// a huge expression's lines are never all held at once.
class TSummary {
public:
    explicit TSummary(const TReportEntry &e);

    std::size_t size() const { return Count; }
    std::string_view Label(std::size_t i) const;
    const TSummaryLine &operator[](std::size_t i) const;

private:
    const TReportEntry &E;
    std::string Utf8; // the note on bytes that are not UTF-8, or empty
    bool OperandsNoted;
    std::size_t Count;
    mutable TSummaryLine Line;
    mutable std::size_t Made = static_cast<std::size_t>(-1);
};

// The operation table every build fills, from the language's operations.
const std::vector<std::pair<std::string, int>> &LanguageOperations();
TTable OperationTable(const std::vector<std::pair<std::string, int>> &operations);
TTable OperandTable(const TReportEntry &e);
TTable TranslationTable(const TReportEntry &e, std::string_view numberHeading);
TTable EvaluationTable(const TReportEntry &e, std::string_view numberHeading);

// The tables an entry's parts show, in every format's order (operations,
// operands, translation, evaluation); CSV names the steps' numbers.
struct TEntryParts;
std::vector<TTable> Tables(const TReportEntry &e, TEntryParts parts, std::string_view translationNumber = "№",
                           std::string_view evaluationNumber = "№");

} // namespace report
