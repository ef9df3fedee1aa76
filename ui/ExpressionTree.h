#pragma once

#include "ExpressionForest.h"

#include <QWidget>

#include <vector>

// Draws the forest top-down, scaled to fit down to a readable size; below
// that it asks for room, so a scroll area around it scrolls.
class TExpressionTree : public QWidget {
    Q_OBJECT

public:
    explicit TExpressionTree(QWidget *parent = nullptr);

    // With the values of the last evaluation of its POLIZ, if there was one; a
    // placeholder moves to the side where its operand is missing.
    void SetForest(TExpressionForest forest);
    // The entry of the current evaluation step; failed: it is where the evaluation failed.
    void SetMarkedEntry(int entry, bool failed);
    // Shown when there is no node at all.
    void SetEmptyText(const QString &text);

    const TExpressionForest &Forest() const { return Trees; }
    int MarkedEntry() const { return Marked; }
    // The value shown under the node of an entry; empty before an evaluation.
    QString ValueText(int entry) const;
    // Where the marked node is drawn; empty when no node is marked.
    QRect MarkRect() const;
    // The forest in words for a screen reader, as the step view reads it.
    QString TextForm() const;
    // Where a node of Forest() is drawn.
    QRect NodeRect(int node) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Place {
        double X = 0;   // centre
        int Depth = 0;
        int Width = 0;
    };
    void Layout();
    double PlaceNode(int node, int depth, double &x);
    QSize NaturalSize() const;
    // From layout coordinates to the widget's: scaled and centred.
    QTransform ToWidget() const;
    QRectF NodeBox(std::size_t node) const;
    QString NodeValue(const TTreeNode &node) const;
    void UpdateAccessibleText();

    TExpressionForest Trees;
    bool Evaluated = false;       // some node has a value
    std::vector<Place> Places;    // by node
    double NaturalWidth = 0;
    int Depth = 0;
    int Marked = -1;
    bool MarkedFailed = false;
    QString EmptyText = QStringLiteral("Полиз пуст: нажмите «Создать Полиз»");

    static constexpr double MinScale = 0.6;
    // Taller once evaluated: the value stands under the name inside the node.
    int NodeHeight() const { return Evaluated ? 46 : 30; }
    int LevelHeight() const { return NodeHeight() + 38; }
    static constexpr int Gap = 14;
    static constexpr int Margin = 16;
};
