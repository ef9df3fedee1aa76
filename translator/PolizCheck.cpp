#include "PolizCheck.h"

#include "Messages.h"
#include "Operations.h"

#include <algorithm>

namespace {

// Only the blank: the translator splits on it alone, so a pasted tab may
// stand inside an entry.
bool IsBlank(char c) { return c == ' '; }

// The bytes that always stand alone in a POLIZ: the signs and the brackets.
bool IsSign(char c) { return IsOperationSign(c) || IsBracket(std::string_view(&c, 1)); }

// An unknown name ends where an expected entry begins: "b2" against a c 2 reads b, then 2.
bool StartsEntry(std::string_view text, const std::vector<std::string> &expected)
{
    for (const std::string &entry : expected)
        if (!entry.empty() && text.starts_with(entry))
            return true;
    return false;
}

// Reads one run of text without blanks. An unknown name stops at a known
// entry only when the student wrote no blanks at all: with blanks, "10" is
// one entry as typed.
void ReadTogether(std::string_view chunk, const std::vector<std::string> &expected, bool together,
                  std::vector<std::string> &entries)
{
    std::size_t p = 0;
    while (p < chunk.size()) {
        const std::string_view rest = chunk.substr(p);
        std::size_t length = 0;
        const std::size_t k = entries.size();
        if (k < expected.size() && !expected[k].empty() && rest.starts_with(expected[k])) {
            length = expected[k].size();
        } else {
            for (const std::string &entry : expected)
                if (entry.size() > length && rest.starts_with(entry))
                    length = entry.size();
        }
        if (length == 0) {
            if (IsSign(rest[0]))
                length = 1;
            else
                while (length < rest.size() && !IsSign(rest[length]) &&
                       !(together && StartsEntry(rest.substr(length), expected)))
                    ++length;
        }
        entries.emplace_back(rest.substr(0, length));
        p += length;
    }
}

} // namespace

std::vector<std::string> ReadStudentPoliz(std::string_view typed, const std::vector<std::string> &expected)
{
    std::vector<std::string> entries;
    const bool together = std::none_of(typed.begin(), typed.end(), IsBlank);
    std::size_t p = 0;
    while (p < typed.size()) {
        if (IsBlank(typed[p])) {
            ++p;
            continue;
        }
        std::size_t end = p;
        while (end < typed.size() && !IsBlank(typed[end]))
            ++end;
        ReadTogether(typed.substr(p, end - p), expected, together, entries);
        p = end;
    }
    return entries;
}

TPolizCheck CheckPoliz(std::string_view typed, const std::vector<std::string> &expected)
{
    TPolizCheck check;
    if (expected.empty()) {
        check.Verdict = TPolizVerdict::NothingBuilt;
        check.Message = "Полиз ещё не построен: введите выражение и нажмите «Создать Полиз»";
        return check;
    }
    check.Entries = ReadStudentPoliz(typed, expected);
    if (check.Entries.empty()) {
        check.Verdict = TPolizVerdict::Empty;
        check.Message = "Введите свой Полиз: элементы через пробел (a b 2 * +) или слитно (ab2*+)";
        return check;
    }

    const std::size_t n = std::max(expected.size(), check.Entries.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool haveExpected = i < expected.size();
        const bool haveTyped = i < check.Entries.size();
        if (haveExpected && haveTyped && expected[i] == check.Entries[i])
            continue;
        check.Entry = static_cast<int>(i);
        const std::string where = "Элемент " + std::to_string(i + 1) + ": ";
        if (haveExpected)
            check.Expected = expected[i];
        if (haveTyped)
            check.Typed = check.Entries[i];
        if (!haveTyped) {
            check.Verdict = TPolizVerdict::TooShort;
            check.Message = where + "введённые элементы кончились, а Полиз ещё нет";
            check.Answer = "ожидалось " + Messages::Quoted(check.Expected);
        } else if (!haveExpected) {
            check.Verdict = TPolizVerdict::TooLong;
            check.Message = where + "введено " + Messages::Quoted(check.Typed) + ", а Полиз уже закончился";
            check.Answer = "в Полизе элементов " + std::to_string(expected.size());
        } else {
            check.Verdict = TPolizVerdict::Differs;
            check.Message = where + "введено " + Messages::Quoted(check.Typed) + ", а здесь другой элемент";
            check.Answer = "ожидалось " + Messages::Quoted(check.Expected);
        }
        // Commas read as part of a name: a list written with them is one long entry.
        const bool commaInNames = std::any_of(expected.begin(), expected.end(), [](const std::string &e) {
            return e.find(',') != std::string::npos;
        });
        if (typed.find(',') != std::string_view::npos && !commaInNames)
            check.Message += " (элементы разделяйте пробелами, а не запятыми)";
        return check;
    }
    check.Verdict = TPolizVerdict::Correct;
    check.Message = "Верно";
    return check;
}
