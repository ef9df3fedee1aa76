// arith-trace's arguments: the help, and each option read or refused.

#include "TraceParts.h"

#include "Elide.h"
#include "Exception.h"
#include "Exercise.h"
#include "SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <utility>

namespace tracing {

// Turns the command line into one TOptions, or throws TUsageError with the message to show.
// ParseArguments walks the arguments once, left to right, handing the text of --set to ParseSet
// and the worksheet options to ParseExerciseOption, which write into the same options. Options may
// come in any order, so clashes between them are not judged during the walk: CheckExerciseOptions
// and CheckReportOptions do that on the finished TOptions. The help text repeats limits and
// defaults by hand and has to change with them.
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
    "                      (записи через пробел) и значение или ошибка через табуляцию\n"
    "  --compact           только таблицы трансляции и вычисления каждого выражения,\n"
    "                      по нескольку на печатной странице (не для json)\n"
    "  --exercises N       вместо разбора лист из N упражнений (1..1000) для класса:\n"
    "                      задания с местом для Полиза и значения, затем на отдельной\n"
    "                      странице ответы — Полиз и значение, как его считают вручную\n"
    "                      (4 значащие цифры), или ошибка; с --brief — строка на\n"
    "                      упражнение; выражений и стандартного ввода не читает\n"
    "  --tasks-only        из листа только задания\n"
    "  --answers-only      из листа только ответы\n"
    "  --level L           уровень упражнений: 1 — две операции без скобок\n"
    "                      (по умолчанию), 2 — скобки и равные приоритеты,\n"
    "                      3 — цепочки ^, непарные скобки и имена, похожие на числа\n"
    "  --seed S            вариант листа, целое от 0 до 18446744073709551615\n"
    "                      (по умолчанию 1): тот же вариант даёт тот же лист везде\n"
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

namespace {

// Whether single precision keeps no digit of a value: it is not zero as
// typed, yet it is stored as 0, or so small that the single's steps there
// (1.4e-45, the least subnormal) are coarser than its first digit. Above
// 1e-44 at least that digit stays; a normal single keeps seven.
bool NoDigitKept(std::string_view typed, double read)
{
    // The exponent is cut off first, or the 5 of "0e5" would pass for a digit of the value.
    // Without an exponent the whole text is kept.
    const std::string_view digits = typed.substr(0, typed.find_first_of("eE"));
    // Zero is judged by the typed text, smallness by the double: "1e-50" leaves "1" and is under
    // 1e-44, so true; "0,00" has no other digit, so false.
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
    // The last "=" makes "a=b=2" the name "a=b" with the value "2".
    const std::size_t at = text.rfind('=');
    if (at == std::string::npos)
        throw TUsageError{"в --set нет «=»: «" + Elided(text) + "»"};
    std::string name = text.substr(0, at);
    if (name.empty())
        throw TUsageError{"в --set пустое имя: «" + Elided(text) + "»"};
    std::string typed = text.substr(at + 1);
    try {
        // Read as a double and narrowed afterwards: NoDigitKept needs the value as it was before
        // single precision rounded it.
        const double read = StrToFloat(typed);
        const float stored = static_cast<float>(read);
        // The typed text is moved out only after NoDigitKept has looked at it; an empty Lost means
        // the value kept at least a digit, or was zero as typed.
        return {std::move(name), stored, NoDigitKept(typed, read) ? std::move(typed) : std::string()};
    } catch (const Exception &e) {
        // A number that cannot be read becomes a usage error naming the whole argument, so callers
        // have one type to catch.
        throw TUsageError{"--set " + Elided(text) + ": " + e.Message};
    }
}

// A whole decimal number of digits only, within [min, max].
template <typename T>
bool ParseWhole(const std::string &text, T min, T max, T &value)
{
    const char *end = text.data() + text.size();
    // from_chars skips no spaces and reports overflow as an error; ptr == end refuses a tail, as
    // in "12x". The sign test is for signed types, where "-5" would otherwise parse. A number
    // outside [min, max] has already been stored in value when false is returned, so the callers
    // throw and do not go on with it.
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && text[0] != '-' && text[0] != '+' && error == std::errc() && ptr == end && value >= min &&
           value <= max;
}

// The refusal message is built from this constant, but the help text spells out 1..1000 itself.
inline constexpr int MaxExercises = 1000;

// Returns false for a name it does not know, without calling value: that call may consume the next
// argument, which belongs to another option. True means the option is stored in x, and the caller
// has nothing more to do.
template <typename Value>
bool ParseExerciseOption(const std::string &name, Value value, TExerciseOptions &x)
{
    if (name == "--tasks-only" || name == "--answers-only") {
        const TWorksheetPart part = name == "--tasks-only" ? TWorksheetPart::Tasks : TWorksheetPart::Answers;
        // Repeating the same flag passes; only the opposite one is refused, whichever came first.
        if (x.Part != TWorksheetPart::Both && x.Part != part)
            throw TUsageError{"--tasks-only и --answers-only не сочетаются: без них лист полный"};
        x.Part = part;
        x.Given.push_back(name);
        return true;
    }
    if (name != "--exercises" && name != "--level" && name != "--seed")
        return false;
    // Taken once, before the three tests below; each test parses only when its own name matches.
    const std::string text = value();
    if (name == "--exercises" && !ParseWhole(text, 1, MaxExercises, x.Count))
        throw TUsageError{"--exercises: нужно целое от 1 до " + std::to_string(MaxExercises) + ": «" + Elided(text) + "»"};
    // The range comes from the constants, but the message names the levels 1, 2 and 3 in words.
    if (name == "--level" && !ParseWhole(text, MinExerciseLevel, MaxExerciseLevel, x.Level))
        throw TUsageError{"--level: нужен уровень 1, 2 или 3: «" + text + "»"};
    // The zero is typed because ParseWhole deduces one T from both bounds and the seed; a plain 0
    // would deduce int and not compile.
    if (name == "--seed" && !ParseWhole(text, std::uint64_t{0}, UINT64_MAX, x.Seed))
        throw TUsageError{"--seed: нужно целое от 0 до " + std::to_string(UINT64_MAX) + ": «" + Elided(text) + "»"};
    x.Given.push_back(name);
    return true;
}

} // namespace

void CheckExerciseOptions(const TOptions &options)
{
    const TExerciseOptions &x = options.Exercises;
    if (x.Given.empty())
        return;
    // ParseWhole lets through no count below 1, so zero here means --exercises was not given. With
    // only "--seed 7", the message names --seed, the first entry of Given.
    if (x.Count == 0)
        throw TUsageError{x.Given.front() + " без --exercises ничего не задаёт"};
    if (!options.Expressions.empty())
        throw TUsageError{"--exercises не сочетается с выражениями: выражения листа составляются сами"};
    if (!options.Sets.empty())
        throw TUsageError{"--exercises не сочетается с --set: значения даёт сам лист"};
    if (options.Brief && x.Part != TWorksheetPart::Both)
        throw TUsageError{"--brief не сочетается с --tasks-only и --answers-only: его строки — ответы"};
    if (options.Compact)
        throw TUsageError{"--exercises не сочетается с --compact: --compact — для разбора выражений"};
}

void CheckReportOptions(const TOptions &options)
{
    if (options.Compact && options.Brief)
        throw TUsageError{"--compact не сочетается с --brief"};
    if (options.Compact && options.Format == TReportFormat::Json)
        throw TUsageError{"--compact не сочетается с --format json"};
}

TOptions ParseArguments(const std::vector<std::string> &args)
{
    TOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // An empty argument counts as an expression, and testing for it first keeps arg[0] valid.
        // Expressions and options may be mixed until "--"; after it even a second "--" is an
        // expression.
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
        // Cut at the first "=", so "--set=a=1=2" gives "--set" and "a=1=2", which ParseSet then
        // splits into "a=1" and 2.
        const std::string name = arg.substr(0, eq);
        // Optional, to tell "--format=" with an empty value from "--format", whose value is the
        // next argument.
        std::optional<std::string> inlineValue;
        if (eq != std::string::npos)
            inlineValue = arg.substr(eq + 1);
        // Advances the loop's own index when it takes the next argument, so it may be called only
        // once for an option. That argument is taken even if it begins with "-".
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
            // The size before insertion is the next free index; TTrace uses Order to index Held,
            // which has one entry for each name.
            const std::size_t order = options.Sets.size();
            const auto [set, added] =
                options.Sets.try_emplace(std::move(given.Name), TSet{given.Value, order, std::string()});
            // For a repeated name try_emplace changes nothing, so the last value is written here
            // while the first Order stays: a=1, b=2, a=3 gives a the order 0 and the value 3. Lost
            // is replaced too, lest it speak of a value no longer used.
            set->second.Value = given.Value;
            set->second.Lost = std::move(given.Lost);
        } else if (name == "--format") {
            const std::string format = value();
            if (!ParseReportFormat(format, options.Format))
                throw TUsageError{"неизвестный формат «" + Elided(format) + "» (text, markdown, html, csv, json)"};
        } else if (name == "--tasks-only" || name == "--answers-only") {
            // Checked here because ParseExerciseOption cannot see an inline value. These names
            // must be caught before the general branch below, which would accept "--tasks-only=x".
            noValue();
            ParseExerciseOption(name, [] { return std::string(); }, options.Exercises);
        } else if (ParseExerciseOption(name, value, options.Exercises)) {
        } else if (name == "--compact") {
            noValue();
            options.Compact = true;
        } else if (name == "--brief") {
            noValue();
            options.Brief = true;
        } else if (name == "--keep-table") {
            noValue();
            options.KeepTable = true;
        } else if (name == "--help") {
            noValue();
            options.Help = true;
            // Returns at once, so later arguments are not even read: "--help --bogus" succeeds,
            // while "--bogus --help" is refused at the first.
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

} // namespace tracing
