#pragma once

#include <cstdint>

// The bit pattern of a value, as std::bit_cast gives it; some standard
// libraries the core is built with have no std::bit_cast, but both compilers
// have the builtin it is made of.
inline std::uint32_t BitsOf(float value) { return __builtin_bit_cast(std::uint32_t, value); }
inline std::uint64_t BitsOf(double value) { return __builtin_bit_cast(std::uint64_t, value); }
