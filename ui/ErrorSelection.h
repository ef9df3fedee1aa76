#pragma once

#include <string_view>

class TArith;

// Where a token (TCommands::ErrorToken: where a failed evaluation is
// marked) stands in the expression, in QString positions. False for no
// token, or one of no width.
bool ErrorSelection(const TArith &arith, int token, int &start, int &length);

// A byte offset into UTF-8 text as a position in the QString made of it; the
// step window marks its tokens with it too.
int Utf16Position(std::string_view utf8, int offset);
