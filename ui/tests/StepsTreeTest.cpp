// The step window's tree of the expression, a forest for a malformed POLIZ,
// and the check of a student's POLIZ.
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

// Drives the real main window and its step window with simulated clicks and keys, then reads back
// the tree tab and the answer given to a typed POLIZ. Most tests follow one path: build an
// expression in the form, evaluate it if the case needs that, open the step window, pick a tab,
// compare texts and marks. The window is reached through the form, and some results are compared
// with the global Arith as well, which holds the outcome of the last build or evaluation. Test
// functions with a _data partner run once per row of its table.
Q_DECLARE_METATYPE(TReportFormat)
Q_DECLARE_METATYPE(TStepSign)

class StepsTreeTest : public QObject, public TStepsFixture {
    Q_OBJECT

private slots:
    void initTestCase() { PinCLocale(); }
    // Qt Test calls init and cleanup around every data row, so a row starts with a new main window
    // and no step window. A test has to open the step window itself before it touches one.
    void init() { form = OpenForm(); }
    void cleanup() { form.reset(); }

    void treeStatus_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("evaluate");
        QTest::addColumn<QString>("status");
        QTest::newRow("built") << "a+b" << false
                               << "Дерево выражения. Значения узлов появятся после «ВЫЧИСЛИТЬ!!!».";
        QTest::newRow("evaluated") << "a+b" << true
                                   << "Дерево выражения; значение узла появляется на шаге вычисления, который его вычислил.";
        // b-b is zero whatever value b holds, so this row reaches the division by zero without
        // filling in the operand table. The multiplication by 2 after it is never reached.
        QTest::newRow("failed in the middle")
            << "a/(b-b)*2" << true << "Дерево выражения; вычисление остановилось: Ошибка: деление на ноль";
    }
    // The evaluation, where the row asks for one, happens before the step window exists. The
    // status must therefore come from what was recorded earlier, not from a signal the window saw.
    void treeStatus()
    {
        QFETCH(QString, expression);
        QFETCH(bool, evaluate);
        QFETCH(QString, status);
        Build(expression);
        if (evaluate)
            QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        QCOMPARE(steps->TreeStatus->text(), status);
    }

    void bigTreeScrollsToTheMarkedNode_data()
    {
        QTest::addColumn<QString>("expression"); // of 49 tokens
        QTest::addColumn<bool>("refusedFirst");  // the window showed a refused build before the big one
        QTest::addColumn<int>("tab");            // shown meanwhile
        // Builds v0*v1*v2… with 25 operands and 24 operations, 49 tokens. The names repeat through
        // i % 10, so only ten different operands enter the table and its limit is not what gets
        // tested. Equal priorities group to the left, which makes a chain of 24 multiplications
        // with v0 under the last, 25 levels deep.
        QString deep = "v0";
        for (int i = 1; i < 25; ++i)
            deep += QStringLiteral("*v%1").arg(i % 10);
        // Also 25 operands and 24 operations, but 12 of them are products or quotients hanging
        // from a chain of 12 additions and subtractions. That gives 14 levels instead of 25, with
        // more nodes side by side.
        const QString wide = "a+b*c-d/e+f*g-h/i+j*k-l/m+n*o-p/q+r*s-a/b+c*d-e/f";
        const int tree = TStepsWindow::TreeTab, table = TStepsWindow::TranslationTab;
        QTest::newRow("deep, opened on it") << deep << false << tree;
        QTest::newRow("deep, after a refusal, on the tree") << deep << true << tree;
        QTest::newRow("deep, after a refusal, on the table") << deep << true << table;
        QTest::newRow("wide, opened on it") << wide << false << tree;
        QTest::newRow("wide, after a refusal, on the tree") << wide << true << tree;
        QTest::newRow("wide, after a refusal, on the table") << wide << true << table;
    }
    // Checks that stepping scrolls the marked node into view, both in a window opened after the
    // evaluation and in one that was already open and had shown a refusal with no tree. In the
    // second case the tree has to grow inside a scroll area laid out for an empty one.
    void bigTreeScrollsToTheMarkedNode()
    {
        QFETCH(bool, refusedFirst);
        QFETCH(int, tab);
        if (refusedFirst) {
            QString tooLong;
            for (int i = 0; i < 30; ++i)
                tooLong += "x+";
            // Thirty times "x+" makes 60 tokens, more than a build accepts, and the refusal shows
            // as the one item Click returns. With a single name x the operand table cannot be the
            // cause.
            Type(form->Edit1, tooLong);
            QCOMPARE(Click(form->Button1).size(), 1);
            TStepsWindow *steps = OpenSteps();
            steps->Tabs->setCurrentIndex(tab);
            QVERIFY(QTest::qWaitForWindowExposed(steps));
            // Lets the layout for the refused build finish first. Without it the big tree could
            // arrive before the window had settled in the empty state this case is about.
            QCoreApplication::processEvents();
        }
        QFETCH(QString, expression);
        // OpenSteps left the step window active, so the main window is activated again before text
        // is typed into it.
        QApplication::setActiveWindow(form.get());
        Build(expression);
        QVERIFY(Click(form->Button3).isEmpty());
        // An open window follows the commands; a closed one is opened now.
        TStepsWindow *steps = refusedFirst ? form->StepsWindow : OpenSteps();
        QApplication::setActiveWindow(steps);
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        // QScrollArea puts its widget inside its viewport, so the area is two parents up from the
        // tree. If the tree is ever wrapped in another widget, the cast yields null and the next
        // check stops the test.
        auto *area = qobject_cast<QScrollArea *>(steps->Tree->parentWidget()->parentWidget());
        QVERIFY(area);
        // Never drawn below its smallest scale: what does not fit scrolls.
        const auto fits = [&] {
            const QSize least = steps->Tree->minimumSizeHint();
            return steps->Tree->width() >= least.width() && steps->Tree->height() >= least.height();
        };
        // The new size arrives through the event loop, so the condition is polled and not tested
        // once.
        QTRY_VERIFY(fits());
        // MarkRect is in the tree's own coordinates. Its corner is mapped into the viewport while
        // the size is kept, since mapping between a widget and its ancestor only shifts. An empty
        // rectangle means no mark and counts as not shown.
        auto shown = [&] {
            const QRect mark = steps->Tree->MarkRect();
            return !mark.isEmpty() &&
                   area->viewport()->rect().contains(QRect(steps->Tree->mapTo(area->viewport(), mark.topLeft()), mark.size()));
        };
        // The first operand at the bottom left, then the root at the top right.
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Home}) {
            Key(steps, key);
            QTRY_VERIFY(shown());
        }
        // The last key was Home, and the first evaluation step reads the first POLIZ entry.
        // Entries are counted from 0.
        QCOMPARE(steps->Tree->MarkedEntry(), 0);
    }

    // Follows one tree through its life: built without values, evaluated, stepped through from the
    // last step backwards, then replaced by the largest expression while the window stays open.
    void treeOfTheExpression()
    {
        Build("(a+b)*c");
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        const TExpressionForest &forest = steps->Tree->Forest();
        QVERIFY(forest.IsTree());
        // Roots, Left and Right are indexes into Nodes, while Entry is the position in the POLIZ.
        // For (a+b)*c the POLIZ is a b + c *, so the root has entry 4 and its left child entry 2.
        const TTreeNode &root = forest.Nodes.at(forest.Roots.at(0));
        const TTreeNode &left = forest.Nodes.at(root.Left);
        QCOMPARE(left.Text, std::string("+"));
        QCOMPARE(steps->Tree->ValueText(root.Entry), QString()); // not evaluated yet
        // Each refresh builds the forest anew: keep the entries, not the nodes.
        const int rootEntry = root.Entry;
        const int leftEntry = left.Entry;

        QApplication::setActiveWindow(form.get());
        // The second number picks the operand: 1 is a, 2 is b, 3 is c. With 1, 2 and 4 the sum is
        // 3 and the product 12, the two values looked for below. The typed values count only after
        // Button4.
        TypeIntoCell(form->StringGrid2, 1, 1, "1");
        TypeIntoCell(form->StringGrid2, 1, 2, "2");
        TypeIntoCell(form->StringGrid2, 1, 3, "4");
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        // At the first step of the evaluation only its operand has a value.
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(steps->Tree);
        // The description spells the tree as operation (left, right), with "= value" added to
        // nodes computed so far. At step one that is a alone, although the whole evaluation has
        // already run.
        QCOMPARE(spoken->text(QAccessible::Description), QStringLiteral("* (+ (a = 1 [отмечен], b), c)"));
        QCOMPARE(steps->Tree->ValueText(rootEntry), QString());

        // The focused tree steps through the evaluation and marks its node.
        QApplication::setActiveWindow(steps);
        steps->Tree->setFocus();
        Key(steps, Qt::Key_End);
        QCOMPARE(steps->Tree->ValueText(rootEntry), QStringLiteral("12"));
        QCOMPARE(steps->Tree->ValueText(leftEntry), QStringLiteral("3"));
        QCOMPARE(steps->Tree->MarkedEntry(), rootEntry);
        // The steps are a, b, +, c, *. Two steps back from the multiplication pass over c and land
        // on the addition, whose node and POLIZ entry must both be marked.
        Key(steps, Qt::Key_Left);
        Key(steps, Qt::Key_Left);
        QCOMPARE(steps->Tree->MarkedEntry(), leftEntry);
        QCOMPARE(steps->PolizLine->MarkedText(), QStringLiteral("+"));
        // The values of the steps to come are not shown yet.
        QCOMPARE(spoken->text(QAccessible::Description), QStringLiteral("* (+ = 3 [отмечен] (a = 1, b = 2), c)"));

        // Fifty tokens still fit: scaled, or scrolled where they must.
        QString longest = "v0";
        for (int i = 1; i < 25; ++i)
            longest += QStringLiteral("*v%1").arg(i % 10);
        QApplication::setActiveWindow(form.get());
        Build(longest);
        QCOMPARE(Arith.TokenCount, 49); // the longest a well-formed expression gets
        QVERIFY(steps->Tree->Forest().IsTree());
        steps->grab(); // paints at every size without a fault
        // A minimum below the preferred size is what lets the tree shrink before the scroll area
        // has to scroll.
        QVERIFY(steps->Tree->minimumSizeHint().width() < steps->Tree->sizeHint().width());
    }

    // The element numbers are positions in the POLIZ counted from 1, not in the expression. "(a+b"
    // becomes a b + (, because the unmatched bracket leaves the stack last, so it is reported as
    // element 4 though it was typed first. "())(" leaves only the two unpaired brackets, and the
    // first of them is named.
    void malformedPolizDrawsAForest_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("problem");
        QTest::newRow("stray )") << "a)+b" << "элемент 2: непарная скобка «)»";
        QTest::newRow("unmatched (") << "(a+b" << "элемент 4: непарная скобка «(»";
        QTest::newRow("missing operand") << "a+" << "элемент 2: операции «+» не хватает операнда";
        QTest::newRow("no operand at all") << "*" << "элемент 1: операции «*» не хватает операнда";
        QTest::newRow("surplus operand") << "a b" << "лишний операнд: деревьев 2 вместо одного";
        QTest::newRow("only brackets") << "())(" << "элемент 1: непарная скобка «)»";
    }
    void malformedPolizDrawsAForest()
    {
        QFETCH(QString, expression);
        QFETCH(QString, problem);
        Build(expression);
        QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        // The status may name more than the one problem looked for, so the text is searched here
        // and only its opening is fixed.
        QVERIFY2(steps->TreeStatus->text().contains(problem), qPrintable(steps->TreeStatus->text()));
        QVERIFY(steps->TreeStatus->text().startsWith(QStringLiteral("Полиз не образует одного дерева")));
        // Walks the marks over a forest that may have several roots or missing children, then
        // paints it. The last key is End, which puts the current step on the final row, where the
        // failure is recorded.
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Right, Qt::Key_End})
            Key(steps, key);
        steps->grab();
        // The error row marks the node where the evaluation failed, if there is one.
        const QAbstractItemModel *model = steps->EvaluationView->model();
        QCOMPARE(steps->CurrentStep(), model->rowCount() - 1);
        QCOMPARE(steps->Tree->MarkedEntry(), Arith.ErrorEntry);
    }

    // "a+" and "+a" both translate to a +, and "a*b+" and "+a*b" both to a b * +. The POLIZ alone
    // cannot tell the two sides apart, so the drawing has to take the side from where the
    // operation stood in the expression.
    void missingOperandOnItsSide_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("missingOnTheRight");
        QTest::newRow("a+") << "a+" << true;
        QTest::newRow("+a") << "+a" << false;
        QTest::newRow("a*b+: a subtree on the left") << "a*b+" << true;
        QTest::newRow("+a*b: a subtree on the right") << "+a*b" << false;
    }
    void missingOperandOnItsSide()
    {
        QFETCH(QString, expression);
        QFETCH(bool, missingOnTheRight);
        Build(expression);
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::TreeTab);
        // Node positions are read below, so the window must have been laid out and shown first.
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        const TExpressionForest &forest = steps->Tree->Forest();
        QCOMPARE(forest.Roots.size(), std::size_t(1));
        const int root = forest.Roots.front();
        const TTreeNode &node = forest.Nodes.at(root);
        // A missing operand is a node of its own with the Missing flag, so both Left and Right are
        // valid indexes here. The inequality that follows demands exactly one of the two.
        const bool leftMissing = forest.Nodes.at(node.Left).Missing;
        QVERIFY(leftMissing != forest.Nodes.at(node.Right).Missing);
        const int missing = leftMissing ? node.Left : node.Right;
        const int present = leftMissing ? node.Right : node.Left;
        const int missingX = steps->Tree->NodeRect(missing).center().x();
        const int presentX = steps->Tree->NodeRect(present).center().x();
        QCOMPARE(missingX > presentX, missingOnTheRight);
    }

    // The expression checked against is a+b*2, whose POLIZ is a b 2 * +. Step 5 puts the 2, so a
    // wrong third entry leads to row 4, counted from 0. The final + is put by step 7, row 6, which
    // empties the stack and reads no token, hence the empty token.
    void checksTheStudentsPoliz_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("selectedStep"); // the step «Показать ответ» opens; -1: none
        QTest::addColumn<QString>("token");
        QTest::newRow("together") << "ab2*+" << "Верно" << -1 << "";
        QTest::newRow("with spaces") << "a b 2 * +" << "Верно" << -1 << "";
        // The entry that differs and the number of the step that puts the right one there; not its rule, not the answer.
        QTest::newRow("third entry differs")
            << "ab+2*" << "Элемент 3: введено «+», а здесь другой элемент\nЭтот элемент ставит шаг 5 трансляции." << 4
            << "2";
        QTest::newRow("one short") << "ab2*"
                                   << "Элемент 5: введённые элементы кончились, а Полиз ещё нет\nЭтот элемент ставит шаг 7 "
                                      "трансляции."
                                   << 6 << "";
        QTest::newRow("one too many") << "ab2*++" << "Элемент 6: введено «+», а Полиз уже закончился" << 6 << "";
        QTest::newRow("nothing typed")
            << "" << "Введите свой Полиз: элементы через пробел (a b 2 * +) или слитно (ab2*+)" << -1 << "";
    }
    void checksTheStudentsPoliz()
    {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(int, selectedStep);
        QFETCH(QString, token);
        Build("a+b*2");
        TStepsWindow *steps = OpenSteps();
        // Starts on another tab than the translation, so that a jump to a translation step could
        // not go unnoticed.
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        Type(steps->StudentPoliz, typed);
        QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
        QVERIFY2(steps->CheckResult->text() == answer, qPrintable(steps->CheckResult->text()));
        QCOMPARE(steps->CheckResult->textFormat(), Qt::PlainText);
        // The check itself opens no step: the row would show the entry.
        QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::EvaluationTab));
        if (selectedStep >= 0) {
            // After a wrong answer the translation table is expected to have no rows, as they
            // would give the entry away. Asking for the answer must bring them back, or no step
            // could be selected in it.
            QCOMPARE(steps->TranslationView->model()->rowCount(), 0);
            QTest::mouseClick(steps->ButtonAnswer, Qt::LeftButton);
            QCOMPARE(steps->Tabs->currentIndex(), int(TStepsWindow::TranslationTab));
            QCOMPARE(steps->CurrentStep(), selectedStep);
            QCOMPARE(steps->ExpressionLine->MarkedText(), token);
            steps->CheckResult->setText(answer);
        }
        // Enter in the line checks as well; the keys there move the cursor, not the steps.
        Type(steps->StudentPoliz, typed);
        const int before = steps->CurrentStep();
        QTest::keyClick(steps->StudentPoliz, Qt::Key_Home);
        QTest::keyClick(steps->StudentPoliz, Qt::Key_Right);
        // Home then Right leaves the cursor after the first character, or at 0 when nothing was
        // typed. The step compared next shows that the window did not take the keys for itself.
        QCOMPARE(steps->StudentPoliz->cursorPosition(), typed.isEmpty() ? 0 : 1);
        QCOMPARE(steps->CurrentStep(), before);
        // Emptied so that the text found after Return can only come from a new check.
        steps->CheckResult->clear();
        QTest::keyClick(steps->StudentPoliz, Qt::Key_Return);
        QCOMPARE(steps->CheckResult->text(), answer);
    }

    // The right entry only when asked for, and only for the answer checked.
    void answerOnlyOnRequest()
    {
        // Follows the answer button: disabled before a check, enabled by a wrong answer, disabled
        // again once used, and still disabled after a correct one.
        Build("a+b*2");
        TStepsWindow *steps = OpenSteps();
        QVERIFY(!steps->ButtonAnswer->isEnabled());
        Type(steps->StudentPoliz, "ab+2*");
        QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
        // The expected entry at the place that differs is 2. The message may say which element is
        // wrong but must not quote the right one.
        QVERIFY(!steps->CheckResult->text().contains(QStringLiteral("«2»")));
        QVERIFY(steps->ButtonAnswer->isEnabled());
        QTest::mouseClick(steps->ButtonAnswer, Qt::LeftButton);
        QVERIFY2(steps->CheckResult->text().endsWith(QStringLiteral("\nОтвет: ожидалось «2»")),
                 qPrintable(steps->CheckResult->text()));
        QVERIFY(!steps->ButtonAnswer->isEnabled());
        Type(steps->StudentPoliz, "ab2*+");
        QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
        QCOMPARE(steps->CheckResult->text(), QStringLiteral("Верно"));
        QVERIFY(!steps->ButtonAnswer->isEnabled());
    }

    // The start is a character index into Edit1, so Cyrillic letters count as one each: in "длина
    // + ширина)" the bracket is at 14. A start of -1 is what QLineEdit returns when nothing is
    // selected. For "(a)(b+c)" the surplus operand is the whole second group, so its opening
    // bracket is selected.
    void failedEvaluationSelectsInEdit1_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("selected");
        QTest::newRow("stray )") << "a+b)" << false << 3 << ")";
        QTest::newRow("unmatched (") << "(a" << true << 0 << "(";
        QTest::newRow("operation lacks an operand") << "a*b+" << false << 3 << "+";
        QTest::newRow("division by zero in the middle") << "a*2/(b-b)+1" << true << 3 << "/";
        QTest::newRow("Cyrillic before it") << "длина/(ш-ш)" << false << 5 << "/";
        QTest::newRow("Cyrillic stray bracket") << "длина + ширина)" << true << 14 << ")";
        QTest::newRow("operand not in the table") << "a+b" << false << 0 << "a";
        QTest::newRow("empty expression") << "" << false << -1 << "";
        // Found at the end, marked where it came in.
        QTest::newRow("surplus operand") << "a b" << true << 2 << "b";
        QTest::newRow("surplus operand, no step window") << "(a)(b+c)" << false << 3 << "(";
    }
    void failedEvaluationSelectsInEdit1()
    {
        QFETCH(QString, expression);
        QFETCH(bool, windowOpen);
        QFETCH(int, start);
        QFETCH(QString, selected);
        if (windowOpen)
            OpenSteps();
        Build(expression);
        // This case is recognised by its row name. If the row is renamed and this line is not, the
        // table stays filled and the evaluation no longer fails.
        if (QTest::currentDataTag() == QByteArray("operand not in the table"))
            QVERIFY(Click(form->Button5).isEmpty()); // the operands are gone
        QApplication::setActiveWindow(form.get());
        // Clears the selection, so whatever is selected afterwards was put there by the
        // evaluation.
        form->Edit1->setSelection(0, 0);
        QVERIFY(Click(form->Button3).isEmpty());
        QVERIFY(form->Edit4->text().startsWith(QStringLiteral("Ошибка: ")));
        QCOMPARE(form->Edit4->text(), QString::fromStdString(Arith.Error));
        QCOMPARE(form->Edit1->selectionStart(), start);
        QCOMPARE(form->Edit1->selectedText(), selected);
        QCOMPARE(form->Edit1->text(), expression); // only selected, never changed
        if (windowOpen)
            QCOMPARE(form->StepsWindow->Snapshot().Status, TReportStatus::Failed);
    }
};

// The moc output included next defines the meta-object of the class above. It has to be included
// after the class, because that class is declared in a source file and not in a header.
QTEST_MAIN(StepsTreeTest)
#include "StepsTreeTest.moc"
