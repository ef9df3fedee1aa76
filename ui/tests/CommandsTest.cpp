/*
 * Drives the window through its buttons and compares what its fields, grids and message boxes then
 * show. Button1 splits the expression in Edit1 into tokens in Edit2 and a postfix form in Edit3,
 * and gives operands rows in StringGrid2. Button4 takes over the values typed beside them, Button3
 * computes into Edit4, and Button5 empties the operand table. The order matters: a typed value
 * does not count until Button4 applies it, and rows stay from one build to the next until the
 * reset.
 */
#include "FormFixture.h"

#include <QClipboard>

#include <QtTest>

using namespace FormFixture;

class CommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    void Build(const QString &expression) { FormFixture::Build(form.get(), expression); }
    // Returns what Edit4 shows, be it a number or an error text. A box is merely logged, since
    // QVERIFY and QCOMPARE leave by a plain return, which a function with a QString result cannot
    // use.
    QString Evaluate()
    {
        const auto boxes = Click(form->Button3);
        if (!boxes.isEmpty())
            qWarning("unexpected box: %s", qPrintable(boxes.first().text));
        return form->Edit4->text();
    }
    // Starts at row 1, as row 0 holds the headings. Asking for one row more than there are
    // operands yields a trailing empty string, which shows that the list ends there.
    QStringList OperandColumn(int rows)
    {
        QStringList names;
        for (int r = 1; r <= rows; ++r)
            names << form->StringGrid2->Cell(0, r);
        return names;
    }

