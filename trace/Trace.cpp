// arith-trace's run: the help, the version, a worksheet, or the
// expressions traced; a terminal's output filtered.

#include "Trace.h"

#include "Elide.h"
#include "Exercise.h"
#include "ReportEscape.h"
#include "SysUtils.h"
#include "TraceParts.h"
#include "Version.h"
#include "Worksheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <streambuf>

namespace tracing {

namespace {

// Flushes; a failed write is said on stderr, not left to the exit status alone.
bool Flushed(std::ostream &out, std::ostream &err)
{
    if (out.flush())
        return true;
    err << Program << ": не удалось записать вывод\n";
    return false;
}

// Says each --set value that single precision keeps no digit of, in the
// order the names were given, and what is stored instead.
void WarnLostValues(const TOptions &options, std::ostream &err)
{
    std::vector<const std::pair<const std::string, TSet> *> lost(options.Sets.size(), nullptr);
    for (const auto &set : options.Sets)
        if (!set.second.Lost.empty())
            lost[set.second.Order] = &set;
    for (const auto *set : lost)
        if (set) {
            err << Program << ": предупреждение: --set " << TNamedNote::Open;
            WriteOneLine(err, Elided(set->first));
            err << TNamedNote::Close << ": в одинарной точности от значения " << OneLine(Elided(set->second.Lost))
                << " не остаётся ни одной цифры, хранится " << FloatToStr(set->second.Value) << '\n';
        }
}

// What goes to a terminal in a format other than text: the control and
// bidi characters that a name brings into a cell, escaped as the text
// format escapes them, lest the terminal take them for commands; the
// format's own line ends, LF or CR LF, as they are. Output to a file or a
// pipe is not filtered: there the format is read as it stands.
class TTerminalFilter : public std::streambuf {
public:
    explicit TTerminalFilter(std::streambuf *to) : To(to) { setp(Buffer.data(), Buffer.data() + Buffer.size()); }
    TTerminalFilter(const TTerminalFilter &) = delete;
    TTerminalFilter &operator=(const TTerminalFilter &) = delete;

protected:
    int_type overflow(int_type c) override
    {
        if (!Pass(false))
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override { return Pass(true) && To->pubsync() == 0 ? 0 : -1; }

private:
    // Escapes and passes on what the buffer holds; but for a flush, a
    // character cut at its end, or a CR that a LF may follow, waits for the
    // bytes after it.
    bool Pass(bool all)
    {
        std::string_view text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        std::size_t kept = 0;
        if (!all && !text.empty()) {
            std::size_t start = text.size() - 1; // of the last character
            while (start > 0 && text.size() - start < 4 && report::IsContinuation(text[start]))
                --start;
            const unsigned char lead = static_cast<unsigned char>(text[start]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (text.size() - start < length)
                kept = text.size() - start;
            else if (text.back() == '\r')
                kept = 1;
        }
        text.remove_suffix(kept);
        Escaped.clear();
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t end = std::min(text.find('\n', from), text.size());
            std::size_t line = end - from;
            const bool crlf = end < text.size() && line > 0 && text[end - 1] == '\r';
            report::AppendTerminalSafe(Escaped, text.substr(from, line - crlf), report::TNotation::Pictures);
            if (end < text.size())
                Escaped += crlf ? "\r\n" : "\n";
            from = end + 1;
        }
        const bool written = To->sputn(Escaped.data(), static_cast<std::streamsize>(Escaped.size())) ==
                             static_cast<std::streamsize>(Escaped.size());
        std::copy(pptr() - kept, pptr(), Buffer.data());
        setp(Buffer.data(), Buffer.data() + Buffer.size());
        pbump(static_cast<int>(kept));
        return written;
    }

    std::streambuf *To;
    std::array<char, 64 << 10> Buffer;
    std::string Escaped;
};

// The worksheet: exercise i from its own seed, so that one does not repeat
// another's draws, and the answers through the window's commands. Brief:
// a line of each, its expression, POLIZ and value as a student gives it.
int RunExercises(const TOptions &options, std::ostream &out, std::ostream &err)
{
    const TExerciseOptions &x = options.Exercises;
    std::vector<TWorksheetItem> items;
    items.reserve(static_cast<std::size_t>(x.Count));
    for (int i = 0; i < x.Count; ++i)
        items.push_back(SolveExercise(MakeExercise(x.Level, x.Seed + static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL)));
    if (options.Brief) {
        TBriefLine line(out);
        for (const TWorksheetItem &item : items) {
            line.Field(item.Exercise.Expression);
            line.Tab();
            line.Field(SpacedPolizText(item.Answer));
            line.Tab();
            line.Field(item.Answer.Status == TReportStatus::Value ? StudentValue(item.Answer.Value) : item.Answer.Error);
            line.End();
        }
    } else {
        WriteWorksheet(out, options.Format, x.Level, x.Seed, items, x.Part);
    }
    return Flushed(out, err) ? 0 : 1;
}

// The run once the arguments are read.
int RunOptions(const TOptions &options, std::istream &in, std::ostream &out, std::ostream &err,
               std::size_t maxExpression)
{
    if (options.Help) {
        out << Usage;
        return Flushed(out, err) ? 0 : 1;
    }
    if (options.Version) {
        out << Program << ' ' << ARITH_VERSION << '\n';
        return Flushed(out, err) ? 0 : 1;
    }
    if (options.Exercises.Count > 0)
        return RunExercises(options, out, err);
    WarnLostValues(options, err);

    bool allEvaluated = true;
    bool readFailed = false;
    bool allSetsHeld = true;
    {
        TTrace trace(options, out, err, maxExpression);
        // Output that cannot be written ends the run: endless input would
        // otherwise be read to no purpose.
        if (!options.Expressions.empty()) {
            for (std::size_t i = 0; i < options.Expressions.size() && out; ++i)
                allEvaluated = trace.Run(options.Expressions[i]) && allEvaluated;
        } else {
            // A failed read (a closed descriptor, a directory) throws from the
            // stream buffer; the stream would turn it, and memory run out on a
            // huge line too, into badbit alone. Asked to, it passes both on,
            // so that the one is told from the other.
            const std::ios_base::iostate mask = in.exceptions();
            in.exceptions(std::ios_base::badbit);
            try {
                if (!options.KeepTable) {
                    allEvaluated = RunLanes(options, in, out, err, maxExpression, trace);
                } else {
                    std::string line;
                    while (out && std::getline(in, line)) {
                        if (!line.empty() && line.back() == '\r') // a line ended CR LF
                            line.pop_back();
                        allEvaluated = trace.Run(std::move(line)) && allEvaluated;
                    }
                }
            } catch (const std::ios_base::failure &) {
                readFailed = true;
            } catch (...) {
                in.exceptions(mask);
                throw;
            }
            in.exceptions(mask);
        }
        trace.Finish();
        // Not for a run cut short: the expressions not read might hold the names.
        if (out && !readFailed)
            allSetsHeld = trace.AllSetsHeld();
    }
    if (readFailed)
        err << Program << ": не удалось прочитать стандартный ввод\n";
    if (!Flushed(out, err) || readFailed)
        return 1;
    return allEvaluated && allSetsHeld ? 0 : 1;
}

// Sets a terminal's filter between a stream and its buffer while it lives.
class TFilteredOutput {
public:
    explicit TFilteredOutput(std::ostream &out) : Out(out), Filter(out.rdbuf()), To(out.rdbuf(&Filter)) {}
    ~TFilteredOutput()
    {
        const std::ios_base::iostate state = Out.rdstate();
        Out.rdbuf(To);
        Out.setstate(state);
    }
    TFilteredOutput(const TFilteredOutput &) = delete;
    TFilteredOutput &operator=(const TFilteredOutput &) = delete;

private:
    std::ostream &Out;
    TTerminalFilter Filter;
    std::streambuf *const To;
};

} // namespace

} // namespace tracing

using namespace tracing;

int RunTrace(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err,
             std::size_t maxExpression, TOutputTo outputTo)
{
    TOptions options;
    try {
        options = ParseArguments(args);
        if (!options.Help && !options.Version) {
            CheckExerciseOptions(options);
            CheckReportOptions(options);
        }
    } catch (const TUsageError &e) {
        err << Program << ": " << OneLine(e.Message) << '\n';
        return 2;
    }
    // The text format and --brief lines are safe for a terminal as they are
    // written. The rest is flushed before the run returns.
    std::optional<TFilteredOutput> filtered;
    if (outputTo == TOutputTo::Terminal && !options.Brief && options.Format != TReportFormat::Text)
        filtered.emplace(out);
    const int status = RunOptions(options, in, out, err, maxExpression);
    // A warning that could not be written fails the run as the output does.
    return status == 0 && !err.flush() ? 1 : status;
}
