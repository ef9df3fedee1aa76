#include "CommandLine.h"

#include "Application.h"
#include "ReportFile.h"
#include "Version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <mutex>

#include <unistd.h>

namespace {

// The options that QGuiApplication, QApplication and the xcb plugin take
// themselves. The parser must know them, or "-platform xcb" would be an
// unknown option; the help leaves them out, as Qt documents them.
constexpr std::initializer_list<const char *> QtValueOptions = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
    "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
    "geometry", "title", "icon", "name", "visual", "style", "stylesheet",
};
constexpr std::initializer_list<const char *> QtFlagOptions = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability",
};

void Print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Only the names a session may give count: Qt picks xcb or wayland from them.
bool DisplayNamed(const QString &platform)
{
    return !platform.isEmpty() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

const char *const SessionAdvice = "запустите программу из меню рабочего стола или из терминала внутри сеанса; "
                                  "arith-trace работает и без него";

// What the display opening watches. Qt may write from another thread, so it is shared under a lock.
struct TOpening {
    std::mutex Lock;
    bool Active = false;
    bool NeedsDisplay = false;
    QByteArray Line; // for a display that cannot be reached
    QtMessageHandler Previous = nullptr;
    int Stderr = -1;           // the real standard error, while fd 2 goes to Held
    std::FILE *Held = nullptr; // what Qt and the display libraries wrote meanwhile
};
TOpening Opening;

// Gives fd 2 back; what went to Held meanwhile is written there when wanted.
void RestoreStderr(bool writeHeld)
{
    if (Opening.Stderr < 0)
        return;
    std::fflush(stderr);
    ::dup2(Opening.Stderr, STDERR_FILENO);
    ::close(Opening.Stderr);
    Opening.Stderr = -1;
    if (writeHeld) {
        std::rewind(Opening.Held);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, Opening.Held)) > 0;)
            std::fwrite(buffer, 1, n, stderr);
        std::fflush(stderr);
    }
    std::fclose(Opening.Held);
    Opening.Held = nullptr;
}

void Forward(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (Opening.Previous)
        Opening.Previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void WatchFatal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const std::lock_guard lock(Opening.Lock);
    if (!Opening.Active || type != QtFatalMsg) {
        Forward(type, context, message);
        return;
    }
    // Qt could not open its platform, and would abort once this returns.
    if (Opening.NeedsDisplay) {
        // The line goes straight to the real standard error; fd 2 stays held,
        // as the font configuration may still be read (and warned of) beside.
        WriteAll(Opening.Stderr >= 0 ? Opening.Stderr : STDERR_FILENO, Opening.Line);
        std::_Exit(1);
    }
    RestoreStderr(true);
    Forward(type, context, message);
    std::fflush(stderr);
    std::_Exit(1);
}

// The platform as Qt takes it: -platform (or --platform) with its value, then QT_QPA_PLATFORM.
QString PlatformArgument(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return QString();
}

// Qt picks xcb or wayland by itself when nothing is named; each of a list
// ("wayland;xcb") with its options ("xcb:x=1") must be one of them.
bool NeedsDisplay(const QString &platforms)
{
    if (platforms.isEmpty())
        return true;
    for (const QString &entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
            return false;
    }
    return true;
}

QString UnreachableDisplayLine(const QString &platformArgument)
{
    QStringList named;
    if (!platformArgument.isEmpty())
        named << QStringLiteral("-platform ") + platformArgument;
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            named << QStringLiteral("%1=%2").arg(QLatin1String(variable), qEnvironmentVariable(variable));
    }
    return QStringLiteral("arith: графический сеанс недоступен (%1): %2\n")
        .arg(named.join(QStringLiteral(", ")), QString::fromUtf8(SessionAdvice));
}

// Nothing when a display may be had; else the status, with the line that says why not.
std::optional<int> DisplayCheck(const QString &platform)
{
    if (DisplayNamed(platform))
        return std::nullopt;
    Print(stderr, QStringLiteral("arith: нужен графический сеанс (X11 или Wayland): %1\n")
                      .arg(QString::fromUtf8(SessionAdvice)));
    return 1;
}

} // namespace

TDisplayOpening::TDisplayOpening(int argc, char **argv)
{
    QString platform = PlatformArgument(argc, argv);
    const QString argument = platform;
    if (platform.isEmpty())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const std::lock_guard lock(Opening.Lock);
    Opening.NeedsDisplay = NeedsDisplay(platform);
    Opening.Line = UnreachableDisplayLine(argument).toLocal8Bit();
    // libxcb and libwayland write to fd 2 themselves: it is held, to be
    // dropped when the one line says it all.
    std::fflush(stderr);
    if ((Opening.Held = std::tmpfile())) {
        Opening.Stderr = ::dup(STDERR_FILENO);
        if (Opening.Stderr < 0 || ::dup2(::fileno(Opening.Held), STDERR_FILENO) < 0) {
            if (Opening.Stderr >= 0)
                ::close(Opening.Stderr);
            Opening.Stderr = -1;
            std::fclose(Opening.Held);
            Opening.Held = nullptr;
        }
    }
    Opening.Active = true;
    Opening.Previous = qInstallMessageHandler(WatchFatal);
}

TDisplayOpening::~TDisplayOpening()
{
    qInstallMessageHandler(Opening.Previous);
    const std::lock_guard lock(Opening.Lock);
    Opening.Active = false;
    // The platform opened: what was said on the way (a fallback from wayland to xcb, say) is still worth reading.
    RestoreStderr(true);
}

std::optional<int> HandleCommandLine(int argc, char **argv)
{
    // The usual start: nothing to parse, so neither a core application nor
    // the translation of a usage text that will not be shown.
    if (argc <= 1)
        return DisplayCheck(QString());

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // The usage line names the program as a user types it, not the path it
    // was started by; a core application (no display) supplies that name.
    static int usageArgc = 1;
    static char usageName[] = "arith";
    static char *usageArgv[] = {usageName, nullptr};
    QCoreApplication core(usageArgc, usageArgv);
    QCoreApplication::setApplicationName(QStringLiteral("arith"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ARITH_VERSION));
    // Qt writes the usage line and the parser's errors itself: in Russian, like the window.
    const std::unique_ptr<QTranslator> translation = LoadQtTranslation();
    if (translation)
        QCoreApplication::installTranslator(translation.get());

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Окно «Трансляция Арифметических Выражений»: переводит выражение в Полиз\n"
        "(обратную польскую запись), показывает его лексемы и таблицы и вычисляет его.\n"
        "Принимает и параметры самой Qt (-platform, -style...). Для терминала есть arith-trace."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("показать эту справку и выйти"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("показать версию и выйти"));
    parser.addOption(help);
    parser.addOption(version);
    for (const char *name : QtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : QtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    QString error;
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Лишний аргумент «%1»: окно не принимает выражений в командной строке.")
                    .arg(parser.positionalArguments().constFirst());
    if (!error.isEmpty()) {
        Print(stderr, QStringLiteral("arith: %1\n\n%2").arg(error, parser.helpText()));
        return 2;
    }
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("arith %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    return DisplayCheck(parser.value(QStringLiteral("platform")));
}
