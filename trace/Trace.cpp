#include "Trace.h"

#include "Arith.h"
#include "Commands.h"
#include "Elide.h"
#include "Exception.h"
#include "Exercise.h"
#include "Messages.h"
#include "Operations.h"
#include "Report.h"
#include "ReportEscape.h"
#include "Steps.h"
#include "SysUtils.h"
#include "Version.h"
#include "Worksheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <istream>
#include <optional>
#include <ostream>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <system_error>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

const char *const Program = "arith-trace";

const char *const Usage =
    "Использование: arith-trace [ПАРАМЕТРЫ] [--] [ВЫРАЖЕНИЕ...]\n"
    "Строит Полиз каждого выражения и вычисляет его, как окно «Трансляция Арифметических\n"
    "Выражений», и печатает разбор: лексемы, Полиз, таблицы операций и операндов, шаги\n"
    "трансляции и вычисления, значение или ошибку. Без выражений в аргументах читает по\n"
    "одному выражению в строке со стандартного ввода. У каждого выражения своя таблица\n"
    "операндов, как после «Обнулить Таблицу», и в его разборе только его операнды.\n"
    "\n"
    "Параметры:\n"
    "  --set ИМЯ=ЗНАЧЕНИЕ  значение операнда ИМЯ в каждом выражении, где он есть (можно\n"
    "                      повторять; 1,5 и 1.5 равны; имя может содержать «=», значение —\n"
    "                      нет; числовая константа сохраняет своё значение)\n"
    "  --keep-table        одна таблица операндов на весь запуск, как в окне: операнды\n"
    "                      прежних выражений остаются в ней и в разборе; она вмещает 20\n"
    "                      операндов\n"
    "  --format ФОРМАТ     text (по умолчанию), markdown, html, csv или json\n"
    "  --brief             вместо разбора одна строка на выражение: выражение, Полиз\n"
    "                      и значение или ошибка через табуляцию\n"
    "  --exercises N       вместо разбора лист из N упражнений (1..1000): выражения\n"
    "                      со значениями переменных, затем ответы — Полиз и значение\n"
    "                      или ошибка; выражений и стандартного ввода не читает\n"
    "  --level L           уровень упражнений: 1 — две операции без скобок\n"
    "                      (по умолчанию), 2 — скобки и равные приоритеты,\n"
    "                      3 — цепочки ^, непарные скобки и имена, похожие на числа\n"
    "  --seed S            зерно листа, целое от 0 до 18446744073709551615\n"
    "                      (по умолчанию 1): то же зерно даёт тот же лист везде\n"
    "  --help              показать эту справку и выйти\n"
    "  --version           показать версию и выйти\n"
    "  --                  конец параметров: дальше только выражения\n"
    "Вместо «--set ИМЯ=ЗНАЧЕНИЕ» можно писать «--set=ИМЯ=ЗНАЧЕНИЕ», вместо\n"
    "«--format json» — «--format=json».\n"
    "\n"
    "Имя, похожее на число (0.1, 10000: числа — только целые от 0 до 9999), и переменная\n"
    "без значения (взято -1) — предупреждение, строка на выражение в стандартный поток ошибок.\n"
    "Имя из --set, которого нет ни в одном выражении, — предупреждение и код выхода 1.\n"
    "Значение из --set, от которого в одинарной точности не остаётся ни одной цифры (1e-50\n"
    "хранится как 0), — предупреждение. В терминал любой формат выводится с управляющими\n"
    "символами, экранированными, как в text.\n"
    "\n"
    "Код выхода: 0 — все выражения вычислены или лист упражнений записан; 1 — построение\n"
    "отклонено, вычисление дало ошибку, имя из --set не нашлось или не удалось записать\n"
    "вывод или предупреждение; 2 — ошибка в параметрах.\n";

// The window's refusal of a full table names its button; here the way out is
// another. The reason itself is the translator's, word for word.
constexpr std::string_view TableFull =
    "Слишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных.";
static_assert(Messages::TooManyOperands.starts_with(TableFull));
const std::string TableFullHere = std::string(TableFull) + " Разбейте выражение на части.";
const std::string TableFullKept =
    std::string(TableFull) + " Разбейте выражение на части или запустите без --keep-table.";

struct TUsageError {
    std::string Message;
};

// Lets the sets be looked up by any text, with no copy of a huge name.
struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

