// The whole job of "Создать Полиз" plus "ВЫЧИСЛИТЬ!!!" through the commands,
// its three passes alone, and the number test; beside them, when it is installed,
// fparser's parse plus evaluation of the same expressions.
#include "Arith.h"
#include "Commands.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#ifdef ARITH_HAVE_FPARSER
#include <fparser.hh>
#endif

namespace {

struct Case {
    const char *label;
    const char *expression;
    const char *variables; // fparser's variable list
};

const Case Cases[] = {
    {"short", "a+b*2", "a,b"},
    {"medium", "(a+b)*c-d/e^2", "a,b,c,d,e"},
    {"long", "(a+b)*c-d/(e^2+f)*(g-h)+12*(a-1)/(b+c^2)+7/(f+g*h)", "a,b,c,d,e,f,g,h"},
    {"flat", "a+b*c-d/e^2+f*g-h/a+b*2-c/d^e+f-g*h+a/b-c*d+e^f-g", "a,b,c,d,e,f,g,h"}, // 49 tokens, no brackets
};
constexpr int LastCase = static_cast<int>(std::size(Cases)) - 1;

// Values 1.5, 2.5, ... for a..h, in the order of the variable list.
std::vector<double> Values() { return {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}; }

// A translator that has built the expression once and holds values for its variables.
void Prepare(TCommands &commands, const Case &c)
{
    commands.Arith.FillOpTable();
    commands.Build(c.expression);
    const std::vector<double> values = Values();
    std::string names = c.variables;
    for (std::size_t i = 0, at = 0; at <= names.size(); ++i) {
        const std::size_t comma = std::min(names.find(',', at), names.size());
        commands.SetValue(names.substr(at, comma - at), static_cast<float>(values[i]));
        at = comma + 1;
    }
}

// With the recorder, the job as the step window and the browser page run it:
// every step kept for the tables, the stacks and the reports.
void RunJob(benchmark::State &state, bool record)
{
    const Case &c = Cases[state.range(0)];
    TArith arith;
    TCommands commands(arith, record);
    Prepare(commands, c);
    const std::string expression = c.expression;
    for (auto _ : state) {
        commands.Build(expression);
        benchmark::DoNotOptimize(commands.Evaluate());
    }
    if (!arith.Error.empty())
        state.SkipWithError(arith.Error.c_str());
    state.SetLabel(c.label);
}
void Job(benchmark::State &state) { RunJob(state, false); }
void JobRecorded(benchmark::State &state) { RunJob(state, true); }
BENCHMARK(Job)->DenseRange(0, LastCase);
BENCHMARK(JobRecorded)->DenseRange(0, LastCase);

// The recorded job on a+a+...+a and on a nest of brackets (((a))), by the
// number of tokens: the recorder's time should grow with the steps, not
// with their square. The fitted order is printed after the rows.
std::string Chain(int tokens, bool nested)
{
    if (!nested) {
        std::string text = "a";
        for (int t = 1; t + 2 <= tokens; t += 2)
            text += "+a";
        return text;
    }
    const int depth = (tokens - 1) / 2;
    return std::string(static_cast<std::size_t>(depth), '(') + "a" + std::string(static_cast<std::size_t>(depth), ')');
}

void RecordedByLength(benchmark::State &state, bool nested)
{
    TArith arith;
    TCommands commands(arith);
    const std::string expression = Chain(static_cast<int>(state.range(0)), nested);
    arith.FillOpTable();
    commands.Build(expression);
    commands.SetValue("a", 1.5f);
    for (auto _ : state) {
        commands.Build(expression);
        benchmark::DoNotOptimize(commands.Evaluate());
    }
    if (!arith.Error.empty())
        state.SkipWithError(arith.Error.c_str());
    state.SetComplexityN(static_cast<benchmark::IterationCount>(commands.Recorder.Translation.size() +
                                                                commands.Recorder.Evaluation.size()));
}
BENCHMARK_CAPTURE(RecordedByLength, Sum, false)->DenseRange(9, 49, 10)->Complexity();
BENCHMARK_CAPTURE(RecordedByLength, Nest, true)->DenseRange(9, 49, 10)->Complexity();

// One pass alone, on a translator that has run the job once.
void PassAlone(benchmark::State &state, void (*pass)(TArith &))
{
    const Case &c = Cases[state.range(0)];
    TArith arith;
    TCommands commands(arith, false);
    Prepare(commands, c);
    for (auto _ : state) {
        pass(arith);
        benchmark::ClobberMemory();
    }
    state.SetLabel(c.label);
}
BENCHMARK_CAPTURE(PassAlone, SplitTokens, [](TArith &a) { a.SplitTokens(); })->DenseRange(0, LastCase);
BENCHMARK_CAPTURE(PassAlone, BuildPoliz, [](TArith &a) { a.BuildPoliz(); })->DenseRange(0, LastCase);
BENCHMARK_CAPTURE(PassAlone, Evaluate, [](TArith &a) { benchmark::DoNotOptimize(a.Evaluate()); })
    ->DenseRange(0, LastCase);

const char *const NumberTokens[] = {"0", "42", "9999", "10000", "007", "x1", "3.5"};

void IsNumber(benchmark::State &state)
{
    const TArith arith;
    for (auto _ : state)
        for (const char *token : NumberTokens)
            benchmark::DoNotOptimize(arith.IsNumber(token));
}
BENCHMARK(IsNumber);

// The number test as its definition reads: compare with the text of every n in 0..9999.
bool IsNumberByLoop(const std::string &token)
{
    for (int n = 0; n < 10000; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "%i", n);
        if (token == text)
            return true;
    }
    return false;
}

