/*
 * Checks that a string able to share its buffer still behaves as a plain value. Equal text alone
 * cannot tell a shared buffer from a copied one, so the tests on sharing compare data() pointers
 * as well. Contents are then checked after an original or a copy is reassigned.
 */
#include "AnsiString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string LongText(1000, 'x');

TEST(AnsiString, CopiesAreValuesWhateverTheLength)
{
    // The second length is the last one below SharedFrom, so both sides of that limit are tried.
    for (const std::string &text : {std::string("a"), std::string(AnsiString::SharedFrom - 1, 'y'), LongText}) {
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
    // Offsets add up: 200 + 700 = 900, still inside the first buffer, which leaves 100 'x' before
    // the 'z' run.
    const AnsiString partOfPart = part.substr(700);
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
    // Source and target are one object here, so releasing the old buffer first would lose the tail
    // being assigned.
    text.AssignPart(text, LongText.size());
    EXPECT_EQ(text, "tail");
    AnsiString moved = std::move(text);
    EXPECT_EQ(moved, "tail");
    EXPECT_TRUE(text.empty()); // NOLINT: a moved-from string is empty and usable
    text = moved;
    EXPECT_EQ(text, "tail");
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
