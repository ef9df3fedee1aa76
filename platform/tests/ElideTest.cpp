/*
 * Checks that Elided cuts a long text to a limit counted in characters and appends a Russian note
 * of how many were left out. Each ElideCase holds a text, a limit and the whole expected result,
 * so the cut, the count and the ending of the counted word are compared together. A separate test
 * passes a paste of six megabytes with no limit given.
 */
#include "Elide.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

std::string Times(std::size_t n, const std::string &piece)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

struct ElideCase {
    const char *why;
    std::string text;
    std::size_t limit;
    std::string elided;
};

void PrintTo(const ElideCase &c, std::ostream *os) { *os << c.why; }

class ElidedQuote : public testing::TestWithParam<ElideCase> {};

TEST_P(ElidedQuote, CutsOnCharacters)
{
    const ElideCase &c = GetParam();
    EXPECT_EQ(Elided(c.text, c.limit), c.elided) << c.why;
}

const std::string Stressed = "е\u0301"; // e with a combining accent: one character
// Five code points, 18 bytes, that must count as one: with limit 2, "a" and one Family are kept
// whole and one character is reported left.
const std::string Family = "👨\u200d👩\u200d👧"; // one emoji sequence

// The note's word follows the last two digits of the count, hence both 11 and 21: 14 letters less
// 3 leave 11 "символов", 24 leave 21 "символ". The literal "\xfe" "bc" is split because a hex
// escape would swallow the b and c.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElidedQuote,
    testing::Values(
        ElideCase{"empty", "", 3, ""},
        ElideCase{"as long as the limit: whole", "abc", 3, "abc"},
        ElideCase{"one over", "abcd", 3, "abc…(ещё 1 символ)"},
        ElideCase{"two to four: символа", "abcdef", 3, "abc…(ещё 3 символа)"},
        ElideCase{"five and more: символов", "abcdefgh", 3, "abc…(ещё 5 символов)"},
        ElideCase{"eleven: символов", Times(14, "a"), 3, "aaa…(ещё 11 символов)"},
        ElideCase{"twelve: символов", Times(15, "a"), 3, "aaa…(ещё 12 символов)"},
        ElideCase{"twenty-one: символ", Times(24, "a"), 3, "aaa…(ещё 21 символ)"},
        ElideCase{"twenty-two: символа", Times(25, "a"), 3, "aaa…(ещё 22 символа)"},
        ElideCase{"Cyrillic counted in characters, not bytes", "абвгд", 3, "абв…(ещё 2 символа)"},
        ElideCase{"many bytes, few characters: whole", "абв", 3, "абв"},
        ElideCase{"an accent stays with its letter", Times(4, Stressed), 2, Stressed + Stressed + "…(ещё 2 символа)"},
        ElideCase{"an emoji sequence is not split", "a" + Family + Family, 2, "a" + Family + "…(ещё 1 символ)"},
        ElideCase{"CR LF is one character", "ab\r\ncd", 3, "ab\r\n…(ещё 2 символа)"},
        ElideCase{"a broken byte counts as one, kept as it is", "a\xff\xfe" "bc", 2, "a\xff…(ещё 3 символа)"},
        ElideCase{"a sequence cut short by the text's end", "abc\xd0", 3, "abc…(ещё 1 символ)"},
        ElideCase{"the default limit keeps a few hundred", Times(QuoteLimit + 1000, "x"),
                  QuoteLimit, Times(QuoteLimit, "x") + "…(ещё 1000 символов)"}));

TEST(ElidedQuote, AHugePasteIsShort)
{
    const std::string pasted = Times(1 << 20, "a+b*2-");
    const std::string shown = Elided(pasted);
    EXPECT_LT(shown.size(), 2 * QuoteLimit);
    EXPECT_EQ(shown.substr(0, QuoteLimit), pasted.substr(0, QuoteLimit));
    // The word is fixed here, so a new piece, repeat count or QuoteLimit must still leave a
    // remainder that takes "символов".
    EXPECT_NE(shown.find("(ещё " + std::to_string(pasted.size() - QuoteLimit) + " символов)"), std::string::npos);
}

} // namespace
