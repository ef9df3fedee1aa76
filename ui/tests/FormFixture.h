#pragma once

#include "ExpressionTree.h"
#include "MarkedLine.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTabBar>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <functional>
#include <memory>

// Helpers for tests that drive the real window as a user would.
namespace FormFixture {

struct Box {
    QMessageBox::Icon icon;
    QString text;
    Qt::TextFormat format; // of the label that shows the text
};

// Runs action and closes, through its button, every message box that opens meanwhile.
inline QList<Box> CloseBoxes(const std::function<void()> &action)
{
    QList<Box> boxes;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            boxes.append({box->icon(), box->text(), label ? label->textFormat() : Qt::AutoText});
            box->buttons().constFirst()->click();
        }
    });
    timer.start();
    action();
    timer.stop();
    return boxes;
}

inline QList<Box> Click(QPushButton *button)
{
    return CloseBoxes([button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// Key by key with the text it types, so Cyrillic works as well as Latin.
inline void TypeKeys(QWidget *target, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types into whatever has the focus, as a user does: nothing is cleared first.
inline void TypeAtFocus(const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    TypeKeys(target, text);
}

// Replaces the text of a line edit by typing.
inline void Type(QLineEdit *edit, const QString &text)
{
    // Offscreen, nothing gives the window back its activation after a message box.
    QApplication::setActiveWindow(edit->window());
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    TypeKeys(edit, text);
}

// The cell editor that is open, null when none is.
inline QLineEdit *ShownCellEditor(TStringGrid *grid)
{
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Opens a cell's editor with F2, as a user does; null when none opened.
inline QLineEdit *OpenCellEditor(TStringGrid *grid, int col, int row)
{
    grid->setFocus();
    grid->setCurrentCell(row - 1, col);
    QTest::keyClick(grid, Qt::Key_F2);
    return ShownCellEditor(grid);
}

// Edits a cell in place: F2 opens the editor, Enter commits it.
inline void TypeIntoCell(TStringGrid *grid, int col, int row, const QString &text)
{
    QLineEdit *editor = OpenCellEditor(grid, col, row);
    QVERIFY2(editor, "no cell editor opened");
    Type(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits on the next turn of the event loop, then goes away.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types the expression into Edit1 and presses «Создать Полиз», which must show no box.
inline void Build(TForm1 *form, const QString &expression)
{
    Type(form->Edit1, expression);
    QVERIFY(Click(form->Button1).isEmpty());
}

// A new window on a translator that has no expression and no operands.
inline std::unique_ptr<TForm1> OpenForm()
{
    Arith.SetExpression("");
    Arith.TokenCount = 0;
    Arith.PolizCount = 0;
    Arith.OperandTable.Clear();
    Arith.Error.clear();
    auto form = std::make_unique<TForm1>();
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the window did not become active");
    return form;
}

// What a screen reader says a control is called.
inline QString SpokenName(QWidget *control)
{
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(control);
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

// A word, not a sign such as ◀ or ▶▶.
inline bool IsWordy(const QString &name) { return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); }); }

// The controls of the window a user works whose spoken name is no word, each with what it says.
inline QStringList SpeechlessControls(QWidget *window)
{
    QStringList speechless;
    const auto check = [&](const QString &what, const QString &name) {
        if (!IsWordy(name))
            speechless << QStringLiteral("%1: «%2»").arg(what, name);
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool worked = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                            (qobject_cast<QAbstractItemView *>(w) && !qobject_cast<QHeaderView *>(w)) ||
                            qobject_cast<QComboBox *>(w) || qobject_cast<QTabBar *>(w) ||
                            qobject_cast<TExpressionTree *>(w) || qobject_cast<TMarkedLine *>(w);
        // A combo box's list is a window of its own; a table's corner, hidden with its
        // row header (even when an empty table leaves it unhidden), is no control.
        const bool corner = w->inherits("QTableCornerButton") && !w->isVisible();
        if (!worked || w->window() != window || w->isHidden() || corner)
            continue;
        const QString what = QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
        check(what, SpokenName(w));
        if (auto *bar = qobject_cast<QTabBar *>(w)) {
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(bar);
            for (int i = 0; spoken && i < spoken->childCount(); ++i)
                check(what + QStringLiteral(" tab %1").arg(i), spoken->child(i)->text(QAccessible::Name));
        }
    }
    return speechless;
}

// Tests read numbers with the point unless they set another locale.
inline void PinCLocale() { std::setlocale(LC_NUMERIC, "C"); }

} // namespace FormFixture
