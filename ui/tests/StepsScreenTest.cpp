// The step window on a small screen at twice the scale: 1800 × 1100 pixels
// leave 900 × 550 for the windows (see CMakeLists.txt for the screen).
#include "FormFixture.h"

#include <QScreen>
#include <QtTest>

using namespace FormFixture;

class StepsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PinCLocale(); }

    void fitsTheAvailableArea_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("nothing built") << QString();
        QTest::newRow("49 tokens") << "a+b*c-d/e+f*g-h/i+j*k-l/m+n*o-p/q+r*s-a/b+c*d-e/f";
    }
    void fitsTheAvailableArea()
    {
        QFETCH(QString, expression);
        auto form = OpenForm();
        QCOMPARE(form->screen()->size(), QSize(900, 550)); // the scale is on
        if (!expression.isNull())
            Build(form.get(), expression);
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        TStepsWindow *steps = form->StepsWindow;
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        const QRect room = steps->screen()->availableGeometry();
        QVERIFY2(room.contains(steps->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3×%4 in %5×%6")
                                .arg(steps->frameGeometry().x()).arg(steps->frameGeometry().y())
                                .arg(steps->frameGeometry().width()).arg(steps->frameGeometry().height())
                                .arg(room.width()).arg(room.height())));
        QVERIFY(steps->frameGeometry() != steps->geometry()); // the frame is counted
        // Closed and opened again, it stays within.
        steps->close();
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(steps));
        QVERIFY(room.contains(steps->frameGeometry()));
    }
};

QTEST_MAIN(StepsScreenTest)
#include "StepsScreenTest.moc"
