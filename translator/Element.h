#pragma once

#include <string>
#include <utility>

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
