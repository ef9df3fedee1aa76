#pragma once

#include "Commands.h"

#include <string>
#include <vector>

// A row of the operand grid as the user left it: the name beside the value
// typed, which only «Изменить Таблицу» gives to the operand.
struct TTypedValue {
    std::string Name, Text;
};

// The line beside the main window's controls, said after each of its
// commands: what the window shows may mean otherwise than it seems. In order,
// a sentence each, none when there is nothing to say:
//  - «Значение Выражения» left from an earlier evaluation;
//  - values typed into the grid and not applied yet;
//  - the values the expression's variables hold now, those never given marked;
//  - names that look like numbers, operands side by side, «^» after «^».
// Names and typed texts are cut short (Elided), so the line stays a few lines.
std::vector<std::string> MainNotes(const TCommands &commands, const std::vector<TTypedValue> &grid);
// The same, one sentence after another.
std::string MainNote(const TCommands &commands, const std::vector<TTypedValue> &grid);

namespace MainNoteTexts {

inline constexpr std::string_view NeverGiven = " (не задано)";
inline constexpr std::string_view ValueOld = "«Значение Выражения» — от прошлого вычисления: нажмите «ВЫЧИСЛИТЬ!!!».";
inline constexpr std::string_view ValueChanged =
    "«Значение Выражения» вычислено с прежними значениями: нажмите «ВЫЧИСЛИТЬ!!!».";
inline constexpr std::string_view ValueTableEmptied =
    "«Значение Выражения» — от прошлого вычисления, таблица с тех пор очищена: нажмите «Создать Полиз», затем "
    "«ВЫЧИСЛИТЬ!!!».";
inline constexpr std::string_view LeftAssociative =
    "«^» здесь, как и все знаки, левоассоциативна: 2^3^2 — это (2^3)^2 = 64, а не 2^(3^2) = 512.";

} // namespace MainNoteTexts
