#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QPersistentModelIndex>
#include <QString>
#include <QTableWidget>

#include <limits>

// A grid of text cells addressed as (column, row), with row 0 the fixed
// header row. The header is the table's horizontal header, so it stays in
// view when the grid scrolls.
class TStringGrid : public QTableWidget {
    Q_OBJECT

public:
    TStringGrid(int colCount, int rowCount, QWidget *parent = nullptr);

    using QTableWidget::edit;
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    int RowCount() const { return rowCount() + 1; }
    int ColCount() const { return columnCount(); }

    // Sizes without the 1-px grid line that follows each row and column.
    static constexpr int DefaultRowHeight = 24;
    static constexpr int GridLineWidth = 1;
    int ColWidth(int col) const { return columnWidth(col) - GridLineWidth; }
    void SetColWidth(int col, int width) { setColumnWidth(col, width + GridLineWidth); }

    // The header drawn flat in these colours, with a line after each section,
    // where a style sheet would cost the grid a style of its own for each of its parts.
    // The background is taken as near to the one given as lets the text read at 4.5:1.
    void SetFlatHeader(const QColor &background, const QColor &text, const QColor &line);
    QColor HeaderBackground() const;
    static double ContrastRatio(const QColor &a, const QColor &b);

    // For line edits: Qt's default cap of 32,767 characters would cut long texts.
    static constexpr int NoLengthLimit = std::numeric_limits<int>::max();

protected:
    // Tab in an open editor commits it and leaves the grid, as Tab does everywhere else.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void SayCurrentCell();
    // A click on the current cell opens its editor once no double click can follow.
    QBasicTimer ClickEdit;
    QPersistentModelIndex ClickedCell;
};
