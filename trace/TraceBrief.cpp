// The --brief line and the one-line messages, safe for a terminal.

#include "TraceParts.h"

#include "ReportEscape.h"

#include <algorithm>
#include <ostream>

namespace tracing {

void TBriefLine::Field(std::string_view text)
{
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
    if (plain && text.size() >= Kept) {
        Write();
        Out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    if (plain) {
        Line += text;
    } else {
        // A piece at a time: made safe, a byte may take four.
        report::InPieces(text, [&](std::string_view piece) {
            report::AppendTerminalSafe(Line, piece, report::TNotation::Backslash);
            if (Line.size() >= Kept)
                Write();
        });
    }
    if (Line.size() >= Kept)
        Write();
}

std::string OneLine(std::string_view text)
{
    return report::TerminalSafe(text, report::TNotation::Backslash);
}

void WriteOneLine(std::ostream &out, std::string_view text)
{
    report::InPieces(text, [&](std::string_view piece) { out << OneLine(piece); });
}

} // namespace tracing
