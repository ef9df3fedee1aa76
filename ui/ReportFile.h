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

// Writes the whole file or leaves the old one as it was: a file beside it,
// synced, then renamed over it. Only where the folder takes no new file but the
// file itself is writable is it written in place, and a failure then loses the
// old bytes. Empty on success, else the system's reason.
QString WriteWholeFile(const QString &fileName, const QByteArray &data);

// Every byte of data to fd, or the errno that stopped it: write may take
// only part of it, or be interrupted.
int WriteAll(int fd, const QByteArray &data);
