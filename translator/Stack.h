#pragma once

#include <array>

// A last-in first-out stack of fixed capacity. A push onto a full stack is
// dropped; Top and Pop on an empty one give a default element and change nothing.
// Top and Pop hand out the slot itself: a popped element stays in its slot
// until the next push, so copy what you keep.
template <typename E>
class CStack {
public:
    static constexpr int DefaultCapacity = 50;

    CStack() : Capacity(DefaultCapacity), Count(0) {}
    CStack(const CStack &) = delete;
    CStack &operator=(const CStack &) = delete;

    void Push(const E &element)
    {
        if (!IsFull())
            Items[Count++] = element;
    }

    const E &Top() const { return IsEmpty() ? Default() : Items[Count - 1]; }
    const E &Pop() { return IsEmpty() ? Default() : Items[--Count]; }

    bool IsEmpty() const { return Count == 0; }
    bool IsFull() const { return Count == Capacity; }
    void Clear() { Count = 0; }

    const int Capacity;
    int Count;
    std::array<E, DefaultCapacity> Items; // inside the stack: no pointer to chase

private:
    static const E &Default()
    {
        static const E element;
        return element;
    }
};
