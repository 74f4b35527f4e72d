#include "AppInfo.h"

#include "InstanceLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

namespace App {

namespace {
QString& folderSetting() {
    static QString folder;
    return folder;
}

QString& lockPathSetting() {
    static QString path;
    return path;
}

// The lock this process took (or failed to take) and the answer it gave.
struct InstanceCheck {
    std::unique_ptr<InstanceLock> lock;
    InstanceLock::Outcome outcome = InstanceLock::Outcome::Unavailable;
};

InstanceCheck& instanceCheck() {
    static InstanceCheck check;
    return check;
}
} // namespace

QString Title() {
    return QStringLiteral("Larkspan");
}
int Major() {
    return 1;
}
int Minor() {
    return 0;
}
int Revision() {
    return 0;
}

QStringList OwnFileNames() {
    return {QStringLiteral("Proposals.db"),        QStringLiteral("BusinessInfo.txt"),
            QStringLiteral("ProposalOptions.txt"), QStringLiteral("ProposalTemp.txt"),
            QStringLiteral("Larkspan.ini"),        QStringLiteral(".larkspan.lock")};
}

bool IsDataFolderFile(const QString& path) {
    const QFileInfo file(QFileInfo(path).absoluteFilePath());
    const QString data = QFileInfo(AppFolder()).canonicalFilePath();
    if (data.isEmpty())
        return false;
    const QString backup = QDir(data).filePath(QStringLiteral("Backup"));
    // The folder as it really is, and where a link at the name leads.
    QStringList places{QFileInfo(file.absolutePath()).canonicalFilePath() + u'/' + file.fileName()};
    if (!file.canonicalFilePath().isEmpty())
        places << file.canonicalFilePath();
    for (const QString& place : places) {
        const QFileInfo target(place);
        if (target.absolutePath() != data && target.absolutePath() != backup)
            continue;
        if (target.exists() || target.isSymLink())
            return true;
        // The program's files, their companions ("Proposals.db-journal"), what a
        // replacement of them leaves (".Proposals.db.a1B2c3"), and the program itself.
        for (const QString& own : OwnFileNames() + QStringList{QStringLiteral("larkspan")}) {
            const QString name = target.fileName();
            if (name.startsWith(own, Qt::CaseInsensitive) ||
                name.startsWith(u'.' + own, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

QString AppFolder() {
    if (folderSetting().isEmpty())
        folderSetting() = QCoreApplication::applicationDirPath();
    QString folder = folderSetting();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

void setAppFolder(const QString& folder) {
    folderSetting() = folder;
}

QString AppPath(const QString& name) {
    QString relative = name;
    relative.replace(u'\\', u'/');
    if (!relative.startsWith(u'/'))
        relative.prepend(u'/');
    return AppFolder() + relative;
}

QString instanceLockPath() {
    if (!lockPathSetting().isEmpty())
        return lockPathSetting();
    // Beside the data, so that every copy of the program using this folder sees it.
    const QString folder = AppFolder();
    if (QFileInfo(folder).isWritable())
        return folder + QStringLiteral("/.larkspan.lock");
    // A data folder that cannot be written (a portable copy on a read-only medium) holds
    // no lock; the runtime directory holds one named after the folder instead.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QByteArray key = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1);
    return dir + QStringLiteral("/larkspan-") + QString::fromLatin1(key.toHex().left(16)) +
           QStringLiteral(".lock");
}

void setInstanceLockPath(const QString& path) {
    instanceCheck() = InstanceCheck();
    lockPathSetting() = path;
}

namespace {
InstanceLock::Outcome checkedOutcome() {
    InstanceCheck& check = instanceCheck();
    if (!check.lock) {
        check.lock = std::make_unique<InstanceLock>(instanceLockPath());
        check.outcome = check.lock->take();
    }
    return check.outcome;
}
} // namespace

bool PrevInstance() {
    // Only a lock that another process holds means another copy: a lock file that cannot
    // be made (a full disk) must not keep the user out.
    return checkedOutcome() == InstanceLock::Outcome::HeldElsewhere;
}

bool InstanceLockBlocked() {
    return checkedOutcome() == InstanceLock::Outcome::NotAFile;
}

} // namespace App
