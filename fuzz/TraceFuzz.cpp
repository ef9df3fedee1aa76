// Runs arith-trace in process on arguments and a standard input made from
// the fuzzer's bytes, and reads what it writes back in each format: the
// structure must hold whatever the user's names and numbers hold.
//
// Input: one flags byte, then fields separated by NUL (arguments from a
// command line hold none). A field's first byte says what it is:
//   's'  --set and the rest of the field      'e'  an expression argument
//   'o'  the rest as an argument, verbatim    'i'  the rest of the input, NULs
//                                                  included, is the standard input
// any other byte counts as one of these by its value modulo 4, in this order.
// Flags: bits 0-2 the --format given (none, text, markdown, html, csv, json,
// html, json), bit 3 --brief, bit 4 the "--name=value" forms, bit 5 a "--"
// before the first expression.
#include "Exception.h"
#include "JsonReader.h"
#include "Report.h"
#include "SysUtils.h"
#include "Trace.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__);                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// For places reached only by going wrong, where there is no condition to print: a caught parse
// error, or a line of no known kind.
#define FAIL(what)                                                                                           \
    do {                                                                                                     \
        std::fprintf(stderr, "check failed: %s (line %d)\n", what, __LINE__);                             \
        std::abort();                                                                                        \
    } while (0)

// ---- what the arguments ask for, worked out apart from the tool -------------

// Worksheet: the options of an exercise sheet, whose own tests check it; here only its output's safety.
enum class TKind { Usage, Help, Version, Run, Worksheet };

struct TExpected {
    TKind Kind = TKind::Run;
    TReportFormat Format = TReportFormat::Text;
    bool Brief = false;
    bool Compact = false;
    // Zero means that the lines of standard input are counted instead.
    std::size_t Expressions = 0; // given as arguments
};

// An unknown name leaves the format as it was. Names are matched whole and in lower case.
bool FormatNamed(const std::string &name, TReportFormat &format)
{
    static const std::map<std::string, TReportFormat> names = {{"text", TReportFormat::Text},
                                                               {"markdown", TReportFormat::Markdown},
                                                               {"html", TReportFormat::Html},
                                                               {"csv", TReportFormat::Csv},
                                                               {"json", TReportFormat::Json}};
    const auto it = names.find(name);
    if (it == names.end())
        return false;
    format = it->second;
    return true;
}

