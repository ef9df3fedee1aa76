/*
 * Paints a row of text pieces with separators, highlighting marked ones and fading dimmed ones,
 * and describes the row to screen readers. SetPieces stores the pieces and has Measure cache their
 * widths, which the size hints, MarkRect and paintEvent then share. MarkRect and paintEvent each
 * walk the pieces with a running x, so a change to spacing or padding has to be made in both and
 * in Measure.
 */
#include "MarkedLine.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor MarkBackground(255, 213, 79);
const QColor MarkFrame(230, 145, 0);
constexpr double ReadableContrast = 4.5;

double Luminance(const QColor &colour)
{
    // Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light. The
    // weights add up to 1, so black gives 0 and white 1.
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// The contrast ratio as the accessibility guidelines define it, 1 to 21.
double Contrast(const QColor &a, const QColor &b)
{
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21; the order of the arguments does not
    // matter.
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A share of 0 gives from and 1 gives to.
QColor Mix(const QColor &from, const QColor &to, double share)
{
    const QColor a = from.toRgb(), b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

} // namespace

TMarkedLine::TMarkedLine(QWidget *parent) : QWidget(parent)
{
    QFont larger = font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    setFont(larger);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TMarkedLine::SetCaption(const QString &caption)
{
    // The caption is spoken but not painted, so no size or repaint depends on it.
    Caption = caption;
    UpdateAccessibleText();
}

void TMarkedLine::SetPieces(const QList<Piece> &pieces, const QString &separator, const QString &placeholder)
{
    Pieces = pieces;
    Separator = separator;
    Placeholder = placeholder;
    UpdateAccessibleText();
    // Has to precede the next two calls: the size hint reads TotalWidth, and painting reads Widths
    // by piece index.
    Measure();
    updateGeometry();
    update();
}

// Painted text is invisible to a screen reader: the name carries the line, the description its marks.
void TMarkedLine::UpdateAccessibleText()
{
    const QString text = Pieces.isEmpty() ? Placeholder : Text();
    setAccessibleName(Caption.isEmpty() ? text : Caption + QStringLiteral(": ") + text);
    QStringList notes;
    for (int i = 0; i < Pieces.size(); ++i)
        if (Pieces[i].Marked)
            notes << QStringLiteral("отмечено «%1»").arg(Pieces[i].Text);
    QStringList dim;
    for (const Piece &piece : Pieces)
        if (piece.Dim)
            dim << piece.Text;
    // The dimmed pieces share a single note, while each marked piece has its own.
    if (!dim.isEmpty())
        notes << QStringLiteral("ещё не пройдено: ") + dim.join(Separator);
    setAccessibleDescription(notes.isEmpty() ? QStringLiteral("ничего не отмечено") : notes.join(QStringLiteral("; ")));
}

QColor TMarkedLine::DimColour() const
{
    const QColor text = palette().color(QPalette::WindowText);
    const QColor background = palette().color(QPalette::Base);
    // The text is drawn part of the way to the background; a little short of the limit, for rounding.
    double readable = 0, faint = 1;
    // Halves the range 16 times, down to 1/65536. The result is the last share that passed, not
    // the midpoint; if none passes it stays 0 and the text colour comes back unchanged.
    for (int i = 0; i < 16; ++i) {
        const double share = (readable + faint) / 2;
        (Contrast(Mix(text, background, share), background) >= ReadableContrast + 0.1 ? readable : faint) = share;
    }
    return Mix(text, background, readable);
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
    // Several marked pieces would run together here without a separator.
    QString marked;
    for (const Piece &piece : Pieces)
        if (piece.Marked)
            marked += piece.Text;
    return marked;
}

QFont TMarkedLine::PieceFont(const Piece &piece) const
{
    QFont f = font();
    // Bold changes the width, so Measure has to choose the font by the same rule.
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
        // Pieces of 10, 12 (marked) and 8 with a separator of 5 give 10 + (5 + 12 + 8) + (5 + 8) =
        // 48.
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
        // The first marked piece ends the search, so x needs no padding from earlier ones. The box
        // must match the one paintEvent draws.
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
    // The 10 leaves room for the mark's box, which is 4 higher than the plain text.
    return {TextWidth() + 2 * Margin, QFontMetrics(bold).height() + 10};
}

QSize TMarkedLine::minimumSizeHint() const { return sizeHint(); }

void TMarkedLine::changeEvent(QEvent *event)
{
    // The cached widths belong to the old font and must be renewed before the layout asks for the
    // size.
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
    // One baseline from the plain font serves all pieces, so bold text stands level with its
    // neighbours.
    const int baseline = (height() - plain.height()) / 2 + plain.ascent();
    const QColor text = palette().color(QPalette::WindowText);
    const QColor dim = DimColour();

    if (Pieces.isEmpty()) {
        painter.setPen(dim);
        painter.drawText(Margin, baseline, Placeholder);
        return;
    }
    int x = Margin;
    for (int i = 0; i < Pieces.size(); ++i) {
        if (i > 0) {
            // The piece before may have left the bold font set, while SeparatorWidth was measured
            // in the plain one.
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
            // Half of the padding goes before the text and half after it, together the 2 *
            // MarkPadding that Measure counted.
            x += MarkPadding;
        }
        painter.setFont(f);
        // Dimming wins over the mark's black when a piece has both.
        painter.setPen(piece.Dim ? dim : piece.Marked ? QColor(Qt::black) : text);
        painter.drawText(x, baseline, piece.Text);
        x += w + (piece.Marked ? MarkPadding : 0);
    }
}
