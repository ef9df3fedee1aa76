#pragma once

#include "StepRows.h"

#include <string>
#include <string_view>

// «операнд → в Полиз», «операция * → в стек», ...
void AppendTranslationAction(std::string &out, const TTranslationRow &row);
std::string TranslationAction(const TTranslationRow &row);
// What decided the step, priorities compared where they did.
void AppendTranslationRule(std::string &out, const TTranslationRow &row);
std::string TranslationRule(const TTranslationRow &row);

// What the step did: «a = 3 → в стек», «4 * 2 = 8», or the error.
std::string EvaluationAction(const TEvaluationRow &row);

// A token that a reader takes for a number but the translator for a name:
// it starts as a number does, and is no integer 0..9999 (0.1, 3,5, 10000, 007, 1e3).
bool LooksLikeNumber(const TArith &arith, std::string_view token);
// Said of a name apart from its row, as a warning is: the text before the
// name, and after it.
struct TNamedNote {
    std::string_view Before, After;
    static constexpr std::string_view Open = "«", Close = "»";
};
inline constexpr TNamedNote NotANumberWarning = {"", " — не число: числа здесь только целые от 0 до 9999; это имя "
                                                     "переменной, её значение -1, пока оно не задано"};
inline constexpr TNamedNote NeverGivenWarning = {"переменной ", " не задано значение: взято -1"};

// What a row says beside the token or entry it names: of a token that looks
// like a number but is a name (the warning's words after its dash), and of a
// variable that still holds its -1.
inline constexpr std::string_view NotANumberNote = NotANumberWarning.After.substr(std::string_view(" — ").size());
inline constexpr std::string_view NeverGivenNote = "значение не задано: взято -1";
// An operand (or an opening bracket) right after an operand in a POLIZ the
// evaluation goes through: a sign further on joins them.
inline constexpr std::string_view OperandAfterOperandNote =
    "сразу после операнда, без знака между ними: не ошибка, их соединит знак, стоящий дальше";

// The 32-bit pattern of a single, as eight upper-case hex digits (1/3: 3EAAAAAB).
std::string FloatBits(float value);
