/*
 * Parses JSON text into a tree of values by recursive descent. ReadDocument reads one value and
 * insists that nothing but blanks follows; ReadValue picks a branch by the first character and
 * calls itself for the members of objects and arrays. The reading methods share one position, At,
 * which moves forward through the text. Faults end the read by an exception, so a caller gets a
 * whole tree or none.
 */
#pragma once

#include <charconv>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace test_json {

// JSON (RFC 8259) read strictly: a report and the fuzzer's output are read
// back with it. Any fault throws std::runtime_error.
struct Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::map<std::string, Json>;
struct Json {
    // Arrays and objects sit behind shared pointers because Json is still incomplete here and a
    // variant cannot hold an incomplete type directly. Copying a Json therefore shares its
    // children instead of duplicating them.
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>> v;

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(v); }
    bool IsString() const { return std::holds_alternative<std::string>(v); }
    bool IsArray() const { return std::holds_alternative<std::shared_ptr<JsonArray>>(v); }
    bool IsObject() const { return std::holds_alternative<std::shared_ptr<JsonObject>>(v); }
    // The accessors do not convert. Asking for a kind the value does not hold throws
    // std::bad_variant_access, so test the kind first where it may vary.
    const JsonObject &Object() const { return *std::get<std::shared_ptr<JsonObject>>(v); }
    double Number() const { return std::get<double>(v); }
    bool Bool() const { return std::get<bool>(v); }
    const std::string &String() const { return std::get<std::string>(v); }
    const JsonArray &Array() const { return *std::get<std::shared_ptr<JsonArray>>(v); }
    // An index past the end throws std::out_of_range through at().
    const Json &operator[](std::size_t i) const { return Array().at(i); }
    // Uses find because the object is const and a missing key must be an error, not a new empty
    // entry.
    const Json &operator[](const std::string &key) const
    {
        const JsonObject &o = *std::get<std::shared_ptr<JsonObject>>(v);
        const auto it = o.find(key);
        if (it == o.end())
            throw std::runtime_error("no key " + key);
        return it->second;
    }
};

class JsonReader {
public:
    // Keeps only a view, so the text must outlive the reader. The resulting tree owns its strings
    // and does not depend on the text.
    explicit JsonReader(std::string_view text) : Text(text) {}

