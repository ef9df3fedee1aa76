// The drawing of one step's stack, on its own: what it tells a screen
// reader, its animation and when it stays still, and reaching it by Tab.
#include "StackView.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QFile>
#include <QtTest>

#include <memory>

// Checks the stack drawing without the main window: its spoken description, its animation, its
// keyboard focus, its sizes and its title band. The tests give a TStackChange to a view through
// SetChange, whose second argument asks for animation, and then read the accessible text,
// Animating or a grabbed picture. Pictures are compared pixel by pixel with those of a second view
// of the same size, so both must have the same size and font. Effects and environment variables
// belong to the whole process, and init resets the ones that would switch motion off.
Q_DECLARE_METATYPE(TStackChange)

namespace {

// The parts are the stack from bottom to top, how many items on top have just come, the items that
// have gone, and where they went. Here "*" has come to lie on "+".
const TStackChange Push{{"+", "*"}, 1, {}, ""};
const TStackChange Pop{{"+"}, 0, {"*"}, "в Полиз"};
const TStackChange Drop{{}, 0, {"("}, "сброшена"};
// The gone operands stand in the order they were popped, right one first: 2 and then 4 leave, and
// their product 8 comes to lie on 3.
const TStackChange Operation{{"3", "8"}, 1, {"2", "4"}, "в операцию *"};
const TStackChange Empty{};

QString AccessibleText(QWidget *widget, QAccessible::Text kind)
{
    // Without an accessible interface the text is empty, so a comparison fails instead of the test
    // crashing.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

// A view of one size, so that two of them draw comparable pictures.
std::unique_ptr<TStackView> View()
{
    auto view = std::make_unique<TStackView>(QStringLiteral("Стек значений"));
    // The views are not shown, so nothing else sizes them; grab draws a hidden widget as well.
    view->resize(view->sizeHint());
    return view;
}

} // namespace

class StackViewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row. The rows of staysStillWhenMotionIsReduced change
    // both settings, and a row whose variable is null counts on finding it unset.
    void init()
    {
        QApplication::setEffectEnabled(Qt::UI_General, true);
        qunsetenv("ARITH_REDUCED_MOTION");
    }

    // The descriptions read the stack from the top, the reverse of Items, while the gone items
    // keep their own order.
    void describesTheStackAndItsChange_data()
    {
        QTest::addColumn<TStackChange>("change");
        QTest::addColumn<QString>("description");
        QTest::newRow("push: the top named first") << Push << "сверху вниз: «*», «+»; пришло: «*»; ушло: нет";
        QTest::newRow("pop into the POLIZ") << Pop << "сверху вниз: «+»; пришло: нет; ушло в Полиз: «*»";
        QTest::newRow("a bracket dropped") << Drop << "пусто; пришло: нет; сброшена: «(»";
        QTest::newRow("an operation: right operand first")
            << Operation << "сверху вниз: «8», «3»; пришло: «8»; ушло в операцию *: «2», «4»";
        QTest::newRow("empty") << Empty << "пусто; пришло: нет; ушло: нет";
        QTest::newRow("markup stays text") << TStackChange{{"<b>x</b>"}, 1, {}, ""}
                                           << "сверху вниз: «<b>x</b>»; пришло: «<b>x</b>»; ушло: нет";
    }
    void describesTheStackAndItsChange()
    {
        QFETCH(TStackChange, change);
        QFETCH(QString, description);
        const auto view = View();
        view->SetChange(change, false);
        QCOMPARE(AccessibleText(view.get(), QAccessible::Name), QStringLiteral("Стек значений"));
        QCOMPARE(AccessibleText(view.get(), QAccessible::Description), description);
    }

    // The 400 letters must come three times without being cut: on the stack, among the items that
    // came and among those that went.
    void aLongNameIsWholeInTheDescription()
    {
        const std::string name(400, 'x');
        const auto view = View();
        view->SetChange({{"a", name}, 1, {name}, "в Полиз"}, false);
        const QString whole = QString::fromStdString(name);
        QCOMPARE(AccessibleText(view.get(), QAccessible::Description),
                 "сверху вниз: «" + whole + "», «a»; пришло: «" + whole + "»; ушло в Полиз: «" + whole + "»");
    }

