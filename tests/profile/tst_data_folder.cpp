/*
 * Tests how the program picks, examines, makes and fills the folder that holds its data. The
 * choice itself is tried on made-up folder states handed to decideDataFolder through a callback,
 * while examineFolder, folderCanBeWritten and prepareDataFolder work on real folders. Two further
 * tests run the whole start through useDataFolder as an ordinary user, including what is said to
 * that user. Places supplies a separate folder tree to the tests that need one, and listings taken
 * before and after a call show whether it changed anything on disk. The program's data folder and
 * lock path belong to the whole process, so tests that set them clear them again.
 */
#include "AppFiles.h"
#include "AppInfo.h"
#include "BusinessProfile.h"
#include "DataFolder.h"
#include "FileTable.h"
#include "FolderFaults.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "profile/frmSetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Makes the parent folders first, so a caller can name a file in a share or user folder that does
// not exist yet; this also brings that folder into being. A failure ends the whole test program,
// because a QVERIFY in here would only leave this helper and let the test go on without its file.
void putFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A missing file and an empty one both come back as empty bytes, so a comparison proves that a
// file is there only when the expected content is not empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder, an installation's share folder and a user data folder, all inside one
// temporary folder; the share and user folders do not exist until a test makes them.
struct Places {
    // The whole tree is removed when this object goes out of scope, so each test row that builds a
    // Places starts from bare ground. It is declared first because the constructor derives the
    // other paths from it.
    QTemporaryDir root;
    DataFolderPlaces places;
    Places() {
        places.programFolder = root.filePath(QStringLiteral("prefix/bin"));
        // Whether this folder exists is what makes the copy in prefix/bin count as installed.
        // Tests turn a portable copy into an installed one just by making it.
        places.installedShare = root.filePath(QStringLiteral("prefix/share/larkspan"));
        places.userFolder = root.filePath(QStringLiteral("home/.local/share/Larkspan"));
        // The own folder is a sibling of the user folder, not a folder inside it:
        // home/.local/share/Larkspan-private next to home/.local/share/Larkspan. It can therefore
        // be made even when the user folder is read-only.
        places.ownFolder = places.userFolder + QStringLiteral("-private");
        QDir().mkpath(places.programFolder);
    }
    // Only joins text, so a slash at the end of the name is kept; the choice table relies on that
    // to ask for a folder instead of a file.
    QString beside(const QString& name) const { return places.programFolder + u'/' + name; }
    QString inUserFolder(const QString& name) const { return places.userFolder + u'/' + name; }
    // "program", "user", "own" or nothing, as the tables name the folders.
    QString folder(const QString& role) const {
        // Any other role, the empty one included, gives a null string. The tables use that for "no
        // folder chosen" and "nothing to copy from".
        return role == u"program" ? places.programFolder
               : role == u"user"  ? places.userFolder
               : role == u"own"   ? places.ownFolder
                                  : QString();
    }
    // {program}, {user} and {own} in a text stand for the folders.
    QString filled(QString text) const {
        // Only names in braces are replaced, so the "user" in a phrase such as "other users can
        // change" stays as it is. Native separators are used because the notices are compared as
        // the user would read them.
        for (const QString& role : {u"program"_s, u"user"_s, u"own"_s})
            text.replace(u'{' + role + u'}', QDir::toNativeSeparators(folder(role)));
        return text;
    }
};

// What a look at a folder may find, for choices made on made-up looks.
enum class Look { Missing, Usable, ReadOnly, SomeoneElses, OpenToOthers };

// Turns one word of a test table into the full state that examineFolder would otherwise report.
// Missing leaves each of the four answers false.
FolderState stateOf(Look look) {
    FolderState state;
    state.exists = look != Look::Missing;
    // SomeoneElses counts as writable on purpose: a refusal in such a row can then come only from
    // the owner, not from a failed write.
    state.writable =
        look == Look::Usable || look == Look::SomeoneElses || look == Look::OpenToOthers;
    // A folder that does not exist belongs to nobody, so Missing must not pass as yours.
    state.yours = state.exists && look != Look::SomeoneElses;
    state.openToOthers = look == Look::OpenToOthers;
    return state;
}

// Gives back the phrases that the text lacks, so a failing test can name them. The order of the
// phrases in the text does not matter, and an empty list of phrases is satisfied by any text.
QStringList missingPhrases(const QString& text, const QStringList& phrases) {
    QStringList missing;
    for (const QString& phrase : phrases)
        if (!text.contains(phrase))
            missing << phrase;
    return missing;
}

// The two records differ only in their second field, empty here and "old" below. Comparing bytes
// therefore tells which of two profiles a file was copied from.
const QByteArray AceCo("\"Ace Co\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n");
const QByteArray OldAceCo("\"Ace Co\",\"old\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n");

} // namespace

