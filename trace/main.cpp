#include "Trace.h"

#include <clocale>
#include <exception>
#include <new>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    // The user's decimal separator in the numbers written; StrToFloat reads both.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    // Tied, every line read flushes the output: a write per line. Someone
    // typing at a terminal sees each report at once; from a file or a pipe the
    // output goes in full buffers.
    if (!isatty(STDIN_FILENO))
        std::cin.tie(nullptr);
    // Whatever escapes (memory run out on a huge line) ends the run with
    // one line, not with the runtime's abort.
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return RunTrace(args, std::cin, std::cout, std::cerr, MaxExpressionBytes,
                        isatty(STDOUT_FILENO) ? TOutputTo::Terminal : TOutputTo::File);
    } catch (const std::bad_alloc &) {
        std::cerr << "arith-trace: не хватило памяти\n";
    } catch (const std::exception &e) {
        std::cerr << "arith-trace: внутренняя ошибка: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "arith-trace: внутренняя ошибка\n";
    }
    return 1;
}
