/*
 * Checks that AnsiString behaves as a plain value on both sides of its inline capacity, while long
 * texts share a buffer. Equal data() pointers prove sharing or reuse of storage; content checks
 * after an assignment prove that other holders of the text did not change.
 */
#include "AnsiString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string LongText(1000, 'x');

TEST(AnsiString, CopiesAreValuesWhateverTheLength)
{
    const std::size_t inlined = AnsiString::InlineCapacity;
    // The lengths at InlineCapacity and one past it sit on either side of the switch in storage.
    for (const std::string &text : {std::string("a"), std::string(inlined, 'y'), std::string(inlined + 1, 'w'), LongText}) {
        SCOPED_TRACE(text.size());
        AnsiString a = text;
        AnsiString b = a;
        EXPECT_EQ(a, b);
        EXPECT_EQ(b, text);
        b = "other";
        EXPECT_EQ(a, text) << "assigning to a copy changed the original";
        EXPECT_EQ(b, "other");
    }
}

TEST(AnsiString, ALongTextAndItsLongPartsShareOneBuffer)
{
    const AnsiString text = LongText + std::string(500, 'z');
    const AnsiString copy = text;
    EXPECT_EQ(copy.data(), text.data());

    const AnsiString part = text.substr(200);
    EXPECT_EQ(part.data(), text.data() + 200);
    EXPECT_EQ(part, std::string(800, 'x') + std::string(500, 'z'));
    const AnsiString partOfPart = part.substr(700);
    // Offsets add up from the first buffer: 200 + 700 = 900, which leaves 100 of the 1000 x's
    // before the z's.
    EXPECT_EQ(partOfPart.data(), text.data() + 900);
    EXPECT_EQ(partOfPart, std::string(100, 'x') + std::string(500, 'z'));
}

TEST(AnsiString, AShortPartIsItsOwnCopy)
{
    AnsiString text = LongText;
    const AnsiString part = text.substr(10, 3);
    EXPECT_NE(part.data(), text.data() + 10);
    text = "replaced";
    EXPECT_EQ(part, "xxx");
}

TEST(AnsiString, APartOfItselfIsTakenBeforeItsBufferGoes)
{
    AnsiString text = LongText + "tail";
    // The source is the string's own buffer, so the four bytes from offset 1000 must be taken
    // before that buffer is released.
    text.AssignPart(text, LongText.size());
    EXPECT_EQ(text, "tail");
    AnsiString moved = std::move(text);
    EXPECT_EQ(moved, "tail");
    EXPECT_TRUE(text.empty()); // NOLINT: a moved-from string is empty and usable
    text = moved;
    EXPECT_EQ(text, "tail");
}

TEST(AnsiString, ALongTextAssignedInPlaceLeavesItsCopiesAsTheyWere)
{
    AnsiString text = LongText;
    const AnsiString copy = text;
    text.Assign(std::string(900, 'q')); // the buffer is shared: a new one
    EXPECT_EQ(copy, LongText);
    EXPECT_EQ(text, std::string(900, 'q'));
    // Taken after the first Assign, when copy no longer shares this buffer; 800 characters fit
    // where 900 were, so the address must stay.
    const char *const room = text.data();
    text.Assign(std::string(800, 'r')); // held by text alone: its room is used again
    EXPECT_EQ(text.data(), room);
    EXPECT_EQ(text, std::string(800, 'r'));
    // The argument views the very buffer being assigned to, and its 800 - 790 = 10 characters must
    // survive the change.
    text.Assign(text.View().substr(790)); // a part of itself, now short
    EXPECT_EQ(text, std::string(10, 'r'));
}

TEST(AnsiString, ShortTextsOfEveryLengthCompareByTheirBytes)
{
    for (std::size_t n = 0; n <= AnsiString::InlineCapacity + 1; ++n) {
        SCOPED_TRACE(n);
        const std::string bytes(n, '\0');
        const AnsiString zeros = bytes; // NUL bytes are text, not the room past it
        EXPECT_EQ(zeros.size(), n);
        EXPECT_EQ(zeros, AnsiString(bytes));
        // Both sides hold nothing but NUL bytes, so only the length can tell them apart.
        EXPECT_EQ(zeros == AnsiString(std::string(n + 1, '\0')), false);
        std::string other = bytes;
        if (n > 0) {
            other[n - 1] = 'x';
            EXPECT_FALSE(zeros == AnsiString(other));
            // With n = 1 this overwrites the 'x' just set; from n = 2 on, the first and last bytes
            // both differ from NUL.
            other[0] = 'y';
            EXPECT_EQ(AnsiString(other).View(), other);
        }
    }
}

TEST(AnsiString, ComparesWithEveryKindOfText)
{
    const AnsiString a = "(";
    EXPECT_TRUE(a == "(");
    EXPECT_TRUE(a == std::string("("));
    EXPECT_TRUE(a == std::string_view("("));
    EXPECT_FALSE(a == AnsiString("( "));
    EXPECT_TRUE(AnsiString() == "");
    EXPECT_TRUE(AnsiString().empty());
}

} // namespace
