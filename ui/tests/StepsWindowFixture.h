/*
 * A base that a test class inherits beside QObject to reach the windows. The derived class fills
 * form before calling the helpers, and Key works on a window that OpenSteps has returned.
 */
#pragma once

// What the step window's tests share: the main window, an expression built
// and evaluated in it, the step window opened as a user opens it, and its
// tables read back.
#include "FormFixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QtTest>

#include <memory>

class TStepsFixture {
protected:
    std::unique_ptr<TForm1> form;

    void Build(const QString &expression) { FormFixture::Build(form.get(), expression); }
    // Leaves a = 3, b = 4 and an evaluation of 3 + 4 * 2 = 11. A failed check returns only from
    // this helper, so the calling test runs on.
    void TypicalUse()
    {
        Build("a+b*2");
        FormFixture::TypeIntoCell(form->StringGrid2, 1, 1, "3");
        FormFixture::TypeIntoCell(form->StringGrid2, 1, 2, "4");
        QVERIFY(FormFixture::Click(form->Button4).isEmpty());
        QVERIFY(FormFixture::Click(form->Button3).isEmpty());
        QCOMPARE(form->Edit4->text(), QStringLiteral("11"));
    }
    TStepsWindow *OpenSteps()
    {
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        TStepsWindow *steps = form->StepsWindow;
        if (steps) {
            QApplication::setActiveWindow(steps);
            steps->TranslationView->setFocus();
        }
        return steps;
    }
    static QStringList Row(const QAbstractItemModel *model, int row, const QList<int> &columns)
    {
        QStringList cells;
        for (const int column : columns)
            cells << model->data(model->index(row, column)).toString();
        return cells;
    }
    static QList<QStringList> Rows(const QAbstractItemModel *model, const QList<int> &columns)
    {
        QList<QStringList> rows;
        for (int r = 0; r < model->rowCount(); ++r)
            rows << Row(model, r, columns);
        return rows;
    }
    // Sends the key to the focused widget if it lies in the step window, otherwise to the window
    // itself, so a test chooses the receiver by setting the focus.
    static void Key(TStepsWindow *steps, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target && target->window() == steps ? target : steps, key, modifiers);
    }
};
