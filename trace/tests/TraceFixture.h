#pragma once

// arith-trace run in process, and the small texts its tests are made of.
#include "Trace.h"

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline TRun RunTool(const std::vector<std::string> &args, const std::string &input = {})
{
    std::istringstream in(input);
    std::ostringstream out, err;
    TRun run;
    run.Status = RunTrace(args, in, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

inline std::size_t Occurrences(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

inline const std::vector<std::string> Typical = {"--set", "a=3", "--set", "b=4", "a+b*2"};

inline std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string> &tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// An expression of n operands x1+x2+...
inline std::string Sum(const std::string &name, int n)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += (i > 1 ? "+" : "") + name + std::to_string(i);
    return s;
}

// The text n times: with n of a million and more, longer than the pieces a
// field goes out in.
inline std::string Repeated(const std::string &text, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += text;
    return out;
}
