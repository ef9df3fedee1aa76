#pragma once

#include "Report.h"
#include "StepColumns.h"
#include "StepRows.h"
#include "StepView.h"

#include <QAbstractTableModel>
#include <QTextDocument>

#include <algorithm>
#include <type_traits>
#include <vector>

// What the two step tables share: the rows, replaced whole, and their
// count; the texts of the cells are the step view's, which holds the same rows.
template <typename Row>
class TStepsModel : public QAbstractTableModel {
public:
    static constexpr TPracticePhase Phase =
        std::is_same_v<Row, TTranslationRow> ? TPracticePhase::Translation : TPracticePhase::Evaluation;
    // headerData's role for how a column takes its width: an int of TColumnFit.
    static constexpr int FitRole = Qt::UserRole + 1;

    TStepsModel(int columns, const TStepView &view, QObject *parent)
        : QAbstractTableModel(parent), View(view), Columns(columns)
    {
    }

    // Returns false, and keeps the views' selection, when the rows are the ones shown.
    bool SetRows(const std::vector<Row> &rows)
    {
        if (rows == Steps)
            return false;
        beginResetModel();
        Replace(rows); // all shown until a practice hides them again
        endResetModel();
        return true;
    }
    const std::vector<Row> &Rows() const { return Steps; }

    // Only the first count rows are in the table, as a practice reveals them; -1 for all.
    void ShowRows(int count)
    {
        const int all = static_cast<int>(Steps.size());
        const int now = rowCount();
        const int wanted = count < 0 ? all : std::min(count, all);
        if (wanted > now)
            beginInsertRows({}, now, wanted - 1);
        else if (wanted < now)
            beginRemoveRows({}, wanted, now - 1);
        Limit = count;
        if (wanted > now)
            endInsertRows();
        else if (wanted < now)
            endRemoveRows();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        const int all = static_cast<int>(Steps.size());
        return Limit < 0 ? all : std::min(Limit, all);
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : Columns; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const final
    {
        QVariant value = CellData(index, role);
        // A tooltip reads text that looks like markup as markup: names such as <h1>x stay as typed.
        if (role == Qt::ToolTipRole && value.typeId() == QMetaType::QString)
            return Qt::convertFromPlainText(value.toString(), Qt::WhiteSpaceNormal);
        return value;
    }

protected:
    virtual QVariant CellData(const QModelIndex &index, int role) const = 0;
    // For a model that resets with more than the rows.
    void Replace(const std::vector<Row> &rows)
    {
        Steps = rows;
        Limit = -1;
    }
    QString Cell(const QModelIndex &index) const { return Text(View.Cell(Phase, index.row(), index.column())); }
    QString CellTip(const QModelIndex &index) const { return Text(View.CellTip(Phase, index.row(), index.column())); }
    QVariant Heading(int section, int role) const
    {
        if (section < 0 || section >= static_cast<int>(Headings.size()))
            return {};
        const TStepColumn &column = Headings[static_cast<std::size_t>(section)];
        if (role == FitRole)
            return static_cast<int>(column.Fit);
        const std::string &text = role == Qt::DisplayRole ? column.Heading : column.Tip;
        return text.empty() ? QVariant() : QVariant(Text(text));
    }

    // The row an index of this model stands for; null for any other index.
    const Row *At(const QModelIndex &index) const
    {
        return index.isValid() && index.model() == this && index.row() < rowCount()
                   ? &Steps[static_cast<std::size_t>(index.row())]
                   : nullptr;
    }

private:
    static QString Text(const std::string &utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

    const TStepView &View;
    const std::vector<TStepColumn> Headings = TStepView::Columns(Phase);
    const int Columns;
    std::vector<Row> Steps;
    int Limit = -1;
};

// The recorded translation steps as a table: one row per action.
class TTranslationModel : public TStepsModel<TTranslationRow> {
    Q_OBJECT

public:
    enum Column {
        NumberColumn = static_cast<int>(TTranslationColumn::Number),
        TokenColumn = static_cast<int>(TTranslationColumn::Token),
        ActionColumn = static_cast<int>(TTranslationColumn::Action),
        RuleColumn = static_cast<int>(TTranslationColumn::Rule),
        StackColumn = static_cast<int>(TTranslationColumn::Stack),
        PolizColumn = static_cast<int>(TTranslationColumn::Poliz),
        RemarkColumn = static_cast<int>(TTranslationColumn::Remark),
        ColumnCount = static_cast<int>(TranslationHeadings.size())
    };

    explicit TTranslationModel(const TStepView &view, QObject *parent = nullptr) : TStepsModel(ColumnCount, view, parent) {}

    // The rows with the POLIZ their counts refer to.
    bool SetRows(const std::vector<TTranslationRow> &rows, const std::vector<TReportPolizEntry> &poliz);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    QVariant CellData(const QModelIndex &index, int role) const override;

private:
    std::vector<TReportPolizEntry> Poliz;
};

// The recorded evaluation steps: one row per POLIZ entry, the operation's
// result in double beside the single it was rounded to, and the bits of the
// value each row pushes.
class TEvaluationModel : public TStepsModel<TEvaluationRow> {
    Q_OBJECT

public:
    enum Column {
        NumberColumn = static_cast<int>(TEvaluationColumn::Number),
        EntryColumn = static_cast<int>(TEvaluationColumn::Entry),
        ActionColumn = static_cast<int>(TEvaluationColumn::Action),
        StackColumn = static_cast<int>(TEvaluationColumn::Stack),
        ExactColumn = static_cast<int>(TEvaluationColumn::Exact),
        StoredColumn = static_cast<int>(TEvaluationColumn::Stored),
        RoundedColumn = static_cast<int>(TEvaluationColumn::Rounded),
        BitsColumn = static_cast<int>(TEvaluationColumn::Bits),
        RemarkColumn = static_cast<int>(TEvaluationColumn::Remark),
        ColumnCount = static_cast<int>(EvaluationHeadings.size())
    };

    explicit TEvaluationModel(const TStepView &view, QObject *parent = nullptr) : TStepsModel(ColumnCount, view, parent) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    QVariant CellData(const QModelIndex &index, int role) const override;
};
