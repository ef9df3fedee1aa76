/*
 * Lays an expression forest out in unscaled coordinates, then draws it through one transform that
 * scales it and centres it in the widget. SetForest stores the nodes and has Layout fill Places,
 * which has one item per node under the same index; painting and the rectangles given to callers
 * read it. Marking a step changes colours and the accessible text, not the layout. The transform
 * is worked out at each use, so a resize needs no new layout.
 */
#include "ExpressionTree.h"

#include "StepView.h"
#include "SysUtils.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <utility>

namespace {

const QColor OperationFill(220, 232, 250);
const QColor OperandFill(226, 243, 222);
const QColor MarkFill(255, 213, 79);
const QColor MarkFrame(230, 145, 0);
const QColor ErrorFill(255, 205, 210);
const QColor ErrorFrame(198, 40, 40);
const QColor ValueColour(90, 90, 90);

} // namespace

TExpressionTree::TExpressionTree(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    UpdateAccessibleText();
}

void TExpressionTree::SetEmptyText(const QString &text)
{
    EmptyText = text;
    UpdateAccessibleText();
    update();
}

QString TExpressionTree::TextForm() const
{
    return QString::fromStdString(TStepView::TreeWords(Trees, Marked, MarkedFailed));
}

// The description is a stored copy, so this has to run after a change to the nodes, the mark or
// the empty text.
void TExpressionTree::UpdateAccessibleText()
{
    setAccessibleDescription(Trees.Nodes.empty() ? EmptyText : TextForm());
}

