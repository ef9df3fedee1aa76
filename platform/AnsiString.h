#pragma once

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
    AnsiString(std::string text) { Assign(std::move(text)); }
    AnsiString(std::string_view text) { Assign(text); }
    AnsiString(const char *text) : AnsiString(std::string_view(text)) {}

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
        if (text.size() < SharedFrom) {
            Long.reset();
            Short.assign(text);
        } else {
            Assign(std::string(text));
        }
    }
    void Assign(std::string text)
    {
        if (text.size() < SharedFrom) {
            Long.reset();
            Short = std::move(text);
            return;
        }
        Short.clear();
        Short.shrink_to_fit();
        Length = text.size();
        Offset = 0;
        Long = std::make_shared<const std::string>(std::move(text));
    }

    // count bytes from offset, as std::string::substr (offset at most size()).
    // A long part shares this text's buffer.
    AnsiString substr(std::size_t offset, std::size_t count = std::string_view::npos) const
    {
        const std::string_view part = View().substr(offset, count);
        if (part.size() < SharedFrom)
            return AnsiString(part);
        AnsiString shared;
        shared.Long = Long;
        shared.Offset = Offset + offset;
        shared.Length = part.size();
        return shared;
    }

    std::string_view View() const { return Long ? std::string_view(Long->data() + Offset, Length) : Short; }
    operator std::string_view() const { return View(); }
    std::string str() const { return std::string(View()); }

    std::size_t size() const { return Long ? Length : Short.size(); }
    bool empty() const { return size() == 0; }
    const char *data() const { return View().data(); }
    char operator[](std::size_t i) const { return data()[i]; }
    const char *begin() const { return data(); }
    const char *end() const { return data() + size(); }

    friend bool operator==(const AnsiString &a, const AnsiString &b) { return a.View() == b.View(); }
    friend bool operator==(const AnsiString &a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const AnsiString &a, const std::string &b) { return a.View() == b; }
    friend bool operator==(const AnsiString &a, const char *b) { return a.View() == b; }

private:
    std::string Short;                        // the text when short
    std::shared_ptr<const std::string> Long;  // the buffer a long text lies in
    std::size_t Offset = 0, Length = 0;       // of the long text in Long
};
