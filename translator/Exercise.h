#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Exercises for a worksheet: an expression as a student would type it and
// the values to give its variables. The same level and seed give the same
// exercise on every platform: the draws are our own mapping of
// std::mt19937_64, whose sequence the standard fixes.
//
//   level 1: two operations, no brackets, constants 1..20;
//   level 2: brackets, and operations of equal priority side by side, constants 1..20;
//   level 3: a chain of ^ (left-associative: 2^3^2 is (2^3)^2), a name that
//            looks like a number (0.5, 3,5, 007, 10000) and is left at -1,
//            and now and then a stray bracket, on which the evaluation stops;
//            constants up to 9999.
//
// Every exercise builds; those of levels 1 and 2, and those of level 3
// without a stray bracket, evaluate without an error.

struct TExerciseValue {
    std::string Name;
    std::string Value; // as FloatToStr writes it
};

struct TExercise {
    int Level = 1;
    std::uint64_t Seed = 0;
    std::string Expression;
    std::vector<TExerciseValue> Values; // in the order the names first appear
    std::vector<std::string> Unset;     // the number-like names, given no value
    bool Stray = false;                 // holds a stray bracket on purpose
};

// The constants: for sums done by hand, at most SmallLiteral at levels 1 and
// 2; at level 3 often larger, up to the largest number, which the
// number-like names are told from.
inline constexpr int SmallLiteral = 20;
inline constexpr int LargestLiteral = 9999;

inline constexpr int MinExerciseLevel = 1;
inline constexpr int MaxExerciseLevel = 3;

// A level outside 1..3 is taken as the nearest.
TExercise MakeExercise(int level, std::uint64_t seed);
