/*
 * Carries out a page's commands on one session and packs the results into JSON or plain text.
 * Build, SetValueText, Evaluate and Reset go through Commands, which works on Arith; the Step
 * methods work on View, which keeps its tab, selection and practice between calls. The two sides
 * meet in StepEntry, which hands the commands' current report to View, so it has to run after a
 * main command before StepView can show the change. The static methods need no session. JSON
 * answers are built with TJson, whose single comma flag serves any depth of nesting.
 */
#include "Session.h"

#include "ErrorSelection.h"
#include "Exception.h"
#include "Exercise.h"
#include "MainNotes.h"
#include "Messages.h"
#include "ExpressionForest.h"
#include "Report.h"
#include "ReportEscape.h"
#include "ReportWriters.h"
#include "Spoken.h"
#include "StackChange.h"
#include "SysUtils.h"
#include "Version.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// The JSON writers: strings through the reports' own escape, so that any
// name (quotes, «», <>&, broken bytes) comes out as valid JSON text.
class TJson {
public:
    TJson() { Out.reserve(256); } // most answers are shorter: one allocation

    // The bracket is itself an item of whatever encloses it, so Separate comes first; setting
    // First afterwards spares the first inner item its comma. Open('[').Int(1).Int(2).Close(']')
    // gives [1,2].
    TJson &Open(char bracket)
    {
        Separate();
        Out += bracket;
        First = true;
        return *this;
    }
    // Writes no comma before the bracket. Clearing First marks the closed object or array as a
    // finished value of its parent, which is why one flag does instead of a stack. The caller must
    // pass the bracket that matches the Open.
    TJson &Close(char bracket)
    {
        Out += bracket;
        First = false;
        return *this;
    }
    // A key is the session's own ASCII name: written as it stands.
    TJson &Key(std::string_view key)
    {
        // The comma before a pair is written here; the flag is then set again below, or the value
        // would get a comma of its own after the colon.
        Separate();
        Out += '"';
        Out += key;
        Out += "\":";
        First = true; // the value follows without a comma
        return *this;
    }
    TJson &String(std::string_view text)
    {
        Separate();
        report::WriteJsonString(Out, text);
        return *this;
    }
    TJson &Number(float value)
    {
        Separate();
        report::WriteJsonNumber(Out, value);
        return *this;
    }
    TJson &Int(long long value)
    {
        Separate();
        Out += std::to_string(value);
        return *this;
    }
    TJson &Bool(bool value)
    {
        Separate();
        Out += value ? "true" : "false";
        return *this;
    }
    TJson &Null()
    {
        Separate();
        Out += "null";
        return *this;
    }
    // The type of the value picks the Value overload at compile time. There is none for float, and
    // a float would be ambiguous between bool and int, so floats are written with Key and then
    // Number.
    template <typename T>
    TJson &Field(std::string_view key, const T &value)
    {
        Key(key);
        return Value(value);
    }
    TJson &Value(std::string_view text) { return String(text); }
    TJson &Value(const std::string &text) { return String(text); }
    // Needed for literals: without this overload a pointer would convert to bool in preference to
    // string_view, and the text would come out as true.
    TJson &Value(const char *text) { return String(text); }
    TJson &Value(bool value) { return Bool(value); }
    TJson &Value(int value) { return Int(value); }
    // An empty list gives [], so the reader gets an array in either case.
    template <typename Items>
    TJson &Strings(const Items &items)
    {
        Open('[');
        for (const auto &item : items)
            String(item);
        return Close(']');
    }
    // Moves the text out, so this must be the last call on the writer.
    std::string Take() { return std::move(Out); }

private:
    // Called before each item. It also clears First, so the item about to be written counts as
    // done and the next one gets a comma.
    void Separate()
    {
        if (!First)
            Out += ',';
        First = false;
    }
    std::string Out;
    // True when the next item needs no comma: at the very start, after an opening bracket and
    // after a key.
    bool First = true;
};

