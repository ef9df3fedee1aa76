#include "StepsModel.h"

#include "SysUtils.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontDatabase>

#include <algorithm>

namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString Number(double value) { return Text(FloatToStr(value)); }

QString Heading(std::string_view heading)
{
    return QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size()));
}

QString Cell(const TTranslationRow &row, int column, const std::vector<TReportPolizEntry> &poliz,
             const std::vector<std::string> &stack)
{
    std::string text;
    AppendCell(text, row, static_cast<TTranslationColumn>(column), poliz, stack);
    return Text(text);
}

QString Cell(const TEvaluationRow &row, int column, const std::vector<float> &stack)
{
    std::string text;
    AppendCell(text, row, static_cast<TEvaluationColumn>(column), TValueJoin::Brackets, stack,
               [](double value) { return FloatToStr(value); });
    return Text(text);
}

const QColor RoundedBackground(255, 236, 179);
const QColor ErrorText(176, 0, 32);

} // namespace

bool TTranslationModel::SetRows(const std::vector<TTranslationRow> &rows, const std::vector<TReportPolizEntry> &poliz)
{
    const bool samePoliz = std::equal(poliz.begin(), poliz.end(), Poliz.begin(), Poliz.end(),
                                      [](const TReportPolizEntry &a, const TReportPolizEntry &b) {
                                          return a.Text == b.Text && a.Token == b.Token;
                                      });
    if (samePoliz && rows == Rows())
        return false;
    beginResetModel();
    Poliz = poliz;
    Replace(rows);
    endResetModel();
    return true;
}

QVariant TTranslationModel::CellData(const QModelIndex &index, int role) const
{
    const TTranslationRow *step = At(index);
    if (!step)
        return {};
    const TTranslationRow &row = *step;
    if (role == Qt::ToolTipRole && index.column() == TokenColumn && row.Token < 0)
        return QStringLiteral("конец выражения");
    const TStack &stack = StackAfter(index);
    if (role == Qt::ToolTipRole && index.column() == StackColumn && stack.empty())
        return QStringLiteral("стек пуст");
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return Cell(row, index.column(), Poliz, stack);
    if (role == Qt::TextAlignmentRole && (index.column() == NumberColumn || index.column() == TokenColumn))
        return int(Qt::AlignCenter);
    return {};
}

QVariant TTranslationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return Heading(TranslationHeadings[static_cast<std::size_t>(section)]);
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case RuleColumn: return QStringLiteral("Что решило шаг: приоритеты сравниваются с операцией на вершине стека");
        case StackColumn: return QStringLiteral("Стек операций после шага, от дна к вершине");
        case PolizColumn: return QStringLiteral("Полиз после шага");
        }
    }
    return {};
}

QVariant TEvaluationModel::CellData(const QModelIndex &index, int role) const
{
    const TEvaluationRow *step = At(index);
    if (!step)
        return {};
    const TEvaluationRow &row = *step;
    const int column = index.column();
    const bool valueColumn = column == ExactColumn || column == StoredColumn || column == RoundedColumn;
    const std::optional<float> pushed = row.Pushed();
    const TStack &stack = StackAfter(index);

    if (role == Qt::DisplayRole)
        return column >= 0 && column < ColumnCount ? Cell(row, column, stack) : QVariant();
    if (role == Qt::ToolTipRole) {
        if (row.IsError)
            return Text(row.Error);
        if (valueColumn && row.Rounded())
            return QStringLiteral("Округлено до одинарной точности: %1 → %2").arg(Number(row.Exact), Number(row.Stored));
        if (valueColumn && row.IsOperation)
            return QStringLiteral("Одинарная точность хранит результат без потерь");
        if (column == StackColumn)
            return stack.empty() ? QStringLiteral("стек пуст") : Cell(row, column, stack);
        if (pushed && column == BitsColumn)
            return QStringLiteral("%1 в одинарной точности: %2").arg(Number(*pushed), Text(FloatBits(*pushed)));
        // A cell too narrow for a long name is elided: the tooltip holds it whole.
        const QString whole = column >= 0 && column < ColumnCount ? Cell(row, column, stack) : QString();
        if (pushed && column == ActionColumn)
            return whole + QStringLiteral("\n%1 в одинарной точности: %2").arg(Number(*pushed), Text(FloatBits(*pushed)));
        return whole.isEmpty() ? QVariant() : QVariant(whole);
    }
    if (role == Qt::BackgroundRole && valueColumn && row.Rounded())
        return QBrush(RoundedBackground);
    if (role == Qt::ForegroundRole && row.IsError)
        return QBrush(ErrorText);
    if (role == Qt::FontRole && column == BitsColumn)
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (role == Qt::FontRole && row.IsError) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role == Qt::TextAlignmentRole) {
        if (column == NumberColumn || column == EntryColumn || column == RoundedColumn)
            return int(Qt::AlignCenter);
        if (valueColumn || column == BitsColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TEvaluationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return Heading(EvaluationHeadings[static_cast<std::size_t>(section)]);
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case StackColumn: return QStringLiteral("Стек значений после шага, от дна к вершине");
        case ExactColumn: return QStringLiteral("Результат операции в двойной точности из двух операндов одинарной точности");
        case StoredColumn: return QStringLiteral("Значение после округления до одинарной точности; цветом отмечено, где "
                                     "оно отличается от точного");
        case RoundedColumn: return QStringLiteral("«да», где сохранённое значение отличается от точного");
        case BitsColumn: return QStringLiteral("32 бита значения, положенного в стек, в одинарной точности, "
                                               "шестнадцатерично");
        }
    }
    return {};
}