// Each slot ending in _data fills a table for the slot of the same name, which QtTest then runs
// once per row. Fixtures are built inside the test slots, so rows share no folders.
class DataFolderTest : public QObject {
    Q_OBJECT
private slots:
    void choiceFollowsTheProgramFolder_data();
    void choiceFollowsTheProgramFolder();
    void unfitFolderIsPassedOver_data();
    void unfitFolderIsPassedOver();
    void examiningSeesOwnersAndPermissions_data();
    void examiningSeesOwnersAndPermissions();
    void ordinaryUserAlwaysGetsAFolderToWrite_data();
    void ordinaryUserAlwaysGetsAFolderToWrite();
    void ownFolderOpenToAllIsMendedNotReplaced_data();
    void ownFolderOpenToAllIsMendedNotReplaced();
    void writableFolderIsFoundByARealWrite_data();
    void writableFolderIsFoundByARealWrite();
    void newUserFolderGetsTheDataFilesOnce();
    void installationsProposalOptionsComeWhenNoneIsBeside();
    void folderThatCannotBeMadeIsReportedAndNothingIsLeft_data();
    void folderThatCannotBeMadeIsReportedAndNothingIsLeft();
    void instanceLockLivesBesideTheData();
};

// The column beside lists files to put in the program folder, a name ending in a slash meaning a
// folder. The column writable is the answer given for the program folder only; told says whether a
// notice is expected.
void DataFolderTest::choiceFollowsTheProgramFolder_data() {
    QTest::addColumn<QStringList>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("told");

    QTest::newRow("writable, empty: beside the program")
        << QStringList() << false << true << "program" << false;
    QTest::newRow("read-only, empty: user folder")
        << QStringList() << false << false << "user" << false;
    // An options file alone is not data of the user's, so there is nothing to move and no reason
    // to say anything.
    QTest::newRow("read-only with only the installation's options file: user folder")
        << QStringList{"ProposalOptions.txt"} << false << false << "user" << false;
    // The data cannot stay where it cannot be written: it moves, and the user is told.
    QTest::newRow("read-only holding the profile: user folder, told")
        << QStringList{"BusinessInfo.txt", "ProposalOptions.txt"} << false << false << "user"
        << true;
    // The Backup copy counts as data by itself. Without this row, a user whose main profile is
    // lost could be moved to another folder without being told.
    QTest::newRow("read-only holding only the profile's Backup copy: user folder, told")
        << QStringList{"Backup/BusinessInfo.txt"} << false << false << "user" << true;
    QTest::newRow("read-only holding the proposals book: user folder, told")
        << QStringList{"Proposals.db"} << false << false << "user" << true;
    // The slash makes a folder with the profile's name. It must be taken as no data, so the result
    // equals that of the empty read-only folder.
    QTest::newRow("a folder named like the profile is no profile")
        << QStringList{"BusinessInfo.txt/"} << false << false << "user" << false;
    // Here a write would succeed, yet the user folder is chosen: for an installed copy without
    // data, being writable does not decide.
    QTest::newRow("installed, writable (as for root): user folder")
        << QStringList() << true << true << "user" << false;
    // Differs from the row above only in the profile, and that reverses the choice: data already
    // beside the program keeps its place as long as it can be written.
    QTest::newRow("installed, holding the profile, writable: beside the program")
        << QStringList{"BusinessInfo.txt"} << true << true << "program" << false;
}

// The files are real while the folder states are made up, because decideDataFolder asks the
// callback about a folder's state but finds the data files on disk itself.
void DataFolderTest::choiceFollowsTheProgramFolder() {
    QFETCH(QStringList, beside);
    QFETCH(bool, installed);
    QFETCH(bool, writable);
    QFETCH(QString, chosen);
    QFETCH(bool, told);

    Places fx;
    for (const QString& name : beside) {
        if (name.endsWith(u'/'))
            QVERIFY(QDir().mkpath(fx.beside(name)));
        else
            putFile(fx.beside(name), AceCo);
    }
    if (installed)
        QVERIFY(QDir().mkpath(fx.places.installedShare));
    // Taken after the row's files and folders are in place, so any later difference comes from the
    // choice.
    const QStringList before = folderListing(fx.root.path());

    QStringList asked;
    // The callback stands in for examineFolder and notes each folder asked about, which lets the
    // last check prove that a folder was not looked at. The user and own folders look missing, so
    // a choice away from the program folder always means a new one.
    const DataFolderChoice choice = decideDataFolder(fx.places, [&](const QString& folder) {
        asked << folder;
        return folder == fx.places.programFolder ? stateOf(writable ? Look::Usable : Look::ReadOnly)
                                                 : stateOf(Look::Missing);
    });

    QCOMPARE(choice.folder, fx.folder(chosen));
    // A new user folder starts with the data files found beside the program.
    QCOMPARE(choice.copyFrom, chosen == u"user" ? fx.places.programFolder : QString());
    // Only the presence of a notice is checked here; its wording is checked in
    // unfitFolderIsPassedOver.
    QCOMPARE(!choice.notice.isEmpty(), told);
    // Choosing looks and never makes or copies anything.
    QCOMPARE(folderListing(fx.root.path()), before);
    // An installation's bin folder is not even tried with a write.
    if (installed && chosen == u"user")
        QVERIFY(!asked.contains(fx.places.programFolder));
}

