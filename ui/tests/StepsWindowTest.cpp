// «Пошаговый разбор» on the real windows: opened from the main window,
// following its commands, its tables and marks, and the error marked in Edit1.
// StepsKeysTest.cpp has the keys, buttons and play, StepsTreeTest.cpp the tree
// and the check of a student's POLIZ, StepsSaveTest.cpp the report.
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
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <cmath>

using namespace FormFixture;

// Exercises the step window against the main window it belongs to: a command goes in through the
// form's buttons and cells, and the effect is read from the step window's models, marked lines,
// labels and snapshot. Some tests open the window before the commands, to see it follow them, and
// others after, to see that the steps were recorded without it. Whichever window is about to
// receive keys is activated first. Each test gets its own form, and the last one runs the
// application's event loop to its end, so the order of the slots matters there.
Q_DECLARE_METATYPE(TReportFormat)
Q_DECLARE_METATYPE(TStepSign)

class StepsWindowTest : public QObject, public TStepsFixture {
    Q_OBJECT

private:
    // Sixty tokens but one operand name, so the refusal can only come from the token count. It
    // also ends in an operation without an operand, which plays no part because the build is
    // refused before that.
    static QString TooManyTokens()
    {
        QString expression;
        for (int i = 0; i < 30; ++i)
            expression += "x+";
        return expression;
    }
    // Twenty different names joined by 19 plus signs make 39 tokens, fewer than the 49 that other
    // tests build successfully. What gets refused is therefore the number of operands.
    static QString TooManyOperands()
    {
        QStringList names;
        for (int i = 1; i <= 20; ++i)
            names << QStringLiteral("v%1").arg(i);
        return names.join('+');
    }
    // Relative luminance and contrast ratio as the accessibility guidelines define them.
    static double Luminance(const QColor &c)
    {
        // Undoes the sRGB encoding of one channel, given from 0 to 1: a straight line for the
        // darkest values and a power curve above them. The weighted sum runs from 0 for black to 1
        // for white.
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    }
    static double Contrast(const QColor &a, const QColor &b)
    {
        const double la = Luminance(a), lb = Luminance(b);
        // Taking the larger value first makes the order of the arguments irrelevant. Black against
        // white gives 1.05 / 0.05 = 21, and two equal colours give 1.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // Expects the state TypicalUse leaves, a = 3 and b = 4 already evaluated, with the translation
    // tab in front at its first step. It switches to the evaluation tab at the end, so a caller
    // that goes on must not count on the tab it had.
    void CheckTypicalRows(TStepsWindow *steps)
    {
        using T = TTranslationModel;
        // One row per step, with stack and POLIZ as they stand after it. The multiplication is
        // pushed on top of the addition because its priority is higher, so at the end it leaves
        // the stack first. The two closing rows read no token, which is why their first cell is
        // empty.
        const QList<QStringList> translation = {
            {"a", "операнд → в Полиз", "", "a"},
            {"+", "операция «+» → в стек", "+", "a"},
            {"b", "операнд → в Полиз", "+", "a b"},
            {"*", "операция «*» → в стек", "+ *", "a b"},
            {"2", "операнд → в Полиз", "+ *", "a b 2"},
            {"", "конец: «*» из стека → в Полиз", "+", "a b 2 *"},
            {"", "конец: «+» из стека → в Полиз", "", "a b 2 * +"},
        };
        QCOMPARE(Rows(steps->TranslationView->model(), {T::TokenColumn, T::ActionColumn, T::StackColumn, T::PolizColumn}),
                 translation);
        QCOMPARE(steps->TranslationView->model()->data(steps->TranslationView->model()->index(3, T::RuleColumn)),
                 QStringLiteral("на вершине стека «+» (приоритет 1) ниже «*» (приоритет 2): «*» в стек"));

        using E = TEvaluationModel;
        // The top of the stack is on the right. The multiplication replaces 4 and 2 by 8, and the
        // addition replaces 3 and 8 by 11. The last two columns are filled only for operations,
        // and agree here because small whole numbers fit a float exactly.
        const QList<QStringList> evaluation = {
            {"a", "a = 3 → в стек", "[3]", "", ""},
            {"b", "b = 4 → в стек", "[3][4]", "", ""},
            {"2", "2 = 2 → в стек", "[3][4][2]", "", ""},
            {"*", "4 * 2 = 8", "[3][8]", "8", "8"},
            {"+", "3 + 8 = 11", "[11]", "11", "11"},
        };
        QCOMPARE(Rows(steps->EvaluationView->model(),
                      {E::EntryColumn, E::ActionColumn, E::StackColumn, E::ExactColumn, E::StoredColumn}),
                 evaluation);
        QCOMPARE(steps->EvaluationStatus->text(), QStringLiteral("Значение выражения: 11"));
        // The translation shows the POLIZ so far; the evaluation reads all of it.
        QCOMPARE(steps->PolizLine->Text(), QStringLiteral("a …"));
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        QCOMPARE(steps->PolizLine->Text(), QStringLiteral("a b 2 * +"));
    }

private slots:
    void initTestCase() { PinCLocale(); }
    // A new form for every data row, so neither the operand table nor an open step window is
    // carried over to the next one.
    void init() { form = OpenForm(); }
    void cleanup() { form.reset(); }

    void buttonInTheMainWindow()
    {
        QPushButton *button = form->ButtonSteps;
        QCOMPARE(button->objectName(), QStringLiteral("ButtonSteps"));
        // Position and size are fixed in pixels, so the width check below makes sure that the
        // caption still fits the button in the font in use.
        QCOMPARE(button->geometry(), QRect(16, 440, 121, 33));
        QCOMPARE(button->text(), QStringLiteral("Пошагово…"));
        QVERIFY(button->sizeHint().width() <= button->width());
        QCOMPARE(button->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(button->font().pixelSize(), 15);
        QVERIFY(!button->font().bold());
        QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
        // A default or auto-default push button in a Qt dialog reacts to Enter. This one must not
        // take the key from the others.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        // Last in the tab order, after «Обнулить Таблицу»; then round to Edit1.
        form->Button5->setFocus();
        QTest::keyClick(form->Button5, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QVERIFY(!form->StepsWindow); // made only when asked for
    }

    void tooltipsShowNamesAsTyped()
    {
        // Only operation signs, brackets and spaces end a name, so the first token is the whole of
        // <h1>x.
        Build("<h1>x+y");
        TStepsWindow *steps = OpenSteps();
        QAbstractItemModel *model = steps->TranslationView->model();
        const QModelIndex token = model->index(0, TTranslationModel::TokenColumn);
        QCOMPARE(model->data(token).toString(), QStringLiteral("<h1>x"));
        QTextDocument shown; // a tooltip renders what looks like markup as markup
        shown.setHtml(model->data(token, Qt::ToolTipRole).toString());
        // Had the tooltip not been escaped, the tag would have been taken as a heading and only x
        // would be left.
        QCOMPARE(shown.toPlainText(), QStringLiteral("<h1>x"));
    }

    // A long name wraps in its cell, its row grown; the tooltip has it whole too.
    void longNamesWrapWithTheWholeTextInTheTooltip()
    {
        // Two hundred characters without a space, so there is no word boundary to break at. The
        // text has to be broken inside the name to fit.
        const QString name = QString(200, QLatin1Char('x'));
        Build(name + "+b");
        TypeIntoCell(form->StringGrid2, 1, 1, "1");
        TypeIntoCell(form->StringGrid2, 1, 2, "2");
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        QTextDocument shown;
        // Returns the tooltip as a reader would see it, with markup resolved. The one document is
        // reused, since setHtml replaces its content.
        const auto tip = [&](const QAbstractItemModel *model, int row, int column) {
            shown.setHtml(model->data(model->index(row, column), Qt::ToolTipRole).toString());
            return shown.toPlainText();
        };
        struct Cell {
            QTableView *view;
            int row;
            int column;
        };
        // Takes the long name from four kinds of column. In the translation's second row the token
        // is a plus sign, but the POLIZ column still holds the name from the step before.
        const QList<Cell> cells = {
            {steps->TranslationView, 0, TTranslationModel::TokenColumn},
            {steps->EvaluationView, 0, TEvaluationModel::EntryColumn},
            {steps->EvaluationView, 0, TEvaluationModel::ActionColumn},
            {steps->TranslationView, 1, TTranslationModel::PolizColumn},
        };
        for (const Cell &cell : cells) {
            const QAbstractItemModel *model = cell.view->model();
            const QString text = model->data(model->index(cell.row, cell.column)).toString();
            QVERIFY2(text.contains(name), qPrintable(text));
            // Proves that the text cannot fit on one line in its column. Otherwise a tall row
            // further down would say nothing about wrapping.
            QVERIFY2(cell.view->columnWidth(cell.column) < cell.view->fontMetrics().horizontalAdvance(text),
                     qPrintable(text));
            QVERIFY2(tip(model, cell.row, cell.column).startsWith(text), qPrintable(text));
            // Polled because the row heights follow the column widths only after the event loop
            // has run.
            QTRY_VERIFY2(cell.view->rowHeight(cell.row) > cell.view->verticalHeader()->defaultSectionSize(),
                         qPrintable(text));
        }
        // The columns beside the long one stay on the screen.
        QTableView *view = steps->TranslationView;
        // Asks only that the left edge of the POLIZ column is inside the view, so that the long
        // token has not pushed it off the screen.
        QVERIFY(view->columnViewportPosition(TTranslationModel::PolizColumn) < view->viewport()->width());
    }

    // At 1280 px every cell is whole: each text fits its cell's width in the
    // lines the row's height holds, and the rows' cells stand inside the view.
    void everyCellIsWholeAt1280_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("typical") << "a+b*2";
        QTest::newRow("brackets") << "(a+b)*(c-d)/e";
        QTest::newRow("^ after ^") << "2^3^2";
        QTest::newRow("equal priorities") << "a-b-c+d";
        QTest::newRow("a stray bracket") << "a+b)";
        QTest::newRow("an unmatched bracket") << "((a";
        QTest::newRow("a name like a number") << "0.1+a";
        QTest::newRow("49 tokens") << "a+b*c-d/e+f*g-h/i+j*k-l/m+n*o-p/q+r*s-a/b+c*d-e/f";
        QTest::newRow("a remark beside the long rule of ^ after ^") << "a^2^2-9,4";
    }
    void everyCellIsWholeAt1280()
    {
        QFETCH(QString, expression);
        Build(expression);
        // Malformed expressions are evaluated too, so that the table with the error row is
        // measured as well.
        QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();
        steps->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        // Confirms that the window really took this width. If its minimum size were larger, the
        // checks below would measure a different layout.
        QCOMPARE(steps->width(), 1280);
        for (const int tab : {TStepsWindow::TranslationTab, TStepsWindow::EvaluationTab}) {
            steps->Tabs->setCurrentIndex(tab);
            QTableView *view = tab == TStepsWindow::TranslationTab ? steps->TranslationView : steps->EvaluationView;
            QApplication::processEvents(); // the rows follow the widths once laid out
            QApplication::processEvents();
            const QAbstractItemModel *model = view->model();
            // The space Qt's standard item painting leaves on either side of the text. It is taken
            // off twice below, otherwise a text could pass here and still be wrapped or cut on the
            // screen.
            const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            QVERIFY(model->rowCount() > 0);
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c) {
                    // Hidden columns have no width, and the bits column is hidden until asked for.
                    if (view->isColumnHidden(c))
                        continue;
                    const QModelIndex index = model->index(r, c);
                    const QString text = index.data().toString();
                    const QVariant font = index.data(Qt::FontRole);
                    // The model may give a cell its own font. Measuring with the view's font would
                    // then give the wrong width.
                    const QFontMetrics metrics(font.isValid() ? qvariant_cast<QFont>(font) : view->font());
                    const QRect cell = view->visualRect(index);
                    // The height is as good as unlimited, so the width alone decides where lines
                    // break and the result tells how tall the text needs to be.
                    const QRect room(0, 0, cell.width() - 2 * margin, 100000);
                    const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, text);
                    const QString where = QStringLiteral("row %1, column %2: «%3» in %4 × %5")
                                              .arg(r + 1).arg(c + 1).arg(text).arg(cell.width()).arg(cell.height());
                    // Wrapping happens at word boundaries only, so a single word wider than the
                    // cell shows up as a width that is too large. The height check alone would
                    // miss it.
                    QVERIFY2(needed.width() <= room.width(), qPrintable(where));
                    QVERIFY2(needed.height() <= cell.height(), qPrintable(where));
                    // The right edge of the column must lie within the viewport, so no scrolling
                    // sideways is needed to read it.
                    QVERIFY2(view->columnViewportPosition(c) + view->columnWidth(c) <= view->viewport()->width(),
                             qPrintable(where));
                }
            // The empty «Замечание» is as narrow as its heading; the spare width went to the texts.
            const int remark = tab == TStepsWindow::TranslationTab ? int(TTranslationModel::RemarkColumn)
                                                                   : int(TEvaluationModel::RemarkColumn);
            bool remarks = false;
            for (int r = 0; r < model->rowCount(); ++r)
                remarks = remarks || !model->index(r, remark).data().toString().isEmpty();
            // A table with a remark needs a wider column, so the narrow width is demanded only
            // where all the remark cells are empty.
            if (!remarks) {
                QCOMPARE(view->columnWidth(remark), view->horizontalHeader()->sectionSizeHint(remark));
                QVERIFY(view->columnWidth(TTranslationModel::ActionColumn) > view->columnWidth(remark));
            }
        }
    }

