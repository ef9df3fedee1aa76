#pragma once

#include "StepRows.h"

#include <utility>
#include <vector>

// Attach with Arith.Observer = &recorder. A new build (SplitTokens or
// BuildPoliz) clears both tables, a new Evaluate clears Evaluation and
// notes the operand table it reads. A refused
// build (too many tokens or operands) leaves Translation empty, as it leaves
// no tokens or no POLIZ.
class TStepRecorder : public IArithObserver {
public:
    std::vector<TTranslationRow> Translation;
    std::vector<TEvaluationRow> Evaluation;
    // The operand table as the last evaluation read it: its rows hold these values.
    std::vector<std::pair<AnsiString, float>> Operands;

    void SplitStarted(const TArith &arith) override;
    void BuildStarted(const TArith &arith) override;
    void BuildStep(const TArith &arith, TBuildAction action, int token, int stackPriority, int priority) override;
    void BuildFinished(const TArith &arith, bool refused) override;

    void EvaluationStarted(const TArith &arith) override;
    void OperandPushed(const TArith &arith, int entry) override;
    void OperationDone(const TArith &arith, int entry, float left, float right, double exact,
                       float stored) override;
    void EvaluationFailed(const TArith &arith) override;

private:
    TEvaluationRow &AddEvaluationRow(const TArith &arith, int entry);
};
