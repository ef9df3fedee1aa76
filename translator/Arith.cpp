#include "Arith.h"

#include "Messages.h"
#include "Operations.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <string_view>

static bool IsOneChar(std::string_view s, char c) { return s.size() == 1 && s[0] == c; }

TArith::TArith()
    : Result(0), TokenCount(0), PolizCount(0), OpTable(TableCapacity), OperandTable(TableCapacity), TokenSpans(),
      PolizToken(), PolizOperand(), ErrorEntry(-1), OpStackToken()
{
}

void TArith::SetExpression(const std::string &text) { Expression.Assign(std::string_view(text)); }

void TArith::FillOpTable()
{
    for (const TOperation &op : Operations)
        AddOperation(std::string_view(&op.Sign, 1), op.Priority);
}

void TArith::AddOperation(const AnsiString &name, int priority) { OpTable.Add(name, priority); }

void TArith::AddOperand(const AnsiString &name, float value) { OperandTable.Add(name, value); }

// A token beyond MaxTokens is dropped without a report; SplitTokens tests for a full array itself
// so that it can refuse the expression.
void TArith::AddToken(const AnsiString &token)
{
    if (TokenCount < MaxTokens)
        Tokens[TokenCount++] = token;
}

void TArith::SplitTokens()
{
    Error.clear();
    ErrorEntry = -1;
    TokenCount = 0;
    AnalysisRefused = false;
    bool tooLong = false;
    IArithObserver *const observer = Observer;
    if (observer)
        observer->SplitStarted(*this);
    const std::string_view text = Expression.View();
    // Tokens are slices of the expression: a word is a run of ordinary bytes.
    auto store = [&](std::size_t first, std::size_t count) {
        if (TokenCount == MaxTokens)
            tooLong = true;
        else {
            TokenSpans[TokenCount] = {static_cast<int>(first), static_cast<int>(count)};
            Tokens[TokenCount++].AssignPart(Expression, first, count); // AddToken of the slice, with no temporary
            if (observer)
                observer->TokenStored(*this, TokenCount - 1);
        }
    };

    std::size_t word = 0; // where the pending word starts
    for (std::size_t p = 0; p < text.size() && !tooLong; ++p) {
        const char c = text[p];
        if (c != ' ' && c != '(' && c != ')' && !OpTable.HasByte(c)) {
            if (p + 1 == text.size())
                store(word, p + 1 - word);
            continue;
        }
        if (p > word)
            store(word, p - word);
        if (c != ' ')
            store(p, 1);
        word = p + 1;
    }

    if (tooLong) {
        TokenCount = 0;
        AnalysisRefused = true;
        Refuse(Messages::TooManyTokens);
    }
}

void TArith::Refuse(std::string_view reason) { Error = reason; }

