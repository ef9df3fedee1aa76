#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The platform's byte string, with value semantics: no operation changes a
// text in place, so a copy compares equal and changes on its own. A text of
// up to InlineCapacity bytes lies inside the string with the rest of its room
// zero, so a copy is three words and two short texts compare in two. A longer
// text is held once, in a counted buffer that its copies and its long parts
// share, as the platform's reference-counted strings share theirs: a 200 MB
// name is one buffer, not a copy in the expression, the token, the POLIZ, the
// operand table and the value stack each.
class AnsiString {
public:
    static constexpr std::size_t InlineCapacity = 16;

    AnsiString() noexcept = default;
    AnsiString(std::string_view text) { Init(text); }
    AnsiString(const char *text) : AnsiString(std::string_view(text)) {}
    AnsiString(const std::string &text) : AnsiString(std::string_view(text)) {}
    AnsiString(const AnsiString &other) noexcept : Size(other.Size), Rep(other.Rep) { Retain(); }
    AnsiString(AnsiString &&other) noexcept : Size(other.Size), Rep(other.Rep) { other.Forget(); }
    ~AnsiString() { Release(); }

    AnsiString &operator=(const AnsiString &other) noexcept
    {
        other.Retain(); // first: other may be this
        Release();
        Size = other.Size;
        Rep = other.Rep;
        return *this;
    }
    AnsiString &operator=(AnsiString &&other) noexcept
    {
        if (this != &other) {
            Release();
            Size = other.Size;
            Rep = other.Rep;
            other.Forget();
        }
        return *this;
    }
    AnsiString &operator=(const std::string &text) { return Assign(text); }
    AnsiString &operator=(std::string_view text) { return Assign(text); }
    AnsiString &operator=(const char *text) { return Assign(text); }
    AnsiString &Assign(std::string_view text)
    {
        if (!IsLong() && text.size() <= InlineCapacity) [[likely]] {
            Rep = {};
            Init(text);
        } else
            AssignLong(text);
        return *this;
    }

    // count bytes from offset, as std::string::substr, but an offset past
    // the end gives the empty text. A long part shares this text's buffer.
    AnsiString substr(std::size_t offset, std::size_t count = std::string_view::npos) const
    {
        AnsiString part;
        part.AssignPart(*this, offset, count);
        return part;
    }
    // *this = whole.substr(offset, count).
    void AssignPart(const AnsiString &whole, std::size_t offset, std::size_t count = std::string_view::npos)
    {
        offset = std::min(offset, whole.Size);
        count = std::min(count, whole.Size - offset);
        if (count <= InlineCapacity) {
            Assign(std::string_view(whole.data() + offset, count));
            return;
        }
        whole.Retain();
        TBuffer *const buffer = whole.Rep.Far.Buffer;
        const std::size_t from = static_cast<std::size_t>(whole.Rep.Far.Data - buffer->Text.data()) + offset;
        Release();
        Hold(buffer, from, count);
    }

    std::string_view View() const { return {data(), Size}; }
    operator std::string_view() const { return View(); }
    std::string str() const { return std::string(View()); }

    std::size_t size() const { return Size; }
    bool empty() const { return Size == 0; }
    const char *data() const { return IsLong() ? Rep.Far.Data : Rep.Inline; }
    char operator[](std::size_t i) const { return data()[i]; }
    const char *begin() const { return data(); }
    const char *end() const { return data() + Size; }

    friend bool operator==(const AnsiString &a, const AnsiString &b)
    {
        if (a.Size != b.Size)
            return false;
        if (!b.IsLong()) // the bytes past the text are zero in both: a word at a time, the first deciding most
            return a.Word(0) == b.Word(0) && a.Word(1) == b.Word(1);
        return a.View() == b.View();
    }
    friend bool operator==(const AnsiString &a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const AnsiString &a, const std::string &b) { return a.View() == b; }
    friend bool operator==(const AnsiString &a, const char *b) { return a.View() == b; }

private:
    struct TBuffer {
        std::string Text; // changed only while one string holds it
        std::atomic<std::size_t> Holders{1}; // strings in any thread may share it
    };
    struct TFar {
        const char *Data;
        TBuffer *Buffer;
    };
    union TRep {
        char Inline[InlineCapacity];
        TFar Far;
    };

    bool IsLong() const { return Size > InlineCapacity; }
    // A buffer no other string holds takes a long text that fills at least
    // half of its room, in place: a huge one's room is let go.
    [[gnu::noinline]] void AssignLong(std::string_view text)
    {
        TBuffer *const buffer = IsLong() ? Rep.Far.Buffer : nullptr;
        if (buffer && text.size() > InlineCapacity && buffer->Holders.load(std::memory_order_acquire) == 1 &&
            text.size() <= buffer->Text.capacity() && text.size() * 2 >= buffer->Text.capacity()) {
            buffer->Text.assign(text); // text may lie in it
            Hold(buffer, 0, text.size());
        } else
            *this = AnsiString(text); // made before this one's buffer may go
    }
    std::uint64_t Word(int i) const
    {
        std::uint64_t word;
        std::memcpy(&word, Rep.Inline + 8 * i, 8);
        return word;
    }
    void Init(std::string_view text)
    {
        if (text.size() > InlineCapacity) [[unlikely]] {
            Hold(new TBuffer{std::string(text)}, 0, text.size());
            return;
        }
        Size = text.size();
        // As memcpy does for a few bytes, but inline: two loads that may overlap.
        const char *from = text.data();
        if (Size >= 8) {
            std::memcpy(Rep.Inline, from, 8);
            std::memcpy(Rep.Inline + Size - 8, from + Size - 8, 8);
        } else if (Size >= 4) {
            std::memcpy(Rep.Inline, from, 4);
            std::memcpy(Rep.Inline + Size - 4, from + Size - 4, 4);
        } else if (Size > 0) {
            Rep.Inline[0] = from[0];
            Rep.Inline[Size / 2] = from[Size / 2];
            Rep.Inline[Size - 1] = from[Size - 1];
        }
    }
    // Takes one holder of buffer, already counted, for count bytes from offset.
    void Hold(TBuffer *buffer, std::size_t offset, std::size_t count)
    {
        Size = count;
        Rep.Far = {buffer->Text.data() + offset, buffer};
    }
    void Retain() const
    {
        if (IsLong())
            Rep.Far.Buffer->Holders.fetch_add(1, std::memory_order_relaxed);
    }
    void Release()
    {
        if (IsLong() && Rep.Far.Buffer->Holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete Rep.Far.Buffer;
    }
    void Forget()
    {
        Size = 0;
        Rep = {};
    }

    std::size_t Size = 0;
    TRep Rep{}; // Inline, all zero
};
