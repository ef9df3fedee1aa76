/*
 * Puts together the messages that name an operand, an operation or a fault, and takes the error
 * prefix off again.
 */
#include "Messages.h"

namespace Messages {

std::string Quoted(std::string_view text)
{
    std::string out = "«";
    out += text;
    out += "»";
    return out;
}

std::string EvaluationError(std::string_view fault)
{
    std::string out(ErrorPrefix);
    out += fault;
    return out;
}

std::string_view FaultOf(std::string_view error)
{
    // A text without the prefix comes back whole. The result is a view into the caller's
    // characters and must not outlive them.
    if (error.substr(0, ErrorPrefix.size()) == ErrorPrefix)
        error.remove_prefix(ErrorPrefix.size());
    return error;
}

std::string NotInTable(std::string_view operand)
{
    return "операнд " + Quoted(operand) + " не найден в таблице, нажмите «Создать Полиз»";
}

std::string MissingOperand(std::string_view operation) { return "операции " + Quoted(operation) + " не хватает операнда"; }

} // namespace Messages