    // A pasted name is quoted whole in Edit4, cut in the step window's status lines.
    void statusLinesCutALongName()
    {
        const QString name(1000, QLatin1Char('n'));
        Build(name);
        // Emptying the table is the simplest way to an error message that quotes the operand's
        // name.
        QVERIFY(Click(form->Button5).isEmpty()); // the name is no longer in the table
        QVERIFY(Click(form->Button3).isEmpty());
        const QString message = QStringLiteral("операнд «%1» не найден в таблице, нажмите «Создать Полиз»");
        QCOMPARE(form->Edit4->text(), QStringLiteral("Ошибка: ") + message.arg(name));
        TStepsWindow *steps = OpenSteps();
        // The first 200 of the 1000 characters are kept and the other 800 are counted in the text,
        // so the reader can tell that something was left out.
        const QString cut = message.arg(name.left(200) + QStringLiteral("…(ещё 800 символов)"));
        QCOMPARE(steps->EvaluationStatus->text(), QStringLiteral("Ошибка: ") + cut);
        QCOMPARE(steps->TreeStatus->text(), QStringLiteral("Дерево выражения; вычисление остановилось: Ошибка: ") + cut);
        // The uncut name alone would be 1000 characters, so a limit of 400 tells the two apart
        // without fixing the wording. The failure message is shortened for the same reason the
        // line is.
        QVERIFY2(steps->RuleLine->text().size() < 400, qPrintable(steps->RuleLine->text().left(300)));
    }

