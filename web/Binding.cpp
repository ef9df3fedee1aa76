// The module's JavaScript face: Session's commands, strings in and out.
#include "Session.h"

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <cstddef>
#include <string>

// A text for the script, decoded from UTF-8 as it lies in memory. embind's
// own std::string walks every byte in script for a NUL, twice, before it
// decodes; the page asks for an answer at every command and step.
EM_JS(emscripten::EM_VAL, ArithText, (const char *data, std::size_t size), {
    const bytes = HEAPU8.subarray(data, data + size);
    return Emval.toHandle(UTF8Decoder ? UTF8Decoder.decode(bytes) : UTF8ArrayToString(bytes, 0, size));
});

namespace {

using emscripten::val;

val Text(const std::string &text) { return val::take_ownership(ArithText(text.data(), text.size())); }

// A session's command that answers with a text, answering with it decoded.
template <auto Command>
struct TAnswer;

template <typename R, typename... Args, R (TWebSession::*Command)(Args...)>
struct TAnswer<Command> {
    static val Call(TWebSession &s, Args... args) { return Text((s.*Command)(args...)); }
};

template <typename R, typename... Args, R (TWebSession::*Command)(Args...) const>
struct TAnswer<Command> {
    static val Call(TWebSession &s, Args... args) { return Text((s.*Command)(args...)); }
};

} // namespace

EMSCRIPTEN_BINDINGS(arith)
{
    using namespace emscripten;
    class_<TWebSession>("Session")
        .constructor<>()
        .function("build", &TAnswer<&TWebSession::Build>::Call)
        .function("setValueText", &TAnswer<&TWebSession::SetValueText>::Call)
        .function("reset", &TWebSession::Reset)
        .function("evaluate", &TAnswer<&TWebSession::Evaluate>::Call)
        .function("report", &TAnswer<&TWebSession::Report>::Call)
        .function("operands", &TAnswer<&TWebSession::Operands>::Call)
        .function("forest", &TAnswer<&TWebSession::Forest>::Call)
        .function("stackChange", &TAnswer<&TWebSession::StackChange>::Call)
        .function("checkPoliz", &TAnswer<&TWebSession::CheckPoliz>::Call)
        .function("translationSummary", &TAnswer<&TWebSession::TranslationSummary>::Call)
        .function("practiceStart", &TWebSession::PracticeStart)
        .function("practiceState", &TAnswer<&TWebSession::PracticeState>::Call)
        .function("practiceChoose", &TAnswer<&TWebSession::PracticeChoose>::Call)
        .function("practiceType", &TAnswer<&TWebSession::PracticeType>::Call)
        .function("practiceShow", &TAnswer<&TWebSession::PracticeShow>::Call)
        // Also on the session, for a page that keeps only the session at hand.
        .function("exercise", optional_override([](TWebSession &, int level, double seed) {
                      return Text(TWebSession::Exercise(level, seed));
                  }))
        .function("version", optional_override([](TWebSession &) { return Text(TWebSession::Version()); }));
    function("exercise", optional_override([](int level, double seed) { return Text(TWebSession::Exercise(level, seed)); }));
    function("version", optional_override([] { return Text(TWebSession::Version()); }));
}
