#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The whole of arith-trace but the process: arguments in, reports out,
// the exit status back (0 all evaluated, 1 a build refused or an evaluation
// failed, 2 a usage error).
int RunTrace(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err);
