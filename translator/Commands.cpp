/*
 * Runs one translator through its cycle: build an expression, give operands values, evaluate, then
 * report errors, warnings and the recorded steps. A build keeps the operand table, so operands and
 * their values carry over to the next expression until a reset. GivenValues runs parallel to that
 * table by index and must change along with it. EvaluatedSinceBuild tells whether the evaluation
 * state belongs to the current expression, so warnings and reports consult it first. The recorded
 * rows come from Recorder while it is the translator's observer.
 */
#include "Commands.h"

#include "Elide.h"
#include "Messages.h"

#include "Bits.h"
#include "Report.h"
#include "SysUtils.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

TCommands::TCommands(TArith &arith, bool record) : Arith(arith), Previous(arith.Observer)
{
    if (record)
        Arith.Observer = &Recorder;
}

TCommands::~TCommands()
{
    // Nested TCommands on one translator end in the reverse order they began.
    if (Arith.Observer == &Recorder)
        Arith.Observer = Previous;
}

TBuildOutcome TCommands::Build(const std::string &expression)
{
    // The operation table must be filled before the split, because SplitTokens cuts words at the
    // bytes that table holds; with an empty table "a+b" would stay one token.
    Arith.SetExpression(expression);
    EvaluatedSinceBuild = false;
    Arith.FillOpTable();
    Arith.SplitTokens();
    Arith.BuildPoliz();
    // The advice is joined only when the reason is exactly the operand refusal; a refusal for too
    // many tokens keeps its plain text.
    if (!TableFullAdvice.empty() && Arith.Error == Messages::TooManyOperands)
        Arith.Error = std::string(Messages::TooManyOperands) + ' ' + TableFullAdvice;

    // The operands kept from before keep their mark; those added have none.
    GivenValues.resize(static_cast<std::size_t>(Arith.OperandTable.Count), false);
    // Error decides success, not the token count: a refused analysis builds zero tokens, yet its
    // reason survives the build.
    return {Arith.Error.empty(), TVariables(&Arith)};
}

namespace {

TValueOutcome Target(const TArith &arith, std::string_view name, int &index)
{
    // IsNumber accepts only plain decimals from 0 to 9999, so "42" is a literal with a fixed
    // value, while "042" can be given one.
    index = arith.OperandTable.IndexOf(name);
    if (index < 0)
        return TValueOutcome::NotInTable;
    if (arith.IsNumber(arith.OperandTable.Items[index].Name))
        return TValueOutcome::Literal;
    return TValueOutcome::Given;
}

} // namespace

TValueOutcome TCommands::SetValue(std::string_view name, float value)
{
    int index = -1;
    const TValueOutcome outcome = Target(Arith, name, index);
    if (outcome == TValueOutcome::Given) {
        Arith.OperandTable.Items[index].SetValue(value);
        // Operands can also enter the table outside Build, which leaves the marks shorter than the
        // table.
        if (index >= static_cast<int>(GivenValues.size()))
            GivenValues.resize(static_cast<std::size_t>(index) + 1, false);
        GivenValues[static_cast<std::size_t>(index)] = true;
    }
    return outcome;
}

TValueOutcome TCommands::SetValueText(std::string_view name, const std::string &text)
{
    int index = -1;
    const TValueOutcome outcome = Target(Arith, name, index);
    // The text is parsed only once the name is known to accept a value.
    return outcome == TValueOutcome::Given ? SetValue(name, static_cast<float>(StrToFloat(text))) : outcome;
}

void TCommands::Reset()
{
    // Marks go with the entries: a leftover one would attach to whichever operand next takes that
    // index.
    Arith.OperandTable.Clear();
    GivenValues.clear();
}

bool TCommands::NeverGiven(std::string_view name) const
{
    const int index = Arith.OperandTable.IndexOf(name);
    // BuildPoliz stores -1 for a name that is not a number, so the mark is needed to tell that
    // from a -1 given on purpose.
    return index >= 0 && !Given(index) && !Arith.IsNumber(name) && Arith.OperandTable.Items[index].Value == -1.0f;
}

bool TCommands::Evaluate()
{
    EvaluatedSinceBuild = EvaluatedOnce = true;
    Arith.Evaluate();
    if (Arith.Observer == &Recorder)
        for (TEvaluationRow &row : Recorder.Evaluation)
            if (!row.IsOperation && !row.IsError && NeverGiven(row.EntryText))
                row.Note = NeverGivenNote;
    return Arith.Error.empty();
}

int TCommands::FaultToken() const
{
    for (const TTranslationRow &row : Recorder.Translation)
        if (!row.Fault.empty())
            return row.Token;
    return -1;
}

