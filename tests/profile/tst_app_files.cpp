/*
 * Tests how files of the application folder are found, restored from its Backup subfolder, opened
 * and deleted, using real files made by a fixture. Asking whether a missing file exists is
 * expected to copy it back from Backup; where that fails, the user is told once and the Backup
 * copy is read instead. Opened files take numbers in a shared table and FileNum holds the latest
 * one, so a test that needs an earlier number keeps a copy. Faults are staged after the files are
 * written, since a read-only folder would no longer take them.
 */
#include "AppFiles.h"
#include "AppInfo.h"
#include "FileTable.h"
#include "FolderFaults.h"
#include "RuntimeError.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>

namespace {

// Names carry a leading backslash and are relative to the application folder. The same string goes
// to the tested functions and to the fixture, whose path() gives the full path.
const QString Profile = QStringLiteral("\\BusinessInfo.txt");
const QString ProfileMirror = QStringLiteral("\\Backup\\BusinessInfo.txt");
const QString Options = QStringLiteral("\\ProposalOptions.txt");

// A file's content in a table row; a null array stands for "no such file".
QByteArray absent() {
    return QByteArray();
}

void putFile(const ProgramFixture& fx, const QString& name, const QByteArray& content) {
    // The test is for null and not for empty, because QByteArray("") in a row asks for a real file
    // of zero bytes.
    if (!content.isNull())
        fx.writeFile(name, content);
}

void makeFolder(const ProgramFixture& fx, const QString& name) {
    // A failing QVERIFY leaves only this helper. The calling test runs on, though it is already
    // marked as failed.
    QVERIFY(QDir().mkpath(fx.path(name)));
}

} // namespace

class AppFilesTest : public QObject {
    Q_OBJECT
private slots:
    void appFileExistsRestoresOnlyAMissingFile_data();
    void appFileExistsRestoresOnlyAMissingFile();
    void deleteAppFileClosesEverythingAndDeletesOnlyItsFile_data();
    void deleteAppFileClosesEverythingAndDeletesOnlyItsFile();
    void openForInputTakesTheLowestFreeNumberEachTime();
    void failedRestoreIsToldOnceAndTheBackupServes_data();
    void failedRestoreIsToldOnceAndTheBackupServes();
    void fileSystemFailuresCarryTheClassicNumber_data();
    void fileSystemFailuresCarryTheClassicNumber();
};

void AppFilesTest::appFileExistsRestoresOnlyAMissingFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("inAppFolder");
    QTest::addColumn<QString>("mirrorName");
    QTest::addColumn<QByteArray>("inBackup");
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("appFolderAfter");
    QTest::addColumn<QStringList>("listingAfter");

    const QByteArray current("\"Ace Co\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n");
    const QByteArray older("\"Old Name\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    // Listings are sorted by text, so "Backup" comes before its own content, and that before
    // "BusinessInfo.txt".
    const QStringList both{"Backup", "Backup/BusinessInfo.txt", "BusinessInfo.txt"};

    QTest::newRow("present, mirror differs: both untouched")
        << Profile << current << ProfileMirror << older << false << true << current << both;
    QTest::newRow("present, no Backup: none made")
        << Profile << current << ProfileMirror << absent() << false << true << current
        << QStringList{"BusinessInfo.txt"};
    QTest::newRow("only in Backup: copied back, mirror kept")
        << Profile << absent() << ProfileMirror << older << false << true << older << both;
    // Zero bytes still count as a file: the answer is true and an empty copy appears, which a
    // check for content would miss.
    QTest::newRow("empty file only in Backup: copied back")
        << Profile << absent() << ProfileMirror << QByteArray("") << false << true << QByteArray("")
        << both;
    QTest::newRow("options only in Backup: copied back")
        << Options << absent() << QStringLiteral("\\Backup\\ProposalOptions.txt") << QByteArray("x")
        << false << true << QByteArray("x")
        << QStringList{"Backup", "Backup/ProposalOptions.txt", "ProposalOptions.txt"};
    QTest::newRow("absent everywhere: nothing created")
        << Profile << absent() << ProfileMirror << absent() << false << false << absent()
        << QStringList{};
    // The listing still shows the name because the folder itself is listed. The answer is false,
    // as only a file counts and Backup has none to offer.
    QTest::newRow("a folder of that name counts as absent")
        << Profile << absent() << ProfileMirror << absent() << true << false << absent()
        << QStringList{"BusinessInfo.txt"};
    // A file in Backup serves only its own name, so asking for the options file neither finds nor
    // copies the profile.
    QTest::newRow("another file's mirror is not used")
        << Options << absent() << ProfileMirror << older << false << false << absent()
        << QStringList{"Backup", "Backup/BusinessInfo.txt"};
}

