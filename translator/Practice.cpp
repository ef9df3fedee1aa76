/*
 * Runs an exercise over the recorded rows of one expression, in one phase at a time. Shown is the
 * index of the open row; the question, the choices, the hints and the check of an answer come from
 * that row and from the stack replayed up to it. A try judged by Choose() or Type() ends in
 * Reveal(), which scores the row and moves on, or in Miss(), which leaves it open and picks the
 * next hint. ShowObvious() passes over rows with one possible outcome, at the start and after each
 * reveal.
 */
#include "Practice.h"

#include "Exception.h"
#include "Messages.h"
#include "Operations.h"
#include "StackReplay.h"
#include "StepTexts.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Folds the recorded actions into the moves a student can name: a pop forced by an incoming
// operation and one forced by «)» are the same move here. Choose() compares on this level.
TPracticeMove MoveOf(TBuildAction action)
{
    switch (action) {
    case TBuildAction::Operand:
    case TBuildAction::StrayBracket: return TPracticeMove::ToPoliz;
    case TBuildAction::OpenBracket:
    case TBuildAction::PushOperation: return TPracticeMove::ToStack;
    case TBuildAction::PopOperation:
    case TBuildAction::PopToBracket: return TPracticeMove::PopToPoliz;
    case TBuildAction::DropBracket: return TPracticeMove::DropBracket;
    case TBuildAction::Drain: return TPracticeMove::Drain;
    }
    return TPracticeMove::ToPoliz;
}

// « (приоритет 2)» after an operation's sign, nothing after any other entry.
std::string PriorityNote(std::string_view entry)
{
    const TOperation *const op = OperationOf(entry);
    return op ? " (приоритет " + std::to_string(op->Priority) + ")" : std::string();
}

// «+» и «-» (1), «*» и «/» (2), «^» (3), read from the one table of operations.
std::string PriorityList()
{
    std::string out;
    for (std::size_t i = 0; i < std::size(Operations); ++i) {
        const TOperation &op = Operations[i];
        // The end of the table is tested first, so Operations[i + 1] is read only where it exists.
        // Signs of equal priority must stand side by side: «+» sees another 1 after it and takes «
        // и », «-» sees a 2 and closes its level with (1).
        const bool lastOfLevel = i + 1 == std::size(Operations) || Operations[i + 1].Priority != op.Priority;
        out += Messages::Quoted(std::string(1, op.Sign));
        if (lastOfLevel)
            out += " (" + std::to_string(op.Priority) + ")" + (i + 1 == std::size(Operations) ? "" : ", ");
        else
            out += " и ";
    }
    return out;
}

std::string Trimmed(std::string_view text)
{
    constexpr std::string_view Blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(Blanks) + 1 - first));
}

// The word in any case, letter by letter: «Ошибка» and «ОШИБКА» too.
bool IsErrorWord(std::string_view text)
{
    constexpr std::string_view Lower = "ошибка", Upper = "ОШИБКА"; // two bytes a letter in UTF-8
    if (text.size() != Lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::string_view letter = text.substr(i, 2);
        if (letter != Lower.substr(i, 2) && letter != Upper.substr(i, 2))
            return false;
    }
    return true;
}

