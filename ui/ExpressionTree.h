#pragma once

#include "Steps.h"

#include <QWidget>

#include <string>
#include <vector>

// The tree a POLIZ stands for: operations over their two operands. A POLIZ
// that is not one tree (a stray bracket, an operation short of an operand,
// operands left over) gives what can be built: several roots, placeholders
// for the missing operands, and the problems in words.
struct TTreeNode {
    std::string Text;
    int Entry = -1;           // the POLIZ entry, -1 for a placeholder
    int Left = -1;            // child nodes, -1 for none
    int Right = -1;
    bool Missing = false;     // stands for an operand that is not there
    bool Stray = false;       // a bracket without a partner
};

struct TExpressionForest {
    std::vector<TTreeNode> Nodes;
    std::vector<int> Roots;            // left to right
    std::vector<std::string> Problems; // Russian, one per fault

    bool IsTree() const { return Roots.size() == 1 && Problems.empty(); }
};

TExpressionForest BuildForest(const std::vector<std::string> &poliz);

// Draws the forest top-down, scaled to fit down to a readable size; below
// that it asks for room, so a scroll area around it scrolls.
class TExpressionTree : public QWidget {
    Q_OBJECT

public:
    explicit TExpressionTree(QWidget *parent = nullptr);

    void SetForest(TExpressionForest forest);
    // The values of the last evaluation of this POLIZ, by entry.
    void SetEvaluation(const std::vector<TEvaluationRow> &rows);
    // The entry of the current evaluation step; failed: it is where the evaluation failed.
    void SetMarkedEntry(int entry, bool failed);

    const TExpressionForest &Forest() const { return Trees; }
    int MarkedEntry() const { return Marked; }
    // The value shown under the node of an entry; empty before an evaluation.
    QString ValueText(int entry) const;
    // Where the marked node is drawn; empty when no node is marked.
    QRect MarkRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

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

    TExpressionForest Trees;
    std::vector<QString> Values;  // by entry
    std::vector<Place> Places;    // by node
    double NaturalWidth = 0;
    int Depth = 0;
    int Marked = -1;
    bool MarkedFailed = false;

    static constexpr double MinScale = 0.6;
    // Taller once evaluated: the value stands under the name inside the node.
    int NodeHeight() const { return Values.empty() ? 30 : 46; }
    int LevelHeight() const { return NodeHeight() + 38; }
    static constexpr int Gap = 14;
    static constexpr int Margin = 16;
};
