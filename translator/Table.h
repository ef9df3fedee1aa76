#pragma once

#include "Element.h"

#include <bitset>
#include <memory>
#include <string_view>
#include <type_traits>

// Entries in insertion order with unique names, found by a linear scan.
// All slots are allocated at construction; a full table drops additions.
template <typename T>
class CTable {
public:
    explicit CTable(int capacity) : Capacity(capacity), Count(0), Items(std::make_unique<TElement<T>[]>(capacity)) {}
    CTable(const CTable &) = delete;
    CTable &operator=(const CTable &) = delete;

    // A name already present keeps its entry and its value.
    void Add(const TElement<T> &element) { Add(element.Name, element.Value); }
    void Add(const AnsiString &name, T value)
    {
        if (IsFull() || IndexOf(name) >= 0)
            return;
        Items[Count].SetName(name);
        Items[Count].SetValue(value);
        if (name.size() == 1)
            SingleBytes[Byte(name[0])] = true;
        ++Count;
    }

    // Any text; a short one is compared with each entry as padded words.
    template <typename Name>
    int IndexOf(const Name &name) const
    {
        if constexpr (!std::is_same_v<Name, AnsiString>) {
            const std::string_view text(name);
            return text.size() <= AnsiString::InlineCapacity ? IndexOf(AnsiString(text)) : Scan(text);
        } else
            return Scan(name);
    }

    // -1 for an absent name; the operation table holds no priority of -1.
    template <typename Name>
    T PriorityOf(const Name &name) const
    {
        const int i = IndexOf(name);
        return i >= 0 ? Items[i].Value : T(-1);
    }

    bool HasByte(char c) const { return SingleBytes[Byte(c)]; } // the byte alone names an entry

    int GetCount() const { return Count; }
    bool IsFull() const { return Count >= Capacity; }

    // Former entries stay in their slots, unreachable, until overwritten.
    void Clear() { Truncate(0); }

    // Keeps the first count entries and forgets the rest, as if only they
    // had been added since the last Clear.
    void Truncate(int count)
    {
        if (count < 0 || count >= Count)
            return;
        Count = count;
        SingleBytes.reset();
        for (int i = 0; i < Count; ++i)
            if (Items[i].Name.size() == 1)
                SingleBytes[Byte(Items[i].Name[0])] = true;
    }

    const int Capacity;
    int Count;
    std::unique_ptr<TElement<T>[]> Items;

private:
    template <typename Name>
    int Scan(const Name &name) const
    {
        if (name.size() == 1 && !HasByte(name[0]))
            return -1; // no one-byte name of this byte was added: nothing to scan for
        const TElement<T> *const items = Items.get();
        for (int i = 0, count = Count; i < count; ++i)
            if (items[i].Name == name)
                return i;
        return -1;
    }

    static std::size_t Byte(char c) { return static_cast<unsigned char>(c); }

    // Names never change while their entry is in use, so what Add notes stays true.
    std::bitset<256> SingleBytes; // the bytes that form a one-byte name of an entry
};