// Matches the name exactly, case included. On false the phase is left unset, and callers that
// declare it without a value must not read it.
bool PhaseOf(std::string_view name, TPracticePhase &phase)
{
    if (name == "translation")
        phase = TPracticePhase::Translation;
    else if (name == "evaluation")
        phase = TPracticePhase::Evaluation;
    else
        return false;
    return true;
}

// What an answer says of a name it does not know: "phase" or "tab".
std::string Unknown(std::string_view what, std::string_view name)
{
    TJson json;
    // The name comes from the caller, so it goes through the escape like other text. An unknown
    // phase "x" gives {"error":"unknown phase: x"}.
    json.Open('{').Field("error", "unknown " + std::string(what) + ": " + std::string(name)).Close('}');
    return json.Take();
}

std::string UnknownPhase(std::string_view phase) { return Unknown("phase", phase); }

// The text for an empty stack is sent even when there are items, so the answer has the same fields
// in both cases.
void StackViewJson(TJson &json, const TStackChange &change)
{
    json.Open('{');
    json.Key("items").Strings(change.Items);
    json.Field("pushed", change.Pushed);
    json.Key("gone").Strings(change.Gone);
    json.Field("goneTo", change.GoneTo).Field("empty", TStepView::EmptyStack);
    json.Field("words", TStepView::StackWords(change)).Close('}');
}

// A JavaScript number holds a whole seed exactly up to 2^53.
std::uint64_t WholeSeed(double seed)
{
    // The range is tested before the cast because converting a double that does not fit is
    // undefined behaviour. The bound is 2^64, the first value too large for the type. NaN,
    // infinities, negatives and larger numbers give 0; a fraction is cut off, so 7.9 gives 7.
    return std::isfinite(seed) && seed >= 0 && seed < 18446744073709551616.0 ? static_cast<std::uint64_t>(seed) : 0;
}

void ExerciseValuesJson(TJson &json, const std::vector<TExerciseValue> &values)
{
    json.Open('[');
    for (const TExerciseValue &value : values)
        json.Open('{').Field("name", value.Name).Field("value", value.Value).Close('}');
    json.Close(']');
}

// Works as PhaseOf does, with "tree" as a third name: the tree is a tab but not a practice phase.
bool TabOf(std::string_view name, TStepTab &tab)
{
    if (name == "translation")
        tab = TStepTab::Translation;
    else if (name == "evaluation")
        tab = TStepTab::Evaluation;
    else if (name == "tree")
        tab = TStepTab::Tree;
    else
        return false;
    return true;
}

std::string UnknownTab(std::string_view tab) { return Unknown("tab", tab); }

const char *ToneName(TStepTone tone)
{
    switch (tone) {
    case TStepTone::Right: return "right";
    case TStepTone::Wrong: return "wrong";
    case TStepTone::Plain: return "plain";
    }
    // Reached only by a value outside the three cases; it keeps the function from ending without a
    // result.
    return "plain";
}

// StepChoose, StepType and StepReveal share this form, so the page can treat the three answers
// alike.
std::string FeedbackJson(const TStepFeedback &feedback)
{
    TJson json;
    json.Open('{').Field("text", feedback.Text).Field("tone", ToneName(feedback.Tone));
    json.Field("row", feedback.Row).Field("hint", feedback.Hint).Field("toEvaluation", feedback.ToEvaluation);
    json.Close('}');
    return json.Take();
}

// A line's pieces; an expression piece's offset as a UTF-16 position in it.
void LineJson(TJson &json, const TStepLine &line, const std::string &expression)
{
    json.Open('{').Key("pieces").Open('[');
    for (const TLinePiece &piece : line.Pieces) {
        json.Open('{').Field("text", piece.Text);
        // A negative offset means the piece has no place in the expression and goes out as -1.
        // Others are converted because JavaScript counts UTF-16 units, not bytes: after one
        // two-byte Cyrillic letter, offset 2 becomes 1.
        json.Field("start", piece.Offset < 0 ? -1 : utf8::Utf16Position(expression, piece.Offset));
        json.Field("marked", piece.Marked).Field("dimmed", piece.Dimmed).Close('}');
    }
    json.Close(']').Field("separator", line.Separator).Field("empty", line.Empty).Close('}');
}

