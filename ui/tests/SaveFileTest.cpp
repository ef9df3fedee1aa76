// Saving a report to a file: whatever is in the way (a full disk, a
// read-only folder, a link, another owner, a FIFO) leaves the old file's
// bytes, names and owner, or the save says why not. The full disks are small
// tmpfs mounts in a mount namespace of the test's own; without the right to
// mount those cases are skipped. SaveDialogTest.cpp has the dialog.
#include "FormFixture.h"
#include "ReportFile.h"
#include "SaveFileFixture.h"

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
using namespace SaveFileFixture;

// Calls WriteWholeFile directly and checks two things: the reason it returns, empty when the save
// worked, and what is on the disk afterwards. A failed QCOMPARE or QVERIFY returns from the test
// at once, so whatever must be undone by hand (umask, permissions, descriptors) is undone before
// the checks that follow the save.
class SaveFileTest : public QObject {
    Q_OBJECT

private slots:
    // The file alone: no window is opened.
    void init() { PinCLocale(); }

    void replacesTheFileWholeAndKeepsItsPermissions()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("разбор.md");
        QVERIFY(Write(path, OldReport));
        QCOMPARE(chmod(QFile::encodeName(path).constData(), 0640), 0);
        // Another length and another letter than the old report, so a mix of the two cannot pass
        // for either.
        const QByteArray report = Bytes(10000, 'n');
        QCOMPARE(WriteWholeFile(path, report), QString());
        QCOMPARE(ReadAll(path), report);
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        // The report is the only entry, hidden ones included, so no temporary file was left beside
        // it.
        QCOMPARE(Entries(dir.path()), QStringList{"разбор.md"});
    }

    void newFileFollowsTheUmask()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A new file asks for 0666 at most in the usual way, and 0666 without the bits of 027 is
        // 0640, the mode checked below.
        const mode_t previous = umask(027);
        const QString reason = WriteWholeFile(dir.filePath("new.md"), "report");
        // The umask belongs to the whole process; put back before any check can return, it does
        // not leak into later tests.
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
        // With NAME_MAX at 255 this is 252 letters and ".md", 255 bytes in all, so a temporary
        // name made by adding anything to it would be too long.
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
        // A relative target counts from the folder of the link, not from the working directory:
        // links/link.md with "../other/real.md" leads to other/real.md.
        QTest::newRow("dangling link into another folder") << "../other/real.md" << "other/real.md" << false;
        // Here link.md names second.md, which names real.md, so the save has to follow more than
        // one step.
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
        // Left out for the dangling rows, where the save itself has to make the file.
        if (exists)
            QVERIFY(Write(dir.filePath(real), OldReport));
        // A target that starts with ".." needs its link one folder down, or it would lead out of
        // the temporary folder.
        const QString link = target.startsWith("..") ? dir.filePath("links/link.md") : dir.filePath("link.md");
        // symlink stores the text as given and does not ask whether the target exists, so a
        // dangling link is made the same way.
        QCOMPARE(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
        if (target == "second.md")
            QCOMPARE(symlink("real.md", QFile::encodeName(dir.filePath("second.md")).constData()), 0);
        QCOMPARE(WriteWholeFile(link, "new"), QString());
        QCOMPARE(ReadAll(dir.filePath(real)), QByteArray("new"));
        // read_symlink gives the stored text of the first link only. Had the save put a plain file
        // in its place, the call would throw.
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
        // The old report has 2100 bytes and this one 10, so writing in place must also cut the
        // file, or the old tail would follow the new bytes.
        QTest::newRow("hard link, shorter report") << 2 << me << myGroup << qsizetype(10) << true;
        QTest::newRow("three names") << 3 << me << myGroup << qsizetype(10000) << true;
        // Those need root to set up; the test user 65534 is nobody.
        QTest::newRow("another user's file") << 1 << uid_t(65534) << gid_t(65534) << qsizetype(10000) << true;
        QTest::newRow("another user's file, shorter report")
            << 1 << uid_t(65534) << gid_t(65534) << qsizetype(10) << true;
        // The user owns this file and it has one name, so a new file may take its place; the inode
        // changes while the group and mode must carry over.
        QTest::newRow("own file of another group") << 1 << me << gid_t(65534) << qsizetype(10000) << false;
    }
    void linksOwnerAndModeAreKept()
    {
        QFETCH(int, links);
        QFETCH(uid_t, owner);
        QFETCH(gid_t, group);
        QFETCH(qsizetype, size);
        QFETCH(bool, inPlace);
        // RealRoot and not geteuid() == 0: in the test's user namespace the user is 0 as well, but
        // only one id is mapped there, so chown to 65534 would fail.
        if ((owner != geteuid() || group != getegid()) && !RealRoot)
            QSKIP("needs root to give a file to another user or group");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("разбор.md");
        QVERIFY(Write(path, OldReport));
        QStringList names{"разбор.md"};
        // The first name exists already, so three links add имя1.md and имя2.md.
        for (int i = 1; i < links; ++i) {
            names << QStringLiteral("имя%1.md").arg(i);
            const QByteArray name = QFile::encodeName(dir.filePath(names.last()));
            QCOMPARE(link(QFile::encodeName(path).constData(), name.constData()), 0);
        }
        QCOMPARE(chown(QFile::encodeName(path).constData(), owner, group), 0);
        // An unusual mode on purpose: a new file under the common umask 022 would get 0644, so a
        // mode that was not carried over shows.
        QCOMPARE(chmod(QFile::encodeName(path).constData(), 0604), 0);
        // Taken after the links, chown and chmod, so that it is the state the save finds.
        const TFileId before = IdOf(path);

        const QByteArray report = Bytes(size, 'n');
        QCOMPARE(WriteWholeFile(path, report), QString());
        // Read through every name: replacing the file under one name would leave the others with
        // the old bytes.
        for (const QString &name : names)
            QCOMPARE(ReadAll(dir.filePath(name)), report);
        const TFileId after = IdOf(path);
        // The same inode means written in place, another one means replaced by a new file. The old
        // file still exists while a new one is made beside it, so the two numbers differ.
        QCOMPARE(after.Inode == before.Inode, inPlace);
        QCOMPARE(after.Links, nlink_t(links));
        QCOMPARE(after.Owner, owner);
        QCOMPARE(after.Group, group);
        QCOMPARE(after.Mode, mode_t(0604));
        // Entries comes in the order of QDir and names in the order of making, so both are sorted
        // before they are compared.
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
        // Both devices share this text. The expected reasons are compared whole, so a change of
        // wording in the save needs the same change here.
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
        // Declared after dir, so it is destroyed first: the bind is undone before the temporary
        // folder is removed.
        TMounts mounts;
        int sock = -1;
        if (kind == "fifo") {
            // Nobody reads it, so a plain blocking open for writing would wait here without end.
            QCOMPARE(mkfifo(name.constData(), 0644), 0);
        } else if (kind == "socket") {
            sock = socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(sock >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Strictly less, so that a zero byte from the cleared address still ends the path. A
            // long temporary path stops the test here instead of being cut.
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            memcpy(address.sun_path, name.constData(), size_t(name.size()));
            QCOMPARE(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            QCOMPARE(listen(sock, 1), 0);
        } else {
            // A device of the test's own, so that a fault never replaces the real one.
            const dev_t number = makedev(1, kind == "null" ? 3 : 7);
            // Only root outside a user namespace may make device nodes; with major 1, minor 3 is
            // null and 7 is full. Otherwise the system's device is bound over an empty file, which
            // must exist first as the mount point.
            if (RealRoot) {
                QCOMPARE(mknod(name.constData(), S_IFCHR | 0666, number), 0);
            } else {
                SKIP_WITHOUT_MOUNTS();
                QVERIFY(Write(path, {}));
                QCOMPARE(mounts.Bind("/dev/" + kind, path), QString());
            }
        }
        struct stat before {};
        // lstat looks at the name itself and follows no link, so a link put in its place would
        // show as another type. After a bind it sees the device mounted there.
        QCOMPARE(lstat(name.constData(), &before), 0);
        bool waited = false;
        // 100000 bytes are more than the 65536 a Linux pipe holds by default, so a save that got
        // past opening the FIFO would still block in writing.
        const QString got = WriteUnlessItWaits(path, Bytes(100000, 'n'), &waited);
        if (sock >= 0)
            close(sock);
        // Checked before the reason, so that a save that hung is reported as such and not as a
        // wrong text.
        QVERIFY2(!waited, "the save waited on it");
        QCOMPARE(got, reason);
        struct stat after {};
        QCOMPARE(lstat(name.constData(), &after), 0);
        // The mode holds the file type too: together with the inode it shows that the FIFO, socket
        // or device was not replaced by a plain file.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(Entries(dir.path()), QStringList{kind});
    }

    // A pseudo-terminal stands in for a real one: the save writes to the terminal side, and the
    // test reads from the master side what would be shown.
    void terminalIsWritten()
    {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0)
            QSKIP(qPrintable("no pseudo-terminal here: " + qt_error_string(errno)));
        // grantpt and unlockpt must both come before the terminal side can be opened by its name.
        QCOMPARE(grantpt(master), 0);
        QCOMPARE(unlockpt(master), 0);
        const QString terminal = QString::fromLocal8Bit(ptsname(master));
        const QString reason = WriteWholeFile(terminal, "report\n");
        QByteArray shown(64, '\0');
        const ssize_t n = read(master, shown.data(), size_t(shown.size()));
        close(master);
        QCOMPARE(reason, QString());
        QVERIFY(n > 0);
        // Only the word is compared, as a terminal usually turns the newline into a carriage
        // return and a newline.
        QCOMPARE(shown.left(6), QByteArray("report"));
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::newRow("nothing free") << qint64(0);
        // One free page is still too little: 10000 bytes need three pages of 4096. This row lets a
        // save begin writing before the space runs out.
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
        // Filled after the old report is written, as the report needs a page of the disk itself.
        QCOMPARE(FillLeaving(disk, left), QString());
        // Holds the old report and the filler, so the comparison below shows any file added or
        // lost.
        const QStringList before = Entries(disk);

        QCOMPARE(WriteWholeFile(path, Bytes(10000, 'n')), qt_error_string(ENOSPC));
        QCOMPARE(ReadAll(path), OldReport);
        QCOMPARE(Entries(disk), before); // no temporary file left
        // The space is back as well: a temporary file deleted but still open would not be listed,
        // yet it would hold its pages.
        QCOMPARE(FreeBytes(disk), left);
    }

    void readOnlyFolderWritableFileIsOverwritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("folder"), path = folder + "/разбор.md";
        // Where the bytes are read back: the path itself, or the file on the disk when it is bound
        // into the folder.
        QString real = path;
        TMounts mounts;
        if (CannotMount.isEmpty()) {
            // The file lives on a writable mount bound into a read-only folder.
            real = dir.filePath("disk/разбор.md");
            QCOMPARE(ReadOnlyFolderOverDisk(mounts, dir), QString());
        } else if (geteuid() != 0) {
            // Without mounts an ordinary user gets the same case from permissions: the folder
            // loses its write bit, so nothing can be made in it, while the file in it stays
            // writable.
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(Write(path, OldReport));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            SKIP_WITHOUT_MOUNTS(); // root ignores permissions, so only a mount makes the folder read-only
        }
        const QByteArray report = Bytes(10000, 'n');
        const QString reason = WriteWholeFile(path, report);
        // Gives the write bit back so that QTemporaryDir can delete the folder. On the read-only
        // mount the call fails and changes nothing, which is why its result is not checked.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(reason, QString());
        // Read from the disk and not through the folder, which shows that the bytes reached the
        // bound file.
        QCOMPARE(ReadAll(real), report);
        QCOMPARE(Entries(folder), QStringList{"разбор.md"});
    }

    void readOnlyFileInReadOnlyFolderFails()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("folder"), path = folder + "/разбор.md";
        TMounts mounts;
        // The expected reason depends on how the folder is closed: a read-only mount gives EROFS,
        // missing permissions give EACCES.
        int expected = EROFS;
        if (CannotMount.isEmpty()) {
            QCOMPARE(mounts.Tmpfs(folder, 64), QString());
            // Before the remount, after which the folder takes no more writes. Here the file lies
            // on the read-only mount itself, unlike the bound file in the test above.
            QVERIFY(Write(path, OldReport));
            QCOMPARE(mounts.ReadOnly(folder), QString());
        } else if (geteuid() != 0) {
            expected = EACCES;
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(Write(path, OldReport));
            // The file loses its write bit too; with the folder alone closed it could still be
            // written in place, as the test above expects.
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
        // The old report already holds a page of 4096 bytes, so 1000 bytes fit into it with
        // nothing free.
        QTest::newRow("nothing free, shorter report") << qint64(0) << qsizetype(1000) << true;
        // The page of the old report and the free one make 8192 bytes: 8000 fit, while the 10000
        // of the longer row do not.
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
        // The disk is filled and not the folder, since the bound file takes its space from the
        // disk.
        QCOMPARE(FillLeaving(disk, left), QString());
        const QByteArray report = Bytes(size, 'n');
        const QString reason = WriteWholeFile(path, report);
        if (fits) {
            QCOMPARE(reason, QString());
            QCOMPARE(ReadAll(path), report);
        } else {
            QCOMPARE(reason, qt_error_string(ENOSPC));
            QCOMPARE(ReadAll(path), OldReport);
            // Pages reserved for the longer report must be given back when the save fails, or less
            // than before would be free.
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
        // ramfs takes no size limit, so this disk cannot be filled; the refusal has to come before
        // any lack of space.
        const QString reason = mounts.FileSystem("ramfs", disk, "mode=0755");
        if (!reason.isEmpty())
            QSKIP(qPrintable("no ramfs here: " + reason));
        QVERIFY(Write(path, OldReport));
        // The second name is what rules out replacing the file: a new file would take over one
        // name and leave the other with the old one.
        QCOMPARE(link(QFile::encodeName(path).constData(), QFile::encodeName(disk + "/имя.md").constData()), 0);
        QCOMPARE(WriteWholeFile(path, Bytes(10000, 'n')),
                 QStringLiteral("файл нельзя заменить целиком, а его файловая система не умеет заранее отводить "
                                "место: при нехватке места старый файл был бы испорчен; сохраните разбор под другим "
                                "именем или в другую папку"));
        QCOMPARE(ReadAll(path), OldReport);
        // Both names still belong to one file, so the refused save did not part them.
        QCOMPARE(IdOf(path).Links, nlink_t(2));
    }
};

int main(int argc, char **argv)
{
    // Before QApplication, which may start threads of its own; after that the move into a user
    // namespace would be refused and the mount tests skipped.
    EnterOwnMountNamespace();
    QApplication app(argc, argv);
    SaveFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SaveFileTest.moc"
