/*
 * Maps a token's span to a UTF-16 selection by converting both ends, since characters differ in
 * length between UTF-8 and UTF-16.
 */
#include "ErrorSelection.h"

#include "Arith.h"

#include "Utf8.h"

bool ErrorSelection(const TArith &arith, int token, int &start, int &length)
{
    if (token < 0 || token >= arith.TokenCount)
        return false;
    const TTokenSpan &span = arith.TokenSpans[static_cast<std::size_t>(token)];
    start = utf8::Utf16Position(arith.Expression, span.Offset);
    length = utf8::Utf16Position(arith.Expression, span.Offset + span.Length) - start;
    return length > 0;
}
