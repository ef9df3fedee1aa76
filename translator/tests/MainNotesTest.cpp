/*
 * Plays short command histories on a real TCommands and compares the note made for the main
 * window, character for character, with the expected text. A case gives the steps, the rows
 * standing in the grid and the note; Play turns the steps into calls, and the note is made once,
 * after the last of them. The grid rows reach the note alone and are not applied to the table,
 * which is how a case tells typed values from held ones. A second test reads the recorded
 * translation rows instead and checks which of them carry the note on neighbouring operands.
 */
#include "MainNotes.h"

#include "StepTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What the user did, in order: 'b' builds, 's' gives a value as typed
// («Изменить Таблицу» for one row), 'e' evaluates, 'r' empties the table.
struct Step {
    // The defaults let a step name just what its command needs: {'e'} leaves both strings empty,
    // {'b', "a"} fills the first one.
    Step(char c, std::string a = {}, std::string b = {}) : command(c), first(std::move(a)), second(std::move(b)) {}
    char command;
    // For 'b' the first is the expression; for 's' the first is the operand's name and the second
    // its value as text. 'e' and 'r' read neither.
    std::string first, second;
};

struct NoteCase {
    const char *why;
    std::vector<Step> steps;
    // A value here that no 's' step gave is what the note calls typed but not applied. The
    // comparison is by number, not by text: "4.0" in the grid matches a "4" given by a step.
    std::vector<TTypedValue> grid; // as the grid stands when the note is made
    std::string note;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NoteCase.
void PrintTo(const NoteCase &c, std::ostream *os) { *os << c.why; }

// The results of the commands are not checked here, so a mistake in a case's steps shows up as a
// different note. The function must return void because FAIL() leaves it with a plain return.
void Play(TCommands &commands, const std::vector<Step> &steps)
{
    for (const Step &step : steps)
        switch (step.command) {
        case 'b': commands.Build(step.first); break;
        case 's': commands.SetValueText(step.first, step.second); break;
        case 'e': commands.Evaluate(); break;
        case 'r': commands.Reset(); break;
        default: FAIL() << "no such step: " << step.command;
        }
}

class MainNote : public testing::TestWithParam<NoteCase> {};

TEST_P(MainNote, SayWhatTheWindowDoesNot)
{
    const NoteCase &c = GetParam();
    TArith arith;
    TCommands commands(arith);
    Play(commands, c.steps);
    // The leading :: is needed: inside the test the plain name means the fixture class, which
    // hides the function of the same name.
    EXPECT_EQ(::MainNote(commands, c.grid), c.note);
}

// The mark after -1 tells an operand nobody has set from one that was set to -1, which is shown as
// a plain "a = -1.".
const std::string Never = "-1 (не задано)";
const std::string Old(MainNoteTexts::ValueOld);

// Two cases pin limits of length. Of the eight operands a to h six are listed and the rest become
// "и ещё 2"; of the 17 letters of the long name 12 are kept and the cut mark counts the other 5.
INSTANTIATE_TEST_SUITE_P(Cases, MainNote, testing::Values(
    NoteCase{"nothing built: nothing to say", {}, {}, ""},
    NoteCase{"numbers only: no values to name", {{'b', "2+3"}}, {}, ""},
    NoteCase{"the values held, those never given marked", {{'b', "a+b*2"}, {'s', "a", "3"}}, {},
             "Сейчас: a = 3, b = -1 (не задано)."},
    NoteCase{"a -1 given is a value given", {{'b', "a"}, {'s', "a", "-1"}}, {}, "Сейчас: a = -1."},
    NoteCase{"typed but not applied: the value shown is of -1 and -1",
             {{'b', "a+b*2"}, {'e'}}, {{"a", "3"}, {"b", "4"}},
             "Набрано, но не применено: a = 3, b = 4 — нажмите «Изменить Таблицу». Сейчас: a = -1 (не задано), "
             "b = -1 (не задано)."},
    NoteCase{"typed and applied: nothing pending", {{'b', "a+b*2"}, {'s', "a", "3"}, {'s', "b", "4"}, {'e'}},
             {{"a", "3"}, {"b", "4.0"}}, "Сейчас: a = 3, b = 4."},
    NoteCase{"a text the table cannot read is pending too", {{'b', "a"}}, {{"a", "x"}},
             "Набрано, но не применено: a = x — нажмите «Изменить Таблицу». Сейчас: a = -1 (не задано)."},
    NoteCase{"a row the table does not hold is no value typed", {{'b', "a"}, {'r'}}, {{"a", "3"}, {"", "4"}}, ""},
    NoteCase{"the variables of other expressions are not named", {{'b', "x+y"}, {'b', "a"}}, {{"x", "5"}},
             "Набрано, но не применено: x = 5 — нажмите «Изменить Таблицу». Сейчас: a = -1 (не задано)."},
    NoteCase{"a new build: the value is of the last one", {{'b', "a"}, {'e'}, {'b', "a*2"}}, {},
             Old + " Сейчас: a = " + Never + "."},
    NoteCase{"a value given since: the value is of the old ones", {{'b', "a"}, {'e'}, {'s', "a", "5"}}, {},
             "«Значение Выражения» вычислено с прежними значениями: нажмите «ВЫЧИСЛИТЬ!!!». Сейчас: a = 5."},
    NoteCase{"the table emptied since", {{'b', "a"}, {'e'}, {'r'}}, {},
             "«Значение Выражения» — от прошлого вычисления, таблица с тех пор очищена: нажмите «Создать Полиз», "
             "затем «ВЫЧИСЛИТЬ!!!»."},
    NoteCase{"evaluated again: the value is the table's", {{'b', "a"}, {'e'}, {'s', "a", "5"}, {'e'}}, {},
             "Сейчас: a = 5."},
    NoteCase{"a name that looks like a number", {{'b', "0.1+a"}}, {},
             "Сейчас: 0.1 = -1 (не задано), a = -1 (не задано). «0.1» — не число (числа здесь только целые от 0 до "
             "9999), а имя переменной."},
    NoteCase{"several, each once", {{'b', "007+1e3+007+9999+x5"}}, {},
             "Сейчас: 007 = -1 (не задано), 1e3 = -1 (не задано), x5 = -1 (не задано). «007», «1e3» — не числа "
             "(числа здесь только целые от 0 до 9999), а имена переменных."},
    NoteCase{"an operand after an operand that evaluates", {{'b', "a b+"}, {'s', "a", "3"}, {'s', "b", "4"}, {'e'}}, {},
             "Сейчас: a = 3, b = 4. Между «a» и «b» нет знака операции: это не ошибка, выражение вычисляется — их "
             "соединит знак, стоящий дальше."},
    NoteCase{"a bracket after a bracket", {{'b', "(2)(3)*"}}, {},
             "Между «)» и «(» нет знака операции: это не ошибка, выражение вычисляется — их соединит знак, стоящий "
             "дальше."},
    NoteCase{"side by side with no sign after: the error says it", {{'b', "2 3"}}, {}, ""},
    NoteCase{"^ after ^", {{'b', "2^3^2"}}, {}, std::string(MainNoteTexts::LeftAssociative)},
    NoteCase{"^ after a bracketed ^ is not", {{'b', "2^(3^2)"}}, {}, ""},
    NoteCase{"many values: the first and a count",
             {{'b', "a+b+c+d+e+f+g+h"}}, {},
             "Сейчас: a = -1 (не задано), b = -1 (не задано), c = -1 (не задано), d = -1 (не задано), e = -1 (не "
             "задано), f = -1 (не задано) и ещё 2."},
    NoteCase{"a long name is cut", {{'b', "abcdefghijklmnopq"}, {'s', "abcdefghijklmnopq", "1"}}, {},
             "Сейчас: abcdefghijkl…(ещё 5 символов) = 1."}));

// The translation row of the operand that follows an operand says it, where
// the POLIZ evaluates; where it does not, the row names the fault instead.
TEST(SideBySide, NotedOnTheTranslationRow)
{
    // The noted list holds the token texts in row order, so an empty one asserts that no row
    // carries the note. In (a)(b)+ the note belongs to the second opening bracket, the token that
    // starts the next operand, and not to b.
    struct Case {
        const char *expression;
        std::vector<std::string> noted;
    };
    const Case cases[] = {
        {"a b+", {"b"}},
        {"(a)(b)+", {"("}},
        {"a b c++", {"b", "c"}},
        {"a+b", {}},
        {"a b", {}}, // a surplus: the row's fault says it
        {"0.1 a+", {"a"}},
    };
    for (const Case &c : cases) {
        TArith arith;
        TCommands commands(arith);
        commands.Build(c.expression);
        std::vector<std::string> noted;
        // The rows are there after Build alone; no evaluation is needed for the note.
        for (const TTranslationRow &row : commands.Recorder.Translation)
            if (row.Note == OperandAfterOperandNote)
                noted.push_back(row.TokenText.str());
        // Comparing the whole list catches a note on a row too many as well as a missing one.
        EXPECT_EQ(noted, c.noted) << c.expression;
    }
}

} // namespace
