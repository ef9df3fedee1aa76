// One expression at a time through the window's commands: its report or
// brief line, its warnings, and the --set names it holds.

#include "TraceParts.h"

#include "Elide.h"
#include "Messages.h"
#include "Operations.h"
#include "StepTexts.h"
#include "SysUtils.h"

#include <ostream>
#include <utility>

namespace tracing {

namespace {

// The window's refusal of a full table names its button; here the way out is
// another. The reason itself is the translator's, word for word.
constexpr std::string_view TableFull =
    "Слишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных.";
static_assert(Messages::TooManyOperands.starts_with(TableFull));
const std::string TableFullHere = std::string(TableFull) + " Разбейте выражение на части.";
const std::string TableFullKept =
    std::string(TableFull) + " Разбейте выражение на части или запустите без --keep-table.";

} // namespace

TTrace::TTrace(const TOptions &options, std::ostream &out, std::ostream &err, std::size_t maxExpression, bool part)
    : Options(options), Out(out), Err(err), MaxExpression(maxExpression), Commands(Arith, !options.Brief),
      Held(options.Sets.size(), false)
{
    const TReportLayout layout = options.Compact ? TReportLayout::Compact : TReportLayout::Full;
    if (!Options.Brief && part)
        Writer.emplace(out, options.Format, TReportWriter::TPart{}, layout);
    else if (!Options.Brief)
        Writer.emplace(out, options.Format, layout);
    Arith.FillOpTable();
}

bool TTrace::Run(std::string expression)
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
        for (int i = 0; i < Arith.PolizCount; ++i) { // each entry on its own, lest broken halves join
            if (i)
                Brief.Blank();
            Brief.Field(Arith.Poliz[i]);
        }
        Brief.Tab();
        Brief.Field(evaluated ? FloatToStr(Arith.Result) : Arith.Error);
        Brief.End();
    } else {
        Writer->Add(Commands.TakeReport());
    }
    return evaluated;
}

void TTrace::ContinueFrom(const TTrace &other)
{
    Count = other.Count;
    Held = other.Held;
    if (Writer)
        Writer->ContinueAt(static_cast<int>(Count));
}

void TTrace::Skip(std::size_t expressions)
{
    Count += expressions;
    if (Writer)
        Writer->Skip(static_cast<int>(expressions));
}

void TTrace::TakeHeld(const TTrace &other)
{
    for (std::size_t i = 0; i < Held.size(); ++i)
        Held[i] = Held[i] || other.Held[i];
}

bool TTrace::AllSetsHeld()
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

const TSet *TTrace::Hold(std::string_view name)
{
    const auto set = Options.Sets.find(name);
    if (set == Options.Sets.end())
        return nullptr;
    Held[set->second.Order] = true;
    return &set->second;
}

void TTrace::HoldNames(std::string_view text)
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

} // namespace tracing