    // Goes through the life of the window: created by the first click, left behind while the main
    // window works, raised by a second click, closed, and shown again by a third.
    void opensOneWindowAndRaisesIt()
    {
        TStepsWindow *steps = OpenSteps();
        QVERIFY(steps);
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        QVERIFY(steps->isWindow());
        QCOMPARE(steps->windowTitle(), QStringLiteral("Пошаговый разбор"));
        QCOMPARE(steps->windowModality(), Qt::NonModal);
        QVERIFY(form->isVisible());

        // Back to the main window, which still takes commands; a second click raises the same one.
        QApplication::setActiveWindow(form.get());
        Build("a+b");
        // Edit3 writes the POLIZ without spaces, unlike the POLIZ line of the step window.
        QCOMPARE(form->Edit3->text(), QStringLiteral("ab+"));
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        QCOMPARE(form->StepsWindow, steps);
        QVERIFY(QTest::qWaitForWindowActive(steps));
        // The step window is a child of the form, so a second instance would be counted here.
        // Being a child, it is also destroyed together with the form.
        QCOMPARE(form->findChildren<TStepsWindow *>().size(), 1);

        // Closed and asked for again: the same window comes back.
        steps->close();
        // Closing must only hide the window. The pointer is used again below, and the next click
        // has to return the same object.
        QVERIFY(!steps->isVisible());
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        QCOMPARE(form->StepsWindow, steps);
        QVERIFY(steps->isVisible());
    }

