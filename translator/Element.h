#pragma once

#include <cstring>
#include <string>
#include <utility>

// Exact equality of names. Most names differ in length or first byte, so
// those are looked at before the bytes are compared as a whole.
inline bool SameName(const std::string &a, const std::string &b)
{
    const std::size_t n = a.size();
    return n == b.size() && (n == 0 || (a[0] == b[0] && std::memcmp(a.data(), b.data(), n) == 0));
}

// A named value: an operator sign with its priority, or an operand with its value.
template <typename T>
class TElement {
public:
    TElement(std::string name = {}, T value = T()) : Name(std::move(name)), Value(value) {}

    std::string GetName() const { return Name; }
    void SetName(std::string name) { Name = std::move(name); }
    T GetValue() const { return Value; }
    void SetValue(T value) { Value = value; }

    std::string Name;
    T Value;
};
