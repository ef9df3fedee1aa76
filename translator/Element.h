#pragma once

#include "AnsiString.h"

#include <utility>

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
