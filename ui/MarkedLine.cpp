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

int TMarkedLine::TextWidth() const
{
    int width = 0;
    const QFontMetrics plain(font());
    for (int i = 0; i < Pieces.size(); ++i) {
        if (i > 0)
            width += plain.horizontalAdvance(Separator);
        width += QFontMetrics(PieceFont(Pieces[i])).horizontalAdvance(Pieces[i].Text);
        if (Pieces[i].Marked)
            width += 2 * MarkPadding;
    }
    if (Pieces.isEmpty())
        width = plain.horizontalAdvance(Placeholder);
    return width;
}

QRect TMarkedLine::MarkRect() const
{
    const QFontMetrics plain(font());
    int x = Margin;
    for (int i = 0; i < Pieces.size(); ++i) {
        if (i > 0)
            x += plain.horizontalAdvance(Separator);
        const int w = QFontMetrics(PieceFont(Pieces[i])).horizontalAdvance(Pieces[i].Text);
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
    if (event->type() == QEvent::FontChange)
        updateGeometry();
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
            x += plain.horizontalAdvance(Separator);
        }
        const Piece &piece = Pieces[i];
        const QFont f = PieceFont(piece);
        const int w = QFontMetrics(f).horizontalAdvance(piece.Text);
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
