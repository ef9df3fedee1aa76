// arith-trace's standard input in process: a read that fails, lines too
// long to index, and a sheet read whole against one typed a line at a time.
#include "TraceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- input that cannot be read, and lines too long to index -------------------

// A stream buffer that gives its text and then fails, as a read from a
// directory or a closed descriptor does.
class TFailingBuffer : public std::stringbuf {
public:
    explicit TFailingBuffer(const std::string &text) : std::stringbuf(text) {}

protected:
    int_type underflow() override
    {
        const int_type c = std::stringbuf::underflow();
        if (traits_type::eq_int_type(c, traits_type::eof()))
            throw std::ios_base::failure("read failed");
        return c;
    }
};

TEST(TraceInput, AFailedReadIsAnErrorAfterWhatWasRead)
{
    TFailingBuffer buffer("a+b\n");
    std::istream in(&buffer);
    std::ostringstream out, err;
    EXPECT_EQ(RunTrace({"--brief", "--set", "a=1", "--set", "b=2"}, in, out, err), 1);
    EXPECT_EQ(out.str(), "a+b\ta b +\t3\n");
    EXPECT_EQ(err.str(), "arith-trace: не удалось прочитать стандартный ввод\n");
}

TEST(TraceInput, TheEndOfTheInputIsNoError)
{
    const TRun run = RunTool({"--brief", "--set", "a=1"}, "a");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
}

// The translator's token offsets are of TTokenSpan's type: so is the bound.
static_assert(MaxExpressionBytes >= 0x7FFFFFFFu); // no ordinary line is refused
static_assert(MaxExpressionBytes <= static_cast<std::size_t>(std::numeric_limits<decltype(TTokenSpan::Offset)>::max()));

