/*
 * Sends keys, mouse clicks and pasted text to a freshly opened window and checks the fields, the
 * focus, the message boxes and, for one huge cell, the painted pixels. The grid tests build an
 * expression first, because that is what gives StringGrid2 its operand rows. They then open a cell
 * editor, type, and close it with a key. That key only queues the commit, so posted events have to
 * be run before the cell is read.
 */
#include "FormFixture.h"

#include <QClipboard>
#include <QStyledItemDelegate>
#include <QtTest>

using namespace FormFixture;

// The window as a new user meets it: keys typed at the first touch, texts
// shown as typed, long texts, and Tab out of an open cell editor.
class FirstUseTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    // Goes through the system clipboard, whose content it replaces. The text lands at the cursor
    // or over the selection, so callers that want to replace a text select it first.
    static void Paste(QWidget *target, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    }

private slots:
    void initTestCase() { PinCLocale(); }
    void init() { form = OpenForm(); }
    void cleanup() { form.reset(); }

    void firstKeysReplaceThePrompt()
    {
        // Sends the keys with no click or selection beforehand, so they replace the prompt only if
        // the window opens with it selected.
        TypeAtFocus("a+b*2");
        QCOMPARE(form->Edit1->text(), QStringLiteral("a+b*2"));
        QVERIFY(Click(form->Button1).isEmpty());
        QCOMPARE(form->Edit2->text(), QStringLiteral(" |a|  |+|  |b|  |*|  |2| "));
        QCOMPARE(form->Edit3->text(), QStringLiteral("ab2*+"));
    }

    void keyboardFocusSelectsAMouseClickPlacesTheCursor()
    {
        form->Edit1->setText("a+b");
        // End drops any selection, so the one found after Tab and Backtab must come from the focus
        // returning by keyboard.
        QTest::keyClick(form->Edit1, Qt::Key_End);
        QTest::keyClick(form->Edit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        QTest::keyClick(form->Button1, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QCOMPARE(form->Edit1->selectedText(), QStringLiteral("a+b"));

        // Four pixels from the left edge lies before the first letter, so c goes in front and
        // replaces nothing: ca+b, 4 characters.
        QTest::mouseClick(form->Edit1, Qt::LeftButton, {}, {4, form->Edit1->height() / 2});
        QVERIFY(!form->Edit1->hasSelectedText());
        TypeAtFocus("c");
        QVERIFY(form->Edit1->text().startsWith('c'));
        QCOMPARE(form->Edit1->text().size(), 4);
    }

    void boxesShowTextAsTyped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("tags") << "<b>5</b>";
        QTest::newRow("entities") << "&lt;5&gt;";
        QTest::newRow("line break") << "1<br>2";
    }
    void boxesShowTextAsTyped()
    {
        QFETCH(QString, value);
        Build(form.get(), "a");
        TypeIntoCell(form->StringGrid2, 1, 1, value);
        const auto boxes = Click(form->Button4);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("Значение «%1» не является числом").arg(value));
        // The text property holds the tags either way. The format decides whether they are shown
        // or interpreted, as Qt's automatic choice would treat such text as rich.
        QCOMPARE(boxes.first().format, Qt::PlainText);
    }

    void refusalBoxIsPlainText()
    {
        QString manyNames;
        for (int i = 1; i <= 20; ++i)
            manyNames += QStringLiteral("<i>%1+").arg(i);
        manyNames.chop(1);
        Type(form->Edit1, manyNames);
        const auto boxes = Click(form->Button1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().format, Qt::PlainText);
    }

    void longNamesAreShownWhole()
    {
        // With +b this makes 32,767 characters, the default limit of a QLineEdit. Edit2 must hold
        // more than that, since the bars, spaces and other tokens bring it to 32,779.
        const QString name(32765, QChar('n'));
        form->Edit1->setFocus();
        form->Edit1->selectAll();
        Paste(form->Edit1, name + "+b");
        QCOMPARE(form->Edit1->text().size(), 32767);
        QVERIFY(Click(form->Button1).isEmpty());
        QCOMPARE(form->Edit2->text(), " |" + name + "|  |+|  |b| ");
        QCOMPARE(form->Edit3->text(), name + "b+");

        // Fits Edit1, but the error text around it adds 63 characters, so Edit4 has to show
        // 32,803.
        const QString longer(32740, QChar('m'));
        QVERIFY(Click(form->Button5).isEmpty());
        form->Edit1->setFocus();
        form->Edit1->selectAll();
        Paste(form->Edit1, longer);
        QVERIFY(Click(form->Button1).isEmpty());
        QVERIFY(Click(form->Button5).isEmpty()); // the name is no longer in the table
        QVERIFY(Click(form->Button3).isEmpty());
        QCOMPARE(form->Edit4->text(),
                 QStringLiteral("Ошибка: операнд «%1» не найден в таблице, нажмите «Создать Полиз»").arg(longer));
    }

    void longCellTextIsKeptWhole()
    {
        Build(form.get(), "a");
        QLineEdit *editor = OpenCellEditor(form->StringGrid2, 0, 1);
        QVERIFY(editor);
        editor->selectAll();
        const QString text(40000, QChar('z'));
        Paste(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(form->StringGrid2->Cell(0, 1), text);
    }

    // A cell paints only the start of a huge text, which must look as the whole text does.
    void hugeCellIsShownAsItsStart()
    {
        Build(form.get(), "a");
        TStringGrid *grid = form->StringGrid2;
        const auto shown = [grid](const QString &text) {
            grid->SetCell(0, 1, text);
            return grid->viewport()->grab().toImage();
        };
        const QString text = QString(40000, QChar('z')) + QStringLiteral("end");
        const QImage cut = shown(text);
        QCOMPARE(grid->Cell(0, 1), text);
        QAbstractItemDelegate *own = grid->itemDelegate();
        // Setting a delegate neither deletes the old one nor takes ownership of the new. The
        // grid's own must therefore be put back before this local one is destroyed.
        QStyledItemDelegate plain; // the style given all of the text
        grid->setItemDelegate(&plain);
        const QImage whole = shown(text);
        grid->setItemDelegate(own);
        QVERIFY(cut == whole);
        // Guards the comparison above: two images in which the text was not painted at all would
        // be equal too.
        QVERIFY(whole != shown(QStringLiteral("zzz")));
    }

    // A quick user clicks the value cell that is current already, types a digit and
    // Enter before a double click could have come: all of it reaches the cell.
    void digitTypedRightAfterAClickOnTheCurrentCell()
    {
        Build(form.get(), "a+b");
        TStringGrid *grid = form->StringGrid2;
        // The model does not count the heading row: its row 0, column 1 is Cell(1, 1).
        const QPoint cell = grid->visualRect(grid->model()->index(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell); // now the current cell
        // Asks for the focus widget again at the release, because the press may open an editor
        // that takes the focus.
        const auto key = [](Qt::Key k) {
            QTest::keyPress(QApplication::focusWidget(), k);
            QTest::keyRelease(QApplication::focusWidget(), k);
        };
        // The digits all differ, so a value left over from the round before cannot pass for the
        // new one.
        for (const Qt::Key digit : {Qt::Key_1, Qt::Key_7, Qt::Key_0, Qt::Key_4, Qt::Key_9, Qt::Key_2}) {
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
            key(digit);
            key(Qt::Key_Return);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Qt's codes for the digit keys equal their character codes, so Key_7 becomes "7".
            const QString typed = QChar(char(digit));
            QCOMPARE(grid->Cell(1, 1), typed);
            // Nor does an editor open late over the committed value.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            // The wait outlasts the double-click interval by 50 ms, enough for an edit still
            // pending from the click to show itself.
            QVERIFY(!ShownCellEditor(grid));
            QCOMPARE(grid->Cell(1, 1), typed);
        }
    }

    // A click on the current cell alone still opens its editor, once a double click can no longer come.
    void clickOnTheCurrentCellOpensItsEditor()
    {
        Build(form.get(), "a+b");
        TStringGrid *grid = form->StringGrid2;
        const QPoint cell = grid->visualRect(grid->model()->index(1, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(!ShownCellEditor(grid)); // moving onto a cell does not edit
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        // The editor comes on a timer, so this keeps running the event loop until it appears or
        // the time limit is reached.
        QTRY_VERIFY(ShownCellEditor(grid));
        TypeAtFocus("8");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(grid->Cell(1, 2), QStringLiteral("8"));
    }

    void tabCommitsTheCellAndLeavesTheGrid()
    {
        Build(form.get(), "a+b");
        QLineEdit *editor = OpenCellEditor(form->StringGrid2, 1, 1);
        QVERIFY(editor);
        TypeKeys(editor, "3");
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(form->StringGrid2->Cell(1, 1), QStringLiteral("3"));
        // Focus leaves the grid for the next field, where Qt's item views would by default go on
        // to edit the next cell.
        QCOMPARE(QApplication::focusWidget(), form->Edit4);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A closed editor may still exist as a hidden child, so visibility is what counts here,
        // not the number found.
        for (QLineEdit *e : form->StringGrid2->viewport()->findChildren<QLineEdit *>())
            QVERIFY2(!e->isVisible(), "a cell editor is still open");

        editor = OpenCellEditor(form->StringGrid2, 1, 2);
        QVERIFY(editor);
        TypeKeys(editor, "4");
        QTest::keyClick(editor, Qt::Key_Backtab);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(form->StringGrid2->Cell(1, 2), QStringLiteral("4"));
        QCOMPARE(QApplication::focusWidget(), form->StringGrid1);

        // Both values came in by Tab and Backtab alone; 3 + 4 = 7 shows that Button4 finds them in
        // the cells.
        QVERIFY(Click(form->Button4).isEmpty());
        QVERIFY(Click(form->Button3).isEmpty());
        QCOMPARE(form->Edit4->text(), QStringLiteral("7"));
    }
};

QTEST_MAIN(FirstUseTest)
#include "FirstUseTest.moc"
