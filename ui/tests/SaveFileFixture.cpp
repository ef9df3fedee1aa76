/*
 * Gives the save tests small disks they can fill or make read-only, and reads back what a save
 * left. The process first moves into a mount namespace of its own; if it cannot, CannotMount keeps
 * the reason and the tests skip on it. TMounts then mounts and remembers what to undo, and
 * FillLeaving takes up the space. The mounting and filling helpers return an empty string on
 * success, else the reason.
 */
#include "SaveFileFixture.h"

#include "ReportFile.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <future>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace SaveFileFixture {

QString CannotMount;
bool RealRoot = false;

namespace {

bool WriteSmallFile(const char *path, const QByteArray &text)
{
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

void EnterOwnMountNamespace()
{
    // Read before unshare: once the user is mapped to 0 in the new namespace, geteuid() returns 0
    // there too.
    RealRoot = geteuid() == 0;
    if (geteuid() != 0) {
        // Without root, a user namespace may still grant mounting tmpfs.
        const QByteArray uid = QByteArray::number(geteuid()), gid = QByteArray::number(getegid());
        // One call for both, so that the new mount namespace belongs to the new user namespace and
        // the process may mount in it.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            CannotMount = QStringLiteral("not root and no user namespace: ") + qt_error_string(errno);
            return;
        }
        // The kernel takes gid_map from an unprivileged process only after setgroups is denied, so
        // the order matters. For uid 1000 the map is "0 1000 1": one id, 0 inside for 1000
        // outside.
        if (!WriteSmallFile("/proc/self/setgroups", "deny") || !WriteSmallFile("/proc/self/uid_map", "0 " + uid + " 1")
            || !WriteSmallFile("/proc/self/gid_map", "0 " + gid + " 1")) {
            CannotMount = QStringLiteral("the user namespace could not map the user");
            return;
        }
    } else if (unshare(CLONE_NEWNS) != 0) {
        CannotMount = QStringLiteral("no mount namespace: ") + qt_error_string(errno);
        return;
    }
    // Mounts made here stay here and go when the test ends, however it ends.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        CannotMount = QStringLiteral("mounts could not be made private: ") + qt_error_string(errno);
}


QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool Write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // The flush brings out a failed write, as on a full disk, that buffering would hide.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

qint64 FreeBytes(const QString &dir)
{
    struct statvfs fs {};
    if (statvfs(QFile::encodeName(dir).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}


TMounts::~TMounts()
{
    // A later mount may lie inside an earlier one, so the last goes first; MNT_DETACH works even
    // on a busy mount.
    for (auto it = Points.crbegin(); it != Points.crend(); ++it)
        umount2(it->constData(), MNT_DETACH);
}

QString TMounts::Tmpfs(const QString &dir, int kib)
{
    return FileSystem("tmpfs", dir, "size=" + QByteArray::number(kib) + "k,mode=0755");
}

QString TMounts::FileSystem(const char *type, const QString &dir, const QByteArray &options)
{
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot make ") + dir;
    return Done(dir, mount(type, QFile::encodeName(dir).constData(), type, 0, options.constData()));
}

QString TMounts::Bind(const QString &from, const QString &onto)
{
    return Done(onto, mount(QFile::encodeName(from).constData(), QFile::encodeName(onto).constData(), nullptr,
                            MS_BIND, nullptr));
}

QString TMounts::ReadOnly(const QString &dir)
{
    // Makes the file system mounted at dir read-only; a file bound into it from another disk stays
    // writable.
    if (mount(nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return QStringLiteral("remount read-only: ") + qt_error_string(errno);
    return {};
}

QString TMounts::Done(const QString &point, int result)
{
    // Only a mount that worked is remembered, so the destructor does not try to undo a failed one.
    if (result != 0)
        return QStringLiteral("mount on %1: %2").arg(point, qt_error_string(errno));
    Points.append(QFile::encodeName(point));
    return {};
}

QString FillLeaving(const QString &dir, qint64 left)
{
    const int fd = open(QFile::encodeName(dir + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return qt_error_string(errno);
    const QByteArray page(4096, 'f');
    qint64 size = 0;
    for (;;) {
        const ssize_t n = write(fd, page.constData(), size_t(page.size()));
        if (n <= 0)
            break;
        size += n;
    }
    // On a 64 KiB disk with one 4 KiB page taken, the filler grows to 61440 bytes; for a left of
    // 4096 it is cut to 57344. Space comes back in whole pages, so a left of 1000 would free
    // nothing and fail the check below.
    const bool shrunk = ftruncate(fd, size - left) == 0;
    close(fd);
    if (!shrunk)
        return qt_error_string(errno);
    if (FreeBytes(dir) != left)
        return QStringLiteral("%1 bytes free, not %2").arg(FreeBytes(dir)).arg(left);
    return {};
}


TFileId IdOf(const QString &path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_nlink, st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

QString WriteUnlessItWaits(const QString &path, const QByteArray &data, bool *waited)
{
    auto save = std::async(std::launch::async, [&] { return WriteWholeFile(path, data); });
    *waited = save.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
    if (*waited) {
        // Without O_NONBLOCK this open could itself wait for a writer. Once there is a reader, a
        // save stuck opening or writing the FIFO can go on.
        const int reader = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        char drained[4096];
        while (save.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            if (reader >= 0)
                (void)!read(reader, drained, sizeof drained);
        if (reader >= 0)
            close(reader);
    }
    return save.get();
}


QString ReadOnlyFolderOverDisk(TMounts &mounts, const QTemporaryDir &dir)
{
    const QString folder = dir.filePath("folder"), disk = dir.filePath("disk");
    QString reason = mounts.Tmpfs(disk, 64);
    if (reason.isEmpty() && !Write(disk + "/разбор.md", OldReport))
        reason = "cannot write the old report";
    if (reason.isEmpty())
        reason = mounts.Tmpfs(folder, 64);
    if (reason.isEmpty() && !Write(folder + "/разбор.md", {}))
        reason = "cannot make the name to bind onto";
    // Only now, as the name to bind onto could not be made afterwards. The bind changes the mount
    // table, not the folder, so it still works.
    if (reason.isEmpty())
        reason = TMounts::ReadOnly(folder);
    if (reason.isEmpty())
        reason = mounts.Bind(disk + "/разбор.md", folder + "/разбор.md");
    return reason;
}

} // namespace SaveFileFixture
