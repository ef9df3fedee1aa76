// Saving a report: the dialog asks before anything is replaced, and whatever is
// in the way (a full disk, a read-only folder, a link, another owner, a FIFO)
// leaves the old file's bytes, names and owner, or the save says why not. The
// full disks are small tmpfs mounts in a mount namespace of the test's own;
// without the right to mount those cases are skipped.
#include "FormFixture.h"
#include "ReportFile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <future>
#include <thread>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace FormFixture;

namespace {

// Why the test cannot mount, empty when it can.
QString CannotMount;
// Root outside the test's own user namespace, as root in it may not hand files
// to another user nor make devices.
bool RealRoot = false;

bool WriteSmallFile(const char *path, const QByteArray &text)
{
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Must run before any thread starts: unshare refuses a process with threads.
void EnterOwnMountNamespace()
{
    RealRoot = geteuid() == 0;
    if (geteuid() != 0) {
        // Without root, a user namespace may still grant mounting tmpfs.
        const QByteArray uid = QByteArray::number(geteuid()), gid = QByteArray::number(getegid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            CannotMount = QStringLiteral("not root and no user namespace: ") + qt_error_string(errno);
            return;
        }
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

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool Write(const QString &path, const QByteArray &data)
{
    QFile file(path);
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

// Mounts made by one test, undone in reverse when it ends.
class TMounts {
public:
    TMounts() = default;
    TMounts(const TMounts &) = delete;
    TMounts &operator=(const TMounts &) = delete;
    ~TMounts()
    {
        for (auto it = Points.crbegin(); it != Points.crend(); ++it)
            umount2(it->constData(), MNT_DETACH);
    }
    // Empty on success, else why not.
    QString Tmpfs(const QString &dir, int kib)
    {
        return FileSystem("tmpfs", dir, "size=" + QByteArray::number(kib) + "k,mode=0755");
    }
    QString FileSystem(const char *type, const QString &dir, const QByteArray &options)
    {
        if (!QDir().mkpath(dir))
            return QStringLiteral("cannot make ") + dir;
        return Done(dir, mount(type, QFile::encodeName(dir).constData(), type, 0, options.constData()));
    }
    QString Bind(const QString &from, const QString &onto)
    {
        return Done(onto, mount(QFile::encodeName(from).constData(), QFile::encodeName(onto).constData(), nullptr,
                                MS_BIND, nullptr));
    }
    static QString ReadOnly(const QString &dir)
    {
        if (mount(nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return QStringLiteral("remount read-only: ") + qt_error_string(errno);
        return {};
    }

private:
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
    if (FreeBytes(dir) != left)
        return QStringLiteral("%1 bytes free, not %2").arg(FreeBytes(dir)).arg(left);
    return {};
}

const QByteArray OldReport = Bytes(2100, 'o');

struct TFileId {
    dev_t Device = 0;
    ino_t Inode = 0;
    nlink_t Links = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0;
};

TFileId IdOf(const QString &path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_nlink, st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

// Runs WriteWholeFile where it may hang: a save that waits on a FIFO is let go
// by a reader that takes all it writes, so that the test fails instead of hanging.
QString WriteUnlessItWaits(const QString &path, const QByteArray &data, bool *waited)
{
    auto save = std::async(std::launch::async, [&] { return WriteWholeFile(path, data); });
    *waited = save.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
    if (*waited) {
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

// A folder on a read-only mount whose разбор.md is bound from a writable small
// disk: the file can be written, but nothing can be made beside it.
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
    if (reason.isEmpty())
        reason = TMounts::ReadOnly(folder);
    if (reason.isEmpty())
        reason = mounts.Bind(disk + "/разбор.md", folder + "/разбор.md");
    return reason;
}

using TAnswer = std::function<void(QWidget *)>;

// Runs action and hands each modal window that opens meanwhile to the next
// answer, in turn; one left without an answer is closed with Escape and counted.
int AnswerModals(const std::function<void()> &action, QList<TAnswer> answers)
{
    int unanswered = 0;
    QPointer<QWidget> handled;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || (modal == handled && modal->isVisible()))
            return;
        handled = modal;
        TAnswer answer = [&unanswered](QWidget *w) {
            ++unanswered;
            QTest::keyClick(w, Qt::Key_Escape);
        };
        if (!answers.isEmpty())
            answer = answers.takeFirst();
        // Given from a turn of its own: a timer is not run again while its slot
        // is running, and an answer may open the next window.
        QTimer::singleShot(0, modal, [modal, answer] { answer(modal); });
    });
    timer.start();
    action();
    timer.stop();
    return unanswered + int(answers.size());
}

QLineEdit *FileNameBox(QWidget *dialog) { return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

// Types the name into the save dialog and presses Enter, as a user does.
TAnswer TypeName(const QString &name, QString *shownFirst = nullptr)
{
    return [=](QWidget *dialog) {
        QLineEdit *edit = FileNameBox(dialog);
        if (!edit) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            QFAIL("the dialog has no name box");
        }
        if (shownFirst)
            *shownFirst = edit->text();
        Type(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter may first close the completer's list; a second one saves.
        if (dialog->isVisible())
            QTest::keyClick(edit, Qt::Key_Return);
    };
}

TAnswer Escape(QString *shown = nullptr)
{
    return [=](QWidget *dialog) {
        if (shown && FileNameBox(dialog))
            *shown = FileNameBox(dialog)->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    };
}

// Answers a message box with one of its buttons, keeping what it said.
TAnswer Press(QMessageBox::StandardButton button, QList<Box> *seen)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box)
            seen->append({box->icon(), box->text(), Qt::AutoText});
        QAbstractButton *b = box ? box->button(button) : nullptr;
        if (!b) {
            QTest::keyClick(modal, Qt::Key_Escape);
            QFAIL(qPrintable(QStringLiteral("no such button on this %1").arg(modal->metaObject()->className())));
        }
        QTest::mouseClick(b, Qt::LeftButton);
    };
}

// A macro: QSKIP ends only the function it is written in.
#define SKIP_WITHOUT_MOUNTS()                                                                                  \
    do {                                                                                                       \
        if (!CannotMount.isEmpty())                                                                            \
            QSKIP(qPrintable(QStringLiteral("needs tmpfs mounts of its own (root, or a user namespace): ")     \
                             + CannotMount));                                                                  \
    } while (false)

} // namespace

class SaveFileTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    // The step window of a built expression, null when it did not open.
    TStepsWindow *OpenSteps(const QString &expression)
    {
        Build(form.get(), expression);
        QTest::mouseClick(form->ButtonSteps, Qt::LeftButton);
        return form->StepsWindow;
    }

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
        const QString path = dir.filePath(QString(NAME_MAX - 3, QLatin1Char('r')) + ".md");
        QVERIFY(Write(path, OldReport));
        QCOMPARE(WriteWholeFile(path, "new"), QString());
        QCOMPARE(ReadAll(path), QByteArray("new"));
    }

    // The link stays a link; the file it names gets the bytes, made if it is missing.
    void savingThroughALinkWritesItsTarget_data()
    {
        QTest::addColumn<QString>("target"); // as the link holds it
        QTest::addColumn<QString>("real");   // where the file is
        QTest::addColumn<bool>("exists");
        QTest::newRow("link to a file") << "real.md" << "real.md" << true;
        QTest::newRow("dangling link") << "real.md" << "real.md" << false;
        QTest::newRow("dangling link into another folder") << "../other/real.md" << "other/real.md" << false;
        QTest::newRow("link to a link") << "second.md" << "real.md" << true;
    }
    void savingThroughALinkWritesItsTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, real);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath("links")) && QDir().mkpath(dir.filePath("other")));
        if (exists)
            QVERIFY(Write(dir.filePath(real), OldReport));
        const QString link = target.startsWith("..") ? dir.filePath("links/link.md") : dir.filePath("link.md");
        QCOMPARE(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
        if (target == "second.md")
            QCOMPARE(symlink("real.md", QFile::encodeName(dir.filePath("second.md")).constData()), 0);
        QCOMPARE(WriteWholeFile(link, "new"), QString());
        QCOMPARE(ReadAll(dir.filePath(real)), QByteArray("new"));
        QCOMPARE(QString::fromStdString(std::filesystem::read_symlink(QFile::encodeName(link).toStdString())),
                 target);
    }

    // A file the save may not replace by a new one is written in place: every
    // name, the owner, the group and the mode stay. Where it may, a new file
    // takes the old one's group and mode.
    void linksOwnerAndModeAreKept_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<uid_t>("owner");
        QTest::addColumn<gid_t>("group");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("inPlace");
        const uid_t me = geteuid();
        const gid_t myGroup = getegid();
        QTest::newRow("hard link") << 2 << me << myGroup << qsizetype(10000) << true;
        QTest::newRow("hard link, shorter report") << 2 << me << myGroup << qsizetype(10) << true;
        QTest::newRow("three names") << 3 << me << myGroup << qsizetype(10000) << true;
        // Those need root to set up; the test user 65534 is nobody.
        QTest::newRow("another user's file") << 1 << uid_t(65534) << gid_t(65534) << qsizetype(10000) << true;
        QTest::newRow("another user's file, shorter report")
            << 1 << uid_t(65534) << gid_t(65534) << qsizetype(10) << true;
        QTest::newRow("own file of another group") << 1 << me << gid_t(65534) << qsizetype(10000) << false;
    }
    void linksOwnerAndModeAreKept()
    {
        QFETCH(int, links);
        QFETCH(uid_t, owner);
        QFETCH(gid_t, group);
        QFETCH(qsizetype, size);
        QFETCH(bool, inPlace);
        if ((owner != geteuid() || group != getegid()) && !RealRoot)
            QSKIP("needs root to give a file to another user or group");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("разбор.md");
        QVERIFY(Write(path, OldReport));
        QStringList names{"разбор.md"};
        for (int i = 1; i < links; ++i) {
            names << QStringLiteral("имя%1.md").arg(i);
            const QByteArray name = QFile::encodeName(dir.filePath(names.last()));
            QCOMPARE(link(QFile::encodeName(path).constData(), name.constData()), 0);
        }
        QCOMPARE(chown(QFile::encodeName(path).constData(), owner, group), 0);
        QCOMPARE(chmod(QFile::encodeName(path).constData(), 0604), 0);
        const TFileId before = IdOf(path);

        const QByteArray report = Bytes(size, 'n');
        QCOMPARE(WriteWholeFile(path, report), QString());
        for (const QString &name : names)
            QCOMPARE(ReadAll(dir.filePath(name)), report);
        const TFileId after = IdOf(path);
        QCOMPARE(after.Inode == before.Inode, inPlace);
        QCOMPARE(after.Links, nlink_t(links));
        QCOMPARE(after.Owner, owner);
        QCOMPARE(after.Group, group);
        QCOMPARE(after.Mode, mode_t(0604));
        names.sort();
        QStringList entries = Entries(dir.path());
        entries.sort();
        QCOMPARE(entries, names); // nothing left beside them
    }

    // A FIFO or a socket is not waited on, and a device other than a terminal is
    // not opened at all: each is refused with what it is.
    void specialFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString device = QStringLiteral("это устройство, а не файл; разбор сохраняется в файл или на терминал");
        QTest::newRow("FIFO with no reader")
            << "fifo" << QStringLiteral("это именованный канал, а не файл; разбор сохраняется в файл");
        QTest::newRow("socket") << "socket" << QStringLiteral("это сокет, а не файл; разбор сохраняется в файл");
        QTest::newRow("null device") << "null" << device;
        QTest::newRow("full device") << "full" << device;
    }
    void specialFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(kind);
        const QByteArray name = QFile::encodeName(path);
        TMounts mounts;
        int sock = -1;
        if (kind == "fifo") {
            QCOMPARE(mkfifo(name.constData(), 0644), 0);
        } else if (kind == "socket") {
            sock = socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(sock >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            memcpy(address.sun_path, name.constData(), size_t(name.size()));
            QCOMPARE(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            QCOMPARE(listen(sock, 1), 0);
        } else {
            // A device of the test's own, so that a fault never replaces the real one.
            const dev_t number = makedev(1, kind == "null" ? 3 : 7);
            if (RealRoot) {
                QCOMPARE(mknod(name.constData(), S_IFCHR | 0666, number), 0);
            } else {
                SKIP_WITHOUT_MOUNTS();
                QVERIFY(Write(path, {}));
                QCOMPARE(mounts.Bind("/dev/" + kind, path), QString());
            }
        }
        struct stat before {};
        QCOMPARE(lstat(name.constData(), &before), 0);
        bool waited = false;
        const QString got = WriteUnlessItWaits(path, Bytes(100000, 'n'), &waited);
        if (sock >= 0)
            close(sock);
        QVERIFY2(!waited, "the save waited on it");
        QCOMPARE(got, reason);
        struct stat after {};
        QCOMPARE(lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(Entries(dir.path()), QStringList{kind});
    }

    void terminalIsWritten()
    {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0)
            QSKIP(qPrintable("no pseudo-terminal here: " + qt_error_string(errno)));
        QCOMPARE(grantpt(master), 0);
        QCOMPARE(unlockpt(master), 0);
        const QString terminal = QString::fromLocal8Bit(ptsname(master));
        const QString reason = WriteWholeFile(terminal, "report\n");
        QByteArray shown(64, '\0');
        const ssize_t n = read(master, shown.data(), size_t(shown.size()));
        close(master);
        QCOMPARE(reason, QString());
        QVERIFY(n > 0);
        QCOMPARE(shown.left(6), QByteArray("report"));
    }

    void fullDiskKeepsTheOldFile_data()
    {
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
            real = dir.filePath("disk/разбор.md");
            QCOMPARE(ReadOnlyFolderOverDisk(mounts, dir), QString());
        } else if (geteuid() != 0) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(Write(path, OldReport));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            SKIP_WITHOUT_MOUNTS(); // root ignores permissions, so only a mount makes the folder read-only
        }
        const QByteArray report = Bytes(10000, 'n');
        const QString reason = WriteWholeFile(path, report);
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

    // In a read-only folder the file can only be written in place: a disk that
    // fills leaves the old bytes whole and says so; a report that fits is saved.
    void fullDiskInAReadOnlyFolderKeepsTheOldBytes_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("fits");
        QTest::newRow("nothing free") << qint64(0) << qsizetype(10000) << false;
        QTest::newRow("4 KiB free, longer report") << qint64(4096) << qsizetype(10000) << false;
        QTest::newRow("nothing free, shorter report") << qint64(0) << qsizetype(1000) << true;
        QTest::newRow("4 KiB free, report that fits") << qint64(4096) << qsizetype(8000) << true;
    }
    void fullDiskInAReadOnlyFolderKeepsTheOldBytes()
    {
        QFETCH(qint64, left);
        QFETCH(qsizetype, size);
        QFETCH(bool, fits);
        SKIP_WITHOUT_MOUNTS();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TMounts mounts;
        QCOMPARE(ReadOnlyFolderOverDisk(mounts, dir), QString());
        const QString disk = dir.filePath("disk"), path = dir.filePath("folder/разбор.md");
        QCOMPARE(FillLeaving(disk, left), QString());
        const QByteArray report = Bytes(size, 'n');
        const QString reason = WriteWholeFile(path, report);
        if (fits) {
            QCOMPARE(reason, QString());
            QCOMPARE(ReadAll(path), report);
        } else {
            QCOMPARE(reason, qt_error_string(ENOSPC));
            QCOMPARE(ReadAll(path), OldReport);
            QCOMPARE(FreeBytes(disk), left);
        }
        QCOMPARE(Entries(dir.filePath("folder")), QStringList{"разбор.md"});
    }

    // ramfs reserves no space ahead: what must be written in place is refused
    // there rather than risked, and the old bytes stay.
    void inPlaceWithoutAReservationIsRefused()
    {
        SKIP_WITHOUT_MOUNTS();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TMounts mounts;
        const QString disk = dir.filePath("disk"), path = disk + "/разбор.md";
        const QString reason = mounts.FileSystem("ramfs", disk, "mode=0755");
        if (!reason.isEmpty())
            QSKIP(qPrintable("no ramfs here: " + reason));
        QVERIFY(Write(path, OldReport));
        QCOMPARE(link(QFile::encodeName(path).constData(), QFile::encodeName(disk + "/имя.md").constData()), 0);
        QCOMPARE(WriteWholeFile(path, Bytes(10000, 'n')),
                 QStringLiteral("файл нельзя заменить целиком, а его файловая система не умеет заранее отводить "
                                "место: при нехватке места старый файл был бы испорчен; сохраните разбор под другим "
                                "именем или в другую папку"));
        QCOMPARE(ReadAll(path), OldReport);
        QCOMPARE(IdOf(path).Links, nlink_t(2));
    }

    // Through «Сохранить…», typing the name as a user does: whatever would be
    // replaced is asked about first, with the extension the save adds on it.
    void dialogAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("mode"); // of the report.md already there
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("saved"); // where the report is at the end, empty for nowhere
        const QString exists = QStringLiteral("Файл «report.md» уже есть. Заменить его?");
        const QString readOnly = QStringLiteral("Файл «report.md» только для чтения. Всё равно заменить его?");
        QTest::newRow("no extension, replaced") << "report" << 0644 << exists << true << "report.md";
        QTest::newRow("no extension, kept") << "report" << 0644 << exists << false << "";
        QTest::newRow("with the extension") << "report.md" << 0644 << exists << true << "report.md";
        QTest::newRow("read-only, replaced") << "report" << 0444 << readOnly << true << "report.md";
        QTest::newRow("read-only, kept") << "report.md" << 0444 << readOnly << false << "";
        QTest::newRow("new name") << "new" << 0644 << "" << false << "new.md";
    }
    void dialogAsksBeforeReplacing()
    {
        QFETCH(QString, typed);
        QFETCH(int, mode);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        QFETCH(QString, saved);
        TStepsWindow *steps = OpenSteps("a+b*2");
        QVERIFY(steps);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(steps->SaveTo(dir.filePath("reference"), TReportFormat::Markdown));
        const QByteArray report = ReadAll(dir.filePath("reference"));
        QVERIFY(QFile::remove(dir.filePath("reference")));
        const QString path = dir.filePath("report.md");
        QVERIFY(Write(path, OldReport));
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

        QList<Box> seen;
        QString reopened;
        QList<TAnswer> answers{TypeName(dir.filePath(typed))};
        if (!question.isEmpty())
            answers << Press(yes ? QMessageBox::Yes : QMessageBox::No, &seen);
        if (!question.isEmpty() && !yes)
            answers << Escape(&reopened); // «Нет» goes back to the dialog
        QCOMPARE(AnswerModals([&] { QTest::mouseClick(steps->ButtonSave, Qt::LeftButton); }, answers), 0);

        QCOMPARE(seen.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty()) {
            QCOMPARE(seen.first().icon, QMessageBox::Question);
            QCOMPARE(seen.first().text, question);
        }
        if (!question.isEmpty() && !yes)
            QCOMPARE(reopened, QStringLiteral("report.md"));
        QCOMPARE(ReadAll(path), saved == "report.md" ? report : OldReport);
        if (saved == "new.md")
            QCOMPARE(ReadAll(dir.filePath(saved)), report);
        QCOMPARE(IdOf(path).Mode, mode_t(mode));
    }

    void dialogOnAFullDiskInAReadOnlyFolderKeepsTheOldReport()
    {
        SKIP_WITHOUT_MOUNTS();
        // A report longer than the page the old one takes, so that it needs space.
        TStepsWindow *steps = OpenSteps("a+b*c-d/e+f*g-h+i*j-k/l+m*n-o+p*q");
        QVERIFY(steps);
        QVERIFY(Report(TReportFormat::Markdown, steps->Snapshot()).size() > 4096);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TMounts mounts;
        QCOMPARE(ReadOnlyFolderOverDisk(mounts, dir), QString());
        QCOMPARE(FillLeaving(dir.filePath("disk"), 0), QString());
        const QString path = dir.filePath("folder/разбор.md");

        QList<Box> seen;
        const QList<TAnswer> answers{TypeName(dir.filePath("folder/разбор")), Press(QMessageBox::Yes, &seen),
                                     Press(QMessageBox::Ok, &seen)};
        QCOMPARE(AnswerModals([&] { QTest::mouseClick(steps->ButtonSave, Qt::LeftButton); }, answers), 0);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].text, QStringLiteral("Файл «разбор.md» уже есть. Заменить его?"));
        QCOMPARE(seen[1].icon, QMessageBox::Critical);
        QCOMPARE(seen[1].text, QStringLiteral("Не удалось сохранить «%1»: %2").arg(path, qt_error_string(ENOSPC)));
        QCOMPARE(ReadAll(path), OldReport);
    }

    // Through the real window: the reason reaches the user, the old file stays.
    void stepWindowOnAFullDiskShowsTheReason()
    {
        SKIP_WITHOUT_MOUNTS();
        TStepsWindow *steps = OpenSteps("a+b*2");
        QVERIFY(steps);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TMounts mounts;
        const QString disk = dir.filePath("disk"), path = disk + "/разбор.md";
        QCOMPARE(mounts.Tmpfs(disk, 64), QString());
        QVERIFY(Write(path, OldReport));
        QCOMPARE(FillLeaving(disk, 0), QString());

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

int main(int argc, char **argv)
{
    EnterOwnMountNamespace();
    QApplication app(argc, argv);
    SaveFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SaveFileTest.moc"
