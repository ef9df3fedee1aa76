#pragma once

class TArith;

// Where a token (TCommands::ErrorToken: where a failed evaluation is
// marked) stands in the expression, in UTF-16 code units, as the window's
// QString and the page's JavaScript string count. False for no token, or
// one of no width.
bool ErrorSelection(const TArith &arith, int token, int &start, int &length);
