#include "Practice.h"

#include "Exception.h"
#include "Messages.h"
#include "Operations.h"
#include "StackReplay.h"
#include "StepTexts.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr std::string_view ErrorWord = "ошибка";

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

int PriorityOf(std::string_view sign)
{
    for (const TOperation &op : Operations)
        if (sign.size() == 1 && sign[0] == op.Sign)
            return op.Priority;
    return -1;
}

// «+» и «-» (1), «*» и «/» (2), «^» (3), read from the one table of operations.
std::string PriorityList()
{
    std::string out;
    for (std::size_t i = 0; i < std::size(Operations); ++i) {
        const TOperation &op = Operations[i];
        const bool lastOfLevel = i + 1 == std::size(Operations) || Operations[i + 1].Priority != op.Priority;
        out += Messages::Quoted(std::string(1, op.Sign));
        if (lastOfLevel)
            out += " (" + std::to_string(op.Priority) + ")" + (i + 1 == std::size(Operations) ? "" : ", ");
        else
            out += " и ";
    }
    return out;
}

// The stack before row `index` of the translation: the row before's, or empty.
std::vector<std::string> StackBefore(const std::vector<TTranslationRow> &rows, int index)
{
    return TOperationStackReplay(rows).Before(static_cast<std::size_t>(index));
}

std::string Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Lower case for ASCII and for the Russian letters in UTF-8, so that
// «Ошибка» and «ОШИБКА» read as the word.
std::string Lowered(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xD0 && i + 1 < out.size()) {
            const unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x90 && d <= 0x9F) { // А..П
                out[i + 1] = static_cast<char>(d + 0x20);
            } else if (d >= 0xA0 && d <= 0xAF) { // Р..Я
                out[i] = static_cast<char>(0xD1);
                out[i + 1] = static_cast<char>(d - 0x20);
            } else if (d == 0x81) { // Ё
                out[i] = static_cast<char>(0xD1);
                out[i + 1] = static_cast<char>(0x91);
            }
            ++i;
        }
    }
    return out;
}

// The digits typed, as StrToFloat reads them: the significant ones (from the
// first nonzero digit) and the power of ten of the last one. Only called on
// a text StrToFloat accepted.
struct TTypedDigits {
    bool Negative = false;
    std::string Significant;
    long long LastPower = 0;
};

TTypedDigits TypedDigits(std::string_view text)
{
    TTypedDigits typed;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        typed.Negative = text[i++] == '-';
    long long fraction = 0;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (c != '0' || !typed.Significant.empty())
                typed.Significant += c;
            if (separator)
                ++fraction;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
        } else {
            break;
        }
    }
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min(1'000'000'000LL, exponent * 10 + (text[i] - '0'));
        if (negative)
            exponent = -exponent;
    }
    typed.LastPower = exponent - fraction;
    return typed;
}

// Whether the text is the value correctly rounded to the digits typed, at
// least MinDigits of them: 0,3333 for 1/3, not 0,3.
constexpr std::size_t MinDigits = 4;

bool RoundedTo(std::string_view text, float value)
{
    const TTypedDigits typed = TypedDigits(text);
    const std::size_t digits = typed.Significant.size();
    if (digits < MinDigits || digits > 60 || value == 0)
        return false;
    // printf rounds the exact binary value correctly.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.*e", static_cast<int>(digits - 1), static_cast<double>(value));
    const std::string_view written = buffer;
    const bool negative = written.front() == '-';
    if (negative != typed.Negative)
        return false;
    std::string mantissa;
    std::size_t e = written.find('e');
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (written[i] != '.')
            mantissa += written[i];
    const long long exponent = std::strtoll(buffer + e + 1, nullptr, 10);
    return mantissa == typed.Significant &&
           exponent == typed.LastPower + static_cast<long long>(digits) - 1;
}

std::string JoinRule(const std::string &action, const std::string &rule)
{
    return rule.empty() ? action : action + " — " + rule;
}

std::string Values(float below, float top)
{
    return "на вершине стека " + FloatToStr(top) + ", под ним " + FloatToStr(below);
}

const std::string_view WhatToType =
    "введите число (с точкой или запятой) — значение на вершине стека после шага, или слово «ошибка», "
    "если шаг выполнить нельзя";