void TreeJson(TJson &json, const TStepTree &tree)
{
    json.Open('{').Field("shown", tree.Shown).Key("nodes").Open('[');
    // Goes by index, not by element, because Values is paired with Nodes by position.
    for (std::size_t i = 0; i < tree.Forest.Nodes.size(); ++i) {
        const TTreeNode &node = tree.Forest.Nodes[i];
        json.Open('{').Field("text", node.Text).Field("entry", node.Entry);
        // Values may be shorter than Nodes: with three nodes and two values, the third node gets
        // an empty string instead of a read past the end.
        json.Field("value", i < tree.Values.size() ? tree.Values[i] : std::string());
        json.Field("left", node.Left).Field("right", node.Right);
        json.Field("missing", node.Missing).Field("stray", node.Stray).Close('}');
    }
    json.Close(']').Key("roots").Open('[');
    for (const int root : tree.Forest.Roots)
        json.Int(root);
    json.Close(']').Field("marked", tree.MarkedEntry).Field("failed", tree.Failed);
    json.Field("empty", tree.EmptyText).Field("caption", tree.Caption).Field("words", tree.Words).Close('}');
}

// Reads the view without changing it, so the rows the page asks for must be passed to Select
// beforehand, as StepView does.
void RowsJson(TJson &json, const TStepView &view, TPracticePhase phase)
{
    const int rows = view.Rows(phase);
    const int shown = view.ShownRow(phase);
    json.Open('{').Field("count", rows).Field("visible", view.VisibleRows(phase));
    json.Field("shown", shown).Field("selected", view.Selection(phase)).Close('}');
}

// The rows of the page's grid, a line each: its text boxes hold no line break.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Each pass takes the text up to a line break and restarts just after it. "a\nb" gives "a" and
    // "b"; "a\n" gives "a" and an empty line.
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    // The rest after the last break is added even when empty, so the result has at least one line,
    // also for an empty text.
    lines.push_back(text.substr(at));
    return lines;
}

} // namespace

// The operation table is filled here, before any command can reach Arith.
TWebSession::TWebSession() : Commands(Arith)
{
    Arith.FillOpTable();
    // The page has the window's button.
    Commands.TableFullAdvice = "Нажмите «Обнулить Таблицу».";
}

// A failed build leaves tokensText and poliz empty and the variables an empty array; the fields
// stay the same, and the page tells the cases apart by "built" and "error".
std::string TWebSession::Build(const std::string &expression)
{
    const TBuildOutcome built = Commands.Build(expression);
    std::string tokens;
    std::string poliz;
    if (built.Built) {
        // As the window's Edit2 and Edit3 show them.
        const TReportEntry lines = MakeReportEntry(Arith, false);
        tokens = FramedTokens(lines);
        poliz = PolizText(lines);
    }
    TJson json;
    json.Open('{').Field("built", built.Built).Field("error", Arith.Error);
    json.Field("tokensText", tokens).Field("poliz", poliz);
    // The empty TVariables stands in after a failure, so names from the failed build are not
    // reported.
    json.Key("variables").Strings((built.Built ? built.Variables : TVariables()).Names());
    json.Close('}');
    return json.Take();
}

// Answers in plain text, not JSON: "given", "unknown", "literal", or "invalid: " followed by the
// exception's message.
std::string TWebSession::SetValueText(const std::string &name, const std::string &text)
{
    try {
        switch (Commands.SetValueText(name, text)) {
        case TValueOutcome::Given: return "given";
        case TValueOutcome::NotInTable: return "unknown";
        case TValueOutcome::Literal: return "literal";
        }
    } catch (const Exception &e) {
        // The exception is turned into an answer here, so that a bad value does not throw through
        // the exported C function.
        return "invalid: " + e.Message;
    }
    return "unknown";
}

void TWebSession::Reset() { Commands.Reset(); }

