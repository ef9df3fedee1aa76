#include "StepIcons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace {

class TStepIconEngine : public QIconEngine {
public:
    explicit TStepIconEngine(TStepSign sign) : Sign(sign) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        const QColor colour =
            palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        // A square in the middle, with a margin, so that the signs sit as a font's would.
        const qreal side = std::min(rect.width(), rect.height());
        const QRectF box(rect.x() + (rect.width() - side) / 2 + side / 8, rect.y() + (rect.height() - side) / 2 + side / 8,
                         side * 3 / 4, side * 3 / 4);
        QPainterPath path;
        const auto triangle = [&](qreal left, qreal right) { // pointing from left to right
            path.moveTo(left, box.top());
            path.lineTo(right, box.center().y());
            path.lineTo(left, box.bottom());
            path.closeSubpath();
        };
        switch (Sign) {
        case TStepSign::Previous:
            triangle(box.right(), box.left());
            break;
        case TStepSign::Next:
            triangle(box.left(), box.right());
            break;
        case TStepSign::Play:
            triangle(box.left(), box.center().x());
            triangle(box.center().x(), box.right());
            break;
        case TStepSign::Pause: {
            const qreal bar = box.width() / 3;
            path.addRect(QRectF(box.left(), box.top(), bar, box.height()));
            path.addRect(QRectF(box.right() - bar, box.top(), bar, box.height()));
            break;
        }
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, colour);
        painter->restore();
    }

    // At a pixel ratio above 1 QIcon asks the engine (through scaledPixmap,
    // whose default lands here) for the size in device pixels: the drawing
    // is made at that size, not scaled up from a small picture.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new TStepIconEngine(Sign); }
    QString key() const override { return QStringLiteral("TStepIconEngine"); }

private:
    TStepSign Sign;
};

} // namespace

QIcon StepIcon(TStepSign sign) { return QIcon(new TStepIconEngine(sign)); }
