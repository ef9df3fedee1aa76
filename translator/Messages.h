#pragma once

#include "Arith.h"

#include <cstddef>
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

// A text of literal pieces and numbers made at compile time, so that a
// message names the translator's capacities as its constants give them.
template <std::size_t N>
struct TComposed {
    char Chars[N] = {};
    std::size_t Size = 0;

    constexpr void Add(std::string_view piece)
    {
        for (const char c : piece)
            Chars[Size++] = c;
    }
    constexpr void Add(int number)
    {
        char digits[12] = {};
        int count = 0;
        do
            digits[count++] = static_cast<char>('0' + number % 10);
        while ((number /= 10) > 0);
        while (count > 0)
            Chars[Size++] = digits[--count];
    }
    constexpr std::string_view View() const { return {Chars, Size}; }
};

template <std::size_t N, typename... Pieces>
constexpr TComposed<N> Compose(Pieces... pieces)
{
    TComposed<N> text;
    (text.Add(pieces), ...);
    return text;
}

// Why a build was refused. Each front end adds its own way out of a full
// table (TCommands::TableFullAdvice): the window names its button.
inline constexpr auto TooManyTokensText =
    Compose<96>(std::string_view("Выражение слишком длинное: не более "), TArith::MaxTokens, std::string_view(" лексем."));
inline constexpr std::string_view TooManyTokens = TooManyTokensText.View();
inline constexpr auto TooManyOperandsText =
    Compose<192>(std::string_view("Слишком много операндов: таблица вмещает "), TArith::TableCapacity,
                 std::string_view(" операндов, из них не более "), TArith::MaxVariables, std::string_view(" переменных."));
inline constexpr std::string_view TooManyOperands = TooManyOperandsText.View();

} // namespace Messages
