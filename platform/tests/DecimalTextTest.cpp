#include "DecimalText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct ShortestCase {
    const char *name;
    bool single;
    double value; // a single's case holds the single, widened
    const char *text;
};

void PrintTo(const ShortestCase &c, std::ostream *os) { *os << c.name; }

class Shortest : public testing::TestWithParam<ShortestCase> {};

TEST_P(Shortest, Text)
{
    const ShortestCase &c = GetParam();
    const TDecimalText text = c.single ? ShortestDecimal(static_cast<float>(c.value)) : ShortestDecimal(c.value);
    EXPECT_EQ(text.View(), c.text);
}

// A single is written with the digits a single needs, not those of the
// double it widens to: the two texts of one rounding differ.
INSTANTIATE_TEST_SUITE_P(Cases, Shortest, testing::Values(
    ShortestCase{"whole single", true, 11, "11"},
    ShortestCase{"negative single", true, -3, "-3"},
    ShortestCase{"single third", true, 1.0f / 3, "0.33333334"},
    ShortestCase{"double third", false, 1.0 / 3, "0.3333333333333333"},
    ShortestCase{"single tenth", true, 0.1f, "0.1"},
    ShortestCase{"the single tenth widened", false, static_cast<double>(0.1f), "0.10000000149011612"},
    ShortestCase{"negative zero keeps its sign", true, -0.0, "-0"},
    ShortestCase{"largest single", true, std::numeric_limits<float>::max(), "3.4028235e+38"},
    ShortestCase{"least single", true, std::numeric_limits<float>::denorm_min(), "1e-45"},
    ShortestCase{"largest double", false, std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    ShortestCase{"least normal double", false, -std::numeric_limits<double>::min(), "-2.2250738585072014e-308"}));

// Every text reads back as the value it was made of, over the whole range
// of singles (a stride through their bit patterns) and doubles made of them.
TEST(ShortestDecimal, ReadsBackBitForBit)
{
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        const float single = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!std::isfinite(single))
            continue;
        const TDecimalText text = ShortestDecimal(single);
        float read = 0;
        ASSERT_EQ(std::from_chars(text.Chars, text.Chars + text.Size, read).ptr, text.Chars + text.Size) << text.View();
        ASSERT_EQ(std::bit_cast<std::uint32_t>(read), bits) << text.View();

        const double wide = static_cast<double>(single) / 3;
        const TDecimalText wideText = ShortestDecimal(wide);
        double wideRead = 0;
        std::from_chars(wideText.Chars, wideText.Chars + wideText.Size, wideRead);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(wideRead), std::bit_cast<std::uint64_t>(wide)) << wideText.View();
    }
}

TEST(ShortestDecimal, ThePointWhateverTheLocale)
{
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no ru_RU.UTF-8 locale here";
    const std::string text(ShortestDecimal(1.5f).View());
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "1.5");
}

} // namespace