// Each folder on the way is looked at as it is: someone else's, or open to others, is passed
// over for a new folder that starts afresh; one that cannot be written, for a new folder that
// starts with its data. Said once, when the new folder is made, except a refusal of the
// program folder, which stays the data folder's first choice.
void DataFolderTest::unfitFolderIsPassedOver_data() {
    // The three looks travel as int and are cast back to Look in the test. Empty text under chosen
    // means that no folder may be used, and under copyFrom that nothing may be handed on.
    QTest::addColumn<int>("program");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("own");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("copyFrom");
    QTest::addColumn<QStringList>("told");

    // Lets each row name its looks directly and does the conversions in one place. The phrases in
    // told need only occur somewhere in the notice, with the folder names still in braces.
    const auto row = [](const char* name, Look program, bool installed, Look user, Look own,
                        const char* chosen, const char* copyFrom, const QStringList& told) {
        QTest::newRow(name) << int(program) << installed << int(user) << int(own)
                            << QString::fromLatin1(chosen) << QString::fromLatin1(copyFrom) << told;
    };
    using L = Look;
    row("portable, read-only, with the data: a new user folder with it", L::ReadOnly, false,
        L::Missing, L::Missing, "user", "program",
        {"Larkspan cannot write to the folder {program}, so it could neither save your business "
         "profile nor print there.",
         "Larkspan keeps your data in {user} instead, starting with a copy of the data files "
         "(business profile, proposal book) found in {program}."});
    // The user folder already exists, so copyFrom must be empty: copying again would put the old
    // program data over what the user has saved since.
    row("the same once the user folder is made: nothing more is said", L::ReadOnly, false,
        L::Usable, L::Missing, "user", "", {});
    // A folder of the user's own, open to others, with the user's data: nothing starts afresh
    // elsewhere (a new book would give its numbers again), the command that mends it is told.
    row("portable, open to others, with the data: not started, mended by chmod", L::OpenToOthers,
        false, L::Missing, L::Missing, "", "",
        {"Larkspan did not use the folder {program} for your data: other users can change what it "
         "holds",
         "Larkspan has neither read nor changed anything in it.", "chmod go-w \"{program}\"",
         "Larkspan has not started, so that your business profile and proposal book are not "
         "replaced by empty ones in another folder."});
    // The user folder is in use already and nothing is copied, yet the notice still comes, because
    // the program folder is tried first at each start and refused each time.
    row("portable, someone else's: refused at every start", L::SomeoneElses, false, L::Usable,
        L::Missing, "user", "",
        {"Larkspan did not use the folder {program} for your data: it belongs to ", ", not to you",
         "sudo chown ", "Larkspan keeps your data in {user} instead."});
    row("installed, user folder open to others with the data: not started, mended by chmod",
        L::Usable, true, L::OpenToOthers, L::Missing, "", "",
        {"Larkspan did not use the folder {user} for your data: other users can change",
         "chmod 700 \"{user}\"", "Larkspan has not started"});
    // The data follows the folder that was passed over last with data that may be used: here the
    // user folder, not the installation's program folder.
    row("installed, user folder read-only: the own folder with its data", L::Usable, true,
        L::ReadOnly, L::Missing, "own", "user",
        {"Larkspan cannot write to the folder {user}",
         "starting with a copy of the data files (business profile, proposal book) found in "
         "{user}."});
    // The profile in someone else's user folder must not be taken over. The copy reaches back to
    // the program folder, which is only read-only and still the user's own.
    row("portable read-only, user folder someone else's: the own folder with the program's data",
        L::ReadOnly, false, L::SomeoneElses, L::Missing, "own", "program",
        {"Larkspan cannot write to the folder {program}",
         "Larkspan did not use the folder {user} for your data: it belongs to ",
         "found in {program}."});
    // Both folders are usable, and the own folder wins. Going back to the user folder would hide
    // everything saved in the own folder since it was made.
    row("the own folder, once made, stays the data folder", L::Usable, true, L::Usable, L::Usable,
        "own", "", {});
    // With the user folder read-only and the own folder someone else's there is nowhere left to
    // go, so the choice is empty and the notice must explain both refusals.
    row("no folder can serve", L::Usable, true, L::ReadOnly, L::SomeoneElses, "", "",
        {"Larkspan cannot write to the folder {user}", "Larkspan did not use the folder {own}"});
}

