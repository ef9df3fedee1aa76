/*
 * Checks how the application object handles exceptions that escape, which language Qt's own
 * dialogs speak, and what its run returns. main initializes Application before the test object
 * exists and shuts it down after that object is gone, so the slots run with the Qt application
 * already made. Qt Test runs the slots in the order they are declared.
 */
#include "Application.h"
#include "FormFixture.h"

#include <QtTest>

#include <stdexcept>

using namespace FormFixture;

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void guardShowsWhatEscapes_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing thrown") << 0 << true << QString();
        QTest::newRow("platform exception") << 1 << false << QStringLiteral("Значение «x» не является числом");
        QTest::newRow("any other exception") << 2 << false << QString();
    }
    void guardShowsWhatEscapes()
    {
        QFETCH(int, thrown);
        QFETCH(bool, result);
        QFETCH(QString, shown);
        // Starting from false, the row without an exception passes only if Guard really returns
        // true.
        bool returned = false;
        const auto boxes = CloseBoxes([&] {
            returned = Application.Guard([thrown] {
                if (thrown == 1)
                    throw Exception("Значение «x» не является числом");
                if (thrown == 2)
                    throw std::runtime_error("not for the user");
            });
        });
        QCOMPARE(returned, result);
        // The count is compared first: a mismatch leaves the slot, so first() below is not reached
        // on an empty list.
        QCOMPARE(boxes.size(), result ? 0 : 1);
        if (!result) {
            QCOMPARE(boxes.first().icon, QMessageBox::Critical);
            QCOMPARE(boxes.first().text, shown);
        }
    }

    void qtDialogsSpeakRussian()
    {
        // What Qt's own message boxes and file dialogs show on their buttons.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("&Имя файла:"));
    }

    // Last: the application then owns the main window until the process ends.
    void runEndsWithZeroWhenTheWindowCloses()
    {
        Application.CreateForm(Form1);
        QVERIFY(Form1);
        QCOMPARE(Form1->StringGrid1->Cell(0, 1), QStringLiteral("+")); // FormCreate ran
        // A zero timer fires once the event loop is running, so the window closes from inside Run;
        // without it Run would wait for a user.
        QTimer::singleShot(0, [] {
            QVERIFY(Form1->isVisible());
            Form1->close();
        });
        QCOMPARE(Application.Run(), 0);
    }
};

// The application object makes the Qt application, as the tool's own entry does.
int main(int argc, char *argv[])
{
    Application.Initialize(argc, argv);
    int failures = 0;
    {
        ApplicationTest test;
        failures = QTest::qExec(&test, argc, argv);
    }
    Application.Shutdown();
    return failures;
}

#include "ApplicationTest.moc"