private slots:
    void initTestCase() { PinCLocale(); }
    void init() { form = OpenForm(); }
    // Destroys the window before the next init(); the assignment there alone would open the new
    // one while the old still lived.
    void cleanup() { form.reset(); }

    void initialState()
    {
        QCOMPARE(form->Edit1->text(), QStringLiteral("Введите Выражение"));
        QCOMPARE(form->Edit2->text(), QString());
        QCOMPARE(form->Edit3->text(), QString());
        QCOMPARE(form->Edit4->text(), QStringLiteral("Для вычисления нажмите кнопку \"Вычислить\""));
        QCOMPARE(QApplication::focusWidget(), form->Edit1);

        // Indexed as [row][column], while Cell() takes the column first.
        const QStringList opTable[] = {{"Операция", "Приоритет"}, {"+", "1"}, {"-", "1"},
                                       {"*", "2"}, {"/", "2"}, {"^", "3"}};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 2; ++c)
                QCOMPARE(form->StringGrid1->Cell(c, r), opTable[r][c]);

        for (int r = 0; r < form->StringGrid2->RowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                QCOMPARE(form->StringGrid2->Cell(c, r), QString());
    }

    void typicalUse()
    {
        Build("a+b*2");
        QCOMPARE(form->Edit2->text(), QStringLiteral(" |a|  |+|  |b|  |*|  |2| "));
        QCOMPARE(form->Edit3->text(), QStringLiteral("ab2*+"));
        QCOMPARE(form->StringGrid2->Cell(0, 0), QStringLiteral("Операнд"));
        QCOMPARE(form->StringGrid2->Cell(1, 0), QStringLiteral("Значение"));
        QCOMPARE(OperandColumn(3), (QStringList{"a", "b", ""})); // the number 2 is not listed

        TypeIntoCell(form->StringGrid2, 1, 1, "3");
        TypeIntoCell(form->StringGrid2, 1, 2, "4");
        // Without this click a and b would still hold -1, the value of a new operand, and the
        // result would be -1 + -1*2 = -3 instead of 3 + 4*2 = 11.
        QVERIFY(Click(form->Button4).isEmpty());
        QCOMPARE(Evaluate(), QStringLiteral("11"));
    }

    void rebuildKeepsValues()
    {
        Build("(a+b)*c");
        QCOMPARE(form->Edit2->text(), QStringLiteral(" |(|  |a|  |+|  |b|  |)|  |*|  |c| "));
        QCOMPARE(form->Edit3->text(), QStringLiteral("ab+c*"));
        TypeIntoCell(form->StringGrid2, 1, 1, "1");
        TypeIntoCell(form->StringGrid2, 1, 2, "2");
        TypeIntoCell(form->StringGrid2, 1, 3, "4");
        QVERIFY(Click(form->Button4).isEmpty());
        QCOMPARE(Evaluate(), QStringLiteral("12"));

        // Names no new operand, so the rows stay as they are and c still has its 4 without another
        // click on Button4.
        Build("c/3");
        QCOMPARE(form->Edit2->text(), QStringLiteral(" |c|  |/|  |3| "));
        QCOMPARE(form->Edit3->text(), QStringLiteral("c3/"));
        QCOMPARE(OperandColumn(4), (QStringList{"a", "b", "c", ""}));
        QCOMPARE(form->StringGrid2->Cell(1, 3), QStringLiteral("4"));
        // The float nearest to 4/3 is 1.3333333730697632, shown here to 15 significant digits.
        QCOMPARE(Evaluate(), QStringLiteral("1.33333337306976"));
    }

    void shorterPolizShowsNoLeftovers()
    {
        Build("a+b*c");
        Build("(x)");
        QCOMPARE(form->Edit3->text(), QStringLiteral("x"));
        Build("x1+10");
        QCOMPARE(form->Edit3->text(), QStringLiteral("x110+"));
        // Rows are added in order of first appearance, after those of earlier builds. The 10 above
        // got no row, while 2.5, 10000 and 007 each get one.
        Build("2.5+10000+007+9999");
        QCOMPARE(OperandColumn(8), (QStringList{"a", "b", "c", "x", "x1", "2.5", "10000", "007"}));
    }

    void resetEmptiesTheOperandTable()
    {
        Build("a+b");
        TypeIntoCell(form->StringGrid2, 1, 1, "5");
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button5).isEmpty());
        QCOMPARE(Arith.OperandTable.GetCount(), 0);
        QCOMPARE(form->StringGrid2->Cell(0, 0), QStringLiteral("Операнд"));
        for (int r = 1; r < form->StringGrid2->RowCount(); ++r) {
            QCOMPARE(form->StringGrid2->Cell(0, r), QString());
            QCOMPARE(form->StringGrid2->Cell(1, r), QString());
        }
        QCOMPARE(form->Edit3->text(), QStringLiteral("ab+"));
        QCOMPARE(Evaluate(), QStringLiteral("Ошибка: операнд «a» не найден в таблице, нажмите «Создать Полиз»"));

        // The new rows follow the order in this expression. Had the 5 survived, the sum would be
        // 4.
        Build("b+a");
        QCOMPARE(OperandColumn(2), (QStringList{"b", "a"}));
        QCOMPARE(Evaluate(), QStringLiteral("-2")); // the value given before the reset is gone
    }

    void enterAndEscapeTriggerNothing()
    {
        // Types without pressing Button1: fields that stay empty show that neither Return nor the
        // keypad's Enter acts as a default button, and the window must outlast Escape.
        Type(form->Edit1, "a+b");
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QTest::keyClick(form->Edit1, Qt::Key_Enter);
        QTest::keyClick(form->Edit1, Qt::Key_Escape);
        QCOMPARE(form->Edit2->text(), QString());
        QCOMPARE(form->Edit3->text(), QString());
        QVERIFY(form->isVisible());
    }

    void badValueKeepsTheRowsAbove()
    {
        Build("a+b+c");
        TypeIntoCell(form->StringGrid2, 1, 1, "1");
        TypeIntoCell(form->StringGrid2, 1, 2, "abc");
        TypeIntoCell(form->StringGrid2, 1, 3, "3");
        // Values are applied from the top row down and the first that is no number ends the run,
        // so the good 3 below it is not taken over either.
        const auto boxes = Click(form->Button4);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.first().text, QStringLiteral("Значение «abc» не является числом"));
        QCOMPARE(form->StringGrid2->Cell(1, 2), QStringLiteral("abc"));
        QCOMPARE(Evaluate(), QStringLiteral("-1")); // 1 + -1 + -1: only a was applied

        // A comma is accepted as the decimal mark even under the pinned locale: 1 + 2.5 + 3 = 6.5.
        TypeIntoCell(form->StringGrid2, 1, 2, "2,5");
        QVERIFY(Click(form->Button4).isEmpty());
        QCOMPARE(Evaluate(), QStringLiteral("6.5"));
    }

    // A huge value pasted into a cell: the box quotes its start and says how much
    // is left out, while the cell and the expression keep every character.
    void hugeValueIsQuotedShort()
    {
        const QString name = QString(300, QLatin1Char('n'));
        Build(name);
        // 100,002 characters long; the box leaves out 99,802 of them, so it quotes the first 200.
        const QString value = QStringLiteral("1x") + QString(100'000, QLatin1Char('9'));
        QApplication::clipboard()->setText(value);
        QLineEdit *editor = OpenCellEditor(form->StringGrid2, 1, 1);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits through a queued call, which must run before the cell is read. The closed
        // editor waits for a DeferredDelete event, which has to be asked for by type outside an
        // event loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto boxes = Click(form->Button4);
        QCOMPARE(boxes.size(), 1);
        const QString text = boxes.first().text;
        QVERIFY2(text.size() < 400, qPrintable(text.left(500)));
        QVERIFY(text.startsWith(QStringLiteral("Значение «1x999")));
        QVERIFY(text.endsWith(QStringLiteral("…(ещё 99802 символа)» не является числом")));
        QCOMPARE(form->StringGrid2->Cell(1, 1), value);
        QCOMPARE(form->Edit1->text(), name);
        QCOMPARE(form->StringGrid2->Cell(0, 1), name);
    }

    void valuesOutOfRangeAreRefused()
    {
        Build("a");
        // Fits a double but exceeds the largest float, about 3.4e38, so it gets a message other
        // than the one for text that is no number.
        TypeIntoCell(form->StringGrid2, 1, 1, "1e39");
        const auto boxes = Click(form->Button4);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("Значение «1e39» вне диапазона чисел одинарной точности"));
    }

    void numericLiteralKeepsItsValue()
    {
        Build("a+2");
        TypeIntoCell(form->StringGrid2, 0, 1, "2"); // the user renames row a to 2
        TypeIntoCell(form->StringGrid2, 1, 1, "5");
        QVERIFY(Click(form->Button4).isEmpty());
        // Both operands are literals. Were the 5 in the row now named 2 used for them, the sum
        // would be 10.
        Build("2+2");
        QCOMPARE(Evaluate(), QStringLiteral("4"));
    }

    void valueBesideAnUnknownNameIsIgnored()
    {
        Build("a");
        TypeIntoCell(form->StringGrid2, 0, 1, "zz");
        // No operand is called zz, so this text is not even checked as a number and no box
        // appears.
        TypeIntoCell(form->StringGrid2, 1, 1, "junk");
        QVERIFY(Click(form->Button4).isEmpty());
        QCOMPARE(Evaluate(), QStringLiteral("-1"));
    }

    void refusedBuildShowsAWarning_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        QString longExpression;
        for (int i = 0; i < 30; ++i)
            longExpression += "x+";
        QTest::newRow("60 tokens") << longExpression
                                   << QStringLiteral("Выражение слишком длинное: не более 50 лексем.");
        QString manyNames;
        // 20 names and 19 signs make 39 tokens, within the limit of 50, so it is the operand limit
        // that refuses this one.
        for (int i = 1; i <= 20; ++i)
            manyNames += QStringLiteral("v%1+").arg(i);
        manyNames.chop(1);
        QTest::newRow("20 variables") << manyNames
                                      << QStringLiteral("Слишком много операндов: таблица вмещает 20 операндов, "
                                                        "из них не более 19 переменных. Нажмите «Обнулить Таблицу».");
    }
    void refusedBuildShowsAWarning()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        // Leaves a result and two rows behind, so the checks can tell what a refusal clears (both
        // fields and the stored expression) from what it keeps (the rows and the typed 7).
        Build("p+q");
        TypeIntoCell(form->StringGrid2, 1, 1, "7");

        Type(form->Edit1, expression);
        const auto boxes = Click(form->Button1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Warning);
        QCOMPARE(boxes.first().text, message);
        QCOMPARE(form->Edit2->text(), QString());
        QCOMPARE(form->Edit3->text(), QString());
        QCOMPARE(OperandColumn(3), (QStringList{"p", "q", ""}));
        QCOMPARE(form->StringGrid2->Cell(1, 1), QStringLiteral("7"));
        QCOMPARE(Evaluate(), QStringLiteral("Ошибка: выражение пусто"));
    }

    void evaluationErrorsShowInEdit4_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << QStringLiteral("Ошибка: выражение пусто");
        QTest::newRow("unmatched (") << "(a b" << QStringLiteral("Ошибка: непарная скобка");
        QTest::newRow("stray )") << "a)" << QStringLiteral("Ошибка: непарная скобка");
        QTest::newRow("missing operand") << "a+" << QStringLiteral("Ошибка: операции «+» не хватает операнда");
        QTest::newRow("division by zero") << "a/0" << QStringLiteral("Ошибка: деление на ноль");
        // A negative base with a fractional exponent has no result here, although -8 has the real
        // cube root -2.
        QTest::newRow("undefined") << "(0-8)^(1/3)" << QStringLiteral("Ошибка: результат не определён");
        QTest::newRow("overflow") << "9999^9999" << QStringLiteral("Ошибка: переполнение");
        QTest::newRow("surplus operand") << "a b" << QStringLiteral("Ошибка: лишний операнд");
    }
    void evaluationErrorsShowInEdit4()
    {
        QFETCH(QString, expression);
        QFETCH(QString, shown);
        // Building accepts these faulty expressions without complaint; the error appears at
        // evaluation. No value is applied, so a counts as -1.
        Build(expression);
        QCOMPARE(Evaluate(), shown);
    }

    void commaUnderARussianLocale()
    {
        QVERIFY2(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"), "ru_RU.UTF-8 is not installed");
        Build("1/3");
        // The text is kept and the locale put back before the comparison, because a failing
        // QCOMPARE returns at once and would leave the comma in force.
        const QString shown = Evaluate();
        PinCLocale();
        QCOMPARE(shown, QStringLiteral("0,333333343267441"));
    }
};

QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