void IsNumberLoopBaseline(benchmark::State &state)
{
    for (auto _ : state)
        for (const char *token : NumberTokens)
            benchmark::DoNotOptimize(IsNumberByLoop(token));
}
BENCHMARK(IsNumberLoopBaseline);

#ifdef ARITH_HAVE_FPARSER
void FParser(benchmark::State &state)
{
    const Case &c = Cases[state.range(0)];
    const std::vector<double> values = Values();
    FunctionParser parser;
    for (auto _ : state) {
        if (parser.Parse(c.expression, c.variables) >= 0) {
            state.SkipWithError(parser.ErrorMsg());
            break;
        }
        benchmark::DoNotOptimize(parser.Eval(values.data()));
    }
    state.SetLabel(c.label);
}
BENCHMARK(FParser)->DenseRange(0, LastCase);
#endif

// Prints, after the usual table, our whole job's time over fparser's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions, the median stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (name.rfind("Job/", 0) == 0)
                ours[run.report_label] = run.GetAdjustedRealTime();
            else if (name.rfind("JobRecorded/", 0) == 0)
                recorded[run.report_label] = run.GetAdjustedRealTime();
            else if (name.rfind("FParser/", 0) == 0)
                theirs[run.report_label] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (!recorded.empty()) {
            std::printf("\nthe job with its steps recorded / the bare job (at most 3.0 is the target)\n");
            for (const Case &c : Cases)
                if (ours.count(c.label) && recorded.count(c.label))
                    std::printf("  %-7s %-55s %.2f\n", c.label, c.expression, recorded[c.label] / ours[c.label]);
        }
        if (theirs.empty()) {
            std::printf("\nfparser is not installed: no ratios (scripts/bench installs it)\n");
            return;
        }
        std::printf("\nour whole job / fparser parse+eval (at most 1.0 is the target)\n");
        for (const Case &c : Cases)
            if (ours.count(c.label) && theirs.count(c.label))
                std::printf("  %-7s %-55s %.2f\n", c.label, c.expression, ours[c.label] / theirs[c.label]);
    }

private:
    std::map<std::string, double> ours, recorded, theirs;
};

} // namespace

// Runs one side's job n times on a shape and nothing else: two runs under
// callgrind with different n give the instructions of one job
// (scripts/bench --instructions). Usage: arith_bench --jobs ours|fparser SHAPE N
int RunJobs(const std::string &side, int shape, long n)
{
    if (shape < 0 || shape > LastCase || n < 0)
        return 2;
    const Case &c = Cases[shape];
    if (side == "ours") {
        TArith arith;
        TCommands commands(arith, false);
        Prepare(commands, c);
        const std::string expression = c.expression;
        for (long i = 0; i < n; ++i) {
            commands.Build(expression);
            benchmark::DoNotOptimize(commands.Evaluate());
        }
        return arith.Error.empty() ? 0 : 1;
    }
#ifdef ARITH_HAVE_FPARSER
    if (side == "fparser") {
        const std::vector<double> values = Values();
        FunctionParser parser;
        for (long i = 0; i < n; ++i) {
            if (parser.Parse(c.expression, c.variables) >= 0)
                return 1;
            benchmark::DoNotOptimize(parser.Eval(values.data()));
        }
        return 0;
    }
#endif
    return 2;
}

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--jobs")
        return RunJobs(argv[2], std::atoi(argv[3]), std::atol(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
