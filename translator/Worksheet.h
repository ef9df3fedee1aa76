#pragma once

#include "Exercise.h"
#include "Report.h"

#include <cstdint>
#include <ostream>
#include <vector>

// A worksheet: the exercises, numbered, with the values to give, then the
// answer key (each one's POLIZ and its value or error), in any report
// format. The answers are the translator's own, built as a student would.
struct TWorksheetItem {
    TExercise Exercise;
    TReportEntry Answer; // built, the values given, evaluated
};

// The item of an exercise, through the window's commands on a translator of its own.
TWorksheetItem SolveExercise(TExercise exercise);

void WriteWorksheet(std::ostream &out, TReportFormat format, int level, std::uint64_t seed,
                    const std::vector<TWorksheetItem> &items);
