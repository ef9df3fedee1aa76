// Thousands of random steps on the real window from a fixed seed; after each
// one the window must agree with the translator.
#include "FormFixture.h"
#include "MarkedLine.h"
#include "Messages.h"
#include "SysUtils.h"

#include <QTabWidget>

#include <QtTest>

#include <algorithm>
#include <random>
#include <set>

using namespace FormFixture;

// Drives the main window with random typing, cell edits and button clicks, and after a step
// compares what it shows with the translator's state in Arith. randomSteps picks one action,
// checks its immediate outcome, at times hands over to TakeSteps for the step window, and then
// calls CheckAgreement. The random choices all come from one generator, so adding, removing or
// reordering a Pick changes the steps that follow it. typedNames carries from step to step which
// rows of column 0 hold typed text, and the comparison leaves those rows out.
class SoakTest : public QObject {
    Q_OBJECT

private:
    static constexpr int Steps = 3000;

    std::unique_ptr<TForm1> form;
    std::mt19937 random{20261222};
    std::set<int> typedNames; // rows of column 0 typed into since the last listing

    // Gives 0 to n - 1, both ends included; n must be at least 1, as the distribution needs a
    // range that is not reversed.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    // The list must not be empty. The reference points into the list, so with a braced list it
    // lasts only to the end of the full expression; callers copy the element out.
    template <typename T>
    const T &PickOf(const QList<T> &list) { return list.at(Pick(int(list.size()))); }

    QString Operand()
    {
        return PickOf<QString>({"a", "b", "c", "x1", "y", "0", "2", "3", "10", "9999", "007", "2.5", "1e3", "х", "Длина"});
    }
    // Builds an expression by halves. The depth bounds the recursion: WellFormed(3) has at most 8
    // operands and 7 signs, and one time in three a level stops early with a single operand.
    QString WellFormed(int depth)
    {
        if (depth == 0 || Pick(3) == 0)
            return Operand();
        const QString sign = PickOf<QString>({"+", "-", "*", "/", "^"});
        QString e = WellFormed(depth - 1) + sign + WellFormed(depth - 1);
        // Left without brackets half the time, so that the priorities of the signs decide how the
        // parts group.
        return Pick(2) ? "(" + e + ")" : e;
    }
    QString Malformed()
    {
        QString e;
        // Runs n down to 0 inclusive, so it adds 1 to 12 pieces and the result is not empty.
        for (int n = Pick(12); n >= 0; --n)
            e += PickOf<QString>({"a", "b", "1", "0", "+", "-", "*", "/", "^", "(", ")", " ", "()"});
        return e;
    }
    QString Expression()
    {
        // Four of the ten outcomes are special cases; the other six give a well-formed expression.
        switch (Pick(10)) {
        case 0: return QString();
        case 1: return QString("a+").repeated(31); // 62 tokens
        // 25 different names, more than the 19 variables that CheckAgreement accepts in the table.
        case 2: {
            QString e = "v1";
            for (int i = 2; i <= 25; ++i)
                e += QStringLiteral("+v%1").arg(i);
            return e;
        }
        case 3: return Malformed();
        default: return WellFormed(3);
        }
    }
    QString CellText(int col)
    {
        if (col == 0)
            return PickOf<QString>({"a", "b", "2", "zz", "", " "});
        // Mixes plain numbers with a decimal comma, blanks, words and extremes: 1e39 is beyond the
        // largest float, about 3.4e38, and 1e-50 is below the smallest positive one.
        return PickOf<QString>({"3", "-2.5", "2,5", "1e3", "0", "1e-50", "1e39", "-3.4e38", "abc", "  ", "",
                                "1,5e2", "7 ", "0x10", "99999999"});
    }

    // The variables of the operand table, in table order.
    QStringList Variables() const
    {
        QStringList names;
        for (const AnsiString &name : TVariables(&Arith).Names())
            names << QString::fromStdString(name.str());
        return names;
    }

