// The module's JavaScript face: Session's commands, strings in and out.
#include "Session.h"

#include <emscripten/bind.h>

EMSCRIPTEN_BINDINGS(arith)
{
    using namespace emscripten;
    class_<TWebSession>("Session")
        .constructor<>()
        .function("build", &TWebSession::Build)
        .function("setValueText", &TWebSession::SetValueText)
        .function("reset", &TWebSession::Reset)
        .function("evaluate", &TWebSession::Evaluate)
        .function("report", &TWebSession::Report)
        .function("operands", &TWebSession::Operands)
        .function("forest", &TWebSession::Forest)
        .function("stackChange", &TWebSession::StackChange)
        .function("checkPoliz", &TWebSession::CheckPoliz)
        .function("translationSummary", &TWebSession::TranslationSummary)
        .function("practiceStart", &TWebSession::PracticeStart)
        .function("practiceState", &TWebSession::PracticeState)
        .function("practiceChoose", &TWebSession::PracticeChoose)
        .function("practiceType", &TWebSession::PracticeType)
        .function("practiceShow", &TWebSession::PracticeShow)
        // Also on the session, for a page that keeps only the session at hand.
        .function("exercise", optional_override([](TWebSession &, int level, double seed) {
                      return TWebSession::Exercise(level, seed);
                  }))
        .function("version", optional_override([](TWebSession &) { return TWebSession::Version(); }));
    function("exercise", &TWebSession::Exercise);
    function("version", &TWebSession::Version);
}