void DataFolderTest::unfitFolderIsPassedOver() {
    QFETCH(int, program);
    QFETCH(bool, installed);
    QFETCH(int, user);
    QFETCH(int, own);
    QFETCH(QString, chosen);
    QFETCH(QString, copyFrom);
    QFETCH(QStringList, told);

    Places fx;
    // Data in every folder there is (but an installation's bin folder): only the right one
    // may be handed on.
    if (!installed)
        putFile(fx.beside(QStringLiteral("BusinessInfo.txt")), AceCo);
    // Look is Missing exactly when no file may be written here, since putFile would make the
    // folder. The content differs from the program's profile to keep the two apart.
    if (Look(user) != Look::Missing)
        putFile(fx.inUserFolder(QStringLiteral("BusinessInfo.txt")), OldAceCo);
    if (installed)
        QVERIFY(QDir().mkpath(fx.places.installedShare));
    // A folder that is not in this table would look Missing, because value() falls back to the
    // enumerator with value 0.
    const QHash<QString, Look> looks{{fx.places.programFolder, Look(program)},
                                     {fx.places.userFolder, Look(user)},
                                     {fx.places.ownFolder, Look(own)}};
    const QStringList before = folderListing(fx.root.path());

    const DataFolderChoice choice = decideDataFolder(
        fx.places, [&](const QString& folder) { return stateOf(looks.value(folder)); });

    QCOMPARE(choice.folder, fx.folder(chosen));
    QCOMPARE(choice.copyFrom, fx.folder(copyFrom));
    // An empty list demands complete silence. It needs its own check because missingPhrases finds
    // nothing missing in any notice when there are no phrases.
    if (told.isEmpty())
        QCOMPARE(choice.notice, QString());
    // QFETCH made a copy of the row's list, so filling in this test's folder paths leaves the
    // table untouched.
    for (QString& phrase : told)
        phrase = fx.filled(phrase);
    QVERIFY2(missingPhrases(choice.notice, told).isEmpty(),
             qPrintable(choice.notice + u"\n\nmissing: "_s +
                        missingPhrases(choice.notice, told).join(u" | ")));
    QCOMPARE(folderListing(fx.root.path()), before);
}

// The owner is "user", "root", "other" or empty for a folder that is not made. The four answers
// are independent of each other, and the rows are picked so that each one is seen both true and
// false.
void DataFolderTest::examiningSeesOwnersAndPermissions_data() {
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("yours");
    QTest::addColumn<bool>("openToOthers");

    QTest::newRow("yours, closed to others") << "user" << 0700 << true << true << true << false;
    // Write permission for the group alone is enough to count as open to others, even though the
    // rest of the world is shut out.
    QTest::newRow("yours, your group may write") << "user" << 0770 << true << true << true << true;
    QTest::newRow("yours, all may write") << "user" << 0777 << true << true << true << true;
    QTest::newRow("yours, read-only") << "user" << 0500 << true << false << true << false;
    // A folder of root's counts as yours although the ordinary user cannot write it. Only an owner
    // who is neither the user nor root makes a folder someone else's.
    QTest::newRow("root's, closed to others") << "root" << 0755 << true << false << true << false;
    // The sticky bit in 01777 stops users from removing each other's files but not from adding new
    // ones, so the folder still counts as open.
    QTest::newRow("root's, all may write, as /tmp")
        << "root" << 01777 << true << true << true << true;
    QTest::newRow("someone else's") << "other" << 0755 << true << false << false << false;
    // Writable and yours part ways here: the write works, but the owner is a stranger. A check of
    // writing alone would accept this folder.
    QTest::newRow("someone else's, all may write")
        << "other" << 0777 << true << true << false << true;
    QTest::newRow("missing") << "" << 0 << false << false << false << false;
}

