/*
 * Offers utf8proc's names and signatures as inline calls into unicode_shim, so that code written
 * for the library compiles unchanged. The enumerations and the property records are built from the
 * same generated tables that answer the lookups, which keeps their numbers in step.
 */
#pragma once

// Stands in for the system's utf8proc.h in the WebAssembly build: the
// functions the reports call, answered by UnicodeShim.h's tables.
#include "UnicodeShim.h"

#include <array>
#include <cstddef>
#include <cstdint>

typedef std::uint8_t utf8proc_uint8_t;
typedef std::int32_t utf8proc_int32_t;
typedef std::ptrdiff_t utf8proc_ssize_t;
typedef bool utf8proc_bool;

#define UNICODE_SHIM_CATEGORY(name, value) UTF8PROC_CATEGORY_##name = value,
// The table's list is expanded with the macro above, one enumerator an entry, so utf8proc_category
// can cast a looked-up number straight to this type.
typedef enum { UNICODE_TABLES_CATEGORIES(UNICODE_SHIM_CATEGORY) } utf8proc_category_t;
#undef UNICODE_SHIM_CATEGORY

#define UNICODE_SHIM_BOUNDCLASS(name, value) UTF8PROC_BOUNDCLASS_##name = value,
typedef enum { UNICODE_TABLES_BOUNDCLASSES(UNICODE_SHIM_BOUNDCLASS) } utf8proc_boundclass_t;
#undef UNICODE_SHIM_BOUNDCLASS

// Of the library's record of a code point, the field the reports read.
struct utf8proc_property_t {
    unsigned boundclass;
};

inline const utf8proc_property_t *utf8proc_get_property(utf8proc_int32_t codepoint)
{
    // One record a boundary class, filled on the first call and shared by all code points of that
    // class. The pointer returned stays valid, and a code point out of range gets the record of
    // the class the tables give for Outside.
    static const auto records = [] {
        std::array<utf8proc_property_t, unicode_tables::Classes> r{};
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i].boundclass = static_cast<unsigned>(i);
        return r;
    }();
    return &records[static_cast<std::size_t>(unicode_shim::BoundClass(codepoint))];
}

inline utf8proc_ssize_t utf8proc_iterate(const utf8proc_uint8_t *str, utf8proc_ssize_t strlen, utf8proc_int32_t *codepoint_ref)
{
    return unicode_shim::Iterate(str, strlen, codepoint_ref);
}

inline utf8proc_ssize_t utf8proc_encode_char(utf8proc_int32_t codepoint, utf8proc_uint8_t *dst)
{
    return unicode_shim::EncodeChar(codepoint, dst);
}

inline utf8proc_category_t utf8proc_category(utf8proc_int32_t codepoint)
{
    return static_cast<utf8proc_category_t>(unicode_shim::Category(codepoint));
}

inline int utf8proc_charwidth(utf8proc_int32_t codepoint) { return unicode_shim::CharWidth(codepoint); }

// Start *state at 0 for a new text and pass it on from pair to pair; each call rewrites it.
inline utf8proc_bool utf8proc_grapheme_break_stateful(utf8proc_int32_t codepoint1, utf8proc_int32_t codepoint2,
                                                     utf8proc_int32_t *state)
{
    return unicode_shim::GraphemeBreakStateful(codepoint1, codepoint2, state);
}
