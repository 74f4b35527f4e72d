#include "AppInfo.h"
#include "DataFolder.h"
#include "FolderFaults.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

void putFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder, an installation's share folder and a user data folder, all inside one
// temporary folder; the share and user folders do not exist until a test makes them.
struct Places {
    QTemporaryDir root;
    DataFolderPlaces places;
    Places() {
        places.programFolder = root.filePath(QStringLiteral("prefix/bin"));
        places.installedShare = root.filePath(QStringLiteral("prefix/share/larkspan"));
        places.userFolder = root.filePath(QStringLiteral("home/.local/share/Larkspan"));
        QDir().mkpath(places.programFolder);
    }
    QString beside(const QString& name) const { return places.programFolder + u'/' + name; }
    QString inUserFolder(const QString& name) const { return places.userFolder + u'/' + name; }
};

const QByteArray AceCo("\"Ace Co\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n");
const QByteArray OldAceCo("\"Ace Co\",\"old\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n");

} // namespace

class DataFolderTest : public QObject {
    Q_OBJECT
private slots:
    void choiceFollowsTheProgramFolder_data();
    void choiceFollowsTheProgramFolder();
    void writableFolderIsFoundByARealWrite_data();
    void writableFolderIsFoundByARealWrite();
    void newUserFolderGetsTheDataFilesOnce();
    void installationsProposalOptionsComeWhenNoneIsBeside();
    void folderThatCannotBeMadeIsReportedAndNothingIsLeft_data();
    void folderThatCannotBeMadeIsReportedAndNothingIsLeft();
    void instanceLockLivesBesideTheData();
};

void DataFolderTest::choiceFollowsTheProgramFolder_data() {
    QTest::addColumn<QStringList>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("portable");

    QTest::newRow("writable, empty: beside the program") << QStringList() << false << true << true;
    QTest::newRow("read-only, empty: user folder") << QStringList() << false << false << false;
    QTest::newRow("read-only with only the installation's options file: user folder")
        << QStringList{"ProposalOptions.txt"} << false << false << false;
    QTest::newRow("read-only holding the profile: beside the program")
        << QStringList{"BusinessInfo.txt", "ProposalOptions.txt"} << false << false << true;
    QTest::newRow("read-only holding only the profile's Backup copy: beside the program")
        << QStringList{"Backup/BusinessInfo.txt"} << false << false << true;
    QTest::newRow("read-only holding the proposals book: beside the program")
        << QStringList{"Proposals.db"} << false << false << true;
    QTest::newRow("a folder named like the profile is no profile")
        << QStringList{"BusinessInfo.txt/"} << false << false << false;
    QTest::newRow("installed, writable (as for root): user folder")
        << QStringList() << true << true << false;
    QTest::newRow("installed, holding the profile: beside the program")
        << QStringList{"BusinessInfo.txt"} << true << false << true;
}

void DataFolderTest::choiceFollowsTheProgramFolder() {
    QFETCH(QStringList, beside);
    QFETCH(bool, installed);
    QFETCH(bool, writable);
    QFETCH(bool, portable);

    Places fx;
    for (const QString& name : beside) {
        if (name.endsWith(u'/'))
            QVERIFY(QDir().mkpath(fx.beside(name)));
        else
            putFile(fx.beside(name), AceCo);
    }
    if (installed)
        QVERIFY(QDir().mkpath(fx.places.installedShare));
    const QStringList before = folderListing(fx.root.path());

    QStringList asked;
    const QString chosen = chooseDataFolder(fx.places, [&](const QString& folder) {
        asked << folder;
        return writable;
    });

    QCOMPARE(chosen, portable ? fx.places.programFolder : fx.places.userFolder);
    // Choosing looks and never makes or copies anything.
    QCOMPARE(folderListing(fx.root.path()), before);
    for (const QString& folder : asked)
        QCOMPARE(folder, fx.places.programFolder);
}

void DataFolderTest::writableFolderIsFoundByARealWrite_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("writable");

    QTest::newRow("a temporary folder") << QString() << true;
    QTest::newRow("a missing folder") << QStringLiteral("missing") << false;
    QTest::newRow("a file, not a folder") << QStringLiteral("file") << false;
    // Nobody, root included, can make a file at the top of /proc.
    QTest::newRow("a folder nobody may write") << QStringLiteral("/proc") << false;
}

void DataFolderTest::writableFolderIsFoundByARealWrite() {
    QFETCH(QString, folder);
    QFETCH(bool, writable);

    QTemporaryDir root;
    putFile(root.filePath(QStringLiteral("file")), "x");
    const QString path = folder.startsWith(u'/') ? folder : root.filePath(folder);
    const QStringList before = folderListing(root.path());

    QCOMPARE(folderCanBeWritten(path), writable);
    QCOMPARE(folderListing(root.path()), before);
}