// The real look, by an ordinary user, whom the permissions stop.
void DataFolderTest::examiningSeesOwnersAndPermissions() {
    QFETCH(QString, owner);
    QFETCH(int, mode);
    QFETCH(bool, exists);
    QFETCH(bool, writable);
    QFETCH(bool, yours);
    QFETCH(bool, openToOthers);

    QTemporaryDir root;
    // QTemporaryDir makes a folder that only its owner may enter. When root runs the test, the
    // ordinary user could not reach the data folder inside without this.
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    const QString folder = root.filePath(QStringLiteral("data"));
    if (!owner.isEmpty()) {
        QVERIFY(QDir().mkdir(folder));
        // Uid 1 plays the stranger, being neither root nor the ordinary user.
        const uid_t uid = owner == u"user" ? OrdinaryUser::uid() : owner == u"root" ? 0 : 1;
        // Nothing needs giving when the folder already has the wanted owner, as for the "user"
        // rows run by an ordinary user. Those rows therefore still run without root, and the
        // others are skipped.
        if (uid != ::geteuid() && !giveTo(folder, uid, uid == 0 ? 0 : OrdinaryUser::gid()))
            QSKIP("only root can give a folder to another owner");
        // Set by chmod after the folder is made, because the umask would cut bits such as group
        // write from a mode given at creation.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)) == 0);
    }

    // Declared outside the block so that the result outlives the time spent as the ordinary user;
    // the comparisons and the cleanup come after it.
    FolderState state;
    {
        // Root is not stopped by permission bits, so a folder with mode 0500 would look writable
        // to it. The look must happen while this object lives.
        OrdinaryUser ordinary;
        if (!ordinary.active())
            QSKIP(qPrintable(ordinary.reason()));
        state = examineFolder(folder);
    }

    QCOMPARE(state.exists, exists);
    QCOMPARE(state.writable, writable);
    QCOMPARE(state.yours, yours);
    QCOMPARE(state.openToOthers, openToOthers);
    // Looking leaves nothing behind.
    if (exists && writable)
        QCOMPARE(folderListing(folder), QStringList());
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

namespace {

// How the folders stand when an ordinary user starts the program.
enum class Start {
    PortableFolderOfRoots,          // a portable copy of root's, holding a profile and a book
    UserFolderMadeReadOnly,         // an installed copy; the user's data folder is read-only
    UserFolderOfRootsOpenWithALink, // an installed copy; the data folder root made for all,
                                    // with a link planted at the working file
    PortableFolderOfSomeoneElse,    // a portable copy in another user's folder
};

// The names that putData writes, as folderListing reports them: relative to the folder, with
// Backup itself as an entry, in sorted order. Lists are compared entry by entry, so a file added
// to putData must be added here at its sorted place.
const QStringList AllDataFiles{"Backup", "Backup/BusinessInfo.txt", "BusinessInfo.txt",
                               "ProposalOptions.txt", "Proposals.db"};

// Writes one of each kind of data file, with the Backup profile different from the main one.
void putData(const QString& folder) {
    putFile(folder + QStringLiteral("/BusinessInfo.txt"), AceCo);
    putFile(folder + QStringLiteral("/Backup/BusinessInfo.txt"), OldAceCo);
    putFile(folder + QStringLiteral("/ProposalOptions.txt"), "options");
    putFile(folder + QStringLiteral("/Proposals.db"), "book");
}

// Sets exactly this mode, whatever the umask, and reports failure so that callers can stop before
// testing a folder in the wrong state.
bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Gives the folder, and everything in it, to the ordinary user; nothing to do when that user
// runs the test.
bool giveToOrdinaryUser(const QString& folder) {
    if (::geteuid() != 0)
        return true;
    // The empty entry stands for the folder itself, which its own listing does not contain.
    // Without it the user would own the files but not the folder, and could add nothing to it.
    const QStringList entries = QStringList{QString()} + folderListing(folder);
    for (const QString& entry : entries)
        if (!giveTo(QDir(folder).filePath(entry), OrdinaryUser::uid(), OrdinaryUser::gid()))
            return false;
    return true;
}

} // namespace

// The column listing is what the data folder holds right after the first start, before the test
// saves anything. The column toldEveryStart says whether the second start repeats the notice.
void DataFolderTest::ordinaryUserAlwaysGetsAFolderToWrite_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("listing");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("toldEveryStart");

    QTest::newRow("portable folder of root's holding a profile")
        << int(Start::PortableFolderOfRoots) << "user" << AllDataFiles
        << QStringList{"Larkspan cannot write to the folder {program}",
                       "Larkspan keeps your data in {user} instead, starting with a copy"}
        << false;
    QTest::newRow("user data folder made read-only")
        << int(Start::UserFolderMadeReadOnly) << "own" << AllDataFiles
        << QStringList{"Larkspan cannot write to the folder {user}",
                       "Larkspan keeps your data in {own} instead, starting with a copy"}
        << false;
    // Of the data only the installation's options file arrives. The profile planted in the open
    // folder must not be copied, since anyone could have written it.
    QTest::newRow("user data folder open to all, a link planted in it")
        << int(Start::UserFolderOfRootsOpenWithALink) << "own" << QStringList{"ProposalOptions.txt"}
        << QStringList{"Larkspan did not use the folder {user} for your data: other users can "
                       "change what it holds (its permissions are rwxrwxrwx)",
                       "Larkspan keeps your data in the new folder {own} instead."}
        << false;
    // The listing is empty because nothing is taken from a stranger's folder, and a portable copy
    // has no share folder to supply an options file. The notice repeats because the program folder
    // is tried again at each start.
    QTest::newRow("portable folder of someone else's")
        << int(Start::PortableFolderOfSomeoneElse) << "user" << QStringList()
        << QStringList{"Larkspan did not use the folder {program} for your data: it belongs to "
                       "daemon, not to you",
                       "sudo chown "}
        << true;
}

