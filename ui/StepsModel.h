#pragma once

#include "Steps.h"

#include <QAbstractTableModel>

#include <vector>

// The recorded translation steps as a table: one row per action.
class TTranslationModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NumberColumn, TokenColumn, ActionColumn, RuleColumn, StackColumn, PolizColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Returns false, and keeps the views' selection, when the rows are the ones shown.
    bool SetRows(const std::vector<TTranslationRow> &rows);
    const std::vector<TTranslationRow> &Rows() const { return Steps; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TTranslationRow> Steps;
};

// The recorded evaluation steps: one row per POLIZ entry, the operation's
// result in double beside the single it was rounded to, and its bits.
class TEvaluationModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        NumberColumn, EntryColumn, ActionColumn, StackColumn, ExactColumn, StoredColumn, BitsColumn, ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    bool SetRows(const std::vector<TEvaluationRow> &rows);
    const std::vector<TEvaluationRow> &Rows() const { return Steps; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TEvaluationRow> Steps;
};

// The value an evaluation row leaves on top of the stack: the operand pushed
// or the operation's stored result; false for an error row.
bool PushedValue(const TEvaluationRow &row, float &value);
