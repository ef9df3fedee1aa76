/*
 * Checks the main window as the user first meets it: size, captions, fonts, colours, Tab order,
 * the two grids and the names a screen reader speaks. Each test function, and each row of a data
 * function, gets its own window, which init() opens through OpenForm() and cleanup() destroys, so
 * nothing typed in one test reaches the next. Two of the tests take their expected values from the
 * _data() function of the same name, which Qt Test runs first. Sizes and fonts are compared with
 * fixed numbers, so the results depend on the fonts installed on the machine.
 */
#include "FormFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QtTest>

#include <cstdlib>

using namespace FormFixture;

Q_DECLARE_METATYPE(QPalette::ColorRole)

class LayoutTest : public QObject {
    Q_OBJECT

private:
    // Owned here from init() to cleanup(). The tests take plain pointers into it, and none of them
    // may be kept past the end of a test function.
    std::unique_ptr<TForm1> form;

private slots:
    // OpenForm() also empties the global Arith, so operands left by the previous test do not show
    // up in this window.
    void init() { form = OpenForm(); }
    void cleanup() { form.reset(); }

    void window()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("Трансляция Арифметических Выражений"));
        QCOMPARE(form->size(), QSize(775, 506));
        QCOMPARE(form->minimumSize(), form->maximumSize()); // the user cannot resize it
        QCOMPARE(form->pos(), QPoint(326, 163));
        QCOMPARE(form->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(form->font().pixelSize(), 13);
        QCOMPARE(form->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        // Direct children only, so parts nested in a grid, such as its viewport and headers, are
        // not counted. controls_data() describes 17 of these 19, and a control added straight to
        // the form changes the count.
        QCOMPARE(form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 19);
        for (QPushButton *button : form->findChildren<QPushButton *>()) {
            // In a dialog, Enter pressed in another control clicks the default or auto-default
            // button. Neither flag may be set here, so a button answers only when it is worked
            // itself.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
    }

    void controls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour");

        const QColor navy(0, 0, 128), red(255, 0, 0), black(0, 0, 0);
        // The name does two jobs: it labels the data row, and controls() looks the widget up by
        // it, so it must equal the object name. The values are streamed in the order of the
        // addColumn() calls above. A geometry reads x, y, width, height.
        auto row = [](const char *name, const char *kind, QRect geometry, const QString &text, int size, bool bold,
                      QColor colour) {
            QTest::newRow(name) << kind << geometry << text << size << bold << colour;
        };
        row("Label1", "QLabel", {16, 16, 213, 19}, "Арифметическое выражение", 16, true, navy);
        row("Label2", "QLabel", {16, 128, 56, 19}, "Массив", 16, true, navy);
        row("Label3", "QLabel", {16, 192, 44, 19}, "Полиз", 16, true, navy);
        row("Label4", "QLabel", {16, 256, 137, 19}, "Таблица Операций", 16, true, navy);
        row("Label5", "QLabel", {480, 24, 251, 19}, "Таблица Операндов и их Значений", 16, true, navy);
        row("Label6", "QLabel", {256, 360, 159, 19}, "Значение Выражения", 16, true, red);
        row("Label7", "QLabel", {696, 488, 70, 15}, "Полиз, 2026", 13, false, black);
        row("Edit1", "QLineEdit", {16, 48, 433, 27}, "Введите Выражение", 16, false, black);
        row("Button1", "QPushButton", {16, 88, 121, 33}, "Создать Полиз", 15, false, black);
        row("Edit2", "QLineEdit", {16, 152, 433, 27}, "", 16, false, black);
        row("Edit3", "QLineEdit", {16, 216, 433, 27}, "", 16, false, black);
        row("StringGrid1", "TStringGrid", {16, 280, 137, 149}, "", 13, false, navy);
        row("StringGrid2", "TStringGrid", {480, 48, 249, 201}, "", 13, false, navy);
        row("Edit4", "QLineEdit", {256, 384, 481, 27}, "Для вычисления нажмите кнопку \"Вычислить\"", 16, false, black);
        row("Button3", "QPushButton", {376, 432, 177, 41}, "ВЫЧИСЛИТЬ!!!", 15, true, black);
        row("Button4", "QPushButton", {568, 264, 161, 33}, "Изменить Таблицу", 15, false, black);
        row("Button5", "QPushButton", {568, 304, 161, 33}, "Обнулить Таблицу", 15, false, black);
    }
    // Checks one control per data row: first what only its kind has, then the font and text colour
    // that all kinds share. Labels take their own path because their size follows the font, while
    // the other kinds must match the geometry to the pixel.
    void controls()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(QColor, colour);

        const QString name = QString::fromLatin1(QTest::currentDataTag());
        auto *control = form->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
        QVERIFY(control);
        // The meta-object gives the real class of the widget, so a QLabel replaced by a subclass
        // with its own Q_OBJECT fails here, though qobject_cast below would still accept it.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
        if (auto *label = qobject_cast<QLabel *>(control)) {
            // A label fits its caption: the layout's size, give or take the font's rounding.
            QCOMPARE(label->pos(), geometry.topLeft());
            // Two conditions together: the label is exactly as large as its text asks, and that
            // size is within 3 px of the layout. Label2, 56 x 19 in the table, passes at 53 to 59
            // wide and 16 to 22 high.
            QCOMPARE(label->size(), label->sizeHint());
            QVERIFY2(std::abs(label->width() - geometry.width()) <= 3 && std::abs(label->height() - geometry.height()) <= 3,
                     qPrintable(QStringLiteral("%1 x %2").arg(label->width()).arg(label->height())));
            QCOMPARE(label->text(), text);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            QCOMPARE(control->geometry(), geometry);
            QCOMPARE(edit->text(), text);
            QVERIFY(!edit->isReadOnly());
        } else if (auto *button = qobject_cast<QPushButton *>(control)) {
            QCOMPARE(control->geometry(), geometry);
            QCOMPARE(button->text(), text);
            // The size hint counts the caption in the current font plus the button's own margins.
            // Button1 may ask for at most 121 px.
            QVERIFY2(button->sizeHint().width() <= geometry.width(), "the caption is clipped");
        } else {
            QCOMPARE(control->geometry(), geometry);
        }
        const QFont font = control->font();
        QCOMPARE(font.family(), QStringLiteral("Times New Roman"));
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(font.bold(), bold);
        // QFont repeats the family that was asked for, while QFontInfo tells which one was really
        // found. The test therefore needs Liberation Serif standing in for Times New Roman, or the
        // widths measured above would mean little.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Serif")); // the metric twin is installed
        // Each kind paints its text from a different palette role, so the expected colour has to
        // be looked up under the role that kind uses. Line edits and grids share Text.
        const auto role = qobject_cast<QLabel *>(control)        ? QPalette::WindowText
                          : qobject_cast<QPushButton *>(control) ? QPalette::ButtonText
                                                                 : QPalette::Text;
        QCOMPARE(control->palette().color(role), colour);
    }

    void tabOrderAndFocus()
    {
        // The first entry must have the focus as soon as the window opens, and nine presses of Tab
        // then visit the rest. The grids stand in the middle of the list, so Tab has to leave a
        // grid instead of walking through its cells.
        const QList<QWidget *> expected = {form->Edit1,       form->Button1,     form->Edit2, form->Edit3,
                                           form->StringGrid1, form->StringGrid2, form->Edit4, form->Button3,
                                           form->Button4,     form->Button5};
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
    }

    void operationGrid()
    {
        TStringGrid *grid = form->StringGrid1;
        QCOMPARE(grid->ColCount(), 2);
        // The header counts as row 0 here, so six rows are one header and five operations. Qt's
        // own calls, such as rowHeight(0), start at the first data row.
        QCOMPARE(grid->RowCount(), 6);
        QCOMPARE(grid->ColWidth(0), 67);
        QCOMPARE(grid->ColWidth(1), 69);
        QCOMPARE(grid->horizontalHeader()->height(), TStringGrid::DefaultRowHeight + 1);
        QCOMPARE(grid->rowHeight(0), TStringGrid::DefaultRowHeight + 1);
        QVERIFY(grid->showGrid());
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(grid->frameShape(), QFrame::NoFrame);
        QCOMPARE(grid->palette().color(QPalette::Base), QColor(191, 205, 219));
        {
            // The header is drawn flat in the highlight colour, made light enough for its
            // navy text to read at 4.5:1, with a line under it.
            const QImage header = grid->horizontalHeader()->grab().toImage();
            const QColor highlight = grid->palette().color(QPalette::Highlight);
            const QColor background = grid->HeaderBackground();
            // Sampled from the rendered header, near its top left corner, so this checks what is
            // painted and not just what HeaderBackground() returns.
            QCOMPARE(header.pixel(2, 2), background.rgb());
            QVERIFY2(TStringGrid::ContrastRatio(background, QColor(0, 0, 128)) >= 4.5,
                     qPrintable(background.name()));
            // The upper bound keeps the colour close to the highlight: white would pass the 4.5
            // test above but fail this one.
            QVERIFY2(TStringGrid::ContrastRatio(background, QColor(0, 0, 128)) < 4.7, "no lighter than it needs");
            QVERIFY(qAbs(background.hsvHue() - highlight.hsvHue()) <= 2); // the same colour, lighter
            QCOMPARE(header.pixel(2, header.height() - 1), grid->palette().color(QPalette::Mid).rgb());
        }
        QCOMPARE(grid->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(grid->verticalHeader()->isHidden());

        // Six rows of 24 px with a line between each fill the height exactly.
        QCOMPARE(grid->horizontalHeader()->height() + 5 * grid->rowHeight(0) - 1, grid->height());

        ExpectTypingRefused(grid);
    }

    void operandGrid()
    {
        TStringGrid *grid = form->StringGrid2;
        QCOMPARE(grid->ColCount(), 2);
        QCOMPARE(grid->RowCount(), 20);
        QCOMPARE(grid->ColWidth(0), 94);
        QCOMPARE(grid->ColWidth(1), 91);
        QVERIFY(grid->showGrid());
        QCOMPARE(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
        QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // Twenty rows do not fit in 201 px, so the as-needed bar must be there from the start.
        QVERIFY(grid->verticalScrollBar()->isVisible());
        QCOMPARE(grid->frameShape(), QFrame::StyledPanel);
        QCOMPARE(grid->cursor().shape(), Qt::PointingHandCursor);

        // Both columns of every data row take typing; the header stays in view.
        TypeIntoCell(grid, 0, 19, "name");
        TypeIntoCell(grid, 1, 19, "1.5");
        // Read back through the grid after Enter has committed the editor; row 19 is the last one,
        // as row 0 is the header.
        QCOMPARE(grid->Cell(0, 19), QStringLiteral("name"));
        QCOMPARE(grid->Cell(1, 19), QStringLiteral("1.5"));
        QVERIFY(grid->horizontalHeader()->isVisible());
        // Editing the last row has made the table scroll, so this proves that the header did not
        // move with the rows: it still starts right below the frame.
        QCOMPARE(grid->horizontalHeader()->y(), grid->frameWidth());
    }

    void boxesAndGridsAreNamedByTheirCaptions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Edit1") << "Edit1" << "Арифметическое выражение";
        QTest::newRow("Edit2") << "Edit2" << "Массив";
        QTest::newRow("Edit3") << "Edit3" << "Полиз";
        QTest::newRow("Edit4") << "Edit4" << "Значение Выражения";
        QTest::newRow("StringGrid1") << "StringGrid1" << "Таблица Операций";
        QTest::newRow("StringGrid2") << "StringGrid2" << "Таблица Операндов и их Значений";
    }
    void boxesAndGridsAreNamedByTheirCaptions()
    {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        auto *widget = form->findChild<QWidget *>(control);
        QVERIFY(widget);
        // None of these widgets shows its caption itself; the words come from the label beside it
        // and have to reach the accessibility interface.
        QCOMPARE(SpokenName(widget), caption);
    }

    void everyControlHasASpokenName()
    {
        // Asked twice so that the failure message can list the controls that have no name.
        QVERIFY2(SpeechlessControls(form.get()).isEmpty(), qPrintable(SpeechlessControls(form.get()).join("; ")));
        Build(form.get(), "a+b"); // a grid with cells and an editor to open
        // The editor is a line edit that exists only while a cell is being edited, so the check is
        // repeated with it open. Column 1 of row 1 is the value of a, the first operand.
        QLineEdit *editor = OpenCellEditor(form->StringGrid2, 1, 1);
        QVERIFY(editor);
        QCOMPARE(SpokenName(editor), QStringLiteral("Значение a")); // which value is typed
        QVERIFY2(SpeechlessControls(form.get()).isEmpty(), qPrintable(SpeechlessControls(form.get()).join("; ")));
    }

private:
    // Tries both ways of starting an edit, F2 and plain typing. Not being a slot, it is not run as
    // a test of its own. The current cell is set in Qt's numbering, so (0, 0) there is Cell(0, 1)
    // here, which must still hold the plus sign.
    void ExpectTypingRefused(TStringGrid *grid)
    {
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClicks(grid, "x");
        QCOMPARE(grid->Cell(0, 1), QStringLiteral("+"));
        // Stricter than ShownCellEditor(): even a hidden editor left in the viewport fails.
        QVERIFY(grid->viewport()->findChildren<QLineEdit *>().isEmpty());
    }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