// The real start as an ordinary user: the data goes where the user can write it, the user is
// told why, and the profile and the working file can be saved there. The folders passed over
// are left as they were.
void DataFolderTest::ordinaryUserAlwaysGetsAFolderToWrite() {
    QFETCH(int, start);
    QFETCH(QString, chosen);
    QFETCH(QStringList, listing);
    QFETCH(QStringList, told);
    QFETCH(bool, toldEveryStart);

    Places fx;
    const bool root = ::geteuid() == 0;
    QVERIFY(setMode(fx.root.path(), 0755));
    // Made and handed over beforehand, because the ordinary user has to make the Larkspan or
    // Larkspan-private folder inside home/.local/share. Left to root, that would fail for a reason
    // this test is not about.
    const QString home = fx.root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.local/share")));
    QVERIFY(giveToOrdinaryUser(home));
    // Lies outside the data folders and is the target of the planted link. If the working file
    // were ever written through that link, this text would be lost.
    const QString precious = fx.root.filePath(QStringLiteral("precious.txt"));
    putFile(precious, "keep me");
    const QString& program = fx.places.programFolder;
    switch (Start(start)) {
    case Start::PortableFolderOfRoots:
        if (!root)
            QSKIP("a folder of root's is made by root only");
        // Root runs this case, so the files and the folder are root's. Mode 0755 then lets the
        // ordinary user read and copy the data but not write beside it.
        putData(program);
        QVERIFY(setMode(program, 0755));
        break;
    case Start::UserFolderMadeReadOnly:
        putFile(fx.places.installedShare + QStringLiteral("/ProposalOptions.txt"), "installed");
        putData(fx.places.userFolder);
        QVERIFY(giveToOrdinaryUser(fx.places.userFolder));
        // Comes after the files are in place, because a test not run by root could no longer put
        // them there. Mode 0555 still allows reading, which the copy into the own folder needs.
        QVERIFY(setMode(fx.places.userFolder, 0555));
        break;
    case Start::UserFolderOfRootsOpenWithALink:
        putFile(fx.places.installedShare + QStringLiteral("/ProposalOptions.txt"), "installed");
        putFile(fx.inUserFolder(QStringLiteral("BusinessInfo.txt")), "\"Planted Co\"\r\n");
        // The link bears the name of the working file that is written further down, so using this
        // folder would overwrite precious.txt.
        QVERIFY(QFile::link(precious, fx.inUserFolder(QStringLiteral("ProposalTemp.txt"))));
        QVERIFY(setMode(fx.places.userFolder, 0777));
        break;
    case Start::PortableFolderOfSomeoneElse:
        if (!root)
            QSKIP("a folder of another user's is made by root only");
        putData(program);
        // Uid 1 is the owner that the expected notice names as daemon.
        QVERIFY(giveTo(program, 1, 1));
        QVERIFY(setMode(program, 0755));
        break;
    }
    const QString dataFolder = fx.folder(chosen);
    // Keeps the folders that must stay untouched: only the program folder when the user folder is
    // chosen, both when the own folder is chosen.
    QStringList passedOver{program, fx.places.userFolder};
    passedOver.removeAll(dataFolder);
    QHash<QString, QStringList> before;
    for (const QString& folder : passedOver)
        before.insert(folder, folderListing(folder));
    for (QString& phrase : told)
        phrase = fx.filled(phrase);

    resetProgram();
    // Collects the messages shown to the user, so that their number and wording can be checked
    // after both starts.
    RecordingDesktop desktop;
    QStringList listed;
    FolderState state;
    int messagesAfterSecondStart = 0;
    {
        OrdinaryUser ordinary;
        if (!ordinary.active())
            QSKIP(qPrintable(ordinary.reason()));
        QVERIFY(useDataFolder(fx.places));
        QCOMPARE(App::AppFolder(), dataFolder);
        // Listed before the profile and the working file are saved, which would add
        // ProposalTemp.txt. The state is examined here too, while still the ordinary user, because
        // both ownership and writing depend on who looks.
        listed = folderListing(dataFolder);
        state = examineFolder(dataFolder);

        // Where the user used to be stopped: the profile saved, the working file written.
        LoadBusinessInfo();
        frmSetup.txtBusiness[0]->setText(QStringLiteral("Saved Co"));
        frmSetup.SaveBusiness();
        // The name starts with a backslash, yet the file is expected directly inside the data
        // folder, as the check of its content shows.
        OpenAppFileForOutput(QStringLiteral("\\ProposalTemp.txt"));
        FileTable::PrintLine(FileNum, QStringLiteral("The work."));
        FileTable::Close(FileNum);

        // The second start finds the data folder already made. It must settle on the same folder,
        // and its messages add to those of the first.
        QVERIFY(useDataFolder(fx.places));
        QCOMPARE(App::AppFolder(), dataFolder);
        messagesAfterSecondStart = int(desktop.messages.size());
    }
    // Cleaning up comes before the checks, because a failing check leaves the test at once and the
    // next row would inherit this data folder.
    resetProgram();
    App::setAppFolder(QString());
    // Writable again so that the temporary folder can be removed: a user other than root cannot
    // delete files from a read-only folder.
    if (Start(start) == Start::UserFolderMadeReadOnly)
        setMode(fx.places.userFolder, 0755);

    QCOMPARE(listed, listing);
    QVERIFY(state.yours && !state.openToOthers && state.writable);
    QVERIFY(!desktop.messages.isEmpty());
    const QString notice = desktop.messages[0].text;
    QVERIFY2(missingPhrases(notice, told).isEmpty(),
             qPrintable(notice + u"\n\nmissing: "_s + missingPhrases(notice, told).join(u" | ")));
    // Counts both starts together: two messages when the refusal is repeated, one when it was said
    // only as the new folder was made.
    QCOMPARE(messagesAfterSecondStart, toldEveryStart ? 2 : 1);
    QVERIFY(
        readTestFile(dataFolder + QStringLiteral("/BusinessInfo.txt")).startsWith("\"Saved Co\""));
    // The line is expected to end in a carriage return and a line feed, although the test runs on
    // a Unix system.
    QCOMPARE(readTestFile(dataFolder + QStringLiteral("/ProposalTemp.txt")),
             QByteArray("The work.\r\n"));
    // Compares names only, so it shows that nothing was added or removed there; the check of
    // precious.txt covers writing through the link.
    for (const QString& folder : passedOver)
        QCOMPARE(folderListing(folder), before.value(folder));
    QCOMPARE(readTestFile(precious), QByteArray("keep me"));
}

