// The first frame the window paints, compared pixel for pixel with the one
// committed beside this file: a faster start-up must not change what is shown.
// ARITH_FIRST_FRAME_UPDATE=1 writes the reference anew instead (after a change
// that is meant to be seen); a mismatch leaves the frame it got in the working
// directory, as first-frame.actual.png.
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QtTest>

class FirstFrameTest : public QObject {
    Q_OBJECT

    // Grabs the window right after its first paint, before anything else repaints it.
    class TFirstPaintGrab : public QObject {
    public:
        explicit TFirstPaintGrab(QWidget *window) : Window(window) { window->installEventFilter(this); }
        QImage Frame;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !Queued) {
                Queued = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        Frame = Window->screen()->grabWindow(Window->winId()).toImage().convertToFormat(
                            QImage::Format_RGB32);
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }

    private:
        QWidget *Window;
        bool Queued = false;
    };

private slots:
    void firstFrameIsUnchanged()
    {
        TForm1 form;
        TFirstPaintGrab grab(&form);
        form.show();
        QTRY_VERIFY(!grab.Frame.isNull());

        const QString reference = QStringLiteral(ARITH_FIRST_FRAME_PNG);
        if (qEnvironmentVariableIntValue("ARITH_FIRST_FRAME_UPDATE") == 1) {
            QVERIFY(grab.Frame.save(reference, "PNG"));
            QSKIP("reference written anew");
        }
        const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("cannot read ") + reference));
        QCOMPARE(grab.Frame.size(), expected.size());
        int differing = 0;
        QRect where;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (grab.Frame.pixel(x, y) != expected.pixel(x, y)) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
        if (differing > 0) {
            const QString actual = QDir::current().absoluteFilePath(QStringLiteral("first-frame.actual.png"));
            grab.Frame.save(actual, "PNG");
            QFAIL(qPrintable(QStringLiteral("%1 pixels differ, within (%2, %3) %4 × %5; the frame is in %6")
                                 .arg(differing)
                                 .arg(where.x())
                                 .arg(where.y())
                                 .arg(where.width())
                                 .arg(where.height())
                                 .arg(actual)));
        }
    }
};

QTEST_MAIN(FirstFrameTest)
#include "FirstFrameTest.moc"
