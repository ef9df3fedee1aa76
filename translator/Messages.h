#pragma once

#include "Arith.h"

#include <string>
#include <string_view>

// The translator's texts, in Russian and UTF-8. The evaluation's error is
// «Ошибка: » and one of the faults below; the expression tree names the same
// faults where it finds them.
namespace Messages {

inline constexpr std::string_view ErrorPrefix = "Ошибка: ";
std::string Quoted(std::string_view text); // «text», as the messages name what the user wrote
// A message as a status line shows it: every «quote» in it cut with Elided(),
// the rest as it is. A quote runs to the last » before the next «, so a name
// holding » stays one quote; a text still long after that (a paste of many «)
// is cut whole. Where the text itself is the point (Edit4, a report) it is
// shown whole instead.
std::string ElidedQuotes(std::string_view text);
std::string EvaluationError(std::string_view fault); // ErrorPrefix + fault
// The fault an evaluation's error names: the error without ErrorPrefix.
std::string_view FaultOf(std::string_view error);

inline constexpr std::string_view EmptyExpression = "выражение пусто";
inline constexpr std::string_view UnmatchedBracket = "непарная скобка";
std::string NotInTable(std::string_view operand);       // операнд «a» не найден в таблице, ...
std::string MissingOperand(std::string_view operation); // операции «+» не хватает операнда
inline constexpr std::string_view DivisionByZero = "деление на ноль";
inline constexpr std::string_view Undefined = "результат не определён";
inline constexpr std::string_view Overflow = "переполнение";
inline constexpr std::string_view SurplusOperand = "лишний операнд";

// Beside an evaluation shown with the values it read, when the table holds
// others now, or no longer holds an operand it read.
inline constexpr std::string_view OperandsChanged =
    "значения операндов изменены после вычисления: нажмите «ВЫЧИСЛИТЬ!!!»";
inline constexpr std::string_view OperandsRemoved =
    "операнды удалены из таблицы после вычисления: нажмите «Создать Полиз», затем «ВЫЧИСЛИТЬ!!!»";

// Why a build was refused, naming the translator's capacities. Each front
// end adds its own way out of a full table (TCommands::TableFullAdvice): the
// window names its button.
inline constexpr std::string_view TooManyTokens = "Выражение слишком длинное: не более 50 лексем.";
inline constexpr std::string_view TooManyOperands =
    "Слишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных.";
static_assert(TArith::MaxTokens == 50 && TArith::TableCapacity == 20 && TArith::MaxVariables == 19,
              "the texts above name the capacities");

} // namespace Messages
