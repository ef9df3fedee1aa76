// The browser page's job compiled natively: the session's build and evaluate
// as the page calls them, their JSON answers and all, on the whole job's
// three expressions. web/tests/bench.js divides the page's time by this.
#include "Session.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Case {
    const char *label;
    const char *expression;
    const char *variables;
};

// The cases of arith_bench, in its order.
const Case Cases[] = {
    {"short", "a+b*2", "a,b"},
    {"medium", "(a+b)*c-d/e^2", "a,b,c,d,e"},
    {"long", "(a+b)*c-d/(e^2+f)*(g-h)+12*(a-1)/(b+c^2)+7/(f+g*h)", "a,b,c,d,e,f,g,h"},
};

void SessionJob(benchmark::State &state)
{
    const Case &c = Cases[state.range(0)];
    TWebSession session;
    const std::string expression = c.expression;
    session.Build(expression);
    // As the page gives them: 1.5, 2.5, ... typed.
    const std::string names = c.variables;
    double value = 1.5;
    for (std::size_t at = 0; at <= names.size(); value += 1) {
        const std::size_t comma = std::min(names.find(',', at), names.size());
        if (session.SetValueText(names.substr(at, comma - at), std::to_string(value).substr(0, 3)) != "given")
            state.SkipWithError("a value was not given");
        at = comma + 1;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.Build(expression));
        benchmark::DoNotOptimize(session.Evaluate());
    }
    if (session.Evaluate().find("\"ok\":true") == std::string::npos)
        state.SkipWithError("the evaluation failed");
    state.SetLabel(c.label);
}
BENCHMARK(SessionJob)->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
