// The step window driven from the keyboard and its buttons: the tab order,
// the spoken names, the drawn step controls, the speed and the play.
#include "ExpressionTree.h"
#include "FormFixture.h"
#include "MarkedLine.h"
#include "ReportFile.h"
#include "StepIcons.h"
#include "StepsModel.h"
#include "StepsWindowFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <cmath>

using namespace FormFixture;

// Works the step window as a user would, mostly by key and button, and checks the focus, the
// current step, the spoken names, the icons and the play timer. A test builds an expression in the
// main window, opens the step window on it, usually through TypicalUse and OpenSteps, and then
// sends keys or clicks. Each test and data row has a form of its own from init. Where play must
// not advance during a test the timer gets a minute's interval, and where it must run to its end,
// a few milliseconds.
Q_DECLARE_METATYPE(TReportFormat)
Q_DECLARE_METATYPE(TStepSign)

namespace {

// What an icon shows at a button's size and the given pixel ratio.
QImage Drawn(const QIcon &icon, qreal ratio = 1.0, QIcon::Mode mode = QIcon::Normal)
{
    // Brought to one pixel format, so that comparing two images compares their pixels and alpha.
    return icon.pixmap(QSize(16, 16), ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The share of the picture's pixels that are not transparent.
double Inked(const QImage &image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    // A null image counts as blank and avoids a division by zero.
    return image.isNull() ? 0.0 : double(inked) / (image.width() * image.height());
}

} // namespace

// QObject has to stay the first base class, as moc requires.
class StepsKeysTest : public QObject, public TStepsFixture {
    Q_OBJECT

private:
    // True only if the current cell lies wholly inside the viewport; a cell cut off by the edge
    // does not count. With no current index the answer is false.
    static bool RowShown(QTableView *view)
    {
        const QRect row = view->visualRect(view->currentIndex());
        return view->currentIndex().isValid() && view->viewport()->rect().contains(row);
    }

private slots:
    void initTestCase() { PinCLocale(); }
    void init() { form = OpenForm(); }
    void cleanup() { form.reset(); }

    // Goes from the main window to the last evaluation step without the mouse. The focus is
    // checked on the way, because a key goes to whatever holds it.
    void keyboardOnly()
    {
        TypicalUse();
        // Tab from «Обнулить Таблицу» reaches the button, Space opens the window.
        form->Button5->setFocus();
        QTest::keyClick(form->Button5, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->ButtonSteps);
        QTest::keyClick(form->ButtonSteps, Qt::Key_Space);
        TStepsWindow *steps = form->StepsWindow;
        QVERIFY(steps);
        QApplication::setActiveWindow(steps);
        // The keys step at once, without a click into the table first.
        QCOMPARE(QApplication::focusWidget(), steps->TranslationView);
        Key(steps, Qt::Key_Right);
        QCOMPARE(steps->CurrentStep(), 1);
        // Ctrl+Tab turns to the next tab, whose table takes the keys.
        Key(steps, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::EvaluationTab));
        // The POLIZ is ab2*+, five entries and so steps 0 to 4; the last one marks the "+".
        Key(steps, Qt::Key_End);
        QCOMPARE(steps->CurrentStep(), 4);
        QCOMPARE(steps->PolizLine->MarkedText(), QStringLiteral("+"));
    }

    void tabVisitsEachControlOnce_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("order"); // after the tab bar, round to it
        // The part of the order that the three tabs share; each row puts the controls of its own
        // tab in front.
        const QStringList rest = {"ButtonPrevious", "ButtonNext", "ButtonPlay",   "PlaySpeed",  "PracticeMode",
                                  "ButtonSave",     "ButtonCopy", "StudentPoliz", "ButtonCheck",
                                  "CheckResult"}; // the answer is read again there
        // The stack drawn beside the table, and the tree so far, follow it.
        QTest::newRow("translation") << int(TStepsWindow::TranslationTab)
                                     << QStringList{"TranslationView", "OperationStack", "GrowingTree"} + rest;
        QTest::newRow("evaluation") << int(TStepsWindow::EvaluationTab)
                                    << QStringList{"EvaluationView", "ShowBits", "ValueStack", "GrowingTree"} + rest;
        QTest::newRow("tree") << int(TStepsWindow::TreeTab) << QStringList{"Tree", "ValueStack"} + rest;
    }
    // Presses Tab from the tab bar until the focus comes back to it, noting the name of each
    // control passed. A control that is missing, repeated or out of place makes the lists differ.
    void tabVisitsEachControlOnce()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, order);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(tab);
        // On the first step the back button is disabled and Tab would pass it by.
        Key(steps, Qt::Key_Right); // ◀ comes into play
        const int step = steps->CurrentStep();
        QTabBar *bar = steps->Tabs->tabBar();
        bar->setFocus();
        QStringList visited;
        // Allows one Tab more than there are controls: on the translation tab, 13 controls and a
        // 14th Tab that must land on the bar. The bound also ends the loop if the focus never
        // returns.
        for (int i = 0; i <= order.size(); ++i) {
            Key(steps, Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (focus == bar)
                break;
            visited << focus->objectName();
        }
        QCOMPARE(visited, order);
        QCOMPARE(QApplication::focusWidget(), bar);
        // Passing through the table moved no step.
        QCOMPARE(steps->CurrentStep(), step);
        QCOMPARE(steps->Tabs->currentIndex(), tab);
    }

    void enterOrSpacePressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        // Five buttons with two keys each make ten rows, named like "ButtonPlay, Space".
        for (const char *button : {"ButtonPrevious", "ButtonNext", "ButtonPlay", "ButtonCheck", "ButtonCopy"})
            for (const auto &[name, key] : {std::pair{"Enter", Qt::Key_Return}, std::pair{"Space", Qt::Key_Space}})
                QTest::addRow("%s, %s", button, name) << QString::fromLatin1(button) << int(key);
    }
    void enterOrSpacePressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        // A minute between steps, so that the play started by ButtonPlay cannot move on during the
        // test.
        steps->PlayTimer->setInterval(60000);
        // From step 1 both directions are open: back must give 0 and forward 2.
        Key(steps, Qt::Key_Right);
        // A POLIZ typed into the check hides the trace until it is checked: only the check's own button is tried with one.
        if (button == "ButtonCheck")
            Type(steps->StudentPoliz, "ab2*+");
        // Emptied first, so that the text found at the end can only have come from the copy
        // button.
        QGuiApplication::clipboard()->clear();
        auto *target = steps->findChild<QPushButton *>(button);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        if (button == "ButtonPrevious")
            QCOMPARE(steps->CurrentStep(), 0);
        else if (button == "ButtonNext")
            QCOMPARE(steps->CurrentStep(), 2);
        else if (button == "ButtonPlay")
            QVERIFY(steps->PlayTimer->isActive());
        else if (button == "ButtonCheck")
            QCOMPARE(steps->CheckResult->text(), QStringLiteral("Верно"));
        else
            QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("3 + 8 = 11")));
    }

    void everyControlHasASpokenName()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        // The list names the controls that have nothing to say, so a failure shows which they are.
        QVERIFY2(SpeechlessControls(steps).isEmpty(), qPrintable(SpeechlessControls(steps).join("; ")));
        // The step buttons say words, not their arrows.
        QCOMPARE(SpokenName(steps->ButtonPrevious), QStringLiteral("Назад"));
        QCOMPARE(SpokenName(steps->ButtonNext), QStringLiteral("Вперёд"));
        QCOMPARE(SpokenName(steps->TranslationView), QStringLiteral("Шаги трансляции"));
        QCOMPARE(SpokenName(steps->EvaluationView), QStringLiteral("Шаги вычисления"));
        QCOMPARE(SpokenName(steps->Tree), QStringLiteral("Дерево выражения"));
        // A combo box is named in its own right and by the label that is bound to it.
        QCOMPARE(steps->PlaySpeed->accessibleName(), QStringLiteral("Скорость"));
        QStringList labels;
        // Asks for the labels tied to the box, which is separate from its own name: the label
        // carries a colon and the name does not.
        for (const auto &[label, relation] :
             QAccessible::queryAccessibleInterface(steps->PlaySpeed)->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        QCOMPARE(labels, QStringList{"Скорость:"});
    }

    // Follows the play button through start, stop and running to the end. Its icon, spoken name
    // and state must change together.
    void playIsAButtonThatSaysWhatItDoes()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->PlayTimer->setInterval(60000);
        QAccessibleInterface *play = QAccessible::queryAccessibleInterface(steps->ButtonPlay);
        QVERIFY(play);
        QCOMPARE(play->role(), QAccessible::Button); // a checkable one is read as a check box
        QVERIFY(!play->state().checkable);
        // The text must stay empty, since the sign is an icon. Icons are compared by their pixels,
        // as QIcon has no comparison of its own.
        const auto expect = [&](TStepSign sign, const QString &name, bool playing) {
            QCOMPARE(steps->ButtonPlay->text(), QString());
            QCOMPARE(Drawn(steps->ButtonPlay->icon()), Drawn(StepIcon(sign)));
            QCOMPARE(play->text(QAccessible::Name), name);
            QCOMPARE(steps->Playing(), playing);
        };
        expect(TStepSign::Play, "Воспроизвести", false);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        expect(TStepSign::Pause, "Пауза", true);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        expect(TStepSign::Play, "Воспроизвести", false);
        // Played to the end, it turns back by itself.
        steps->PlayTimer->setInterval(1);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QTRY_VERIFY(!steps->Playing());
        expect(TStepSign::Play, "Воспроизвести", false);
    }

    // No sign that a font may lack: each step control is an icon, drawn at any pixel ratio, with its name.
    void stepControlsAreDrawnNotWritten_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<TStepSign>("sign");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("back") << "ButtonPrevious" << TStepSign::Previous << "Назад" << "Шаг назад (←)";
        QTest::newRow("forward") << "ButtonNext" << TStepSign::Next << "Вперёд" << "Шаг вперёд (→)";
        QTest::newRow("play") << "ButtonPlay" << TStepSign::Play << "Воспроизвести"
                              << "Показать шаги по одному; ещё раз — остановить";
    }
    void stepControlsAreDrawnNotWritten()
    {
        QFETCH(QString, button);
        QFETCH(TStepSign, sign);
        QFETCH(QString, name);
        QFETCH(QString, tip);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        auto *control = steps->findChild<QPushButton *>(button);
        QVERIFY(control);
        QCOMPARE(control->text(), QString());
        QCOMPARE(SpokenName(control), name);
        QCOMPARE(control->toolTip(), tip);
        QCOMPARE(Drawn(control->icon()), Drawn(StepIcon(sign)));
        // At a ratio of 1.5 the 16 by 16 icon must come out as 24 by 24 pixels.
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QImage image = Drawn(control->icon(), ratio);
            QCOMPARE(image.size(), QSize(16, 16) * ratio); // drawn at the ratio, not scaled up
            // The limits catch an icon that came out blank or as a filled square.
            QVERIFY2(Inked(image) > 0.15 && Inked(image) < 0.85, qPrintable(QString::number(Inked(image))));
        }
        // A disabled button greys its sign as it would its text.
        QVERIFY(Drawn(control->icon(), 1.0, QIcon::Disabled) != Drawn(control->icon()));
    }

    // Compares each pair once: four signs make six pairs. The message gives the places of the two
    // signs in the list.
    void eachSignIsItsOwn()
    {
        const QList<TStepSign> signs{TStepSign::Previous, TStepSign::Next, TStepSign::Play, TStepSign::Pause};
        for (qsizetype i = 0; i < signs.size(); ++i)
            for (qsizetype j = i + 1; j < signs.size(); ++j)
                QVERIFY2(Drawn(StepIcon(signs[i])) != Drawn(StepIcon(signs[j])), qPrintable(QStringLiteral("%1, %2").arg(i).arg(j)));
    }

    // The list runs from fast to slow and opens on the middle choice, so Up gives 500 ms and Down
    // 2000 ms.
    void speedChoiceSetsTheTimeOfAStep_data()
    {
        QTest::addColumn<int>("key"); // 0: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("interval");
        QTest::newRow("faster") << int(Qt::Key_Up) << "0,5 с/шаг" << 500;
        QTest::newRow("as it opens") << 0 << "1 с/шаг" << 1000;
        QTest::newRow("slower") << int(Qt::Key_Down) << "2 с/шаг" << 2000;
    }
    void speedChoiceSetsTheTimeOfAStep()
    {
        QFETCH(int, key);
        QFETCH(QString, shown);
        QFETCH(int, interval);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->PlaySpeed->setFocus();
        if (key)
            Key(steps, Qt::Key(key));
        // The shown choice is checked before the interval, so a key that did not reach the box is
        // told apart from a choice that did not reach the timer.
        QCOMPARE(steps->PlaySpeed->currentText(), shown);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QVERIFY(steps->Playing());
        QCOMPARE(steps->PlayTimer->interval(), interval);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
    }

    void escapeClosesTheWindow_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("table") << "TranslationView";
        QTest::newRow("typed POLIZ") << "StudentPoliz";
        QTest::newRow("speed") << "PlaySpeed";
    }
    // Escape must close the window even from a text field with something typed in it or from the
    // speed box, and must leave the main window open.
    void escapeClosesTheWindow()
    {
        QFETCH(QString, focus);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        Type(steps->StudentPoliz, "ab+");
        steps->findChild<QWidget *>(focus)->setFocus();
        Key(steps, Qt::Key_Escape);
        QVERIFY(!steps->isVisible());
        QVERIFY(form->isVisible());
    }

    // The same arrows that step in the table turn the tabs here. The walk goes to the evaluation,
    // the tree and back again, so that the step compared at the end belongs to the translation tab
    // once more.
    void arrowsOnTheTabBarTurnTheTabs()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        Key(steps, Qt::Key_Right);
        QCOMPARE(steps->CurrentStep(), 1);
        steps->Tabs->tabBar()->setFocus();
        for (const auto &[key, tab] : {std::pair{Qt::Key_Right, TStepsWindow::EvaluationTab},
                                       std::pair{Qt::Key_Right, TStepsWindow::TreeTab},
                                       std::pair{Qt::Key_Left, TStepsWindow::EvaluationTab},
                                       std::pair{Qt::Key_Left, TStepsWindow::TranslationTab}}) {
            Key(steps, key);
            QCOMPARE(steps->Tabs->currentIndex(), int(tab));
        }
        QCOMPARE(steps->CurrentStep(), 1); // no step moved meanwhile
    }

    void currentRowStaysInViewAfterAResize()
    {
        QString longest = "v0";
        // 25 operands give a long table, yet i % 10 keeps them to ten different names.
        for (int i = 1; i < 25; ++i)
            longest += QStringLiteral("*v%1").arg(i % 10);
        Build(longest);
        TStepsWindow *steps = OpenSteps();
        // Sizes and scroll positions count only once the window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        Key(steps, Qt::Key_End);
        QVERIFY(RowShown(steps->TranslationView));
        steps->resize(steps->minimumSize());
        // The table may scroll only when later events are handled, so the check is repeated for a
        // while.
        QTRY_VERIFY(RowShown(steps->TranslationView));
    }

    // A single operand leaves nothing to move on to, so the button stays off. The null expression
    // skips the build altogether, which differs from building an empty one.
    void playOnlyWhereThereIsSomethingToPlay_data()
    {
        QTest::addColumn<QString>("expression"); // null: nothing built
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing built") << QString() << false;
        QTest::newRow("a single operand") << "a" << false;
        QTest::newRow("two steps") << "(a)" << true;
    }
    void playOnlyWhereThereIsSomethingToPlay()
    {
        QFETCH(QString, expression);
        QFETCH(bool, enabled);
        if (!expression.isNull())
            Build(expression);
        TStepsWindow *steps = OpenSteps();
        QCOMPARE(steps->ButtonPlay->isEnabled(), enabled);
    }

    void closingStopsThePlay()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        // With a minute to the next step the play cannot end by itself, so it is the closing that
        // stops it.
        steps->PlayTimer->setInterval(60000);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QVERIFY(steps->PlayTimer->isActive());
        steps->close();
        QVERIFY(!steps->PlayTimer->isActive());
        QVERIFY(!steps->Playing());
    }

    // Records the rows the selection passes through during play: each of the five must come once
    // and in order.
    void playShowsEachStepAndStopsAtTheLast()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        QCOMPARE(steps->PlayTimer->interval(), 1000); // about one step a second
        steps->PlayTimer->setInterval(5);
        QList<int> seen;
        connect(steps->EvaluationView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [&seen](const QModelIndex &current) { seen << current.row(); });
        Key(steps, Qt::Key_End);
        // Drops the move to the last row that End itself caused, leaving only the rows the play
        // shows.
        seen.clear();
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton); // from the last it starts over
        QVERIFY(steps->PlayTimer->isActive());
        QTRY_VERIFY(!steps->PlayTimer->isActive());
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3, 4}));
        QVERIFY(!steps->Playing());

        // A second click stops it where it is.
        steps->PlayTimer->setInterval(60000);
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QVERIFY(steps->PlayTimer->isActive());
        QTest::mouseClick(steps->ButtonPlay, Qt::LeftButton);
        QVERIFY(!steps->PlayTimer->isActive());
        // The play had ended on the last step, so the click started over and showed step 0 at
        // once; the second click came before the timer could move on.
        QCOMPARE(steps->CurrentStep(), 0);
    }
};

QTEST_MAIN(StepsKeysTest)
#include "StepsKeysTest.moc"
