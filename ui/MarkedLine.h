#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// One line of text in pieces, one of which may be marked (the token or the
// entry of the current step) and some dimmed (entries not reached yet).
// Painted, not rich text: what the user typed is never read as markup.
class TMarkedLine : public QWidget {
    Q_OBJECT

public:
    struct Piece {
        QString Text;
        bool Marked = false;
        bool Dim = false;
    };

    explicit TMarkedLine(QWidget *parent = nullptr);

    // What a screen reader calls the line before its text.
    void SetCaption(const QString &caption);

    // separator is drawn between neighbouring pieces; placeholder when there are none.
    void SetPieces(const QList<Piece> &pieces, const QString &separator, const QString &placeholder = {});

    QString Text() const;
    QString MarkedText() const;
    // Where the marked piece is drawn; empty when nothing is marked.
    QRect MarkRect() const;
    // The dimmed pieces' colour: as faint as it can be while it still reads at 4.5:1 on the background.
    QColor DimColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont PieceFont(const Piece &piece) const;
    void Measure();
    int TextWidth() const;
    void UpdateAccessibleText();

    QList<Piece> Pieces;
    QString Separator;
    QString Placeholder;
    QString Caption;
    QList<int> Widths; // of the pieces, in their fonts
    int SeparatorWidth = 0;
    int TotalWidth = 0;
    static constexpr int Margin = 6;
    static constexpr int MarkPadding = 4; // room around the marked piece, so its box hides no neighbour
};