// --exercises N --level L --seed S: a worksheet instead of a trace.
struct TExerciseOptions {
    int Count = 0; // 0: no worksheet
    int Level = 1;
    std::uint64_t Seed = 1;
    std::vector<std::string> Given; // the options given, for a message on what they do not go with
};

// A --set: the last value given for its name, and the name's place among
// the names given, for the warning on a name no expression holds.
struct TSet {
    float Value;
    std::size_t Order;
    std::string Lost; // the value as typed, when the single keeps no digit of it
};

struct TOptions {
    // By name: a build looks up each of its operands here, whatever the number of --set.
    std::unordered_map<std::string, TSet, TNameHash, std::equal_to<>> Sets;
    TReportFormat Format = TReportFormat::Text;
    bool Brief = false;
    bool KeepTable = false;
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Expressions;
    TExerciseOptions Exercises;
};

// Whether single precision keeps no digit of a value: it is not zero as
// typed, yet it is stored as 0, or so small that the single's steps there
// (1.4e-45, the least subnormal) are coarser than its first digit. Above
// 1e-44 at least that digit stays; a normal single keeps seven.
bool NoDigitKept(std::string_view typed, double read)
{
    const std::string_view digits = typed.substr(0, typed.find_first_of("eE"));
    return digits.find_first_not_of("0.,+- ") != std::string_view::npos && std::fabs(read) < 1e-44;
}

struct TSetArgument {
    std::string Name;
    float Value;
    std::string Lost; // see TSet
};

// NAME=VALUE split at the last "=": an operand's name may hold "=", a number cannot.
TSetArgument ParseSet(const std::string &text)
{
    const std::size_t at = text.rfind('=');
    if (at == std::string::npos)
        throw TUsageError{"в --set нет «=»: «" + Elided(text) + "»"};
    std::string name = text.substr(0, at);
    if (name.empty())
        throw TUsageError{"в --set пустое имя: «" + Elided(text) + "»"};
    std::string typed = text.substr(at + 1);
    try {
        const double read = StrToFloat(typed);
        const float stored = static_cast<float>(read);
        return {std::move(name), stored, NoDigitKept(typed, read) ? std::move(typed) : std::string()};
    } catch (const Exception &e) {
        throw TUsageError{"--set " + Elided(text) + ": " + e.Message};
    }
}

// A whole decimal number of digits only, within [min, max].
template <typename T>
bool ParseWhole(const std::string &text, T min, T max, T &value)
{
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && text[0] != '-' && text[0] != '+' && error == std::errc() && ptr == end && value >= min &&
           value <= max;
}

inline constexpr int MaxExercises = 1000;

template <typename Value>
bool ParseExerciseOption(const std::string &name, Value value, TExerciseOptions &x)
{
    if (name != "--exercises" && name != "--level" && name != "--seed")
        return false;
    const std::string text = value();
    if (name == "--exercises" && !ParseWhole(text, 1, MaxExercises, x.Count))
        throw TUsageError{"--exercises: нужно целое от 1 до " + std::to_string(MaxExercises) + ": «" + Elided(text) + "»"};
    if (name == "--level" && !ParseWhole(text, MinExerciseLevel, MaxExerciseLevel, x.Level))
        throw TUsageError{"--level: нужен уровень 1, 2 или 3: «" + text + "»"};
    if (name == "--seed" && !ParseWhole(text, std::uint64_t{0}, UINT64_MAX, x.Seed))
        throw TUsageError{"--seed: нужно целое от 0 до " + std::to_string(UINT64_MAX) + ": «" + Elided(text) + "»"};
    x.Given.push_back(name);
    return true;
}

// What a worksheet does not go with, said before anything is written.
void CheckExerciseOptions(const TOptions &options)
{
    const TExerciseOptions &x = options.Exercises;
    if (x.Given.empty())
        return;
    if (x.Count == 0)
        throw TUsageError{x.Given.front() + " без --exercises ничего не задаёт"};
    if (!options.Expressions.empty())
        throw TUsageError{"--exercises не сочетается с выражениями: выражения листа составляются сами"};
    if (!options.Sets.empty())
        throw TUsageError{"--exercises не сочетается с --set: значения даёт сам лист"};
    if (options.Brief)
        throw TUsageError{"--exercises не сочетается с --brief"};
}

