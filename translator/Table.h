#pragma once

#include "Element.h"

#include <memory>
#include <string>

// Entries in insertion order with unique names, found by a linear scan.
// All slots are allocated at construction; a full table drops additions.
// The scan runs over a compact key per entry (see NameKey) and compares
// whole names only where the keys cannot tell.
template <typename T>
class CTable {
public:
    explicit CTable(int capacity)
        : Capacity(capacity), Count(0), Items(std::make_unique<TElement<T>[]>(capacity)),
          Keys(std::make_unique<std::uint64_t[]>(capacity))
    {
    }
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
        Keys[Count] = NameKey(name);
        if (name.size() == 1)
            SingleBytes.Set(name[0]);
        ++Count;
    }

    int IndexOf(std::string_view name) const
    {
        if (name.size() == 1 && !SingleBytes.Has(name[0]))
            return -1; // no one-byte name of this byte was added: nothing to scan for
        const std::uint64_t key = NameKey(name);
        const bool keyDecides = name.size() <= 7;
        for (int i = 0; i < Count; ++i)
            if (Keys[i] == key && (keyDecides || Items[i].Name == name))
                return i;
        return -1;
    }

    // -1 for an absent name; the operation table holds no priority of -1.
    T PriorityOf(std::string_view name) const
    {
        const int i = IndexOf(name);
        return i >= 0 ? Items[i].Value : T(-1);
    }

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
        SingleBytes = {};
        for (int i = 0; i < Count; ++i)
            if (Items[i].Name.size() == 1)
                SingleBytes.Set(Items[i].Name[0]);
    }

    const int Capacity;
    int Count;
    std::unique_ptr<TElement<T>[]> Items;

private:
    // Names never change while their entry is in use, so what Add notes stays true.
    std::unique_ptr<std::uint64_t[]> Keys;
    ByteSet SingleBytes; // the bytes that form a one-byte name of an entry
};
