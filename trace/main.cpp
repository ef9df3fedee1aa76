#include "Trace.h"

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    // The user's decimal separator in the numbers written; StrToFloat reads both.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunTrace(args, std::cin, std::cout, std::cerr);
}
