#include "Messages.h"

namespace Messages {

namespace {

std::string Quoted(std::string_view text)
{
    std::string out = "«";
    out += text;
    out += "»";
    return out;
}

} // namespace

std::string EvaluationError(std::string_view fault)
{
    std::string out = "Ошибка: ";
    out += fault;
    return out;
}

std::string EmptyExpression() { return "выражение пусто"; }
std::string UnmatchedBracket() { return "непарная скобка"; }
std::string NotInTable(std::string_view operand)
{
    return "операнд " + Quoted(operand) + " не найден в таблице, нажмите «Создать Полиз»";
}
std::string MissingOperand(std::string_view operation) { return "операции " + Quoted(operation) + " не хватает операнда"; }
std::string DivisionByZero() { return "деление на ноль"; }
std::string Undefined() { return "результат не определён"; }
std::string Overflow() { return "переполнение"; }
std::string SurplusOperand() { return "лишний операнд"; }

std::string TooManyTokens() { return "Выражение слишком длинное: не более 50 лексем."; }
std::string TooManyOperands()
{
    return "Слишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных. "
           "Нажмите «Обнулить Таблицу».";
}

} // namespace Messages
