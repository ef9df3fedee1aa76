/*
 * Puts the recorded rows of a translation and an evaluation into the Russian words a reader sees,
 * at the moment they are shown. The two translation texts, what the step did and why, have a form
 * that appends to the caller's string and a wrapper that returns a new one. Both switch on the
 * row's kind without a default case, so a kind added to TBuildAction needs its words in both, or
 * it yields no text.
 */
#include "StepTexts.h"

#include "Messages.h"
#include "StepColumns.h"
#include "SysUtils.h"

namespace {

// «на вершине стека «*» (приоритет 2) ниже «^» (приоритет 3): »: the priorities the step compared.
void AppendCompared(std::string &out, const TTranslationRow &row, std::string_view relation)
{
    const auto priority = [](std::string_view sign, int value) {
        return Messages::Quoted(sign) + " (приоритет " + std::to_string(value) + ')';
    };
    out += "на вершине стека " + priority(row.Moved, row.StackPriority);
    out += relation;
    out += priority(row.TokenText, row.Priority) + ": ";
}

} // namespace

bool LooksLikeNumber(const TArith &arith, std::string_view token)
{
    // What the translator accepts as a number is ruled out first; the empty test also keeps
    // token[0] below in range.
    if (token.empty() || arith.IsNumber(token))
        return false;
    // A plain range comparison also holds for the bytes of a UTF-8 letter, which may be negative
    // as char and must not be given to std::isdigit as they are.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Looks at the first two characters at most: ",5" passes by its second one, a lone "." does
    // not.
    return digit(token[0]) || ((token[0] == '.' || token[0] == ',') && token.size() > 1 && digit(token[1]));
}

std::string FloatBits(float value)
{
    std::string text;
    step_columns::AppendBits(text, value);
    return text;
}

std::string EvaluationAction(const TEvaluationRow &row)
{
    std::string out;
    AppendAction(out, row, FloatToStr);
    return out;
}

void AppendTranslationAction(std::string &out, const TTranslationRow &row)
{
    switch (row.Kind) {
    case TBuildAction::Operand: out += "операнд → в Полиз"; break;
    case TBuildAction::OpenBracket: out += "«(» → в стек"; break;
    case TBuildAction::PushOperation: out += "операция " + Messages::Quoted(row.TokenText) + " → в стек"; break;
    case TBuildAction::PopOperation: out += Messages::Quoted(row.Moved) + " из стека → в Полиз"; break;
    case TBuildAction::PopToBracket: out += "«)»: из стека в Полиз до «(»"; break;
    case TBuildAction::DropBracket: out += "«)»: скобка «(» снята со стека"; break;
    case TBuildAction::StrayBracket: out += "непарная «)» → в Полиз"; break;
    case TBuildAction::Drain:
        out += row.Moved == "(" ? "конец: непарная «(» → в Полиз"
                                : "конец: " + Messages::Quoted(row.Moved) + " из стека → в Полиз";
        break;
    }
}

std::string TranslationAction(const TTranslationRow &row)
{
    std::string out;
    AppendTranslationAction(out, row);
    return out;
}

void AppendTranslationRule(std::string &out, const TTranslationRow &row)
{
    const std::string_view moved = row.Moved;
    switch (row.Kind) {
    case TBuildAction::Operand: out += "операнд сразу идёт в Полиз"; break;
    case TBuildAction::OpenBracket: out += "«(» всегда идёт в стек"; break;
    case TBuildAction::PushOperation: {
        const std::string_view op = row.TokenText; // an operation sign
        // An empty stack and an opening bracket have no priority to compare, so these two cases
        // come before the comparison.
        if (moved.empty())
            out += "стек пуст: ";
        else if (moved == "(")
            out += "на вершине стека «(»: ";
        else
            AppendCompared(out, row, " ниже ");
        out += Messages::Quoted(op) + " в стек";
        break;
    }
    case TBuildAction::PopOperation:
        AppendCompared(out, row, " не ниже ");
        // Equal priorities still pop, which groups from the left: 8-4-2 becomes 8 4 - 2 - and
        // gives 2. For the same reason 2^3^2 gives 64 here and not 512, hence the extra words for
        // «^».
        if (row.StackPriority == row.Priority) {
            out += "приоритеты равны, а операции левоассоциативны — первой выполняется левая, " +
                   Messages::Quoted(moved) + "; ";
            if (moved == "^")
                out += "в математике «2^3^2» обычно значит «2^(3^2)», здесь это пишут со скобками; ";
        }
        out += Messages::Quoted(moved) + " в Полиз";
        break;
    case TBuildAction::PopToBracket:
        out += "на вершине стека " + Messages::Quoted(moved) + ", а не «(»: " + Messages::Quoted(moved) + " в Полиз";
        break;
    case TBuildAction::DropBracket: out += "на вершине стека «(»: пара скобок закрыта"; break;
    case TBuildAction::StrayBracket: out += "стек пуст, «(» в нём нет: «)» в Полиз"; break;
    case TBuildAction::Drain:
        out += moved == "(" ? "конец выражения: непарная «(» тоже уходит в Полиз"
                            : "конец выражения: стек уходит в Полиз с вершины";
        break;
    }
}

std::string TranslationRule(const TTranslationRow &row)
{
    std::string out;
    AppendTranslationRule(out, row);
    return out;
}
