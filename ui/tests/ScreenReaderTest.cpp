// What the windows tell a screen reader, without a reader: what their
// announcers say, the relations, states and focus. The real bridge and a
// reader's events are met in screen_reader_test.py, Orca by hand.
#include "Announcer.h"
#include "StepsWindowFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// What the announcers of the open windows said since the last call.
QStringList Heard;

QStringList Said()
{
    QStringList said;
    said.swap(Heard);
    return said;
}

void Listen(QWidget *window)
{
    QObject::connect(TAnnouncer::Of(window), &TAnnouncer::Spoken, [](const QString &text) { Heard << text; });
}

} // namespace

class ScreenReaderTest : public QObject, TStepsFixture {
    Q_OBJECT

private slots:
    void initTestCase() { FormFixture::PinCLocale(); }
    void init()
    {
        form = FormFixture::OpenForm();
        Listen(form.get());
        Heard.clear();
    }
    void cleanup() { form.reset(); }

    void eachCommandSaysItsOutcomeAndTheWindowStaysAsItWas()
    {
        const QPalette red = form->Label6->palette();
        Build("a+b*2");
        QCOMPARE(Said(), QStringList{"Полиз: a b 2 * +"});
        FormFixture::TypeIntoCell(form->StringGrid2, 1, 1, "3");
        FormFixture::TypeIntoCell(form->StringGrid2, 1, 2, "4");
        Said();
        const struct {
            QPushButton *button;
            QString said;
        } commands[] = {{form->Button4, "a = 3, b = 4"}, {form->Button3, "Значение Выражения: 11"}};
        for (const auto &[button, said] : commands) {
            button->setFocus();
            QVERIFY(FormFixture::Click(button).isEmpty());
            QCOMPARE(Said(), QStringList{said});
            QCOMPARE(QApplication::focusWidget(), button); // the focus never moves
        }
        // The boxes are as they were: the value shown, editable, the caption red, nothing new drawn.
        QCOMPARE(form->Edit4->text(), QStringLiteral("11"));
        QVERIFY(!form->Edit4->isReadOnly());
        QCOMPARE(form->Label6->palette().color(QPalette::WindowText), red.color(QPalette::WindowText));
        QCOMPARE(QAccessible::queryAccessibleInterface(form->Edit4)->role(), QAccessible::EditableText);
        auto *announcer = form->findChild<TAnnouncer *>();
        QVERIFY(announcer);
        QCOMPARE(announcer->size(), QSize(0, 0));
        QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
        QCOMPARE(QAccessible::queryAccessibleInterface(announcer)->role(), QAccessible::Notification);
        // The same outcome twice is said twice.
        QVERIFY(FormFixture::Click(form->Button3).isEmpty());
        QCOMPARE(Said(), QStringList{"Значение Выражения: 11"});
    }

    void aFailureIsSaidWhereItShows()
    {
        // A refused build says itself from its message box; a failed evaluation from the announcer.
        FormFixture::Type(form->Edit1, "a+");
        Said();
        QVERIFY(FormFixture::Click(form->Button3).isEmpty());
        QCOMPARE(Said(), QStringList{QStringLiteral("Значение Выражения: ") + form->Edit4->text()});
        FormFixture::Type(form->Edit1, QStringLiteral("x+").repeated(30));
        QCOMPARE(FormFixture::Click(form->Button1).size(), 1);
        QVERIFY(Said().isEmpty());
        // A value the conversion rejects reaches the default error display, and nothing is said as applied.
        Build("a+b");
        Said();
        FormFixture::TypeIntoCell(form->StringGrid2, 1, 1, "три");
        QCOMPARE(FormFixture::Click(form->Button4).size(), 1);
        QVERIFY(Said().isEmpty());
    }

    void captionsLabelTheirControlsWithoutMnemonics()
    {
        const std::pair<QLabel *, QWidget *> pairs[] = {{form->Label1, form->Edit1}, {form->Label2, form->Edit2},
                                                        {form->Label3, form->Edit3}, {form->Label4, form->StringGrid1},
                                                        {form->Label5, form->StringGrid2}, {form->Label6, form->Edit4}};
        for (const auto &[label, control] : pairs) {
            QCOMPARE(label->buddy(), control);
            QVERIFY(!label->text().contains(QLatin1Char('&')));
            QList<QObject *> labelled;
            for (const auto &[other, relation] :
                 QAccessible::queryAccessibleInterface(label)->relations(QAccessible::Labelled))
                labelled << other->object();
            QCOMPARE(labelled, QList<QObject *>{control});
            // An edit box says its label from its side too (Qt's tables do not).
            if (!qobject_cast<QLineEdit *>(control))
                continue;
            QStringList labels;
            for (const auto &[other, relation] :
                 QAccessible::queryAccessibleInterface(control)->relations(QAccessible::Label))
                labels << other->text(QAccessible::Name);
            QCOMPARE(labels, QStringList{label->text()});
        }
    }

