#pragma once

#include <string>
#include <string_view>

// The translator's texts, in Russian and UTF-8. The evaluation's error is
// «Ошибка: » and one of the faults below; the expression tree names the same
// faults where it finds them.
namespace Messages {

std::string EvaluationError(std::string_view fault); // «Ошибка: » + fault

std::string EmptyExpression();                           // выражение пусто
std::string UnmatchedBracket();                          // непарная скобка
std::string NotInTable(std::string_view operand);        // операнд «a» не найден в таблице, ...
std::string MissingOperand(std::string_view operation);  // операции «+» не хватает операнда
std::string DivisionByZero();                            // деление на ноль
std::string Undefined();                                 // результат не определён
std::string Overflow();                                  // переполнение
std::string SurplusOperand();                            // лишний операнд

// Why a build was refused.
std::string TooManyTokens();
std::string TooManyOperands();

} // namespace Messages
