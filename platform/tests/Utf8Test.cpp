// UTF-8 read a character at a time: what is well formed, and how the
// window's QString and the page's JavaScript string count it.
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SequenceCase {
    const char *name;
    std::string text;
    std::size_t length; // at text[0]; 0 for none
    char32_t code;      // what Decode gives for the whole text
};

void PrintTo(const SequenceCase &c, std::ostream *os) { *os << c.name; }

class Sequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(Sequence, LengthAndCode)
{
    EXPECT_EQ(utf8::SequenceLength(GetParam().text, 0), GetParam().length);
    EXPECT_EQ(utf8::Decode(GetParam().text), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Cases, Sequence, testing::Values(
    SequenceCase{"ASCII", "a", 1, U'a'},
    SequenceCase{"two bytes", "\xD1\x8F", 2, U'я'},
    SequenceCase{"three bytes", "\xE2\x86\x92", 3, U'→'},
    SequenceCase{"three bytes after E0", "\xE0\xA4\x85", 3, 0x0905},
    SequenceCase{"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
    SequenceCase{"a lone continuation", "\x80", 0, 0xFFFD},
    SequenceCase{"an overlong two-byte form", "\xC0\xAF", 0, 0xFFFD},
    SequenceCase{"an overlong three-byte form", "\xE0\x80\xAF", 0, 0xFFFD},
    SequenceCase{"a surrogate", "\xED\xA0\x80", 0, 0xFFFD},
    SequenceCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0xFFFD},
    SequenceCase{"cut short", "\xE2\x86", 0, 0xFFFD},
    SequenceCase{"a lead before ASCII", "\xD1" "a", 0, 0xFFFD}));

struct PositionCase {
    const char *name;
    std::string text;
    int offset;
    int units;
};

void PrintTo(const PositionCase &c, std::ostream *os) { *os << c.name; }

class Utf16 : public testing::TestWithParam<PositionCase> {};

TEST_P(Utf16, Position)
{
    EXPECT_EQ(utf8::Utf16Position(GetParam().text, GetParam().offset), GetParam().units);
}

// A broken byte counts one: QString::fromUtf8 and the page's decoder each
// make it one U+FFFD.
INSTANTIATE_TEST_SUITE_P(Cases, Utf16, testing::Values(
    PositionCase{"ASCII", "a+b", 2, 2},
    PositionCase{"Cyrillic counts one", "я+1", 2, 1},
    PositionCase{"astral counts two", "\xF0\x9F\x98\x80+1", 4, 2},
    PositionCase{"a broken byte counts one", "\xFF\xFE+", 2, 2},
    PositionCase{"a cut sequence counts one a byte", "\xD1", 1, 1},
    PositionCase{"a surrogate counts one a byte", "\xED\xA0\x80+", 3, 3},
    PositionCase{"past the end clamps", "ab", 9, 2},
    PositionCase{"before the start clamps", "ab", -3, 0}));

} // namespace
