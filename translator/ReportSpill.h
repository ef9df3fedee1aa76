#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace report {

// While one lives, the report text written so far goes to the stream
// whenever a writer calls Now and the text has grown past a bound: the
// report of a huge entry (a row that shows a 200 MB name) is never held
// whole. Handing the text on early is always in order, so any writer may
// call Now between any two appends.
class TSpill {
public:
    TSpill(std::string &text, std::ostream &out);
    ~TSpill();
    TSpill(const TSpill &) = delete;
    TSpill &operator=(const TSpill &) = delete;

    static void Now(); // writes out the text when it has grown past a bound

private:
    std::string &Text;
    std::ostream &Out;
    TSpill *Outer;
};

using utf8::IsContinuation;

// Calls part(piece) on the pieces of a long text, each of about a megabyte
// and cut where a character starts (or, in a run of continuation bytes,
// past the three that a character can have), and TSpill::Now after each:
// an escape that works a character at a time then holds a piece, not the
// text. A short text is one piece.
template <typename Part>
void InPieces(std::string_view text, Part part)
{
    constexpr std::size_t piece = std::size_t(1) << 20;
    if (text.size() <= piece) {
        part(text);
        return;
    }
    for (std::size_t from = 0; from < text.size();) {
        std::size_t to = std::min(text.size(), from + piece);
        for (int k = 0; k < 3 && to < text.size() && IsContinuation(text[to]); ++k)
            ++to;
        part(text.substr(from, to - from));
        TSpill::Now();
        from = to;
    }
}

} // namespace report