    // A failed QVERIFY2 returns from this method alone, so randomSteps has to ask afterwards
    // whether the test has failed.
    void CheckAgreement(int step)
    {
        const QByteArray where = QByteArray("step ") + QByteArray::number(step);
        std::string poliz;
        // Only the first PolizCount entries belong to the current POLIZ, and the field must show
        // them joined with nothing added between.
        for (int j = 0; j < Arith.PolizCount; ++j)
            poliz += Arith.Poliz[j];
        QVERIFY2(form->Edit3->text() == QString::fromStdString(poliz), where);

        const QStringList variables = Variables();
        QVERIFY2(variables.size() <= 19, where);
        for (int r = 1; r < form->StringGrid2->RowCount(); ++r) {
            if (typedNames.count(r))
                continue;
            // Row r shows variable r - 1, and rows past the last variable must be empty: with two
            // variables, rows 1 and 2 are filled and row 3 onwards is blank.
            const QString expected = r <= variables.size() ? variables[r - 1] : QString();
            QVERIFY2(form->StringGrid2->Cell(0, r) == expected, where + " row " + QByteArray::number(r));
        }
        for (int i = 0; i < Arith.OperandTable.GetCount(); ++i)
            QVERIFY2(std::isfinite(Arith.OperandTable.Items[i].GetValue()), where);
    }

    // A few steps in the step window, which must agree with the translator.
    void TakeSteps(int step)
    {
        const QByteArray where = QByteArray("steps at step ") + QByteArray::number(step);
        TStepsWindow *steps = form->StepsWindow;
        // Keys and focus go to the active window, so the step window is made active here and the
        // main one again at the end.
        QApplication::setActiveWindow(steps);
        steps->Tabs->setCurrentIndex(Pick(3));
        steps->Tabs->setFocus();
        for (int n = Pick(4); n >= 0; --n)
            QTest::keyClick(steps, PickOf<Qt::Key>({Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End}));
        if (Pick(2))
            QTest::mouseClick(Pick(2) ? steps->ButtonNext : steps->ButtonPrevious, Qt::LeftButton);

        const std::vector<std::string> poliz(Arith.Poliz.begin(), Arith.Poliz.begin() + Arith.PolizCount);
        const TReportEntry &snapshot = steps->Snapshot();
        const auto &translation = snapshot.Translation;
        // An empty translation is right only with an empty POLIZ; otherwise its last row must have
        // counted as many entries as the translator holds.
        QVERIFY2(translation.empty() ? poliz.empty() : translation.back().PolizCount == Arith.PolizCount, where);
        // Given both ends of both ranges, std::equal also fails when the lengths differ.
        QVERIFY2(std::equal(poliz.begin(), poliz.end(), snapshot.Poliz.begin(), snapshot.Poliz.end(),
                            [](const std::string &a, const TReportPolizEntry &b) { return a == b.Text; }),
                 where);
        const auto &evaluation = steps->Snapshot().Evaluation;
        if (!evaluation.empty()) {
            const TEvaluationRow &last = evaluation.back();
            // The row may hold the whole error text or a text of its own that ends in a colon and
            // the same fault. Without an error, the finished evaluation leaves one value on the
            // stack, the result itself.
            if (last.IsError)
                QVERIFY2(last.Error == Arith.Error ||
                             last.Error.ends_with(": " + std::string(Messages::FaultOf(Arith.Error))),
                         where);
            else
                QVERIFY2(last.StackDepth == 1 && last.Stored == Arith.Result, where);
        }
        // The check on CurrentStep comes before the cast, since a negative step would turn into a
        // huge index and at() would throw. A row with a negative PolizEntry expects no marked
        // text.
        if (steps->Tabs->currentIndex() == TStepsWindow::TranslationTab && steps->CurrentStep() >= 0) {
            const TTranslationRow &row = translation.at(std::size_t(steps->CurrentStep()));
            const QString entry = row.PolizEntry >= 0 ? QString::fromStdString(poliz.at(std::size_t(row.PolizEntry))) : QString();
            QVERIFY2(steps->PolizLine->MarkedText() == entry, where);
        }
        // What the main window shows of the POLIZ, pasted back (tabs and all), is right.
        if (!poliz.empty() && Pick(4) == 0) {
            steps->StudentPoliz->setText(form->Edit3->text());
            QTest::mouseClick(steps->ButtonCheck, Qt::LeftButton);
            QVERIFY2(steps->CheckResult->text() == QStringLiteral("Верно"), where + " " + steps->CheckResult->text().toUtf8());
        }
        QApplication::setActiveWindow(form.get());
    }

private slots:
    void initTestCase() { PinCLocale(); }

