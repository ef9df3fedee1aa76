#include "ExpressionTree.h"

#include "StepsModel.h"
#include "SysUtils.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>

namespace {

bool IsOperation(const std::string &entry)
{
    return entry.size() == 1 && std::string_view("+-*/^").find(entry[0]) != std::string_view::npos;
}

bool IsBracket(const std::string &entry) { return entry == "(" || entry == ")"; }

std::string EntryName(int entry) { return "запись " + std::to_string(entry + 1); }

const QColor OperationFill(220, 232, 250);
const QColor OperandFill(226, 243, 222);
const QColor MarkFill(255, 213, 79);
const QColor MarkFrame(230, 145, 0);
const QColor ErrorFill(255, 205, 210);
const QColor ErrorFrame(198, 40, 40);
const QColor ValueColour(90, 90, 90);

} // namespace

TExpressionForest BuildForest(const std::vector<std::string> &poliz)
{
    TExpressionForest forest;
    std::vector<int> stack;
    std::vector<int> stray;
    auto add = [&forest](TTreeNode node) {
        forest.Nodes.push_back(std::move(node));
        return static_cast<int>(forest.Nodes.size()) - 1;
    };
    for (int i = 0; i < static_cast<int>(poliz.size()); ++i) {
        const std::string &entry = poliz[static_cast<std::size_t>(i)];
        if (IsBracket(entry)) {
            // It takes no part in the tree; an operation after it still finds its operands.
            stray.push_back(add({entry, i, -1, -1, false, true}));
            forest.Problems.push_back(EntryName(i) + ": непарная скобка «" + entry + "»");
            continue;
        }
        if (!IsOperation(entry)) {
            stack.push_back(add({entry, i}));
            continue;
        }
        TTreeNode node{entry, i};
        if (stack.size() < 2)
            forest.Problems.push_back(EntryName(i) + ": операции «" + entry + "» не хватает операнда");
        auto take = [&]() {
            if (stack.empty())
                return add({"?", -1, -1, -1, true});
            const int top = stack.back();
            stack.pop_back();
            return top;
        };
        node.Right = take();
        node.Left = take();
        // Placeholders stand where the operands were missing: on the left first.
        if (forest.Nodes[static_cast<std::size_t>(node.Right)].Missing &&
            !forest.Nodes[static_cast<std::size_t>(node.Left)].Missing)
            std::swap(node.Left, node.Right);
        stack.push_back(add(node));
    }
    if (stack.size() > 1)
        forest.Problems.push_back("лишний операнд: деревьев " + std::to_string(stack.size()) + " вместо одного");

    forest.Roots = stack;
    forest.Roots.insert(forest.Roots.end(), stray.begin(), stray.end());
    // Left to right as they stand in the POLIZ: by the first entry under each root.
    auto first = [&forest](int root) {
        int lowest = forest.Nodes[static_cast<std::size_t>(root)].Entry;
        std::vector<int> todo{root};
        while (!todo.empty()) {
            const TTreeNode &n = forest.Nodes[static_cast<std::size_t>(todo.back())];
            todo.pop_back();
            if (n.Entry >= 0 && (lowest < 0 || n.Entry < lowest))
                lowest = n.Entry;
            for (const int child : {n.Left, n.Right})
                if (child >= 0)
                    todo.push_back(child);
        }
        return lowest;
    };
    std::stable_sort(forest.Roots.begin(), forest.Roots.end(),
                     [&first](int a, int b) { return first(a) < first(b); });
    return forest;
}

TExpressionTree::TExpressionTree(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void TExpressionTree::SetForest(TExpressionForest forest)
{
    Trees = std::move(forest);
    Values.clear();
    Marked = -1;
    Layout();
    updateGeometry();
    update();
}

void TExpressionTree::SetEvaluation(const std::vector<TEvaluationRow> &rows)
{
    Values.clear();
    for (const TEvaluationRow &row : rows) {
        float value = 0;
        if (row.Entry < 0 || !PushedValue(row, value))
            continue;
        if (Values.size() <= static_cast<std::size_t>(row.Entry))
            Values.resize(static_cast<std::size_t>(row.Entry) + 1);
        Values[static_cast<std::size_t>(row.Entry)] = QString::fromStdString(FloatToStr(value));
    }
    Layout();
    updateGeometry();
    update();
}

void TExpressionTree::SetMarkedEntry(int entry, bool failed)
{
    Marked = entry;
    MarkedFailed = failed;
    update();
}

QString TExpressionTree::ValueText(int entry) const
{
    return entry >= 0 && static_cast<std::size_t>(entry) < Values.size() ? Values[static_cast<std::size_t>(entry)]
                                                                         : QString();
}

QString TExpressionTree::NodeValue(const TTreeNode &node) const
{
    const QString value = ValueText(node.Entry);
    return value.isEmpty() ? QString() : QStringLiteral("= ") + value;
}

void TExpressionTree::Layout()
{
    Places.assign(Trees.Nodes.size(), {});
    Depth = 0;
    QFont bold = font();
    bold.setBold(true);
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
    NaturalWidth = x;
}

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
    double left = n.Left >= 0 ? PlaceNode(n.Left, depth + 1, x) : x;
    double right = n.Right >= 0 ? PlaceNode(n.Right, depth + 1, x) : left;
    place.X = (left + right) / 2;
    // A node wider than its children's span pushes what follows to the right.
    if (place.X + place.Width / 2.0 + Gap > x)
        x = place.X + place.Width / 2.0 + Gap;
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
    const int height = Depth * LevelHeight() + NodeHeight() + 2 * Margin;
    return {width, height};
}

QTransform TExpressionTree::ToWidget() const
{
    const QSize natural = NaturalSize();
    const double scale = std::clamp(std::min(width() / double(natural.width()), height() / double(natural.height())),
                                    MinScale, 1.0);
    // Centred in the room there is.
    QTransform transform;
    transform.translate(std::max(0.0, (width() - natural.width() * scale) / 2),
                        std::max(0.0, (height() - natural.height() * scale) / 2));
    transform.scale(scale, scale);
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
    if (Marked < 0)
        return {};
    for (std::size_t i = 0; i < Trees.Nodes.size(); ++i)
        if (Trees.Nodes[i].Entry == Marked)
            return ToWidget().mapRect(NodeBox(i)).toAlignedRect();
    return {};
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
    if (Trees.Nodes.empty()) {
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Полиз пуст: нажмите «Создать Полиз»"));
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
        painter.setFont(bold);
        painter.setPen(node.Missing ? palette().color(QPalette::Disabled, QPalette::WindowText) : QColor(Qt::black));
        const QRectF name = value.isEmpty() ? box : QRectF(box.left(), box.top() + 3, box.width(), 22);
        painter.drawText(name, Qt::AlignCenter, QString::fromStdString(node.Text));
        if (!value.isEmpty()) {
            painter.setFont(font());
            painter.setPen(ValueColour);
            painter.drawText(QRectF(box.left(), box.top() + 24, box.width(), 18), Qt::AlignCenter, value);
        }
    }
}
