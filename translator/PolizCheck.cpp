#include "PolizCheck.h"

#include "Messages.h"
#include "Operations.h"

#include <algorithm>

namespace {

// The bytes that always stand alone in a POLIZ: the signs and the brackets.
bool IsSign(char c) { return IsOperationSign(c) || IsBracket(std::string_view(&c, 1)); }

// An unknown name ends where an expected entry begins: "b2" against a c 2 reads b, then 2.
bool StartsEntry(std::string_view text, const std::vector<std::string> &expected)
{
    return std::any_of(expected.begin(), expected.end(),
                       [text](const std::string &entry) { return !entry.empty() && text.starts_with(entry); });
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

// Only the blank separates entries: the translator splits on it alone, so a
// pasted tab may stand inside an entry.
std::vector<std::string> ReadStudentPoliz(std::string_view typed, const std::vector<std::string> &expected)
{
    std::vector<std::string> entries;
    const bool together = typed.find(' ') == std::string_view::npos;
    for (std::size_t p = 0; p < typed.size();) {
        const std::size_t end = std::min(typed.find(' ', p), typed.size());
        ReadTogether(typed.substr(p, end - p), expected, together, entries);
        p = end + 1;
    }
    return entries;
}

} // namespace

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
    const auto [expectedAt, typedAt] =
        std::mismatch(expected.begin(), expected.end(), check.Entries.begin(), check.Entries.end());
    const bool expectedEnds = expectedAt == expected.end(), typedEnds = typedAt == check.Entries.end();
    if (expectedEnds && typedEnds) {
        check.Verdict = TPolizVerdict::Correct;
        check.Message = "Верно";
        return check;
    }

    check.Entry = static_cast<int>(expectedAt - expected.begin());
    const std::string where = "Элемент " + std::to_string(check.Entry + 1) + ": ";
    if (expectedEnds) {
        check.Verdict = TPolizVerdict::TooLong;
        check.Message = where + "введено " + Messages::Quoted(*typedAt) + ", а Полиз уже закончился";
        check.Answer = "в Полизе элементов " + std::to_string(expected.size());
    } else {
        check.Verdict = typedEnds ? TPolizVerdict::TooShort : TPolizVerdict::Differs;
        check.Message = where + (typedEnds ? "введённые элементы кончились, а Полиз ещё нет"
                                           : "введено " + Messages::Quoted(*typedAt) + ", а здесь другой элемент");
        check.Answer = "ожидалось " + Messages::Quoted(*expectedAt);
    }
    // Commas read as part of a name: a list written with them is one long entry.
    const bool commaInNames = std::any_of(expected.begin(), expected.end(),
                                          [](const std::string &e) { return e.find(',') != std::string::npos; });
    if (typed.find(',') != std::string_view::npos && !commaInNames)
        check.Message += " (элементы разделяйте пробелами, а не запятыми)";
    return check;
}
