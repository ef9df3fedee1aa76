// Practice in the step window, on the real windows: the steps asked one at a
// time by keyboard alone, the future hidden, the drawn stacks and the tree
// following every step, and a new exercise typed into the main window.
#include "Exercise.h"
#include "ExpressionTree.h"
#include "FormFixture.h"
#include "MarkedLine.h"
#include "StackView.h"
#include "StepsModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace FormFixture;

class StepsPracticeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    void TypicalUse()
    {
        Build(form.get(), "a+b*2");
        TypeIntoCell(form->StringGrid2, 1, 1, "3");
        TypeIntoCell(form->StringGrid2, 1, 2, "4");
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
    }
    TStepsWindow *OpenSteps()
    {
        form->ButtonSteps->setFocus();
        QTest::keyClick(form->ButtonSteps, Qt::Key_Space);
        TStepsWindow *steps = form->StepsWindow;
        if (steps)
            QApplication::setActiveWindow(steps);
        return steps;
    }
    static void Key(TStepsWindow *steps, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target && target->window() == steps ? target : steps, key, modifiers);
    }
    // A button's key clicks it a moment later, as the button shows itself pressed first.
    static void Press(TStepsWindow *steps, QAbstractButton *button, Qt::Key key,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        Key(steps, key, modifiers);
        QVERIFY2(clicked.count() == 1 || clicked.wait(2000), qPrintable(button->objectName()));
    }
    static void Choose(TStepsWindow *steps, int key) { Press(steps, steps->Choices[key - 1], Qt::Key(Qt::Key_1 + key - 1)); }
    static int ShownRows(QTableView *view)
    {
        return view->model()->rowCount();
    }
    static QString Feedback(TStepsWindow *steps) { return steps->PracticeFeedback->text(); }
    // Every box and grid cell of the main window.
    QStringList MainTexts() const
    {
        QStringList texts;
        for (const QLineEdit *edit : {form->Edit1, form->Edit2, form->Edit3, form->Edit4})
            texts << edit->text();
        for (const TStringGrid *grid : {form->StringGrid1, form->StringGrid2})
            for (int r = 0; r < grid->RowCount(); ++r)
                for (int c = 0; c < 2; ++c)
                    texts << grid->Cell(c, r);
        return texts;
    }

