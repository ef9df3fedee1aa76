#pragma once

// What the save tests share: a mount namespace of their own, small disks
// mounted in it, and the files' bytes and identities read back.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace SaveFileFixture {

// Why the test cannot mount, empty when it can.
extern QString CannotMount;
// Root outside the test's own user namespace, as root in it may not hand files
// to another user nor make devices.
extern bool RealRoot;

// Must run before any thread starts: unshare refuses a process with threads.
void EnterOwnMountNamespace();

inline QByteArray Bytes(qsizetype size, char fill) { return QByteArray(size, fill); }
QByteArray ReadAll(const QString &path);
bool Write(const QString &path, const QByteArray &data);
QStringList Entries(const QString &dir);
qint64 FreeBytes(const QString &dir);

// Mounts made by one test, undone in reverse when it ends.
class TMounts {
public:
    TMounts() = default;
    TMounts(const TMounts &) = delete;
    TMounts &operator=(const TMounts &) = delete;
    ~TMounts();
    // Empty on success, else why not.
    QString Tmpfs(const QString &dir, int kib);
    QString FileSystem(const char *type, const QString &dir, const QByteArray &options);
    QString Bind(const QString &from, const QString &onto);
    static QString ReadOnly(const QString &dir);

private:
    QString Done(const QString &point, int result);
    QList<QByteArray> Points;
};

// Fills the file system under dir until exactly `left` bytes are free.
QString FillLeaving(const QString &dir, qint64 left);

inline const QByteArray OldReport = Bytes(2100, 'o');

struct TFileId {
    dev_t Device = 0;
    ino_t Inode = 0;
    nlink_t Links = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0;
};

TFileId IdOf(const QString &path);

// Runs WriteWholeFile where it may hang: a save that waits on a FIFO is let go
// by a reader that takes all it writes, so that the test fails instead of hanging.
QString WriteUnlessItWaits(const QString &path, const QByteArray &data, bool *waited);

// A folder on a read-only mount whose разбор.md is bound from a writable small
// disk: the file can be written, but nothing can be made beside it.
QString ReadOnlyFolderOverDisk(TMounts &mounts, const QTemporaryDir &dir);

} // namespace SaveFileFixture


// A macro: QSKIP ends only the function it is written in.
#define SKIP_WITHOUT_MOUNTS()                                                                                  \
    do {                                                                                                       \
        if (!CannotMount.isEmpty())                                                                            \
            QSKIP(qPrintable(QStringLiteral("needs tmpfs mounts of its own (root, or a user namespace): ")     \
                             + CannotMount));                                                                  \
    } while (false)
