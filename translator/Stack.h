#pragma once

#include <memory>

// A last-in first-out stack of fixed capacity. A push onto a full stack is
// dropped; Top and Pop on an empty one give a default element and change nothing.
template <typename E>
class CStack {
public:
    static constexpr int DefaultCapacity = 50;

    CStack() : Capacity(DefaultCapacity), Count(0), Items(std::make_unique<E[]>(DefaultCapacity)) {}
    CStack(const CStack &) = delete;
    CStack &operator=(const CStack &) = delete;

    void Push(E element)
    {
        if (IsFull())
            return;
        Items[Count++] = std::move(element);
    }

    E Top() const { return IsEmpty() ? E() : Items[Count - 1]; }

    // The popped slot keeps its content until a later push overwrites it.
    E Pop() { return IsEmpty() ? E() : Items[--Count]; }

    bool IsEmpty() const { return Count == 0; }
    bool IsFull() const { return Count == Capacity; }
    void Clear() { Count = 0; }

    const int Capacity;
    int Count;
    std::unique_ptr<E[]> Items;
};