void DataFolderTest::ownFolderOpenToAllIsMendedNotReplaced_data() {
    QTest::addColumn<bool>("portable");
    QTest::addColumn<QString>("command");
    // The commands differ by folder: go-w takes away only the write permission of group and
    // others, so they can still read and run a portable copy, while 700 closes the data folder to
    // them entirely.
    QTest::newRow("portable copy's folder") << true << "chmod go-w \"{program}\"";
    QTest::newRow("installed copy's data folder") << false << "chmod 700 \"{user}\"";
}

// A folder of the user's own with the user's book, opened to all by mistake: the program does
// not start afresh elsewhere (a new book would give its numbers again) but says the command
// that mends it, and once it is mended, starts on that folder again.
void DataFolderTest::ownFolderOpenToAllIsMendedNotReplaced() {
    QFETCH(bool, portable);
    QFETCH(QString, command);
    Places fx;
    QVERIFY(setMode(fx.root.path(), 0755));
    const QString home = fx.root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.local/share")));
    QVERIFY(giveToOrdinaryUser(home));
    const QString folder = portable ? fx.places.programFolder : fx.places.userFolder;
    if (!portable)
        putFile(fx.places.installedShare + QStringLiteral("/ProposalOptions.txt"), "installed");
    putData(folder);
    QVERIFY(giveToOrdinaryUser(folder));
    // Set after the folder is handed over, and on the folder alone. Taking go-w from 0777 gives
    // 0755, the mode set further down as the mending; it serves both rows because only write
    // permission for others makes a folder open.
    QVERIFY(setMode(folder, 0777));
    // Lists the whole temporary tree, so a user or own folder made by mistake would show up as
    // well.
    const QStringList before = folderListing(fx.root.path());

    resetProgram();
    RecordingDesktop desktop;
    {
        OrdinaryUser ordinary;
        if (!ordinary.active())
            QSKIP(qPrintable(ordinary.reason()));
        // False means that the program must not go on. The reason has already been shown as the
        // single message checked below.
        QVERIFY(!useDataFolder(fx.places));
        QCOMPARE(folderListing(fx.root.path()), before); // no folder made, nothing moved
        QCOMPARE(desktop.messages.size(), 1);
        const QString notice = desktop.messages[0].text;
        const QStringList told{fx.filled(command), "Larkspan has not started"};
        QVERIFY2(missingPhrases(notice, told).isEmpty(), qPrintable(notice));
        // Mended as told.
        QVERIFY(setMode(folder, 0755));
        QVERIFY(useDataFolder(fx.places));
        QCOMPARE(App::AppFolder(), folder);
    }
    resetProgram();
    App::setAppFolder(QString());
}

// An empty name stands for the temporary folder itself, a relative name for something inside it,
// and a name starting with a slash is used as it stands.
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
    // Made for the row that names a file, but present in every row, so the listing is never empty.
    putFile(root.filePath(QStringLiteral("file")), "x");
    const QString path = folder.startsWith(u'/') ? folder : root.filePath(folder);
    const QStringList before = folderListing(root.path());

    // Trying a write means making something in the folder, and the listing afterwards proves that
    // it was taken away again.
    QCOMPARE(folderCanBeWritten(path), writable);
    QCOMPARE(folderListing(root.path()), before);
}

