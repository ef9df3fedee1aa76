/*
 * Answers the views' questions about cells and headings for the translation and evaluation tables.
 * A view's call reaches data in the shared base, which asks CellData here and then turns a text
 * tooltip into markup that shows it as typed. The words come from the step view through Cell,
 * CellTip and Heading, while alignment, colours and fonts are chosen here.
 */
#include "StepsModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontDatabase>

#include <algorithm>

namespace {

const QColor RoundedBackground(255, 236, 179);
const QColor ErrorText(176, 0, 32);

} // namespace

// Hides the base's SetRows, because equal rows may still refer to another POLIZ and then need a
// reset. Poliz is kept for this comparison.
bool TTranslationModel::SetRows(const std::vector<TTranslationRow> &rows, const std::vector<TReportPolizEntry> &poliz)
{
    // Given both ends of each range, std::equal also reports lists of different lengths as
    // unequal.
    const bool samePoliz = std::equal(poliz.begin(), poliz.end(), Poliz.begin(), Poliz.end(),
                                      [](const TReportPolizEntry &a, const TReportPolizEntry &b) {
                                          return a.Text == b.Text && a.Token == b.Token;
                                      });
    if (samePoliz && rows == Rows())
        return false;
    // Both members change inside the reset, so views drop their old indexes first; Replace also
    // lifts any limit set by ShowRows.
    beginResetModel();
    Poliz = poliz;
    Replace(rows);
    endResetModel();
    return true;
}

QVariant TTranslationModel::CellData(const QModelIndex &index, int role) const
{
    // Null for an index of another model or a row beyond the ShowRows limit.
    const TTranslationRow *step = At(index);
    if (!step)
        return {};
    if (role == Qt::DisplayRole)
        return Cell(index);
    if (role == Qt::ToolTipRole)
        return CellTip(index);
    if (role == Qt::TextAlignmentRole && (index.column() == NumberColumn || index.column() == TokenColumn))
        return int(Qt::AlignCenter);
    return {};
}

QVariant TTranslationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != FitRole))
        return {};
    return Heading(section, role);
}

QVariant TEvaluationModel::CellData(const QModelIndex &index, int role) const
{
    const TEvaluationRow *step = At(index);
    if (!step)
        return {};
    const TEvaluationRow &row = *step;
    const int column = index.column();
    const bool valueColumn = column == ExactColumn || column == StoredColumn || column == RoundedColumn;
    if (role == Qt::DisplayRole)
        return Cell(index);
    if (role == Qt::ToolTipRole) {
        const QString tip = CellTip(index);
        // An empty text would be wrapped in markup by data and no longer be empty, so no value is
        // given instead.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role == Qt::BackgroundRole && valueColumn && row.Rounded())
        return QBrush(RoundedBackground);
    if (role == Qt::ForegroundRole && row.IsError)
        return QBrush(ErrorText);
    // Tested before the error font, so the bits keep their fixed pitch, not bold, in an error row.
    if (role == Qt::FontRole && column == BitsColumn)
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (role == Qt::FontRole && row.IsError) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role == Qt::TextAlignmentRole) {
        // RoundedColumn is a value column too; being tested here first, it is centred and not
        // right-aligned.
        if (column == NumberColumn || column == EntryColumn || column == RoundedColumn)
            return int(Qt::AlignCenter);
        if (valueColumn || column == BitsColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TEvaluationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // FitRole must pass as well, since Heading answers it with the way the column takes its width.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != FitRole))
        return {};
    return Heading(section, role);
}