// The significant digits of a text StrToFloat accepted: from the first
// nonzero one up to the exponent, the zeros at the end too.
std::size_t SignificantDigits(std::string_view text)
{
    const std::string_view mantissa = text.substr(0, text.find_first_of("eE"));
    // Leading zeros only place the point: 0,3333 and 0,03333 both have 4 digits. A text with no
    // nonzero digit, such as 0,000, has none.
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return 0;
    const std::string_view significant = mantissa.substr(first);
    return static_cast<std::size_t>(
        std::count_if(significant.begin(), significant.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// Whether the text, read as `typed`, is the value correctly rounded to the
// digits typed, at least MinDigits of them: 0,3333 for 1/3, not 0,3.
constexpr std::size_t MinDigits = 4;

bool RoundedTo(std::string_view text, double typed, float value)
{
    const std::size_t digits = SignificantDigits(text);
    // A zero result is left to the exact comparison in Type(). The cap of 60 keeps the printed
    // number, with its sign, point and exponent, within the 96 bytes of the buffer below.
    if (digits < MinDigits || digits > 60 || value == 0)
        return false;
    // printf rounds the exact binary value correctly, and a double gives back
    // the 15 digits it was read from; with more digits than that, a text
    // close enough to be the rounded value already reads as the single.
    const auto written = [digits](double number) {
        char buffer[96];
        // %e prints one digit before the point, so digits - 1 after it give as many as were typed.
        // For 1/3, 0,3333 has 4 digits and both numbers print as 3.333e-01; 0,3334 prints as
        // 3.334e-01 and fails.
        std::snprintf(buffer, sizeof buffer, "%.*e", static_cast<int>(digits - 1), number);
        return std::string(buffer);
    };
    return written(typed) == written(static_cast<double>(value));
}

// «action — rule; note», without the parts that are empty.
std::string JoinRule(const std::string &action, const std::string &rule, std::string_view note)
{
    std::string out = rule.empty() ? action : action + " — " + rule;
    if (!note.empty())
        out.append("; ").append(note);
    return out;
}

const std::string_view WhatToType =
    "введите число (с точкой или запятой) — значение на вершине стека после шага, или слово «ошибка», "
    "если шаг выполнить нельзя";

TPracticeAnswer Said(TPracticeVerdict verdict, std::string message, int hint = 0)
{
    return {verdict, std::move(message), hint, {}};
}

// The key of a move: 1 «в Полиз», 2 «в стек», 3 the brackets dropped, then
// one key for each operation's sign (a pop and a drain of it alike), 9 for «(».
char PracticeKey(TPracticeMove move, std::string_view which)
{
    switch (move) {
    case TPracticeMove::ToPoliz: return '1';
    case TPracticeMove::ToStack: return '2';
    case TPracticeMove::DropBracket: return '3';
    case TPracticeMove::PopToPoliz:
    case TPracticeMove::Drain: break;
    }
    const TOperation *const op = OperationOf(which);
    // The position in the table makes the key: «+» is 4, «*» is 6, «^» is 8. A sixth operation
    // would take 9, the key of «(».
    return op ? static_cast<char>('4' + (op - Operations)) : '9'; // «(», the one other entry a stack holds
}

} // namespace

void TPractice::Start(const TReportEntry &entry, TPracticePhase phase)
{
    *this = TPractice();
    Entry = entry;
    Current = phase;
    Total = static_cast<int>(phase == TPracticePhase::Translation ? Entry.Translation.size() : Entry.Evaluation.size());
    // A phase without rows leaves this false, and then Question() is empty and no answer is
    // scored.
    Running = Total > 0;
    ShowObvious();
}

// A token row offers at least the moves with keys 1, 2 and 3, so in translation only an end row
// can be obvious, when the stack holds one distinct entry. With «*» over «+» the first drain is
// asked and the second is shown by itself.
bool TPractice::Obvious() const
{
    if (!Running || Shown >= Total)
        return false;
    if (Current == TPracticePhase::Translation)
        return Choices().size() == 1;
    // The end with one value on the stack: that value is the result.
    const TEvaluationRow &row = Entry.Evaluation[static_cast<std::size_t>(Shown)];
    // An error at the end is still asked, even with one value on the stack: the answer is then the
    // word, not that value.
    return row.Entry < 0 && !row.IsError &&
           TValueStackReplay(Entry.Evaluation).Before(static_cast<std::size_t>(Shown)).size() == 1;
}

std::vector<std::string> TPractice::ShowObvious()
{
    std::vector<std::string> shown;
    // The old index is passed on before Shown moves, so each message belongs to the row just
    // tested. Obvious() is false once Shown reaches Total, which ends the loop; the score's
    // counters are not touched.
    while (Obvious())
        shown.push_back(RevealedMessage(Shown++));
    return shown;
}

std::string TPractice::Question() const
{
    if (!Running || Shown >= Total)
        return {};
    if (Current == TPracticePhase::Translation) {
        const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(Shown)];
        if (row.Token < 0)
            return "Конец выражения: что уходит из стека?";
        // A token that takes several rows is asked again for each.
        const bool again = Shown > 0 && Entry.Translation[static_cast<std::size_t>(Shown) - 1].Token == row.Token;
        return "Лексема " + Messages::Quoted(row.TokenText) + (again ? ": что с ней происходит дальше?"
                                                                     : ": что с ней происходит?");
    }
    const TEvaluationRow &row = Entry.Evaluation[static_cast<std::size_t>(Shown)];
    if (row.Entry < 0)
        return "Конец Полиза: чем станет вершина стека?";
    return "Элемент " + Messages::Quoted(row.EntryText) + ": чем станет вершина стека?";
}

// Builds the answers from the stack as it stands before the open row, replayed from the recorded
// rows at each call. Wrong moves are offered too: a token gets «в Полиз», «в стек» and the dropped
// brackets whatever the stack holds.
std::vector<TPracticeChoice> TPractice::Choices() const
{
    std::vector<TPracticeChoice> choices;
    if (!Asking(TPracticePhase::Translation))
        return choices;
    const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(Shown)];
    const std::vector<std::string> stack =
        TOperationStackReplay(Entry.Translation).Before(static_cast<std::size_t>(Shown));
    auto add = [&](TPracticeMove move, std::string which, std::string label) {
        // Taken before which is moved away: the braces below are evaluated from left to right, so
        // PracticeKey() called inside them would read a moved-from string.
        const char key = PracticeKey(move, which);
        choices.push_back({move, std::move(which), std::move(label), key});
    };
    // Each entry once, from the top down: the one that can move comes first.
    std::vector<std::string> distinct;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (std::find(distinct.begin(), distinct.end(), *it) == distinct.end())
            distinct.push_back(*it);

    // At the end an unmatched «(» is drained like an operation, so it is offered too; while tokens
    // remain, only operations can be popped to the POLIZ.
    if (row.Token < 0) {
        for (const std::string &entry : distinct)
            add(TPracticeMove::Drain, entry, "в конце: " + Messages::Quoted(entry) + " из стека в Полиз");
    } else {
        add(TPracticeMove::ToPoliz, {}, "в Полиз");
        add(TPracticeMove::ToStack, {}, "в стек");
        for (const std::string &entry : distinct)
            if (IsOperation(entry))
                add(TPracticeMove::PopToPoliz, entry, Messages::Quoted(entry) + " из стека в Полиз");
        add(TPracticeMove::DropBracket, {}, "скобки «(» и «)» сокращаются");
    }
    // Gives one fixed order, so the place of a choice does not tell which entry is on top. With
    // «*» over «+» the keys are added as 1, 2, 6, 4, 3 and end as 1, 2, 3, 4, 6.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const TPracticeChoice &a, const TPracticeChoice &b) { return a.Key < b.Key; });
    return choices;
}

