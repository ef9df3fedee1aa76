#pragma once

#include <string>
#include <string_view>
#include <vector>

// A student's own POLIZ, compared with the one the translator built.

enum class TPolizVerdict {
    Correct,
    Differs,       // Entry holds a different text
    TooShort,      // the typed entries end before the expected ones
    TooLong,       // entries typed past the end of the POLIZ
    Empty,         // nothing typed
    NothingBuilt,  // there is no POLIZ to compare with
};

struct TPolizCheck {
    TPolizVerdict Verdict = TPolizVerdict::Empty;
    int Entry = -1;             // the first entry that differs, from 0; -1 when there is none
    std::vector<std::string> Entries;  // the typed entries as read
    // «Верно», or names the first entry that differs (counted from 1) and
    // what was typed there, not what was expected: that is Answer's.
    std::string Message;
    std::string Answer;         // «ожидалось «2»», for a student who asks; empty when Correct
};

// Reads the typed text into entries and finds the first that differs.
// Blanks separate entries; text written together is read against the
// expected entries: the entry expected at this place if the text goes on
// with it, else the longest expected entry it goes on with, else one sign or
// bracket, else the run of characters up to the next sign, bracket or blank
// (or, in text without blanks, the next expected entry).
TPolizCheck CheckPoliz(std::string_view typed, const std::vector<std::string> &expected);
