// The yardstick for the window's start-up: a Qt window holding one label,
// built and measured as arith is (scripts/bench-startup).
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    WatchFirstPaint();
    QLabel label(QStringLiteral("Трансляция Арифметических Выражений"));
    label.show();
    return QApplication::exec();
}
