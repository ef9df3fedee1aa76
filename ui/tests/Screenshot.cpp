// Opens the real window, plays the typical use and saves the window as a PNG.
// Usage: arith_screenshot FILE.png [Qt options such as -platform xcb]
#include "Application.h"
#include "Unit1.h"

#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>

namespace {

void SetValue(TStringGrid *grid, int row, const QString &text)
{
    grid->setFocus();
    grid->setCurrentCell(row - 1, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(); // the editor commits on the next turn of the loop
}

} // namespace

int main(int argc, char *argv[])
{
    Application.Initialize(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argc > 0 ? argv[0] : "arith_screenshot");
        return 2;
    }

    Application.CreateForm(Form1);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1))
        std::fprintf(stderr, "the window did not become active\n");

    Form1->Edit1->selectAll();
    QTest::keyClicks(Form1->Edit1, "a+b*2");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    SetValue(Form1->StringGrid2, 1, "3");
    SetValue(Form1->StringGrid2, 2, "4");
    QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    Form1->Edit1->setFocus();
    QTest::qWait(200);

    // Read back from the screen, so the picture is what the display shows.
    const QPixmap shot = Form1->screen()->grabWindow(Form1->winId());
    if (shot.isNull() || !shot.save(arguments.at(1), "PNG")) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    const bool played = Form1->Edit4->text() == QStringLiteral("11");
    std::printf("saved %s (%dx%d), Edit4 shows %s\n", qPrintable(arguments.at(1)), shot.width(), shot.height(),
                qPrintable(Form1->Edit4->text()));
    Application.Shutdown();
    return played ? 0 : 1;
}
