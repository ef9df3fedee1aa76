#pragma once

#include "Arith.h"
#include "Commands.h"
#include "StepView.h"

#include <string>

// One translator with its operand table, as the window has one, and its
// commands with their results as JSON for a page. Binding.cpp hands this to
// JavaScript; the logic stays in the core, this only calls and writes.
class TWebSession {
public:
    TWebSession();
    TWebSession(const TWebSession &) = delete;
    TWebSession &operator=(const TWebSession &) = delete;

    std::string Build(const std::string &expression);       // «Создать Полиз»
    std::string SetValueText(const std::string &name, const std::string &text); // one row of «Изменить Таблицу»
    void Reset();                                            // «Обнулить Таблицу»
    std::string Evaluate();                                  // «ВЫЧИСЛИТЬ!!!»
    std::string Report(const std::string &format) const;     // "" for a format there is none of
    std::string Operands() const;
    // The line beside the window's controls after a command (MainNote), with
    // the grid's names and values as typed, a row a line each.
    std::string MainNote(const std::string &names, const std::string &values) const;

    // The step view, as the step window shows it: StepEntry takes the last
    // command's report, StepTable a phase's columns and rows, StepView sets
    // the tab ("translation", "evaluation", "tree"), practice on or off and
    // the rows selected, then answers all the view shows; the practice's
    // answers act on the tab's phase. Offsets count UTF-16 units.
    void StepEntry();
    std::string StepTable(const std::string &phase) const;
    std::string StepView(const std::string &tab, bool practising, int translationRow, int evaluationRow);
    void StepPracticeStart(const std::string &phase);
    int StepPracticeStop(const std::string &phase); // the row the practice had reached
    // index: the choice's key less one; a move keeps its key from step to step.
    std::string StepChoose(const std::string &tab, int index);
    std::string StepType(const std::string &tab, const std::string &text);
    std::string StepReveal(const std::string &tab);
    // «Проверить мой Полиз» blind: begun at the check's first key, ended
    // when left with nothing typed, by a right check, or by the answer asked for.
    std::string StepCheck(const std::string &typed);
    void StepCheckBegin();
    void StepCheckEnd();
    std::string StepCheckAnswer();
    // A new exercise built by the step view's own translator: the main
    // window's part stays as it is, and StepEntry leaves the exercise until
    // StepHandOver gives its expression for Edit1.
    std::string StepNewExercise(int level, double seed);
    std::string StepHandOver();
    std::string StepHandOverNote() const;
    static std::string StepExercise(int level, double seed);
    static std::string StepPlay(bool playing);

    static std::string Exercise(int level, double seed);
    static std::string Version();
    // A message as a status line shows it: its quotes cut (Messages::ElidedQuotes).
    static std::string ElidedQuotes(const std::string &text);

private:
    TArith Arith;
    TCommands Commands;
    TStepView View;
};
