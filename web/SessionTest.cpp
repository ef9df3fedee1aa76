// The page's session, natively: what the binding hands to JavaScript must be
// valid JSON whatever the names hold, and say what the window shows.
#include "Session.h"

#include "JsonReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

using test_json::ReadJson;

// start and length are UTF-16 units, not bytes.
struct FaultCase {
    const char *name;
    const char *expression;
    int start;
    int length;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class Fault : public testing::TestWithParam<FaultCase> {};

// Where the window selects the fault in Edit1, in the units a JavaScript
// string counts.
TEST_P(Fault, MarkedWhereTheWindowMarksIt)
{
    TWebSession session;
    // An expression that did not build would leave no division to fault, so the test stops here.
    ASSERT_TRUE(ReadJson(session.Build(GetParam().expression))["built"].Bool());
    const auto result = ReadJson(session.Evaluate());
    EXPECT_FALSE(result["ok"].Bool());
    EXPECT_TRUE(result["value"].IsNull());
    EXPECT_NE(result["error"].String(), "");
    EXPECT_EQ(result["faultStart"].Number(), GetParam().start);
    EXPECT_EQ(result["faultLength"].Number(), GetParam().length);
}

// The mark covers the operator, not the zero after it. In "я+1/0" the slash is unit 3 though byte
// 4, and after the emoji it is unit 4 though byte 6, so an offset left in bytes fails these two
// cases.
INSTANTIATE_TEST_SUITE_P(Cases, Fault, testing::Values(
    FaultCase{"division by zero", "4/0", 1, 1},
    FaultCase{"after Cyrillic", "я+1/0", 3, 1},
    FaultCase{"after an emoji", "\xF0\x9F\x98\x80+1/0", 4, 1},
    FaultCase{"a long name", "abc/0", 3, 1}));

TEST(Session, BuildAsTheWindowShowsIt)
{
    TWebSession session;
    const auto built = ReadJson(session.Build("a+b*2"));
    EXPECT_TRUE(built["built"].Bool());
    // Every token carries its own bars and a space on each side, hence two spaces between
    // neighbours.
    EXPECT_EQ(built["tokensText"].String(), " |a|  |+|  |b|  |*|  |2| ");
    EXPECT_EQ(built["poliz"].String(), "ab2*+");
    // Checked fatally because the next line indexes the array. The literal 2 is an operand but not
    // a variable.
    ASSERT_EQ(built["variables"].Array().size(), 2u);
    EXPECT_EQ(built["variables"][1].String(), "b");

    std::string tooLong = "a"; // 51 tokens, one past the translator's 50
    for (int i = 0; i < 25; ++i)
        tooLong += "+a";
    // The same session is used on purpose: the "ab2*+" and the variables of the build before must
    // not show through a refused one.
    const auto refused = ReadJson(session.Build(tooLong));
    EXPECT_FALSE(refused["built"].Bool());
    EXPECT_NE(refused["error"].String(), "");
    EXPECT_EQ(refused["poliz"].String(), "");
    EXPECT_TRUE(refused["variables"].Array().empty());
}

// Names that break JSON written by hand come back whole: quotes,
// backslashes, a control character, markup, a broken byte (as U+FFFD).
TEST(Session, NamesAreSafeInEveryResult)
{
    const std::string name = "q\"\\\x01<&>\xC2\xAB";
    TWebSession session;
    const auto built = ReadJson(session.Build(name + "+1"));
    ASSERT_TRUE(built["built"].Bool());
    EXPECT_EQ(built["variables"][0].String(), name);
    EXPECT_EQ(session.SetValueText(name, "2"), "given");
    EXPECT_EQ(ReadJson(session.Operands())[0]["name"].String(), name);
    EXPECT_EQ(ReadJson(session.Evaluate())["valueText"].String(), "3");
    EXPECT_EQ(ReadJson(session.Report("json"))["expression"].String(), name + "+1");
    session.StepEntry();
    EXPECT_EQ(ReadJson(session.StepTable("translation"))["rows"][0]["cells"][1].String(), name);
    const auto view = ReadJson(session.StepView("tree", false, -1, 0));
    EXPECT_EQ(view["tree"]["nodes"][0]["text"].String(), name);
    EXPECT_EQ(view["valueStack"]["items"][0].String(), "2");

    const auto broken = ReadJson(session.Build("\xFF+1"));
    EXPECT_TRUE(broken["built"].Bool());
    EXPECT_EQ(broken["poliz"].String(), "\xEF\xBF\xBD" "1+");
}

// outcome is compared whole, so a change to the wording of a message has to be made here too.
struct ValueCase {
    const char *name;
    const char *operand;
    const char *text;
    const char *outcome;
};

void PrintTo(const ValueCase &c, std::ostream *os) { *os << c.name; }

class SetValue : public testing::TestWithParam<ValueCase> {};

TEST_P(SetValue, Outcome)
{
    TWebSession session;
    session.Build("a+2");
    EXPECT_EQ(session.SetValueText(GetParam().operand, GetParam().text), GetParam().outcome);
}

// The expression "a+2" supplies one variable and one literal, and b is in neither role. The name
// is looked up before the text is read, which is why b with unreadable text gives "unknown" and
// not "invalid". A comma serves as the decimal mark, and 1e39 lies beyond the largest float, about
// 3.4e38.
INSTANTIATE_TEST_SUITE_P(Cases, SetValue, testing::Values(
    ValueCase{"a variable", "a", "1,5", "given"},
    ValueCase{"a number keeps its value", "2", "7", "literal"},
    ValueCase{"no such operand, its text unread", "b", "not a number", "unknown"},
    ValueCase{"unreadable", "a", "x", "invalid: Значение «x» не является числом"},
    ValueCase{"out of range", "a", "1e39", "invalid: Значение «1e39» вне диапазона чисел одинарной точности"}));

TEST(Session, ResetEmptiesTheTable)
{
    TWebSession session;
    session.Build("a+1");
    session.Reset();
    EXPECT_TRUE(ReadJson(session.Operands()).Array().empty());
}

// The page's grid comes as a line a row; rows pair up by position, one list
// shorter than the other included.
TEST(Session, MainNoteReadsTheGridRowByRow)
{
    TWebSession session;
    session.Build("a+b*2");
    session.Evaluate();
    EXPECT_EQ(session.MainNote("a\nb", "3\n4"),
              "Набрано, но не применено: a = 3, b = 4 — нажмите «Изменить Таблицу». Сейчас: a = -1 (не задано), "
              "b = -1 (не задано).");
    EXPECT_EQ(session.MainNote("a\nb", "\n4"), session.MainNote("a\nb\n", "\n4\n"));
    EXPECT_EQ(session.MainNote("a\nb", ""), "Сейчас: a = -1 (не задано), b = -1 (не задано).");
    EXPECT_EQ(session.MainNote("", "3"), session.MainNote("", ""));
}

// What the page may ask wrongly is said so, not taken for an answer.
TEST(Session, WrongRequestsAreRefused)
{
    TWebSession session;
    session.Build("a+1");
    EXPECT_EQ(session.Report("pdf"), "");
    session.StepEntry();
    EXPECT_NE(ReadJson(session.StepTable("both"))["error"].String(), "");
    EXPECT_NE(ReadJson(session.StepView("both", true, -1, -1))["error"].String(), "");
    EXPECT_NE(ReadJson(session.StepChoose("both", 0))["error"].String(), "");
    EXPECT_NE(ReadJson(session.StepType("both", "a"))["error"].String(), "");
    EXPECT_NE(ReadJson(session.StepReveal("both"))["error"].String(), "");
    session.StepPracticeStart("translation");
    EXPECT_EQ(session.StepChoose("translation", 9), "null");
    EXPECT_EQ(session.StepChoose("translation", -1), "null");
    EXPECT_EQ(ReadJson(session.StepView("translation", true, -1, -1))["rows"]["translation"]["visible"].Number(), 0);
}

// Each phase's practice on its own tab: the other phase's rows stay as they were.
TEST(Session, PracticeOnePhaseAtATime)
{
    TWebSession session;
    session.Build("a+1");
    session.SetValueText("a", "2");
    session.Evaluate();
    session.StepEntry();
    session.StepPracticeStart("translation");
    const auto asking = ReadJson(session.StepView("translation", true, -1, -1));
    EXPECT_TRUE(asking["practice"]["asking"].Bool());
    EXPECT_EQ(asking["practice"]["choices"][0]["key"].String(), "1");
    EXPECT_EQ(asking["rows"]["translation"]["visible"].Number(), 0);
    EXPECT_FALSE(ReadJson(session.StepView("evaluation", true, -1, -1))["practice"]["asking"].Bool());
    EXPECT_EQ(ReadJson(session.StepChoose("translation", 0))["tone"].String(), "right");
    EXPECT_EQ(ReadJson(session.StepView("translation", true, -1, -1))["rows"]["translation"]["visible"].Number(), 1);
    EXPECT_EQ(ReadJson(session.StepReveal("translation"))["tone"].String(), "plain");
    session.StepPracticeStop("translation");
    session.StepPracticeStart("evaluation");
    EXPECT_EQ(ReadJson(session.StepType("evaluation", "ошибка"))["tone"].String(), "wrong");
    EXPECT_EQ(ReadJson(session.StepType("evaluation", "2"))["tone"].String(), "right");
}

TEST(Session, ExerciseSeeds)
{
    const auto exercise = ReadJson(TWebSession::Exercise(2, 12345));
    EXPECT_EQ(exercise["level"].Number(), 2);
    EXPECT_NE(exercise["expression"].String(), "");
    // A seed JavaScript cannot hold whole is taken as 0, not as whatever a cast makes of it.
    for (const double seed : {-1.0, std::nan(""), 1e30})
        EXPECT_EQ(TWebSession::Exercise(1, seed), TWebSession::Exercise(1, 0)) << seed;
    // Without this the loop above would also pass for a generator that ignored its seed.
    EXPECT_NE(TWebSession::Exercise(1, 1), TWebSession::Exercise(1, 0));
}

// The JSON holds a single as the double it is; the step table writes the
// value stored in the single's own digits, as the window's does.
TEST(Session, StoredValuesInTheSinglesDigits)
{
    struct Case {
        const char *expression;
        const char *a; // a's value, if the expression has it
        const char *stored;
    };
    TWebSession third;
    ASSERT_TRUE(ReadJson(third.Build("1/3"))["built"].Bool());
    third.Evaluate();
    EXPECT_EQ(ReadJson(third.Report("json"))["evaluation"][2]["stored"].Number(), static_cast<double>(1.0f / 3));

    for (const Case &c : {Case{"1/3", "", "0.33333334"}, Case{"a*1", "0,1", "0.1"}, Case{"a*0", "-1", "-0"},
                          Case{"a*1", "3.4028235e38", "3.4028235E38"}}) {
        SCOPED_TRACE(std::string(c.expression) + ", a = " + c.a);
        TWebSession session;
        ASSERT_TRUE(ReadJson(session.Build(c.expression))["built"].Bool());
        if (*c.a) {
            ASSERT_EQ(session.SetValueText("a", c.a), "given");
        }
        ASSERT_TRUE(ReadJson(session.Evaluate())["ok"].Bool());
        session.StepEntry();
        const auto rows = ReadJson(session.StepTable("evaluation"))["rows"];
        ASSERT_FALSE(rows.Array().empty());
        EXPECT_EQ(rows.Array().back()["cells"][static_cast<std::size_t>(TEvaluationColumn::Stored)].String(), c.stored);
    }
}

} // namespace