void AppFilesTest::appFileExistsRestoresOnlyAMissingFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, inAppFolder);
    QFETCH(QString, mirrorName);
    QFETCH(QByteArray, inBackup);
    QFETCH(bool, folderInItsPlace);
    QFETCH(bool, exists);
    QFETCH(QByteArray, appFolderAfter);
    QFETCH(QStringList, listingAfter);

    ProgramFixture fx;
    putFile(fx, name, inAppFolder);
    putFile(fx, mirrorName, inBackup);
    if (folderInItsPlace)
        makeFolder(fx, name);

    QCOMPARE(AppFileExists(name), exists);

    // The complete listing is compared, so a stray file or a Backup folder made along the way
    // would fail the row as well.
    QCOMPARE(folderListing(fx.appFolder()), listingAfter);
    if (!appFolderAfter.isNull())
        QCOMPARE(fx.readFile(name), appFolderAfter);
    // The mirror has to survive with its content, which shows a restore to be a copy and not a
    // move.
    if (!inBackup.isNull())
        QCOMPARE(fx.readFile(mirrorName), inBackup);
}

void AppFilesTest::deleteAppFileClosesEverythingAndDeletesOnlyItsFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("listingAfter");

    // Deleting a file that is not there raises no error, yet the open files are closed all the
    // same.
    QTest::newRow("absent: only closes the files")
        << QStringLiteral("\\ProposalTemp.txt")
        << QStringList{"Backup", "Backup/BusinessInfo.txt", "BusinessInfo.txt", "Notes",
                       "Written.txt"};
    QTest::newRow("the mirror: the AppFolder copy stays")
        << ProfileMirror << QStringList{"Backup", "BusinessInfo.txt", "Notes", "Written.txt"};
    QTest::newRow("the AppFolder copy: the mirror stays")
        << Profile << QStringList{"Backup", "Backup/BusinessInfo.txt", "Notes", "Written.txt"};
    // The name matches a folder, so nothing is removed and no error is raised.
    QTest::newRow("a folder of that name is left alone")
        << QStringLiteral("\\Notes")
        << QStringList{"Backup", "Backup/BusinessInfo.txt", "BusinessInfo.txt", "Notes",
                       "Written.txt"};
}