void DataFolderTest::newUserFolderGetsTheDataFilesOnce() {
    Places fx;
    putFile(fx.beside(QStringLiteral("BusinessInfo.txt")), AceCo);
    putFile(fx.beside(QStringLiteral("Backup/BusinessInfo.txt")), OldAceCo);
    putFile(fx.beside(QStringLiteral("Backup/ProposalOptions.txt")), "backup options");
    putFile(fx.beside(QStringLiteral("ProposalOptions.txt")), "options");
    putFile(fx.beside(QStringLiteral("Proposals.db")), "book");
    putFile(fx.beside(QStringLiteral("ProposalTemp.txt")), "working copy, not data");
    putFile(fx.places.installedShare + QStringLiteral("/ProposalOptions.txt"), "installed");
    const QStringList programListing = folderListing(fx.places.programFolder);

    QCOMPARE(prepareDataFolder(fx.places.userFolder, fx.places), QString());

    QCOMPARE(folderListing(fx.places.userFolder),
             (QStringList{"Backup", "Backup/BusinessInfo.txt", "Backup/ProposalOptions.txt",
                          "BusinessInfo.txt", "ProposalOptions.txt", "Proposals.db"}));
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("BusinessInfo.txt"))), AceCo);
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("Backup/BusinessInfo.txt"))), OldAceCo);
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("ProposalOptions.txt"))),
             QByteArray("options"));
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("Proposals.db"))), QByteArray("book"));
    // The program folder is only read, and no staging folder is left beside the new one.
    QCOMPARE(folderListing(fx.places.programFolder), programListing);
    QCOMPARE(QDir(QFileInfo(fx.places.userFolder).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Larkspan"});

    // Once: a later start keeps what the user has made of the folder.
    putFile(fx.inUserFolder(QStringLiteral("BusinessInfo.txt")), OldAceCo);
    QVERIFY(QFile::remove(fx.inUserFolder(QStringLiteral("Proposals.db"))));
    QCOMPARE(prepareDataFolder(fx.places.userFolder, fx.places), QString());
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("BusinessInfo.txt"))), OldAceCo);
    QVERIFY(!QFileInfo::exists(fx.inUserFolder(QStringLiteral("Proposals.db"))));

    // The program folder itself is never prepared.
    const QStringList before = folderListing(fx.root.path());
    QCOMPARE(prepareDataFolder(fx.places.programFolder, fx.places), QString());
    QCOMPARE(folderListing(fx.root.path()), before);
}

void DataFolderTest::installationsProposalOptionsComeWhenNoneIsBeside() {
    Places fx;
    putFile(fx.places.installedShare + QStringLiteral("/ProposalOptions.txt"), "installed");

    QCOMPARE(prepareDataFolder(fx.places.userFolder, fx.places), QString());

    QCOMPARE(folderListing(fx.places.userFolder), QStringList{"ProposalOptions.txt"});
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("ProposalOptions.txt"))),
             QByteArray("installed"));
}

void DataFolderTest::folderThatCannotBeMadeIsReportedAndNothingIsLeft_data() {
    QTest::addColumn<QString>("userFolder");
    QTest::addColumn<QString>("message");

    // %1 stands for the temporary folder of the test.
    QTest::newRow("a file where a parent folder belongs")
        << QStringLiteral("home/.local/share/Larkspan")
        << QStringLiteral("Larkspan could not make its data folder %1/home/.local/share/Larkspan.\n"
                          "The folder %1/home/.local/share could not be made.\n"
                          "Make sure that you can write to %1/home, then start Larkspan again.");
    QTest::newRow("no home folder")
        << QString()
        << QStringLiteral("Larkspan found no folder for your data: the home folder is not set. "
                          "Set HOME, then start Larkspan again.");
}

void DataFolderTest::folderThatCannotBeMadeIsReportedAndNothingIsLeft() {
    QFETCH(QString, userFolder);
    QFETCH(QString, message);

    Places fx;
    putFile(fx.beside(QStringLiteral("ProposalOptions.txt")), "options");
    putFile(fx.root.filePath(QStringLiteral("home/.local")), "a file, not a folder");
    fx.places.userFolder = userFolder.isEmpty() ? QString() : fx.root.filePath(userFolder);
    const QStringList before = folderListing(fx.root.path());

    const QString failure = prepareDataFolder(fx.places.userFolder, fx.places);

    QCOMPARE(failure, message.arg(fx.root.path()));
    QCOMPARE(folderListing(fx.root.path()), before);
}

void DataFolderTest::instanceLockLivesBesideTheData() {
    QTemporaryDir data;
    App::setAppFolder(data.path());
    App::setInstanceLockPath(QString());
    const QString lockPath = App::instanceLockPath();
    const bool previous = App::PrevInstance();
    const bool lockedBeside = QLockFile(lockPath).tryLock(0);

    // A data folder that cannot hold a lock: the lock goes elsewhere.
    const QString missing = data.filePath(QStringLiteral("gone"));
    App::setAppFolder(missing);
    const QString elsewhere = App::instanceLockPath();
    App::setInstanceLockPath(QString());
    App::setAppFolder(QString());

    QCOMPARE(lockPath, data.filePath(QStringLiteral(".larkspan.lock")));
    QVERIFY(!previous);
    QVERIFY(!lockedBeside);
    QVERIFY(!elsewhere.startsWith(missing));
    QVERIFY(elsewhere.endsWith(QStringLiteral(".lock")));
}

LARKSPAN_TEST_MAIN(DataFolderTest)
#include "tst_data_folder.moc"