TExpected Expect(const std::vector<std::string> &args)
{
    TExpected e;
    bool ended = false;
    const auto usage = [] {
        TExpected u;
        u.Kind = TKind::Usage;
        return u;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (ended || arg.empty() || arg[0] != '-') {
            ++e.Expressions;
            continue;
        }
        if (arg == "--") {
            ended = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const bool inlined = eq != std::string::npos;
        std::string value;
        const bool valued = name == "--set" || name == "--format";
        if (valued) {
            if (inlined)
                value = arg.substr(eq + 1);
            else if (i + 1 == args.size())
                return usage();
            else
                value = args[++i];
        } else if (inlined) {
            return usage();
        }
        if (name == "--set") {
            const std::size_t at = value.rfind('=');
            if (at == std::string::npos || at == 0)
                return usage();
            try {
                StrToFloat(value.substr(at + 1));
            } catch (const Exception &) {
                return usage();
            }
        } else if (name == "--format") {
            if (!FormatNamed(value, e.Format))
                return usage();
        } else if (name == "--brief") {
            e.Brief = true;
        } else if (name == "--compact") {
            e.Compact = true;
        } else if (name == "--keep-table") {
        } else if (name == "--exercises" || name == "--level" || name == "--seed" || name == "--tasks-only" ||
                   name == "--answers-only") {
            e.Kind = TKind::Worksheet;
            return e;
        } else if (name == "--help") {
            e.Kind = TKind::Help;
            return e;
        } else if (name == "--version") {
            e.Kind = TKind::Version;
            return e;
        } else {
            return usage();
        }
    }
    if (e.Compact && (e.Brief || e.Format == TReportFormat::Json))
        return usage();
    return e;
}

// The lines std::getline reads.
std::size_t LinesIn(std::string_view text)
{
    // Counts line feeds, plus one for a last line without its own: "a\nb" gives 2, "a\n" gives 1,
    // "\n" gives 1 and an empty text 0.
    std::size_t n = 0;
    for (const char c : text)
        n += c == '\n';
    return n + (!text.empty() && text.back() != '\n');
}

// The views point into the text given and last only as long as it does. Unlike LinesIn, this
// refuses a last line without a line feed, since it reads the tool's output and not the user's
// input.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        CHECK(end != std::string_view::npos); // every line ends in a line feed
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// substr shortens the prefix length to what the text has, so a text shorter than the prefix
// compares unequal and does not throw.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// ---- UTF-8 -------------------------------------------------------------------

// Well-formed (no overlong forms, no surrogates, nothing past U+10FFFF).
bool ValidUtf8(std::string_view s)
{
    // The position is moved in the body, by one byte or by a whole sequence.
    for (std::size_t i = 0; i < s.size();) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test
        // below.
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t c;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            // n is the length of the sequence that the lead byte announces, and c starts with the
            // lead byte's own bits of the code point.
            n = 2, c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3, c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4, c = b & 0x07;
        } else {
            // A continuation byte without a lead, or a lead byte of 0xF8 and above.
            return false;
        }
        // The sequence is cut off by the end of the text; tested before its bytes are read.
        if (i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 gives 3 and then 0xE9.
            c = (c << 6) | (t & 0x3F);
        }
        // The smallest code point that needs each length, indexed by n. C0 AF decodes to 0x2F,
        // which is below the 0x80 due for two bytes, so it is an overlong form.
        static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

// ---- JSON (RFC 8259), strict ---------------------------------------------

// The entries' statuses.
std::vector<std::string> CheckJson(std::string_view out)
{
    test_json::Json doc;
    try {
        doc = test_json::ReadJson(out);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "JSON: %s\n", e.what());
        // Aborts, so the code after the handler sees only a document that was read to its end.
        FAIL("the JSON document parses");
    }
    CHECK(doc.IsArray());
    std::vector<std::string> statuses;
    for (const test_json::Json &entry : doc.Array()) {
        CHECK(entry.IsObject());
        const auto status = entry.Object().find("status");
        CHECK(status != entry.Object().end() && status->second.IsString());
        static const std::set<std::string> known = {"built", "value", "refused", "failed"};
        CHECK(known.count(status->second.String()));
        // Asked of every entry whatever its status: a refused or failed one must still have these
        // arrays, though they may be empty.
        for (const char *key : {"tokens", "poliz", "operations", "operands", "translation", "evaluation"}) {
            const auto it = entry.Object().find(key);
            CHECK(it != entry.Object().end() && it->second.IsArray());
        }
        statuses.push_back(status->second.String());
    }
    return statuses;
}

// ---- CSV (RFC 4180) ------------------------------------------------------

using TCsvTable = std::vector<std::vector<std::string>>;