TOptions ParseArguments(const std::vector<std::string> &args)
{
    TOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            options.Expressions.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name, --name VALUE or --name=VALUE
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        std::optional<std::string> inlineValue;
        if (eq != std::string::npos)
            inlineValue = arg.substr(eq + 1);
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 == args.size())
                throw TUsageError{"параметру " + name + " нужно значение"};
            return args[++i];
        };
        auto noValue = [&] {
            if (inlineValue)
                throw TUsageError{"параметр " + name + " не принимает значения: «" + Elided(arg) + "»"};
        };

        if (name == "--set") {
            TSetArgument given = ParseSet(value());
            const std::size_t order = options.Sets.size();
            const auto [set, added] =
                options.Sets.try_emplace(std::move(given.Name), TSet{given.Value, order, std::string()});
            set->second.Value = given.Value;
            set->second.Lost = std::move(given.Lost);
        } else if (name == "--format") {
            const std::string format = value();
            if (!ParseReportFormat(format, options.Format))
                throw TUsageError{"неизвестный формат «" + Elided(format) + "» (text, markdown, html, csv, json)"};
        } else if (ParseExerciseOption(name, value, options.Exercises)) {
        } else if (name == "--brief") {
            noValue();
            options.Brief = true;
        } else if (name == "--keep-table") {
            noValue();
            options.KeepTable = true;
        } else if (name == "--help") {
            noValue();
            options.Help = true;
            return options;
        } else if (name == "--version") {
            noValue();
            options.Version = true;
            return options;
        } else {
            throw TUsageError{"неизвестный параметр «" + Elided(arg) + "» (выражение, начинающееся с «-», пишите после «--»)"};
        }
    }
    return options;
}

// A --brief line, made in one string and written at once; a field of a huge
// line goes out as soon as it is made, lest the line be held twice. Each
// field is safe for a terminal: \t, \n and \\ as ever, the rest as
// ReportEscape.h's one rule has it; most are printable ASCII with no
// backslash, and go as they are.
class TBriefLine {
public:
    explicit TBriefLine(std::ostream &out) : Out(out) {}

    void Field(std::string_view text)
    {
        const bool plain =
            std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
        if (plain && text.size() >= Kept) {
            Write();
            Out.write(text.data(), static_cast<std::streamsize>(text.size()));
            return;
        }
        if (plain) {
            Line += text;
        } else {
            // A piece at a time: made safe, a byte may take four.
            report::InPieces(text, [&](std::string_view piece) {
                report::AppendTerminalSafe(Line, piece, report::TNotation::Backslash);
                if (Line.size() >= Kept)
                    Write();
            });
        }
        if (Line.size() >= Kept)
            Write();
    }
    void Tab() { Line += '\t'; }
    void End()
    {
        Line += '\n';
        Write();
        if (Line.capacity() > Kept) // a huge line's room is not kept for the short ones
            Line = std::string();
    }

private:
    static constexpr std::size_t Kept = 64 << 10;
    void Write()
    {
        Out.write(Line.data(), static_cast<std::streamsize>(Line.size()));
        Line.clear();
    }
    std::ostream &Out;
    std::string Line;
};

// A message on one line, whatever the user's text in it holds, by the same rule.
std::string OneLine(std::string_view text) { return report::TerminalSafe(text, report::TNotation::Backslash); }

// The same written as it is made, a piece at a time: a name may be huge.
void WriteOneLine(std::ostream &out, std::string_view text)
{
    report::InPieces(text, [&](std::string_view piece) { out << OneLine(piece); });
}

// Flushes; a failed write is said on stderr, not left to the exit status alone.
bool Flushed(std::ostream &out, std::ostream &err)
{
    if (out.flush())
        return true;
    err << Program << ": не удалось записать вывод\n";
    return false;
}

// Says each --set value that single precision keeps no digit of, in the
// order the names were given, and what is stored instead.
void WarnLostValues(const TOptions &options, std::ostream &err)
{
    std::vector<const std::pair<const std::string, TSet> *> lost(options.Sets.size(), nullptr);
    for (const auto &set : options.Sets)
        if (!set.second.Lost.empty())
            lost[set.second.Order] = &set;
    for (const auto *set : lost)
        if (set) {
            err << Program << ": предупреждение: --set " << TNamedNote::Open;
            WriteOneLine(err, Elided(set->first));
            err << TNamedNote::Close << ": в одинарной точности от значения " << OneLine(Elided(set->second.Lost))
                << " не остаётся ни одной цифры, хранится " << FloatToStr(set->second.Value) << '\n';
        }
}

