/*
 * Puts the translator's state into short Russian phrases to be spoken. Poliz and Values read the
 * TArith directly, while Step joins the bar's label with texts taken from the recorded row on
 * show. Nothing is kept between calls.
 */
#include "Spoken.h"

#include "Messages.h"
#include "StepTexts.h"
#include "SysUtils.h"

namespace Spoken {

std::string Poliz(const TArith &arith)
{
    std::string text = "Полиз:";
    for (int i = 0; i < arith.PolizCount; ++i)
        text += " " + arith.Poliz[static_cast<std::size_t>(i)].str();
    return text;
}

std::string Values(const TArith &arith, const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names) {
        const int i = arith.OperandTable.IndexOf(name);
        // A negative index means the table lacks the name, so it must be skipped before Items is
        // indexed.
        if (i < 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += name + " = " + FloatToStr(arith.OperandTable.Items[i].Value);
    }
    return text.empty() ? "Значения не заданы" : text;
}

std::string Step(const TStepView &view)
{
    std::string text = view.Bar().Label;
    const TPracticePhase phase = view.Phase();
    const int shown = view.ShownRow(phase);
    // Below zero there is no row to index, so this return must precede the cast to an unsigned
    // index.
    if (shown < 0)
        return text;
    const TReportEntry &entry = view.Entry();
    const auto row = static_cast<std::size_t>(shown);
    std::string rule, remark;
    if (phase == TPracticePhase::Translation) {
        rule = TranslationRule(entry.Translation[row]);
        remark = TStepView::TranslationCell(entry.Translation[row], TTranslationColumn::Remark, entry.Poliz, {});
    } else {
        rule = TStepView::EvaluationCell(entry.Evaluation[row], TEvaluationColumn::Action, {});
        remark = TStepView::EvaluationCell(entry.Evaluation[row], TEvaluationColumn::Remark, {});
    }
    // Empty parts are skipped, so a step without a remark does not end in a stray ". ".
    for (const std::string *part : {&rule, &remark})
        if (!part->empty())
            text += (text.empty() ? "" : ". ") + *part;
    return Messages::ElidedQuotes(text);
}

} // namespace Spoken
