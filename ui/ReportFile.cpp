#include "ReportFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

struct TFormatInfo {
    TReportFormat Format;
    const char *Filter;
    const char *Suffix;
};

const TFormatInfo Formats[] = {
    {TReportFormat::Markdown, "Markdown (*.md)", "md"},
    {TReportFormat::Html, "HTML (*.html *.htm)", "html"},
    {TReportFormat::Csv, "CSV (*.csv)", "csv"},
    {TReportFormat::Json, "JSON (*.json)", "json"},
};

} // namespace

QString ReportFilters()
{
    QStringList filters;
    for (const TFormatInfo &f : Formats)
        filters << QString::fromLatin1(f.Filter);
    return filters.join(QStringLiteral(";;"));
}

QString DefaultReportFilter() { return QString::fromLatin1(Formats[0].Filter); }

TReportFile ReportFileFor(const QString &fileName, const QString &selectedFilter)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const TFormatInfo &f : Formats)
        if (suffix == QLatin1String(f.Suffix) || (f.Format == TReportFormat::Html && suffix == QLatin1String("htm")))
            return {fileName, f.Format};
    const TFormatInfo *chosen = &Formats[0];
    for (const TFormatInfo &f : Formats)
        if (selectedFilter == QLatin1String(f.Filter))
            chosen = &f;
    TReportFile file{fileName, chosen->Format};
    if (suffix.isEmpty() && !fileName.endsWith(QLatin1Char('.')))
        file.FileName += QLatin1Char('.') + QLatin1String(chosen->Suffix);
    return file;
}

QString WriteWholeFile(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