std::string TPractice::RevealedMessage(int index) const
{
    if (Current == TPracticePhase::Translation) {
        const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(index)];
        // Not the fault: where the evaluation stops is the answer to a question of its own.
        return JoinRule(TranslationAction(row), TranslationRule(row), row.Note);
    }
    const TEvaluationRow &row = Entry.Evaluation[static_cast<std::size_t>(index)];
    return JoinRule(EvaluationAction(row),
                    row.IsError       ? "вычисление остановлено"
                    : row.IsOperation ? "снят правый операнд, затем левый, результат округлён до одинарной "
                                        "точности и положен в стек"
                                      : "значение операнда из таблицы — в стек",
                    row.Note);
}

// Closes the open row. The message and the first-try test need the old Shown and Misses, so they
// come before the changes; ShowObvious() needs the new Shown and comes after. A row shown on
// request, or answered after a miss, raises AskedCount but not FirstTime.
TPracticeAnswer TPractice::Reveal(TPracticeVerdict verdict)
{
    TPracticeAnswer answer = Said(verdict, RevealedMessage(Shown));
    if (verdict == TPracticeVerdict::Right && Misses == 0)
        ++FirstTime;
    ++Shown;
    ++AskedCount;
    Misses = 0;
    answer.Then = ShowObvious();
    return answer;
}

