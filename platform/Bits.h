#pragma once

#include <cstdint>
#include <cstring>

// The bit pattern of a value, as std::bit_cast gives it; some standard
// libraries the core is built with have no std::bit_cast.
inline std::uint32_t BitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline std::uint64_t BitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