void TExpressionTree::focusInEvent(QFocusEvent *event)
{
    // paintEvent frames the tree by hasFocus, so a change of focus needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void TExpressionTree::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void TExpressionTree::SetForest(TExpressionForest forest)
{
    Trees = std::move(forest);
    // Must be set before Layout: NodeHeight depends on it (30 without values, 46 with them), and a
    // node is at least as wide as it is high.
    Evaluated = Trees.HasValues();
    Marked = -1;
    UpdateAccessibleText();
    Layout();
    updateGeometry();
    update();
}

void TExpressionTree::SetMarkedEntry(int entry, bool failed)
{
    Marked = entry;
    MarkedFailed = failed;
    UpdateAccessibleText();
    update();
}

QString TExpressionTree::ValueText(int entry) const
{
    for (const TTreeNode &node : Trees.Nodes)
        if (entry >= 0 && node.Entry == entry && node.Value)
            return QString::fromStdString(FloatToStr(*node.Value));
    return {};
}

QString TExpressionTree::NodeValue(const TTreeNode &node) const
{
    return node.Value ? QStringLiteral("= ") + QString::fromStdString(FloatToStr(*node.Value)) : QString();
}

void TExpressionTree::Layout()
{
    Places.assign(Trees.Nodes.size(), {});
    Depth = 0;
    QFont bold = font();
    bold.setBold(true);
    // Names are measured in bold and values in the plain font, as paintEvent draws them; otherwise
    // text could run over its box.
    const QFontMetrics label(bold);
    const QFontMetrics small(font());
    for (std::size_t i = 0; i < Trees.Nodes.size(); ++i) {
        const TTreeNode &node = Trees.Nodes[i];
        const int text = label.horizontalAdvance(QString::fromStdString(node.Text)) + 18;
        const int value = small.horizontalAdvance(NodeValue(node)) + 6;
        Places[i].Width = std::max({NodeHeight(), text, value});
    }
    double x = 0;
    for (std::size_t r = 0; r < Trees.Roots.size(); ++r) {
        if (r > 0)
            x += 2 * Gap; // trees of a forest stand apart
        PlaceNode(Trees.Roots[r], 0, x);
    }
    // x ends a Gap past the last tree, so that Gap is part of the width.
    NaturalWidth = x;
}

// Places a subtree from x rightwards, moves x a Gap past it for the next one, and returns the
// node's centre, from which the parent finds its own. Two leaves 30 wide from x = 0 get centres 15
// and 59 and leave x at 88; a parent 30 wide then stands at 37.
double TExpressionTree::PlaceNode(int node, int depth, double &x)
{
    Place &place = Places[static_cast<std::size_t>(node)];
    const TTreeNode &n = Trees.Nodes[static_cast<std::size_t>(node)];
    place.Depth = depth;
    Depth = std::max(Depth, depth);
    if (n.Left < 0 && n.Right < 0) {
        place.X = x + place.Width / 2.0;
        x += place.Width + Gap;
        return place.X;
    }
    const double start = x;
    // Left goes before right, as both advance x. A missing left child counts as a point at the
    // subtree's start, a missing right one as the left child's centre.
    double left = n.Left >= 0 ? PlaceNode(n.Left, depth + 1, x) : x;
    double right = n.Right >= 0 ? PlaceNode(n.Right, depth + 1, x) : left;
    place.X = (left + right) / 2;
    // A node wider than its children's span pushes what follows to the right.
    if (place.X + place.Width / 2.0 + Gap > x)
        x = place.X + place.Width / 2.0 + Gap;
    // A wide parent can also stick out to the left, over what is already placed. Over those two
    // leaves, a parent 120 wide has its left edge at -23 and x at 111; the shift of 23 gives
    // centre 60 and x 134.
    if (place.X - place.Width / 2.0 < start) {
        const double shift = start - (place.X - place.Width / 2.0);
        place.X += shift;
        x += shift;
    }
    return place.X;
}

QSize TExpressionTree::NaturalSize() const
{
    if (Trees.Nodes.empty())
        return {200, 80};
    const int width = static_cast<int>(NaturalWidth) + 2 * Margin;
    // Depth counts from 0, hence the extra node height: Depth 2 without values gives 2 * 68 + 30 +
    // 32 = 198.
    const int height = Depth * LevelHeight() + NodeHeight() + 2 * Margin;
    return {width, height};
}

QTransform TExpressionTree::ToWidget() const
{
    const QSize natural = NaturalSize();
    // The tighter side decides: a natural size of 400 by 198 in a widget of 300 by 300 gives 0.75.
    // The tree is never enlarged.
    const double scale = std::clamp(std::min(width() / double(natural.width()), height() / double(natural.height())),
                                    MinScale, 1.0);
    // Centred in the room there is.
    QTransform transform;
    // At MinScale the tree may still exceed the widget; an offset of 0 then keeps its top left
    // corner in view.
    transform.translate(std::max(0.0, (width() - natural.width() * scale) / 2),
                        std::max(0.0, (height() - natural.height() * scale) / 2));
    transform.scale(scale, scale);
    // The call made last acts on a point first: the margin is added, then scaled with the rest,
    // then centred.
    transform.translate(Margin, Margin);
    return transform;
}

QRectF TExpressionTree::NodeBox(std::size_t node) const
{
    const Place &place = Places[node];
    return {place.X - place.Width / 2.0, double(place.Depth * LevelHeight()), double(place.Width),
            double(NodeHeight())};
}

QRect TExpressionTree::MarkRect() const
{
    // Without this, an unset mark of -1 could match a node whose Entry is negative too.
    if (Marked < 0)
        return {};
    for (std::size_t i = 0; i < Trees.Nodes.size(); ++i)
        if (Trees.Nodes[i].Entry == Marked)
            return ToWidget().mapRect(NodeBox(i)).toAlignedRect();
    return {};
}

QRect TExpressionTree::NodeRect(int node) const
{
    if (node < 0 || node >= static_cast<int>(Trees.Nodes.size()))
        return {};
    return ToWidget().mapRect(NodeBox(static_cast<std::size_t>(node))).toAlignedRect();
}

QSize TExpressionTree::sizeHint() const { return NaturalSize(); }

QSize TExpressionTree::minimumSizeHint() const
{
    const QSize natural = NaturalSize();
    return {static_cast<int>(natural.width() * MinScale), static_cast<int>(natural.height() * MinScale)};
}

void TExpressionTree::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) { // a focused tree must show it has the keys
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn before the transform is set, so it follows the widget's edge; the inset of 1 keeps
        // the pen of width 2 inside.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (Trees.Nodes.empty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(Margin, 0, -Margin, 0), Qt::AlignCenter | Qt::TextWordWrap, EmptyText);
        return;
    }
    painter.setTransform(ToWidget());

    const double h = NodeHeight();
    auto centre = [this, h](int node) {
        const Place &p = Places[static_cast<std::size_t>(node)];
        return QPointF(p.X, p.Depth * LevelHeight() + h / 2);
    };
    painter.setPen(QPen(palette().color(QPalette::Mid), 1.4));
    for (std::size_t i = 0; i < Trees.Nodes.size(); ++i)
        for (const int child : {Trees.Nodes[i].Left, Trees.Nodes[i].Right})
            if (child >= 0)
                painter.drawLine(centre(static_cast<int>(i)) + QPointF(0, h / 2), centre(child) - QPointF(0, h / 2));

    QFont bold = font();
    bold.setBold(true);
    for (std::size_t i = 0; i < Trees.Nodes.size(); ++i) {
        const TTreeNode &node = Trees.Nodes[i];
        const bool operation = node.Left >= 0 || node.Right >= 0;
        const bool marked = node.Entry >= 0 && node.Entry == Marked;
        const QRectF box = NodeBox(i);

        QColor fill = operation ? OperationFill : OperandFill;
        QPen frame(palette().color(QPalette::Dark), 1.2);
        // Later cases win: a node both missing and stray keeps its dashes but takes the error
        // colours, while a mark replaces the whole frame, dashes included.
        if (node.Missing) {
            fill = palette().color(QPalette::Base);
            frame.setStyle(Qt::DashLine);
        }
        if (node.Stray) {
            fill = ErrorFill;
            frame.setColor(ErrorFrame);
        }
        if (marked) {
            fill = MarkedFailed ? ErrorFill : MarkFill;
            frame = QPen(MarkedFailed ? ErrorFrame : MarkFrame, 2.5);
        }
        painter.setPen(frame);
        painter.setBrush(fill);
        // Operations round, operands square-cornered.
        const double radius = operation ? 14 : 4;
        painter.drawRoundedRect(box, radius, radius);

        const QString value = NodeValue(node);
        // Set for each node, since drawing a value leaves the plain font in the painter.
        painter.setFont(bold);
        painter.setPen(node.Missing ? palette().color(QPalette::Disabled, QPalette::WindowText) : QColor(Qt::black));
        // With a value, the name takes 3 to 25 from the box's top and the value 24 to 42, within a
        // height of 46.
        const QRectF name = value.isEmpty() ? box : QRectF(box.left(), box.top() + 3, box.width(), 22);
        painter.drawText(name, Qt::AlignCenter, QString::fromStdString(node.Text));
        if (!value.isEmpty()) {
            painter.setFont(font());
            painter.setPen(ValueColour);
            painter.drawText(QRectF(box.left(), box.top() + 24, box.width(), 18), Qt::AlignCenter, value);
        }
    }
}
