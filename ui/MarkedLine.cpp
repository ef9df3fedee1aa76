#include "MarkedLine.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {

const QColor MarkBackground(255, 213, 79);
const QColor MarkFrame(230, 145, 0);

} // namespace

TMarkedLine::TMarkedLine(QWidget *parent) : QWidget(parent)
{
    QFont larger = font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    setFont(larger);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TMarkedLine::SetPieces(const QList<Piece> &pieces, const QString &separator, const QString &placeholder)
{
    Pieces = pieces;
    Separator = separator;
    Placeholder = placeholder;
    Measure();
    updateGeometry();
    update();
}

QString TMarkedLine::Text() const
{
    QStringList texts;
    for (const Piece &piece : Pieces)
        texts << piece.Text;
    return texts.join(Separator);
}

QString TMarkedLine::MarkedText() const
{
    QString marked;
    for (const Piece &piece : Pieces)
        if (piece.Marked)
            marked += piece.Text;
    return marked;
}

QFont TMarkedLine::PieceFont(const Piece &piece) const
{
    QFont f = font();
    f.setBold(piece.Marked);
    return f;
}

// The layout asks for the size hints again and again; the texts are shaped once.
void TMarkedLine::Measure()
{
    const QFontMetrics plain(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics marked(bold);
    SeparatorWidth = plain.horizontalAdvance(Separator);
    Widths.resize(Pieces.size());
    int width = 0;
    for (int i = 0; i < Pieces.size(); ++i) {
        Widths[i] = (Pieces[i].Marked ? marked : plain).horizontalAdvance(Pieces[i].Text);
        width += (i > 0 ? SeparatorWidth : 0) + Widths[i] + (Pieces[i].Marked ? 2 * MarkPadding : 0);
    }
    TotalWidth = Pieces.isEmpty() ? plain.horizontalAdvance(Placeholder) : width;
}

int TMarkedLine::TextWidth() const { return TotalWidth; }

QRect TMarkedLine::MarkRect() const
{
    const QFontMetrics plain(font());
    int x = Margin;
    for (int i = 0; i < Pieces.size(); ++i) {
        if (i > 0)
            x += SeparatorWidth;
        const int w = Widths[i];
        if (Pieces[i].Marked)
            return QRect(x, (height() - plain.height()) / 2 - 2, w + 2 * MarkPadding, plain.height() + 4);
        x += w;
    }
    return {};
}

QSize TMarkedLine::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    return {TextWidth() + 2 * Margin, QFontMetrics(bold).height() + 10};
}

QSize TMarkedLine::minimumSizeHint() const { return sizeHint(); }

void TMarkedLine::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        Measure();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void TMarkedLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics plain(font());
    const int baseline = (height() - plain.height()) / 2 + plain.ascent();
    const QColor text = palette().color(QPalette::WindowText);
    const QColor dim = palette().color(QPalette::Disabled, QPalette::WindowText);

    if (Pieces.isEmpty()) {
        painter.setPen(dim);
        painter.drawText(Margin, baseline, Placeholder);
        return;
    }
    int x = Margin;
    for (int i = 0; i < Pieces.size(); ++i) {
        if (i > 0) {
            painter.setFont(font());
            painter.drawText(x, baseline, Separator);
            x += SeparatorWidth;
        }
        const Piece &piece = Pieces[i];
        const QFont f = PieceFont(piece);
        const int w = Widths[i];
        if (piece.Marked) {
            const QRectF box(x, (height() - plain.height()) / 2 - 2, w + 2 * MarkPadding, plain.height() + 4);
            painter.setPen(QPen(MarkFrame, 1.5));
            painter.setBrush(MarkBackground);
            painter.drawRoundedRect(box, 4, 4);
            x += MarkPadding;
        }
        painter.setFont(f);
        painter.setPen(piece.Dim ? dim : piece.Marked ? QColor(Qt::black) : text);
        painter.drawText(x, baseline, piece.Text);
        x += w + (piece.Marked ? MarkPadding : 0);
    }
}