// What goes to a terminal in a format other than text: the control and
// bidi characters that a name brings into a cell, escaped as the text
// format escapes them, lest the terminal take them for commands; the
// format's own line ends, LF or CR LF, as they are. Output to a file or a
// pipe is not filtered: there the format is read as it stands.
class TTerminalFilter : public std::streambuf {
public:
    explicit TTerminalFilter(std::streambuf *to) : To(to) { setp(Buffer.data(), Buffer.data() + Buffer.size()); }
    TTerminalFilter(const TTerminalFilter &) = delete;
    TTerminalFilter &operator=(const TTerminalFilter &) = delete;

protected:
    int_type overflow(int_type c) override
    {
        if (!Pass(false))
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override { return Pass(true) && To->pubsync() == 0 ? 0 : -1; }

private:
    // Escapes and passes on what the buffer holds; but for a flush, a
    // character cut at its end, or a CR that a LF may follow, waits for the
    // bytes after it.
    bool Pass(bool all)
    {
        std::string_view text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        std::size_t kept = 0;
        if (!all && !text.empty()) {
            std::size_t start = text.size() - 1; // of the last character
            while (start > 0 && text.size() - start < 4 && report::IsContinuation(text[start]))
                --start;
            const unsigned char lead = static_cast<unsigned char>(text[start]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (text.size() - start < length)
                kept = text.size() - start;
            else if (text.back() == '\r')
                kept = 1;
        }
        text.remove_suffix(kept);
        Escaped.clear();
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t end = std::min(text.find('\n', from), text.size());
            std::size_t line = end - from;
            const bool crlf = end < text.size() && line > 0 && text[end - 1] == '\r';
            report::AppendTerminalSafe(Escaped, text.substr(from, line - crlf), report::TNotation::Pictures);
            if (end < text.size())
                Escaped += crlf ? "\r\n" : "\n";
            from = end + 1;
        }
        const bool written = To->sputn(Escaped.data(), static_cast<std::streamsize>(Escaped.size())) ==
                             static_cast<std::streamsize>(Escaped.size());
        std::copy(pptr() - kept, pptr(), Buffer.data());
        setp(Buffer.data(), Buffer.data() + Buffer.size());
        pbump(static_cast<int>(kept));
        return written;
    }

    std::streambuf *To;
    std::array<char, 64 << 10> Buffer;
    std::string Escaped;
};

// Runs the window's commands on each expression in turn, over one translator:
// by default with «Обнулить Таблицу» before each, so that a sheet of any
// length and any names builds and each report holds its own operands.
class TTrace {
public:
    // Brief lines need no steps, and no recorder costs nothing.
    // part: the reports go into a document that another TTrace's writer
    // begins and ends (see TSheetLanes).
    TTrace(const TOptions &options, std::ostream &out, std::ostream &err, std::size_t maxExpression,
           bool part = false)
        : Options(options), Out(out), Err(err), MaxExpression(maxExpression), Commands(Arith, !options.Brief),
          Held(options.Sets.size(), false)
    {
        if (!Options.Brief && part)
            Writer.emplace(out, options.Format, TReportWriter::TPart{});
        else if (!Options.Brief)
            Writer.emplace(out, options.Format);
        Arith.FillOpTable();
    }

