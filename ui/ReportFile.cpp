#include "ReportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/falloc.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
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

// Why a save fails, either the system's errno or a sentence of our own.
struct TFailure {
    int Error = 0;
    QString Text;
    bool Failed() const { return Error != 0 || !Text.isEmpty(); }
    QString Reason() const { return Text.isEmpty() && Error ? qt_error_string(Error) : Text; }
};

// The name the bytes end up under: every symbolic link followed, a dangling
// one to the file it names, which the save then creates.
int FollowLinks(QByteArray &path)
{
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (hops == 40)
            return ELOOP; // as the system itself gives up
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return errno;
        if (n == target.size())
            return ENAMETOOLONG;
        target.truncate(n);
        // A relative target is read from the link's own folder; joined as text,
        // not cleaned, so that ".." after a linked folder means what it does to the system.
        const qsizetype slash = path.lastIndexOf('/');
        path = target.startsWith('/') || slash < 0 ? target : path.left(slash + 1) + target;
    }
}

bool IsTerminalDevice(dev_t device)
{
    const unsigned major = ::major(device), minor = ::minor(device);
    // /dev/ptmx opens a new terminal that nobody reads.
    if (major == 5 && minor == 2)
        return false;
    // The pseudo-terminals' slaves, which have no entry in sysfs.
    if (major >= 136 && major <= 143)
        return true;
    const QString subsystem =
        QFileInfo(QStringLiteral("/sys/dev/char/%1:%2/subsystem").arg(major).arg(minor)).symLinkTarget();
    return subsystem.endsWith(QLatin1String("/tty"));
}

// A terminal is written, slowly if need be but never without end; anything
// else that is not a regular file is refused before it is opened, since opening
// a FIFO waits for a reader and opening some devices acts on them.
TFailure WriteToSpecialFile(const QByteArray &path, const struct stat &st, const QByteArray &data)
{
    if (S_ISDIR(st.st_mode))
        return {EISDIR, {}};
    if (S_ISFIFO(st.st_mode))
        return {0, QStringLiteral("это именованный канал, а не файл; разбор сохраняется в файл")};
    if (S_ISSOCK(st.st_mode))
        return {0, QStringLiteral("это сокет, а не файл; разбор сохраняется в файл")};
    const QString device = QStringLiteral("это устройство, а не файл; разбор сохраняется в файл или на терминал");
    if (!S_ISCHR(st.st_mode) || !IsTerminalDevice(st.st_rdev))
        return {0, device};
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {errno, {}};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != st.st_rdev || !::isatty(fd)) {
        ::close(fd);
        return {0, device};
    }
    TFailure failure;
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0 && !failure.Failed()) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n > 0) {
            p += n;
            left -= n;
        } else if (n < 0 && errno == EAGAIN) {
            // A terminal that takes nothing for half a minute is not being read.
            pollfd out{fd, POLLOUT, 0};
            const int ready = ::poll(&out, 1, 30000);
            if (ready == 0)
                failure.Text = QStringLiteral("терминал не принимает текст");
            else if (ready < 0 && errno != EINTR)
                failure.Error = errno;
        } else if (n < 0 && errno != EINTR) {
            failure.Error = errno;
        } else if (n == 0) {
            failure.Error = EIO;
        }
    }
    const int closed = Close(fd);
    if (!failure.Failed())
        failure.Error = closed;
    return failure;
}

// File systems that write a changed block somewhere new: space reserved
// beforehand does not cover overwriting the old bytes.
bool CopiesOnWrite(unsigned long type)
{
    static const unsigned long types[] = {
        0x9123683EUL, // btrfs
        0xCA451A4EUL, // bcachefs
        0x2FC12FC1UL, // ZFS
        0xF2F52010UL, // F2FS
        0x3434UL,     // NILFS
    };
    for (const unsigned long t : types)
        if (type == t)
            return true;
    return false;
}

const char *const SaveElsewhere = "; сохраните разбор под другим именем или в другую папку";

