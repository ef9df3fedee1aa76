// «Пошаговый разбор» on the offscreen platform: the window opened on a
// 49-token build, and its refresh after another 49-token build, each until
// laid out and painted.
#include "Arith.h"
#include "Commands.h"
#include "StepsWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// 25 operands and 24 operations, 19 distinct variables: the longest build the
// table takes. Two of them, so that each refresh has new rows to show.
const std::array<std::string, 2> Expressions = {
    "a+b*c-d/e+f*g-h/i+j*k-l/m+n*o-p/q+r*s-a/b+c*d-e/f",
    "a*b+c/d-e*f+g/h-i*j+k/l-m*n+o/p-q*r+s/a-b*c+d/e-f",
};

// Layout, the deferred calls and the paint, each posted by the one before.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void Build(TCommands &commands, const std::string &expression)
{
    if (!commands.Build(expression).Built)
        throw std::runtime_error("refused: " + expression);
}

void BM_Open(benchmark::State &state)
{
    TArith arith;
    TCommands commands(arith);
    Build(commands, Expressions[0]);
    for (auto _ : state) {
        auto window = std::make_unique<TStepsWindow>(commands);
        window->Open();
        Settle();
        state.PauseTiming();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Refresh(benchmark::State &state)
{
    TArith arith;
    TCommands commands(arith);
    Build(commands, Expressions[0]);
    TStepsWindow window(commands);
    window.Open();
    Settle();
    std::size_t next = 1;
    for (auto _ : state) {
        Build(commands, Expressions[next]);
        window.Refresh();
        Settle();
        next ^= 1;
    }
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

// The offscreen platform warns on every raise(); the figures are what is read.
void Quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type >= QtCriticalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(Quiet);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