namespace {

// A session built and evaluated, its step view given the report.
void Evaluated(TWebSession &session, const std::string &expression,
               std::initializer_list<std::pair<const char *, const char *>> values)
{
    ASSERT_TRUE(ReadJson(session.Build(expression))["built"].Bool());
    for (const auto &[name, value] : values)
        ASSERT_EQ(session.SetValueText(name, value), "given");
    ASSERT_TRUE(ReadJson(session.Evaluate())["ok"].Bool());
    session.StepEntry();
}

} // namespace

// The step view as the page paints it: the marked token where a JavaScript
// string has it, the tree read as the window reads it.
TEST(StepView, MarksCountUtf16AndTheTreeReadsAsTheWindows)
{
    TWebSession session;
    Evaluated(session, "я+b", {{"я", "1"}, {"b", "2"}});
    // Translation row 2 reads b, which starts at byte 3 and unit 2.
    const auto translation = ReadJson(session.StepView("translation", false, 2, -1));
    const auto &pieces = translation["expression"]["pieces"];
    ASSERT_EQ(pieces.Array().size(), 3u);
    EXPECT_EQ(pieces[1]["text"].String(), "b");
    EXPECT_EQ(pieces[1]["start"].Number(), 2);
    EXPECT_TRUE(pieces[1]["marked"].Bool());
    EXPECT_EQ(pieces[2]["start"].Number(), 3);
    EXPECT_EQ(translation["poliz"]["pieces"][0]["start"].Number(), -1);

    const auto table = ReadJson(session.StepTable("evaluation"));
    const int last = static_cast<int>(table["rows"].Array().size()) - 1;
    ASSERT_GE(last, 0);
    EXPECT_EQ(table["rows"][0]["cells"].Array().size(), table["columns"].Array().size());
    const auto evaluation = ReadJson(session.StepView("evaluation", false, -1, last));
    EXPECT_EQ(evaluation["tree"]["words"].String().rfind("+ = ", 0), 0u) << evaluation["tree"]["words"].String();
    EXPECT_NE(evaluation["tree"]["words"].String().find("[отмечен]"), std::string::npos);
    EXPECT_EQ(evaluation["status"]["evaluation"].String(), "Значение выражения: 3");
    EXPECT_FALSE(evaluation["bar"]["next"].Bool());
    EXPECT_TRUE(evaluation["bar"]["atEnd"].Bool());
}

