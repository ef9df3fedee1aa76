// The WebAssembly build's stand-in for utf8proc against the library itself:
// the reports must measure and escape alike in both builds.
#include "UnicodeShim.h"

#include <utf8proc.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// One past the last code point, U+10FFFF.
constexpr std::int32_t CodePoints = 0x110000;

// The tables' numbers must equal the library's enumerators; a mismatch stops the build, before any
// test can run.
#define SAME_CATEGORY(name, value) static_assert(UTF8PROC_CATEGORY_##name == value);
UNICODE_TABLES_CATEGORIES(SAME_CATEGORY)
#undef SAME_CATEGORY
#define SAME_BOUNDCLASS(name, value) static_assert(UTF8PROC_BOUNDCLASS_##name == value);
UNICODE_TABLES_BOUNDCLASSES(SAME_BOUNDCLASS)
#undef SAME_BOUNDCLASS

TEST(UnicodeShim, PropertiesOfEveryCodePoint)
{
    // Starts at -1 and ends at 0x110000, one step outside the range on either side, to compare the
    // answers for what is no code point.
    for (std::int32_t c = -1; c <= CodePoints; ++c) {
        ASSERT_EQ(unicode_shim::Category(c), static_cast<int>(utf8proc_category(c))) << c;
        ASSERT_EQ(unicode_shim::CharWidth(c), utf8proc_charwidth(c)) << c;
        ASSERT_EQ(unicode_shim::BoundClass(c), static_cast<int>(utf8proc_get_property(c)->boundclass)) << c;
    }
}

// A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// as well. The message reads three bytes whatever the size, so bytes must have at least three even
// when size is 0 or 1.
void ExpectSameDecoding(const unsigned char *bytes, std::ptrdiff_t size)
{
    std::int32_t shim = 0, library = 0;
    const std::ptrdiff_t shimLength = unicode_shim::Iterate(bytes, size, &shim);
    const utf8proc_ssize_t libraryLength = utf8proc_iterate(bytes, size, &library);
    ASSERT_EQ(shimLength, libraryLength) << std::hex << int(bytes[0]) << ' ' << int(bytes[1]) << ' ' << int(bytes[2]);
    // Compared after a failed decode too: both must leave the same value in the code point, which
    // the shim sets to -1.
    ASSERT_EQ(shim, library);
}

// Every sequence of up to three bytes, each cut short too, and the four-byte
// ones over every lead and second byte with the edges of the others.
TEST(UnicodeShim, DecodesAsTheLibrary)
{
    unsigned char bytes[4] = {};
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned c = 0; c < 256; ++c) {
                bytes[0] = static_cast<unsigned char>(a);
                bytes[1] = static_cast<unsigned char>(b);
                bytes[2] = static_cast<unsigned char>(c);
                bytes[3] = 0;
                for (std::ptrdiff_t size = 1; size <= 3; ++size)
                    ASSERT_NO_FATAL_FAILURE(ExpectSameDecoding(bytes, size));
            }
    // Values on both sides of each limit: 0x7F/0x80 and 0xBF/0xC0 bound the continuation bytes,
    // while the others are limits of the second byte after certain leads.
    const unsigned edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    // Goes on past 0xF4, the last valid lead, so that the refusal of 0xF5 to 0xFF is compared as
    // well.
    for (unsigned a = 0xF0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            for (const unsigned c : edges)
                for (const unsigned d : edges) {
                    const unsigned char four[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                                   static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
                    for (std::ptrdiff_t size = 1; size <= 4; ++size)
                        ASSERT_NO_FATAL_FAILURE(ExpectSameDecoding(four, size));
                }
    // No bytes at all: the shim answers length 0, not an error.
    ASSERT_NO_FATAL_FAILURE(ExpectSameDecoding(bytes, 0));
}

TEST(UnicodeShim, EncodesAsTheLibrary)
{
    // Includes two values below and two above the code points, for which the shim writes nothing
    // and returns 0.
    for (std::int32_t c = -2; c <= CodePoints + 1; ++c) {
        unsigned char shim[4] = {}, library[4] = {};
        const std::ptrdiff_t n = unicode_shim::EncodeChar(c, shim);
        ASSERT_EQ(n, utf8proc_encode_char(c, library)) << c;
        for (std::ptrdiff_t i = 0; i < n; ++i)
            ASSERT_EQ(shim[i], library[i]) << c;
    }
}

// Long runs of code points of every boundary class, the state carried along
// as a text is walked: emoji with joiners, flags, Hangul, marks, controls.
TEST(UnicodeShim, BreaksGraphemesAsTheLibrary)
{
    std::vector<std::vector<std::int32_t>> byClass(unicode_tables::Classes);
    for (std::int32_t c = 0; c < CodePoints; ++c)
        byClass[static_cast<std::size_t>(unicode_shim::BoundClass(c))].push_back(c);
    std::vector<std::int32_t> pool;
    // At most 40 of a class, so that the huge classes do not crowd out the small ones. A class of
    // 4000 gives its members 0, 100, 200 and so on to 3900; an empty class gives none.
    for (const auto &members : byClass)
        for (std::size_t i = 0; i < members.size() && i < 40; ++i)
            pool.push_back(members[i * members.size() / 40]);

    std::mt19937 random(1729);
    for (int run = 0; run < 20000; ++run) {
        // Each run is a new text, so both states go back to 0. They are kept apart so that neither
        // implementation sees what the other stored.
        std::int32_t shimState = 0, libraryState = 0;
        std::int32_t previous = pool[random() % pool.size()];
        for (int i = 0; i < 12; ++i) {
            const std::int32_t next = pool[random() % pool.size()];
            ASSERT_EQ(unicode_shim::GraphemeBreakStateful(previous, next, &shimState),
                      utf8proc_grapheme_break_stateful(previous, next, &libraryState))
                << previous << ' ' << next;
            // A state that differs may change a break only some pairs later; comparing it at each
            // step shows the pair where the two part.
            ASSERT_EQ(shimState, libraryState);
            // The pairs must overlap, as in a walk through a text: the state carried along
            // describes what came before this code point.
            previous = next;
        }
    }
}

} // namespace