    void tablesOfTheTypicalUse_data()
    {
        QTest::addColumn<bool>("openFirst");
        QTest::newRow("opened before") << true;
        QTest::newRow("opened after") << false; // the steps were recorded all the same
    }
    // Both orders must end in the same tables. One covers a window that is refreshed while open,
    // the other a window filled on opening from what was recorded.
    void tablesOfTheTypicalUse()
    {
        QFETCH(bool, openFirst);
        TStepsWindow *steps = openFirst ? OpenSteps() : nullptr;
        TypicalUse();
        if (!openFirst)
            steps = OpenSteps();
        QVERIFY(steps);
        CheckTypicalRows(steps);
    }

    // Keeps one step window open while the commands run one after another, and checks after each
    // what has been renewed and what has to stay. The order matters, since a step builds on the
    // table and the evaluation left by the one before.
    void followsEveryCommand()
    {
        TStepsWindow *steps = OpenSteps();
        QCOMPARE(steps->TranslationView->model()->rowCount(), 0);
        QCOMPARE(steps->PolizLine->Text(), QString());

        Build("a+b*2");
        // A build fills the translation and leaves the evaluation empty until it is asked for.
        QCOMPARE(steps->TranslationView->model()->rowCount(), 7);
        QCOMPARE(steps->EvaluationView->model()->rowCount(), 0);
        QCOMPARE(steps->ExpressionLine->Text(), QStringLiteral("a+b*2"));

        // Only a is typed; b keeps the value the build gave it. The result 1 expected below, from
        // 3 + b * 2, shows that this value is -1.
        TypeIntoCell(form->StringGrid2, 1, 1, "3");
        QVERIFY(Click(form->Button4).isEmpty());
        const auto &operands = steps->Snapshot().Operands;
        QCOMPARE(operands.at(0), (std::pair<AnsiString, float>("a", 3.0f)));

        QVERIFY(Click(form->Button3).isEmpty());
        QCOMPARE(steps->EvaluationView->model()->rowCount(), 5);
        QCOMPARE(steps->Snapshot().Status, TReportStatus::Value);
        const QString changed = QStringLiteral("значения операндов изменены после вычисления: нажмите «ВЫЧИСЛИТЬ!!!»");
        // Right after an evaluation the table and the steps agree, so the hint must be absent.
        // Without this check a hint that is shown permanently would pass further down.
        QVERIFY(!steps->EvaluationStatus->text().contains(changed));

        // «Изменить Таблицу» without a new «ВЫЧИСЛИТЬ!!!»: the steps keep a = 3, and say so.
        TypeIntoCell(form->StringGrid2, 1, 1, "5");
        QVERIFY(Click(form->Button4).isEmpty());
        // With a = 5 the value would be 5 + (-1) * 2 = 3, yet 1 must remain, because the steps on
        // show were computed with a = 3. The hint is added on a line of its own.
        QCOMPARE(steps->EvaluationStatus->text(), QStringLiteral("Значение выражения: 1\n") + changed);
        QCOMPARE(steps->Snapshot().Operands.at(0), (std::pair<AnsiString, float>("a", 3.0f)));

        // The table is emptied, but the evaluation shown read a = 3.
        QVERIFY(Click(form->Button5).isEmpty());
        QCOMPARE(steps->Snapshot().Operands.at(0), (std::pair<AnsiString, float>("a", 3.0f)));
        QCOMPARE(steps->Snapshot().OperandsSince, TOperandsSince::Removed);
        const QString removed = QStringLiteral("операнды удалены из таблицы после вычисления: "
                                               "нажмите «Создать Полиз», затем «ВЫЧИСЛИТЬ!!!»");
        // The hint about removal takes the place of the one about changed values, since evaluating
        // again would not be enough: the operands have to be created by a new build first.
        QCOMPARE(steps->EvaluationStatus->text(), QStringLiteral("Значение выражения: 1\n") + removed);
        QVERIFY(steps->TreeStatus->text().endsWith(removed));

        // A refused build: no steps, and the reason shown.
        QString tooLong;
        for (int i = 0; i < 30; ++i)
            tooLong += "x+";
        Type(form->Edit1, tooLong);
        QCOMPARE(Click(form->Button1).size(), 1);
        // The rows of the earlier expression must go as well, or they would stand beside a refusal
        // they have nothing to do with.
        QCOMPARE(steps->TranslationView->model()->rowCount(), 0);
        QCOMPARE(steps->Snapshot().Status, TReportStatus::Refused);
    }

