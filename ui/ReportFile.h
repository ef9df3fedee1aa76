#pragma once

#include "Report.h"

#include <QByteArray>
#include <QString>

// The file dialog's filters for the report formats, and the format a chosen
// file is written in: its extension's when it names one, else the filter's,
// whose extension is then added to a name that has none.
QString ReportFilters();
// The filter the dialog starts with.
QString DefaultReportFilter();
struct TReportFile {
    QString FileName;
    TReportFormat Format = TReportFormat::Markdown;
};
TReportFile ReportFileFor(const QString &fileName, const QString &selectedFilter);

// Writes the whole file or nothing (QSaveFile). Empty on success, else why not.
QString WriteWholeFile(const QString &fileName, const QByteArray &data);