// The ladder: the rule, then the state it is applied to, then the way to the answer.
TPracticeAnswer TPractice::Miss(std::string rule, std::string state)
{
    ++Misses;
    if (Misses == 1)
        return Said(TPracticeVerdict::Wrong, std::move(rule), 1);
    return Said(TPracticeVerdict::Wrong,
                std::move(state) + (Misses == 2 ? "; если снова не выходит, «Показать» откроет шаг"
                                                : "; ответ откроет «Показать»"),
                std::min(Misses, 3));
}

std::string TPractice::TranslationState() const
{
    const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(Shown)];
    const std::vector<std::string> stack =
        TOperationStackReplay(Entry.Translation).Before(static_cast<std::size_t>(Shown));
    const std::string_view token = row.TokenText.View();
    const std::string state =
        row.Token < 0 ? std::string("конец выражения") : "лексема " + Messages::Quoted(token) + PriorityNote(token);
    if (stack.empty())
        return state + "; стек пуст";
    return state + "; на вершине стека " + Messages::Quoted(stack.back()) + PriorityNote(stack.back());
}

std::string TPractice::EvaluationState() const
{
    const TEvaluationRow &row = Entry.Evaluation[static_cast<std::size_t>(Shown)];
    const std::vector<float> stack = TValueStackReplay(Entry.Evaluation).Before(static_cast<std::size_t>(Shown));
    std::string state = row.Entry < 0 ? std::string("конец Полиза") : "элемент " + Messages::Quoted(row.EntryText.View());
    if (stack.empty())
        return state + "; стек значений пуст";
    if (stack.size() == 1)
        return state + "; в стеке одно значение: " + FloatToStr(stack.back());
    // An operation takes the top as its right operand and the value under it as its left, so this
    // line gives both without the result.
    return state + "; на вершине стека " + FloatToStr(stack.back()) + ", под ним " +
           FloatToStr(stack[stack.size() - 2]) + "; в стеке значений: " + std::to_string(stack.size());
}

// Chosen by the token, not by the recorded action, so the hint does not give the answer away: «+»
// gets the same text when it pops and when it is pushed, and «)» the same with or without its
// pair.
std::string TPractice::TranslationHint() const
{
    const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(Shown)];
    if (row.Token < 0)
        return "в конце выражения всё, что осталось в стеке, уходит в Полиз по одному, начиная с вершины; "
               "непарная «(» тоже";
    const std::string token = row.TokenText.str();
    if (token == "(")
        return "«(» — открывающая скобка: она ждёт в стеке свою закрывающую";
    if (token == ")")
        return "«)» выталкивает из стека в Полиз операции до ближайшей «(», затем эта пара скобок сокращается; "
               "если «(» в стеке нет, «)» непарная и остаётся в Полизе";
    if (IsOperation(token))
        return "операция выталкивает из стека в Полиз операции с приоритетом не ниже своего (все операции "
               "левоассоциативны), пока стек не пуст и на вершине не «(»; затем сама идёт в стек; приоритеты: " +
               PriorityList();
    return Messages::Quoted(token) +
           " — операнд (всякое слово, кроме скобки и знака операции, числа и имена): операнды не ждут в "
           "стеке, они идут в Полиз в том порядке, в каком стоят в выражении";
}

