#pragma once

#include <string_view>

class TArith;

// Where the token of the POLIZ entry that a failed evaluation stopped at
// stands in the expression, in QString positions; false when the evaluation
// did not fail or its error is tied to no entry.
bool ErrorSelection(const TArith &arith, int &start, int &length);

// A byte offset into UTF-8 text as a position in the QString made of it; the
// step window marks its tokens with it too.
int Utf16Position(std::string_view utf8, int offset);
