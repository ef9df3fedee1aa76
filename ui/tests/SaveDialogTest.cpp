// Saving a report through the dialog: it asks before anything is replaced,
// and a save that cannot be made says why and leaves the old report.
// SaveFileTest.cpp has what is in the way of the file itself.
#include "FormFixture.h"
#include "ReportFile.h"
#include "SaveFileFixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <cerrno>
#include <sys/stat.h>

using namespace FormFixture;
using namespace SaveFileFixture;

namespace {

using TAnswer = std::function<void(QWidget *)>;

// Runs action and hands each modal window that opens meanwhile to the next
// answer, in turn; one left without an answer is closed with Escape and counted.
int AnswerModals(const std::function<void()> &action, QList<TAnswer> answers)
{
    int unanswered = 0;
    QPointer<QWidget> handled;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || (modal == handled && modal->isVisible()))
            return;
        handled = modal;
        TAnswer answer = [&unanswered](QWidget *w) {
            ++unanswered;
            QTest::keyClick(w, Qt::Key_Escape);
        };
        if (!answers.isEmpty())
            answer = answers.takeFirst();
        // Given from a turn of its own: a timer is not run again while its slot
        // is running, and an answer may open the next window.
        QTimer::singleShot(0, modal, [modal, answer] { answer(modal); });
    });
    timer.start();
    action();
    timer.stop();
    return unanswered + int(answers.size());
}

QLineEdit *FileNameBox(QWidget *dialog) { return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

// Types the name into the save dialog and presses Enter, as a user does.
TAnswer TypeName(const QString &name, QString *shownFirst = nullptr)
{
    return [=](QWidget *dialog) {
        QLineEdit *edit = FileNameBox(dialog);
        if (!edit) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            QFAIL("the dialog has no name box");
        }
        if (shownFirst)
            *shownFirst = edit->text();
        Type(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter may first close the completer's list; a second one saves.
        if (dialog->isVisible())
            QTest::keyClick(edit, Qt::Key_Return);
    };
}

TAnswer Escape(QString *shown = nullptr)
{
    return [=](QWidget *dialog) {
        if (shown && FileNameBox(dialog))
            *shown = FileNameBox(dialog)->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    };
}

// Answers a message box with one of its buttons, keeping what it said.
TAnswer Press(QMessageBox::StandardButton button, QList<Box> *seen)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box)
            seen->append({box->icon(), box->text(), Qt::AutoText});
        QAbstractButton *b = box ? box->button(button) : nullptr;
        if (!b) {
            QTest::keyClick(modal, Qt::Key_Escape);
            QFAIL(qPrintable(QStringLiteral("no such button on this %1").arg(modal->metaObject()->className())));
        }
        QTest::mouseClick(b, Qt::LeftButton);
    };
}

} // namespace

class SaveDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    // The step window of a built expression, null when it did not open.
    TStepsWindow *OpenSteps(const QString &expression)
    {
        Build(form.get(), expression);
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        return form->StepsWindow;
    }