// Tables separated by one empty line; every record ends in CR LF.
std::vector<TCsvTable> ReadCsv(std::string_view text)
{
    // There is one table from the start, so back() is valid and the first record needs no special
    // case.
    std::vector<TCsvTable> tables(1);
    std::vector<std::string> record;
    std::string field;
    // Tells a field that has begun from one not yet begun. The text alone cannot, because a quoted
    // field may be empty.
    bool started = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // A quote opens a quoted field only at the field's start; one met later falls to the last
        // branch and is refused.
        if (c == '"' && !started) {
            for (++i;; ++i) {
                CHECK(i < text.size()); // the quote is closed
                if (text[i] == '"') {
                    // Two quotes inside a quoted field stand for one, so "a""b" reads as a"b. A
                    // single quote closes the field.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
            // Set even for an empty quoted field, so that a line holding only "" is a record of
            // one empty field and not a line between tables.
            started = true;
            CHECK(i == text.size() || text[i] == ',' || text[i] == '\r'); // nothing after a closing quote
        } else if (c == ',') {
            // Stored even when empty, as in a,,b. The clear after the move matters: a moved-from
            // string has no promised content.
            record.push_back(std::move(field));
            field.clear();
            started = false;
            ++i;
        } else if (c == '\r') {
            // A carriage return outside quotes counts only as half of a line end.
            CHECK(i + 1 < text.size() && text[i + 1] == '\n');
            i += 2;
            // Nothing on the line at all, so it divides two tables. After "a," the record already
            // holds one field, and the line goes on to be stored with an empty second one.
            if (record.empty() && !started) {
                CHECK(!tables.back().empty()); // one empty line between tables, no more
                tables.emplace_back();
                continue;
            }
            record.push_back(std::move(field));
            field.clear();
            started = false;
            tables.back().push_back(std::move(record));
            record.clear();
        } else {
            CHECK(c != '\n' && c != '"'); // only inside quotes
            field += c;
            started = true;
            ++i;
        }
    }
    // Fails for a text whose last record lacks its CR LF, which would otherwise be dropped without
    // a word.
    CHECK(record.empty() && !started); // the last record ended
    return tables;
}

// The number of entries: each begins with its outcome table; the document
// with the operation table, but in the compact layout.
std::size_t CheckCsv(std::string_view out, bool compact)
{
    if (out.empty())
        return 0;
    const std::vector<TCsvTable> tables = ReadCsv(out);
    CHECK(!tables.back().empty());
    std::size_t entries = 0;
    for (const TCsvTable &t : tables) {
        const std::size_t columns = t.front().size();
        for (const auto &row : t)
            CHECK(row.size() == columns);
        if (t.front().front() == "Выражение") {
            CHECK(columns == 6 && t.size() == 2);
            ++entries;
        }
    }
    CHECK(!tables.empty() && tables.front().front().front() == (compact ? "Выражение" : "Операция"));
    return entries;
}

// ---- HTML: the writer's tags only -------------------------------------------

std::size_t CheckHtml(std::string_view out)
{
    static const std::set<std::string_view> tags = {"html", "head",  "meta", "title", "style", "body",
                                                    "h1",   "h2",    "h3",   "section", "dl", "dt", "code",
                                                    "dd",   "table", "thead", "tbody", "tr", "th", "td"};
    constexpr std::string_view doctype = "<!DOCTYPE html>\n";
    CHECK(StartsWith(out, doctype));
    std::vector<std::string_view> open;
    std::size_t sections = 0;
    bool closedHtml = false;
    const auto isName = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    for (std::size_t i = doctype.size(); i < out.size();) {
        const char c = out[i];
        if (c == '&') { // an entity: a name, or a number in decimal or hex
            std::size_t k = i + 1;
            if (k < out.size() && out[k] == '#') {
                ++k;
                const bool hex = k < out.size() && (out[k] == 'x' || out[k] == 'X');
                k += hex;
                const std::size_t from = k;
                while (k < out.size() && (std::isdigit(static_cast<unsigned char>(out[k])) ||
                                          (hex && std::isxdigit(static_cast<unsigned char>(out[k])))))
                    ++k;
                CHECK(k > from);
            } else {
                const std::size_t from = k;
                while (k < out.size() && std::isalpha(static_cast<unsigned char>(out[k])))
                    ++k;
                CHECK(k > from);
            }
            CHECK(k < out.size() && out[k] == ';');
            i = k + 1;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        CHECK(!closedHtml);
        std::size_t k = i + 1;
        const bool closing = k < out.size() && out[k] == '/';
        k += closing;
        const std::size_t from = k;
        while (k < out.size() && isName(out[k]))
            ++k;
        const std::string_view name = out.substr(from, k - from);
        CHECK(tags.count(name));
        if (closing) {
            CHECK(k < out.size() && out[k] == '>');
            CHECK(!open.empty() && open.back() == name); // closes what is open
            open.pop_back();
            closedHtml = name == "html";
        } else {
            // Attributes: name="value", the value without quotes or markup.
            while (k < out.size() && out[k] == ' ') {
                ++k;
                const std::size_t a = k;
                while (k < out.size() && (isName(out[k]) || out[k] == '-'))
                    ++k;
                CHECK(k > a);
                CHECK(k + 1 < out.size() && out[k] == '=' && out[k + 1] == '"');
                k += 2;
                while (k < out.size() && out[k] != '"') {
                    CHECK(out[k] != '<' && out[k] != '>' && out[k] != '&');
                    ++k;
                }
                CHECK(k < out.size());
                ++k;
            }
            CHECK(k < out.size() && out[k] == '>');
            CHECK(name == "html" ? open.empty() : !open.empty());
            if (name != "meta") // the one void element
                open.push_back(name);
            sections += name == "section";
        }
        i = k + 1;
    }
    CHECK(closedHtml && open.empty());
    return sections;
}

// ---- Markdown: every line the writer's, every table row its header's columns ----

// The cell borders: a bar not escaped by a backslash before it.
std::size_t Bars(std::string_view row)
{
    // The row | a\|b | has 2 borders. In a\\| the first backslash escapes the second, so the bar
    // after them does count.
    std::size_t bars = 0;
    bool escaped = false;
    for (const char c : row) {
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == '\\')
            escaped = true;
        else if (c == '|')
            ++bars;
    }
    return bars;
}

std::size_t CheckMarkdown(std::string_view out)
{
    const std::vector<std::string_view> lines = Lines(out);
    CHECK(!lines.empty() && StartsWith(lines[0], "# "));
    std::size_t entries = 0;
    // The title line is already checked. A table is consumed whole, and the index then jumps to
    // the empty line after it.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || StartsWith(line, "- **")) {
            continue;
        } else if (StartsWith(line, "## ")) {
            CHECK(StartsWith(line, "## Выражение "));
            ++entries;
        } else if (StartsWith(line, "### ")) {
            // A heading, an empty line, the header row, its rule, rows, an empty line.
            CHECK(i + 3 < lines.size() && lines[i + 1].empty());
            const std::string_view header = lines[i + 2];
            CHECK(StartsWith(header, "|") && header.back() == '|');
            // Three columns have four bars, so the rule expected is |---|---|---|, one group fewer
            // than there are bars.
            const std::size_t bars = Bars(header);
            CHECK(bars >= 2);
            std::string rule = "|";
            for (std::size_t c = 1; c < bars; ++c)
                rule += "---|";
            CHECK(lines[i + 3] == rule);
            std::size_t r = i + 4;
            for (; r < lines.size() && !lines[r].empty(); ++r) {
                const std::string_view row = lines[r];
                // An unescaped bar in a user's name would add a border here and fail the
                // comparison with the header.
                CHECK(StartsWith(row, "|") && row.back() == '|' && Bars(row) == bars);
                // The last bar is a border, not an escaped one.
                std::size_t slashes = 0;
                // Counts the backslashes just before the last bar. An even number escape one
                // another in pairs and leave the bar a border; an odd number would turn it into
                // cell text.
                for (std::size_t k = row.size() - 1; k > 0 && row[k - 1] == '\\'; --k)
                    ++slashes;
                CHECK(slashes % 2 == 0);
            }
            CHECK(r < lines.size()); // the table ends in an empty line
            i = r;
        } else {
            // Also reached when a line break in an expression gets through to the output and
            // leaves its second half on a line of its own.
            FAIL("a line the writer writes");
        }
    }
    return entries;
}

