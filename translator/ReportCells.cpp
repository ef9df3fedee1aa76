#include "ReportCells.h"

namespace report {

void AppendJoined(std::string &out, const std::vector<std::string> &items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ' ';
        out += items[i];
    }
}

void AppendJoined(std::string &out, const std::vector<float> &values, TNumberTexts &numbers)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ' ';
        out += numbers(values[i]);
    }
}

std::string FramedTokens(const TReportEntry &e)
{
    std::string out;
    for (const TReportToken &t : e.Tokens) {
        out += " |";
        out += t.Text;
        out += "| ";
    }
    return out;
}

std::string_view StatusLabel(const TReportEntry &e)
{
    switch (e.Status) {
    case TReportStatus::Built: return "Значение";
    case TReportStatus::Value: return "Значение";
    case TReportStatus::Refused: return "Построение отклонено";
    case TReportStatus::Failed: return "Ошибка вычисления";
    }
    return {};
}

std::string StatusText(const TReportEntry &e, TNumberTexts &numbers)
{
    std::string out;
    switch (e.Status) {
    case TReportStatus::Built: out = "не вычислено"; break;
    case TReportStatus::Value: out = numbers(e.Value); break;
    case TReportStatus::Refused: out = e.Error; break;
    case TReportStatus::Failed:
        out = e.Error;
        if (e.ErrorEntry >= 0 && e.ErrorEntry < static_cast<int>(e.Poliz.size())) {
            out += " (элемент Полиза ";
            AppendInt(out, e.ErrorEntry + 1);
            out += ": ";
            out += e.Poliz[e.ErrorEntry].Text;
            out += ')';
        }
        break;
    }
    return out;
}

std::vector<TSummaryLine> Summary(const TReportEntry &e, TNumberTexts &numbers)
{
    std::vector<TSummaryLine> lines;
    lines.reserve(4);
    lines.push_back({"Выражение", e.Expression});
    lines.push_back({"Массив", FramedTokens(e)});
    lines.push_back({"Полиз", PolizText(e)});
    lines.push_back({StatusLabel(e), StatusText(e, numbers)});
    return lines;
}

TTable OperationTable(const TReportEntry &e)
{
    TTable t("Таблица операций", {"Операция", "Приоритет"}, e.Operations.size());
    for (const auto &[name, priority] : e.Operations) {
        t.Cells.Add(name);
        t.Cells.AddInt(priority);
    }
    return t;
}

TTable OperandTable(const TReportEntry &e, TNumberTexts &numbers)
{
    TTable t("Таблица операндов", {"Операнд", "Значение"}, e.Operands.size());
    for (const auto &[name, value] : e.Operands) {
        t.Cells.Add(name);
        t.Cells.Add(numbers(value));
    }
    return t;
}

TTable TranslationTable(const TReportEntry &e, std::string_view numberHeading)
{
    TTable t("Трансляция", {numberHeading, "Лексема", "Действие", "Правило", "Стек операций", "Полиз"},
             e.Translation.size());
    t.RowClass.reserve(e.Translation.size());
    TCells &cells = t.Cells;
    for (const TTranslationRow &r : e.Translation) {
        cells.AddInt(r.Number);
        cells.Add(r.TokenText);
        cells.Add(r.Action);
        cells.Add(r.Rule);
        AppendJoined(cells.Text, r.Stack);
        cells.End();
        AppendJoined(cells.Text, r.Poliz);
        cells.End();
        t.RowClass.push_back("");
    }
    return t;
}

TTable EvaluationTable(const TReportEntry &e, TNumberTexts &numbers, std::string_view numberHeading)
{
    TTable t("Вычисление",
             {numberHeading, "Элемент", "Действие", "Стек значений", "Точно (double)", "Сохранено (float)",
              "Округлено", "Биты"},
             e.Evaluation.size());
    t.RowClass.reserve(e.Evaluation.size());
    TCells &cells = t.Cells;
    for (const TEvaluationRow &r : e.Evaluation) {
        cells.AddInt(r.Number);
        cells.Add(r.EntryText);
        cells.Add(r.Action);
        AppendJoined(cells.Text, r.Stack, numbers);
        cells.End();
        if (r.IsOperation) {
            cells.Add(numbers(r.Exact));
            cells.Add(numbers(r.Stored));
            cells.Add(r.Rounded() ? "да" : "");
            cells.Add(FloatBits(r.Stored));
        } else {
            for (int c = 0; c < 4; ++c)
                cells.End();
        }
        t.RowClass.push_back(r.IsError ? "error" : r.Rounded() ? "rounded" : "");
    }
    return t;
}

std::array<TTable, 4> Tables(const TReportEntry &e, TNumberTexts &numbers, std::string_view translationNumber,
                             std::string_view evaluationNumber)
{
    return {OperationTable(e), OperandTable(e, numbers), TranslationTable(e, translationNumber),
            EvaluationTable(e, numbers, evaluationNumber)};
}

} // namespace report
