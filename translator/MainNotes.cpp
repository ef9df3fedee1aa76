/*
 * Composes the sentences shown beside the window's controls from what the last commands left: the
 * operand table, the POLIZ, the recorded steps and the text typed into the grid. MainNotes asks
 * one helper per subject and drops the empty answers; MainNote joins the rest into one line. The
 * sentences on neighbouring operands and on «^» are drawn from the recorder, so they do not appear
 * when recording is off.
 */
#include "MainNotes.h"

#include "Bits.h"
#include "Elide.h"
#include "Exception.h"
#include "Report.h"
#include "StepTexts.h"
#include "SysUtils.h"

#include <algorithm>
#include <string_view>

namespace {

// A name or a typed text within a sentence of a few words.
constexpr std::size_t NameLimit = 12;
// Beyond these, «и ещё N»: the line sits in a small room.
constexpr std::size_t MostValues = 6, MostTyped = 4, MostNames = 3;

std::string Quote(std::string_view text) { return "«" + Elided(text, NameLimit) + "»"; }

// «a = 3, b = 4 и ещё 2»
std::string List(const std::vector<std::string> &items, std::size_t most)
{
    std::string out;
    for (std::size_t i = 0; i < items.size() && i < most; ++i)
        out += (i ? ", " : "") + items[i];
    // Seven values with a limit of 6 show six and then «и ещё 1»; exactly six get no tail.
    if (items.size() > most)
        out += " и ещё " + std::to_string(items.size() - most);
    return out;
}

bool InPoliz(const TArith &arith, const AnsiString &name)
{
    // The search ends at PolizCount, not at the container's own end, so that whatever lies past
    // the count is not taken for part of the expression.
    const auto end = arith.Poliz.begin() + arith.PolizCount;
    return std::find(arith.Poliz.begin(), end, name) != end;
}

std::string Values(const TCommands &commands)
{
    const TArith &arith = commands.Arith;
    std::vector<std::string> values;
    for (int i = 0; i < arith.OperandTable.Count; ++i) {
        const TElement<float> &operand = arith.OperandTable.Items[i];
        // Building adds to the table and does not empty it, so names from earlier expressions may
        // still be there; only those in the present POLIZ are listed.
        if (arith.IsNumber(operand.Name) || !InPoliz(arith, operand.Name))
            continue;
        std::string value = Elided(operand.Name.View(), NameLimit) + " = " + FloatToStr(operand.Value);
        // Both tests are needed: a -1 that was typed and applied counts as given and is not
        // marked.
        if (!commands.Given(i) && operand.Value == -1.0f)
            value += MainNoteTexts::NeverGiven;
        values.push_back(std::move(value));
    }
    return values.empty() ? std::string() : "Сейчас: " + List(values, MostValues) + ".";
}

// What «Изменить Таблицу» would change: a value typed that the operand does
// not hold, or one it cannot read.
bool Pending(const TArith &arith, const TTypedValue &row)
{
    // Looked up by name, since the grid may still list an operand that the table no longer has;
    // the index is then negative and nothing is pending.
    const int index = arith.OperandTable.IndexOf(row.Name);
    if (row.Text.empty() || index < 0 || arith.IsNumber(row.Name))
        return false;
    try {
        // The typed number is narrowed to float first, as the operand holds a float; otherwise a
        // typed 0.1 could differ from the same 0.1 already applied.
        return BitsOf(static_cast<float>(StrToFloat(row.Text))) != BitsOf(arith.OperandTable.Items[index].Value);
    } catch (const Exception &) {
        // The exception ends here, so one unreadable cell does not cost the user the other notes.
        return true;
    }
}

std::string Typed(const TArith &arith, const std::vector<TTypedValue> &grid)
{
    std::vector<std::string> typed;
    for (const TTypedValue &row : grid)
        if (Pending(arith, row))
            typed.push_back(Elided(row.Name, NameLimit) + " = " + Elided(row.Text, NameLimit));
    return typed.empty() ? std::string()
                         : "Набрано, но не применено: " + List(typed, MostTyped) + " — нажмите «Изменить Таблицу».";
}

std::string_view Value(const TCommands &commands)
{
    // The order of the questions matters. Before the first evaluation there is no old value to
    // warn of, and OperandsSince also answers Same when no evaluation followed the build, so that
    // case must be caught before the switch.
    if (!commands.EverEvaluated())
        return {};
    if (!commands.Evaluated())
        return MainNoteTexts::ValueOld;
    switch (commands.OperandsSince()) {
    case TOperandsSince::Same: return {};
    case TOperandsSince::Changed: return MainNoteTexts::ValueChanged;
    case TOperandsSince::Removed: return MainNoteTexts::ValueTableEmptied;
    }
    return {};
}

std::string NumberLike(const TCommands &commands)
{
    std::vector<std::string> names;
    // Warnings also reports variables read without a given value; the address of the note tells
    // the two kinds apart, so the text is not compared.
    for (const TWarning &warning : commands.Warnings())
        if (warning.Note == &NotANumberWarning)
            names.push_back(Quote(warning.Name));
    if (names.empty())
        return {};
    // Singular or plural follows the full number of names, not the three at most that are shown.
    const bool one = names.size() == 1;
    return List(names, MostNames) + (one ? " — не число" : " — не числа") +
           " (числа здесь только целые от 0 до 9999), а " + (one ? "имя переменной." : "имена переменных.");
}

std::string SideBySide(const TCommands &commands)
{
    const TArith &arith = commands.Arith;
    // A token index above 0 guarantees a left neighbour to quote: for token 1 the pair is tokens 0
    // and 1. Only the first such pair is reported.
    for (const TTranslationRow &row : commands.Recorder.Translation)
        if (row.Note == OperandAfterOperandNote && row.Token > 0 && row.Token < arith.TokenCount)
            return "Между " + Quote(arith.Tokens[row.Token - 1]) + " и " + Quote(row.TokenText) +
                   " нет знака операции: это не ошибка, выражение вычисляется — их соединит знак, стоящий дальше.";
    return {};
}

bool PowerAfterPower(const TCommands &commands)
{
    const auto &rows = commands.Recorder.Translation;
    // In 2^3^2 the second «^» moves the first one off the stack, which is left associativity at
    // work. A «^» moved out by another token does not count.
    return std::any_of(rows.begin(), rows.end(), [](const TTranslationRow &row) {
        return row.Kind == TBuildAction::PopOperation && row.TokenText == "^" && row.Moved == "^";
    });
}

} // namespace

std::vector<std::string> MainNotes(const TCommands &commands, const std::vector<TTypedValue> &grid)
{
    const TArith &arith = commands.Arith;
    std::vector<std::string> notes;
    // What misleads most comes first: the room may cut the end.
    for (std::string note : {std::string(Value(commands)), Typed(arith, grid), Values(commands), NumberLike(commands),
                             SideBySide(commands)})
        if (!note.empty())
            notes.push_back(std::move(note));
    if (PowerAfterPower(commands))
        notes.emplace_back(MainNoteTexts::LeftAssociative);
    return notes;
}

std::string MainNote(const TCommands &commands, const std::vector<TTypedValue> &grid)
{
    std::string out;
    for (const std::string &note : MainNotes(commands, grid))
        out += (out.empty() ? "" : " ") + note;
    return out;
}