    // True when the expression was evaluated.
    // The expression is moved into the translator: Arith.Expression holds it after.
    bool Run(std::string expression)
    {
        if (expression.size() > MaxExpression) {
            HoldNames(expression);
            Err << Program << ": выражение длиннее " << MaxExpression
                << " байт не разобрать: смещения его лексем не поместятся\n";
            return false;
        }
        if (!Options.KeepTable)
            Commands.Reset();
        const bool built = Commands.Build(std::move(expression)).Built;
        if (!built && Arith.Error == Messages::TooManyOperands)
            Arith.Error = Options.KeepTable ? TableFullKept : TableFullHere;
        // A name an operand token holds is held, though the build was refused.
        // Built, its value is typed into the grid and «Изменить Таблицу»
        // pressed: the few names of a line are looked up, not all the sets.
        // A number keeps its own value, as the grid does not list it.
        if (!Options.Sets.empty())
            for (int i = 0; i < Arith.TokenCount; ++i)
                if (const std::string_view token = Arith.Tokens[i].View(); !IsOperation(token) && !IsBracket(token))
                    if (const TSet *set = Hold(token); set && built)
                        Commands.SetValue(token, set->Value);
        // Refused for its length, the expression has no tokens: its names are
        // held all the same, lest a name it holds be warned of as held by none.
        if (!built && Arith.Error == Messages::TooManyTokens)
            HoldNames(Arith.Expression.View());
        if (built)
            Commands.Evaluate();
        const bool evaluated = built && Arith.Error.empty();
        ++Count;
        // What may mean otherwise than it reads: a line on stderr, whatever the output.
        if (const std::vector<TWarning> warnings = Commands.Warnings(); !warnings.empty()) {
            Err << Program << ": выражение " << Count << ": предупреждение: ";
            for (std::size_t i = 0; i < warnings.size(); ++i) {
                Err << (i ? "; " : "") << warnings[i].Note->Before << TNamedNote::Open;
                WriteOneLine(Err, Elided(warnings[i].Name.View()));
                Err << TNamedNote::Close << warnings[i].Note->After;
            }
            Err << '\n';
        }

        if (Options.Brief) {
            Brief.Field(Arith.Expression);
            Brief.Tab();
            for (int i = 0; i < Arith.PolizCount; ++i) // each entry on its own, lest broken halves join
                Brief.Field(Arith.Poliz[i]);
            Brief.Tab();
            Brief.Field(evaluated ? FloatToStr(Arith.Result) : Arith.Error);
            Brief.End();
        } else {
            Writer->Add(Commands.TakeReport());
        }
        return evaluated;
    }

    void Finish()
    {
        if (Writer)
            Writer->Finish();
    }

    // For a run that shares the lines with others: the number of the
    // expressions run before, and the --set names held so far.
    void ContinueFrom(const TTrace &other)
    {
        Count = other.Count;
        Held = other.Held;
        if (Writer)
            Writer->ContinueAt(static_cast<int>(Count));
    }
    void Skip(std::size_t expressions)
    {
        Count += expressions;
        if (Writer)
            Writer->Skip(static_cast<int>(expressions));
    }
    void TakeHeld(const TTrace &other)
    {
        for (std::size_t i = 0; i < Held.size(); ++i)
            Held[i] = Held[i] || other.Held[i];
    }

    // Says each --set name that no expression held, in the order given;
    // true when there was none.
    bool AllSetsHeld()
    {
        std::vector<const std::string *> unheld(Held.size(), nullptr);
        for (const auto &[name, set] : Options.Sets)
            if (!Held[set.Order])
                unheld[set.Order] = &name;
        bool all = true;
        for (const std::string *name : unheld)
            if (name) {
                Err << Program << ": предупреждение: --set " << TNamedNote::Open;
                WriteOneLine(Err, Elided(*name));
                Err << TNamedNote::Close << ": такого операнда нет ни в одном выражении, значение не использовано\n";
                all = false;
            }
        return all;
    }

private:
    // The --set of an operand's name, now held; null when none names it.
    const TSet *Hold(std::string_view name)
    {
        const auto set = Options.Sets.find(name);
        if (set == Options.Sets.end())
            return nullptr;
        Held[set->second.Order] = true;
        return &set->second;
    }

    // The names of an expression that the translator did not split: the runs
    // between blanks, brackets and signs, as its lexer reads them.
    void HoldNames(std::string_view text)
    {
        if (Options.Sets.empty())
            return;
        std::size_t word = 0; // where the pending name starts
        for (std::size_t p = 0; p <= text.size(); ++p)
            if (p == text.size() || text[p] == ' ' || IsBracket(text.substr(p, 1)) || IsOperationSign(text[p])) {
                if (p > word)
                    Hold(text.substr(word, p - word));
                word = p + 1;
            }
    }

