#pragma once

#include "StepRows.h"

#include <cstddef>
#include <string>
#include <vector>

// What one recorded step did to its stack, read from its row and the row
// before it, for a drawing of the stack beside the table of steps.
struct TStackChange {
    std::vector<std::string> Items; // the stack after the step, bottom to top, as texts (values with FloatToStr)
    int Pushed = 0;                 // how many of the top Items came on in this step
    std::vector<std::string> Gone;  // what left the stack in this step, in the order it left (the top first)
    std::string GoneTo;             // where it went: «в Полиз», «сброшена», «в операцию *»; empty when nothing left

    bool operator==(const TStackChange &) const = default;
};

// The operation stack at a step of the translation. A step past the rows
// gives an empty change.
TStackChange TranslationStackChange(const std::vector<TTranslationRow> &rows, std::size_t step);
// The value stack at a step of the evaluation. An error row changes nothing:
// it shows the stack as the failing step found it.
TStackChange EvaluationStackChange(const std::vector<TEvaluationRow> &rows, std::size_t step);
