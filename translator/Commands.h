#pragma once

#include "Arith.h"
#include "StepRecorder.h"
#include "StepTexts.h"

#include <string>
#include <string_view>
#include <vector>

struct TReportEntry;
enum class TOperandsSince;

// The variable operands of a translator's table, in table order, as the
// operand grid lists them: the numbers left out. Read from the table as it
// stands when they are asked for.
class TVariables {
public:
    explicit TVariables(const TArith *arith = nullptr) : Arith(arith) {}
    std::vector<AnsiString> Names() const
    {
        std::vector<AnsiString> names;
        for (int i = 0; Arith && i < Arith->OperandTable.Count; ++i)
            if (!Arith->IsNumber(Arith->OperandTable.Items[i].Name))
                names.push_back(Arith->OperandTable.Items[i].Name);
        return names;
    }

private:
    const TArith *Arith;
};

// What «Создать Полиз» leaves: whether the POLIZ was built (else the
// translator's Error says why) and the operands the grid lists.
struct TBuildOutcome {
    bool Built = false;
    TVariables Variables;
};

// A line of warning on a name: what is said of it, and the name (shared, not copied).
struct TWarning {
    const TNamedNote *Note;
    AnsiString Name;
    std::string Text() const; // «Before«name»After», for a short name
};

// What became of a value given to a name.
enum class TValueOutcome {
    Given,      // the variable holds it now
    NotInTable, // no operand of that name: nothing changed
    Literal,    // a number such as 2 keeps its own value
};

// The window's commands, one call each, on a translator. Every front end
// (the window, arith-trace, the fuzzer, the benchmarks, the tests) makes its
// commands through this, so their order and their rules live here only.
// With recording on, the steps of each command are kept in Recorder.
class TCommands {
public:
    explicit TCommands(TArith &arith, bool record = true);
    ~TCommands();
    TCommands(const TCommands &) = delete;
    TCommands &operator=(const TCommands &) = delete;

    // «Создать Полиз»: stores the expression, splits it into tokens and builds
    // its POLIZ, adding the operands it meets to the operand table.
    TBuildOutcome Build(const std::string &expression);

    // «Изменить Таблицу» for one row: gives the operand of this name the value.
    TValueOutcome SetValue(std::string_view name, float value);
    // The same with the value as typed: the text is read (StrToFloat, which
    // throws Exception on a text it cannot read) only when the name can take
    // it, so that what stands beside an unknown name is never looked at.
    TValueOutcome SetValueText(std::string_view name, const std::string &text);

    // «Обнулить Таблицу»: empties the operand table.
    void Reset();

    // What a front end adds to the refusal of a full table, its own way to
    // empty it (the window: its button); none, the reason alone.
    std::string TableFullAdvice;

    // «ВЫЧИСЛИТЬ!!!»: true when the POLIZ gave a value (Arith.Result), false
    // when it failed (Arith.Error says why).
    bool Evaluate();

    // The translator's state as a report: the last build and, when one
    // followed it, the last evaluation, with the steps recorded for them.
    TReportEntry Report() const;
    // The same, the recorded steps and the translator's expression, tokens
    // and POLIZ moved into it: for a front end that reports each expression
    // once and then builds the next, as arith-trace does. The translator is
    // left with no expression, tokens or POLIZ; its tables stay.
    TReportEntry TakeReport();

    // Whether Evaluate ran since the last Build; whether it ever ran.
    bool Evaluated() const { return EvaluatedSinceBuild; }
    bool EverEvaluated() const { return EvaluatedOnce; }
    // Whether the operands the last evaluation since the build read still
    // hold the values it read (Same when there was none).
    TOperandsSince OperandsSince() const;

    // The token the translation marked as where the first fault the
    // evaluation meets came in, or -1: a surplus operand, which the
    // evaluation finds only at the end, is shown there.
    int FaultToken() const;
    // The token a failed evaluation is marked at: that of the POLIZ entry it
    // stopped at, or for an error tied to no entry, FaultToken(); -1 when the
    // last command left no error or there is nothing to mark.
    int ErrorToken() const;

    // Whether the operand at this index of the table was given a value
    // since it was added («Изменить Таблицу», SetValue).
    bool Given(int index) const { return index >= 0 && index < static_cast<int>(GivenValues.size()) && GivenValues[index]; }

    // What the expression built may mean otherwise than a reader takes it:
    // the tokens that look like numbers but are names, and after an
    // evaluation the variables it read that were never given a value. One
    // line each, in the order met; none for most expressions.
    std::vector<TWarning> Warnings() const;

    TArith &Arith;
    TStepRecorder Recorder; // stays empty with recording off

private:
    bool NeverGiven(std::string_view name) const; // a variable of the table still holding the -1 it was added with
    TReportEntry Entry(std::vector<TTranslationRow> translation, std::vector<TEvaluationRow> evaluation) const;

    IArithObserver *Previous;
    bool EvaluatedSinceBuild = false;
    bool EvaluatedOnce = false;
    std::vector<bool> GivenValues; // by index of the operand table
};
