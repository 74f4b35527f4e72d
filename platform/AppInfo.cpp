/*
 * Answers where the program's files are and whether another copy is running. Data paths are built
 * on one stored folder, which is set to the executable's own when found empty; the running-copy
 * check rests on a lock file named after the executable's path.
 */
#include "AppInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>

namespace App {

namespace {
QString& folderSetting() {
    static QString folder;
    return folder;
}
} // namespace

QString Title() { return QStringLiteral("Larkspan"); }
int Major() { return 1; }
int Minor() { return 0; }
int Revision() { return 0; }

QString AppFolder() {
    if (folderSetting().isEmpty())
        folderSetting() = QCoreApplication::applicationDirPath();
    QString folder = folderSetting();
    // A length of one is left alone, so the root folder "/" does not become empty.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

void setAppFolder(const QString& folder) { folderSetting() = folder; }

QString AppPath(const QString& name) {
    QString relative = name;
    relative.replace(u'\\', u'/');
    if (!relative.startsWith(u'/'))
        relative.prepend(u'/');
    return AppFolder() + relative;
}

QString instanceLockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // The hash turns a path of any length into 16 hex digits without slashes, fit for a file name.
    const QByteArray exe = QCoreApplication::applicationFilePath().toUtf8();
    const QString key = QString::fromLatin1(QCryptographicHash::hash(exe, QCryptographicHash::Sha1).toHex().left(16));
    return dir + QStringLiteral("/larkspan-") + key + QStringLiteral(".lock");
}

bool PrevInstance() {
    // Static, because destroying the QLockFile would release the lock; the answer is kept beside
    // it.
    static std::unique_ptr<QLockFile> lock;
    static bool previous = false;
    if (!lock) {
        lock = std::make_unique<QLockFile>(instanceLockPath());
        // No age limit: only a lock whose process is gone counts as stale.
        lock->setStaleLockTime(0);
        previous = !lock->tryLock(0);
    }
    return previous;
}

} // namespace App