private slots:
    void initTestCase() { PinCLocale(); }
    void init() { form = OpenForm(); }
    void cleanup() { form.reset(); }

    // a+b*2 by the keys alone: what each step does, one wrong answer, the score.
    void translationByKeysAlone()
    {
        Build(form.get(), "a+b*2");
        TStepsWindow *steps = OpenSteps();
        QVERIFY(steps);
        Press(steps, steps->PracticeMode, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(steps->PracticeMode->isChecked());
        QVERIFY(steps->PracticePanel->isVisible());
        QCOMPARE(ShownRows(steps->TranslationView), 0);
        QCOMPARE(steps->PolizLine->Text(), QStringLiteral("…"));

        // token asked, key pressed, rows shown after it, the POLIZ line after it; a move keeps its key
        const struct {
            const char *token;
            int key;
            int shown;
            const char *poliz;
        } answers[] = {
            {"a", 1, 1, "a …"},       {"+", 1, 1, "a …"}, // an operation is no operand
            {"+", 2, 2, "a …"},       {"b", 1, 3, "a b …"},
            {"*", 2, 4, "a b …"},     {"2", 1, 5, "a b 2 …"},
            // «*» is key 6 wherever it is offered; then only «+» is left: shown, not asked
            {"", 6, 7, "a b 2 * +"},
        };
        int shown = 0;
        for (const auto &a : answers) {
            QCOMPARE(steps->ExpressionLine->MarkedText(), QString::fromUtf8(a.token));
            Choose(steps, a.key);
            const bool right = a.shown > shown;
            shown = a.shown;
            QCOMPARE(ShownRows(steps->TranslationView), shown);
            QCOMPARE(steps->PolizLine->Text(), QString::fromUtf8(a.poliz));
            QCOMPARE(Feedback(steps).startsWith(QStringLiteral("Верно")), right);
            QCOMPARE(Feedback(steps).startsWith(QStringLiteral("Неверно")), !right);
            // The stepping keys do nothing while the student answers.
            Key(steps, Qt::Key_Right);
            QCOMPARE(ShownRows(steps->TranslationView), shown);
        }
        // The score is said once, on its line.
        QCOMPARE(steps->PracticeScore->text(), QStringLiteral("верно 5 из 6 с первой попытки"));
        QVERIFY(!Feedback(steps).contains(QStringLiteral("с первой попытки")));
        QVERIFY(Feedback(steps).contains(QStringLiteral("единственный возможный ход")));
    }

    // The value stack's top typed after each evaluation step; «Показать» scores nothing.
    void evaluationByTyping()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        QVERIFY(steps);
        Press(steps, steps->PracticeMode, Qt::Key_T, Qt::ControlModifier);
        // The evaluation reads the whole POLIZ: it waits for the translation.
        Key(steps, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::EvaluationTab));
        QVERIFY(!steps->PracticeValue->isEnabled());
        QCOMPARE(steps->PolizLine->Text(), QStringLiteral("…"));
        Key(steps, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::TranslationTab));
        while (!steps->StepView().Practice(TPracticePhase::Translation).Done())
            Press(steps, steps->ButtonShow, Qt::Key_F2);
        // Its last step shown, the evaluation's question comes with the focus in its box.
        QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::EvaluationTab));
        QVERIFY(steps->PracticeValue->isVisible());
        QCOMPARE(QApplication::focusWidget(), steps->PracticeValue);
        for (QPushButton *choice : steps->Choices)
            QVERIFY(!choice->isVisible());

        const struct {
            const char *typed; // empty: «Показать» with F2
            bool revealed;
            const char *marked; // the POLIZ entry asked about, before the answer
        } answers[] = {{"3", true, "a"}, {"4", true, "b"}, {"", true, "2"}, {"9", false, "*"},
                       {"8", true, "*"}, {"11", true, "+"}};
        int shown = 0;
        for (const auto &a : answers) {
            QCOMPARE(steps->PolizLine->MarkedText(), QString::fromUtf8(a.marked));
            if (*a.typed) {
                TypeAtFocus(QString::fromUtf8(a.typed));
                Key(steps, Qt::Key_Return);
            } else {
                Press(steps, steps->ButtonShow, Qt::Key_F2);
            }
            shown += a.revealed ? 1 : 0;
            QCOMPARE(ShownRows(steps->EvaluationView), shown);
            // The field is emptied for the next step and keeps the keys.
            QCOMPARE(steps->PracticeValue->text().isEmpty(), a.revealed);
            if (!a.revealed) {
                QVERIFY(Feedback(steps).startsWith(QStringLiteral("Неверно")));
                steps->PracticeValue->clear();
            }
        }
        QCOMPARE(steps->PracticeScore->text(), QStringLiteral("верно 3 из 5 с первой попытки"));
    }

    // While practising, neither the tables, nor the POLIZ, nor the trees show a step to come.
    void theFutureIsHidden()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->PracticeMode->setChecked(true);
        QCOMPARE(steps->GrowingTree->Forest().Nodes.size(), std::size_t(0));
        Choose(steps, 1); // a
        QCOMPARE(steps->GrowingTree->TextForm(), QStringLiteral("a [отмечен]"));
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        QCOMPARE(ShownRows(steps->EvaluationView), 0);
        QVERIFY(!steps->Tree->Forest().HasValues());
        // Stopping the practice shows every row again.
        steps->PracticeMode->setChecked(false);
        QVERIFY(!steps->PracticePanel->isVisible());
        QCOMPARE(ShownRows(steps->EvaluationView), 5);
        QCOMPARE(ShownRows(steps->TranslationView), 7);
    }

    // Beside the tables: the stack each step leaves, and the tree as far as it has come.
    void picturesFollowEveryStep()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        const QStringList translation[] = {{}, {"+"}, {"+"}, {"+", "*"}, {"+", "*"}, {"+"}, {}};
        // The entry a step wrote is marked.
        const char *trees[] = {"a [отмечен]",      "a", "a; b [отмечен]", "a; b", "a; b; 2 [отмечен]",
                               "a; * [отмечен] (b, 2)", "+ [отмечен] (a, * (b, 2))"};
        for (int step = 0; step < 7; ++step) {
            steps->TranslationView->selectRow(step);
            QVERIFY(steps->OperationStack->isVisible());
            QVERIFY(!steps->ValueStack->isVisible());
            QStringList items;
            for (const std::string &item : steps->OperationStack->Change().Items)
                items << QString::fromStdString(item);
            QCOMPARE(items, translation[step]);
            QCOMPARE(steps->GrowingTree->TextForm(), QString::fromUtf8(trees[step]));
        }

        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        const QStringList values[] = {{"3"}, {"3", "4"}, {"3", "4", "2"}, {"3", "8"}, {"11"}};
        const char *valueTrees[] = {"+ (a = 3 [отмечен], * (b, 2))", "+ (a = 3, * (b = 4 [отмечен], 2))",
                                    "+ (a = 3, * (b = 4, 2 = 2 [отмечен]))", "+ (a = 3, * = 8 [отмечен] (b = 4, 2 = 2))",
                                    "+ = 11 [отмечен] (a = 3, * = 8 (b = 4, 2 = 2))"};
        for (int step = 0; step < 5; ++step) {
            steps->EvaluationView->selectRow(step);
            QVERIFY(steps->ValueStack->isVisible());
            QStringList items;
            for (const std::string &item : steps->ValueStack->Change().Items)
                items << QString::fromStdString(item);
            QCOMPARE(items, values[step]);
            // The whole tree on its tab grows the same values.
            QCOMPARE(steps->GrowingTree->TextForm(), QString::fromUtf8(valueTrees[step]));
            QCOMPARE(steps->Tree->TextForm(), QString::fromUtf8(valueTrees[step]));
        }
    }

    // ▶▶ and a revealed answer move the stack; where motion is reduced nothing moves.
    void stacksMoveUnlessMotionIsReduced_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void stacksMoveUnlessMotionIsReduced()
    {
        QFETCH(bool, reduced);
        // KDE's effects are the user's choice, as Qt reads it.
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        QApplication::setEffectEnabled(Qt::UI_General, true);
        if (!reduced)
            qunsetenv("ARITH_REDUCED_MOTION");
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->ButtonPlay->click();
        QTRY_VERIFY_WITH_TIMEOUT(steps->CurrentStep() == 1, 3000);
        QCOMPARE(steps->OperationStack->Animating(), !reduced);
        steps->ButtonPlay->click();
        // Stepping by hand shows the step at once.
        Key(steps, Qt::Key_Right);
        QVERIFY(!steps->OperationStack->Animating());

        steps->PracticeMode->setChecked(true);
        Choose(steps, 1); // a: no stack moves
        Choose(steps, 2); // + onto the stack
        QCOMPARE(steps->OperationStack->Animating(), !reduced);
        qputenv("ARITH_REDUCED_MOTION", "1");
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    // «Новое упражнение» is the step window's own: the main window stays as the
    // student left it until «В главное окно» puts the expression into Edit1.
    void newExerciseLeavesTheMainWindowAlone()
    {
        Build(form.get(), "x+y");
        TypeIntoCell(form->StringGrid2, 1, 1, "5");
        TStepsWindow *steps = OpenSteps();
        steps->PracticeMode->setChecked(true);
        Choose(steps, 1);
        steps->ExerciseLevel->setCurrentIndex(1);
        const QStringList before = MainTexts();
        const std::string arithBefore = Arith.Expression.str();
        QVERIFY(Click(steps->ButtonExercise).isEmpty());
        QCOMPARE(MainTexts(), before);
        QCOMPARE(Arith.Expression.str(), arithBefore);
        // The number it names gives the same exercise again.
        const QRegularExpressionMatch named =
            QRegularExpression(QStringLiteral("уровня 2, номер (\\d+)")).match(steps->PracticeFeedback->text());
        QVERIFY2(named.hasMatch(), qPrintable(steps->PracticeFeedback->text()));
        const TExercise exercise = MakeExercise(2, named.captured(1).toULongLong());
        const QString expression = QString::fromStdString(exercise.Expression);
        QCOMPARE(steps->ExpressionLine->Text(), expression);
        QCOMPARE(steps->CurrentPractice().Revealed(), 0);
        QCOMPARE(ShownRows(steps->TranslationView), 0);
        // Its values are said in the step window, as the grid would hold them.
        for (const TExerciseValue &value : exercise.Values)
            QVERIFY2(steps->PracticeOperands->text().contains(QString::fromStdString(value.Name + " = " + value.Value)),
                     qPrintable(steps->PracticeOperands->text()));
        // A command of the main window leaves the exercise on screen.
        QVERIFY(Click(form->Button3).isEmpty());
        QCOMPARE(steps->ExpressionLine->Text(), expression);

        QVERIFY(steps->ButtonToMain->isVisible());
        QVERIFY(Click(steps->ButtonToMain).isEmpty());
        QCOMPARE(form->Edit1->text(), expression);
        QCOMPARE(form->Edit3->text(), before[2]); // not built: the student presses «Создать Полиз»
        QVERIFY(!steps->ButtonToMain->isVisible());
        QVERIFY(Click(form->Button1).isEmpty());
        QCOMPARE(steps->Snapshot().Expression.str(), exercise.Expression);
        QVERIFY(!form->Edit3->text().isEmpty());
    }

    // Every choice is a button with the choice's words for a screen reader, and its key.
    void choicesAreNamedAndKeyed()
    {
        Build(form.get(), "(a+b)*c");
        TStepsWindow *steps = OpenSteps();
        steps->PracticeMode->setChecked(true);
        QVERIFY(SpeechlessControls(steps).isEmpty());
        for (int i = 0; i < steps->Choices.size(); ++i) {
            QPushButton *choice = steps->Choices[i];
            if (!choice->isVisible())
                continue;
            QVERIFY(IsWordy(SpokenName(choice)));
            QCOMPARE(choice->shortcut(), QKeySequence(Qt::Key_1 + i));
        }
    }
};

QTEST_MAIN(StepsPracticeTest)
#include "StepsPracticeTest.moc"