// ---- plain text and --brief --------------------------------------------------

bool HasControl(std::string_view s, std::string_view allowed)
{
    // Bytes from 0x80 up pass, as the Russian text in UTF-8 is made of them. Those below 0x20, and
    // 0x7F, must be named in the allowed set.
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 || b == 0x7F) && allowed.find(c) == std::string_view::npos)
            return true;
    }
    return false;
}

std::size_t CheckText(std::string_view out)
{
    // Not even a tab may appear in the plain text; only the line feeds that Lines then splits at.
    CHECK(!HasControl(out, "\n"));
    // An entry's first line, and only its, follows an empty line (or none) and
    // holds its label: a table's cell may hold the same text, after its title.
    std::size_t entries = 0;
    const std::vector<std::string_view> lines = Lines(out);
    for (std::size_t i = 0; i < lines.size(); ++i)
        entries += (i == 0 || lines[i - 1].empty()) && StartsWith(lines[i], "Выражение:");
    return entries;
}

std::size_t CheckBrief(std::string_view out)
{
    // A line feed or a tab in an expression must not come out raw: the first would change the
    // number of lines, the second the number of fields.
    const std::vector<std::string_view> lines = Lines(out);
    for (const std::string_view line : lines) {
        std::size_t tabs = 0;
        for (const char c : line)
            tabs += c == '\t';
        CHECK(tabs == 2); // expression, POLIZ, outcome
    }
    return lines.size();
}

// ---- the run ---------------------------------------------------------------

struct TCase {
    // As RunTrace takes them, without the program's name.
    std::vector<std::string> Args;
    // Stays empty when the bytes hold no standard input field, and the tool then reads an input
    // that ends at once.
    std::string Input;
};