TEST(StepView, PracticeCheckAndExercise)
{
    TWebSession session;
    Evaluated(session, "a+b", {{"a", "1"}, {"b", "2"}});
    session.StepPracticeStart("translation");
    const auto asking = ReadJson(session.StepView("translation", true, -1, -1));
    EXPECT_TRUE(asking["practice"]["asking"].Bool());
    EXPECT_FALSE(asking["practice"]["choices"].Array().empty());
    EXPECT_EQ(asking["practice"]["choices"][0]["key"].String(), "1");
    EXPECT_EQ(asking["rows"]["translation"]["visible"].Number(), 0);
    EXPECT_EQ(session.StepChoose("translation", 99), "null");
    const auto shown = ReadJson(session.StepReveal("translation"));
    EXPECT_EQ(shown["tone"].String(), "plain");
    EXPECT_EQ(shown["row"].Number(), 0);
    EXPECT_EQ(session.StepPracticeStop("translation"), 0);

    EXPECT_TRUE(ReadJson(session.StepCheck("ab+"))["correct"].Bool());
    const auto wrong = ReadJson(session.StepCheck("a+b"));
    EXPECT_FALSE(wrong["correct"].Bool());
    EXPECT_NE(wrong["text"].String(), "");
    EXPECT_NE(ReadJson(session.StepExercise(2, 7))["note"].String().find("--seed 7"), std::string::npos);
    EXPECT_NE(ReadJson(session.StepView("sideways", false, -1, -1))["error"].String(), "");
    EXPECT_NE(ReadJson(session.StepTable("sideways"))["error"].String(), "");
}