    void enterInACellLeavesTheFocusOnIt()
    {
        Build("a+b*2");
        FormFixture::TypeIntoCell(form->StringGrid2, 1, 1, "3");
        QCOMPARE(QApplication::focusWidget(), form->StringGrid2);
        QCOMPARE(form->StringGrid2->currentIndex().row(), 0);
        QCOMPARE(form->StringGrid2->currentIndex().column(), 1);
        // The cell a reader is told of holds the text typed.
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(form->StringGrid2);
        QCOMPARE(grid->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("3"));
        // Only «Изменить Таблицу» gives the value to the operand.
        QCOMPARE(Arith.OperandTable.Items[Arith.OperandTable.IndexOf("a")].Value, -1.0f);
    }

    void stepWindowTabsSayWhichIsSelected()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        QTabBar *bar = steps->Tabs->tabBar();
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(bar);
        for (int current = 0; current < bar->count(); ++current) {
            steps->Tabs->setCurrentIndex(current);
            for (int i = 0; i < bar->count(); ++i) {
                QAccessibleInterface *tab = tabs->child(i);
                QVERIFY(tab);
                QCOMPARE(tab->role(), QAccessible::PageTab);
                QVERIFY(!tab->text(QAccessible::Name).contains(QLatin1Char('&')));
                QCOMPARE(tab->state().selected, i == current);
            }
        }
        // Pressed as a reader presses it.
        tabs->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(steps->Tabs->currentIndex(), 0);
    }

    void stepWindowControlsHaveMnemonicsOfTheirOwn()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->PracticeMode->setChecked(true); // its panel's controls shown
        const auto mnemonic = [](QString text) {
            text.replace(QStringLiteral("&&"), QString());
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
        };
        QStringList captions;
        for (QAbstractButton *button :
             QList<QAbstractButton *>{steps->ButtonSave, steps->ButtonCopy, steps->ButtonCheck, steps->ButtonAnswer,
                                      steps->ShowBits, steps->ButtonReply, steps->ButtonExercise})
            captions << button->text();
        for (QLabel *label : steps->findChildren<QLabel *>())
            if (label->buddy() && label->text().endsWith(QLatin1Char(':'))) // a caption, not the tree's status
                captions << label->text();
        for (int i = 0; i < steps->Tabs->count(); ++i)
            captions << steps->Tabs->tabText(i);
        for (QGroupBox *group : steps->findChildren<QGroupBox *>())
            if (group != steps->PracticePanel) // titled as «Тренировка», which keeps Ctrl+T
                captions << group->title();
        QSet<QChar> letters;
        for (const QString &caption : std::as_const(captions)) {
            const QChar letter = mnemonic(caption);
            QVERIFY2(!letter.isNull(), qPrintable(caption + QStringLiteral(": no mnemonic")));
            QVERIFY2(!letters.contains(letter), qPrintable(caption + QStringLiteral(": its letter is taken")));
            letters.insert(letter);
        }
        QVERIFY(captions.size() >= 13);
    }

    void ctrlTabTakesTheFocusIntoThePage()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        for (QWidget *from : QList<QWidget *>{steps->ButtonSave, steps->PracticeMode, steps->TranslationView}) {
            steps->Tabs->setCurrentIndex(TStepsWindow::TranslationTab);
            from->setFocus();
            Key(steps, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::EvaluationTab));
            QCOMPARE(QApplication::focusWidget(), steps->EvaluationView);
            Key(steps, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(steps->Tree));
        }
    }

    void stepsVerdictsAndChecksAreSaid()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        QVERIFY(QTest::qWaitForWindowActive(steps));
        Listen(steps);
        Said();
        Key(steps, Qt::Key_Right);
        const QStringList step = Said();
        QCOMPARE(step.size(), 1);
        QVERIFY2(step[0].startsWith(QStringLiteral("Шаг 2 из 7. ")), qPrintable(step[0]));

        steps->StudentPoliz->setText(QStringLiteral("a b + 2 *"));
        QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
        QCOMPARE(Said().value(0), steps->CheckResult->text());
        QVERIFY(steps->ButtonAnswer->isEnabled());
        QTest::mouseClick(steps->ButtonAnswer, Qt::LeftButton);
        QVERIFY(Said().value(0).startsWith(QStringLiteral("Ответ")));

        steps->PracticeMode->setChecked(true);
        Said();
        QTest::mouseClick(steps->ButtonShow, Qt::LeftButton);
        const QStringList verdict = Said();
        QCOMPARE(verdict, QStringList{steps->PracticeFeedback->text()});
        QVERIFY(!verdict[0].isEmpty());
        // A new exercise typed into the main window for the student: only what the step window made of it is said.
        QTest::mouseClick(steps->ButtonExercise, Qt::LeftButton);
        QCOMPARE(Said(), QStringList{steps->PracticeFeedback->text()});
        // Both labels are reached by Tab, to be read again.
        for (QLabel *label : {steps->PracticeFeedback, steps->CheckResult})
            QVERIFY(label->focusPolicy() & Qt::TabFocus);
    }
};

QTEST_MAIN(ScreenReaderTest)
#include "ScreenReaderTest.moc"