void AppFilesTest::deleteAppFileClosesEverythingAndDeletesOnlyItsFile() {
    QFETCH(QString, name);
    QFETCH(QStringList, listingAfter);

    ProgramFixture fx;
    const QByteArray profile("\"Ace Co\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    fx.writeFile(Profile, profile);
    fx.writeFile(ProfileMirror, profile);
    makeFolder(fx, QStringLiteral("\\Notes"));

    // One file open for input and one being written, on numbers apart from each other.
    OpenAppFileForInput(Profile);
    // Number 5 is chosen by hand and leaves 2 to 4 free, so closing only the latest file or a run
    // from 1 upwards would be noticed.
    FileTable::OpenForOutput(5, fx.path(QStringLiteral("\\Written.txt")));
    FileTable::PrintLine(5, QStringLiteral("kept"));

    DeleteAppFile(name);

    QVERIFY(!FileTable::IsOpen(1));
    QVERIFY(!FileTable::IsOpen(5));
    // The next free number is 1 again, so the table keeps nothing from before the deletion.
    QCOMPARE(FileTable::FreeFile(), 1);
    // Closing the written file completed it.
    QCOMPARE(fx.readFile(QStringLiteral("\\Written.txt")), QByteArray("kept\r\n"));
    QCOMPARE(folderListing(fx.appFolder()), listingAfter);
    // The content is checked only where the row expects the file to remain; the listing has
    // already covered its absence.
    if (listingAfter.contains(QStringLiteral("BusinessInfo.txt")))
        QCOMPARE(fx.readFile(Profile), profile);
    if (listingAfter.contains(QStringLiteral("Backup/BusinessInfo.txt")))
        QCOMPARE(fx.readFile(ProfileMirror), profile);
}

void AppFilesTest::openForInputTakesTheLowestFreeNumberEachTime() {
    ProgramFixture fx;
    fx.writeFile(Profile, "\"first\"\r\n");
    fx.writeFile(Options, "\"second\"\r\n");

    OpenAppFileForInput(Profile);
    // The next opening overwrites FileNum, so the first number has to be copied now.
    const uint8_t first = FileNum;
    OpenAppFileForInput(Options);
    QCOMPARE(first, uint8_t(1));
    QCOMPARE(FileNum, uint8_t(2));
    // The second opening did not disturb the first file.
    QCOMPARE(FileTable::InputField(1), QStringLiteral("first"));
    QCOMPARE(FileTable::InputField(FileNum), QStringLiteral("second"));

    // A number freed below the others is the next one taken.
    FileTable::Close(1);
    // Number 1 is free while 2 is still in use, so the lowest gap is taken and not the number
    // after the highest. The reopened file is read from its start again.
    OpenAppFileForInput(Profile);
    QCOMPARE(FileNum, uint8_t(1));
    QCOMPARE(FileTable::InputField(FileNum), QStringLiteral("first"));
    QVERIFY(FileTable::IsOpen(2));
}

void AppFilesTest::failedRestoreIsToldOnceAndTheBackupServes_data() {
    QTest::addColumn<bool>("readOnlyDisk"); // else a folder in the file's place
    QTest::addColumn<int>("number");

    // The two rows fail for different reasons, a disk that refuses writing and a folder that
    // occupies the name, and so carry different error numbers.
    QTest::newRow("read-only AppFolder: 70") << true << int(RuntimeError::PermissionDenied);
    QTest::newRow("a folder of that name: 75") << false << int(RuntimeError::PathFileAccessError);
}

// A file that is only in Backup and cannot be copied back still counts as there: the user
// is told once, and the Backup copy is read in its place.
void AppFilesTest::failedRestoreIsToldOnceAndTheBackupServes() {
    QFETCH(bool, readOnlyDisk);
    QFETCH(int, number);

    ProgramFixture fx;
    // Declared after the fixture, so it is destroyed first, while the application folder still
    // exists.
    std::unique_ptr<SmallDisk> disk;
    if (readOnlyDisk) {
        // The disk has to be in place before the mirror is written, and it is made read-only only
        // after that.
        disk = std::make_unique<SmallDisk>(fx.appFolder());
        if (!disk->mounted())
            QSKIP(qPrintable(disk->reason()));
    }
    const QByteArray profile("\"Ace Co\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    fx.writeFile(ProfileMirror, profile);
    if (readOnlyDisk)
        QVERIFY(disk->makeReadOnly());
    else
        makeFolder(fx, Profile);

    QVERIFY(AppFileExists(Profile));
    QCOMPARE(fx.desktop.messages.size(), 1);
    const QString told = fx.desktop.messages[0].text;
    // The message must name the error number and both paths, so the user can tell which file is
    // missing and which copy is used.
    QVERIFY2(told.contains(QStringLiteral("Run-time error '%1':").arg(number)), qPrintable(told));
    QVERIFY2(told.contains(fx.path(Profile)), qPrintable(told));
    QVERIFY2(told.contains(fx.path(ProfileMirror)), qPrintable(told));

    // Asked again (the splash's Continue asks at every press): the same answer, told once.
    QVERIFY(AppFileExists(Profile));
    QCOMPARE(fx.desktop.messages.size(), 1);
    // The same name is opened as in the normal case; finding the Backup copy is left to the
    // function.
    OpenAppFileForInput(Profile);
    QCOMPARE(FileTable::InputField(FileNum), QStringLiteral("Ace Co"));
    FileTable::CloseAll();
    QCOMPARE(fx.readFile(ProfileMirror), profile);

    // Once the folder can take it, the copy comes back.
    if (readOnlyDisk)
        QVERIFY(disk->makeReadOnly(false));
    else
        QVERIFY(QDir().rmdir(fx.path(Profile)));
    // The earlier failure must not be remembered as a final answer: the restore is tried again,
    // works this time and adds no message.
    QVERIFY(AppFileExists(Profile));
    QCOMPARE(fx.readFile(Profile), profile);
    QCOMPARE(fx.desktop.messages.size(), 1);
}

namespace {
// Both enums pass through the data table as int and are cast back in the test.
enum class Fault { ReadOnlyFolder, FolderInItsPlace, VanishedFolder };
enum class Operation { Delete, Restore, OpenForInput };
} // namespace

void AppFilesTest::fileSystemFailuresCarryTheClassicNumber_data() {
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("number");

    QTest::newRow("delete in a read-only folder: 70")
        << int(Operation::Delete) << int(Fault::ReadOnlyFolder)
        << int(RuntimeError::PermissionDenied);
    // Removing the folder takes Backup with it, so there is no second copy to fall back on and the
    // open fails with 53.
    QTest::newRow("open in a vanished folder: 53")
        << int(Operation::OpenForInput) << int(Fault::VanishedFolder)
        << int(RuntimeError::FileNotFound);
}

void AppFilesTest::fileSystemFailuresCarryTheClassicNumber() {
    QFETCH(int, operation);
    QFETCH(int, fault);
    QFETCH(int, number);

    ProgramFixture fx;
    const QByteArray profile("\"Ace Co\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    fx.writeFile(ProfileMirror, profile);
    // Only a deletion needs the file itself; for the other operations the mirror is the only copy.
    if (Operation(operation) == Operation::Delete)
        fx.writeFile(Profile, profile);

    // Kept outside the switch so that the folder stays read-only through the operation and the
    // checks. It is destroyed before the fixture, so the folder is writable again by then.
    std::unique_ptr<ReadOnlyFolder> readOnly;
    switch (Fault(fault)) {
    case Fault::ReadOnlyFolder:
        readOnly = std::make_unique<ReadOnlyFolder>(fx.appFolder());
        // Without enforcement the deletion would simply succeed, and the row would fail without
        // showing anything about the error.
        if (!readOnly->enforced())
            QSKIP("folder permissions are not enforced for this user (root)");
        break;
    case Fault::FolderInItsPlace:
        makeFolder(fx, Profile);
        break;
    case Fault::VanishedFolder:
        QVERIFY(QDir(fx.appFolder()).removeRecursively());
        break;
    }

    try {
        switch (Operation(operation)) {
        case Operation::Delete:
            DeleteAppFile(Profile);
            break;
        case Operation::Restore:
            AppFileExists(Profile);
            break;
        case Operation::OpenForInput:
            OpenAppFileForInput(Profile);
            break;
        }
        // Reached only if the operation returned normally, which is a failure in every row.
        QFAIL("the failure was not reported");
    } catch (const RuntimeError& failure) {
        QCOMPARE(failure.number(), number);
        // The error names the file in the application folder by its full path, not the mirror.
        QCOMPARE(failure.path(), fx.path(Profile));
        QVERIFY2(failure.message().startsWith(QStringLiteral("Run-time error '%1':").arg(number)),
                 qPrintable(failure.message()));
    }

    // Nothing is left half done: no number stays taken, the files that were there are whole.
    QCOMPARE(FileTable::FreeFile(), 1);
    // With the folder gone there is no mirror left to compare.
    if (Fault(fault) != Fault::VanishedFolder)
        QCOMPARE(fx.readFile(ProfileMirror), profile);
    // A refused deletion must leave the file complete, not emptied or cut short.
    if (Operation(operation) == Operation::Delete)
        QCOMPARE(fx.readFile(Profile), profile);
}

LARKSPAN_TEST_MAIN(AppFilesTest)
#include "tst_app_files.moc"