    const TOptions &Options;
    std::ostream &Out;
    std::ostream &Err;
    const std::size_t MaxExpression;
    std::size_t Count = 0; // expressions run so far
    TArith Arith;
    TCommands Commands;
    std::optional<TReportWriter> Writer; // none for --brief
    std::vector<bool> Held; // of each --set by its order: some expression held the name
    TBriefLine Brief{Out}; // made again for each expression in the same room
};

// A sheet: the lines already waiting in the input are shared out to lanes,
// each with a translator (and a report writer) of its own, run side by side
// while the next lines are read, and what they wrote is written in order.
// Every expression has its own operand table, so a lane needs nothing from
// another. A line typed at a terminal, or one line alone, runs at once
// through the one translator, as it always has; so does a long line, never
// held beside others. A report is some three hundred times its line: the
// lanes take fewer lines then, lest the output waiting be large.
class TSheetLanes {
public:
    TSheetLanes(const TOptions &options, std::ostream &out, std::ostream &err, std::size_t maxExpression,
                TTrace &trace)
        : Out(out), Err(err), Trace(trace), MaxExpression(maxExpression),
          Limits(options.Brief ? BriefLimits : ReportLimits)
    {
        const std::size_t lanes = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MaxLanes);
        for (TRound &round : Rounds)
            for (std::size_t i = 0; i < lanes; ++i)
                round.Lanes.push_back(std::make_unique<TLane>(options, maxExpression));
    }

    // Reads to the end of in or of out's room; true when every expression was
    // evaluated. A failed read throws, as the stream was asked to, after the
    // lines read before it have run.
    bool Run(std::istream &in)
    {
        bool all = true;
        TRound *now = &Rounds[0], *next = &Rounds[1];
        try {
            Fill(in, *now, true);
            while (now->Used > 0 || now->HasLong) {
                Start(*now);
                // Read on while the lanes work, but only what is waiting: a
                // line typed later must not hold back the answers to these.
                next->Clear();
                if (!now->Ended && Waiting(in))
                    Fill(in, *next, false);
                // The next lanes start before this round is written, unless
                // lines of this one are still to run here and be numbered.
                if (now->Used != 1 && !now->HasLong)
                    Start(*next);
                all = Finish(*now) && all;
                if (!Out)
                    break;
                if (next->Used == 0 && !next->HasLong && !now->Ended && !next->Ended)
                    Fill(in, *next, true);
                std::swap(now, next);
            }
        } catch (const std::ios_base::failure &) {
            // The lines read before the failure still run, in order.
            for (TRound *round : {now, next}) {
                Start(*round);
                all = Finish(*round) && all;
            }
            throw;
        }
        return all;
    }

private:
    static constexpr std::size_t MaxLanes = 16;
    struct TLimits {
        std::size_t LinesPerLane;
        std::size_t BytesPerRound; // of the lines read for a round
        std::size_t LongLine;      // a line from this length on runs alone
    };
    static constexpr TLimits BriefLimits = {1024, 4 << 20, 64 << 10};
    static constexpr TLimits ReportLimits = {32, 128 << 10, 8 << 10};

    // A lane keeps its thread from round to round, and with it what the
    // writers keep per thread (texts of cells and numbers that recur).
    struct TLane {
        TLane(const TOptions &options, std::size_t maxExpression) : Trace(options, Out, Err, maxExpression, true) {}
        ~TLane()
        {
            {
                const std::lock_guard lock(Mutex);
                Quit = true;
            }
            Wake.notify_one();
        }
        TLane(const TLane &) = delete;
        TLane &operator=(const TLane &) = delete;

        std::ostringstream Out, Err;
        TTrace Trace;
        std::vector<std::string> Lines;
        std::size_t Count = 0; // of Lines, in this round
        bool AllEvaluated = true;
        std::exception_ptr Failure; // what escaped (memory run out), thrown again in order

        // Runs the lines on the lane's thread; here when no thread can be had.
        void Post()
        {
            if (!Thread.joinable()) {
                try {
                    Thread = std::jthread([this] { Serve(); });
                } catch (const std::system_error &) {
                    Run();
                    return;
                }
            }
            {
                const std::lock_guard lock(Mutex);
                Working = true;
            }
            Wake.notify_one();
        }
        void Wait()
        {
            std::unique_lock lock(Mutex);
            Done.wait(lock, [this] { return !Working; });
        }

    private:
        std::mutex Mutex;
        std::condition_variable Wake, Done;
        bool Working = false, Quit = false;
        std::jthread Thread; // last: it is joined before the rest goes

        void Serve()
        {
            std::unique_lock lock(Mutex);
            for (;;) {
                Wake.wait(lock, [this] { return Working || Quit; });
                if (!Working)
                    return;
                lock.unlock();
                Run();
                lock.lock();
                Working = false;
                Done.notify_one();
            }
        }

        void Run()
        {
            AllEvaluated = true;
            try {
                for (std::size_t i = 0; i < Count; ++i)
                    AllEvaluated = Trace.Run(std::move(Lines[i])) && AllEvaluated;
            } catch (...) {
                Failure = std::current_exception();
            }
        }
    };

