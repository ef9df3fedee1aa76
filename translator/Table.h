#pragma once

#include "Element.h"

#include <memory>
#include <string>

// Entries in insertion order with unique names, found by a linear scan.
// All slots are allocated at construction; a full table drops additions.
template <typename T>
class CTable {
public:
    explicit CTable(int capacity)
        : Capacity(capacity), Count(0), Items(std::make_unique<TElement<T>[]>(capacity))
    {
    }
    CTable(const CTable &) = delete;
    CTable &operator=(const CTable &) = delete;

    // A name already present keeps its entry and its value.
    void Add(const TElement<T> &element) { Add(element.Name, element.Value); }
    void Add(const std::string &name, T value)
    {
        if (IsFull() || IndexOf(name) >= 0)
            return;
        Items[Count].SetName(name);
        Items[Count].SetValue(value);
        ++Count;
    }

    int IndexOf(const std::string &name) const
    {
        for (int i = 0; i < Count; ++i)
            if (SameName(Items[i].Name, name))
                return i;
        return -1;
    }

    // -1 for an absent name; the operation table holds no priority of -1.
    T PriorityOf(const std::string &name) const
    {
        const int i = IndexOf(name);
        return i >= 0 ? Items[i].Value : T(-1);
    }

    int GetCount() const { return Count; }
    bool IsFull() const { return Count >= Capacity; }

    // Former entries stay in their slots, unreachable, until overwritten.
    void Clear() { Count = 0; }

    const int Capacity;
    int Count;
    std::unique_ptr<TElement<T>[]> Items;
};