TPracticeAnswer Said(TPracticeVerdict verdict, std::string message, int hint = 0)
{
    TPracticeAnswer answer;
    answer.Verdict = verdict;
    answer.Message = std::move(message);
    answer.Hint = hint;
    return answer;
}

} // namespace

char PracticeKey(TPracticeMove move, std::string_view which)
{
    switch (move) {
    case TPracticeMove::ToPoliz: return '1';
    case TPracticeMove::ToStack: return '2';
    case TPracticeMove::DropBracket: return '3';
    case TPracticeMove::PopToPoliz:
    case TPracticeMove::Drain: break;
    }
    for (std::size_t i = 0; i < std::size(Operations); ++i)
        if (which.size() == 1 && which[0] == Operations[i].Sign)
            return static_cast<char>('4' + i);
    return '9'; // «(», the one other entry a stack holds
}

void TPractice::Start(const TReportEntry &entry, TPracticePhase phase)
{
    Entry = entry;
    Current = phase;
    Total = static_cast<int>(phase == TPracticePhase::Translation ? Entry.Translation.size() : Entry.Evaluation.size());
    Running = Total > 0;
    Misses = 0;
    Shown = 0;
    FirstTime = 0;
    AskedCount = 0;
    ShowObvious();
}

bool TPractice::Obvious() const
{
    if (!Running || Shown >= Total)
        return false;
    if (Current == TPracticePhase::Translation)
        return Choices().size() == 1;
    // The end with one value on the stack: that value is the result.
    const TEvaluationRow &row = Entry.Evaluation[static_cast<std::size_t>(Shown)];
    return row.Entry < 0 && !row.IsError &&
           TValueStackReplay(Entry.Evaluation).Before(static_cast<std::size_t>(Shown)).size() == 1;
}

std::vector<std::string> TPractice::ShowObvious()
{
    std::vector<std::string> shown;
    while (Obvious())
        shown.push_back(RevealedMessage(Shown++));
    return shown;
}

void TPractice::Stop() { Running = false; }

bool TPractice::Asking(TPracticePhase phase) const { return Running && Current == phase && Shown < Total; }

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

std::vector<TPracticeChoice> TPractice::Choices() const
{
    std::vector<TPracticeChoice> choices;
    if (!Asking(TPracticePhase::Translation))
        return choices;
    const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(Shown)];
    const std::vector<std::string> &stack = StackBefore(Entry.Translation, Shown);
    auto add = [&](TPracticeMove move, std::string which, std::string label) {
        const char key = PracticeKey(move, which);
        choices.push_back({move, std::move(which), std::move(label), key});
    };
    const auto byKey = [&choices] {
        std::stable_sort(choices.begin(), choices.end(),
                         [](const TPracticeChoice &a, const TPracticeChoice &b) { return a.Key < b.Key; });
        return choices;
    };
    // Each entry once, from the top down: the one that can move comes first.
    std::vector<std::string> distinct;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (std::find(distinct.begin(), distinct.end(), *it) == distinct.end())
            distinct.push_back(*it);

    if (row.Token < 0) {
        for (const std::string &entry : distinct)
            add(TPracticeMove::Drain, entry, "в конце: " + Messages::Quoted(entry) + " из стека в Полиз");
        return byKey();
    }
    add(TPracticeMove::ToPoliz, {}, "в Полиз");
    add(TPracticeMove::ToStack, {}, "в стек");
    for (const std::string &entry : distinct)
        if (IsOperation(entry))
            add(TPracticeMove::PopToPoliz, entry, Messages::Quoted(entry) + " из стека в Полиз");
    add(TPracticeMove::DropBracket, {}, "скобки «(» и «)» сокращаются");
    return byKey();
}

