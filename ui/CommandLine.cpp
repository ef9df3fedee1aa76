#include "CommandLine.h"

#include "Application.h"
#include "Version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

#include <cstdio>
#include <initializer_list>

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

} // namespace

std::optional<int> HandleCommandLine(int argc, char **argv)
{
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
    if (!DisplayNamed(parser.value(QStringLiteral("platform")))) {
        Print(stderr, QStringLiteral("arith: нужен графический сеанс (X11 или Wayland): запустите программу из "
                                     "меню рабочего стола или из терминала внутри сеанса; "
                                     "arith-trace работает и без него\n"));
        return 1;
    }
    return std::nullopt;
}
