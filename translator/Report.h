#pragma once

#include "AnsiString.h"
#include "StepRows.h"

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TArith;

// One expression as the translator left it, copied so that a report needs no
// live TArith: several expressions of one run can go into one document.
struct TReportToken {
    AnsiString Text;
    int Offset = -1;  // byte offset in the expression, -1 when unknown
    int Length = -1;  // in bytes
};

struct TReportPolizEntry {
    AnsiString Text;
    int Token = -1;   // index of the token it came from, -1 when unknown
};

enum class TReportStatus {
    Built,    // built, not evaluated yet
    Value,    // evaluated; Value holds the result
    Refused,  // the build was refused; Error holds the translator's reason
    Failed,   // the evaluation gave an error; Error holds it
};

enum class TOperandsSince {
    Same,    // all as the evaluation read them
    Changed, // one was given another value
    Removed, // one is gone from the table («Обнулить Таблицу»)
};

struct TReportEntry {
    AnsiString Expression;
    std::vector<TReportToken> Tokens;
    std::vector<TReportPolizEntry> Poliz;
    std::vector<std::pair<std::string, int>> Operations;   // the operation table: sign, priority
    std::vector<std::pair<AnsiString, float>> Operands;    // the operand table: name, value
    std::vector<TTranslationRow> Translation;
    std::vector<TEvaluationRow> Evaluation;
    TReportStatus Status = TReportStatus::Built;
    float Value = 0;
    std::string Error;
    int ErrorEntry = -1;  // the POLIZ entry where the evaluation failed, -1 for none
    // Of the operands the evaluation read: whether they still hold the
    // values it read. When not, Operands holds the table as it read it.
    TOperandsSince OperandsSince = TOperandsSince::Same;
};

// The line that says why the evaluation shown is not the table's now; empty when it is.
std::string_view OperandsNote(const TReportEntry &entry);

// The translator's state after a build (evaluated = false) or after an
// evaluation, with the steps recorded for it. A build that left an error is
// a refused one; an evaluation that left an error is a failed one.
TReportEntry MakeReportEntry(const TArith &arith, bool evaluated,
                             std::vector<TTranslationRow> translation = {},
                             std::vector<TEvaluationRow> evaluation = {});

enum class TReportFormat { Text, Markdown, Html, Csv, Json };

// Full: each expression with its lines and tables, one to a printed page.
// Compact: only each expression's two step tables, several to a page.
enum class TReportLayout { Full, Compact };

// "text", "markdown", "html", "csv", "json"; false for any other name.
bool ParseReportFormat(std::string_view name, TReportFormat &format);

// Writes one document of any number of entries as they come, so a long run
// is not held in memory: one Markdown document, one HTML page, one JSON
// array, CSV tables one after another. Finish writes the document's end;
// the destructor calls it if it was not called.
class TReportWriter {
public:
    TReportWriter(std::ostream &out, TReportFormat format, TReportLayout layout = TReportLayout::Full);
    TReportWriter(const TReportWriter &) = delete;
    TReportWriter &operator=(const TReportWriter &) = delete;
    ~TReportWriter();

    void Add(const TReportEntry &entry);
    void Finish();

    // A part of a document that another writer begins and ends: entries
    // numbered on from ContinueAt's count, for entries made side by side and
    // written in order. The writer of the whole then counts them with Skip.
    struct TPart {};
    TReportWriter(std::ostream &out, TReportFormat format, TPart, TReportLayout layout = TReportLayout::Full);
    void ContinueAt(int entriesBefore) { Count = entriesBefore; }
    void Skip(int entries)
    {
        Begin();
        Count += entries;
    }

private:
    // entries: some follow, so the operation table is shown above them.
    void Begin(bool entries = true);

    std::ostream &Out;
    TReportFormat Format;
    TReportLayout Layout;
    int Count = 0;
    bool Begun = false;
    bool Finished = false;
};

// A document of one entry; in JSON the entry's object itself, not an array of one.
std::string Report(TReportFormat format, const TReportEntry &entry);

// What the translation left, in a line: the entries built, or what will stop
// the evaluation and at which token. Empty for a refused build, whose
// reason the translator's error says.
std::string TranslationSummary(const TReportEntry &entry);

// The tokens framed, " |a| " each, as the window's Edit2 shows them.
std::string FramedTokens(const TReportEntry &entry);

// The POLIZ written together, as the window's Edit3 shows it. A byte that starts no
// well-formed sequence is left for the writer to show as U+FFFD, but no two
// entries' halves make a character together.
std::string PolizText(const TReportEntry &entry);

// The POLIZ with one blank between entries, as every report, --brief and the
// step window write it: «1 3 / 3 *» cannot be read as other numbers, as
// «13/3*» can. Broken bytes are left for the writer, as in PolizText: a
// blank ends any sequence an entry leaves unfinished.
std::string SpacedPolizText(const TReportEntry &entry);

// The line that says where the expression is not UTF-8, which the report
// shows with U+FFFD for each broken byte; empty when it is UTF-8.
std::string Utf8Note(const TReportEntry &entry);