std::string TWebSession::Evaluate()
{
    const bool ok = Commands.Evaluate();
    // Where the window selects the fault in Edit1.
    int start = -1;
    int length = -1;
    // On success ErrorSelection is not called at all. When it finds nothing to select, both
    // numbers are set back to -1, whatever it may have written to them, so the page sees either a
    // full selection or -1 and -1.
    if (ok || !ErrorSelection(Arith, Commands.ErrorToken(), start, length))
        start = length = -1;
    TJson json;
    json.Open('{').Field("ok", ok).Key("value");
    // After a failure the value is null, so that Arith.Result cannot be taken for an answer;
    // valueText is then empty too.
    if (ok)
        json.Number(Arith.Result);
    else
        json.Null();
    json.Field("valueText", ok ? FloatToStr(Arith.Result) : std::string());
    json.Field("error", Arith.Error).Field("faultStart", start).Field("faultLength", length).Close('}');
    return json.Take();
}

// An unknown format gives an empty text, not the JSON error that the step methods return for an
// unknown tab or phase.
std::string TWebSession::Report(const std::string &format) const
{
    TReportFormat parsed;
    if (!ParseReportFormat(format, parsed))
        return {};
    // The :: is needed: inside the class, the bare name would find this method and not the free
    // function.
    return ::Report(parsed, Commands.Report());
}

std::string TWebSession::MainNote(const std::string &names, const std::string &values) const
{
    const std::vector<std::string> n = Lines(names), v = Lines(values);
    std::vector<TTypedValue> grid;
    // Pairs the two columns row by row; the longer one sets the count and the shorter is filled
    // with empty texts. Names "a\nb" with values "1" give the rows (a, 1) and (b, empty).
    for (std::size_t i = 0; i < n.size() || i < v.size(); ++i)
        grid.push_back({i < n.size() ? n[i] : std::string(), i < v.size() ? v[i] : std::string()});
    return ::MainNote(Commands, grid);
}

std::string TWebSession::Operands() const
{
    TJson json;
    json.Open('[');
    // Count, not the size of Items, says how many entries are in use.
    for (int i = 0; i < Arith.OperandTable.Count; ++i) {
        const auto &item = Arith.OperandTable.Items[i];
        json.Open('{').Field("name", item.Name.View()).Key("value").Number(item.Value);
        json.Field("valueText", FloatToStr(item.Value)).Close('}');
    }
    json.Close(']');
    return json.Take();
}

std::string TWebSession::Exercise(int level, double seed)
{
    const TExercise exercise = MakeExercise(level, WholeSeed(seed));
    TJson json;
    // The level sent back is the exercise's own, not the argument.
    json.Open('{').Field("level", exercise.Level).Field("expression", exercise.Expression).Key("values");
    ExerciseValuesJson(json, exercise.Values);
    json.Key("unset").Strings(exercise.Unset).Field("stray", exercise.Stray).Close('}');
    return json.Take();
}

std::string TWebSession::Version() { return ARITH_VERSION; }

std::string TWebSession::ElidedQuotes(const std::string &text) { return Messages::ElidedQuotes(text); }

// Build, Evaluate and Reset do not touch View themselves; until this is called, it goes on showing
// the entry it had.
void TWebSession::StepEntry()
{
    // An exercise is the step view's own: the main window's commands leave it.
    if (View.FollowsMain())
        View.SetEntry(Commands.Report());
}

std::string TWebSession::StepTable(const std::string &phase) const
{
    TPracticePhase which;
    if (!PhaseOf(phase, which))
        return UnknownPhase(phase);
    const std::vector<TStepColumn> columns = TStepView::Columns(which);
    TJson json;
    json.Open('{').Key("columns").Open('[');
    for (const TStepColumn &column : columns)
        json.Open('{')
            .Field("heading", column.Heading)
            .Field("tip", column.Tip)
            .Field("fit", column.Fit == TColumnFit::Spare    ? "spare"
                          : column.Fit == TColumnFit::Remark ? "remark"
                                                             : "content")
            .Close('}');
    json.Close(']');
    json.Field("opening", View.OpeningRow(which));
    // Sent for the evaluation table alone: the index of its Bits column, so the page need not
    // hard-code the position.
    if (which == TPracticePhase::Evaluation)
        json.Field("bits", static_cast<int>(TEvaluationColumn::Bits));
    json.Key("rows").Open('[');
    const int count = static_cast<int>(columns.size());
    for (int row = 0; row < View.Rows(which); ++row) {
        json.Open('{').Key("cells").Open('[');
        for (int column = 0; column < count; ++column)
            json.String(View.Cell(which, row, column));
        // Tips are written in a second array of the same length, so a cell and its tip share an
        // index.
        json.Close(']').Key("tips").Open('[');
        for (int column = 0; column < count; ++column)
            json.String(View.CellTip(which, row, column));
        json.Close(']');
        if (which == TPracticePhase::Evaluation) {
            // Relies on View.Rows for this phase not exceeding the size of Evaluation, since the
            // index is not checked here.
            const TEvaluationRow &step = View.Entry().Evaluation[static_cast<std::size_t>(row)];
            json.Field("error", step.IsError).Field("rounded", step.Rounded());
        }
        json.Close('}');
    }
    json.Close(']').Close('}');
    return json.Take();
}

