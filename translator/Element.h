#pragma once

#include "AnsiString.h"

#include <cstdint>
#include <utility>

// A set of byte values.
struct ByteSet {
    std::uint64_t Words[4] = {};

    void Set(char c) { Words[Index(c) >> 6] |= std::uint64_t(1) << (Index(c) & 63); }
    bool Has(char c) const { return (Words[Index(c) >> 6] >> (Index(c) & 63)) & 1; }

private:
    static unsigned Index(char c) { return static_cast<unsigned char>(c); }
};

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