private slots:
    void init()
    {
        PinCLocale();
        form = OpenForm();
    }
    void cleanup() { form.reset(); }

    // Through «Сохранить…», typing the name as a user does: whatever would be
    // replaced is asked about first, with the extension the save adds on it.
    void dialogAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("mode"); // of the report.md already there
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("saved"); // where the report is at the end, empty for nowhere
        const QString exists = QStringLiteral("Файл «report.md» уже есть. Заменить его?");
        const QString readOnly = QStringLiteral("Файл «report.md» только для чтения. Всё равно заменить его?");
        QTest::newRow("no extension, replaced") << "report" << 0644 << exists << true << "report.md";
        QTest::newRow("no extension, kept") << "report" << 0644 << exists << false << "";
        QTest::newRow("with the extension") << "report.md" << 0644 << exists << true << "report.md";
        QTest::newRow("read-only, replaced") << "report" << 0444 << readOnly << true << "report.md";
        QTest::newRow("read-only, kept") << "report.md" << 0444 << readOnly << false << "";
        QTest::newRow("new name") << "new" << 0644 << "" << false << "new.md";
    }
    void dialogAsksBeforeReplacing()
    {
        QFETCH(QString, typed);
        QFETCH(int, mode);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        QFETCH(QString, saved);
        TStepsWindow *steps = OpenSteps("a+b*2");
        QVERIFY(steps);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(steps->SaveTo(dir.filePath("reference"), TReportFormat::Markdown));
        const QByteArray report = ReadAll(dir.filePath("reference"));
        QVERIFY(QFile::remove(dir.filePath("reference")));
        const QString path = dir.filePath("report.md");
        QVERIFY(Write(path, OldReport));
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

        QList<Box> seen;
        QString reopened;
        QList<TAnswer> answers{TypeName(dir.filePath(typed))};
        if (!question.isEmpty())
            answers << Press(yes ? QMessageBox::Yes : QMessageBox::No, &seen);
        if (!question.isEmpty() && !yes)
            answers << Escape(&reopened); // «Нет» goes back to the dialog
        QCOMPARE(AnswerModals([&] { QTest::mouseClick(steps->ButtonSave, Qt::LeftButton); }, answers), 0);

        QCOMPARE(seen.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty()) {
            QCOMPARE(seen.first().icon, QMessageBox::Question);
            QCOMPARE(seen.first().text, question);
        }
        if (!question.isEmpty() && !yes)
            QCOMPARE(reopened, QStringLiteral("report.md"));
        QCOMPARE(ReadAll(path), saved == "report.md" ? report : OldReport);
        if (saved == "new.md")
            QCOMPARE(ReadAll(dir.filePath(saved)), report);
        QCOMPARE(IdOf(path).Mode, mode_t(mode));
    }

    void dialogOnAFullDiskInAReadOnlyFolderKeepsTheOldReport()
    {
        SKIP_WITHOUT_MOUNTS();
        // A report longer than the page the old one takes, so that it needs space.
        TStepsWindow *steps = OpenSteps("a+b*c-d/e+f*g-h+i*j-k/l+m*n-o+p*q");
        QVERIFY(steps);
        QVERIFY(Report(TReportFormat::Markdown, steps->Snapshot()).size() > 4096);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TMounts mounts;
        QCOMPARE(ReadOnlyFolderOverDisk(mounts, dir), QString());
        QCOMPARE(FillLeaving(dir.filePath("disk"), 0), QString());
        const QString path = dir.filePath("folder/разбор.md");

        QList<Box> seen;
        const QList<TAnswer> answers{TypeName(dir.filePath("folder/разбор")), Press(QMessageBox::Yes, &seen),
                                     Press(QMessageBox::Ok, &seen)};
        QCOMPARE(AnswerModals([&] { QTest::mouseClick(steps->ButtonSave, Qt::LeftButton); }, answers), 0);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].text, QStringLiteral("Файл «разбор.md» уже есть. Заменить его?"));
        QCOMPARE(seen[1].icon, QMessageBox::Critical);
        QCOMPARE(seen[1].text, QStringLiteral("Не удалось сохранить «%1»: %2").arg(path, qt_error_string(ENOSPC)));
        QCOMPARE(ReadAll(path), OldReport);
    }

    // Through the real window: the reason reaches the user, the old file stays.
    void stepWindowOnAFullDiskShowsTheReason()
    {
        SKIP_WITHOUT_MOUNTS();
        TStepsWindow *steps = OpenSteps("a+b*2");
        QVERIFY(steps);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TMounts mounts;
        const QString disk = dir.filePath("disk"), path = disk + "/разбор.md";
        QCOMPARE(mounts.Tmpfs(disk, 64), QString());
        QVERIFY(Write(path, OldReport));
        QCOMPARE(FillLeaving(disk, 0), QString());

        bool saved = true;
        const auto boxes = CloseBoxes([&] { saved = steps->SaveTo(path, TReportFormat::Markdown); });
        QVERIFY(!saved);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("Не удалось сохранить «%1»: %2").arg(path, qt_error_string(ENOSPC)));
        QCOMPARE(ReadAll(path), OldReport);
    }
};

int main(int argc, char **argv)
{
    EnterOwnMountNamespace();
    QApplication app(argc, argv);
    SaveDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SaveDialogTest.moc"
