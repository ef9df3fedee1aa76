// Saving a report where the disk is full or the folder is read-only: the old
// file keeps its bytes unless it can only be written in place, and every
// failure comes back with the system's reason. The full disks are small tmpfs
// mounts in a mount namespace of the test's own; without the right to mount
// those cases are skipped, and /dev/full stands in for a disk that fills up.
#include "FormFixture.h"
#include "ReportFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace FormFixture;

namespace {

// Why the test cannot mount, empty when it can.
QString CannotMount;

bool WriteSmallFile(const char *path, const QByteArray &text)
{
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Must run before any thread starts: unshare refuses a process with threads.
void EnterOwnMountNamespace()
{
    if (geteuid() != 0) {
        // Without root, a user namespace may still grant mounting tmpfs.
        const QByteArray uid = QByteArray::number(geteuid()), gid = QByteArray::number(getegid());
        // The ids are read before this call because inside a new user namespace they show as the
        // overflow id until the maps are written.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            CannotMount = QStringLiteral("not root and no user namespace: ") + qt_error_string(errno);
            return;
        }
        // The order matters: an unprivileged process may write gid_map only after setgroups is
        // denied. Each map line reads inside id, outside id, count, so for user 1000 the text "0
        // 1000 1" makes that user root inside the namespace, and geteuid() returns 0 from then on.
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

QByteArray Bytes(qsizetype size, char fill) { return QByteArray(size, fill); }

// The marker text keeps a file that cannot be opened apart from an empty one when a comparison
// fails.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Prepares files without the code under test. The flush belongs to the result: QFile buffers small
// data, so a failed write could otherwise go unnoticed here.
bool Write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

// Hidden and system entries are included so that a leftover temporary file shows up even under a
// dot name.
QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Counts the blocks open to ordinary users, widened to 64 bits before the product. The -1 of a
// failure can never equal a wanted number of free bytes.
qint64 FreeBytes(const QString &dir)
{
    struct statvfs fs {};
    if (statvfs(QFile::encodeName(dir).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

// Mounts made by one test, undone in reverse when it ends.
class TMounts {
public:
    TMounts() = default;
    TMounts(const TMounts &) = delete;
    TMounts &operator=(const TMounts &) = delete;
    // Later mounts can lie on top of earlier ones, hence the reverse order; MNT_DETACH takes a
    // mount away even while it is in use. Declare a TMounts after its QTemporaryDir: locals are
    // destroyed in reverse, so the mounts are gone before the directory is deleted.
    ~TMounts()
    {
        for (auto it = Points.crbegin(); it != Points.crend(); ++it)
            umount2(it->constData(), MNT_DETACH);
    }
    // Empty on success, else why not.
    QString Tmpfs(const QString &dir, int kib)
    {
        if (!QDir().mkpath(dir))
            return QStringLiteral("cannot make ") + dir;
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        return Done(dir, mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()));
    }
    // The target must exist already and be of the same kind, a file for a file, because a bind
    // mount covers it and does not create it.
    QString Bind(const QString &from, const QString &onto)
    {
        return Done(onto, mount(QFile::encodeName(from).constData(), QFile::encodeName(onto).constData(), nullptr,
                                MS_BIND, nullptr));
    }
    // Changes a mount that Tmpfs has already recorded, so nothing is added to Points.
    static QString ReadOnly(const QString &dir)
    {
        if (mount(nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return QStringLiteral("remount read-only: ") + qt_error_string(errno);
        return {};
    }

private:
    // Reads errno, so it must get the result straight from mount with no other system call
    // between. Only a mount that succeeded is recorded for the destructor.
    QString Done(const QString &point, int result)
    {
        if (result != 0)
            return QStringLiteral("mount on %1: %2").arg(point, qt_error_string(errno));
        Points.append(QFile::encodeName(point));
        return {};
    }
    QList<QByteArray> Points;
};

// Fills the file system under dir until exactly `left` bytes are free.
QString FillLeaving(const QString &dir, qint64 left)
{
    const int fd = open(QFile::encodeName(dir + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return qt_error_string(errno);
    const QByteArray page(4096, 'f');
    qint64 size = 0;
    // Writes until the disk refuses, then gives back the wanted room. With 4 KiB pages, a 64 KiB
    // tmpfs has 16; OldReport takes one and the filler the other 15, 61440 bytes. For left = 4096
    // the file is cut to 57344, which frees one page.
    for (;;) {
        const ssize_t n = write(fd, page.constData(), size_t(page.size()));
        if (n <= 0)
            break;
        size += n;
    }
    const bool shrunk = ftruncate(fd, size - left) == 0;
    close(fd);
    if (!shrunk)
        return qt_error_string(errno);
    // tmpfs frees whole pages, so a left that is no multiple of the page size is caught here.
    if (FreeBytes(dir) != left)
        return QStringLiteral("%1 bytes free, not %2").arg(FreeBytes(dir)).arg(left);
    return {};
}

// Fits in one 4 KiB page, while the new reports of 10000 bytes need three. The different fill
// letters tell old content from new, and a mixture from both.
const QByteArray OldReport = Bytes(2100, 'o');

// A macro: QSKIP ends only the function it is written in.
#define SKIP_WITHOUT_MOUNTS()                                                                                  \
    do {                                                                                                       \
        if (!CannotMount.isEmpty())                                                                            \
            QSKIP(qPrintable(QStringLiteral("needs tmpfs mounts of its own (root, or a user namespace): ")     \
                             + CannotMount));                                                                  \
    } while (false)

} // namespace

// Most cases call WriteWholeFile directly, where an empty string means success and anything else
// is the system's reason. They then look at the bytes on disk and often at the folder's entries,
// since a save must neither damage the old file on a full disk nor leave a helper file behind. The
// form serves the last case, which saves through the window.
class SaveFileTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

private slots:
    void init()
    {
        PinCLocale();
        form = OpenForm();
    }
    void cleanup() { form.reset(); }

    void replacesTheFileWholeAndKeepsItsPermissions()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("разбор.md");
        QVERIFY(Write(path, OldReport));
        // With the common umask 022 a new file would get 0644, so 0640 shows that the old file's
        // permissions were carried over.
        QCOMPARE(chmod(QFile::encodeName(path).constData(), 0640), 0);
        const QByteArray report = Bytes(10000, 'n');
        QCOMPARE(WriteWholeFile(path, report), QString());
        QCOMPARE(ReadAll(path), report);
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(Entries(dir.path()), QStringList{"разбор.md"});
    }

    void newFileFollowsTheUmask()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const mode_t previous = umask(027);
        const QString reason = WriteWholeFile(dir.filePath("new.md"), "report");
        // The umask belongs to the whole process, so it is put back before a check can return
        // early. A new file gets 0666 without the bits of 027, which is 0640.
        umask(previous);
        QCOMPARE(reason, QString());
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(dir.filePath("new.md")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
    }

    // The file beside it must fit the system's limit on a name too.
    void nameAtTheSystemsLimitIsSaved()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // NAME_MAX counts bytes: 252 ASCII letters and .md fill it exactly, so a helper name made
        // by adding a suffix would be refused.
        const QString path = dir.filePath(QString(NAME_MAX - 3, QLatin1Char('r')) + ".md");
        QVERIFY(Write(path, OldReport));
        QCOMPARE(WriteWholeFile(path, "new"), QString());
        QCOMPARE(ReadAll(path), QByteArray("new"));
    }

    void savingThroughALinkReplacesItsTarget()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(Write(dir.filePath("real.md"), OldReport));
        QVERIFY(QFile::link(dir.filePath("real.md"), dir.filePath("link.md")));
        QCOMPARE(WriteWholeFile(dir.filePath("link.md"), "new"), QString());
        QCOMPARE(ReadAll(dir.filePath("real.md")), QByteArray("new"));
        // Renaming a new file onto the link itself would have turned it into a regular file and
        // left real.md old.
        QVERIFY(QFileInfo(dir.filePath("link.md")).isSymLink());
    }

    // Needs no root: written in place, the device fails as a full disk does.
    void deviceThatIsFullGivesTheReason_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("less than Qt's buffer") << 100;
        QTest::newRow("more than Qt's buffer") << 100000;
    }
    void deviceThatIsFullGivesTheReason()
    {
        QFETCH(int, size);
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full here");
        // Who may write /dev could replace the device with a file; such a saver
        // gets a copy of the device instead, never the real one.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString device = QStringLiteral("/dev/full");
        TMounts mounts;
        // With mounts, an empty file is made as the mount point and the device is bound over it.
        // Root without mounts makes a device node of its own. An ordinary user writes to /dev/full
        // itself.
        if (CannotMount.isEmpty()) {
            device = dir.filePath("full");
            QVERIFY(Write(device, {}));
            QCOMPARE(mounts.Bind("/dev/full", device), QString());
        } else if (geteuid() == 0) {
            device = dir.filePath("full");
            if (mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
                QSKIP(qPrintable("no device of its own: " + qt_error_string(errno)));
        }
        QCOMPARE(WriteWholeFile(device, Bytes(size, 'n')), qt_error_string(ENOSPC));
        // The path must still lead to a device: a save that replaced it by rename would leave a
        // regular file.
        QVERIFY(QFileInfo(device).exists() && !QFileInfo(device).isFile());
    }

    void fullDiskKeepsTheOldFile_data()
    {
        // With nothing free the new data fails at once; with 4 KiB free the first of its three
        // pages fits and the failure comes midway.
        QTest::addColumn<qint64>("left");
        QTest::newRow("nothing free") << qint64(0);
        QTest::newRow("4 KiB free") << qint64(4096);
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(qint64, left);
        SKIP_WITHOUT_MOUNTS();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TMounts mounts;
        const QString disk = dir.filePath("disk"), path = disk + "/разбор.md";
        QCOMPARE(mounts.Tmpfs(disk, 64), QString());
        QVERIFY(Write(path, OldReport));
        QCOMPARE(FillLeaving(disk, left), QString());
        const QStringList before = Entries(disk);

        QCOMPARE(WriteWholeFile(path, Bytes(10000, 'n')), qt_error_string(ENOSPC));
        QCOMPARE(ReadAll(path), OldReport);
        QCOMPARE(Entries(disk), before); // no temporary file left
        // Equal free space also rules out a partial copy that still takes up room.
        QCOMPARE(FreeBytes(disk), left);
    }

    void readOnlyFolderWritableFileIsOverwritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("folder"), path = folder + "/разбор.md";
        QString real = path;
        TMounts mounts;
        if (CannotMount.isEmpty()) {
            // The file lives on a writable mount bound into a read-only folder.
            real = dir.filePath("rw/разбор.md");
            QCOMPARE(mounts.Tmpfs(dir.filePath("rw"), 64), QString());
            QVERIFY(Write(real, OldReport));
            QCOMPARE(mounts.Tmpfs(folder, 64), QString());
            // The order is fixed: the empty file that serves as mount point must be created while
            // the folder is still writable, then the folder is made read-only, and last the real
            // file is bound over it. Its own mount stays writable.
            QVERIFY(Write(path, {}));
            QCOMPARE(mounts.ReadOnly(folder), QString());
            QCOMPARE(mounts.Bind(real, path), QString());
        } else if (geteuid() != 0) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(Write(path, OldReport));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            SKIP_WITHOUT_MOUNTS(); // root ignores permissions, so only a mount makes the folder read-only
        }
        const QByteArray report = Bytes(10000, 'n');
        const QString reason = WriteWholeFile(path, report);
        // Done before the checks, which may return early: without write permission on the folder,
        // QTemporaryDir could not delete the file in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(reason, QString());
        QCOMPARE(ReadAll(real), report);
        QCOMPARE(Entries(folder), QStringList{"разбор.md"});
    }

    void readOnlyFileInReadOnlyFolderFails()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("folder"), path = folder + "/разбор.md";
        TMounts mounts;
        // A read-only mount refuses with EROFS, while missing permission bits, used when an
        // ordinary user cannot mount, give EACCES.
        int expected = EROFS;
        if (CannotMount.isEmpty()) {
            QCOMPARE(mounts.Tmpfs(folder, 64), QString());
            QVERIFY(Write(path, OldReport));
            QCOMPARE(mounts.ReadOnly(folder), QString());
        } else if (geteuid() != 0) {
            expected = EACCES;
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(Write(path, OldReport));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            SKIP_WITHOUT_MOUNTS();
        }
        const QString reason = WriteWholeFile(path, Bytes(10000, 'n'));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(reason, qt_error_string(expected));
        QCOMPARE(ReadAll(path), OldReport);
    }

    // Through the real window: the reason reaches the user, the old file stays.
    void stepWindowOnAFullDiskShowsTheReason()
    {
        SKIP_WITHOUT_MOUNTS();
        Build(form.get(), "a+b*2");
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        TStepsWindow *steps = form->StepsWindow;
        QVERIFY(steps);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TMounts mounts;
        const QString disk = dir.filePath("disk"), path = disk + "/разбор.md";
        QCOMPARE(mounts.Tmpfs(disk, 64), QString());
        QVERIFY(Write(path, OldReport));
        QCOMPARE(FillLeaving(disk, 0), QString());

        // Starts as true so that the false checked below can come only from SaveTo. CloseBoxes is
        // needed because a modal box would otherwise wait for a click that never comes.
        bool saved = true;
        const auto boxes = CloseBoxes([&] { saved = steps->SaveTo(path, TReportFormat::Markdown); });
        QVERIFY(!saved);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("Не удалось сохранить «%1»: %2").arg(path, qt_error_string(ENOSPC)));
        QCOMPARE(ReadAll(path), OldReport);
    }
};

// Written out instead of QTEST_MAIN because the namespace must be entered before QApplication,
// which may start threads.
int main(int argc, char **argv)
{
    EnterOwnMountNamespace();
    QApplication app(argc, argv);
    SaveFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SaveFileTest.moc"