// The page's exercise is the step view's own: the main part's «Полиз» and
// the operands stay; «В главное окно» gives the expression, and the view
// follows the main part again from its next command.
TEST(StepView, AnExerciseLeavesTheMainPartAndTheBlindCheckHides)
{
    TWebSession session;
    Evaluated(session, "x+y", {{"x", "5"}});
    const std::string operands = session.Operands();
    const std::string report = session.Report("json");
    const auto exercise = ReadJson(session.StepNewExercise(3, 11));
    const std::string expression = exercise["expression"].String();
    EXPECT_EQ(session.Operands(), operands);
    EXPECT_EQ(session.Report("json"), report);
    session.StepEntry(); // as after a command of the main part
    auto view = ReadJson(session.StepView("translation", true, -1, -1));
    EXPECT_TRUE(view["practice"]["toMain"].Bool());
    EXPECT_NE(view["practice"]["operands"].String(), "");

    session.StepPracticeStart("translation");
    session.StepPracticeStart("evaluation");
    view = ReadJson(session.StepView("evaluation", true, -1, -1));
    EXPECT_TRUE(view["hiding"].Bool());
    EXPECT_EQ(view["rows"]["evaluation"]["visible"].Number(), 0);
    EXPECT_EQ(view["status"]["evaluation"].String().find("Значение выражения:"), std::string::npos);

    EXPECT_EQ(session.StepHandOver(), expression);
    EXPECT_NE(session.StepHandOverNote().find("«Изменить Таблицу»"), std::string::npos);
    session.StepPracticeStop("translation");
    session.StepPracticeStop("evaluation");
    session.StepCheckBegin();
    view = ReadJson(session.StepView("translation", false, 0, 0));
    EXPECT_TRUE(view["checking"].Bool());
    EXPECT_EQ(view["rows"]["translation"]["visible"].Number(), 0);
    EXPECT_EQ(view["poliz"]["pieces"].Array().size(), 1u); // «…»
    const auto answer = ReadJson(session.StepCheckAnswer());
    EXPECT_FALSE(ReadJson(session.StepView("translation", false, 0, 0))["checking"].Bool());
    EXPECT_FALSE(answer["pointsAtStep"].Bool()) << "no check was made";

    session.Build(expression); // the student's own build in the main part
    session.StepEntry();
    view = ReadJson(session.StepView("translation", false, 0, 0));
    EXPECT_FALSE(view["practice"]["toMain"].Bool());
}