// Writes over the file itself, which keeps every name it has, its owner and its
// mode; used where the file cannot be replaced by a new one.
//
// All the blocks the new bytes need are reserved first (shared ones made the
// file's own), and the old bytes are not touched unless that succeeds: a disk
// that is full, or a quota that is used up, leaves the old file as it was, and
// once the reservation holds, space cannot run out during the write. What the
// reservation cannot guard against is any other failure part-way through (an
// I/O error, a file system that goes away, the program killed, the power cut):
// then the file holds the start of the new bytes over the rest of the old ones.
// On a network file system the reservation is only as good as the server's.
// Where no reservation can be made, or it would not cover overwriting, the save
// is refused before anything is written.
TFailure WriteInPlace(const QByteArray &path, const QByteArray &data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {errno, {}};
    struct stat st {};
    struct statfs fs {};
    TFailure failure;
    if (::fstat(fd, &st) != 0 || ::fstatfs(fd, &fs) != 0)
        failure.Error = errno;
    else if (!S_ISREG(st.st_mode))
        failure.Text = QStringLiteral("файл подменили во время сохранения");
    else if (CopiesOnWrite(static_cast<unsigned long>(fs.f_type)))
        failure.Text = QStringLiteral("файл нельзя заменить целиком, а его файловая система пишет изменения на новое "
                                      "место, и заранее отвести его нельзя: при нехватке места старый файл был бы "
                                      "испорчен")
                       + QString::fromUtf8(SaveElsewhere);
    else if (!data.isEmpty()) {
        const off_t size = off_t(data.size());
        int reserved = ::fallocate(fd, FALLOC_FL_UNSHARE_RANGE | FALLOC_FL_KEEP_SIZE, 0, size);
        if (reserved != 0 && (errno == EOPNOTSUPP || errno == EINVAL)) // nothing is shared here
            reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
        if (reserved != 0 && errno == EOPNOTSUPP)
            failure.Text = QStringLiteral("файл нельзя заменить целиком, а его файловая система не умеет заранее "
                                          "отводить место: при нехватке места старый файл был бы испорчен")
                           + QString::fromUtf8(SaveElsewhere);
        else if (reserved != 0)
            failure.Error = errno;
        // Whatever part of the reservation was made past the end goes back.
        if (failure.Failed())
            (void)::ftruncate(fd, st.st_size);
    }
    if (!failure.Failed())
        failure.Error = WriteAll(fd, data);
    if (!failure.Failed() && st.st_size > off_t(data.size()) && ::ftruncate(fd, off_t(data.size())) != 0)
        failure.Error = errno;
    if (!failure.Failed() && ::fsync(fd) != 0)
        failure.Error = errno;
    const int closed = Close(fd);
    if (!failure.Failed())
        failure.Error = closed;
    return failure;
}

// The new bytes go to a file beside the old one, which a rename then replaces
// whole. Where the folder takes no new file, or the new one could not keep the
// old one's group, the file is written in place instead.
TFailure Replace(const QByteArray &path, const QByteArray &data, const struct stat *old)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QString dir = slash < 0 ? QStringLiteral(".") : QFile::decodeName(slash == 0 ? "/" : path.left(slash));
    const QString name = QFile::decodeName(path.mid(slash + 1));
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // Shortened so that a long name still leaves room within the system's limit.
        temp = QFile::encodeName(QStringLiteral("%1/.%2.%3.tmp")
                                     .arg(dir, name.left(32))
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // 0666 so that a new file gets what the umask allows, as any other would.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        if (old && (error == EACCES || error == EPERM || error == EROFS))
            return WriteInPlace(path, data);
        return {error, {}};
    }
    struct stat made {};
    if (old && ::fstat(fd, &made) == 0 && made.st_gid != old->st_gid && ::fchown(fd, uid_t(-1), old->st_gid) != 0) {
        ::close(fd);
        ::unlink(temp.constData());
        return WriteInPlace(path, data);
    }
    int error = WriteAll(fd, data);
    if (error == 0 && old && ::fchmod(fd, old->st_mode & 07777) != 0)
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
        return {error, {}};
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

} // namespace

QString WriteWholeFile(const QString &fileName, const QByteArray &data)
{
    QByteArray path = QFile::encodeName(fileName);
    if (const int error = FollowLinks(path))
        return qt_error_string(error);
    struct stat old {};
    if (::stat(path.constData(), &old) != 0)
        return errno == ENOENT ? Replace(path, data, nullptr).Reason() : qt_error_string(errno);
    if (!S_ISREG(old.st_mode))
        return WriteToSpecialFile(path, old, data).Reason();
    // A new file would split the links, or belong to whoever saves.
    if (old.st_nlink > 1 || old.st_uid != ::geteuid())
        return WriteInPlace(path, data).Reason();
    return Replace(path, data, &old).Reason();
}

QString ReplaceQuestion(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const QString name = QFileInfo(fileName).fileName();
    // Root may write anything, but a file without a write bit was meant to stay.
    if (::access(path.constData(), W_OK) != 0 || (st.st_mode & 0222) == 0)
        return QStringLiteral("Файл «%1» только для чтения. Всё равно заменить его?").arg(name);
    return QStringLiteral("Файл «%1» уже есть. Заменить его?").arg(name);
}