int TCommands::ErrorToken() const
{
    if (Arith.Error.empty())
        return -1;
    int token = FaultToken();
    // The failed entry leads back to its token: for "a/b" with b at 0 the POLIZ is a b /,
    // ErrorEntry is 2 and the token is 1. Failures without an entry, such as a surplus operand,
    // keep the translation's fault.
    if (Arith.ErrorEntry >= 0 && Arith.ErrorEntry < Arith.PolizCount)
        token = Arith.PolizToken[static_cast<std::size_t>(Arith.ErrorEntry)];
    return token >= 0 && token < Arith.TokenCount ? token : -1;
}

std::string TWarning::Text() const
{
    std::string out(Note->Before);
    out += TNamedNote::Open;
    out += Elided(Name.View());
    out += TNamedNote::Close;
    out += Note->After;
    return out;
}

std::vector<TWarning> TCommands::Warnings() const
{
    // Each name once, however often the expression uses it.
    std::vector<TWarning> warnings;
    auto add = [&warnings](const TNamedNote &note, const AnsiString &name) {
        // Names are compared without regard to the note, so the first warning about a name wins.
        if (std::none_of(warnings.begin(), warnings.end(), [&](const TWarning &w) { return w.Name == name; }))
            warnings.push_back({&note, name});
    };
    for (int i = 0; i < Arith.TokenCount; ++i)
        if (LooksLikeNumber(Arith, Arith.Tokens[i]))
            add(NotANumberWarning, Arith.Tokens[i]);
    if (!EvaluatedSinceBuild)
        return warnings;
    // As the POLIZ reads them, up to where a failed evaluation stopped; a
    // number-like name was said of already, with its -1.
    const int read = Arith.Error.empty() || Arith.ErrorEntry < 0 ? Arith.PolizCount : Arith.ErrorEntry;
    // If "a/b+c" fails at the division, entry 2 of a b / c +, only a and b were read and c gets no
    // warning.
    for (int i = 0; i < read; ++i)
        if (NeverGiven(Arith.Poliz[i]))
            add(NeverGivenWarning, Arith.Poliz[i]);
    return warnings;
}

namespace {

// What became of the operands an evaluation read: its operand rows hold each
// name and the value pushed.
TOperandsSince SinceRead(const TArith &arith, const std::vector<TEvaluationRow> &evaluation)
{
    TOperandsSince since = TOperandsSince::Same;
    for (const TEvaluationRow &row : evaluation) {
        const std::optional<float> read = row.Pushed();
        if (row.IsOperation || !read)
            continue;
        const int index = arith.OperandTable.IndexOf(row.EntryText);
        if (index < 0)
            return TOperandsSince::Removed;
        // Comparing bits tells 0 from -0 and lets a NaN match itself. The loop goes on after a
        // change because a removed operand found later outranks it.
        if (BitsOf(arith.OperandTable.Items[index].Value) != BitsOf(*read))
            since = TOperandsSince::Changed;
    }
    return since;
}

} // namespace

TOperandsSince TCommands::OperandsSince() const
{
    return EvaluatedSinceBuild ? SinceRead(Arith, Recorder.Evaluation) : TOperandsSince::Same;
}

TReportEntry TCommands::Report() const { return Entry(Recorder.Translation, Recorder.Evaluation); }

TReportEntry TCommands::TakeReport()
{
    // The entry is made while the translator still holds its texts and counts, which the lines
    // below wipe.
    TReportEntry entry = Entry(std::move(Recorder.Translation), std::move(Recorder.Evaluation));
    Recorder.Translation.clear();
    Recorder.Evaluation.clear();
    // The entry shares the long texts: letting go of the translator's leaves
    // the entry their only holder.
    Arith.Expression = AnsiString();
    // The fills are bounded by the counts, so these are zeroed only afterwards.
    std::fill_n(Arith.Tokens.begin(), Arith.TokenCount, AnsiString());
    std::fill_n(Arith.Poliz.begin(), Arith.PolizCount, AnsiString());
    Arith.TokenCount = 0;
    Arith.PolizCount = 0;
    return entry;
}

TReportEntry TCommands::Entry(std::vector<TTranslationRow> translation, std::vector<TEvaluationRow> evaluation) const
{
    TReportEntry entry = MakeReportEntry(Arith, EvaluatedSinceBuild, std::move(translation), std::move(evaluation));
    if (EvaluatedSinceBuild && Arith.Observer == &Recorder) {
        // The rows were moved into the entry, so they are read from there and not from the
        // parameter.
        entry.OperandsSince = SinceRead(Arith, entry.Evaluation);
        // The steps show the values the evaluation read: so does the table beside them.
        if (entry.OperandsSince != TOperandsSince::Same)
            entry.Operands = Recorder.Operands;
    }
    return entry;
}
