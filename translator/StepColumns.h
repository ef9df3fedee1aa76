#pragma once

#include "Bits.h"
#include "DecimalText.h"
#include "Report.h"
#include "StackReplay.h"
#include "StepTexts.h"

#include <array>
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>

// The columns of the two step tables, read by the step window and by every
// report that lays them out as tables, so that both show the same headings
// and the same cells.

enum class TTranslationColumn { Number, Token, Action, Rule, Stack, Poliz, Remark };
enum class TEvaluationColumn { Number, Entry, Action, Stack, Exact, Stored, Rounded, Bits, Remark };

// In the order of the columns.
inline constexpr std::array<std::string_view, 7> TranslationHeadings = {
    "№", "Лексема", "Действие", "Правило", "Стек операций", "Полиз", "Замечание"};
inline constexpr std::array<std::string_view, 9> EvaluationHeadings = {
    "№", "Элемент", "Действие", "Стек значений", "Точно", "В одинарной точности", "Округлено", "Биты",
    "Замечание"};

// A fault reads as one without colour: it starts with this word.
inline constexpr std::string_view FaultMark = "ошибка: ";

// How a medium writes a value stack: the reports part the values by blanks;
// the window brackets each, as with a decimal comma blanks alone read badly.
enum class TValueJoin { Blanks, Brackets };

namespace step_columns {

// The shortest text that reads back as the value, in the locale's decimal
// separator and FloatToStr's exponent: a double and the single it was
// rounded to then differ in text whenever they differ.
template <typename Real>
void AppendExactly(std::string &out, Real value)
{
    const TDecimalText text = ShortestDecimal(value);
    const std::string_view separator = std::localeconv()->decimal_point;
    for (const char c : text.View()) {
        if (c == '.')
            out += separator;
        else if (c == 'e')
            out += 'E';
        else if (c != '+')
            out += c;
    }
}

// As FloatBits gives it, without a string of its own.
inline void AppendBits(std::string &out, float value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08" PRIX32, BitsOf(value));
    out.append(text, 8);
}

} // namespace step_columns

// poliz: the entries the row's PolizCount counts, those of its build;
// stack: the operation stack after the row (TOperationStackReplay).
inline void AppendCell(std::string &out, const TTranslationRow &row, TTranslationColumn column,
                       const std::vector<TReportPolizEntry> &poliz, const std::vector<std::string> &stack)
{
    switch (column) {
    case TTranslationColumn::Number: out += std::to_string(row.Number); break;
    case TTranslationColumn::Token: out += row.TokenText; break;
    case TTranslationColumn::Action: AppendTranslationAction(out, row); break;
    case TTranslationColumn::Rule: AppendTranslationRule(out, row); break;
    // No token holds a blank, so entries joined by blanks stay apart.
    case TTranslationColumn::Stack:
        for (std::size_t i = 0; i < stack.size(); ++i) {
            if (i)
                out += ' ';
            out += stack[i];
        }
        break;
    case TTranslationColumn::Poliz:
        for (int i = 0; i < row.PolizCount && i < static_cast<int>(poliz.size()); ++i) {
            if (i)
                out += ' ';
            out += poliz[static_cast<std::size_t>(i)].Text;
        }
        break;
    case TTranslationColumn::Remark:
        if (!row.Fault.empty()) {
            out += FaultMark;
            out += row.Fault;
            if (!row.Note.empty())
                out += "; ";
        }
        out += row.Note;
        break;
    }
}

// number(value) gives the text of a value as FloatToStr writes it: the
// reports keep the texts of an entry's numbers, which recur row after row.
//
// «3 - (-1)», not «3 - -1»; «(-1) ^ 2», not «-1 ^ 2», which reads as -(1 ^ 2):
// a negative operand in brackets.
template <typename NumberText>
void AppendOperation(std::string &out, float left, std::string_view sign, float right, NumberText &&number)
{
    const auto operand = [&](float value) {
        if (value < 0)
            out += '(';
        out += number(value);
        if (value < 0)
            out += ')';
    };
    operand(left);
    out += ' ';
    out += sign;
    out += ' ';
    operand(right);
}

// An operand's action names its entry, which may be huge: a writer can
// write the entry as it stands and then what AppendActionRest gives.
inline bool ActionNamesEntry(const TEvaluationRow &row) { return !row.IsOperation && !row.IsError; }

template <typename NumberText>
void AppendActionRest(std::string &out, const TEvaluationRow &row, NumberText &&number)
{
    out += " = ";
    if (const std::optional<float> pushed = row.Pushed())
        out += number(*pushed);
    out += " → в стек";
}

template <typename NumberText>
void AppendAction(std::string &out, const TEvaluationRow &row, NumberText &&number)
{
    if (row.IsError) {
        out += row.Error;
        return;
    }
    if (row.IsOperation) {
        AppendOperation(out, row.Left, row.EntryText.View(), row.Right, number);
        out += " = ";
        out += number(row.Stored);
        return;
    }
    out += row.EntryText.View();
    AppendActionRest(out, row, number);
}

// number(value) gives the text of a value as FloatToStr writes it: the
// reports keep the texts of an entry's numbers, which recur row after row;
// stack: the value stack after the row (TValueStackReplay).
template <typename NumberText>
void AppendCell(std::string &out, const TEvaluationRow &row, TEvaluationColumn column, TValueJoin join,
                const std::vector<float> &stack, NumberText &&number)
{
    switch (column) {
    case TEvaluationColumn::Number: out += std::to_string(row.Number); break;
    case TEvaluationColumn::Entry: out += row.EntryText; break;
    case TEvaluationColumn::Action: AppendAction(out, row, number); break;
    case TEvaluationColumn::Stack:
        for (std::size_t i = 0; i < stack.size(); ++i) {
            if (join == TValueJoin::Brackets)
                out += '[';
            else if (i)
                out += ' ';
            out += number(stack[i]);
            if (join == TValueJoin::Brackets)
                out += ']';
        }
        break;
    case TEvaluationColumn::Exact:
        if (row.IsOperation)
            step_columns::AppendExactly(out, row.Exact);
        break;
    case TEvaluationColumn::Stored:
        if (row.IsOperation)
            step_columns::AppendExactly(out, row.Stored);
        break;
    case TEvaluationColumn::Rounded:
        if (row.Rounded())
            out += "да";
        break;
    case TEvaluationColumn::Bits:
        if (const std::optional<float> pushed = row.Pushed())
            step_columns::AppendBits(out, *pushed);
        break;
    case TEvaluationColumn::Remark: out += row.Note; break;
    }
}
