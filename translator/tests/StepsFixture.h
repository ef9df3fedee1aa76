#pragma once

// The step tests' translator with a recorder, and the recorded rows in lines.
#include "Commands.h"
#include "Messages.h"
#include "StackReplay.h"
#include "StepRecorder.h"
#include "StepRows.h"
#include "StepTexts.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace steps_test {

using Values = std::vector<std::pair<std::string, float>>;

// «Создать Полиз»; a recorder the test attached stays attached.
inline void Build(TArith &arith, const std::string &expression) { TCommands(arith, false).Build(expression); }

inline void Apply(TArith &arith, const Values &values)
{
    TCommands commands(arith, false);
    for (const auto &[name, value] : values)
        EXPECT_EQ(commands.SetValue(name, value), TValueOutcome::Given) << name;
}

inline std::string Join(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

inline std::string Join(const std::vector<float> &values)
{
    std::string text;
    for (const float value : values)
        text += (text.empty() ? "" : " ") + FloatToStr(value);
    return text;
}

// A row in one line: token | action | rule | stack | POLIZ, the POLIZ read
// from the translator that built it.
inline std::string Line(const TTranslationRow &row, const std::vector<std::string> &stack, const TArith &arith)
{
    EXPECT_LE(row.PolizCount, arith.PolizCount) << row.Number;
    EXPECT_EQ(static_cast<int>(stack.size()), row.StackDepth) << row.Number;
    const std::vector<std::string> poliz(arith.Poliz.begin(), arith.Poliz.begin() + row.PolizCount);
    return row.TokenText.str() + " | " + TranslationAction(row) + " | " + TranslationRule(row) + " | " + Join(stack) +
           " | " + Join(poliz);
}

// entry | action | stack, and "!" before an error row.
inline std::string Line(const TEvaluationRow &row, const std::vector<float> &stack, const TArith &)
{
    EXPECT_EQ(static_cast<int>(stack.size()), row.StackDepth) << row.Number;
    return (row.IsError ? "!" : "") + row.EntryText.str() + " | " + EvaluationAction(row) + " | " + Join(stack);
}

// The error row says the translator's error, or the operation it failed
// with and the fault: «3 / 0: деление на ноль».
inline bool ErrorRowSays(const TEvaluationRow &row, const std::string &error)
{
    return row.Error == error || (row.Error.ends_with(": " + std::string(Messages::FaultOf(error))) &&
                                  row.Error.find(row.EntryText.str()) != std::string::npos);
}

template <typename Row>
inline std::vector<std::string> Lines(const std::vector<Row> &rows, const TArith &arith)
{
    std::vector<std::string> lines;
    using TReplay = std::conditional_t<std::is_same_v<Row, TTranslationRow>, TOperationStackReplay, TValueStackReplay>;
    TReplay stacks(rows);
    for (std::size_t i = 0; i < rows.size(); ++i)
        lines.push_back(Line(rows[i], stacks.After(i), arith));
    return lines;
}

class Recorded : public testing::Test {
protected:
    Recorded() { arith.Observer = &recorder; }

    TArith arith;
    TStepRecorder recorder;
};
} // namespace steps_test