TEST(TraceInput, ALineLongerThanTheBoundIsRefusedAndTheRunGoesOn)
{
    std::istringstream in("a+b\nabcdef\nb\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunTrace({"--brief", "--set", "a=1", "--set", "b=2"}, in, out, err, 5), 1);
    EXPECT_EQ(out.str(), "a+b\ta b +\t3\nb\tb\t2\n");
    EXPECT_EQ(err.str(), "arith-trace: выражение длиннее 5 байт не разобрать: смещения его лексем не поместятся\n");
}

TEST(TraceInput, ALineLongerThanTheBoundHoldsItsNames)
{
    std::istringstream in("x\n(abc)^2+d\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunTrace({"--brief", "--set", "abc=1", "--set", "x=2", "--set", "d=3", "--set", "2=4"}, in, out, err, 5),
              1);
    EXPECT_EQ(out.str(), "x\tx\t2\n");
    EXPECT_EQ(err.str(), "arith-trace: выражение длиннее 5 байт не разобрать: смещения его лексем не поместятся\n");
}

// ---- a sheet read whole against one typed a line at a time ------------------

// Gives its text a byte at a time, with nothing ever waiting, as a terminal
// where each line is typed after the answer to the last; then ends or fails.
class TTypedBuffer : public std::streambuf {
public:
    TTypedBuffer(std::string text, bool fail) : Text(std::move(text)), Fail(fail) {}

protected:
    int_type underflow() override
    {
        if (At == Text.size()) {
            if (Fail)
                throw std::ios_base::failure("read failed");
            return traits_type::eof();
        }
        Byte = Text[At++];
        setg(&Byte, &Byte, &Byte + 1);
        return traits_type::to_int_type(Byte);
    }

private:
    std::string Text;
    bool Fail;
    std::size_t At = 0;
    char Byte = 0;
};

// A sheet waiting whole in the input is run in lanes side by side; what it
// writes, and the status, must be what the same lines typed one at a time give.
struct SheetInputCase {
    const char *label;
    std::vector<std::string> args;
    std::string sheet;
    bool fail = false;          // the read fails after the sheet
    std::size_t bound = MaxExpressionBytes;
};

std::ostream &operator<<(std::ostream &os, const SheetInputCase &c) { return os << c.label; }

std::string VariedSheet(int lines)
{
    const std::vector<std::string> forms = {
        "(a+b)*c-d/e^2+7", "a+b*2", "x/0", "0.5+a", "q*q", "((a)", "a b", "", "2^3^2", "a\\b+\x01",
        "ж+a", "\xff+b", "y1+y2+y3", "9999^9999", "-5", "a+(b"};
    std::string sheet;
    for (int i = 0; i < lines; ++i)
        sheet += forms[static_cast<std::size_t>(i) % forms.size()] + (i % 7 == 3 ? "\r\n" : "\n");
    return sheet;
}

class SheetInput : public testing::TestWithParam<SheetInputCase> {};

TEST_P(SheetInput, RunsAsTheSameLinesTypedOneAtATime)
{
    const SheetInputCase &c = GetParam();
    std::istringstream whole(c.sheet);
    TFailingBuffer wholeFailing(c.sheet);
    std::istream failing(&wholeFailing);
    TTypedBuffer typedBuffer(c.sheet, c.fail);
    std::istream typed(&typedBuffer);
    std::ostringstream outWhole, errWhole, outTyped, errTyped;
    const int statusWhole = RunTrace(c.args, c.fail ? failing : static_cast<std::istream &>(whole), outWhole,
                                     errWhole, c.bound);
    const int statusTyped = RunTrace(c.args, typed, outTyped, errTyped, c.bound);
    EXPECT_EQ(statusWhole, statusTyped);
    EXPECT_EQ(errWhole.str(), errTyped.str());
    EXPECT_EQ(outWhole.str(), outTyped.str());
    if (c.args.front() != "--brief")
        return;
    // One line out for each line in within the bound.
    std::istringstream lines(c.sheet);
    std::size_t taken = 0;
    for (std::string line; std::getline(lines, line);)
        taken += line.size() - (!line.empty() && line.back() == '\r') <= c.bound;
    EXPECT_EQ(Occurrences(outWhole.str(), "\n"), taken);
}

const std::vector<std::string> SetsAtoE = {"--set", "a=1,5", "--set", "b=2", "--set", "c=3",
                                           "--set", "d=4", "--set", "e=5"};
const std::vector<std::string> BriefAtoE = With({"--brief"}, SetsAtoE);

INSTANTIATE_TEST_SUITE_P(
    TraceInput, SheetInput,
    testing::Values(
        SheetInputCase{"errors_warnings_escapes_and_CRLF", BriefAtoE, VariedSheet(20000)},
        // A name only the last line holds is held; one no line holds is warned of at the end.
        SheetInputCase{"sets_held_late_or_never", With(BriefAtoE, {"--set", "z=1", "--set", "late=2"}),
                       VariedSheet(9000) + "late+1\n"},
        // A long line after others runs alone, in its place.
        SheetInputCase{"a_long_line_among_short_ones", BriefAtoE,
                       VariedSheet(3000) + std::string(100000, 'a') + "+b\n" + VariedSheet(3000)},
        SheetInputCase{"lines_over_the_bound", BriefAtoE, VariedSheet(5000), false, 12},
        SheetInputCase{"a_failed_read_after_the_sheet", BriefAtoE, VariedSheet(6000), true},
        SheetInputCase{"no_end_of_line_at_the_end", BriefAtoE, VariedSheet(5000) + "a+b"},
        // Reports: one document, its entries numbered on across the lanes.
        SheetInputCase{"text", With({"--format=text"}, SetsAtoE), VariedSheet(700)},
        SheetInputCase{"markdown", With({"--format=markdown"}, SetsAtoE), VariedSheet(700)},
        SheetInputCase{"html", With({"--format=html"}, SetsAtoE), VariedSheet(700)},
        SheetInputCase{"csv", With({"--format=csv"}, SetsAtoE), VariedSheet(700)},
        // The compact layout: the first expression's tables are the document's first.
        SheetInputCase{"compact_csv", With({"--format=csv", "--compact"}, SetsAtoE), VariedSheet(700)},
        SheetInputCase{"compact_html", With({"--format=html", "--compact"}, SetsAtoE), VariedSheet(700)},
        SheetInputCase{"json_with_a_long_line", With({"--format=json"}, SetsAtoE),
                       VariedSheet(300) + std::string(20000, 'b') + "*a\n" + VariedSheet(300)},
        SheetInputCase{"kept_table", With({"--format=text", "--keep-table"}, SetsAtoE), VariedSheet(300)}),
    [](const testing::TestParamInfo<SheetInputCase> &p) { return std::string(p.param.label); });

} // namespace
