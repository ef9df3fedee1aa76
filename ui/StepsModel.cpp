#include "StepsModel.h"

#include "SysUtils.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {

QString Text(const std::string &utf8) { return QString::fromStdString(utf8); }

QString Number(double value) { return Text(FloatToStr(value)); }

QString Joined(const std::vector<std::string> &items)
{
    QStringList list;
    for (const std::string &item : items)
        list << Text(item);
    return list.join(QLatin1Char(' '));
}

// Each value in its own brackets: with a decimal comma, blanks alone would read badly.
QString Joined(const std::vector<float> &values)
{
    QString text;
    for (const float value : values)
        text += QLatin1Char('[') + Number(value) + QLatin1Char(']');
    return text;
}

const QColor RoundedBackground(255, 236, 179);
const QColor ErrorText(176, 0, 32);

} // namespace

QVariant TTranslationModel::CellData(const QModelIndex &index, int role) const
{
    const TTranslationRow *step = At(index);
    if (!step)
        return {};
    const TTranslationRow &row = *step;
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case NumberColumn: return row.Number;
        case TokenColumn: return row.Token < 0 && role == Qt::ToolTipRole ? QStringLiteral("конец выражения") : Text(row.TokenText);
        case ActionColumn: return Text(row.Action);
        case RuleColumn: return Text(row.Rule);
        case StackColumn:
            return row.Stack.empty() && role == Qt::ToolTipRole ? QStringLiteral("стек пуст") : Joined(row.Stack);
        case PolizColumn: return Joined(row.Poliz);
        }
    }
    if (role == Qt::TextAlignmentRole && (index.column() == NumberColumn || index.column() == TokenColumn))
        return int(Qt::AlignCenter);
    return {};
}

QVariant TTranslationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NumberColumn: return QStringLiteral("№");
        case TokenColumn: return QStringLiteral("Лексема");
        case ActionColumn: return QStringLiteral("Действие");
        case RuleColumn: return QStringLiteral("Правило");
        case StackColumn: return QStringLiteral("Стек операций");
        case PolizColumn: return QStringLiteral("Полиз");
        }
    }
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
    const bool valueColumn = column == ExactColumn || column == StoredColumn;
    float pushed = 0;
    const bool hasPushed = PushedValue(row, pushed);

    if (role == Qt::DisplayRole) {
        switch (column) {
        case NumberColumn: return row.Number;
        case EntryColumn: return Text(row.EntryText);
        case ActionColumn: return Text(row.Action);
        case StackColumn: return Joined(row.Stack);
        case ExactColumn: return row.IsOperation ? Number(row.Exact) : QString();
        case StoredColumn: return row.IsOperation ? Number(row.Stored) : QString();
        case BitsColumn: return hasPushed ? Text(FloatBits(pushed)) : QString();
        }
        return {};
    }
    if (role == Qt::ToolTipRole) {
        if (row.IsError)
            return Text(row.Action);
        if (valueColumn && row.Rounded())
            return QStringLiteral("Округлено до одинарной точности: %1 → %2").arg(Number(row.Exact), Number(row.Stored));
        if (valueColumn && row.IsOperation)
            return QStringLiteral("Одинарная точность хранит результат без потерь");
        if (column == StackColumn)
            return row.Stack.empty() ? QStringLiteral("стек пуст") : Joined(row.Stack);
        if (hasPushed && (column == BitsColumn || column == ActionColumn))
            return QStringLiteral("%1 в одинарной точности: %2").arg(Number(pushed), Text(FloatBits(pushed)));
        return {};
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
        if (column == NumberColumn || column == EntryColumn)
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
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NumberColumn: return QStringLiteral("№");
        case EntryColumn: return QStringLiteral("Запись");
        case ActionColumn: return QStringLiteral("Действие");
        case StackColumn: return QStringLiteral("Стек значений");
        case ExactColumn: return QStringLiteral("Точно (double)");
        case StoredColumn: return QStringLiteral("Сохранено (float)");
        case BitsColumn: return QStringLiteral("Биты (hex)");
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case StackColumn: return QStringLiteral("Стек значений после шага, от дна к вершине");
        case ExactColumn: return QStringLiteral("Результат операции в двойной точности из двух операндов одинарной точности");
        case StoredColumn: return QStringLiteral("Значение после округления до одинарной точности; цветом отмечено, где "
                                     "оно отличается от точного");
        case BitsColumn: return QStringLiteral("32 бита сохранённого значения одинарной точности, шестнадцатерично");
        }
    }
    return {};
}
