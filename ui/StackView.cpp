/*
 * Paints a stack change as boxes on a floor and animates the entries that come and go. SetChange
 * stores the change and, when motion is wanted, starts the animation, whose ticks move Progress
 * from 0 to 1 and ask for a repaint. paintEvent then draws the whole picture afresh from Shown and
 * Progress. The size hints and the painting build on the same Measure and TitleHeight and on
 * matching sums of labels, slots and gaps, so a change to one side needs the same change in the
 * other.
 */
#include "StackView.h"

#include "StepView.h"

#include <QApplication>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Fixed light fills, not the palette's, which is why drawBox writes the names in black whatever
// the theme.
const QColor ItemFill(220, 232, 250);
const QColor ItemFrame(90, 110, 140);
const QColor NewFill(255, 224, 130);
const QColor NewFrame(190, 110, 0);

constexpr int AnimationMs = 300;

// An arrow along the middle of the area, its head at the top or the bottom.
void DrawArrow(QPainter &painter, const QRectF &area, bool up, const QColor &colour, double width)
{
    const double x = area.center().x();
    // The head is as long as half its width: an area 8 wide and 16 high gives 4, so the triangle
    // spans the full width and the shaft stops at its base. The painter's pen and brush are left
    // changed, so callers set their own afterwards.
    const double head = std::min(area.width() / 2, area.height() / 2);
    const double tip = up ? area.top() : area.bottom();
    const double base = up ? tip + head : tip - head;
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(x, up ? area.bottom() : area.top()), QPointF(x, base));
    QPainterPath arrowHead;
    arrowHead.moveTo(x, tip);
    arrowHead.lineTo(x - head, base);
    arrowHead.lineTo(x + head, base);
    arrowHead.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(arrowHead);
}

} // namespace

// The order decides: the variable wins over any desktop, and KDE returns before gsettings is
// looked for. The first query may hold the caller for about a second.
bool ReducedMotion()
{
    if (!qEnvironmentVariableIsEmpty("ARITH_REDUCED_MOTION"))
        return true;
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // KDE's theme gives Qt the user's choice of effects; the others give Qt
    // none at all, so there the effects tell nothing, and GNOME's own setting does.
    if (desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return !QApplication::isEffectEnabled(Qt::UI_General);
    // Asked once for each gsettings found.
    static QHash<QString, bool> asked;
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return false;
    if (const auto known = asked.constFind(gsettings); known != asked.cend())
        return *known;
    QProcess ask;
    ask.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                          QStringLiteral("enable-animations")});
    // Motion stays on unless the answer is exactly false. A failed or late query is stored the
    // same way, so it is not repeated for that path.
    bool off = false;
    if (ask.waitForFinished(1000) && ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0)
        off = ask.readAllStandardOutput().trimmed() == "false";
    else
        ask.kill();
    asked.insert(gsettings, off);
    return off;
}

// The animation is a child of the widget, which therefore deletes it.
TStackView::TStackView(const QString &title, QWidget *parent) : QWidget(parent), Animation(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent draws no background of its own and relies on this fill.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    Animation->setStartValue(0.0);
    Animation->setEndValue(1.0);
    Animation->setDuration(AnimationMs);
    Animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(Animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        Progress = value.toDouble();
        update();
    });
    // Stopping an animation midway does not emit finished, so SetChange has to set Progress
    // itself.
    connect(Animation, &QVariantAnimation::finished, this, [this] {
        Progress = 1;
        update();
    });
    SetTitle(title);
    setAccessibleDescription(QString::fromStdString(TStepView::StackWords(Shown)));
}

