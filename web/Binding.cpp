// The module's face for the script: Session's commands as plain exported
// functions, which Binding.js wraps in a class with the same names. Texts come
// in through the module's input buffers, which the script fills, and go out as
// the bytes and size of the last answer, which it decodes at once.
//
// Not embind: without the eval the page's Content-Security-Policy forbids,
// embind calls through a generic invoker of about 150 ns a call, more than the
// translator's own work on a short expression, and the page calls at every
// command and step.
#include "Session.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

struct TAnswerView {
    const char *Data;
    std::uint32_t Size;
};

std::string Inputs[2];
std::string Answer;
TAnswerView AnswerView;

const TAnswerView *Give(std::string text)
{
    Answer = std::move(text);
    AnswerView = {Answer.data(), static_cast<std::uint32_t>(Answer.size())};
    return &AnswerView;
}

std::string &Input(int slot) { return Inputs[slot & 1]; }

// The argument the script wrote into the buffer: its first size bytes.
const std::string &In(int slot, std::uint32_t size)
{
    std::string &input = Input(slot);
    input.resize(size);
    return input;
}

} // namespace

extern "C" {

// Room for an argument's UTF-8, which the script writes at once: the
// pointer is good until the next call into the module.
EMSCRIPTEN_KEEPALIVE char *arith_input(int slot, std::uint32_t capacity)
{
    std::string &input = Input(slot);
    input.resize(capacity);
    return input.data();
}

EMSCRIPTEN_KEEPALIVE TWebSession *arith_session_new() { return new TWebSession; }
EMSCRIPTEN_KEEPALIVE void arith_session_delete(TWebSession *s) { delete s; }

EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_build(TWebSession *s, std::uint32_t expression)
{
    return Give(s->Build(In(0, expression)));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_set_value_text(TWebSession *s, std::uint32_t name, std::uint32_t text)
{
    return Give(s->SetValueText(In(0, name), In(1, text)));
}
EMSCRIPTEN_KEEPALIVE void arith_reset(TWebSession *s) { s->Reset(); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_evaluate(TWebSession *s) { return Give(s->Evaluate()); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_report(TWebSession *s, std::uint32_t format)
{
    return Give(s->Report(In(0, format)));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_operands(TWebSession *s) { return Give(s->Operands()); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_main_note(TWebSession *s, std::uint32_t names, std::uint32_t values)
{
    return Give(s->MainNote(In(0, names), In(1, values)));
}
EMSCRIPTEN_KEEPALIVE void arith_step_entry(TWebSession *s) { s->StepEntry(); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_table(TWebSession *s, std::uint32_t phase)
{
    return Give(s->StepTable(In(0, phase)));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_view(TWebSession *s, std::uint32_t tab, int practising,
                                                        int translationRow, int evaluationRow)
{
    return Give(s->StepView(In(0, tab), practising != 0, translationRow, evaluationRow));
}
EMSCRIPTEN_KEEPALIVE void arith_step_practice_start(TWebSession *s, std::uint32_t phase)
{
    s->StepPracticeStart(In(0, phase));
}
EMSCRIPTEN_KEEPALIVE int arith_step_practice_stop(TWebSession *s, std::uint32_t phase)
{
    return s->StepPracticeStop(In(0, phase));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_choose(TWebSession *s, std::uint32_t tab, int index)
{
    return Give(s->StepChoose(In(0, tab), index));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_type(TWebSession *s, std::uint32_t tab, std::uint32_t text)
{
    return Give(s->StepType(In(0, tab), In(1, text)));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_reveal(TWebSession *s, std::uint32_t tab)
{
    return Give(s->StepReveal(In(0, tab)));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_check(TWebSession *s, std::uint32_t typed)
{
    return Give(s->StepCheck(In(0, typed)));
}
EMSCRIPTEN_KEEPALIVE void arith_step_check_begin(TWebSession *s) { s->StepCheckBegin(); }
EMSCRIPTEN_KEEPALIVE void arith_step_check_end(TWebSession *s) { s->StepCheckEnd(); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_check_answer(TWebSession *s) { return Give(s->StepCheckAnswer()); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_new_exercise(TWebSession *s, int level, double seed)
{
    return Give(s->StepNewExercise(level, seed));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_hand_over(TWebSession *s) { return Give(s->StepHandOver()); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_hand_over_note(TWebSession *s) { return Give(s->StepHandOverNote()); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_exercise(int level, double seed)
{
    return Give(TWebSession::StepExercise(level, seed));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_step_play(int playing) { return Give(TWebSession::StepPlay(playing != 0)); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_exercise(int level, double seed)
{
    return Give(TWebSession::Exercise(level, seed));
}
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_version() { return Give(TWebSession::Version()); }
EMSCRIPTEN_KEEPALIVE const TAnswerView *arith_elided_quotes(std::uint32_t text)
{
    return Give(TWebSession::ElidedQuotes(In(0, text)));
}

} // extern "C"
