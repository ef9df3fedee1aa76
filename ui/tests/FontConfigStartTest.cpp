#include "FontConfigStart.h"

#include <QtTest>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

extern char **environ;

namespace {

QStringList Environment()
{
    QStringList entries;
    for (char **entry = environ; *entry; ++entry)
        entries << QString::fromLocal8Bit(*entry);
    return entries;
}

} // namespace

// Qt's platforms take their start-up token out of the environment while the
// fontconfig thread reads it: the start moves each token to the end first,
// whole, and leaves every other variable where it was.
class FontConfigStartTest : public QObject {
    Q_OBJECT

private slots:
    // What the thread read is let go at the end, as Qt's font database does.
    void cleanupTestCase() { FcFini(); }

    void tokensGoLastAndKeepTheirValues_data()
    {
        QTest::addColumn<QStringList>("set"); // NAME=VALUE, set in this order
        QTest::newRow("no token") << QStringList{"ARITH_TEST_BEFORE=1", "ARITH_TEST_AFTER=2"};
        QTest::newRow("the X11 token before another")
            << QStringList{"DESKTOP_STARTUP_ID=menu-42_TIME123", "ARITH_TEST_AFTER=2"};
        QTest::newRow("both tokens, Wayland's first")
            << QStringList{"XDG_ACTIVATION_TOKEN=wl-7", "DESKTOP_STARTUP_ID=x11-8", "ARITH_TEST_AFTER=2"};
        QTest::newRow("an empty token") << QStringList{"DESKTOP_STARTUP_ID=", "ARITH_TEST_AFTER=2"};
    }
    void tokensGoLastAndKeepTheirValues()
    {
        QFETCH(QStringList, set);
        const QStringList tokens{QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("XDG_ACTIVATION_TOKEN")};
        for (const QString &token : tokens)
            ::unsetenv(token.toLatin1().constData());
        for (const QString &assignment : set) {
            const qsizetype equals = assignment.indexOf(u'=');
            ::setenv(assignment.left(equals).toLatin1().constData(), assignment.mid(equals + 1).toLatin1().constData(), 1);
        }
        QStringList expected = Environment();
        for (const QString &token : tokens) {
            const auto at = std::find_if(expected.cbegin(), expected.cend(),
                                         [&](const QString &entry) { return entry.startsWith(token + u'='); });
            if (at != expected.cend())
                expected.move(at - expected.cbegin(), expected.size() - 1);
        }

        StartFontConfig().join();
        QCOMPARE(Environment(), expected);

        for (const QString &assignment : set)
            ::unsetenv(assignment.section(u'=', 0, 0).toLatin1().constData());
    }
};

QTEST_GUILESS_MAIN(FontConfigStartTest)
#include "FontConfigStartTest.moc"