std::string TPractice::EvaluationHint() const
{
    const TEvaluationRow &row = Entry.Evaluation[static_cast<std::size_t>(Shown)];
    // What the step found: for an error row the stack it stopped on, which is the one before too.
    const std::vector<float> stack = TValueStackReplay(Entry.Evaluation).Before(static_cast<std::size_t>(Shown));
    const std::string count = "в стеке значений: " + std::to_string(stack.size());
    const std::string_view entry = row.EntryText.View();
    // The order of the tests matters: an end row is settled first, and IsError is read only after
    // brackets and operations, where it is taken to mean an operand missing from the table.
    if (row.Entry < 0)
        return Entry.Poliz.empty() ? std::string("Полиз пуст: вычислять нечего")
                                   : "в конце вычисления в стеке должно остаться одно значение — результат; " + count;
    if (IsBracket(entry))
        return Messages::Quoted(entry) + " в Полизе — не операнд и не операция";
    if (IsOperation(entry))
        return "операция снимает со стека правый операнд, затем левый, и кладёт в стек «левый " + std::string(entry) +
               " правый», округлённое до одинарной точности" +
               (stack.size() < 2 ? "; операции нужны два значения" : "");
    if (row.IsError)
        return Messages::Quoted(entry) + " — операнд, которого нет в таблице операндов";
    return Messages::Quoted(entry) +
           " — операнд: в стек кладут его значение из таблицы операндов; переменная, которой значение не "
           "задано, равна -1";
}

// Judges by Move and, for a move out of the stack, by Which; Key and Label play no part. A call in
// the other phase or after the end returns before Miss(), so it costs no try.
TPracticeAnswer TPractice::Choose(const TPracticeChoice &choice)
{
    if (!Asking(TPracticePhase::Translation))
        return Said(TPracticeVerdict::Wrong, Running && Shown < Total ? "этот шаг — вычисление: введите значение"
                                                                  : "вопросов больше нет");
    const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(Shown)];
    const TPracticeMove move = MoveOf(row.Kind);
    bool right = choice.Move == move;
    // The right move with the wrong entry is still wrong: when «+» meets «*» over «+», the first
    // pop must name «*». The entry the row moved is looked up in the POLIZ, and its index is
    // checked before use.
    if (right && (move == TPracticeMove::PopToPoliz || move == TPracticeMove::Drain))
        right = row.PolizEntry >= 0 && static_cast<std::size_t>(row.PolizEntry) < Entry.Poliz.size() &&
                choice.Which == Entry.Poliz[static_cast<std::size_t>(row.PolizEntry)].Text.View();
    if (right)
        return Reveal(TPracticeVerdict::Right);
    return Miss(TranslationHint(), TranslationState());
}

TPracticeAnswer TPractice::Type(std::string_view text)
{
    if (!Asking(TPracticePhase::Evaluation))
        return Said(TPracticeVerdict::Wrong, Running && Shown < Total ? "этот шаг — трансляция: выберите, что происходит"
                                                                  : "вопросов больше нет");
    const TEvaluationRow &row = Entry.Evaluation[static_cast<std::size_t>(Shown)];
    const std::optional<float> pushed = row.Pushed();
    const std::string typed = Trimmed(text);
    // After the block below an empty read stands for the error word alone, since unreadable text
    // has already returned. The final test relies on that: the word is right exactly when the step
    // pushed no value.
    std::optional<double> read;
    if (!IsErrorWord(typed)) {
        try {
            read = StrToFloat(typed);
        } catch (const Exception &) {
        }
        if (!read) // not an answer: the first try is still to come
            return Said(TPracticeVerdict::Wrong, std::string(WhatToType));
    }
    // A typed 0 is right for a result of -0 too: equal, if not the same bits.
    if (read ? pushed && (static_cast<float>(*read) == *pushed || RoundedTo(typed, *read, *pushed)) : !pushed)
        return Reveal(TPracticeVerdict::Right);
    return Miss(EvaluationHint(), EvaluationState());
}

// Serves both phases. The step counts as asked but not as right the first time, so a score of 2
// out of 3 becomes 2 out of 4.
TPracticeAnswer TPractice::Show()
{
    if (!Running || Shown >= Total)
        return Said(TPracticeVerdict::Wrong, "вопросов больше нет");
    return Reveal(TPracticeVerdict::Shown);
}

std::string TPractice::Score() const
{
    if (!Running)
        return {};
    std::string score = "верно " + std::to_string(FirstTime) + " из " + std::to_string(AskedCount) +
                        " с первой попытки";
    // Counts rows, not questions, so a last step that will be shown by itself is included: with 7
    // rows and 3 revealed it says 4.
    if (!Done())
        score += "; впереди шагов: " + std::to_string(Total - Shown);
    return score;
}