    struct TRound {
        std::vector<std::unique_ptr<TLane>> Lanes;
        std::size_t Used = 0;           // lanes holding lines
        std::string Long;               // a long line read after others, run alone after them
        bool HasLong = false;
        bool Ended = false;             // the input ended in this round
        bool Started = false;

        void Clear()
        {
            Used = 0;
            HasLong = Ended = Started = false;
        }
    };

    static bool Waiting(std::istream &in) { return in.rdbuf()->in_avail() > 0; }

    // Reads a round: the first line waited for when asked to, then lines
    // while they are waiting and the round holds few bytes. A long line
    // read after others is kept to run after them.
    void Fill(std::istream &in, TRound &round, bool wait)
    {
        round.Clear();
        std::size_t bytes = 0;
        while (round.Used < round.Lanes.size()) {
            TLane &lane = *round.Lanes[round.Used++];
            lane.Count = 0;
            while (lane.Count < Limits.LinesPerLane) {
                const bool first = wait && round.Used == 1 && lane.Count == 0;
                if (!first && (!Waiting(in) || bytes >= Limits.BytesPerRound)) {
                    round.Used -= lane.Count == 0;
                    return;
                }
                if (lane.Lines.size() == lane.Count)
                    lane.Lines.emplace_back();
                std::string &line = lane.Lines[lane.Count];
                if (!std::getline(in, line)) {
                    round.Used -= lane.Count == 0;
                    round.Ended = true;
                    return;
                }
                if (!line.empty() && line.back() == '\r') // a line ended CR LF
                    line.pop_back();
                if (!first && line.size() >= Limits.LongLine) {
                    round.Long = std::move(line);
                    round.HasLong = true;
                    round.Used -= lane.Count == 0;
                    return;
                }
                ++lane.Count;
                bytes += line.size();
            }
        }
    }

    // Numbers the round's expressions and, when it has several lanes, runs
    // them; once a round.
    void Start(TRound &round)
    {
        if (round.Started)
            return;
        round.Started = true;
        if (round.Used < 2)
            return;
        for (std::size_t i = 0; i < round.Used; ++i) {
            TLane &lane = *round.Lanes[i];
            lane.Trace.ContinueFrom(Trace);
            // A line too long to take is refused unnumbered.
            Trace.Skip(static_cast<std::size_t>(std::count_if(
                lane.Lines.begin(), lane.Lines.begin() + static_cast<std::ptrdiff_t>(lane.Count),
                [this](const std::string &line) { return line.size() <= MaxExpression; })));
            lane.Post();
        }
    }

    // Waits for the round's lanes and writes what they wrote, in order; a
    // round of one lane, and a long line, run here, straight to the output.
    bool Finish(TRound &round)
    {
        bool all = true;
        if (round.Used == 1) {
            TLane &lane = *round.Lanes.front();
            for (std::size_t i = 0; i < lane.Count && Out; ++i)
                all = Trace.Run(std::move(lane.Lines[i])) && all;
        } else if (round.Used > 1) {
            for (std::size_t i = 0; i < round.Used; ++i)
                round.Lanes[i]->Wait();
            // Output that cannot be written ends the run: the lanes after
            // say nothing more, as the lines after would not have run.
            for (std::size_t i = 0; i < round.Used && Out; ++i) {
                TLane &lane = *round.Lanes[i];
                Err << lane.Err.view();
                Out << lane.Out.view();
                lane.Err.str({});
                lane.Out.str({});
                Trace.TakeHeld(lane.Trace);
                all = lane.AllEvaluated && all;
                if (lane.Failure)
                    std::rethrow_exception(std::exchange(lane.Failure, nullptr));
            }
        }
        if (round.HasLong && Out) {
            all = Trace.Run(std::move(round.Long)) && all;
            round.Long = std::string();
        }
        round.Used = 0; // Ended stays: the input is not read again past its end
        round.HasLong = round.Started = false;
        return all;
    }

    std::ostream &Out;
    std::ostream &Err;
    TTrace &Trace;
    const std::size_t MaxExpression;
    const TLimits Limits;
    std::array<TRound, 2> Rounds; // one runs while the next is read
};

