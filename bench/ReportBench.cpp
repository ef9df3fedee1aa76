// Writing reports: one entry of the typical expression in each format, and
// arith-trace's run over 10,000 input lines through RunTrace, the whole path
// the tool takes but the process (reading, building, recording, writing).
#include "Arith.h"
#include "Commands.h"
#include "Report.h"
#include "Trace.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the bytes written and keeps none, so that no stream's growth is timed.
class TCountingBuffer : public std::streambuf {
public:
    std::size_t Count = 0;

protected:
    std::streamsize xsputn(const char *, std::streamsize n) override
    {
        Count += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            ++Count;
        return traits_type::not_eof(c);
    }
};

struct TFormatCase {
    const char *Option; // as arith-trace takes it
    TReportFormat Format;
};

const TFormatCase Formats[] = {
    {"--format=text", TReportFormat::Text}, {"--format=markdown", TReportFormat::Markdown},
    {"--format=html", TReportFormat::Html}, {"--format=csv", TReportFormat::Csv},
    {"--format=json", TReportFormat::Json}, {"--brief", TReportFormat::Text},
};
constexpr int ReportFormats = 5; // the first five; --brief writes no report

const char *const Typical = "(a+b)*c-d/e^2";
const std::vector<std::pair<std::string, float>> Values = {{"a", 1.5f}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}};

// The typical expression built, given its values and evaluated, with its steps recorded.
TReportEntry TypicalEntry()
{
    TArith arith;
    TCommands commands(arith);
    commands.Build(Typical);
    for (const auto &[name, value] : Values)
        commands.SetValue(name, value);
    commands.Evaluate();
    return commands.Report();
}

// One more entry of a long document: the writer stays open, as in a long run.
void WriteEntry(benchmark::State &state)
{
    const TFormatCase &format = Formats[state.range(0)];
    const TReportEntry entry = TypicalEntry();
    if (entry.Status != TReportStatus::Value)
        state.SkipWithError(entry.Error.c_str());
    TCountingBuffer buffer;
    std::ostream out(&buffer);
    TReportWriter writer(out, format.Format);
    writer.Add(entry); // the document's head is not what is timed
    const std::size_t head = buffer.Count;
    for (auto _ : state)
        writer.Add(entry);
    state.SetBytesProcessed(static_cast<int64_t>(buffer.Count - head));
    state.SetLabel(format.Option + 2);
}
BENCHMARK(WriteEntry)->DenseRange(0, ReportFormats - 1);

// arith-trace --format=F --set a=1,5 ... < 10,000 lines of the typical expression plus a digit.
void Trace10000Lines(benchmark::State &state)
{
    const TFormatCase &format = Formats[state.range(0)];
    std::string input;
    for (int n = 1; n <= 10000; ++n)
        input += std::string(Typical) + "+" + std::to_string(n % 10) + "\n";
    const std::vector<std::string> args = {format.Option, "--set", "a=1,5", "--set", "b=2", "--set", "c=3",
                                           "--set", "d=4", "--set", "e=5"};
    TCountingBuffer buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    for (auto _ : state) {
        std::istringstream in(input);
        if (RunTrace(args, in, out, err) != 0) {
            state.SkipWithError(("arith-trace failed: " + err.str()).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(buffer.Count));
    state.SetLabel(format.Option + 2);
}
BENCHMARK(Trace10000Lines)->DenseRange(0, static_cast<int>(std::size(Formats)) - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
