#include "InstanceLock.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

class InstanceLockTest : public QObject {
    Q_OBJECT
private slots:
    void secondLockOnTheSameFileIsRefusedUntilTheFirstEnds();
    void lockOfAKilledProcessIsTakenOver();
    void lockFileFormatIsReadByQLockFile();
    void linkAtThePathIsNeverWrittenThrough();
    void hardLinkAtThePathIsLockedButNotWritten();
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

void InstanceLockTest::linkAtThePathIsNeverWrittenThrough() {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("precious.txt"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString path = folder.filePath(QStringLiteral(".larkspan.lock"));
    QVERIFY(QFile::link(target, path));

    {
        InstanceLock lock(path);
        QCOMPARE(lock.take(), InstanceLock::Outcome::Unavailable);
    }

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    QVERIFY(QFileInfo(path).isSymLink());
}

void InstanceLockTest::hardLinkAtThePathIsLockedButNotWritten() {
    QTemporaryDir folder;
    const QString other = folder.filePath(QStringLiteral("precious.txt"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString path = folder.filePath(QStringLiteral(".larkspan.lock"));
    QCOMPARE(::link(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);

    InstanceLock lock(path);
    QCOMPARE(lock.take(), InstanceLock::Outcome::Taken);
    QCOMPARE(InstanceLock(path).take(), InstanceLock::Outcome::HeldElsewhere);

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void InstanceLockTest::lockFileOnAReadOnlyDiskStillCounts() {
    QTemporaryDir folder;
    SmallDisk disk(folder.path());
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    const QString path = folder.filePath(QStringLiteral(".larkspan.lock"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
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
