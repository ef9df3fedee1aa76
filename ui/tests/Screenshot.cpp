// Opens the real window, plays the typical use and saves the window as a PNG;
// with a second file, also the step window on the translation of 2^3^2,
// at the step whose rule names left associativity.
// Usage: arith_screenshot WINDOW.png [STEPS.png] [Qt options such as -platform xcb]
#include "Application.h"
#include "StepsWindow.h"
#include "Unit1.h"

#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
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

// Read back from the screen, so the picture is what the display shows.
bool Save(QWidget *window, const QString &file)
{
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    if (shot.isNull() || !shot.save(file, "PNG")) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(file));
        return false;
    }
    std::printf("saved %s (%dx%d)\n", qPrintable(file), shot.width(), shot.height());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    Application.Initialize(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2 && arguments.size() != 3) {
        std::fprintf(stderr, "usage: %s WINDOW.png [STEPS.png]\n", argc > 0 ? argv[0] : "arith_screenshot");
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

    const bool played = Form1->Edit4->text() == QStringLiteral("11");
    std::printf("Edit4 shows %s\n", qPrintable(Form1->Edit4->text()));
    bool saved = Save(Form1, arguments.at(1));

    if (arguments.size() == 3) {
        // 2^3^2: the fourth step moves the first ^ to the POLIZ, and its rule says why.
        Form1->Edit1->selectAll();
        QTest::keyClicks(Form1->Edit1, "2^3^2");
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTest::mouseClick(Form1->ButtonSteps, Qt::LeftButton);
        TStepsWindow *steps = Form1->StepsWindow;
        steps->resize(1180, 600);
        steps->Tabs->setCurrentIndex(TStepsWindow::TranslationTab);
        steps->TranslationView->setFocus();
        steps->TranslationView->selectRow(3);
        if (!QTest::qWaitForWindowExposed(steps)) {
            std::fprintf(stderr, "the step window was not shown\n");
            return 1;
        }
        QTest::qWait(300);
        saved = Save(steps, arguments.at(2)) && saved;
    }
    Application.Shutdown();
    return played && saved ? 0 : 1;
}
