#pragma once

#include "AnsiString.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// A set of byte values.
struct ByteSet {
    std::uint64_t Words[4] = {};

    void Set(char c) { Words[Index(c) >> 6] |= std::uint64_t(1) << (Index(c) & 63); }
    bool Has(char c) const { return (Words[Index(c) >> 6] >> (Index(c) & 63)) & 1; }

private:
    static unsigned Index(char c) { return static_cast<unsigned char>(c); }
};

// A name's length and first seven bytes in one word. Equal names have equal
// keys, and names of at most seven bytes are equal exactly when their keys are.
inline std::uint64_t NameKey(std::string_view name)
{
    constexpr std::size_t prefix = 7;
    if (name.size() == 1) // signs, brackets and most variables
        return 1 | std::uint64_t(static_cast<unsigned char>(name[0])) << 8;
    std::uint64_t key = std::min<std::size_t>(name.size(), 0xFF);
    const std::size_t n = std::min(name.size(), prefix);
    for (std::size_t i = 0; i < n; ++i)
        key |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * (i + 1));
    return key;
}

// A named value: an operator sign with its priority, or an operand with its value.
template <typename T>
class TElement {
public:
    TElement(AnsiString name = {}, T value = T()) : Name(std::move(name)), Value(value) {}

    AnsiString GetName() const { return Name; }
    void SetName(AnsiString name) { Name = std::move(name); }
    T GetValue() const { return Value; }
    void SetValue(T value) { Value = value; }

    AnsiString Name;
    T Value;
};