    void steppingMovesTheMarks_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("keys");      // H Home, E End, L Left, R Right, < ◀, > ▶
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("token");     // marked in the expression
        QTest::addColumn<QString>("entry");     // marked in the POLIZ
        QTest::addColumn<QString>("label");

        // Steps are counted from 0 while the label counts from 1. Pushing an operation marks a
        // token but no POLIZ entry, because nothing is written out; emptying the stack at the end
        // marks an entry but no token, because nothing is read.
        const int T = TStepsWindow::TranslationTab, E = TStepsWindow::EvaluationTab;
        QTest::newRow("translation: first") << T << "H" << 0 << "a" << "a" << "Шаг 1 из 7";
        QTest::newRow("translation: push +") << T << "HR" << 1 << "+" << "" << "Шаг 2 из 7";
        QTest::newRow("translation: button ▶") << T << "H>>" << 2 << "b" << "b" << "Шаг 3 из 7";
        QTest::newRow("translation: last, the drain") << T << "E" << 6 << "" << "+" << "Шаг 7 из 7";
        QTest::newRow("translation: back from the end") << T << "EL" << 5 << "" << "*" << "Шаг 6 из 7";
        QTest::newRow("translation: ◀ stops at the first") << T << "H<<" << 0 << "a" << "a" << "Шаг 1 из 7";
        QTest::newRow("translation: ▶ stops at the last") << T << "ERR>" << 6 << "" << "+" << "Шаг 7 из 7";
        QTest::newRow("evaluation: first") << E << "H" << 0 << "a" << "a" << "Шаг 1 из 5";
        // End goes to step 4, two Lefts to step 2, and the button forward to step 3, which is the
        // multiplication.
        QTest::newRow("evaluation: 4 * 2") << E << "ELL>" << 3 << "*" << "*" << "Шаг 4 из 5";
        QTest::newRow("evaluation: last") << E << "E" << 4 << "+" << "+" << "Шаг 5 из 5";
        QTest::newRow("evaluation: number 2") << E << "E<<" << 2 << "2" << "2" << "Шаг 3 из 5";
    }
    void steppingMovesTheMarks()
    {
        QFETCH(int, tab);
        QFETCH(QString, keys);
        QFETCH(int, step);
        QFETCH(QString, token);
        QFETCH(QString, entry);
        QFETCH(QString, label);
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(tab);
        (tab == TStepsWindow::TranslationTab ? steps->TranslationView : steps->EvaluationView)->setFocus();
        // Plays the key string one character at a time, mixing real keys with clicks on the two
        // buttons, so that both ways of stepping are shown to share one position.
        for (const QChar k : keys) {
            switch (k.toLatin1()) {
            case 'H': Key(steps, Qt::Key_Home); break;
            case 'E': Key(steps, Qt::Key_End); break;
            case 'L': Key(steps, Qt::Key_Left); break;
            case 'R': Key(steps, Qt::Key_Right); break;
            // At the first step the button is disabled and the click is left out, so "H<<" stays
            // at 0. The same holds for the other button at the last step.
            case '<': if (steps->ButtonPrevious->isEnabled()) QTest::mouseClick(steps->ButtonPrevious, Qt::LeftButton); break;
            case '>': if (steps->ButtonNext->isEnabled()) QTest::mouseClick(steps->ButtonNext, Qt::LeftButton); break;
            }
        }
        QCOMPARE(steps->CurrentStep(), step);
        QCOMPARE(steps->ExpressionLine->MarkedText(), token);
        QCOMPARE(steps->PolizLine->MarkedText(), entry);
        QCOMPARE(steps->StepLabel->text(), label);
        QCOMPARE(steps->ButtonPrevious->isEnabled(), step > 0);
    }

    void refusalIsSaidOnEveryTab_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("too many tokens") << TooManyTokens();
        QTest::newRow("too many operands") << TooManyOperands();
    }
    // The window is open before the refused build, so the refusal has to reach a window that is
    // already showing.
    void refusalIsSaidOnEveryTab()
    {
        QFETCH(QString, expression);
        TStepsWindow *steps = OpenSteps();
        QApplication::setActiveWindow(form.get());
        Type(form->Edit1, expression);
        QCOMPARE(Click(form->Button1).size(), 1);
        QCOMPARE(steps->Snapshot().Status, TReportStatus::Refused);
        const QString refusal = QStringLiteral("Полиз не построен: ") + QString::fromStdString(Arith.Error);
        for (const int tab : {TStepsWindow::TranslationTab, TStepsWindow::EvaluationTab, TStepsWindow::TreeTab}) {
            steps->Tabs->setCurrentIndex(tab);
            QStringList said;
            // A label counts as visible only while its tab is in front, which is why the tab is
            // switched before the labels are collected. Hidden labels with the same text do not
            // satisfy the check.
            for (QLabel *label : steps->Tabs->widget(tab)->findChildren<QLabel *>())
                if (label->isVisible())
                    said << label->text();
            QVERIFY2(said.contains(refusal), qPrintable(QString::number(tab) + ": " + said.join(" | ")));
            // After a refusal the step label must not ask the user to press a button, as there is
            // nothing to step through.
            QVERIFY2(!steps->StepLabel->text().contains(QStringLiteral("нажмите")), qPrintable(steps->StepLabel->text()));
        }
        QCOMPARE(steps->Tree->accessibleDescription(), refusal); // what the empty tree shows
        // The POLIZ line must not be announced as merely empty to a screen reader, since the
        // reason is a refusal.
        QVERIFY(!steps->PolizLine->accessibleName().contains(QStringLiteral("пуст")));

        // Built again: the refusal goes.
        QApplication::setActiveWindow(form.get());
        Build("a+b");
        QCOMPARE(steps->TranslationStatus->text(), QStringLiteral("Полиз построен: элементов 3."));
    }

    // What will stop the evaluation is said at the translation, in words on
    // its row and in the tab's status; after a failure the evaluation tab
    // opens at the row that names it.
    void faultsAreSaidWhereTheyEnter_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("status");
        QTest::newRow("stray )") << "a)" << 1 << "Вычисление остановится: лексема 2 «)»: непарная «)»";
        QTest::newRow("operand after operand") << "a b" << 1 << "Вычисление остановится: лексема 2 «b»: операнд сразу после операнда";
        QTest::newRow("unpaired (") << "(a" << 2 << "Вычисление остановится: в конце выражения: непарная «(»";
    }
    void faultsAreSaidWhereTheyEnter()
    {
        QFETCH(QString, expression);
        QFETCH(int, row);
        QFETCH(QString, status);
        TStepsWindow *steps = OpenSteps();
        QApplication::setActiveWindow(form.get());
        Build(expression);
        QVERIFY2(steps->TranslationStatus->isVisible() && steps->TranslationStatus->text().startsWith(status),
                 qPrintable(steps->TranslationStatus->text()));
        const QAbstractItemModel *model = steps->TranslationView->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString remark = model->index(r, TTranslationModel::RemarkColumn).data().toString();
            // Compares two truth values on every row, so it demands the error remark on the
            // expected row and its absence on the others.
            QCOMPARE(remark.startsWith(QStringLiteral("ошибка: ")), r == row);
        }
    }

    void evaluationOpensAtItsError()
    {
        TStepsWindow *steps = OpenSteps();
        QApplication::setActiveWindow(form.get());
        // The POLIZ is 1 4 0 / +. Three numbers are pushed and the division fails, so the addition
        // gets no row and the failure is the last one.
        Build("1+4/0");
        QVERIFY(Click(form->Button3).isEmpty());
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        const QModelIndex current = steps->EvaluationView->currentIndex();
        QCOMPARE(current.row(), steps->EvaluationView->model()->rowCount() - 1);
        QCOMPARE(current.siblingAtColumn(TEvaluationModel::ActionColumn).data().toString(),
                 QStringLiteral("4 / 0: деление на ноль"));
        // The stack as the division found it: 1, 4 and 0.
        QCOMPARE(current.siblingAtColumn(TEvaluationModel::StackColumn).data().toString(), QStringLiteral("[1][4][0]"));
    }

    void dimmedEntriesStayReadable_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("base");
        // Invalid colours stand for leaving the palette alone, so this row tests whatever the
        // platform's own colours are.
        QTest::newRow("the window's own") << QColor() << QColor();
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("dark theme") << QColor(224, 224, 224) << QColor(32, 32, 32);
        QTest::newRow("navy on cream") << QColor(0, 0, 128) << QColor(255, 250, 230);
    }
    void dimmedEntriesStayReadable()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, base);
        Build("a+b*2");
        TStepsWindow *steps = OpenSteps();
        Key(steps, Qt::Key_Home); // the entries after the first are dimmed
        TMarkedLine *line = steps->PolizLine;
        if (text.isValid()) {
            QPalette palette = line->palette();
            palette.setColor(QPalette::WindowText, text);
            palette.setColor(QPalette::Base, base);
            line->setPalette(palette);
        }
        const QColor background = line->palette().color(QPalette::Base);
        // Read after the palette has been set, because the dimmed colour is expected to follow the
        // text and background colours in use.
        const QColor dim = line->DimColour();
        // 4.5 to 1 is the contrast WCAG level AA asks for in text of normal size.
        QVERIFY2(Contrast(dim, background) >= 4.5, qPrintable(QString::number(Contrast(dim, background))));
        // Still told apart from the entries reached.
        QVERIFY(Contrast(dim, line->palette().color(QPalette::WindowText)) > 1.5);
    }

    void unchangedRefreshKeepsTheStep()
    {
        TypicalUse();
        TStepsWindow *steps = OpenSteps();
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        Key(steps, Qt::Key_End);
        const int last = steps->CurrentStep();
        // The last step must not be the first one, otherwise a refresh that jumps back to the
        // start would look the same as one that keeps its place.
        QVERIFY(last > 0);
        // «Изменить Таблицу» and «ВЫЧИСЛИТЬ!!!» again with the same values: the same rows, the same step.
        QApplication::setActiveWindow(form.get());
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        // The evaluation was run anew, but with equal values it yields equal rows, and then the
        // reader must not lose the step.
        QCOMPARE(steps->CurrentStep(), last);
    }

    void selectingARowMarksItsToken()
    {
        Build("длина+ш*2");
        TStepsWindow *steps = OpenSteps();
        QTableView *view = steps->TranslationView;
        // visualRect is given in viewport coordinates, so the click is sent to the viewport and
        // not to the table itself.
        const QRect cell = view->visualRect(view->model()->index(2, TTranslationModel::ActionColumn));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(steps->CurrentStep(), 2);
        QCOMPARE(steps->ExpressionLine->MarkedText(), QStringLiteral("ш"));
        QCOMPARE(steps->PolizLine->MarkedText(), QStringLiteral("ш"));
        // The entries this step has not produced yet are not given away.
        QCOMPARE(steps->PolizLine->Text(), QStringLiteral("длина ш …"));
        // A screen reader hears the lines and their marks.
        QCOMPARE(SpokenName(steps->ExpressionLine), QStringLiteral("Выражение: длина+ш*2"));
        QCOMPARE(SpokenName(steps->PolizLine), QStringLiteral("Полиз: длина ш …"));
        QAccessibleInterface *poliz = QAccessible::queryAccessibleInterface(steps->PolizLine);
        QCOMPARE(poliz->text(QAccessible::Description), QStringLiteral("отмечено «ш»; ещё не пройдено: …"));
    }

    // The quotient is computed in double precision and stored as a float. One third has no exact
    // form in either, so the two columns differ and the row is marked as rounded.
    void evaluationShowsTheRounding()
    {
        Build("1/3");
        QVERIFY(Click(form->Button3).isEmpty());
        TStepsWindow *steps = OpenSteps();
        const QAbstractItemModel *model = steps->EvaluationView->model();
        // The POLIZ is 1 3 /, so the division is the third row, counted from 0.
        const int division = 2;
        QCOMPARE(model->data(model->index(division, TEvaluationModel::ExactColumn)).toString(),
                 QStringLiteral("0.3333333333333333"));
        QCOMPARE(model->data(model->index(division, TEvaluationModel::StoredColumn)).toString(),
                 QStringLiteral("0.33333334"));
        QVERIFY(model->data(model->index(division, TEvaluationModel::StoredColumn), Qt::BackgroundRole).isValid());
        // The whole number 1 is stored exactly, so its cell must stay without the background that
        // marks a rounding.
        QVERIFY(!model->data(model->index(0, TEvaluationModel::StoredColumn), Qt::BackgroundRole).isValid());

        // The bits on demand.
        QVERIFY(steps->EvaluationView->isColumnHidden(TEvaluationModel::BitsColumn));
        // The check box can be clicked only while its tab is in front.
        steps->Tabs->setCurrentIndex(TStepsWindow::EvaluationTab);
        QTest::mouseClick(steps->ShowBits, Qt::LeftButton);
        QVERIFY(!steps->EvaluationView->isColumnHidden(TEvaluationModel::BitsColumn));
        // The float's 32 bits in hexadecimal. The exponent field is 125, meaning a factor of 1/4,
        // and the fraction gives about 1.3333334, together 0.33333334. The 1 in the first row has
        // exponent field 127, a factor of 1, and a zero fraction.
        QCOMPARE(model->data(model->index(division, TEvaluationModel::BitsColumn)).toString(), QStringLiteral("3EAAAAAB"));
        QCOMPARE(model->data(model->index(0, TEvaluationModel::BitsColumn)).toString(), QStringLiteral("3F800000"));
        QCOMPARE(model->data(model->index(division, TEvaluationModel::RoundedColumn)).toString(), QStringLiteral("да"));
        QCOMPARE(model->data(model->index(0, TEvaluationModel::RoundedColumn)).toString(), QString());
    }

    void errorInAnEditedExpressionSelectsNothing()
    {
        Build("a)");
        // Edit1 is changed without a new build, so the evaluation still works on "a)". Its bad
        // bracket is at index 1, and the new text happens to have a bracket there too; even so
        // nothing may be selected, because the position belongs to another text.
        Type(form->Edit1, "a)+b");
        QVERIFY(Click(form->Button3).isEmpty());
        QCOMPARE(form->Edit4->text(), QStringLiteral("Ошибка: непарная скобка"));
        QCOMPARE(form->Edit1->selectedText(), QString());
    }

    void userTextIsNeverMarkup()
    {
        Build("<b>x</b>+&amp;");
        TStepsWindow *steps = OpenSteps();
        QCOMPARE(steps->ExpressionLine->Text(), QStringLiteral("<b>x</b>+&amp;"));
        // A QLabel left on its automatic format would treat text that looks like HTML as markup.
        // The plain format keeps the typed characters visible.
        QCOMPARE(steps->TreeStatus->textFormat(), Qt::PlainText);
        Type(steps->StudentPoliz, "<i>");
        QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
        QCOMPARE(steps->CheckResult->textFormat(), Qt::PlainText);
        QVERIFY(steps->CheckResult->text().contains(QStringLiteral("введено «<i>»")));
    }

    // Last: it runs the event loop until the application quits.
    void closingTheMainWindowEndsTheProgram()
    {
        TStepsWindow *steps = OpenSteps();
        QVERIFY(steps->isVisible());
        // Fires once the event loop is running. Closing the form before exec is called would test
        // nothing, since the loop would not yet be there to end.
        QTimer::singleShot(0, form.get(), [this] { form->close(); });
        QTimer guard; // fires only if the step window kept the program running
        guard.setSingleShot(true);
        // Ends the loop with 1, so the comparison below fails after five seconds and the test run
        // does not hang.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        // A result of 0 means the loop ended by itself after the main window closed, although the
        // step window was open at that moment.
        QCOMPARE(QApplication::exec(), 0);
    }
};

// Supplies a main function that creates the QApplication the widgets need and runs the slots in
// the order they are declared.
QTEST_MAIN(StepsWindowTest)
#include "StepsWindowTest.moc"
