#include "InstanceLock.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

Q_DECLARE_METATYPE(InstanceLock::Outcome)

class InstanceLockTest : public QObject {
    Q_OBJECT
private slots:
    void secondLockOnTheSameFileIsRefusedUntilTheFirstEnds();
    void lockOfAKilledProcessIsTakenOver();
    void lockFileFormatIsReadByQLockFile();
    void linkAtThePathIsNeverWrittenThrough_data();
    void linkAtThePathIsNeverWrittenThrough();
    void lockFileOnAReadOnlyDiskStillCounts();
};

void InstanceLockTest::secondLockOnTheSameFileIsRefusedUntilTheFirstEnds() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral(".larkspan.lock"));
    auto first = std::make_unique<InstanceLock>(path);
    InstanceLock second(path);

    QCOMPARE(first->take(), InstanceLock::Outcome::Taken);
    QCOMPARE(second.take(), InstanceLock::Outcome::HeldElsewhere);
    QVERIFY(!second.isHeld());

    first.reset();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(second.take(), InstanceLock::Outcome::Taken);
}

void InstanceLockTest::lockOfAKilledProcessIsTakenOver() {
    const QString flockTool = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flockTool.isEmpty())
        QSKIP("the flock tool (util-linux) is not installed");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral(".larkspan.lock"));
    QProcess holder;
    // flock holds the lock itself and runs a shell that waits for its input to end.
    holder.start(flockTool, {QStringLiteral("--close"), path, QStringLiteral("sh"),
                             QStringLiteral("-c"), QStringLiteral("echo locked; read line")});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine(), QByteArray("locked\n"));
    InstanceLock lock(path);
    QCOMPARE(lock.take(), InstanceLock::Outcome::HeldElsewhere);

    // As a crash ends it: no chance to clean up, the file stays behind.
    holder.kill();
    QVERIFY(holder.waitForFinished());
    holder.closeWriteChannel();
    QVERIFY(QFile::exists(path));

    QCOMPARE(lock.take(), InstanceLock::Outcome::Taken);
}

void InstanceLockTest::lockFileFormatIsReadByQLockFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("own.lock"));
    QLockFile held(folder.filePath(QStringLiteral("held.lock")));
    QVERIFY(held.tryLock(0));
    InstanceLock besideQLockFile(held.fileName());
    InstanceLock lock(path);

    QCOMPARE(besideQLockFile.take(), InstanceLock::Outcome::HeldElsewhere);
    QCOMPARE(lock.take(), InstanceLock::Outcome::Taken);
    qint64 pid = 0;
    QString host, application;
    QVERIFY(QLockFile(path).getLockInfo(&pid, &host, &application));
    QCOMPARE(pid, QCoreApplication::applicationPid());
}

void InstanceLockTest::linkAtThePathIsNeverWrittenThrough_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<InstanceLock::Outcome>("outcome");
    // A symbolic link, whether it leads anywhere or not, and a folder are not opened at all,
    // and said to be in the way; a hard link is the same file under two names, locked but
    // never written.
    QTest::newRow("symbolic link") << "symbolic" << InstanceLock::Outcome::NotAFile;
    QTest::newRow("symbolic link to nothing") << "dangling" << InstanceLock::Outcome::NotAFile;
    QTest::newRow("folder") << "folder" << InstanceLock::Outcome::NotAFile;
    QTest::newRow("hard link") << "hard" << InstanceLock::Outcome::Taken;
}

void InstanceLockTest::linkAtThePathIsNeverWrittenThrough() {
    QFETCH(QString, kind);
    QFETCH(InstanceLock::Outcome, outcome);
    QTemporaryDir folder;
    const QString precious = folder.filePath(QStringLiteral("precious.txt"));
    writeTestFile(precious, "keep me");
    const QString nothing = folder.filePath(QStringLiteral("nothing.txt"));
    const QString path = folder.filePath(QStringLiteral(".larkspan.lock"));
    if (kind == u"symbolic")
        QVERIFY(QFile::link(precious, path));
    else if (kind == u"dangling")
        QVERIFY(QFile::link(nothing, path));
    else if (kind == u"folder")
        QVERIFY(QDir().mkdir(path));
    else
        QCOMPARE(
            ::link(QFile::encodeName(precious).constData(), QFile::encodeName(path).constData()),
            0);

    {
        InstanceLock lock(path);
        QCOMPARE(lock.take(), outcome);
        QCOMPARE(lock.isHeld(), outcome == InstanceLock::Outcome::Taken);
    }

    QCOMPARE(readTestFile(precious), QByteArray("keep me"));
    QVERIFY(!QFileInfo::exists(nothing));
    // What was in the way stays there: the user is to look at it.
    QVERIFY(QFileInfo(path).isSymLink() || QFileInfo(path).isDir() || kind == u"hard");
}

void InstanceLockTest::lockFileOnAReadOnlyDiskStillCounts() {
    QTemporaryDir folder;
    SmallDisk disk(folder.path());
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    const QString path = folder.filePath(QStringLiteral(".larkspan.lock"));
    writeTestFile(path, {});
    QVERIFY(disk.makeReadOnly());

    {
        InstanceLock lock(path);
        QCOMPARE(lock.take(), InstanceLock::Outcome::Taken);
    }
    // Another copy that holds it, as it can on a read-only disk: through a read-only handle.
    const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    QCOMPARE(InstanceLock(path).take(), InstanceLock::Outcome::HeldElsewhere);
    ::close(other);

    // No lock file and no way to make one: no lock, and nobody is kept out.
    QCOMPARE(InstanceLock(folder.filePath(QStringLiteral("other.lock"))).take(),
             InstanceLock::Outcome::Unavailable);
    QVERIFY(disk.makeReadOnly(false));
}

LARKSPAN_TEST_MAIN(InstanceLockTest)
#include "tst_instance_lock.moc"
