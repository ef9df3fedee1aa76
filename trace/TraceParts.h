#pragma once

// What arith-trace's files share, and nothing else includes.

#include "Arith.h"
#include "Commands.h"
#include "Report.h"
#include "Worksheet.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tracing {

inline constexpr const char *Program = "arith-trace";

// What --help prints.
extern const char *const Usage;

struct TUsageError {
    std::string Message;
};

// Lets the sets be looked up by any text, with no copy of a huge name.
struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

// --exercises N --level L --seed S: a worksheet instead of a trace.
struct TExerciseOptions {
    int Count = 0; // 0: no worksheet
    int Level = 1;
    std::uint64_t Seed = 1;
    TWorksheetPart Part = TWorksheetPart::Both; // --tasks-only, --answers-only
    std::vector<std::string> Given; // the options given, for a message on what they do not go with
};

// A --set: the last value given for its name, and the name's place among
// the names given, for the warning on a name no expression holds.
struct TSet {
    float Value;
    std::size_t Order;
    std::string Lost; // the value as typed, when the single keeps no digit of it
};

struct TOptions {
    // By name: a build looks up each of its operands here, whatever the number of --set.
    std::unordered_map<std::string, TSet, TNameHash, std::equal_to<>> Sets;
    TReportFormat Format = TReportFormat::Text;
    bool Brief = false;
    bool Compact = false;
    bool KeepTable = false;
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Expressions;
    TExerciseOptions Exercises;
};

// The arguments read; a TUsageError for any the run cannot take.
TOptions ParseArguments(const std::vector<std::string> &args);
// What a worksheet does not go with, said before anything is written.
void CheckExerciseOptions(const TOptions &options);
// What --compact does not go with.
void CheckReportOptions(const TOptions &options);

// A --brief line, made in one string and written at once; a field of a huge
// line goes out as soon as it is made, lest the line be held twice. Each
// field is safe for a terminal: \t, \n and \\ as ever, the rest as
// ReportEscape.h's one rule has it; most are printable ASCII with no
// backslash, and go as they are.
class TBriefLine {
public:
    explicit TBriefLine(std::ostream &out) : Out(out) {}

    void Field(std::string_view text);
    void Tab() { Line += '\t'; }
    void Blank() { Line += ' '; } // between POLIZ entries
    void End()
    {
        Line += '\n';
        Write();
        if (Line.capacity() > Kept) // a huge line's room is not kept for the short ones
            Line = std::string();
    }

private:
    static constexpr std::size_t Kept = 64 << 10;
    void Write()
    {
        Out.write(Line.data(), static_cast<std::streamsize>(Line.size()));
        Line.clear();
    }
    std::ostream &Out;
    std::string Line;
};

// A message on one line, whatever the user's text in it holds, by the same rule.
std::string OneLine(std::string_view text);
// The same written as it is made, a piece at a time: a name may be huge.
void WriteOneLine(std::ostream &out, std::string_view text);

// Runs the window's commands on each expression in turn, over one translator:
// by default with «Обнулить Таблицу» before each, so that a sheet of any
// length and any names builds and each report holds its own operands.
class TTrace {
public:
    // Brief lines need no steps, and no recorder costs nothing.
    // part: the reports go into a document that another TTrace's writer
    // begins and ends (see RunLanes).
    TTrace(const TOptions &options, std::ostream &out, std::ostream &err, std::size_t maxExpression,
           bool part = false);

    // True when the expression was evaluated.
    // The expression is moved into the translator: Arith.Expression holds it after.
    bool Run(std::string expression);

    void Finish()
    {
        if (Writer)
            Writer->Finish();
    }

    // For a run that shares the lines with others: the number of the
    // expressions run before, and the --set names held so far.
    void ContinueFrom(const TTrace &other);
    void Skip(std::size_t expressions);
    void TakeHeld(const TTrace &other);

    // Says each --set name that no expression held, in the order given;
    // true when there was none.
    bool AllSetsHeld();

private:
    // The --set of an operand's name, now held; null when none names it.
    const TSet *Hold(std::string_view name);
    // The names of an expression that the translator did not split: the runs
    // between blanks, brackets and signs, as its lexer reads them.
    void HoldNames(std::string_view text);

    const TOptions &Options;
    std::ostream &Out;
    std::ostream &Err;
    const std::size_t MaxExpression;
    std::size_t Count = 0; // expressions run so far
    TArith Arith;
    TCommands Commands;
    std::optional<TReportWriter> Writer; // none for --brief
    std::vector<bool> Held; // of each --set by its order: some expression held the name
    TBriefLine Brief{Out}; // made again for each expression in the same room
};

// A sheet read from in, run through lanes beside trace (see TraceLanes.cpp);
// true when every expression was evaluated. A failed read throws, as the
// stream was asked to, after the lines read before it have run.
bool RunLanes(const TOptions &options, std::istream &in, std::ostream &out, std::ostream &err,
              std::size_t maxExpression, TTrace &trace);

} // namespace tracing
