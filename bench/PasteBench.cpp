// A huge paste into each box of the window, and the time of each action that
// follows it, as a user would take them: the paste (Ctrl+V), a key typed at the
// end, a paint of the window, and the box's command («Создать Полиз» for the
// expression, «Изменить Таблицу» for a grid value), an error box closed as soon
// as it is shown. Run on the offscreen platform or on Xvfb:
//   paste_bench [CHARACTERS]    (16 M by default)
#include "Application.h"
#include "Unit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Layout, the deferred calls and the paint, each posted by the one before.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Closes the first modal box shown, and keeps the length of its text.
struct TBoxCloser {
    qsizetype TextLength = -1;
    void Arm()
    {
        TextLength = -1;
        QTimer::singleShot(0, [this] { Poll(); });
    }
    void Poll()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            TextLength = box->text().size();
            box->done(QMessageBox::Ok);
            return;
        }
        QTimer::singleShot(1, [this] { Poll(); });
    }
};

double Seconds(const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    Settle();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void Report(const char *box, const char *action, double seconds, const char *note = "")
{
    std::printf("%s, %s: %.3f s%s\n", box, action, seconds, note);
    std::fflush(stdout);
}

// The paste, a key and a paint in the box that has the focus.
void PasteTypePaint(const char *name, QWidget *box)
{
    Report(name, "paste (Ctrl+V)", Seconds([box] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); }));
    Report(name, "key typed", Seconds([box] { QTest::keyClick(box, Qt::Key_X); }));
    Report(name, "paint of the window", Seconds([] { Form1->repaint(); }));
}

} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "");
    const long characters = argc > 1 ? std::atol(argv[1]) : 16L * 1024 * 1024;
    Application.Initialize(argc, argv);
    Application.CreateForm(Form1);
    Form1->show();
    Settle();

    // Letters and operations: an expression too long to build, and not a number.
    const QString pattern = QStringLiteral("a+b*2-");
    QString text;
    text.reserve(characters);
    while (text.size() < characters)
        text += pattern;
    text.truncate(characters);
    QApplication::clipboard()->setText(text);
    std::printf("%ld characters pasted into each box\n", characters);

    TBoxCloser closer;
    for (QLineEdit *edit : {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4}) {
        const std::string name = edit->objectName().toStdString();
        edit->setFocus();
        edit->selectAll();
        Settle();
        PasteTypePaint(name.c_str(), edit);
        if (edit == Form1->Edit1) {
            closer.Arm();
            Report(name.c_str(), "«Создать Полиз»", Seconds([] { Form1->Button1->click(); }),
                   closer.TextLength >= 0 ? "  (the error box shown and closed)" : "");
        }
        edit->setText(edit == Form1->Edit1 ? QStringLiteral("a") : QString());
    }

    // A value cell of the operand grid, for an operand the table holds.
    Form1->Button1->click();
    Settle();
    TStringGrid *grid = Form1->StringGrid2;
    grid->setFocus();
    grid->setCurrentCell(0, 1); // the first operand's value
    Settle();
    QTest::keyClick(grid, Qt::Key_F2);
    Settle();
    auto *cell = grid->viewport()->findChild<QLineEdit *>();
    if (!cell) {
        std::fprintf(stderr, "the value cell's editor did not open\n");
        return 1;
    }
    PasteTypePaint("StringGrid2 value", cell);
    Report("StringGrid2 value", "Enter (the cell kept)", Seconds([cell] { QTest::keyClick(cell, Qt::Key_Return); }));
    Report("StringGrid2 value", "paint of the window", Seconds([] { Form1->repaint(); }));
    closer.Arm();
    const double change = Seconds([] { Form1->Button4->click(); });
    const std::string shown = "  (the error box's text: " + std::to_string(closer.TextLength) + " characters)";
    Report("StringGrid2 value", "«Изменить Таблицу»", change, shown.c_str());
    Report("StringGrid2 value", "paint of the window", Seconds([] { Form1->repaint(); }));
    Application.Shutdown();
    return 0;
}
