/*
 * Builds the messages that carry a name or a fault, and works on finished ones: Quoted() puts «
 * and » around a name, and ElidedQuotes() looks for the same marks to shorten what stands between
 * them.
 */
#include "Messages.h"

#include "Elide.h"

namespace Messages {

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

std::string ElidedQuotes(std::string_view text)
{
    constexpr std::string_view Open = "«", Close = "»";
    std::string out;
    std::size_t at = 0;
    for (std::size_t open = text.find(Open, at); open != std::string_view::npos; open = text.find(Open, at)) {
        const std::size_t start = open + Open.size();
        const std::string_view rest = text.substr(start, text.find(Open, start) - start); // to the next «
        // With no » in the stretch rfind gives npos, and the whole stretch counts as the quote.
        const std::string_view quote = rest.substr(0, rest.rfind(Close));
        out.append(text.substr(at, start - at));
        out += Elided(quote);
        // Stops before the », which the next append copies with the text after it.
        at = start + quote.size();
    }
    out.append(text.substr(at));
    return out.size() > 8 * QuoteLimit ? Elided(out, 4 * QuoteLimit) : out;
}

std::string EvaluationError(std::string_view fault) { return std::string(ErrorPrefix) + std::string(fault); }

std::string_view FaultOf(std::string_view error)
{
    if (error.starts_with(ErrorPrefix))
        error.remove_prefix(ErrorPrefix.size());
    return error;
}

std::string NotInTable(std::string_view operand)
{
    return "операнд " + Quoted(operand) + " не найден в таблице, нажмите «Создать Полиз»";
}

std::string MissingOperand(std::string_view operation) { return "операции " + Quoted(operation) + " не хватает операнда"; }

} // namespace Messages