void DataFolderTest::newUserFolderGetsTheDataFilesOnce() {
    Places fx;
    putFile(fx.beside(QStringLiteral("BusinessInfo.txt")), AceCo);
    putFile(fx.beside(QStringLiteral("Backup/BusinessInfo.txt")), OldAceCo);
    // Shows that backups of the options are carried over too, not just the backup of the profile.
    putFile(fx.beside(QStringLiteral("Backup/ProposalOptions.txt")), "backup options");
    putFile(fx.beside(QStringLiteral("ProposalOptions.txt")), "options");
    putFile(fx.beside(QStringLiteral("Proposals.db")), "book");
    // Must stay behind: only the listed data files move, not whatever lies beside the program.
    putFile(fx.beside(QStringLiteral("ProposalTemp.txt")), "working copy, not data");
    // Competes with the options file beside the program. The copy is expected to hold "options",
    // so the file beside the program wins over the installation's.
    putFile(fx.places.installedShare + QStringLiteral("/ProposalOptions.txt"), "installed");
    const QStringList programListing = folderListing(fx.places.programFolder);

    // An empty result means success; otherwise the result is the message for the user.
    QCOMPARE(prepareDataFolder(fx.places.userFolder, fx.places, fx.places.programFolder),
             QString());

    QCOMPARE(folderListing(fx.places.userFolder),
             (QStringList{"Backup", "Backup/BusinessInfo.txt", "Backup/ProposalOptions.txt",
                          "BusinessInfo.txt", "ProposalOptions.txt", "Proposals.db"}));
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("BusinessInfo.txt"))), AceCo);
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("Backup/BusinessInfo.txt"))), OldAceCo);
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("ProposalOptions.txt"))),
             QByteArray("options"));
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("Proposals.db"))), QByteArray("book"));
    // Open to its owner alone.
    QCOMPARE(QFileInfo(fx.places.userFolder).permissions() &
                 ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The program folder is only read, and no staging folder is left beside the new one.
    QCOMPARE(folderListing(fx.places.programFolder), programListing);
    // Hidden entries are included so that a leftover with a name starting with a dot would be
    // noticed too.
    QCOMPARE(QDir(QFileInfo(fx.places.userFolder).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Larkspan"});

    // Once: a later start keeps what the user has made of the folder.
    putFile(fx.inUserFolder(QStringLiteral("BusinessInfo.txt")), OldAceCo);
    // With the profile changed and the book removed, a second copy would betray itself both ways:
    // by the old profile coming back or by the book reappearing.
    QVERIFY(QFile::remove(fx.inUserFolder(QStringLiteral("Proposals.db"))));
    QCOMPARE(prepareDataFolder(fx.places.userFolder, fx.places, fx.places.programFolder),
             QString());
    QCOMPARE(fileBytes(fx.inUserFolder(QStringLiteral("BusinessInfo.txt"))), OldAceCo);
    QVERIFY(!QFileInfo::exists(fx.inUserFolder(QStringLiteral("Proposals.db"))));

    // The program folder itself is never prepared.
    const QStringList before = folderListing(fx.root.path());
    // Source and target are the same folder here. The call must succeed without touching anything,
    // not even bringing in the installation's options file.
    QCOMPARE(prepareDataFolder(fx.places.programFolder, fx.places, fx.places.programFolder),
             QString());
    QCOMPARE(folderListing(fx.root.path()), before);
}

void DataFolderTest::installationsProposalOptionsComeWhenNoneIsBeside() {
    Places fx;
    putFile(fx.places.installedShare + QStringLiteral("/ProposalOptions.txt"), "installed");
    // This profile must not reach the new folder, because the call below names no folder to copy
    // from. The options file still comes, as it is taken from the installation's share folder.
    putFile(fx.beside(QStringLiteral("BusinessInfo.txt")), AceCo);

    // A folder that starts afresh takes nothing from beside the program.
    QCOMPARE(prepareDataFolder(fx.places.userFolder, fx.places, QString()), QString());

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
    // Without a user folder there is no path to report, so the message tells the user to set HOME
    // instead.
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
    // A file in the way of home/.local/share stops root as well, which missing permissions would
    // not. The nearest real folder is then home, the one that the expected message tells the user
    // to check.
    putFile(fx.root.filePath(QStringLiteral("home/.local")), "a file, not a folder");
    fx.places.userFolder = userFolder.isEmpty() ? QString() : fx.root.filePath(userFolder);
    const QStringList before = folderListing(fx.root.path());

    const QString failure =
        prepareDataFolder(fx.places.userFolder, fx.places, fx.places.programFolder);

    // In the first row arg fills in each %1. The second row has none, and arg then returns the
    // text unchanged apart from a warning in the test log.
    QCOMPARE(failure, message.arg(fx.root.path()));
    QCOMPARE(folderListing(fx.root.path()), before);
}

void DataFolderTest::instanceLockLivesBesideTheData() {
    QTemporaryDir data;
    App::setAppFolder(data.path());
    // With no path set, the lock path is worked out from the data folder, so this must come before
    // the path is read.
    App::setInstanceLockPath(QString());
    const QString lockPath = App::instanceLockPath();
    const bool previous = App::PrevInstance();
    // A second lock on the same file, tried without waiting. It must fail, which proves that
    // PrevInstance took the lock at this path and still holds it.
    const bool lockedBeside = QLockFile(lockPath).tryLock(0);

    // A data folder that cannot hold a lock: the lock goes elsewhere.
    const QString missing = data.filePath(QStringLiteral("gone"));
    // Only the data folder changes here, so a different answer shows that the lock path follows it
    // instead of being fixed by the first call.
    App::setAppFolder(missing);
    const QString elsewhere = App::instanceLockPath();
    // Cleared before the checks, so that a failing one does not leave the process pointing at a
    // temporary folder that is about to vanish.
    App::setInstanceLockPath(QString());
    App::setAppFolder(QString());

    QCOMPARE(lockPath, data.filePath(QStringLiteral(".larkspan.lock")));
    QVERIFY(!previous);
    QVERIFY(!lockedBeside);
    QVERIFY(!elsewhere.startsWith(missing));
    QVERIFY(elsewhere.endsWith(QStringLiteral(".lock")));
}

// Supplies the main function for this test class. The include after it is needed because a class
// with Q_OBJECT defined in a .cpp file must have its moc code compiled in that same file.
LARKSPAN_TEST_MAIN(DataFolderTest)
#include "tst_data_folder.moc"
