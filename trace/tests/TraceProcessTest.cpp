// arith-trace run as a subprocess, for what only the real process shows: the
// locale taken from the environment, standard output on a full device,
// standard input that cannot be read, memory run out, and a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <ostream>
#include <sys/resource.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace {

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// A temporary file, removed when it goes.
class TTempFile {
public:
    explicit TTempFile(const std::string &content = {})
    {
        char name[] = "/tmp/arith-trace-test-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            throw std::runtime_error("mkstemp failed");
        Path = name;
        if (!content.empty() && write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
            throw std::runtime_error("write failed");
        close(fd);
    }
    ~TTempFile() { std::remove(Path.c_str()); }
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;

    std::string Read() const
    {
        std::ifstream in(Path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string Path;
};

// Where the tool's standard output goes, when not to a file the test reads;
// what its standard input is, when not the input given; its memory.
struct TOutput {
    const char *Path = nullptr;      // such as /dev/full
    off_t *InputRead = nullptr;      // receives how far the tool read its standard input
    const char *InputPath = nullptr; // such as / (a directory), instead of the input
    bool InputClosed = false;        // no standard input at all
    rlim_t AddressSpace = 0;         // RLIMIT_AS of the tool, when not 0
    const char *ErrPath = nullptr;   // where standard error goes, when not to a file the test reads
    bool ErrClosed = false;          // no standard error at all
};

// Runs the tool with the environment of the tests but for the locale.
TRun RunTool(const std::vector<std::string> &args, const std::string &input = {}, const std::string &locale = "C",
             TOutput output = {})
{
    TTempFile in(input), out, err;
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("LC_", 0) != 0 && var.rfind("LANG", 0) != 0)
            env.push_back(var);
    }
    env.push_back("LC_ALL=" + locale);

    std::vector<std::string> argv0 = {ARITH_TRACE};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char *> argv, envp;
    for (std::string &a : argv0)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Shared with the child, so that its offset shows how much the tool read.
    const int inputFd = open(output.InputPath ? output.InputPath : in.Path.c_str(), O_RDONLY);
    if (inputFd < 0)
        throw std::runtime_error("open failed");
    const int outFd = open(output.Path ? output.Path : out.Path.c_str(), O_WRONLY | O_TRUNC);
    const int errFd = open(output.ErrPath ? output.ErrPath : err.Path.c_str(), O_WRONLY | O_TRUNC);
    TRun run;
    // fork, not posix_spawn: a limit is set in the child alone.
    const pid_t pid = outFd < 0 || errFd < 0 ? -1 : fork();
    if (pid == 0) {
        if (output.InputClosed)
            close(0);
        else
            dup2(inputFd, 0);
        dup2(outFd, 1);
        if (output.ErrClosed)
            close(2);
        else
            dup2(errFd, 2);
        if (output.AddressSpace) {
            const rlimit limit{output.AddressSpace, output.AddressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        execve(ARITH_TRACE, argv.data(), envp.data());
        _exit(127);
    }
    close(outFd);
    close(errFd);
    if (pid < 0) {
        close(inputFd);
        return run;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.Status = WEXITSTATUS(status);
    if (output.InputRead)
        *output.InputRead = lseek(inputFd, 0, SEEK_CUR);
    close(inputFd);
    run.Out = out.Read();
    run.Err = err.Read();
    return run;
}

// ---- output that cannot be written: said on stderr, and the run stops ---------

struct FullCase {
    const char *name;
    std::vector<std::string> args;
    bool longInput; // many lines on standard input
};

void PrintTo(const FullCase &c, std::ostream *os) { *os << c.name; }

class FullOutput : public testing::TestWithParam<FullCase> {};

TEST_P(FullOutput, OneLineStatusOneAndNoFurtherReading)
{
    const FullCase &c = GetParam();
    std::string input;
    if (c.longInput)
        for (int i = 0; i < 100000; ++i)
            input += "1+2*3\n"; // no variable: no warning to write
    off_t read = -1;
    const TRun run = RunTool(c.args, input, "C", {"/dev/full", &read});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "arith-trace: не удалось записать вывод\n");
    // A tool that went on would read all of its input, however long.
    if (c.longInput) {
        EXPECT_LT(read, static_cast<off_t>(input.size()) / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FullOutput, testing::Values(
    FullCase{"help", {"--help"}, false},
    FullCase{"version", {"--version"}, false},
    FullCase{"brief lines", {"--brief"}, true},
    FullCase{"text report", {}, true},
    FullCase{"json report", {"--format", "json"}, true}));

// ---- warnings that cannot be written: status 1, as for the output -----------

struct ErrCase {
    const char *name;
    std::vector<std::string> args;
    std::string out;
    int status;
};

void PrintTo(const ErrCase &c, std::ostream *os) { *os << c.name; }

class FailedWarnings : public testing::TestWithParam<ErrCase> {};

TEST_P(FailedWarnings, GiveStatusOne)
{
    const ErrCase &c = GetParam();
    for (const TOutput &err : {TOutput{.ErrPath = "/dev/full"}, TOutput{.ErrClosed = true}}) {
        const TRun run = RunTool(c.args, "", "C", err);
        EXPECT_EQ(run.Status, c.status) << (err.ErrClosed ? "closed" : "full");
        EXPECT_EQ(run.Out, c.out) << (err.ErrClosed ? "closed" : "full");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedWarnings, testing::Values(
    ErrCase{"nothing to warn of", {"--brief", "1+2"}, "1+2\t1 2 +\t3\n", 0},
    ErrCase{"a variable without a value", {"--brief", "a"}, "a\ta\t-1\n", 1},
    ErrCase{"a value no digit of which is kept", {"--brief", "--set", "a=1e-50", "a"}, "a\ta\t0\n", 1},
    ErrCase{"a usage error keeps its status", {"--format", "pdf"}, "", 2}));

TEST(TraceStderr, FullWithTheOutputFullGivesStatusOne)
{
    const TRun run = RunTool({"--brief", "a"}, "", "C", {.Path = "/dev/full", .ErrPath = "/dev/full"});
    EXPECT_EQ(run.Status, 1);
}

// ---- standard input that cannot be read: an error, not an empty input --------

struct UnreadableCase {
    const char *name;
    TOutput input;
};

void PrintTo(const UnreadableCase &c, std::ostream *os) { *os << c.name; }

class UnreadableInput : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableInput, OneLineAndStatusOne)
{
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--format", "json"},
                                                 std::vector<std::string>{"--brief"}}) {
        const TRun run = RunTool(args, "", "C", GetParam().input);
        EXPECT_EQ(run.Status, 1) << args[0];
        EXPECT_EQ(run.Err, "arith-trace: не удалось прочитать стандартный ввод\n") << args[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableInput, testing::Values(
    UnreadableCase{"closed", {.InputClosed = true}},
    UnreadableCase{"a directory", {.InputPath = "/"}}));

TEST(TraceInput, AnEmptyInputIsNoError)
{
    const TRun run = RunTool({"--format", "json"}, "");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "[]\n");
    EXPECT_EQ(run.Err, "");
}

// ---- memory run out: one line and status 1, not the runtime's abort ------------

TEST(TraceMemory, ExhaustedMemoryGivesOneLineAndStatusOne)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    // A line of 40 MiB cannot be read in 80 MiB: its buffer grows from 32 to
    // 64 MiB on the way. Memory, not the input, failed.
    const std::string input = std::string(40 << 20, 'x') + "\n";
    for (const char *format : {"text", "json"}) {
        const TRun run = RunTool({"--format", format}, input, "C", {.AddressSpace = rlim_t(80) << 20});
        EXPECT_EQ(run.Status, 1) << format;
        EXPECT_EQ(run.Err, "arith-trace: не хватило памяти\n") << format;
    }
}

// ---- the user's decimal separator ---------------------------------------------

TEST(TraceLocale, RussianSeparatorShowsButJsonKeepsThePoint)
{
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no ru_RU.UTF-8 locale here";
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(RunTool({"--brief", "--set", "a=1.5", "a/2"}, "", "ru_RU.UTF-8").Out, "a/2\ta 2 /\t0,75\n");
    const TRun json = RunTool({"--format", "json", "--set", "a=1,5", "a/2"}, "", "ru_RU.UTF-8");
    EXPECT_NE(json.Out.find("\"value\":0.75,"), std::string::npos) << json.Out;
    const TRun csv = RunTool({"--format", "csv", "--set", "a=1,5", "a/2"}, "", "ru_RU.UTF-8");
    EXPECT_NE(csv.Out.find("a/2,a 2 /,Значение,\"0,75\",,"), std::string::npos) << csv.Out;
    // A worksheet's answers as a student writes them here; in JSON with the point.
    const std::vector<std::string> sheet = {"--exercises", "1", "--level", "2"}; // 9/7/3/(n*x): 0.4286
    EXPECT_NE(RunTool(sheet, "", "ru_RU.UTF-8").Out.find("  0,4286  "), std::string::npos);
    const std::string key = RunTool({"--exercises", "1", "--level", "2", "--format", "json"}, "", "ru_RU.UTF-8").Out;
    EXPECT_NE(key.find("\"answer\":0.4286}"), std::string::npos) << key;
}

} // namespace

// ---- a terminal: each line typed is answered before the next is typed --------

// The tool on a pseudo-terminal, as someone typing at a terminal has it:
// standard input and output the terminal, no echo, no output processing.
class TTerminal {
public:
    TTerminal(const std::vector<std::string> &args)
    {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        const std::string slave = ptsname(Master);
        // Set before the child runs, lest the first keys typed be echoed.
        const int terminal = open(slave.c_str(), O_RDWR | O_NOCTTY);
        termios mode{};
        if (terminal < 0 || tcgetattr(terminal, &mode) != 0)
            throw std::runtime_error("no pseudo-terminal");
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(terminal, TCSANOW, &mode);
        std::vector<std::string> argv0 = {ARITH_TRACE};
        argv0.insert(argv0.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : argv0)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        Pid = fork();
        if (Pid == 0) {
            setsid();
            dup2(terminal, 0);
            dup2(terminal, 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            setenv("LC_ALL", "C", 1);
            execv(ARITH_TRACE, argv.data());
            _exit(127);
        }
        close(terminal);
    }
    ~TTerminal()
    {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        close(Master);
    }
    TTerminal(const TTerminal &) = delete;
    TTerminal &operator=(const TTerminal &) = delete;

    void Type(const std::string &text) { ASSERT_EQ(write(Master, text.data(), text.size()), ssize_t(text.size())); }

    // What the tool wrote until `lines` line ends, or what came in 10 s.
    std::string Answer(int lines)
    {
        std::string got;
        while (std::count(got.begin(), got.end(), '\n') < lines) {
            pollfd fd{Master, POLLIN, 0};
            if (poll(&fd, 1, 10000) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(Master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // All the tool writes, until it ends.
    std::string Rest()
    {
        std::string got;
        for (;;) {
            pollfd fd{Master, POLLIN, 0};
            if (poll(&fd, 1, 10000) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(Master, buffer, sizeof buffer);
            if (n <= 0) // EIO once the tool has closed the terminal
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    int Status()
    {
        int status = 0;
        const pid_t pid = std::exchange(Pid, -1);
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int Master = -1;
    pid_t Pid = -1;
};

TEST(TraceTerminal, EachLineTypedIsAnsweredBeforeTheNext)
{
    TTerminal terminal({"--brief", "--set", "a=1", "--set", "b=2"});
    terminal.Type("a+b\n");
    EXPECT_EQ(terminal.Answer(1), "a+b\ta b +\t3\n");
    terminal.Type("a*b\n");
    EXPECT_EQ(terminal.Answer(1), "a*b\ta b *\t2\n");
    // Lines pasted at once are all answered, in order.
    terminal.Type("a-b\nb/a\n");
    EXPECT_EQ(terminal.Answer(2), "a-b\ta b -\t-1\nb/a\tb a /\t2\n");
    terminal.Type("\x04"); // the end of the input, as Ctrl+D gives it
    EXPECT_EQ(terminal.Status(), 0);
}

// A name that would command the terminal, or turn its line around, reaches
// it escaped in every format; written to a file, HTML and JSON carry it as it is.
TEST(TraceTerminal, EveryFormatReachesTheTerminalEscaped)
{
    const std::string name = "x\x1B[31m\a\u202E\u009B\u0085y";
    for (const std::string format : {"text", "markdown", "html", "csv", "json"}) {
        const std::vector<std::string> args = {"--format", format, name + "+1"};
        TTerminal terminal(args);
        const std::string shown = terminal.Rest();
        EXPECT_EQ(terminal.Status(), 0) << format;
        for (const std::string raw : {"\x1B", "\a", "\u202E", "\u009B", "\u0085"})
            EXPECT_EQ(shown.find(raw), std::string::npos) << format << "\n" << shown;
        const std::string escaped =
            format == "json" ? "x\\u001b[31m\\u0007\\u202E\\u009B\\u0085y" : "x␛[31m␇\\u202E\\u009B\\u0085y";
        EXPECT_NE(shown.find(escaped), std::string::npos) << format << "\n" << shown;
        const std::string written = RunTool(args).Out;
        EXPECT_EQ(written.find("\u202E") != std::string::npos, format == "html" || format == "json") << format;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), std::count(written.begin(), written.end(), '\n'))
            << format;
    }
}

TEST(TraceTerminal, PlainReportsReachTheTerminalAsWritten)
{
    for (const std::string format : {"text", "markdown", "html", "csv", "json"}) {
        const std::vector<std::string> args = {"--format", format, "--set", "скорость=2", "скорость*(1+2)"};
        TTerminal terminal(args);
        EXPECT_EQ(terminal.Rest(), RunTool(args).Out) << format;
        EXPECT_EQ(terminal.Status(), 0) << format;
    }
}
