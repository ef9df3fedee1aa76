#include "FirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

namespace {

double MonotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Field 22 of /proc/self/stat, in clock ticks since boot; -1 when it cannot be read.
double ProcessStartMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name in brackets may hold spaces: count fields after its closing bracket.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int StartTimeField = 22 - 3; // fields 1 and 2 are the pid and the name
    bool ok = false;
    const double ticks = fields.size() > StartTimeField ? fields[StartTimeField].toDouble(&ok) : 0;
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (!ok || hz <= 0)
        return -1;
    timespec boot{};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    const double sinceBootMs = static_cast<double>(boot.tv_sec) * 1e3 + static_cast<double>(boot.tv_nsec) / 1e6;
    return MonotonicMs() - sinceBootMs + ticks * 1e3 / static_cast<double>(hz);
}

class TFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!Seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            Seen = true;
            // Queued, so that it runs once this paint, its children's and the flush are done.
            QMetaObject::invokeMethod(this, &TFirstPaint::Report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool Seen = false;

    static void Report()
    {
        const double now = MonotonicMs();
        bool given = false;
        const double launched = qEnvironmentVariable("ARITH_LAUNCHED_NS").toDouble(&given) / 1e6;
        const double start = given ? launched : ProcessStartMs();
        std::printf("first paint: %.3f ms\n", now - start);
        std::fflush(stdout);
        std::_Exit(0);
    }
};

} // namespace

void WatchFirstPaint()
{
    if (qEnvironmentVariableIsEmpty("ARITH_FIRST_PAINT_EXIT") || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new TFirstPaint(QCoreApplication::instance()));
}
