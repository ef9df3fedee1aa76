#pragma once

#include "Arith.h"

#include <cstddef>
#include <iosfwd>
#include <limits>
#include <string>
#include <vector>

// The longest expression whose tokens' offsets the translator can hold;
// a longer one is refused, not shown with offsets gone wrong.
inline constexpr std::size_t MaxExpressionBytes = std::numeric_limits<decltype(TTokenSpan::Offset)>::max();

// Where standard output goes. To a terminal, every format is escaped as
// the text format is, lest a name's controls command the terminal.
enum class TOutputTo { File, Terminal };

// The whole of arith-trace but the process: arguments in, reports out,
// the exit status back (0 all evaluated, 1 a build refused or an evaluation
// failed, 2 a usage error). Standard input that cannot be read is said on
// err, status 1; output or warnings that cannot be written give status 1.
// maxExpression stands for MaxExpressionBytes in the tests.
int RunTrace(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err,
             std::size_t maxExpression = MaxExpressionBytes, TOutputTo outputTo = TOutputTo::File);
