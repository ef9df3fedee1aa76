// The note beside the main window's controls, followed through the real
// buttons: what it says after each click, and that the controls it stands
// beside keep their texts, places, fonts, colours, focus and tab order.
#include "Announcer.h"
#include "FormFixture.h"
#include "MainNoteLine.h"
#include "MainNotes.h"

#include <QImage>
#include <QtTest>

using namespace FormFixture;

namespace {

// What a described control shows of itself, apart from the text a command writes.
struct Look {
    QString name;
    QRect geometry;
    // Left empty for line edits and grids, whose contents the commands are meant to change.
    QString text; // of a label or a button
    QFont font;
    QColor colour;
    Qt::FocusPolicy focus;
    // Compares all the members, which lets QCOMPARE work on whole lists of Look.
    bool operator==(const Look &) const = default;
};

// Records the direct children in the order the form holds them, so comparing two such lists also
// catches a control that was added, removed or reordered.
QList<Look> Looks(TForm1 *form)
{
    QList<Look> looks;
    for (QWidget *w : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The note and the screen reader's announcer are not described controls.
        if (w == form->NoteLine || qobject_cast<TAnnouncer *>(w))
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QPushButton *>(w))
            text = button->text();
        // The text colour lives under a different palette role for each kind; edits and grids use
        // Text.
        const auto role = qobject_cast<QLabel *>(w) ? QPalette::WindowText
                          : qobject_cast<QPushButton *>(w) ? QPalette::ButtonText
                                                           : QPalette::Text;
        looks.append({w->objectName(), w->geometry(), text, w->font(), w->palette().color(role), w->focusPolicy()});
    }
    return looks;
}

// Works out the full note afresh from the form's command state and the texts now in the operand
// grid. Row 0 is the header, so reading starts at 1, with the name in column 0 and the value in
// column 1. The result is not cut to the width of NoteLine, which makes it the yardstick for the
// tool tip.
QString Whole(TForm1 *form)
{
    std::vector<TTypedValue> grid;
    for (int r = 1; r < form->StringGrid2->RowCount(); ++r)
        grid.push_back({form->StringGrid2->Cell(0, r).toStdString(), form->StringGrid2->Cell(1, r).toStdString()});
    return QString::fromStdString(MainNote(form->Commands, grid));
}

} // namespace

class MainNoteTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    // Taken right after the window opens; cleanup() compares the form with it.
    QList<Look> start;

    // The text as shown, which for a long note is the cut one.
    QString Note() const { return form->NoteLine->text(); }
    // Fails if the click brings up a message box, so every step taken through it is one the window
    // accepts silently.
    void Press(QPushButton *button) { QVERIFY(Click(button).isEmpty()); }
    // Hides the helper of the same name, hence the qualified call. It replaces the text of Edit1
    // and clicks Button1.
    void Build(const QString &expression) { FormFixture::Build(form.get(), expression); }
    // Only types into the grid; the table behind it gets the value when Button4 is pressed.
    void Value(int row, const QString &text) { TypeIntoCell(form->StringGrid2, 1, row, text); }

