#include "Arith.h"

#include "SysUtils.h"

#include <cmath>
#include <string_view>

namespace {

const std::string OpeningBracket = "(";
const std::string ClosingBracket = ")";

} // namespace

TArith::TArith()
    : Result(0), TokenCount(0), PolizCount(0), OpTable(TableCapacity), OperandTable(TableCapacity)
{
}

void TArith::SetExpression(std::string text) { Expression = std::move(text); }

void TArith::FillOpTable()
{
    // A larger priority binds more strongly; all five are left-associative.
    AddOperation("+", 1);
    AddOperation("-", 1);
    AddOperation("*", 2);
    AddOperation("/", 2);
    AddOperation("^", 3);
}

void TArith::AddOperation(std::string name, int priority) { OpTable.Add(std::move(name), priority); }

void TArith::AddOperand(std::string name, float value) { OperandTable.Add(std::move(name), value); }

void TArith::AddToken(std::string token)
{
    if (TokenCount < MaxTokens)
        Tokens[TokenCount++] = std::move(token);
}

void TArith::SplitTokens()
{
    Error.clear();
    TokenCount = 0;
    std::string word;
    bool tooLong = false;
    auto store = [&](std::string token) {
        if (TokenCount == MaxTokens)
            tooLong = true;
        else
            AddToken(std::move(token));
    };

    const std::size_t length = Expression.size();
    for (std::size_t p = 0; p < length && !tooLong; ++p) {
        const char c = Expression[p];
        const std::string single(1, c);
        if (c == ' ') {
            if (!word.empty())
                store(std::move(word));
            word.clear();
        } else if (c == '(' || c == ')' || OpTable.IndexOf(single) >= 0) {
            if (!word.empty())
                store(std::move(word));
            store(single);
            word.clear();
        } else {
            word += c;
            if (p + 1 == length)
                store(std::move(word));
        }
    }

    if (tooLong) {
        TokenCount = 0;
        Error = "Выражение слишком длинное: не более 50 лексем.";
    }
}

bool TArith::IsNumber(const std::string &token) const
{
    // The decimal texts of 0..9999 as "%i" writes them.
    const std::size_t n = token.size();
    if (n == 0 || n > 4 || (n > 1 && token[0] == '0'))
        return false;
    for (const char c : token)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void TArith::AddToPoliz(std::string entry)
{
    if (PolizCount < MaxTokens)
        Poliz[PolizCount++] = std::move(entry);
}

void TArith::PlaceOperation(TElement<int> op)
{
    const int priority = OpTable.PriorityOf(op.Name);
    // ">=" makes equal priorities leave in arrival order (left-associative);
    // "(" has priority -1 and so stops the popping.
    while (!OpStack.IsEmpty() && OpTable.PriorityOf(OpStack.Top().Name) >= priority)
        AddToPoliz(OpStack.Pop().Name);
    OpStack.Push(std::move(op));
}

// Whether the operands of the current tokens fit the operand table and the
// operand grid, counted before anything is added.
bool TArith::FitsOperandTable() const
{
    int entries = OperandTable.GetCount();
    int variables = 0;
    for (int i = 0; i < OperandTable.GetCount(); ++i)
        if (!IsNumber(OperandTable.Items[i].Name))
            ++variables;

    auto isOperand = [this](const std::string &t) {
        return t != OpeningBracket && t != ClosingBracket && OpTable.IndexOf(t) < 0;
    };
    for (int i = 0; i < TokenCount; ++i) {
        const std::string &t = Tokens[i];
        if (!isOperand(t) || OperandTable.IndexOf(t) >= 0)
            continue;
        bool seenBefore = false;
        for (int j = 0; j < i && !seenBefore; ++j)
            seenBefore = Tokens[j] == t;
        if (seenBefore)
            continue;
        ++entries;
        if (!IsNumber(t))
            ++variables;
    }
    return entries <= TableCapacity && variables <= MaxVariables;
}

void TArith::BuildPoliz()
{
    const TElement<int> bracket(OpeningBracket, 0);
    PolizCount = 0;
    if (!FitsOperandTable()) {
        Error = "Слишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных. "
                "Нажмите «Обнулить Таблицу».";
        return;
    }

    for (int i = 0; i < TokenCount; ++i) {
        const std::string &t = Tokens[i];
        if (t == OpeningBracket) {
            OpStack.Push(bracket);
        } else if (t == ClosingBracket) {
            while (!OpStack.IsEmpty() && OpStack.Top().Name != OpeningBracket)
                AddToPoliz(OpStack.Pop().Name);
            if (OpStack.IsEmpty())
                AddToPoliz(t); // no partner: keep the stray bracket where it stood
            else
                OpStack.Pop();
        } else if (const int op = OpTable.IndexOf(t); op >= 0) {
            PlaceOperation(OpTable.Items[op]);
        } else {
            const bool number = IsNumber(t);
            AddToPoliz(t);
            AddOperand(t, number ? static_cast<float>(StrToFloat(t)) : -1.0f);
        }
    }
    while (!OpStack.IsEmpty())
        AddToPoliz(OpStack.Pop().Name);
}

double TArith::Power(float x, float y) { return std::pow(static_cast<double>(x), static_cast<double>(y)); }

float TArith::Evaluate()
{
    Error.clear();
    // Values a failed evaluation left behind must not leak into this one.
    ValueStack.Clear();

    auto fail = [this](std::string message) {
        Error = std::move(message);
        Result = 0;
        return Result;
    };
    if (PolizCount == 0)
        return fail("Ошибка: выражение пусто");

    TElement<float> right, left, result;
    for (int i = 0; i < PolizCount; ++i) {
        const std::string &entry = Poliz[i];
        if (const int index = OperandTable.IndexOf(entry); index >= 0) {
            ValueStack.Push(OperandTable.Items[index]);
            continue;
        }
        if (entry == OpeningBracket || entry == ClosingBracket)
            return fail("Ошибка: непарная скобка");
        if (entry.size() != 1 || std::string_view("+-*/^").find(entry[0]) == std::string_view::npos)
            return fail("Ошибка: операнд «" + entry + "» не найден в таблице, нажмите «Создать Полиз»");
        if (ValueStack.Count < 2)
            return fail("Ошибка: операции «" + entry + "» не хватает операнда");

        right = ValueStack.Pop();
        left = ValueStack.Pop();
        const double l = left.Value;
        const double r = right.Value;
        double value = 0;
        switch (entry[0]) {
        case '+': value = l + r; break;
        case '-': value = l - r; break;
        case '*': value = l * r; break;
        case '/':
            if (r == 0)
                return fail("Ошибка: деление на ноль");
            value = l / r;
            break;
        case '^':
            if (l == 0 && r < 0)
                return fail("Ошибка: деление на ноль");
            value = Power(left.Value, right.Value);
            break;
        }
        result.Value = static_cast<float>(value);
        if (std::isnan(result.Value))
            return fail("Ошибка: результат не определён");
        if (std::isinf(result.Value))
            return fail("Ошибка: переполнение");
        ValueStack.Push(result);
    }

    if (ValueStack.Count > 1)
        return fail("Ошибка: лишний операнд");
    Result = ValueStack.Pop().Value;
    return Result;
}
