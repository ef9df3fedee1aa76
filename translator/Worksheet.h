#pragma once

#include "Exercise.h"
#include "Report.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A worksheet for a class: the tasks, with room to write each one's POLIZ and
// value, then on a page of its own the answer key (each one's POLIZ and its
// value or error), in any report format. The answers are the translator's
// own, built as a student would.
struct TWorksheetItem {
    TExercise Exercise;
    TReportEntry Answer; // built, the values given, evaluated
};

// The item of an exercise, through the window's commands on a translator of its own.
TWorksheetItem SolveExercise(TExercise exercise);

// The value as a student works it out by hand: rounded half up to four
// significant digits, but never within the whole part (19683 stays 19683),
// with the locale's separator. 8/5 gives 1.6 where single precision holds
// 1.60000002384186.
std::string StudentValue(float value);

// What the answer key says of an item: the value as a student gives it, or
// the error; and the single's own text as the window shows it, where it
// differs from the student's.
struct TWorksheetAnswer {
    bool Evaluated = false;
    std::string Value;  // StudentValue, or the error
    std::string Single; // FloatToStr of the value, when it is not Value; else empty
};
TWorksheetAnswer AnswerOf(const TWorksheetItem &item);

enum class TWorksheetPart { Both, Tasks, Answers };

void WriteWorksheet(std::ostream &out, TReportFormat format, int level, std::uint64_t seed,
                    const std::vector<TWorksheetItem> &items, TWorksheetPart part);