    void randomSteps()
    {
        form = OpenForm();
        // Opened before the loop because TakeSteps uses the window without testing the pointer.
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        QVERIFY(form->StepsWindow);
        int boxesSeen = 0, valuesShown = 0, errorsShown = 0;
        for (int step = 0; step < Steps; ++step) {
            const QString before = form->Edit4->text();
            QList<Box> boxes;
            const int action = Pick(10);
            if (action < 2) {
                const QString text = Expression();
                // One expression in eight is set whole, with a tab or a control character in it,
                // instead of being typed.
                if (Pick(8) == 0)
                    form->Edit1->setText(text + QString::fromLatin1(Pick(2) ? "\t+q" : "\x01")); // pasted
                else
                    Type(form->Edit1, text);
            } else if (action < 5) {
                const int col = Pick(2);
                const int row = 1 + Pick(19);
                TypeIntoCell(form->StringGrid2, col, row, CellText(col));
                if (col == 0)
                    typedNames.insert(row);
            } else if (action < 7) {
                boxes = Click(form->Button1);
                if (Arith.Error.empty()) {
                    QVERIFY(boxes.isEmpty());
                    // A successful build lists the names afresh, so the old marks go. Text below
                    // the list survives: with 3 variables and "zz" typed in row 7, row 7 is marked
                    // again. After an error the marks stay as they were.
                    typedNames.clear();
                    for (int r = int(Variables().size()) + 1; r < form->StringGrid2->RowCount(); ++r)
                        if (!form->StringGrid2->Cell(0, r).isEmpty())
                            typedNames.insert(r); // typed there earlier and never listed over
                } else {
                    QCOMPARE(boxes.size(), 1);
                    QCOMPARE(boxes.first().icon, QMessageBox::Warning);
                    QCOMPARE(boxes.first().text, QString::fromStdString(Arith.Error));
                    QCOMPARE(form->Edit2->text(), QString());
                }
            } else if (action < 8) {
                boxes = Click(form->Button4);
                QVERIFY(boxes.size() <= 1);
                if (!boxes.isEmpty()) {
                    QCOMPARE(boxes.first().icon, QMessageBox::Critical);
                    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Значение «")), qPrintable(boxes.first().text));
                }
            } else if (action < 9) {
                boxes = Click(form->Button3);
                QVERIFY(boxes.isEmpty());
                const QString shown = form->Edit4->text();
                if (Arith.Error.empty()) {
                    QVERIFY(std::isfinite(Arith.Result));
                    QCOMPARE(shown, QString::fromStdString(FloatToStr(Arith.Result)));
                    ++valuesShown;
                } else {
                    QCOMPARE(shown, QString::fromStdString(Arith.Error));
                    QVERIFY(shown.startsWith(QStringLiteral("Ошибка: ")));
                    ++errorsShown;
                }
            } else {
                boxes = Click(form->Button5);
                QVERIFY(boxes.isEmpty());
                QCOMPARE(Arith.OperandTable.GetCount(), 0);
                typedNames.clear();
            }
            // Action 8 is the click on Button3, the one action that may change the result field.
            if (action != 8)
                QCOMPARE(form->Edit4->text(), before);
            boxesSeen += int(boxes.size());
            if (Pick(4) == 0)
                TakeSteps(step);
            CheckAgreement(step);
            // Stops at the first disagreement, including one found inside TakeSteps or
            // CheckAgreement.
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d steps: %d values and %d errors shown, %d message boxes closed", Steps, valuesShown,
              errorsShown, boxesSeen);
    }
};

QTEST_MAIN(SoakTest)
#include "SoakTest.moc"