    // Meant for one call per reader, since At is not set back to the start.
    Json ReadDocument()
    {
        Json value = ReadValue();
        Blanks();
        if (At != Text.size())
            throw std::runtime_error("text after the value");
        return value;
    }

private:
    void Blanks()
    {
        while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\n' || Text[At] == '\r' || Text[At] == '\t'))
            ++At;
    }
    // Skips blanks and returns the next character without consuming it. The end of the text throws
    // here, so callers need no check of their own.
    char Peek()
    {
        Blanks();
        if (At >= Text.size())
            throw std::runtime_error("unexpected end");
        return Text[At];
    }
    void Expect(char c)
    {
        if (Peek() != c)
            throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(At));
        ++At;
    }
    // Advances only on a full match, so a failed try leaves At for the next one. It does not look
    // at what follows: "truex" reads as true, and the leftover x is then rejected by the caller.
    bool Word(std::string_view w)
    {
        if (Text.substr(At, w.size()) != w)
            return false;
        At += w.size();
        return true;
    }
    // Writes a code point as UTF-8 in one to four bytes: the first byte carries the length mark
    // and top bits, each further byte six bits under 0x80. For example 0xE9 gives C3 A9, and
    // 0x20AC gives E2 82 AC.
    static void Append(std::string &out, unsigned c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    unsigned Hex4()
    {
        if (At + 4 > Text.size())
            throw std::runtime_error("short \\u");
        unsigned value = 0;
        const auto r = std::from_chars(Text.data() + At, Text.data() + At + 4, value, 16);
        // from_chars stops at the first character that is not a hex digit, so "12G4" ends after
        // two and is refused. Comparing the end pointer is what demands all four digits.
        if (r.ptr != Text.data() + At + 4)
            throw std::runtime_error("bad \\u");
        At += 4;
        return value;
    }
    std::string ReadString()
    {
        // Blanks may stand before the opening quote. After it the characters are read straight
        // from Text, because Peek would swallow spaces that belong to the string.
        Expect('"');
        std::string out;
        for (;;) {
            if (At >= Text.size())
                throw std::runtime_error("unterminated string");
            // Unsigned, because where char is signed the bytes of UTF-8 text would be negative and
            // fail the control character test below.
            const unsigned char c = static_cast<unsigned char>(Text[At++]);
            if (c == '"')
                return out;
            if (c < 0x20)
                throw std::runtime_error("raw control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (At >= Text.size())
                throw std::runtime_error("unterminated escape");
            const char e = Text[At++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned u = Hex4();
                // A low surrogate is valid only as the second half of a pair, which is consumed
                // below together with its high half.
                if (u >= 0xDC00 && u < 0xE000)
                    throw std::runtime_error("lone low surrogate");
                if (u >= 0xD800 && u < 0xDC00) {
                    if (!Word("\\u"))
                        throw std::runtime_error("lone surrogate");
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low >= 0xE000)
                        throw std::runtime_error("high surrogate without its low one");
                    // Each half carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                }
                Append(out, u);
                break;
            }
            default: throw std::runtime_error("bad escape");
            }
        }
    }
    Json ReadValue()
    {
        // Deep nesting would only exhaust the stack.
        struct TLevel {
            int &Depth;
            explicit TLevel(int &depth) : Depth(depth)
            {
                if (++Depth > 64)
                    throw std::runtime_error("nested too deep");
            }
            ~TLevel() { --Depth; }
        } level(Depth);
        const char c = Peek();
        if (c == '{') {
            ++At;
            auto object = std::make_shared<JsonObject>();
            if (Peek() == '}') {
                ++At;
                return {object};
            }
            for (;;) {
                std::string key = ReadString();
                Expect(':');
                // A map would quietly keep the first of two equal keys; the flag returned by
                // emplace turns the repeat into an error.
                if (!object->emplace(key, ReadValue()).second)
                    throw std::runtime_error("key twice: " + key);
                if (Peek() == ',') {
                    // After a comma the loop goes back to ReadString, which needs a quote, so a
                    // trailing comma before the closing brace is refused.
                    ++At;
                    continue;
                }
                Expect('}');
                return {object};
            }
        }
        if (c == '[') {
            ++At;
            auto array = std::make_shared<JsonArray>();
            if (Peek() == ']') {
                ++At;
                return {array};
            }
            for (;;) {
                // After a comma a value is required here as well: a closing bracket matches no
                // branch of ReadValue and ends as a bad value.
                array->push_back(ReadValue());
                if (Peek() == ',') {
                    ++At;
                    continue;
                }
                Expect(']');
                return {array};
            }
        }
        if (c == '"')
            return {ReadString()};
        // Peek has already skipped the blanks, so At stands on the first letter and Word can
        // compare directly.
        if (Word("true"))
            return {true};
        if (Word("false"))
            return {false};
        if (Word("null"))
            return {nullptr};
        // The grammar's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
        const std::size_t start = At;
        // Returns how many digits were passed, so 0 means that a required digit is missing.
        auto digits = [&] {
            const std::size_t from = At;
            while (At < Text.size() && Text[At] >= '0' && Text[At] <= '9')
                ++At;
            return At - from;
        };
        if (At < Text.size() && Text[At] == '-')
            ++At;
        const std::size_t integer = At;
        // Refuses a missing integer part and a leading zero: "0" and "0.5" pass, "01" does not.
        // Testing the count first also keeps Text[integer] from being read at the end of the text.
        // Unknown words end up here too.
        if (digits() == 0 || (Text[integer] == '0' && At - integer > 1))
            throw std::runtime_error("bad value at " + std::to_string(start));
        if (At < Text.size() && Text[At] == '.') {
            ++At;
            if (digits() == 0)
                throw std::runtime_error("bad fraction at " + std::to_string(start));
        }
        if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E')) {
            ++At;
            if (At < Text.size() && (Text[At] == '+' || Text[At] == '-'))
                ++At;
            if (digits() == 0)
                throw std::runtime_error("bad exponent at " + std::to_string(start));
        }
        double value = 0;
        const auto r = std::from_chars(Text.data() + start, Text.data() + At, value);
        // The scan above has fixed where the number ends by the grammar, and the conversion must
        // stop at the same place.
        if (r.ptr != Text.data() + At)
            throw std::runtime_error("unread number at " + std::to_string(start));
        return {value};
    }

    std::string_view Text;
    std::size_t At = 0;
    int Depth = 0;
};

inline Json ReadJson(std::string_view text) { return JsonReader(text).ReadDocument(); }

} // namespace test_json