std::string TPractice::RevealedMessage(int index) const
{
    if (Current == TPracticePhase::Translation) {
        const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(index)];
        std::string message = JoinRule(TranslationAction(row), TranslationRule(row));
        // Not the fault: where the evaluation stops is the answer to a question of its own.
        if (!row.Note.empty()) {
            message += "; ";
            message += row.Note;
        }
        return message;
    }
    const TEvaluationRow &row = Entry.Evaluation[static_cast<std::size_t>(index)];
    std::string rule;
    if (row.IsError)
        rule = "вычисление остановлено";
    else if (row.IsOperation)
        rule = "снят правый операнд, затем левый, результат округлён до одинарной точности и положен в стек";
    else
        rule = "значение операнда из таблицы — в стек";
    std::string message = JoinRule(EvaluationAction(row), rule);
    if (!row.Note.empty()) {
        message += "; ";
        message += row.Note;
    }
    return message;
}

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
    TPracticeAnswer answer = Said(TPracticeVerdict::Wrong, {}, std::min(Misses, 3));
    if (Misses == 1)
        answer.Message = std::move(rule);
    else
        answer.Message = std::move(state) + (Misses == 2 ? "; если снова не выходит, «Показать» откроет шаг"
                                                         : "; ответ откроет «Показать»");
    return answer;
}

std::string TPractice::TranslationState() const
{
    const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(Shown)];
    const std::vector<std::string> &stack = StackBefore(Entry.Translation, Shown);
    std::string state = row.Token < 0 ? std::string("конец выражения") : "лексема " + Messages::Quoted(row.TokenText.View());
    const std::string token = row.TokenText.str();
    if (row.Token >= 0 && IsOperation(token))
        state += " (приоритет " + std::to_string(PriorityOf(token)) + ")";
    if (stack.empty())
        return state + "; стек пуст";
    state += "; на вершине стека " + Messages::Quoted(stack.back());
    if (IsOperation(stack.back()))
        state += " (приоритет " + std::to_string(PriorityOf(stack.back())) + ")";
    return state;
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
    return state + "; " + Values(stack[stack.size() - 2], stack.back()) + "; в стеке значений: " +
           std::to_string(stack.size());
}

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
    if (IsOperation(token)) {
        std::string hint = "операция выталкивает из стека в Полиз операции с приоритетом не ниже своего "
                           "(все операции левоассоциативны), пока стек не пуст и на вершине не «(»; затем сама "
                           "идёт в стек; приоритеты: " +
                           PriorityList();
        return hint;
    }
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
    if (row.Entry < 0)
        return Entry.Poliz.empty() ? std::string("Полиз пуст: вычислять нечего")
                                   : "в конце вычисления в стеке должно остаться одно значение — результат; " + count;
    if (IsBracket(entry))
        return Messages::Quoted(entry) + " в Полизе — не операнд и не операция";
    if (IsOperation(entry)) {
        std::string hint = "операция снимает со стека правый операнд, затем левый, и кладёт в стек «левый " +
                           std::string(entry) + " правый», округлённое до одинарной точности";
        if (stack.size() < 2)
            hint += "; операции нужны два значения";
        return hint;
    }
    if (row.IsError)
        return Messages::Quoted(entry) + " — операнд, которого нет в таблице операндов";
    return Messages::Quoted(entry) +
           " — операнд: в стек кладут его значение из таблицы операндов; переменная, которой значение не "
           "задано, равна -1";
}

TPracticeAnswer TPractice::Choose(const TPracticeChoice &choice)
{
    if (!Asking(TPracticePhase::Translation))
        return Said(TPracticeVerdict::Wrong, Running && Shown < Total ? "этот шаг — вычисление: введите значение"
                                                                  : "вопросов больше нет");
    const TTranslationRow &row = Entry.Translation[static_cast<std::size_t>(Shown)];
    const TPracticeMove move = MoveOf(row.Kind);
    bool right = choice.Move == move;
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
    if (Lowered(typed) == ErrorWord) {
        if (!pushed)
            return Reveal(TPracticeVerdict::Right);
        return Miss(EvaluationHint(), EvaluationState());
    }
    std::optional<double> read;
    if (!typed.empty()) {
        try {
            read = StrToFloat(typed);
        } catch (const Exception &) {
        }
    }
    if (!read) // not an answer: the first try is still to come
        return Said(TPracticeVerdict::Wrong, std::string(WhatToType));
    // A typed 0 is right for a result of -0 too: equal, if not the same bits.
    if (pushed && (static_cast<float>(*read) == *pushed || RoundedTo(typed, *pushed)))
        return Reveal(TPracticeVerdict::Right);
    return Miss(EvaluationHint(), EvaluationState());
}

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
    if (!Done())
        score += "; впереди шагов: " + std::to_string(Total - Shown);
    return score;
}