void TStackView::SetTitle(const QString &title)
{
    TitleText = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

bool TStackView::Animating() const { return Animation->state() == QAbstractAnimation::Running; }

// The old animation is stopped first so that it cannot move the new change. The old size hint is
// taken before Shown is replaced, because the hint depends on the number of entries, and the
// layout is troubled only when it differs.
void TStackView::SetChange(const TStackChange &change, bool animate)
{
    Animation->stop();
    Progress = 1;
    const QSize before = sizeHint();
    Shown = change;
    setAccessibleDescription(QString::fromStdString(TStepView::StackWords(Shown)));
    if (sizeHint() != before)
        updateGeometry();
    // A change that neither pushes nor removes has nothing to move and is shown settled at once.
    if (animate && !ReducedMotion() && (Shown.Pushed > 0 || !Shown.Gone.empty())) {
        // Set before the start, so that no repaint shows the entries already in place.
        Progress = 0;
        Animation->start();
    }
    update();
}

// Every length follows the font's height: a height of 16 gives margin 8, box 16 + 10 = 26, spacing
// 2 and arrow 8. The lower bounds keep tiny fonts drawable.
TStackView::Metrics TStackView::Measure() const
{
    const int h = fontMetrics().height();
    return {std::max(4, h / 2), h + h * 2 / 3, std::max(2, h / 8), std::max(6, h / 2)};
}

// Height of the bold title wrapped to the given widget width, with half a margin below it, or 0
// without a title. The room is made very tall so that only the width limits the wrapping.
int TStackView::TitleHeight(int width) const
{
    if (TitleText.isEmpty())
        return 0;
    QFont bold = font();
    bold.setBold(true);
    const Metrics m = Measure();
    const QRect room(0, 0, std::max(1, width - 2 * m.Margin), 100000);
    return QFontMetrics(bold).boundingRect(room, Qt::TextWordWrap, TitleText).height() + m.Margin / 2;
}

// Mirrors the sums in paintEvent. With a font height of 16, two ghosts take 16 + 2 + 2 * 28 + 13 =
// 87 and four boxes 4 * 28 + 2 = 114, so 201 in all; paintEvent then finds (201 - 87) / 28, that
// is 4 whole slots.
int TStackView::ContentHeight(int boxes, int ghosts) const
{
    const Metrics m = Measure();
    const int ghostRoom = ghosts ? fontMetrics().height() + m.Spacing + ghosts * (m.Box + m.Spacing) + m.Box / 2 : 0;
    return ghostRoom + boxes * (m.Box + m.Spacing) + m.Spacing;
}

QRect TStackView::TitleArea() const { return {0, 0, width(), Measure().Margin + TitleHeight(width())}; }

// The width follows the title between 16 and 24 digits; a longer title wraps, and its height is
// measured at the width chosen here.
QSize TStackView::sizeHint() const
{
    const Metrics m = Measure();
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    QFont bold = font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(TitleText);
    const int width = std::clamp(title, 16 * digit, 24 * digit) + 2 * m.Margin;
    // Room for a few entries at least, so the column does not jump at each step.
    const int boxes = std::max(4, static_cast<int>(Shown.Items.size()));
    const int ghosts = std::max(2, static_cast<int>(Shown.Gone.size()));
    return {width, 2 * m.Margin + TitleHeight(width) + ContentHeight(boxes, ghosts)};
}

// Does not depend on Shown, so the minimum stays put from step to step. No ghosts are counted: in
// so low a view paintEvent names the gone entries on one line instead.
QSize TStackView::minimumSizeHint() const
{
    const Metrics m = Measure();
    const int width = 11 * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 2 * m.Margin;
    return {width, 2 * m.Margin + TitleHeight(width) + ContentHeight(3, 0)};
}

void TStackView::changeEvent(QEvent *event)
{
    // Both events can alter the font measures behind the hints, so the layout must ask for them
    // again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void TStackView::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void TStackView::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

// The focus frame and title come first, since the clip set after them keeps the rest out of the
// title band. The floor, the boxes and the gone entries follow.
void TStackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Metrics m = Measure();
    const QFontMetrics fm = fontMetrics();
    const QColor text = palette().color(QPalette::Text);

    if (hasFocus()) { // a focused view must show it has the keys
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving in by 1 keeps the whole stroke
        // inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

    const double x = m.Margin;
    const double w = std::max(1, width() - 2 * m.Margin);
    const int titleHeight = TitleHeight(width());
    if (titleHeight > 0) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(text);
        painter.drawText(QRectF(x, m.Margin, w, titleHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         TitleText);
        painter.setFont(font());
    }

    // The boxes stand on a floor at the bottom and grow upwards; slot 0 is the lowest.
    const double floorY = height() - m.Margin;
    const double slotHeight = m.Box + m.Spacing;
    // With box 26 and spacing 2, slot 0 has its top 28 above the floor and slot 1 its top 56
    // above.
    auto slotRect = [&](double slot) {
        return QRectF(x, floorY - m.Spacing - m.Box - slot * slotHeight, w, m.Box);
    };
    const int items = static_cast<int>(Shown.Items.size());
    // Clamped so that the count of entries that stayed, items - pushed, cannot fall below zero.
    const int pushed = std::clamp(Shown.Pushed, 0, items);
    const int ghosts = static_cast<int>(Shown.Gone.size());
    const double ghostGap = m.Box / 2.0;
    const double labelHeight = fm.height() + m.Spacing;
    const double ghostRoom = ghosts ? labelHeight + ghosts * slotHeight + ghostGap : 0;
    // Nothing is drawn over the title: what the height cannot hold gives way.
    // The gone entries shrink to one line under their label, then entries too
    // deep give way to a line naming how many stand below.
    const double top = m.Margin + titleHeight;
    const double under = floorY - top;
    // Ghost boxes are drawn only if one slot remains for the stack itself: one ghost takes 18 + 28
    // + 13 = 59, so 87 is needed, and a height of 86 falls back to the line.
    const bool ghostBoxes = ghosts && under >= ghostRoom + slotHeight;
    const bool ghostLine = ghosts && !ghostBoxes;
    const double above = ghostBoxes ? ghostRoom : ghostLine ? labelHeight : 0;
    const int fit = std::max(1, static_cast<int>((under - above) / slotHeight));
    painter.setClipRect(QRect(0, TitleArea().bottom() + 1, width(), height()));
    // The line naming the hidden entries takes slot 0, so one box fewer fits: 6 items with room
    // for 4 hide 3, and items 3 to 5 go to slots 1 to 3.
    const int hidden = items > fit ? items - std::max(1, fit - 1) : 0;
    const int base = hidden ? 1 : 0;
    auto itemSlot = [&](int index) { return index - hidden + base; };
    // An empty stack still fills slot 0 with its word, so ghosts start above it in either case.
    const int topSlot = items ? itemSlot(items - 1) : 0;

    const double floorWidth = std::max(2.0, fm.height() / 6.0);
    painter.setPen(QPen(text, floorWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(x - m.Margin / 2.0, floorY), QPointF(x + w + m.Margin / 2.0, floorY));

    if (items == 0) {
        painter.setPen(text);
        painter.drawText(slotRect(0), Qt::AlignCenter, QStringLiteral("пусто"));
    }
    if (hidden) {
        painter.setPen(text);
        painter.drawText(slotRect(0), Qt::AlignCenter,
                         fm.elidedText(QStringLiteral("ещё %1 ниже").arg(hidden), Qt::ElideRight, static_cast<int>(w)));
    }

    const double frameWidth = std::max(1.2, fm.height() / 16.0);
    const double newFrameWidth = std::max(2.5, fm.height() / 5.0);
    auto drawBox = [&](const QRectF &box, const std::string &name, bool isNew) {
        painter.setPen(isNew ? QPen(NewFrame, newFrameWidth) : QPen(ItemFrame, frameWidth));
        painter.setBrush(isNew ? NewFill : ItemFill);
        // Half the frame's width inwards, so that a thick frame does not spill into the
        // neighbouring slot.
        const double inset = (isNew ? newFrameWidth : frameWidth) / 2;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), 3, 3);
        double side = m.Spacing * 2;
        if (isNew) { // an arrow into the box on the left says it came on
            const QRectF arrow(box.left() + m.Spacing + newFrameWidth, box.top() + m.Box / 5.0, m.Arrow, m.Box * 3 / 5.0);
            DrawArrow(painter, arrow, false, Qt::black, std::max(1.5, m.Arrow / 4.0));
            side = arrow.right() - box.left() + m.Spacing;
        }
        // Narrowed equally on both sides, so the name stays centred in the box although the arrow
        // stands only on the left.
        const QRectF room = box.adjusted(side, 0, -side, 0);
        painter.setPen(Qt::black);
        painter.drawText(room, Qt::AlignCenter,
                         fm.elidedText(QString::fromStdString(name), Qt::ElideRight, static_cast<int>(room.width())));
    };

    const double p = Progress;
    // Items run from the bottom up, so the last pushed ones are new. Halfway through, they hang
    // 0.75 of a slot above their place at half opacity.
    for (int i = hidden; i < items; ++i) {
        const bool isNew = i >= items - pushed;
        QRectF box = slotRect(itemSlot(i));
        if (isNew && p < 1) { // slides down into its place
            box.translate(0, -(1 - p) * 1.5 * slotHeight);
            painter.setOpacity(p);
        }
        drawBox(box, Shown.Items[static_cast<std::size_t>(i)], isNew);
        painter.setOpacity(1);
    }

    if (ghosts == 0)
        return;
    if (ghostLine) { // «↑ в Полиз: *, +» over the boxes
        // Sits just above the highest box and fades in with the animation; the boxes themselves do
        // not move for it.
        const QRectF label(x, slotRect(topSlot).top() - labelHeight, w, fm.height());
        painter.setOpacity(p);
        DrawArrow(painter, QRectF(label.left(), label.top(), m.Arrow, label.height()), true, text,
                  std::max(1.5, m.Arrow / 4.0));
        QStringList names;
        for (const std::string &name : Shown.Gone)
            names.append(QString::fromStdString(name));
        const QString said = (Shown.GoneTo.empty() ? QString() : QString::fromStdString(Shown.GoneTo) + QStringLiteral(": ")) +
                             names.join(QStringLiteral(", "));
        const QRectF room = label.adjusted(m.Arrow + m.Spacing * 2, 0, 0, 0);
        painter.setPen(text);
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fm.elidedText(said, Qt::ElideRight, static_cast<int>(room.width())));
        painter.setOpacity(1);
        return;
    }
    // The gone entries stood directly on the kept ones, before anything was pushed. With 2 items,
    // 1 of them pushed, and 2 gone, kept is 1: Gone[1] rises from slot 1 and Gone[0] from slot 2,
    // to end at slots 2 and 3 plus the gap.
    const int kept = items - pushed;
    QRectF highest;
    for (int j = 0; j < ghosts; ++j) {
        // Gone[0] was the top: it floats highest, the rest below it as they stood.
        const int below = ghosts - 1 - j;
        const QRectF place = slotRect(topSlot + 1 + below).translated(0, -ghostGap);
        QRectF box = place;
        if (p < 1) { // lifts from where it stood, a solid box fading into its ghost
            const QRectF from = slotRect(itemSlot(kept + below));
            box.moveTop(from.top() + (place.top() - from.top()) * p);
            // The solid box and the dashed one share the moving place with opposite opacities;
            // once p is 1 only the dashed one is drawn.
            painter.setOpacity(1 - p);
            drawBox(box, Shown.Gone[static_cast<std::size_t>(j)], false);
            painter.setOpacity(p);
        }
        painter.setPen(QPen(text, frameWidth, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(frameWidth / 2, frameWidth / 2, -frameWidth / 2, -frameWidth / 2), 3, 3);
        QFont italic = font();
        italic.setItalic(true);
        painter.setFont(italic);
        painter.setPen(text);
        const QRectF room = box.adjusted(m.Spacing * 2, 0, -m.Spacing * 2, 0);
        painter.drawText(room, Qt::AlignCenter,
                         QFontMetrics(italic).elidedText(QString::fromStdString(Shown.Gone[static_cast<std::size_t>(j)]),
                                                         Qt::ElideRight, static_cast<int>(room.width())));
        painter.setFont(font());
        painter.setOpacity(1);
        if (j == 0)
            highest = place;
    }

    // Where they went, above them, with an arrow out.
    const QRectF label(x, highest.top() - labelHeight, w, fm.height());
    // The label appears gradually as the entries arrive beneath it.
    painter.setOpacity(p);
    const QRectF arrow(label.left(), label.top(), m.Arrow, label.height());
    DrawArrow(painter, arrow, true, text, std::max(1.5, m.Arrow / 4.0));
    const QRectF room = label.adjusted(m.Arrow + m.Spacing * 2, 0, 0, 0);
    painter.setPen(text);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     fm.elidedText(QString::fromStdString(Shown.GoneTo), Qt::ElideRight, static_cast<int>(room.width())));
    painter.setOpacity(1);
}
