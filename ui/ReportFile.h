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

// Writes the whole file: a file beside it, synced, then renamed over it with
// the old one's mode and group, so that a failure leaves the old one as it was.
// Through a symbolic link the file it names is written (a dangling one's is
// created). A file with other names or of another owner, and one in a folder
// that takes no new file, is written in place so that its names and owner stay:
// its space is reserved before its old bytes are touched, and where it cannot
// be the save is refused. A terminal is written; a FIFO, a socket or another
// device is refused unopened. Empty on success, else the reason.
QString WriteWholeFile(const QString &fileName, const QByteArray &data);

// What to ask before the save replaces fileName, empty when nothing is replaced.
QString ReplaceQuestion(const QString &fileName);

// Every byte of data to fd, or the errno that stopped it: write may take
// only part of it, or be interrupted.
int WriteAll(int fd, const QByteArray &data);
