#pragma once

#include <string_view>

class TArith;

// Where the token of the POLIZ entry that a failed evaluation stopped at
// stands in the expression, in QString positions; for an error tied to no
// entry, where faultToken stands (the token the translation marked, or -1).
// False when the evaluation did not fail or there is nothing to mark.
bool ErrorSelection(const TArith &arith, int faultToken, int &start, int &length);

// A byte offset into UTF-8 text as a position in the QString made of it; the
// step window marks its tokens with it too.
int Utf16Position(std::string_view utf8, int offset);
