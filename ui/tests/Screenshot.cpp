// Opens the real window, plays the typical use and saves the window as a PNG;
// with a second file, also the step window on the translation of 2^3^2,
// at the step whose rule names left associativity.
// Then every text either window shows must be drawn: no character that no
// installed font has (an empty box), and no fixed-pitch face standing in
// for a proportional one; what is not is listed, and the run fails.
// With a third, the step window practising a+b*2, a wrong guess answered by its rule.
// Usage: arith_screenshot WINDOW.png [STEPS.png [PRACTICE.png]] [Qt options such as -platform xcb]
#include "Application.h"
#include "MarkedLine.h"
#include "StepsWindow.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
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

QString Describe(const QWidget *widget)
{
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + (name.isEmpty() ? QString() : u' ' + name);
}

// The faults of one text in the font it is drawn with.
void CheckText(QStringList &faults, const QString &where, const QString &text, const QFont &font)
{
    if (text.trimmed().isEmpty())
        return;
    const QFontMetrics metrics(font);
    QStringList missing;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        if (!metrics.inFontUcs4(c))
            missing << QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    missing.removeDuplicates();
    const QFontInfo drawn(font);
    if (!missing.isEmpty())
        faults << QStringLiteral("%1: «%2»: %3 in no font (%4)").arg(where, text, missing.join(u' '), drawn.family());
    // The cells and lines that mean a fixed pitch ask for it by the system's fixed font.
    const bool meantFixed = font.fixedPitch() || font.styleHint() == QFont::Monospace ||
                            font.styleHint() == QFont::TypeWriter ||
                            font.family() == QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    if (!meantFixed && drawn.fixedPitch())
        faults << QStringLiteral("%1: «%2»: drawn in the fixed-pitch %3 where %4 was asked for")
                      .arg(where, text, drawn.family(), font.family());
}

QString WithoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    return text.replace(u'\x01', u'&');
}

// Every text of the window's widgets that are shown now.
QStringList UndrawnTexts(QWidget *window, const QString &windowName)
{
    QStringList faults;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->window() != window) // the step window is the main window's child
            continue;
        const QString where = windowName + QStringLiteral(": ") + Describe(w);
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            CheckText(faults, where, rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text(),
                      label->font());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            CheckText(faults, where, WithoutMnemonic(button->text()), button->font());
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                CheckText(faults, where, WithoutMnemonic(bar->tabText(i)), bar->font());
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            CheckText(faults, where, WithoutMnemonic(group->title()), group->font());
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            CheckText(faults, where, edit->text(), edit->font());
            CheckText(faults, where + QStringLiteral(" (placeholder)"), edit->placeholderText(), edit->font());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                CheckText(faults, where, combo->itemText(i), combo->font());
        } else if (auto *line = qobject_cast<TMarkedLine *>(w)) {
            CheckText(faults, where, line->Text(), line->font());
        }
        if (auto *header = qobject_cast<QHeaderView *>(w); header && header->model()) {
            for (int i = 0; i < header->count(); ++i) {
                const QVariant font = header->model()->headerData(i, header->orientation(), Qt::FontRole);
                CheckText(faults, where,
                          header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString(),
                          font.isValid() ? qvariant_cast<QFont>(font).resolve(header->font()) : header->font());
            }
        } else if (auto *view = qobject_cast<QTableView *>(w); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    const QVariant font = index.data(Qt::FontRole);
                    CheckText(faults, where + QStringLiteral(" (%1, %2)").arg(column).arg(row),
                              index.data(Qt::DisplayRole).toString(),
                              font.isValid() ? qvariant_cast<QFont>(font).resolve(view->font()) : view->font());
                }
            }
        }
    }
    return faults;
}

bool AllDrawn(const QStringList &faults)
{
    for (const QString &fault : faults)
        std::fprintf(stderr, "not drawn: %s\n", qPrintable(fault));
    if (faults.isEmpty())
        std::printf("every text drawn in a font that has it\n");
    return faults.isEmpty();
}

} // namespace

int main(int argc, char *argv[])
{
    Application.Initialize(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: %s WINDOW.png [STEPS.png [PRACTICE.png]]\n", argc > 0 ? argv[0] : "arith_screenshot");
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

    if (arguments.size() >= 3) {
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
    if (arguments.size() == 4 && Form1->StepsWindow) {
        // Practice on a+b*2: three steps answered, then a wrong guess for * and the rule it gets.
        TStepsWindow *steps = Form1->StepsWindow;
        Form1->Edit1->selectAll();
        QTest::keyClicks(Form1->Edit1, "a+b*2");
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        steps->resize(1180, 760);
        steps->PracticeMode->setChecked(true);
        for (const int choice : {0, 1, 0, 0})
            steps->Choices[choice]->click();
        QTest::qWait(300);
        saved = Save(steps, arguments.at(3)) && saved;
    }

    // Each tab of the step window in turn, as a user opens it.
    QStringList faults = UndrawnTexts(Form1, QStringLiteral("main window"));
    if (TStepsWindow *steps = Form1->StepsWindow; steps && steps->isVisible()) {
        for (int tab = 0; tab < steps->Tabs->count(); ++tab) {
            steps->Tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            faults << UndrawnTexts(steps, QStringLiteral("step window"));
        }
        faults.removeDuplicates();
    }
    const bool drawn = AllDrawn(faults);
    Application.Shutdown();
    return played && saved && drawn ? 0 : 1;
}
