#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// What a writer made of a short text, kept for the next time it meets the
// same text: the cells of a report recur row after row and entry after
// entry (the rules, the actions, the stacks, the numbers), and looking one
// up costs less than escaping or measuring it again. Bounded: when full it
// starts anew. A writer's output must depend on the key alone (the text and
// a tag for anything else that changes it).
class TMemo {
public:
    static constexpr std::size_t MaxKey = 256;

    // Appends to out what make(out) appends for the key, made only when the
    // key is not kept; a key longer than MaxKey is always made.
    template <typename Make>
    void Append(std::string &out, std::string_view key, char tag, Make make)
    {
        if (key.size() > MaxKey) {
            make(out);
            return;
        }
        const std::uint64_t hash = Hash(key, tag);
        Slot *slot = Find(key, tag, hash);
        if (slot->Size != Empty) {
            out.append(Arena, slot->At + slot->KeySize, slot->Size);
            return;
        }
        const std::size_t start = out.size();
        make(out);
        Keep(slot, key, tag, hash, std::string_view(out).substr(start));
    }

private:
    static constexpr std::uint32_t Empty = UINT32_MAX;
    static constexpr std::size_t SlotCount = 8192; // a power of two
    static constexpr std::size_t MaxArena = std::size_t(1) << 20;

    struct Slot {
        std::uint64_t Hash = 0;
        std::uint32_t At = 0;      // of the tag, the key and the value in Arena
        std::uint32_t KeySize = 0; // with the tag
        std::uint32_t Size = Empty;
    };

    static std::uint64_t Hash(std::string_view key, char tag)
    {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ (static_cast<unsigned char>(tag) | key.size() << 8);
        std::size_t i = 0;
        for (; i + 8 <= key.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, key.data() + i, 8);
            h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
            h ^= h >> 32;
        }
        if (i < key.size()) { // the last bytes, without a call to memcpy
            std::uint64_t word = 0;
            for (std::size_t k = i; k < key.size(); ++k)
                word = word << 8 | static_cast<unsigned char>(key[k]);
            h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
            h ^= h >> 32;
        }
        h *= 0xC4CEB9FE1A85EC53ULL;
        return h ^ h >> 29;
    }

    static bool Same(const char *kept, std::string_view key)
    {
        std::size_t i = 0;
        for (; i + 8 <= key.size(); i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, kept + i, 8);
            std::memcpy(&b, key.data() + i, 8);
            if (a != b)
                return false;
        }
        for (; i < key.size(); ++i)
            if (kept[i] != key[i])
                return false;
        return true;
    }

    Slot *Find(std::string_view key, char tag, std::uint64_t hash)
    {
        if (Slots.empty())
            Slots.resize(SlotCount);
        for (std::size_t k = hash & (SlotCount - 1);; k = (k + 1) & (SlotCount - 1)) {
            Slot &s = Slots[k];
            if (s.Size == Empty)
                return &s;
            if (s.Hash == hash && s.KeySize == key.size() + 1 && Arena[s.At] == tag &&
                Same(Arena.data() + s.At + 1, key))
                return &s;
        }
    }

    void Keep(Slot *slot, std::string_view key, char tag, std::uint64_t hash, std::string_view value)
    {
        if (value.size() > 4 * MaxKey + 64)
            return;
        if (Used + 1 > SlotCount / 2 || Arena.size() + key.size() + value.size() + 1 > MaxArena) {
            Slots.assign(SlotCount, Slot());
            Arena.clear();
            Used = 0;
            slot = Find(key, tag, hash);
        }
        slot->Hash = hash;
        slot->At = static_cast<std::uint32_t>(Arena.size());
        slot->KeySize = static_cast<std::uint32_t>(key.size() + 1);
        slot->Size = static_cast<std::uint32_t>(value.size());
        Arena += tag;
        Arena += key;
        Arena += value;
        ++Used;
    }

    std::vector<Slot> Slots;
    std::string Arena;
    std::size_t Used = 0;
};

} // namespace report
