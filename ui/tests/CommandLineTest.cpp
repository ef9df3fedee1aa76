/*
 * Runs the built program as a child process once for every row of a table and checks how it ends
 * and what it prints. A row gives the arguments, the environment changes, the expected exit code
 * and a regular expression for each output stream. Qt Test fills the table first, then calls the
 * test function anew per row, so rows share no process, environment or temporary directory. The
 * child has to end by itself: a row that opened the window would run into the time limit and fail.
 */
#include "Version.h"

#include <QtTest>

#include <sys/resource.h>

// The built window started as a user starts it from a terminal: with no
// display, so that what needs none is seen to need none.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test by name, the slot's name plus _data, so the two are renamed
    // together. A row streams its five values in the order the columns are added and in exactly
    // their types.
    void exitsAsTheArgumentsAsk_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // NAME=VALUE, on top of a session without a display; %RUNTIME% is an empty directory of the user's
        QTest::addColumn<QStringList>("environment");
        // 0 after help or version, 2 when the arguments are refused, 1 when they are accepted but
        // no display or platform can be opened.
        QTest::addColumn<int>("status");
        // The patterns are searched for, not matched against the whole output: without ^ and $ a
        // pattern accepts any text around it.
        QTest::addColumn<QString>("out"); // patterns
        QTest::addColumn<QString>("err");

        // Appended to an error's pattern: the leading newlines demand a blank line between the
        // message and the usage text. The brackets are escaped to stand for themselves.
        const QString usage = QStringLiteral("\n\nИспользование: arith \\[параметры\\]\n");
        // A dot does not match a newline here, so (.|\n)* is what crosses lines. --help has to be
        // listed before --version.
        const QString helpText = QStringLiteral("^Использование: arith \\[параметры\\]\n(.|\n)*--help(.|\n)*--version");
        const QString version = QStringLiteral("^arith " ARITH_VERSION "\n$");
        const QString none = QStringLiteral("^$");
        // [^\n]* cannot leave its line, so with \n$ after it no second line of text may follow the
        // message.
        const QString noDisplay = QStringLiteral("^arith: нужен графический сеанс[^\n]*\n$");
        const QString qtFailed = QStringLiteral("no Qt platform plugin could be initialized");

        QTest::newRow("help") << QStringList{"--help"} << QStringList{} << 0 << helpText << none;
        QTest::newRow("help, short") << QStringList{"-h"} << QStringList{} << 0 << helpText << none;
        QTest::newRow("help beside a Qt option") << QStringList{"-platform", "xcb", "--help"} << QStringList{} << 0
                                                 << helpText << none;
        // The lookahead searches the whole output from its start and fails if --platform is
        // anywhere in it. Without the ^ the search could begin again beyond the option and match
        // there.
        QTest::newRow("help leaves Qt's options out") << QStringList{"--help"} << QStringList{} << 0
                                                      << QStringLiteral("^(?!(.|\n)*--platform)") << none;
        QTest::newRow("version") << QStringList{"--version"} << QStringList{} << 0 << version << none;
        QTest::newRow("version, short") << QStringList{"-v"} << QStringList{} << 0 << version << none;
        QTest::newRow("version beside Qt options") << QStringList{"-style", "fusion", "--platform=xcb", "-v"}
                                                   << QStringList{} << 0 << version << none;
        // The same DISPLAY without --version ends with status 1 in a later row, so status 0 here
        // shows that the version is printed before any connection is tried.
        QTest::newRow("version connects to no display") << QStringList{"--version"} << QStringList{"DISPLAY=:9999"}
                                                        << 0 << version << none;

        QTest::newRow("unknown option") << QStringList{"--bogus"} << QStringList{} << 2 << none
                                        << QStringLiteral("^arith: Неизвестный параметр «bogus».") + usage;
        QTest::newRow("unknown single-dash option") << QStringList{"-x"} << QStringList{} << 2 << none
                                                    << QStringLiteral("^arith: Неизвестный параметр «x».") + usage;
        // The error wins over the help that was asked for: status 2, and nothing on standard
        // output.
        QTest::newRow("unknown option before --help") << QStringList{"--bogus", "--help"} << QStringList{} << 2
                                                      << none << QStringLiteral("Неизвестный параметр «bogus»");
        QTest::newRow("Qt option without its value") << QStringList{"-platform"} << QStringList{} << 2 << none
                                                     << QStringLiteral("^arith: Отсутствует значение после «-platform».");
        // The plus is escaped, as a bare a+b would match «aab» and not the argument itself.
        QTest::newRow("an argument the window does not take")
            << QStringList{"a+b"} << QStringList{} << 2 << none << QStringLiteral("^arith: Лишний аргумент «a\\+b»");
        // After -- even a known option is a plain argument, so it is refused as one too many and
        // no version is printed.
        QTest::newRow("an argument after --")
            << QStringList{"--", "--version"} << QStringList{} << 2 << none << QStringLiteral("Лишний аргумент «--version»");

        QTest::newRow("no display") << QStringList{} << QStringList{} << 1 << none << noDisplay;
        QTest::newRow("no display, a Qt option naming no platform") << QStringList{"-style", "fusion"} << QStringList{}
                                                                    << 1 << none << noDisplay;
        QTest::newRow("empty variables name no display")
            << QStringList{} << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="} << 1 << none << noDisplay;

        // A display that is named but cannot be reached: one line naming it, as with none.
        const auto unreachable = [](const QString &named) {
            // The named settings are escaped, since dots and other special characters in them must
            // match literally. The advice that mentions arith-trace has to stand on the same line.
            return QStringLiteral("^arith: графический сеанс недоступен \\(") + QRegularExpression::escape(named) +
                   QStringLiteral("\\): [^\n]*arith-trace[^\n]*\n$");
        };
        QTest::newRow("DISPLAY not reached") << QStringList{} << QStringList{"DISPLAY=:9999"} << 1 << none
                                             << unreachable("DISPLAY=:9999");
        // When both are set the message lists the platform first, then the display it was to use.
        QTest::newRow("DISPLAY not reached, xcb named")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:9999"} << 1 << none
            << unreachable("QT_QPA_PLATFORM=xcb, DISPLAY=:9999");
        QTest::newRow("-platform xcb without DISPLAY") << QStringList{"-platform", "xcb"} << QStringList{} << 1 << none
                                                       << unreachable("-platform xcb");
        QTest::newRow("WAYLAND_DISPLAY not there") << QStringList{} << QStringList{"WAYLAND_DISPLAY=nonesuch-0"} << 1
                                                   << none << unreachable("WAYLAND_DISPLAY=nonesuch-0");
        // XDG_RUNTIME_DIR only moves the place where the socket is looked for; the message is not
        // expected to name it.
        QTest::newRow("WAYLAND_DISPLAY not in the runtime directory")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=nonesuch-0", "XDG_RUNTIME_DIR=%RUNTIME%"}
            << 1 << none << unreachable("QT_QPA_PLATFORM=wayland, WAYLAND_DISPLAY=nonesuch-0");
        QTest::newRow("WAYLAND_DISPLAY not there, wayland named")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=nonesuch-0"} << 1 << none
            << unreachable("QT_QPA_PLATFORM=wayland, WAYLAND_DISPLAY=nonesuch-0");
        // With a list, the display variables of both platforms are named, DISPLAY first whatever
        // the order in the list.
        QTest::newRow("neither of a list reached")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:9999", "WAYLAND_DISPLAY=nonesuch-0"}
            << 1 << none << unreachable("QT_QPA_PLATFORM=wayland;xcb, DISPLAY=:9999, WAYLAND_DISPLAY=nonesuch-0");

        // Fontconfig is read beside the platform's start: its warnings are held
        // back with the platform's, and the one line stays the only one.
        QTest::newRow("DISPLAY not reached, the font configuration warns")
            << QStringList{} << QStringList{"DISPLAY=:9999", "FONTCONFIG_FILE=%RUNTIME%/warns.conf"} << 1 << none
            << unreachable("DISPLAY=:9999");
        QTest::newRow("-platform xcb without DISPLAY, the font configuration warns")
            << QStringList{"-platform", "xcb"} << QStringList{"FONTCONFIG_FILE=%RUNTIME%/warns.conf"} << 1 << none
            << unreachable("-platform xcb");
        QTest::newRow("WAYLAND_DISPLAY not there, the font configuration warns")
            << QStringList{} << QStringList{"WAYLAND_DISPLAY=nonesuch-0", "FONTCONFIG_FILE=%RUNTIME%/warns.conf"} << 1
            << none << unreachable("WAYLAND_DISPLAY=nonesuch-0");

        // A platform that needs no display: Qt's own words, which list the platforms there are.
        QTest::newRow("-platform reaches Qt") << QStringList{"-platform", "nonesuch"} << QStringList{} << 1 << none
                                              << QStringLiteral("\"nonesuch\"(.|\n)*") + qtFailed;
        QTest::newRow("QT_QPA_PLATFORM reaches Qt") << QStringList{} << QStringList{"QT_QPA_PLATFORM=nonesuch"} << 1
                                                    << none << QStringLiteral("\"nonesuch\"(.|\n)*") + qtFailed;
    }
    void exitsAsTheArgumentsAsk()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        // The rest of the caller's environment is kept. These four are removed so that a test run
        // inside a desktop session does not open a real window; a row then puts back what it
        // needs.
        QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            session.remove(QString::fromLatin1(name));
        const QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        // A runtime directory is to be open to its owner alone; a complaint about its permissions
        // would add a line to the error output that the one-line patterns reject.
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        {
            QFile warns(runtime.filePath(QStringLiteral("warns.conf"))); // fontconfig warns of the unknown element
            QVERIFY(warns.open(QIODevice::WriteOnly));
            // The text is surely in the file once the block ends and closes it, before the child
            // is started.
            warns.write("<?xml version=\"1.0\"?>\n<fontconfig><nonesuch/></fontconfig>\n");
        }
        for (const QString &assignment : environment) {
            // Splits at the first equals sign, which every entry must have: in "DISPLAY=:9999" it
            // is at 7, so the name is the first 7 characters and the value starts at 8.
            const qsizetype equals = assignment.indexOf(u'=');
            session.insert(assignment.left(equals),
                           assignment.mid(equals + 1).replace(QStringLiteral("%RUNTIME%"), runtime.path()));
        }
        QProcess arith;
        arith.setProcessEnvironment(session);
        // Runs in the child between fork and exec: the limit carries over into the started
        // program, while the test process keeps its own.
        arith.setChildProcessModifier([] {
            const rlimit noCore{0, 0}; // an abort, were it back, would leave core files behind
            setrlimit(RLIMIT_CORE, &noCore);
        });
        arith.start(QStringLiteral(ARITH_EXE), arguments);
        // Also false when the program could not be started at all. The limit is in milliseconds,
        // one minute; if it runs out, the test returns and the destructor of arith kills the
        // child.
        QVERIFY2(arith.waitForFinished(60000), qPrintable(arith.errorString()));

        const QString stdOut = QString::fromLocal8Bit(arith.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(arith.readAllStandardError());
        const auto context = [&] { return qPrintable(QStringLiteral("stdout: %1\nstderr: %2").arg(stdOut, stdErr)); };
        // Checked before the exit code, which means nothing after a crash.
        QVERIFY2(arith.exitStatus() == QProcess::NormalExit, context());
        QVERIFY2(arith.exitCode() == status, context());
        QVERIFY2(QRegularExpression(out).match(stdOut).hasMatch(), context());
        QVERIFY2(QRegularExpression(err).match(stdErr).hasMatch(), context());
    }
};

// Gives the test a core application only, so it runs on a machine without a display itself.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