// Applies the page's tab, mode and selected rows, then describes the whole step view in one
// answer. An unknown tab returns before anything in View is changed.
std::string TWebSession::StepView(const std::string &tab, bool practising, int translationRow, int evaluationRow)
{
    TStepTab which;
    if (!TabOf(tab, which))
        return UnknownTab(tab);
    // These four calls must come before the reads below, which take no tab or row and report what
    // View holds by then.
    View.SetTab(which);
    View.SetPractising(practising);
    View.Select(TPracticePhase::Translation, translationRow);
    View.Select(TPracticePhase::Evaluation, evaluationRow);
    // Both LineJson calls below measure their offsets in this text, the one for the poliz line
    // included.
    const std::string expression = View.Entry().Expression.str();

    TJson json;
    json.Open('{');
    const TStepStatus status = View.Status();
    json.Key("status").Open('{').Field("translation", status.Translation).Field("evaluation", status.Evaluation);
    json.Field("failed", status.Failed).Field("tree", status.Tree).Close('}');
    const TStepBar bar = View.Bar();
    json.Key("bar").Open('{').Field("label", bar.Label).Field("previous", bar.Previous).Field("next", bar.Next);
    json.Field("play", bar.Play).Field("atEnd", View.AtEnd()).Close('}');
    json.Key("rows").Open('{').Key("translation");
    RowsJson(json, View, TPracticePhase::Translation);
    json.Key("evaluation");
    RowsJson(json, View, TPracticePhase::Evaluation);
    json.Close('}');
    const TStepMarks marks = View.Marks();
    json.Key("marks").Open('{').Field("token", marks.Token).Field("entry", marks.Entry);
    json.Field("reached", marks.Reached).Close('}');
    json.Key("expression");
    LineJson(json, View.ExpressionLine(), expression);
    json.Key("poliz");
    LineJson(json, View.PolizLine(), expression);
    json.Field("rule", View.RuleLine());
    json.Field("spoken", Spoken::Step(View)); // what the live region says of the step
    json.Key("operationStack");
    StackViewJson(json, View.Stack(TPracticePhase::Translation));
    json.Key("valueStack");
    StackViewJson(json, View.Stack(TPracticePhase::Evaluation));
    json.Key("tree");
    TreeJson(json, View.WholeTree());
    json.Key("growingTree");
    TreeJson(json, View.GrowingTree());
    const TStepPractice panel = View.PracticePanel();
    json.Key("practice").Open('{').Field("question", panel.Question).Key("choices").Open('[');
    // The key is a single char and is made a string first; passed as it is, it would be promoted
    // to int and written as its code, 49 for '1'.
    for (const TStepChoice &choice : panel.Choices)
        json.Open('{').Field("label", choice.Label).Field("key", std::string(1, choice.Key)).Close('}');
    json.Close(']').Field("typed", panel.Typed).Field("asking", panel.Asking).Field("score", panel.Score);
    json.Field("operands", panel.Operands).Field("tally", panel.Tally).Field("toMain", panel.ToMain).Close('}');
    json.Field("hiding", View.Hiding()).Field("checking", View.CheckPending());
    json.Close('}');
    return json.Take();
}