// Turns the bytes into a command line in a fixed order: the flags' options first, then the fields
// as they come. No bytes at all give a run without arguments and with empty input.
TCase MakeCase(const std::uint8_t *data, std::size_t size)
{
    TCase t;
    if (size == 0)
        return t;
    const std::uint8_t flags = data[0];
    const bool inlined = flags & 0x10;
    // The first place is null, for a command line that does not name a format.
    static const char *const formats[] = {nullptr, "text", "markdown", "html", "csv", "json", "html", "json"};
    if (const char *format = formats[flags & 7]) {
        if (inlined) {
            t.Args.push_back(std::string("--format=") + format);
        } else {
            t.Args.push_back("--format");
            t.Args.push_back(format);
        }
    }
    if (flags & 0x08)
        t.Args.push_back("--brief");
    // Starts as true when the flags ask for no "--", so that none is ever added below.
    bool ended = !(flags & 0x20);
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    for (std::size_t at = 0; at < rest.size();) {
        const char kind = rest[at];
        const int k = kind == 's' ? 0 : kind == 'e' ? 1 : kind == 'o' ? 2 : kind == 'i' ? 3 : kind % 4;
        if (k == 3) {
            // Takes everything that is left, so this field can only be the last one.
            t.Input = rest.substr(at + 1);
            break;
        }
        std::size_t end = rest.find('\0', at);
        if (end == std::string_view::npos)
            end = rest.size();
        const std::string field(rest.substr(at + 1, end - at - 1));
        // May step past the end after the last field, which has no NUL behind it; the loop's
        // condition then stops.
        at = end + 1;
        switch (k) {
        case 0:
            if (inlined) {
                t.Args.push_back("--set=" + field);
            } else {
                t.Args.push_back("--set");
                t.Args.push_back(field);
            }
            break;
        case 1:
            // Added once, before the first expression. Fields after it are expressions to the tool
            // whatever their kind, a --set included, and Expect counts them in the same way.
            if (!ended) {
                t.Args.push_back("--");
                ended = true;
            }
            t.Args.push_back(field);
            break;
        // Passed on without an option name or a "--", so it can be an unknown option, --help, or
        // an option still waiting for its value.
        default: t.Args.push_back(field);
        }
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TCase t = MakeCase(data, size);
    std::istringstream in(t.Input);
    std::ostringstream out, err;
    const int status = RunTrace(t.Args, in, out, err);
    const std::string o = out.str(), e = err.str();

    CHECK(status == 0 || status == 1 || status == 2);
    CHECK(ValidUtf8(o));
    CHECK(ValidUtf8(e));

    const TExpected expected = Expect(t.Args);
    switch (expected.Kind) {
    case TKind::Usage: // one line on stderr, naming the program
        CHECK(status == 2 && o.empty());
        CHECK(StartsWith(e, "arith-trace: ") && e.find('\n') == e.size() - 1);
        CHECK(!HasControl(e, "\n"));
        return 0;
    case TKind::Help:
        CHECK(status == 0 && e.empty() && StartsWith(o, "Использование: arith-trace"));
        return 0;
    case TKind::Version:
        CHECK(status == 0 && e.empty() && StartsWith(o, "arith-trace ") && o.find('\n') == o.size() - 1);
        return 0;
    case TKind::Worksheet: return 0;
    case TKind::Run: break;
    }
    // stderr holds only warnings, one line each, safe for a terminal: those
    // of --set values single precision keeps no digit of, those of the
    // expressions, then those of --set names that none held.
    CHECK(status != 2);
    const std::string_view setWarning = "arith-trace: предупреждение: --set «";
    const std::string_view lostValue = " не остаётся ни одной цифры, хранится ";
    bool expressionWarned = false, setWarned = false;
    for (std::size_t at = 0; at < e.size();) {
        const std::size_t end = e.find('\n', at);
        CHECK(end != std::string::npos);
        const std::string_view line = std::string_view(e).substr(at, end - at);
        if (!StartsWith(line, setWarning)) {
            CHECK(!setWarned && StartsWith(line, "arith-trace: выражение ") &&
                  line.find(": предупреждение: ") != std::string_view::npos);
            expressionWarned = true;
        } else if (expressionWarned || setWarned || line.find(lostValue) == std::string_view::npos) {
            setWarned = true;
        }
        CHECK(!HasControl(line, ""));
        at = end + 1;
    }
    const std::size_t entries = expected.Expressions ? expected.Expressions : LinesIn(t.Input);
    if (expected.Brief) {
        CHECK(CheckBrief(o) == entries);
        return 0;
    }
    switch (expected.Format) {
    case TReportFormat::Text: CHECK(CheckText(o) == entries); break;
    case TReportFormat::Markdown: CHECK(CheckMarkdown(o) == entries); break;
    case TReportFormat::Html: CHECK(CheckHtml(o) == entries); break;
    case TReportFormat::Csv: CHECK(CheckCsv(o, expected.Compact) == entries); break;
    case TReportFormat::Json: {
        const std::vector<std::string> statuses = CheckJson(o);
        CHECK(statuses.size() == entries);
        bool all = true;
        for (const std::string &s : statuses)
            all = all && s == "value";
        CHECK((status == 0) == (all && !setWarned)); // 0 exactly when every expression was evaluated and every --set held
        break;
    }
    }
    return 0;
}
