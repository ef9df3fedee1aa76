#include "ReportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

int WriteAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

namespace {

// Linux closes the descriptor even when close is interrupted, so that is no failure.
int Close(int fd) { return ::close(fd) != 0 && errno != EINTR ? errno : 0; }

// In place: a failure part-way leaves neither the old bytes nor the new ones.
// Used only where no file can be made beside it, or for a device or a pipe.
QString WriteDirectly(const QByteArray &path, const QByteArray &data, bool regular)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    int error = WriteAll(fd, data);
    // Devices and pipes cannot be synced; what they took is all there is to check.
    if (error == 0 && regular && ::fsync(fd) != 0)
        error = errno;
    const int closed = Close(fd);
    if (error == 0)
        error = closed;
    return error ? qt_error_string(error) : QString();
}

} // namespace

QString WriteWholeFile(const QString &fileName, const QByteArray &data)
{
    // Through a link the file it names is replaced and the link stays.
    const QFileInfo info(fileName);
    const QString finalName = info.isSymLink() && info.exists() ? info.canonicalFilePath() : fileName;
    const QByteArray path = QFile::encodeName(finalName);
    struct stat old {};
    const bool exists = ::stat(path.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return qt_error_string(errno);
    if (exists && !S_ISREG(old.st_mode))
        return WriteDirectly(path, data, false);

    // The new bytes go to a file beside the old one, which a rename then replaces whole.
    const QString dir = QFileInfo(finalName).absolutePath();
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // Shortened so that a long name still leaves room within the system's limit.
        temp = QFile::encodeName(QStringLiteral("%1/.%2.%3.tmp")
                                     .arg(dir, QFileInfo(finalName).fileName().left(32))
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // 0666 so that a new file gets what the umask allows, as any other would.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        // A read-only folder may still hold a writable file: written in place then.
        if (exists && (error == EACCES || error == EPERM || error == EROFS))
            return WriteDirectly(path, data, true);
        return qt_error_string(error);
    }
    int error = WriteAll(fd, data);
    if (error == 0 && exists && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    const int closed = Close(fd);
    if (error == 0)
        error = closed;
    if (error == 0 && ::rename(temp.constData(), path.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        return qt_error_string(error);
    }
    // The rename is durable once the folder is synced; the file is in place already,
    // so a file system that cannot sync folders does not make the save a failure.
    const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}