// The worksheet: exercise i from its own seed, so that one does not repeat
// another's draws, and the answers through the window's commands.
int RunExercises(const TExerciseOptions &x, TReportFormat format, std::ostream &out, std::ostream &err)
{
    std::vector<TWorksheetItem> items;
    items.reserve(static_cast<std::size_t>(x.Count));
    for (int i = 0; i < x.Count; ++i)
        items.push_back(SolveExercise(MakeExercise(x.Level, x.Seed + static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL)));
    WriteWorksheet(out, format, x.Level, x.Seed, items);
    return Flushed(out, err) ? 0 : 1;
}

// The run once the arguments are read.
int RunOptions(const TOptions &options, std::istream &in, std::ostream &out, std::ostream &err,
               std::size_t maxExpression)
{
    if (options.Help) {
        out << Usage;
        return Flushed(out, err) ? 0 : 1;
    }
    if (options.Version) {
        out << Program << ' ' << ARITH_VERSION << '\n';
        return Flushed(out, err) ? 0 : 1;
    }
    if (options.Exercises.Count > 0)
        return RunExercises(options.Exercises, options.Format, out, err);
    WarnLostValues(options, err);

    bool allEvaluated = true;
    bool readFailed = false;
    bool allSetsHeld = true;
    {
        TTrace trace(options, out, err, maxExpression);
        // Output that cannot be written ends the run: endless input would
        // otherwise be read to no purpose.
        if (!options.Expressions.empty()) {
            for (std::size_t i = 0; i < options.Expressions.size() && out; ++i)
                allEvaluated = trace.Run(options.Expressions[i]) && allEvaluated;
        } else {
            // A failed read (a closed descriptor, a directory) throws from the
            // stream buffer; the stream would turn it, and memory run out on a
            // huge line too, into badbit alone. Asked to, it passes both on,
            // so that the one is told from the other.
            const std::ios_base::iostate mask = in.exceptions();
            in.exceptions(std::ios_base::badbit);
            try {
                if (!options.KeepTable) {
                    allEvaluated = TSheetLanes(options, out, err, maxExpression, trace).Run(in);
                } else {
                    std::string line;
                    while (out && std::getline(in, line)) {
                        if (!line.empty() && line.back() == '\r') // a line ended CR LF
                            line.pop_back();
                        allEvaluated = trace.Run(std::move(line)) && allEvaluated;
                    }
                }
            } catch (const std::ios_base::failure &) {
                readFailed = true;
            } catch (...) {
                in.exceptions(mask);
                throw;
            }
            in.exceptions(mask);
        }
        trace.Finish();
        // Not for a run cut short: the expressions not read might hold the names.
        if (out && !readFailed)
            allSetsHeld = trace.AllSetsHeld();
    }
    if (readFailed)
        err << Program << ": не удалось прочитать стандартный ввод\n";
    if (!Flushed(out, err) || readFailed)
        return 1;
    return allEvaluated && allSetsHeld ? 0 : 1;
}

// Sets a terminal's filter between a stream and its buffer while it lives.
class TFilteredOutput {
public:
    explicit TFilteredOutput(std::ostream &out) : Out(out), Filter(out.rdbuf()), To(out.rdbuf(&Filter)) {}
    ~TFilteredOutput()
    {
        const std::ios_base::iostate state = Out.rdstate();
        Out.rdbuf(To);
        Out.setstate(state);
    }
    TFilteredOutput(const TFilteredOutput &) = delete;
    TFilteredOutput &operator=(const TFilteredOutput &) = delete;

private:
    std::ostream &Out;
    TTerminalFilter Filter;
    std::streambuf *const To;
};

} // namespace

int RunTrace(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err,
             std::size_t maxExpression, TOutputTo outputTo)
{
    TOptions options;
    try {
        options = ParseArguments(args);
        if (!options.Help && !options.Version)
            CheckExerciseOptions(options);
    } catch (const TUsageError &e) {
        err << Program << ": " << OneLine(e.Message) << '\n';
        return 2;
    }
    // The text format and --brief lines are safe for a terminal as they are
    // written. The rest is flushed before the run returns.
    std::optional<TFilteredOutput> filtered;
    if (outputTo == TOutputTo::Terminal && !options.Brief && options.Format != TReportFormat::Text)
        filtered.emplace(out);
    const int status = RunOptions(options, in, out, err, maxExpression);
    // A warning that could not be written fails the run as the output does.
    return status == 0 && !err.flush() ? 1 : status;
}