private slots:
    void initTestCase() { PinCLocale(); }
    void init()
    {
        form = OpenForm();
        start = Looks(form.get());
    }
    void cleanup()
    {
        // Whatever a test clicked, the described controls look as they did.
        QCOMPARE(Looks(form.get()), start);
        // Comes after the comparison, which still needs the living window.
        form.reset();
    }

    // One long session in a single window: each block starts from the values, the result and the
    // table that the block before it left, so the steps cannot be reordered or dropped on their
    // own.
    void aNoteAfterEachClick()
    {
        QCOMPARE(Note(), QString()); // nothing built, nothing to say

        Build("a+b*2");
        // An operand that was never given a value counts as -1, and the note says so.
        QCOMPARE(Note(), QStringLiteral("Сейчас: a = -1 (не задано), b = -1 (не задано)."));
        Value(1, "3");
        Value(2, "4");
        // Typing is no command: the note waits for one.
        QCOMPARE(Note(), QStringLiteral("Сейчас: a = -1 (не задано), b = -1 (не задано)."));

        // Evaluates with the old values: -1 + -1 * 2 = -3, although the grid already shows 3 and
        // 4.
        Press(form->Button3); // the values typed are not the table's yet
        QCOMPARE(form->Edit4->text(), QStringLiteral("-3"));
        QCOMPARE(Note(), QStringLiteral("Набрано, но не применено: a = 3, b = 4 — нажмите «Изменить Таблицу». "
                                        "Сейчас: a = -1 (не задано), b = -1 (не задано)."));

        // Takes the typed values into the table without evaluating, so -3 is now out of date and
        // the note has to say so.
        Press(form->Button4);
        QCOMPARE(form->Edit4->text(), QStringLiteral("-3")); // kept, as the handler keeps it
        QCOMPARE(Note(), QStringLiteral("«Значение Выражения» вычислено с прежними значениями: нажмите "
                                        "«ВЫЧИСЛИТЬ!!!». Сейчас: a = 3, b = 4."));

        // Now 3 + 4 * 2 = 11, and with nothing stale or pending the note shrinks to the values.
        Press(form->Button3);
        QCOMPARE(form->Edit4->text(), QStringLiteral("11"));
        QCOMPARE(Note(), QStringLiteral("Сейчас: a = 3, b = 4."));

        // A new build keeps the values of a and b but leaves the old 11 in Edit4 until the next
        // evaluation, which gives 3 + 4 = 7.
        Build("a b+"); // postfix typed as infix: it does evaluate
        QCOMPARE(form->Edit4->text(), QStringLiteral("11"));
        QCOMPARE(Note(), QStringLiteral("«Значение Выражения» — от прошлого вычисления: нажмите «ВЫЧИСЛИТЬ!!!». "
                                        "Сейчас: a = 3, b = 4. Между «a» и «b» нет знака операции: это не ошибка, "
                                        "выражение вычисляется — их соединит знак, стоящий дальше."));
        Press(form->Button3);
        QCOMPARE(form->Edit4->text(), QStringLiteral("7"));

        // With the table emptied, evaluating alone is not enough, so the note asks for a build
        // first.
        Press(form->Button5);
        QCOMPARE(Note(), QStringLiteral("«Значение Выражения» — от прошлого вычисления, таблица с тех пор очищена: "
                                        "нажмите «Создать Полиз», затем «ВЫЧИСЛИТЬ!!!». Между «a» и «b» нет знака "
                                        "операции: это не ошибка, выражение вычисляется — их соединит знак, стоящий "
                                        "дальше."));

        Build("0.1+a");
        // 0.1 is the first operand and a the second, so this sets a. As 0.1 keeps its -1, the sum
        // is -1 + 3 = 2.
        Value(2, "3");
        Press(form->Button4);
        Press(form->Button3);
        QCOMPARE(form->Edit4->text(), QStringLiteral("2"));
        QCOMPARE(Note(), QStringLiteral("Сейчас: 0.1 = -1 (не задано), a = 3. «0.1» — не число (числа здесь только "
                                        "целые от 0 до 9999), а имя переменной."));

        Build("2^3^2");
        Press(form->Button3);
        // Powers group from the left: (2^3)^2 = 64, where grouping from the right would give 2^9 =
        // 512. No operand has a name, so the remark on grouping is the whole note.
        QCOMPARE(form->Edit4->text(), QStringLiteral("64"));
        QCOMPARE(Note(), QString::fromUtf8(MainNoteTexts::LeftAssociative.data(),
                                           static_cast<qsizetype>(MainNoteTexts::LeftAssociative.size())));
        QCOMPARE(form->Label6->text(), QStringLiteral("Значение Выражения"));
    }

    void theStepWindowsHandOverWaitsForTheBuild()
    {
        Build("a");
        const QString before = Note();
        // Only fills Edit1. The note belongs to the last build, so it still speaks of a until
        // Button1 is clicked, and after that a must be gone from it.
        form->TakeExpression(QStringLiteral("x-y"));
        QCOMPARE(form->Edit1->text(), QStringLiteral("x-y"));
        QCOMPARE(Note(), before);
        Press(form->Button1);
        QCOMPARE(Note(), QStringLiteral("Сейчас: x = -1 (не задано), y = -1 (не задано)."));
    }

    void enterStillTriggersNothing()
    {
        Build("a");
        const QString before = Note();
        Type(form->Edit1, "b+c");
        // Return and the keypad's Enter are separate keys in Qt, so both are tried. Edit3 still
        // holding the translation of a shows that b+c was not built.
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QTest::keyClick(form->Edit1, Qt::Key_Enter);
        QCOMPARE(form->Edit3->text(), QStringLiteral("a"));
        QCOMPARE(Note(), before);
    }

    void takesNoFocusAndNoPlaceInTheTabOrder()
    {
        QCOMPARE(form->NoteLine->focusPolicy(), Qt::NoFocus);
        // Gives the note something to say, so that the walk is made with text in it.
        Build("a+b");
        Press(form->Button3);
        const QList<QWidget *> expected = {form->Edit1,       form->Button1,     form->Edit2, form->Edit3,
                                           form->StringGrid1, form->StringGrid2, form->Edit4, form->Button3,
                                           form->Button4,     form->Button5,     form->ButtonSteps};
        form->Edit1->setFocus();
        // Goes round almost twice: 21 presses over 11 controls. At i = 11 the index wraps to 0,
        // which checks that Tab returns from ButtonSteps to Edit1.
        for (int i = 1; i < 2 * expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i % expected.size()]);
        }
        // A click on it moves no focus either.
        form->Edit1->setFocus();
        QTest::mouseClick(form->NoteLine, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    // Its room is free in the layout: it covers no control, and what it
    // draws stays inside it.
    void drawsInItsOwnRoomOnly()
    {
        for (QWidget *w : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w != form->NoteLine)
                QVERIFY2(!w->geometry().intersects(form->NoteLine->geometry()), qPrintable(w->objectName()));
        // Both rectangles are in the form's own coordinates, so they compare directly.
        QVERIFY(form->rect().contains(form->NoteLine->geometry()));

        // Chosen to draw several remarks at once: 0.1 as a name, no sign between a and b, and a
        // chain of powers. The value typed next stays unapplied and lengthens the note further.
        Build("0.1+a b+c^2^3");
        Value(1, "1");
        Press(form->Button3);
        QVERIFY(!Note().isEmpty());
        // Two pictures of the same window, with the note and without it. Whatever pixel differs
        // was painted by the note, and it has to lie within its rectangle.
        const QImage with = form->grab().toImage();
        form->NoteLine->hide();
        const QImage without = form->grab().toImage();
        form->NoteLine->show();
        QCOMPARE(with.size(), without.size());
        const QRect room = form->NoteLine->geometry();
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    QVERIFY2(room.contains(x, y), qPrintable(QStringLiteral("drawn at %1, %2").arg(x).arg(y)));
    }

    // A long note is cut to its room; the whole is the tool tip.
    void aLongNoteIsCutToItsRoom()
    {
        Build("0.1+a");
        QCOMPARE(form->NoteLine->toolTip(), QString()); // it fits
        // Long names, names that look like numbers, missing signs and chained powers together make
        // far more text than the room can hold.
        Build("aaaaaaaaaaaaaaaa+bbbbbbbbbbbbbbbbbb+cccccccccccccccccc+dddddddddddddddddd+eeeeeeeeeeeeeeeeee+"
              "ffffffffffffffff+0.1 1.1 2.2+3.3 gggggggggggggg^2^3");
        for (int r = 1; r <= 5; ++r)
            Value(r, QStringLiteral("12345678901234567890"));
        // Typing leaves the note as it was, so a command is needed before the shown text can agree
        // with Whole(), which reads the grid as it stands.
        Press(form->Button3);
        const QString whole = Whole(form.get());
        QCOMPARE(form->NoteLine->toolTip(), whole);
        QVERIFY(Note().endsWith(u'…'));
        // Without the closing ellipsis, a single character, the shown text must be an exact
        // beginning of the full note.
        QVERIFY(whole.startsWith(Note().chopped(1)));
        // Wrapped at its present width, the cut text must also fit in height, so no line is lost
        // at the bottom.
        QVERIFY(form->NoteLine->heightForWidth(form->NoteLine->width()) <= form->NoteLine->height());
    }
};

QTEST_MAIN(MainNoteTest)
#include "MainNoteTest.moc"
