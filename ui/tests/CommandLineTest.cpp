#include "Version.h"

#include <QtTest>

#include <sys/resource.h>

// The built window started as a user starts it from a terminal: with no
// display, so that what needs none is seen to need none.
class CommandLineTest : public QObject {
    Q_OBJECT

    // Qt aborted: the arguments went past our own checks to QApplication.
    static constexpr int QtAborted = -1;

private slots:
    void exitsAsTheArgumentsAsk_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE, on top of a session without a display
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // patterns
        QTest::addColumn<QString>("err");

        const QString usage = QStringLiteral("\n\nИспользование: arith \\[параметры\\]\n");
        const QString helpText = QStringLiteral("^Использование: arith \\[параметры\\]\n(.|\n)*--help(.|\n)*--version");
        const QString version = QStringLiteral("^arith " ARITH_VERSION "\n$");
        const QString none = QStringLiteral("^$");
        const QString noDisplay = QStringLiteral("^arith: нужен графический сеанс[^\n]*\n$");
        const QString qtFailed = QStringLiteral("no Qt platform plugin could be initialized");

        QTest::newRow("help") << QStringList{"--help"} << QStringList{} << 0 << helpText << none;
        QTest::newRow("help, short") << QStringList{"-h"} << QStringList{} << 0 << helpText << none;
        QTest::newRow("help beside a Qt option") << QStringList{"-platform", "xcb", "--help"} << QStringList{} << 0
                                                 << helpText << none;
        QTest::newRow("help leaves Qt's options out") << QStringList{"--help"} << QStringList{} << 0
                                                      << QStringLiteral("^(?!(.|\n)*--platform)") << none;
        QTest::newRow("version") << QStringList{"--version"} << QStringList{} << 0 << version << none;
        QTest::newRow("version, short") << QStringList{"-v"} << QStringList{} << 0 << version << none;
        QTest::newRow("version beside Qt options") << QStringList{"-style", "fusion", "--platform=xcb", "-v"}
                                                   << QStringList{} << 0 << version << none;
        QTest::newRow("version connects to no display") << QStringList{"--version"} << QStringList{"DISPLAY=:9999"}
                                                        << 0 << version << none;

        QTest::newRow("unknown option") << QStringList{"--bogus"} << QStringList{} << 2 << none
                                        << QStringLiteral("^arith: Неизвестный параметр «bogus».") + usage;
        QTest::newRow("unknown single-dash option") << QStringList{"-x"} << QStringList{} << 2 << none
                                                    << QStringLiteral("^arith: Неизвестный параметр «x».") + usage;
        QTest::newRow("unknown option before --help") << QStringList{"--bogus", "--help"} << QStringList{} << 2
                                                      << none << QStringLiteral("Неизвестный параметр «bogus»");
        QTest::newRow("Qt option without its value") << QStringList{"-platform"} << QStringList{} << 2 << none
                                                     << QStringLiteral("^arith: Отсутствует значение после «-platform».");
        QTest::newRow("an argument the window does not take")
            << QStringList{"a+b"} << QStringList{} << 2 << none << QStringLiteral("^arith: Лишний аргумент «a\\+b»");
        QTest::newRow("an argument after --")
            << QStringList{"--", "--version"} << QStringList{} << 2 << none << QStringLiteral("Лишний аргумент «--version»");

        QTest::newRow("no display") << QStringList{} << QStringList{} << 1 << none << noDisplay;
        QTest::newRow("no display, a Qt option naming no platform") << QStringList{"-style", "fusion"} << QStringList{}
                                                                    << 1 << none << noDisplay;
        QTest::newRow("empty variables name no display")
            << QStringList{} << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="} << 1 << none << noDisplay;

        QTest::newRow("-platform reaches Qt") << QStringList{"-platform", "nonesuch"} << QStringList{} << QtAborted
                                              << none << QStringLiteral("\"nonesuch\"(.|\n)*") + qtFailed;
        QTest::newRow("QT_QPA_PLATFORM reaches Qt") << QStringList{} << QStringList{"QT_QPA_PLATFORM=nonesuch"}
                                                    << QtAborted << none << QStringLiteral("\"nonesuch\"");
        QTest::newRow("DISPLAY reaches Qt") << QStringList{} << QStringList{"DISPLAY=:9999"} << QtAborted << none
                                            << QStringLiteral("could not connect to display :9999");
        QTest::newRow("WAYLAND_DISPLAY reaches Qt") << QStringList{} << QStringList{"WAYLAND_DISPLAY=nonesuch-0"}
                                                    << QtAborted << none << qtFailed;
    }
    void exitsAsTheArgumentsAsk()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            session.remove(QString::fromLatin1(name));
        for (const QString &assignment : environment) {
            const qsizetype equals = assignment.indexOf(u'=');
            session.insert(assignment.left(equals), assignment.mid(equals + 1));
        }
        QProcess arith;
        arith.setProcessEnvironment(session);
        arith.setChildProcessModifier([] {
            const rlimit noCore{0, 0}; // Qt's abort rows would leave core files behind
            setrlimit(RLIMIT_CORE, &noCore);
        });
        arith.start(QStringLiteral(ARITH_EXE), arguments);
        QVERIFY2(arith.waitForFinished(60000), qPrintable(arith.errorString()));

        const QString stdOut = QString::fromLocal8Bit(arith.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(arith.readAllStandardError());
        const auto context = [&] { return qPrintable(QStringLiteral("stdout: %1\nstderr: %2").arg(stdOut, stdErr)); };
        if (status == QtAborted) {
            QVERIFY2(arith.exitStatus() == QProcess::CrashExit, context());
        } else {
            QVERIFY2(arith.exitStatus() == QProcess::NormalExit, context());
            QVERIFY2(arith.exitCode() == status, context());
        }
        QVERIFY2(QRegularExpression(out).match(stdOut).hasMatch(), context());
        QVERIFY2(QRegularExpression(err).match(stdErr).hasMatch(), context());
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