bool TArith::IsNumber(std::string_view token) const
{
    // The decimal texts of 0..9999 as "%i" writes them.
    const std::size_t n = token.size();
    // "0" and "42" pass, while "007", "12.5" and "10000" do not and are therefore treated as
    // variables.
    if (n == 0 || n > 4 || (n > 1 && token[0] == '0'))
        return false;
    for (const char c : token)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void TArith::AddToPoliz(const AnsiString &entry, int token, int operand)
{
    if (PolizCount < MaxTokens) {
        PolizToken[PolizCount] = token;
        PolizOperand[PolizCount] = operand;
        Poliz[PolizCount++] = entry;
    }
}

// For a byte from ' ' to '_' (the five signs among them), 1 + the index of
// the OpTable entry named by it alone, or 0; other names are asked of OpTable.
struct TArith::TSigns {
    static constexpr unsigned First = ' ', Window = 64; // small enough to be cleared in a few stores
    explicit TSigns(const CTable<int> &table) : Table(table)
    {
        for (int i = 0, count = table.Count; i < count; ++i) {
            const AnsiString &name = table.Items[i].Name;
            const unsigned near = name.size() == 1 ? static_cast<unsigned char>(name[0]) - First : Window;
            if (near < Window)
                Near[near] = static_cast<unsigned char>(i + 1);
            else
                Other = true;
        }
    }
    int IndexOf(const AnsiString &name) const
    {
        if (name.size() == 1)
            if (const unsigned near = static_cast<unsigned char>(name[0]) - First; near < Window)
                return Near[near] - 1;
        return Other ? Table.IndexOf(name) : -1;
    }
    int PriorityOf(const AnsiString &name) const
    {
        const int i = IndexOf(name);
        return i >= 0 ? Table.Items[i].Value : -1;
    }

    const CTable<int> &Table;
    std::array<unsigned char, Window> Near{};
    bool Other = false;
};

inline void TArith::PushToStack(const TElement<int> &element, int token)
{
    // The count before the push is the slot the element will take, so the token index is stored
    // first, and only if that slot exists.
    if (!OpStack.IsFull())
        OpStackToken[OpStack.Count] = token;
    OpStack.Push(element);
}

inline void TArith::MoveTopToPoliz()
{
    const AnsiString &name = OpStack.Pop().Name;
    // After the pop, Count is the index of the element just removed, which is where PushToStack
    // stored its token.
    AddToPoliz(name, OpStackToken[OpStack.Count]);
}

inline void TArith::PlaceOperation(const TElement<int> &op, int token, const TSigns &signs)
{
    IArithObserver *const observer = Observer;
    const int priority = signs.PriorityOf(op.Name);
    // ">=" makes equal priorities leave in arrival order (left-associative).
    // A stacked "(" stops the popping: it is no name of OpTable, so PriorityOf
    // gives it -1 (its element's Value, 0, is never read).
    int stacked = 0;
    while (!OpStack.IsEmpty()) {
        stacked = signs.PriorityOf(OpStack.Top().Name);
        if (stacked < priority)
            break;
        MoveTopToPoliz();
        if (observer)
            observer->BuildStep(*this, TBuildAction::PopOperation, token, stacked, priority);
    }
    const bool compared = !OpStack.IsEmpty();
    PushToStack(op, token);
    if (observer)
        observer->BuildStep(*this, TBuildAction::PushOperation, token, compared ? stacked : 0, compared ? priority : 0);
}

void TArith::PlaceOperation(const TElement<int> &op, int token) { PlaceOperation(op, token, TSigns(OpTable)); }

void TArith::BuildPoliz()
{
    static const TElement<int> bracket("(", 0);
    PolizCount = 0;
    ErrorEntry = -1;
    // The tokens of a refused analysis are none: building them is no
    // success, and the analysis's reason is what the build answers.
    if (AnalysisRefused)
        Refuse(Messages::TooManyTokens);
    else
        Error.clear();
    IArithObserver *const observer = Observer;
    if (observer)
        observer->BuildStarted(*this);
    // Operands are appended as they come; a build that overflows the table
    // is undone by restoring the count, so the table is left as it was.
    const int operandsBefore = OperandTable.Count;
    bool overflow = false;
    const TSigns signs(OpTable);

    for (int i = 0; i < TokenCount; ++i) {
        const AnsiString &t = Tokens[i];
        if (IsOneChar(t, '(')) {
            PushToStack(bracket, i);
            if (observer)
                observer->BuildStep(*this, TBuildAction::OpenBracket, i, 0, 0);
        } else if (IsOneChar(t, ')')) {
            while (!OpStack.IsEmpty() && !IsOneChar(OpStack.Top().Name, '(')) {
                MoveTopToPoliz();
                if (observer)
                    observer->BuildStep(*this, TBuildAction::PopToBracket, i, 0, 0);
            }
            const bool stray = OpStack.IsEmpty();
            if (stray)
                AddToPoliz(t, i); // no partner: keep the stray bracket where it stood
            else
                OpStack.Pop();
            if (observer)
                observer->BuildStep(*this, stray ? TBuildAction::StrayBracket : TBuildAction::DropBracket, i, 0, 0);
        } else if (const int op = signs.IndexOf(t); op >= 0) {
            PlaceOperation(OpTable.Items[op], i, signs);
        } else {
            // A name the table holds keeps its entry; AddOperand would change nothing.
            int operand = OperandTable.IndexOf(t);
            const bool added = operand < 0 && !OperandTable.IsFull();
            if (added)
                operand = OperandTable.Count; // where AddOperand puts it
            AddToPoliz(t, i, operand);
            if (observer)
                observer->BuildStep(*this, TBuildAction::Operand, i, 0, 0);
            if (operand < 0) {
                overflow = true;
                break;
            }
            if (added)
                AddOperand(t, IsNumber(t) ? static_cast<float>(StrToFloat(t.str())) : -1.0f);
        }
    }
    while (!OpStack.IsEmpty()) {
        MoveTopToPoliz();
        if (observer)
            observer->BuildStep(*this, TBuildAction::Drain, -1, 0, 0);
    }

    const bool refused = overflow || VariableCount() > MaxVariables;
    if (refused) {
        OperandTable.Truncate(operandsBefore);
        PolizCount = 0;
        Refuse(Messages::TooManyOperands);
    }
    if (observer)
        observer->BuildFinished(*this, refused);
}

int TArith::VariableCount() const
{
    if (OperandTable.Count <= MaxVariables) // fewer entries than grid rows need no look at their names
        return OperandTable.Count;
    const TElement<float> *const items = OperandTable.Items.get();
    return static_cast<int>(std::count_if(items, items + OperandTable.Count, [this](auto &e) { return !IsNumber(e.Name); }));
}

// The returned 0 looks like a real result; Error tells them apart. All members are set before the
// observer is called.
float TArith::Fail(std::string_view fault, int entry)
{
    Error = Messages::EvaluationError(fault);
    ErrorEntry = entry;
    Result = 0;
    if (Observer)
        Observer->EvaluationFailed(*this);
    return Result;
}

float TArith::Fail(std::string (*fault)(std::string_view entry), int entry)
{
    return Fail(fault(Poliz[entry]), entry);
}

// Squaring a 24-bit significand needs at most 48 bits, which fit the 53 of a double. A negative
// base with a fractional exponent gives NaN, which Evaluate reports.
double TArith::Power(float x, float y)
{
    // A square of a single is exact in double, so pow could give nothing else.
    if (y == 2)
        return static_cast<double>(x) * static_cast<double>(x);
    return std::pow(static_cast<double>(x), static_cast<double>(y));
}

float TArith::Evaluate()
{
    Error.clear();
    ErrorEntry = -1;
    IArithObserver *const observer = Observer;
    if (observer)
        observer->EvaluationStarted(*this);
    // Values a failed evaluation left behind must not leak into this one.
    ValueStack.Clear();

    if (PolizCount == 0)
        return Fail(Messages::EmptyExpression);

    TElement<float> right, left, result;
    for (int i = 0; i < PolizCount; ++i) {
        const AnsiString &entry = Poliz[i];
        int index = PolizOperand[i];
        if (index < 0 || index >= OperandTable.Count || !(OperandTable.Items[index].Name == entry))
            index = OperandTable.IndexOf(entry);
        if (index >= 0) {
            ValueStack.Push(OperandTable.Items[index]);
            if (observer)
                observer->OperandPushed(*this, i);
            continue;
        }
        if (IsBracket(entry))
            return Fail(Messages::UnmatchedBracket, i);
        if (!IsOperation(entry))
            return Fail(Messages::NotInTable, i);
        if (ValueStack.Count < 2)
            return Fail(Messages::MissingOperand, i);

        // Only the values take part; the names on the stack are never read.
        right.Value = ValueStack.Pop().Value;
        left.Value = ValueStack.Pop().Value;
        const double l = left.Value;
        const double r = right.Value;
        double value = 0;
        switch (entry[0]) {
        case '+': value = l + r; break;
        case '-': value = l - r; break;
        case '*': value = l * r; break;
        case '/':
            if (r == 0)
                return Fail(Messages::DivisionByZero, i);
            value = l / r;
            break;
        case '^':
            if (l == 0 && r < 0)
                return Fail(Messages::DivisionByZero, i);
            value = Power(left.Value, right.Value);
            break;
        }
        result.Value = static_cast<float>(value);
        if (std::isnan(result.Value))
            return Fail(Messages::Undefined, i);
        if (std::isinf(result.Value))
            return Fail(Messages::Overflow, i);
        ValueStack.Push(result);
        if (observer)
            observer->OperationDone(*this, i, left.Value, right.Value, value, result.Value);
    }

    if (ValueStack.Count > 1)
        return Fail(Messages::SurplusOperand);
    Result = ValueStack.Pop().Value;
    return Result;
}