    void aDeepStackIsDescribedWhole()
    {
        TStackChange deep;
        for (int i = 0; i < 30; ++i)
            deep.Items.push_back("(");
        deep.Pushed = 1;
        const auto view = View(); // far too short for thirty boxes
        view->SetChange(deep, false);
        // Thirty brackets on the stack and one more mention as the item that has just come make
        // 31.
        QCOMPARE(AccessibleText(view.get(), QAccessible::Description).count(QStringLiteral("«(»")), 31);
        QVERIFY(!view->grab().isNull());
    }

    // The rows cover three sources: the effects flag, which counts on KDE, the GNOME setting,
    // which counts on GNOME, and the variable, which reduces motion when it is not empty.
    void staysStillWhenMotionIsReduced_data()
    {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<bool>("effects");
        QTest::addColumn<QByteArray>("variable"); // null: unset
        QTest::addColumn<QByteArray>("animations"); // GNOME's setting, as gsettings gives it
        QTest::addColumn<bool>("reduced");
        QTest::newRow("effects off on KDE") << QByteArray("KDE") << false << QByteArray() << QByteArray("true") << true;
        QTest::newRow("effects on on KDE") << QByteArray("KDE") << true << QByteArray() << QByteArray("false") << false;
        // Elsewhere Qt starts with the effects off whatever the user chose.
        QTest::newRow("effects off elsewhere") << QByteArray("GNOME") << false << QByteArray() << QByteArray("true")
                                               << false;
        QTest::newRow("animations off in GNOME") << QByteArray("GNOME") << true << QByteArray() << QByteArray("false")
                                                 << true;
        QTest::newRow("the variable set") << QByteArray("KDE") << true << QByteArray("1") << QByteArray("true") << true;
        QTest::newRow("the variable empty") << QByteArray("KDE") << true << QByteArray("") << QByteArray("true")
                                            << false;
    }
    void staysStillWhenMotionIsReduced()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(bool, effects);
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, animations);
        QFETCH(bool, reduced);
        // A gsettings of our own gives GNOME's setting.
        QTemporaryDir bin;
        QFile gsettings(bin.filePath(QStringLiteral("gsettings")));
        QVERIFY(gsettings.open(QIODevice::WriteOnly));
        // The script answers only to exactly these arguments; to any other call it prints nothing
        // and returns a failure.
        gsettings.write("#!/bin/sh\n[ \"$*\" = \"get org.gnome.desktop.interface enable-animations\" ] && echo " +
                        animations + "\n");
        // Closed before it is run: the text must have reached the disk, and Linux refuses to
        // execute a file that is still open for writing.
        gsettings.close();
        gsettings.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // Put in front, so that this script is found before a gsettings installed on the system.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        QApplication::setEffectEnabled(Qt::UI_General, effects);
        // A null array leaves the variable unset and an empty one sets it to nothing; the two are
        // separate cases.
        if (!variable.isNull())
            qputenv("ARITH_REDUCED_MOTION", variable);
        QCOMPARE(ReducedMotion(), reduced);
        const auto view = View();
        // Animation is asked for in every row, so whether it runs depends on the reduced motion
        // alone.
        view->SetChange(Operation, true);
        QCOMPARE(view->Animating(), !reduced);
        qputenv("PATH", path);
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    void nothingToAnimateWhenNothingChanged()
    {
        const auto view = View();
        // Nothing came and nothing went, so there is nothing to move even though animation is
        // asked for.
        view->SetChange({{"+"}, 0, {}, ""}, true);
        QVERIFY(!view->Animating());
    }

    void anAnimationEndsOnTheStillPicture_data()
    {
        QTest::addColumn<TStackChange>("change");
        QTest::newRow("push") << Push;
        QTest::newRow("pop") << Pop;
        QTest::newRow("drop") << Drop;
        QTest::newRow("operation") << Operation;
    }
    // One view gets the change without motion and the other with it; once the motion is over, the
    // two pictures must be equal.
    void anAnimationEndsOnTheStillPicture()
    {
        QFETCH(TStackChange, change);
        const auto still = View();
        still->SetChange(change, false);
        const QImage expected = still->grab().toImage();

        const auto moving = View();
        // Starts from another stack. In the "pop" row the same change is set twice, and the second
        // time must still animate.
        moving->SetChange(Pop, false);
        moving->SetChange(change, true);
        QVERIFY(moving->Animating());
        QVERIFY(!moving->grab().isNull()); // a frame on the way draws too
        // Runs the event loop while it waits, which the animation needs in order to advance.
        QTRY_VERIFY(!moving->Animating());
        QCOMPARE(moving->grab().toImage(), expected);
    }

    // A change set without animation while another is moving must take effect at once, with no
    // trace of the moving items in the picture.
    void aNewChangeEndsTheRunningAnimation()
    {
        const auto still = View();
        still->SetChange(Pop, false);
        const auto moving = View();
        moving->SetChange(Operation, true);
        QVERIFY(moving->Animating());
        moving->SetChange(Pop, false);
        QVERIFY(!moving->Animating());
        QCOMPARE(moving->grab().toImage(), still->grab().toImage());
        QCOMPARE(moving->Change(), Pop);
    }

    void tabReachesItAndShowsTheFocus()
    {
        QWidget window;
        // Created before the view, since Tab follows the order in which the widgets are made. The
        // window owns both.
        auto *edit = new QLineEdit(&window);
        auto *view = new TStackView(QStringLiteral("Стек операций"), &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(view);
        view->SetChange(Push, false);
        window.show();
        // Until the window is active, setFocus does not make the field the application's focus
        // widget.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        const QImage unfocused = view->grab().toImage();
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view);
        QVERIFY(view->grab().toImage() != unfocused);
    }

    // Doubling the font must enlarge the size hint both ways, so the sizes cannot be fixed numbers
    // of pixels.
    void sizesFollowTheFont()
    {
        const auto view = View();
        view->SetChange(Operation, false);
        const QSize normal = view->sizeHint();
        QVERIFY(view->minimumSizeHint().width() <= normal.width());
        QVERIFY(view->minimumSizeHint().height() <= normal.height());
        QFont large = view->font();
        large.setPointSizeF(large.pointSizeF() * 2);
        view->setFont(large);
        QVERIFY(view->sizeHint().width() > normal.width());
        QVERIFY(view->sizeHint().height() > normal.height());
    }

    // Whatever the size, the boxes, the gone ones and their label stay under
    // the title: its band is drawn as with an empty stack.
    void nothingCoversTheTitle_data()
    {
        QTest::addColumn<TStackChange>("change");
        QTest::newRow("an operation: two gone above") << Operation;
        QTest::newRow("a pop") << Pop;
        QTest::newRow("a deep stack") << TStackChange{{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 1, {"4", "2"},
                                                      "в операцию *"};
        QTest::newRow("a long gone name") << TStackChange{{"a"}, 0, {std::string(300, 'x')}, "в Полиз"};
    }
    // Compares the title band with that of a view whose stack is empty; any box, gone item or
    // label that reaches into it makes the pictures differ.
    void nothingCoversTheTitle()
    {
        QFETCH(TStackChange, change);
        const auto view = View();
        const auto bare = View();
        bare->SetChange(Empty, false);
        view->SetChange(change, false);
        const QSize hint = view->sizeHint();
        // Goes from half the minimum width to twice the preferred one, and from a height of 10
        // upwards, so the view is also tried where its contents cannot fit.
        for (const int width : {view->minimumSizeHint().width() / 2, view->minimumSizeHint().width(), hint.width(),
                                2 * hint.width()})
            for (int height = 10; height <= hint.height() + 40; height += 7) {
                view->resize(width, height);
                bare->resize(width, height);
                // In a very low view the title area may reach past the edge, so only the part
                // inside is compared. Both views must agree on it before their pictures can be.
                const QRect title = view->TitleArea().intersected(view->rect());
                QCOMPARE(title, bare->TitleArea().intersected(bare->rect()));
                const QImage drawn = view->grab(title).toImage();
                QVERIFY2(drawn == bare->grab(title).toImage(),
                         qPrintable(QStringLiteral("%1 × %2: the title is covered").arg(width).arg(height)));
            }
    }
};

QTEST_MAIN(StackViewTest)
#include "StackViewTest.moc"