// Returns nothing, so an unknown phase is silently ignored and View stays as it was.
void TWebSession::StepPracticeStart(const std::string &phase)
{
    TPracticePhase which;
    if (PhaseOf(phase, which))
        View.StartPractice(which);
}

// An unknown phase stops nothing and gives 0.
int TWebSession::StepPracticeStop(const std::string &phase)
{
    TPracticePhase which;
    return PhaseOf(phase, which) ? View.StopPractice(which) : 0;
}

std::string TWebSession::StepChoose(const std::string &tab, int index)
{
    TStepTab which;
    if (!TabOf(tab, which))
        return UnknownTab(tab);
    // ChooseKey takes no tab and depends on the one set in View, so this comes first. The tab
    // stays set even when the index below is out of range.
    View.SetTab(which);
    // Choices are picked by digit key: index 0 is '1', index 2 is '3', index 8 is '9'. An index
    // beyond that would give a character that is not a digit, so it yields no feedback.
    const std::optional<TStepFeedback> feedback =
        index < 0 || index > 8 ? std::nullopt : View.ChooseKey(static_cast<char>('1' + index));
    // The word null is valid JSON, so the page can parse this answer like the others.
    return feedback ? FeedbackJson(*feedback) : std::string("null");
}

std::string TWebSession::StepType(const std::string &tab, const std::string &text)
{
    TStepTab which;
    if (!TabOf(tab, which))
        return UnknownTab(tab);
    View.SetTab(which);
    return FeedbackJson(View.Type(text));
}

std::string TWebSession::StepReveal(const std::string &tab)
{
    TStepTab which;
    if (!TabOf(tab, which))
        return UnknownTab(tab);
    View.SetTab(which);
    return FeedbackJson(View.Reveal());
}

// Checks a typed text and reports the verdict along with the answer and the step it belongs to.
// StepCheckAnswer sends the last three fields without a verdict, as nothing was typed.
std::string TWebSession::StepCheck(const std::string &typed)
{
    const TStepCheck check = View.Check(typed);
    TJson json;
    json.Open('{').Field("text", check.Text).Field("correct", check.Correct).Field("answer", check.Answer);
    json.Field("pointsAtStep", check.PointsAtStep).Field("step", check.Step).Close('}');
    return json.Take();
}

void TWebSession::StepCheckBegin()
{
    // With an empty Poliz there is nothing to check and no check begins; the page can tell from
    // "checking" in the StepView answer.
    if (!View.Entry().Poliz.empty())
        View.BeginCheck();
}

void TWebSession::StepCheckEnd() { View.EndCheck(); }

std::string TWebSession::StepCheckAnswer()
{
    const TStepCheck check = View.CheckAnswer();
    TJson json;
    json.Open('{').Field("answer", check.Answer).Field("pointsAtStep", check.PointsAtStep);
    json.Field("step", check.Step).Close('}');
    return json.Take();
}

// Goes through this session's View, while StepExercise makes an exercise without a session. Both
// answer in the same form.
std::string TWebSession::StepNewExercise(int level, double seed)
{
    const TStepExercise exercise = View.NewExercise(level, WholeSeed(seed));
    TJson json;
    json.Open('{').Field("expression", exercise.Expression).Key("values");
    ExerciseValuesJson(json, exercise.Values);
    json.Field("note", exercise.Note).Close('}');
    return json.Take();
}

std::string TWebSession::StepHandOver() { return View.HandOver(); }

std::string TWebSession::StepHandOverNote() const { return View.HandOverNote(); }

std::string TWebSession::StepExercise(int level, double seed)
{
    const TStepExercise exercise = TStepView::Exercise(level, WholeSeed(seed));
    TJson json;
    json.Open('{').Field("expression", exercise.Expression).Key("values");
    ExerciseValuesJson(json, exercise.Values);
    json.Field("note", exercise.Note).Close('}');
    return json.Take();
}

std::string TWebSession::StepPlay(bool playing)
{
    const TStepPlay play = TStepView::PlayButton(playing);
    TJson json;
    json.Open('{').Field("name", play.Name).Field("tip", play.Tip).Close('}');
    return json.Take();
}
