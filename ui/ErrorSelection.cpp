/*
 * Turns a token's byte span in the UTF-8 expression into a start and length counted in QString
 * positions.
 */
#include "ErrorSelection.h"

#include "Arith.h"

#include <QString>

#include <algorithm>

int Utf16Position(std::string_view utf8, int offset)
{
    offset = std::clamp(offset, 0, static_cast<int>(utf8.size()));
    // Two Cyrillic letters take four bytes, so offset 4 after them gives position 2.
    return static_cast<int>(QString::fromUtf8(utf8.data(), offset).size());
}

bool ErrorSelection(const TArith &arith, int token, int &start, int &length)
{
    if (token < 0 || token >= arith.TokenCount)
        return false;
    const TTokenSpan &span = arith.TokenSpans[static_cast<std::size_t>(token)];
    start = Utf16Position(arith.Expression, span.Offset);
    length = Utf16Position(arith.Expression, span.Offset + span.Length) - start;
    return length > 0;
}
