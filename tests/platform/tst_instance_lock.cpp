#include "InstanceLock.h"
#include "TestSupport.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

class InstanceLockTest : public QObject {
    Q_OBJECT
private slots:
    void secondLockOnTheSameFileIsRefusedUntilTheFirstEnds();
    void lockOfAKilledProcessIsTakenOver();
    void lockFileFormatIsReadByQLockFile();
    void linkAtThePathIsNeverWrittenThrough();
    void folderThatCannotBeWrittenGivesNoLockButNoRefusal();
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

void InstanceLockTest::folderThatCannotBeWrittenGivesNoLockButNoRefusal() {
    InstanceLock lock(QStringLiteral("/proc/larkspan-no-such-folder/.larkspan.lock"));
    QCOMPARE(lock.take(), InstanceLock::Outcome::Unavailable);
}

LARKSPAN_TEST_MAIN(InstanceLockTest)
#include "tst_instance_lock.moc"
