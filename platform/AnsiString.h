#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The platform's byte string: value semantics (a copy compares equal and
// changes on its own, since no operation changes a text in place), but a long
// text is held once and shared by its copies and by its long parts, as the
// platform's reference-counted strings share theirs. A 200 MB name is then
// one buffer, not a copy in the expression, the token, the POLIZ, the operand
// table and the value stack each. A short text is held inline, so copying
// the names of an ordinary expression costs what it did with std::string.
class AnsiString {
public:
    // From this length on, a text or a part of one is shared rather than copied.
    static constexpr std::size_t SharedFrom = 256;

    AnsiString() = default;
    AnsiString(const AnsiString &other) : Short(other.Short), Long(other.Long) { Point(other); }
    AnsiString(AnsiString &&other) noexcept : Short(std::move(other.Short)), Long(std::move(other.Long))
    {
        Point(other);
        other.Reset();
    }
    AnsiString(std::string text) { Assign(std::move(text)); }
    AnsiString(std::string_view text) { Assign(text); }
    AnsiString(const char *text) : AnsiString(std::string_view(text)) {}

    // A short text is copied into the room this one has, as std::string
    // does; only a long one touches the shared buffer's count.
    AnsiString &operator=(const AnsiString &other)
    {
        if (other.Long || Long) [[unlikely]] {
            AssignShared(other);
            return *this;
        }
        Short = other.Short;
        Data = Short.data();
        Size = Short.size();
        return *this;
    }
    AnsiString &operator=(AnsiString &&other) noexcept
    {
        if (this == &other)
            return *this;
        Short = std::move(other.Short);
        Long = std::move(other.Long);
        Point(other);
        other.Reset();
        return *this;
    }
    AnsiString &operator=(std::string text)
    {
        Assign(std::move(text));
        return *this;
    }
    AnsiString &operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }
    AnsiString &operator=(const char *text) { return *this = std::string_view(text); }

    // Reuses the inline room of a short text, as std::string::assign does.
    void Assign(std::string_view text)
    {
        if (text.size() >= SharedFrom) [[unlikely]] {
            AssignLong(text);
            return;
        }
// GCC 12 at -O3 sees a false overlap in the inlined std::string::assign (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        Short.assign(text); // before the buffer that text may lie in is let go
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
        if (Long) [[unlikely]]
            Long.reset();
        Data = Short.data();
        Size = Short.size();
    }
    void Assign(std::string text)
    {
        if (text.size() < SharedFrom) {
            if (Long)
                Long.reset();
            Short = std::move(text);
            Data = Short.data();
            Size = Short.size();
            return;
        }
        Short.clear();
        Short.shrink_to_fit();
        Long = std::make_shared<const std::string>(std::move(text));
        Data = Long->data();
        Size = Long->size();
    }

    // count bytes from offset, as std::string::substr, but an offset past
    // the end gives the empty text.
    // A long part shares this text's buffer.
    AnsiString substr(std::size_t offset, std::size_t count = std::string_view::npos) const
    {
        AnsiString part;
        part.AssignPart(*this, offset, count);
        return part;
    }
    // *this = whole.substr(offset, count), in the room this one has.
    void AssignPart(const AnsiString &whole, std::size_t offset, std::size_t count = std::string_view::npos)
    {
        offset = std::min(offset, whole.Size);
        count = std::min(count, whole.Size - offset);
        if (count >= SharedFrom && whole.Long) [[unlikely]] {
            SharePart(whole, offset, count);
            return;
        }
        Assign(std::string_view(whole.Data + offset, count));
    }

    std::string_view View() const { return {Data, Size}; }
    operator std::string_view() const { return View(); }
    std::string str() const { return std::string(View()); }

    std::size_t size() const { return Size; }
    bool empty() const { return Size == 0; }
    const char *data() const { return Data; }
    char operator[](std::size_t i) const { return Data[i]; }
    const char *begin() const { return Data; }
    const char *end() const { return Data + Size; }

    friend bool operator==(const AnsiString &a, const AnsiString &b) { return a.View() == b.View(); }
    friend bool operator==(const AnsiString &a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const AnsiString &a, const std::string &b) { return a.View() == b; }
    friend bool operator==(const AnsiString &a, const char *b) { return a.View() == b; }

private:
    // The paths of long texts, kept out of the short ones.
    [[gnu::noinline]] void AssignLong(std::string_view text) { Assign(std::string(text)); }
    [[gnu::noinline]] void SharePart(const AnsiString &whole, std::size_t offset, std::size_t count)
    {
        Short.clear();
        Long = whole.Long;
        Data = whole.Data + offset;
        Size = count;
    }
    [[gnu::noinline]] void AssignShared(const AnsiString &other)
    {
        if (this == &other)
            return;
        if (other.Long) {
            Short.clear();
            Long = other.Long;
        } else {
            Short = other.Short;
            Long.reset();
        }
        Point(other);
    }

    // After Short and Long were taken from other: the text is other's, in
    // Long's buffer, or else in Short.
    void Point(const AnsiString &other)
    {
        Data = Long ? other.Data : Short.data();
        Size = other.Size;
    }
    void Reset()
    {
        Short.clear();
        Long.reset();
        Data = Short.data();
        Size = 0;
    }

    std::string Short;                        // the text when short
    std::shared_ptr<const std::string> Long;  // the buffer a long text lies in
    const char *Data = Short.data();          // the text, in Short or in Long's buffer
    std::size_t Size = 0;
};
