/*
 * Checks how the business profile is read, edited and saved by driving the real forms with mouse
 * and key events and then comparing files on disk byte for byte. Most tests build a
 * ProgramFixture, place a profile and perhaps a Backup copy through it, start the program, and act
 * on the profile form. Expected files come from record(), and expected boxes from lists padded by
 * eightFields(). Program state lives in globals such as frmSetup and BusinessName, so a second run
 * inside one test needs resetProgram() first, while the fixture and its files carry over. Files
 * have to be in place before the start, because the profile is read then.
 */
#include "AppInfo.h"
#include "BusinessProfile.h"
#include "FolderFaults.h"
#include "Form.h"
#include "FormWindow.h"
#include "FormsTestSupport.h"
#include "ImageBox.h"
#include "Label.h"
#include "Master.h"
#include "ProfileReading.h"
#include "RuntimeError.h"
#include "SmallDisk.h"
#include "TextBox.h"
#include "app/frmSplash.h"
#include "app/frmStartup.h"
#include "profile/frmSetup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

// Both paths are relative to the app folder and go through the fixture, which turns them into real
// paths. A save writes the same bytes to both.
const QString Profile = QStringLiteral("\\BusinessInfo.txt");
const QString ProfileMirror = QStringLiteral("\\Backup\\BusinessInfo.txt");

// The one-line record the way the file holds it, UTF-8 encoded.
QByteArray record(const QStringList& fields) {
    // Quotes inside a field are not escaped and missing fields are not added, so callers pass
    // quote-free lists that are already eight long. Eight empty fields give sixteen quotes, seven
    // commas and CR LF, 25 bytes in all.
    return (QStringLiteral("\"") + fields.join(QStringLiteral("\",\"")) + QStringLiteral("\"\r\n"))
        .toUtf8();
}

// Pads with empty strings at the end, so {"Ace Co", "1 Main St"} gains six. A list that is already
// long enough comes back unchanged; nothing is cut off.
QStringList eightFields(QStringList fields) {
    while (fields.size() < BusinessFieldCount)
        fields << QString();
    return fields;
}

// What the profile form's boxes hold; the form is loaded for it if it was not yet, as it
// is when it is first shown.
QStringList boxTexts() {
    frmSetup.window();
    QStringList texts;
    for (TextBox* box : frmSetup.txtBusiness)
        texts << box->text();
    return texts;
}

// Types as a user does: characters outside plain ASCII arrive as key events that carry
// the character as their text.
void typeInto(TextBox* box, const QString& text) {
    for (QChar c : text) {
        // The loop goes by UTF-16 unit, so a character outside the Basic Multilingual Plane would
        // arrive as two separate key events. The texts typed in these tests have none.
        if (c.unicode() >= 32 && c.unicode() < 127)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Selecting everything first lets a single Backspace empty the box whatever its length, and
// wherever the click before it put the caret.
void clearBox(TextBox* box) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
}

// Replaces the content instead of adding to it; an empty text just leaves the box empty. The click
// gives the box the focus, and it keeps it afterwards, which ctrlSSavesLikeTheLogo() relies on.
void retype(int index, const QString& text) {
    TextBox* box = frmSetup.txtBusiness[index];
    QTest::mouseClick(box, Qt::LeftButton);
    clearBox(box);
    typeInto(box, text);
}

// Saving hangs on this image. The tests read the files right after the call, so the save has to be
// finished when the click returns.
void clickLogo() {
    QTest::mouseClick(frmSetup.Image1, Qt::LeftButton);
}

// Starts the program and goes on from the splash; without ProposalOptions.txt that
// leads to the profile form.
bool startAtProfileForm() {
    // Reports failure through the return value, since QVERIFY returns without a value and cannot
    // be used in a function that returns bool. Callers wrap the call in QVERIFY, so a failed start
    // ends the test itself and not just this helper.
    if (!startProgram())
        return false;
    QTest::mouseClick(frmSplash.cmdContinue, Qt::LeftButton);
    settle();
    if (!frmSetup.IsVisible())
        return false;
    // The form is made the active window so that the key events and focus checks that follow find
    // it ready for input.
    activate(&frmSetup.window());
    return true;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row.
class BusinessProfileTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every start of the program in this class uses a lock
    // file in the temporary folder.
    void initTestCase() {
        App::setInstanceLockPath(m_lockFolder.filePath(QStringLiteral("larkspan.lock")));
    }
    // The path is replaced while m_lockFolder still exists. Otherwise the setting would go on
    // naming a folder that is deleted together with this object.
    void cleanupTestCase() { App::setInstanceLockPath(QString()); }

    void savesTheDocumentedBytes_data();
    void savesTheDocumentedBytes();
    void fieldsSurviveSaveAndReload_data();
    void fieldsSurviveSaveAndReload();
    void readsProfilesFromTheWindowsProgram_data();
    void readsProfilesFromTheWindowsProgram();
    void doubleQuoteIsRefusedWhenTyped_data();
    void doubleQuoteIsRefusedWhenTyped();
    void doubleQuoteIsDroppedFromPastedText();
    void damagedFileIsReadAsFarAsItGoes_data();
    void damagedFileIsReadAsFarAsItGoes();
    void extraFieldsAreReadAndNothingIsReplaced_data();
    void extraFieldsAreReadAndNothingIsReplaced();
    void damagedProfileIsSetAsideForAWholeBackup_data();
    void damagedProfileIsSetAsideForAWholeBackup();
    void oversizedProfileIsSetAside_data();
    void oversizedProfileIsSetAside();
    void unusedProfileThatCannotBeSetAsideIsLeftAlone();
    void failingSaveKeepsThePreviousProfile_data();
    void failingSaveKeepsThePreviousProfile();
    void clickingTheLogoTwiceWritesTheSameBytes();
    void ctrlSSavesLikeTheLogo();
    void menuSavesEvenWhenNothingChanged();
    void randomInputNeverBreaksTheReader();

private:
    // A member and not a local of initTestCase(), because QTemporaryDir deletes its folder when it
    // is destroyed and the lock path has to hold for all the tests.
    QTemporaryDir m_lockFolder;
};

void BusinessProfileTest::savesTheDocumentedBytes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QByteArray>("bytes");

    // The bytes are spelled out in hex and not built with record(), so a mistake in that helper
    // cannot hide one in the program. The length adds up: 25 bytes of quotes, commas and line end,
    // 6 for the name and 2 for the state make 33.
    QTest::newRow("Ace Co in NY: 33 bytes")
        << "Ace Co"
        << "NY"
        << QByteArray::fromHex(
               "2241636520436F222C22222C22222C22222C224E59222C22222C22222C22220D0A");
    QTest::newRow("empty profile: 25 bytes")
        << ""
        << "" << QByteArray::fromHex("22222C22222C22222C22222C22222C22222C22222C22220D0A");
}

void BusinessProfileTest::savesTheDocumentedBytes() {
    QFETCH(QString, name);
    QFETCH(QString, state);
    QFETCH(QByteArray, bytes);

    ProgramFixture fx;
    QVERIFY(startAtProfileForm());
    // Neither the start nor showing the form may create Backup. The check after the click then
    // proves that the save itself made the folder.
    QVERIFY(!fx.exists(QStringLiteral("\\Backup")));
    retype(0, name);
    retype(4, state);

    clickLogo();

    QCOMPARE(fx.readFile(Profile), bytes);
    QVERIFY(QFileInfo(fx.path(QStringLiteral("\\Backup"))).isDir());
    QCOMPARE(fx.readFile(ProfileMirror), bytes);
    // A save also brings the program's own variables up to date, not just the files.
    QCOMPARE(BusinessName, name);
    QCOMPARE(BusinessState, state);
    QCOMPARE(boxTexts(), eightFields({name, "", "", "", state}));
    QVERIFY(fx.desktop.messages.isEmpty());
}

void BusinessProfileTest::fieldsSurviveSaveAndReload_data() {
    QTest::addColumn<QStringList>("fields");

    // Separators inside quotes belong to the field. If the reader split at them, "Smith, Jones &
    // Co" would become two fields and push all later ones along by one.
    QTest::newRow("commas inside fields")
        << QStringList{"Smith, Jones & Co", "Suite 4, Floor 2", "", "Albany", "NY", "12207",
                       "(518) 555-0100",    "555,0101"};
    // Nothing may be trimmed, neither at the ends of a field nor in a field made of spaces alone.
    QTest::newRow("leading and trailing spaces")
        << QStringList{"  Ace Co  ", " 12 Elm St", "Rear ", "  ", "NY", " 12207 ", "", " "};
    QTest::newRow("Latin letters")
        << QStringList{"Müller Bau", "Hauptstraße 5", "", "Köln", "NW", "50667", "", ""};
    // Ł and ź have no place in Latin-1 or in Windows-1252, so this row passes only if the file is
    // written and read as Unicode.
    QTest::newRow("letters beyond Latin-1")
        << QStringList{"Łódź Tiling", "ul. Piotrkowska 1", "€ and ™", "Łódź", "", "90-001", "", ""};
    QTest::newRow("every field filled")
        << QStringList{"Ace Roofing", "1 Main St", "PO Box 9",     "Troy",
                       "NY",          "12180",     "518-555-0199", "518-555-0198"};
}

void BusinessProfileTest::fieldsSurviveSaveAndReload() {
    QFETCH(QStringList, fields);

    ProgramFixture fx;
    QVERIFY(startAtProfileForm());
    for (int i = 0; i < BusinessFieldCount; ++i)
        retype(i, fields[i]);
    // Compared before the save as well, so that a fault in typing shows up here and not as a wrong
    // file.
    QCOMPARE(boxTexts(), fields);

    clickLogo();
    QCOMPARE(fx.readFile(Profile), record(fields));
    QCOMPARE(fx.readFile(ProfileMirror), record(fields));
    QCOMPARE(boxTexts(), fields);

    // A new run of the program reads back what was typed.
    resetProgram();
    // The fixture outlives the reset, so this start finds the files the first run wrote. Only the
    // splash is reached this time; boxTexts() loads the profile form by itself.
    QVERIFY(startProgram());
    QCOMPARE(businessFields(), fields);
    QCOMPARE(boxTexts(), fields);
    QCOMPARE(frmSplash.lblLicenseTo->Caption(), QStringLiteral("Licensed to ") + fields[0]);
}

void BusinessProfileTest::readsProfilesFromTheWindowsProgram_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");

    // The literal is broken after \xDF because a hex escape takes in every hex digit that follows:
    // "\xDFe" would be read as one oversized escape. The break after \x93 in the next row has the
    // same reason, as B is a hex digit too.
    QTest::newRow("umlauts and sharp s")
        << QByteArray("\"M\xFCller Bau\",\"Hauptstra\xDF"
                      "e 5\",\"\",\"K\xF6ln\","
                      "\"NW\",\"50667\",\"\",\"\"\r\n")
        << QStringList{"Müller Bau", "Hauptstraße 5", "", "Köln", "NW", "50667", "", ""};
    // In Latin-1 the bytes 80 to 9F are control characters, while Windows-1252 has printable ones
    // at most of them: 80 is the euro sign, 93 and 94 are curly quotes, 96 is a dash. Curly quotes
    // are ordinary text and do not end a field.
    QTest::newRow("the range that differs from Latin-1")
        << QByteArray("\"\x93"
                      "Best\x94 Roofing\",\"\x80 100 Rd\",\"\",\"\",\"\",\"\",\"\x96\",\"\"\r\n")
        << QStringList{"“Best” Roofing", "€ 100 Rd", "", "", "", "", "–", ""};
}

// The bytes of neither row are valid UTF-8, so the reader has to notice that and take them as
// Windows-1252 instead.
void BusinessProfileTest::readsProfilesFromTheWindowsProgram() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);

    ProgramFixture fx;
    fx.writeFile(Profile, bytes);
    QVERIFY(startAtProfileForm());
    QCOMPARE(boxTexts(), fields);

    // Saved again, the profile is written in UTF-8.
    clickLogo();
    // The fields stay the same but the file grows: the euro sign takes one byte in the old form
    // and three in UTF-8.
    QCOMPARE(fx.readFile(Profile), record(fields));
    QCOMPARE(boxTexts(), fields);
}

void BusinessProfileTest::doubleQuoteIsRefusedWhenTyped_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("name") << 0 << "Ace \"Best\" Co"
                          << "Ace Best Co";
    // With no profile on disk the box starts out empty, so a refused quote must leave it empty.
    QTest::newRow("city, only a quote") << 3 << "\""
                                        << "";
    QTest::newRow("fax, quote at the end") << 7 << "555-0101\""
                                           << "555-0101";
}

void BusinessProfileTest::doubleQuoteIsRefusedWhenTyped() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    ProgramFixture fx;
    QVERIFY(startAtProfileForm());
    QTest::mouseClick(frmSetup.txtBusiness[box], Qt::LeftButton);
    QTest::keyClicks(frmSetup.txtBusiness[box], typed);
    QCOMPARE(frmSetup.txtBusiness[box]->text(), shown);

    // What is saved is what the box shows, and it reads back the same.
    clickLogo();
    // Only the box typed into may differ from an empty profile. A quote that got through would
    // close its field early in the file and spoil the fields behind it.
    QStringList expected = eightFields({});
    expected[box] = shown;
    QCOMPARE(fx.readFile(Profile), record(expected));
    QCOMPARE(boxTexts(), expected);
}

void BusinessProfileTest::doubleQuoteIsDroppedFromPastedText() {
    ProgramFixture fx;
    QVERIFY(startAtProfileForm());
    TextBox* name = frmSetup.txtBusiness[0];
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, "The ");
    QApplication::clipboard()->setText(QStringLiteral("\"Quoted\" Name, Inc."));
    // The text goes in at the caret, behind "The ". Unlike a refused key, the paste is not turned
    // down as a whole: its two quotes are dropped and the rest stays, comma included.
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(name->text(), QStringLiteral("The Quoted Name, Inc."));

    clickLogo();
    QCOMPARE(fx.readFile(Profile), record(eightFields({"The Quoted Name, Inc."})));
}

void BusinessProfileTest::damagedFileIsReadAsFarAsItGoes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("empty file") << QByteArray("") << eightFields({});
    QTest::newRow("only a line end") << QByteArray("\r\n") << eightFields({});
    // The missing fields come out empty, not absent, so callers can count on eight entries.
    QTest::newRow("fewer than eight fields")
        << QByteArray("\"Ace Co\",\"1 Main St\"\r\n") << eightFields({"Ace Co", "1 Main St"});
    // The end of the file closes the open field, and what was read of it is kept.
    QTest::newRow("missing closing quote")
        << QByteArray("\"Ace Co\",\"1 Main") << eightFields({"Ace Co", "1 Main"});
    // Reading stops counting at eight: "i" and "j" are passed over and do not shift the others.
    QTest::newRow("more than eight fields")
        << QByteArray("\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\"\r\n")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"};
    // A line end separates fields just as a comma does, so the second line supplies the second
    // field. The empty quotes on the third line give an empty field that looks the same as
    // padding.
    QTest::newRow("fields split over lines") << QByteArray("\"Ace Co\"\r\n\"1 Main St\"\r\n\"\"")
                                             << eightFields({"Ace Co", "1 Main St"});
    // The length 12 is passed because the data holds NUL bytes, at which a plain string
    // constructor would stop; the fromUtf16() calls give theirs for the same reason. The leading
    // FF FE is read as two characters and not as a UTF-16 byte order mark.
    QTest::newRow("binary junk") << QByteArray("\xFF\xFE\x00\x01,\"x\x00y\",\x7F", 12)
                                 << eightFields({QString::fromUtf16(u"\u00FF\u00FE\u0000\u0001", 4),
                                                 QString::fromUtf16(u"x\u0000y", 3),
                                                 QStringLiteral("\x7F")});

    // The largest profile that is still read.
    const QByteArray longName(BusinessInfoSizeLimit - 40, 'A');
    // Around the name stand 27 bytes: the 25 of an empty record and the 2 of NY. With a name 40
    // short of the limit, the file ends up 13 bytes below it.
    QTest::newRow("a name of almost 1 MB")
        << QByteArray("\"" + longName + "\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n")
        << eightFields({QString::fromLatin1(longName), "", "", "", "NY"});
}

void BusinessProfileTest::damagedFileIsReadAsFarAsItGoes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);

    ProgramFixture fx;
    fx.writeFile(Profile, bytes);
    // Fields left from before must not show through where the file has none.
    for (int i = 0; i < BusinessFieldCount; ++i)
        *businessField(i) = QStringLiteral("stale");

    try {
        QVERIFY(startProgram());
    } catch (...) {
        // Catching everything turns an escaped exception into a failure of this row, so that the
        // remaining rows still get their turn.
        QFAIL("reading the profile let a failure escape");
    }

    // There is no Backup copy here, so even a damaged file is read without a word to the user.
    // damagedProfileIsSetAsideForAWholeBackup() uses several of the same inputs with a whole copy
    // beside them, and there they are reported.
    QVERIFY(fx.desktop.messages.isEmpty());
    QCOMPARE(fx.desktop.programEnds, 0);
    QCOMPARE(businessFields(), fields);
    QCOMPARE(boxTexts(), fields);
    QVERIFY(frmSplash.IsVisible());
    QCOMPARE(frmSplash.lblLicenseTo->Caption(), QStringLiteral("Licensed to ") + fields[0]);
    // Reading never writes.
    QCOMPARE(fx.readFile(Profile), bytes);
}

void BusinessProfileTest::extraFieldsAreReadAndNothingIsReplaced_data() {
    QTest::addColumn<QByteArray>("newer");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("a ninth field")
        << QByteArray("\"New Co\",\"1 Main St\",\"\",\"Troy\",\"NY\",\"12180\",\"\",\"\","
                      "\"Suite 5\"\r\n")
        << QStringList{"New Co", "1 Main St", "", "Troy", "NY", "12180", "", ""};
    // The unclosed quote stands in the eleventh field, past the eight that count, so it is no sign
    // of damage. The same flaw in the eighth field is one, as a row of
    // damagedProfileIsSetAsideForAWholeBackup_data() shows.
    QTest::newRow("several more, the last one unclosed")
        << QByteArray("\"New Co\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"555-0199\",\"x\",\"y\",\"z")
        << eightFields({"New Co", "", "", "", "NY", "", "", "555-0199"});
    // A missing line end does not make a profile damaged either.
    QTest::newRow("an empty ninth field, no line end")
        << QByteArray("\"New Co\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"")
        << eightFields({"New Co"});
}

// A newer profile with fields beyond the eight is read as the file format reads it, the first
// eight, and is not mistaken for a damaged one: the older Backup copy does not replace it.
void BusinessProfileTest::extraFieldsAreReadAndNothingIsReplaced() {
    QFETCH(QByteArray, newer);
    QFETCH(QStringList, fields);

    ProgramFixture fx;
    const QByteArray older = record(eightFields({"Old Co", "", "", "", "NY"}));
    fx.writeFile(Profile, newer);
    fx.writeFile(ProfileMirror, older);

    QVERIFY(startProgram());

    QCOMPARE(businessFields(), fields);
    QCOMPARE(boxTexts(), fields);
    QCOMPARE(frmSplash.lblLicenseTo->Caption(), QStringLiteral("Licensed to New Co"));
    QVERIFY(fx.desktop.messages.isEmpty());
    QCOMPARE(fx.readFile(Profile), newer);
    QCOMPARE(fx.readFile(ProfileMirror), older);
    // The full listing proves that no file was set aside and no temporary file was left behind.
    QCOMPARE(folderListing(fx.appFolder()),
             (QStringList{"Backup", "Backup/BusinessInfo.txt", "BusinessInfo.txt"}));
}

void BusinessProfileTest::damagedProfileIsSetAsideForAWholeBackup_data() {
    QTest::addColumn<QByteArray>("damaged");

    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("only a line end") << QByteArray("\r\n");
    // Apart from the NUL this is a proper record of eight quoted fields, so the NUL alone has to
    // mark it as damaged. It is added as a separate one-byte array because a string literal would
    // end there.
    QTest::newRow("a NUL inside a field") << QByteArray("\"Ace") + QByteArray(1, '\0') +
                                                 "Co\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    QTest::newRow("not text") << QByteArray("\x01\x02\x03\x04\xFF\xFE");
    QTest::newRow("fewer than eight fields") << QByteArray("\"Ace Co\",\"1 Main St\"\r\n");
    QTest::newRow("missing closing quote")
        << QByteArray("\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h");
    // All eight fields are present, but a whole profile has them on one line.
    QTest::newRow("fields split over lines")
        << QByteArray("\"a\",\"b\",\"c\",\"d\"\r\n\"e\",\"f\",\"g\",\"h\"\r\n");
    // After the closing quote of the eighth field a comma with more fields or the end of the line
    // may follow; a loose "i" may not.
    QTest::newRow("something else after the eighth field")
        << QByteArray("\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\"i\r\n");
    // Seven commas make eight fields, and the reader could take them in, as
    // menuSavesEvenWhenNothingChanged() shows with a similar file. Beside a whole Backup copy the
    // missing quotes are still enough to set the file aside.
    QTest::newRow("bare fields") << QByteArray("Ace Co,,,,NY,,,\r\n");
}

// A damaged profile beside a whole Backup copy is not used: it is set aside under a dated
// name, never overwritten, the copy comes back, and the user is told both. The next save
// cannot spread the damage to the backup.
void BusinessProfileTest::damagedProfileIsSetAsideForAWholeBackup() {
    QFETCH(QByteArray, damaged);

    ProgramFixture fx;
    const QStringList good = eightFields({"Ace Co", "1 Main St", "", "Troy", "NY"});
    fx.writeFile(Profile, damaged);
    fx.writeFile(ProfileMirror, record(good));
    const QString aside = QStringLiteral("\\BusinessInfo damaged 2026-12-15.txt");

    QVERIFY(startAtProfileForm());
    QCOMPARE(boxTexts(), good);
    // The good copy has been written back as the profile during the start, before any save by the
    // user.
    QCOMPARE(fx.readFile(Profile), record(good));
    QCOMPARE(fx.readFile(ProfileMirror), record(good));
    QCOMPARE(fx.readFile(aside), damaged);
    QCOMPARE(fx.desktop.messages.size(), 1);
    QCOMPARE(fx.desktop.messages[0].text,
             QStringLiteral("The business profile cannot be read: it does not hold the eight "
                            "fields of a profile.\n\n%1\n\nIt has been set aside, unchanged, as\n"
                            "%2\n\nLarkspan goes on with the copy in Backup:\n%3")
                 .arg(fx.path(Profile), fx.path(aside), fx.path(ProfileMirror)));

    // The same again the same day: the first one set aside stays as it is.
    resetProgram();
    // Backup is still whole from the first round, so this one-field profile is set aside as well.
    // The name for that day is taken, which is why "(2)" is added to it.
    fx.writeFile(Profile, "\"Second\"");
    QVERIFY(startProgram());
    QCOMPARE(fx.readFile(aside), damaged);
    QCOMPARE(fx.readFile(QStringLiteral("\\BusinessInfo damaged 2026-12-15 (2).txt")),
             QByteArray("\"Second\""));
    QCOMPARE(fx.readFile(Profile), record(good));

    // With a damaged backup too there is no better copy: the profile is read as far as it
    // goes and neither file is touched.
    resetProgram();
    // Messages from the earlier starts are still in the list. Clearing it makes the isEmpty()
    // check below speak for this start alone.
    fx.desktop.messages.clear();
    fx.writeFile(Profile, damaged);
    fx.writeFile(ProfileMirror, "\"Half");
    QVERIFY(startProgram());
    QCOMPARE(fx.readFile(Profile), damaged);
    QCOMPARE(fx.readFile(ProfileMirror), QByteArray("\"Half"));
    QVERIFY(fx.desktop.messages.isEmpty());
}

void BusinessProfileTest::oversizedProfileIsSetAside_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("kept"); // the profile, the backup copy or both

    // The smallest size that is refused. Together with the row of almost 1 MB in
    // damagedFileIsReadAsFarAsItGoes_data() it pins the limit down from both sides.
    QTest::newRow("one byte over 1 MB, no backup") << BusinessInfoSizeLimit + 1 << "profile";
    // QTest insists that a value has exactly the type of its column, so the numbers are made
    // qint64 here instead of being left as int.
    QTest::newRow("2 MB, no backup") << qint64(2) * 1024 * 1024 << "profile";
    QTest::newRow("50 MB beside a whole backup") << qint64(50) * 1024 * 1024 << "both";
    QTest::newRow("2 MB, only in Backup") << qint64(2) * 1024 * 1024 << "backup";
}

// A profile file larger than any profile can be is not read: it is set aside under a dated
// name, never overwritten, and the user is told which file went where and that the program
// goes on with the Backup copy or an empty profile.
void BusinessProfileTest::oversizedProfileIsSetAside() {
    QFETCH(qint64, size);
    QFETCH(QString, kept);

    ProgramFixture fx;
    // A profile that starts well and runs on with junk.
    QByteArray huge = record(eightFields({"Huge Co"}));
    // The record for "Huge Co" takes 32 bytes, and the filler brings the file to exactly the size
    // asked for. Its valid start would tempt a reader that looks at the beginning only; "Huge Co"
    // must not show up in any field.
    huge.append(QByteArray(size - huge.size(), 'x'));
    const QString hugeName = kept == u"backup" ? ProfileMirror : Profile;
    fx.writeFile(hugeName, huge);
    // Gives back up to 50 MB before the program starts; from here on the size is all that is
    // needed.
    huge.clear();
    const QStringList good = eightFields({"Ace Co", "", "", "", "NY"});
    const bool wholeBackup = kept == u"both";
    if (wholeBackup)
        fx.writeFile(ProfileMirror, record(good));
    // The file stays in the folder it was found in, so an oversized Backup copy is set aside
    // inside Backup.
    const QString aside = kept == u"backup"
                              ? QStringLiteral("\\Backup\\BusinessInfo too large 2026-12-15.txt")
                              : QStringLiteral("\\BusinessInfo too large 2026-12-15.txt");

    QVERIFY(startProgram());

    QCOMPARE(fx.desktop.messages.size(), 1);
    const QString told = fx.desktop.messages[0].text;
    QVERIFY2(told.startsWith(QStringLiteral("The business profile is too large to be read")),
             qPrintable(told));
    // Checked as one piece, so that the old and the new path must appear in this order, right
    // around the sentence about setting aside.
    QVERIFY2(told.contains(fx.path(hugeName) +
                           QStringLiteral("\n\nIt has been set aside, "
                                          "unchanged, as\n") +
                           fx.path(aside)),
             qPrintable(told));
    QVERIFY2(told.endsWith(wholeBackup ? QStringLiteral("Larkspan goes on with the copy in "
                                                        "Backup:\n") +
                                             fx.path(ProfileMirror)
                                       : QStringLiteral("Larkspan goes on with an empty profile.")),
             qPrintable(told));
    QCOMPARE(fx.desktop.programEnds, 0);
    QVERIFY(frmSplash.IsVisible());
    const QStringList expected = wholeBackup ? good : eightFields({});
    QCOMPARE(businessFields(), expected);
    QCOMPARE(boxTexts(), expected);
    QCOMPARE(frmSplash.lblLicenseTo->Caption(), QStringLiteral("Licensed to ") + expected[0]);
    // Only the size is compared, which avoids reading up to 50 MB back into memory.
    QCOMPARE(QFileInfo(fx.path(aside)).size(), size);
    // A profile exists again at this point only if Backup could supply it. Going on with an empty
    // profile writes no file until the user saves.
    QCOMPARE(fx.exists(Profile), wholeBackup);
    if (wholeBackup)
        QCOMPARE(fx.readFile(Profile), record(good));

    // The next save writes the profile as it stands; the file set aside stays as it was.
    QTest::mouseClick(frmSplash.cmdContinue, Qt::LeftButton);
    settle();
    activate(&frmSetup.window());
    retype(0, QStringLiteral("Saved Co"));
    clickLogo();
    // Just the name was retyped. The state is NY where the program went on with the Backup copy
    // and empty otherwise, so expected[4] fits both cases.
    QCOMPARE(fx.readFile(Profile), record(eightFields({"Saved Co", "", "", "", expected[4]})));
    QCOMPARE(fx.readFile(ProfileMirror), fx.readFile(Profile));
    QCOMPARE(QFileInfo(fx.path(aside)).size(), size);
    // Still the one message from the start: the save has nothing to report.
    QCOMPARE(fx.desktop.messages.size(), 1);
}

// On a read-only disk the unused profile cannot be moved: the Backup copy is read in its place,
// nothing is written, and the user is told to keep the file before saving.
void BusinessProfileTest::unusedProfileThatCannotBeSetAsideIsLeftAlone() {
    ProgramFixture fx;
    // Declared after the fixture and so destroyed before it, which takes the disk away before the
    // fixture cleans up its folder. The files below have to be written while the disk still
    // accepts writes.
    SmallDisk disk(fx.appFolder());
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    const QStringList good = eightFields({"Ace Co", "", "", "", "NY"});
    fx.writeFile(Profile, "\"Half");
    fx.writeFile(ProfileMirror, record(good));
    QVERIFY(disk.makeReadOnly());

    QVERIFY(startProgram());
    // The listing is taken while the disk is still read-only, to catch what the start left behind.
    // Writing is allowed again before the comparisons, since a failed one leaves the test at once.
    const QStringList listing = folderListing(fx.appFolder());
    QVERIFY(disk.makeReadOnly(false));

    QCOMPARE(businessFields(), good);
    QCOMPARE(fx.readFile(Profile), QByteArray("\"Half"));
    QCOMPARE(listing, (QStringList{"Backup", "Backup/BusinessInfo.txt", "BusinessInfo.txt"}));
    QCOMPARE(fx.desktop.messages.size(), 1);
    const QString told = fx.desktop.messages[0].text;
    QVERIFY2(told.contains(QStringLiteral("It could not be set aside (Permission denied).")),
             qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("Keep a copy of it before you save the profile")),
             qPrintable(told));
    QVERIFY2(told.endsWith(QStringLiteral("Larkspan goes on with the copy in Backup:\n") +
                           fx.path(ProfileMirror)),
             qPrintable(told));
}

namespace {
// Obstacles put in the way between showing the form and saving, so that the start itself still
// finds two good files.
enum class SaveFault {
    ReadOnlyAppFolder,
    ReadOnlyBackup,
    FolderInPlaceOfProfile,
    BackupIsAFile,
    VanishedAppFolder
};
// What is expected at each path after the failed save: the old record, the new one, the plain file
// that took the place of Backup, or nothing to compare. Both enums pass through the test table as
// int.
enum class Copy { Old, New, Untouched, None };

// Puts one fault in place with apply() and takes it away with repair(). It keeps a reference to
// the fixture, which therefore has to outlive it, and owns the permission change through readOnly,
// so a test that ends early still releases that.
struct FaultInjector {
    const ProgramFixture& fx;
    SaveFault fault;
    std::unique_ptr<ReadOnlyFolder> readOnly;

    // False when the fault cannot be made for this user.
    bool apply() {
        switch (fault) {
        case SaveFault::ReadOnlyAppFolder:
            readOnly = std::make_unique<ReadOnlyFolder>(fx.appFolder());
            break;
        case SaveFault::ReadOnlyBackup:
            readOnly = std::make_unique<ReadOnlyFolder>(fx.path(QStringLiteral("\\Backup")));
            break;
        case SaveFault::FolderInPlaceOfProfile:
            // The file has to go first, because mkdir() fails while something of that name exists.
            QFile::remove(fx.path(Profile));
            QDir().mkdir(fx.path(Profile));
            break;
        case SaveFault::BackupIsAFile:
            // This also deletes the old Backup copy, so the rows with this fault expect Untouched
            // and not Old.
            QDir(fx.path(QStringLiteral("\\Backup"))).removeRecursively();
            fx.writeFile(QStringLiteral("\\Backup"), "not a folder");
            break;
        case SaveFault::VanishedAppFolder:
            QDir(fx.appFolder()).removeRecursively();
            break;
        }
        // For the three faults that change no permissions the pointer is null and the result is
        // true. The other two depend on whether the system enforces the permissions for this user.
        return !readOnly || readOnly->enforced();
    }

    void repair() {
        // Comes first and is all the two read-only faults need, which is why they fall under
        // default below.
        readOnly.reset();
        switch (fault) {
        case SaveFault::FolderInPlaceOfProfile:
            QDir().rmdir(fx.path(Profile));
            break;
        case SaveFault::BackupIsAFile:
            QFile::remove(fx.path(QStringLiteral("\\Backup")));
            break;
        case SaveFault::VanishedAppFolder:
            // The folder comes back empty. The save that follows has to create the profile, Backup
            // and the copy in it again.
            QDir().mkpath(fx.appFolder());
            break;
        default:
            break;
        }
    }
};
} // namespace

// The expected copies follow from the order of a save, the profile first and Backup second. If the
// profile fails, Backup keeps the old record; if Backup fails, the profile is already new. In no
// row is a file left half written.
void BusinessProfileTest::failingSaveKeepsThePreviousProfile_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("failedPath");
    QTest::addColumn<int>("appFolderCopy");
    QTest::addColumn<int>("backupCopy");

    QTest::newRow("read-only AppFolder") << int(SaveFault::ReadOnlyAppFolder) << false << 70
                                         << Profile << int(Copy::Old) << int(Copy::Old);
    QTest::newRow("read-only Backup") << int(SaveFault::ReadOnlyBackup) << false << 70
                                      << ProfileMirror << int(Copy::New) << int(Copy::Old);
    // None, because a folder stands where the file would be and there are no bytes to compare.
    QTest::newRow("a folder where the profile goes")
        << int(SaveFault::FolderInPlaceOfProfile) << false << 75 << Profile << int(Copy::None)
        << int(Copy::Old);
    QTest::newRow("a file where Backup goes")
        << int(SaveFault::BackupIsAFile) << false << 75 << ProfileMirror << int(Copy::New)
        << int(Copy::Untouched);
    QTest::newRow("vanished AppFolder") << int(SaveFault::VanishedAppFolder) << false << 53
                                        << Profile << int(Copy::None) << int(Copy::None);
    QTest::newRow("a folder where the profile goes, by Menu")
        << int(SaveFault::FolderInPlaceOfProfile) << true << 75 << Profile << int(Copy::None)
        << int(Copy::Old);
    QTest::newRow("a file where Backup goes, by Menu")
        << int(SaveFault::BackupIsAFile) << true << 75 << ProfileMirror << int(Copy::New)
        << int(Copy::Untouched);
}

void BusinessProfileTest::failingSaveKeepsThePreviousProfile() {
    QFETCH(int, fault);
    QFETCH(bool, viaMenu);
    QFETCH(int, number);
    QFETCH(QString, failedPath);
    QFETCH(int, appFolderCopy);
    QFETCH(int, backupCopy);

    ProgramFixture fx;
    const QStringList oldFields = eightFields({"Old Co", "1 Old Rd"});
    // Differs from the old fields in the name alone, so typing into one box is enough to tell the
    // two records apart.
    const QStringList newFields = eightFields({"New Co", "1 Old Rd"});
    fx.writeFile(Profile, record(oldFields));
    fx.writeFile(ProfileMirror, record(oldFields));
    QVERIFY(startAtProfileForm());
    QCOMPARE(boxTexts(), oldFields);

    // Made after the start has read the old profile; applied earlier, it would disturb the reading
    // and not the save.
    FaultInjector injector{fx, SaveFault(fault), nullptr};
    if (!injector.apply())
        QSKIP("folder permissions are not enforced for this user (root)");
    retype(0, newFields[0]);
    if (viaMenu)
        QTest::mouseClick(frmSetup.cmdMenu, Qt::LeftButton);
    else
        clickLogo();

    // The failure is shown, with its number and the file, and the program goes on.
    QCOMPARE(fx.desktop.messages.size(), 1);
    const QString text = fx.desktop.messages[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Run-time error '%1':").arg(number)), qPrintable(text));
    QVERIFY2(text.contains(fx.path(failedPath)), qPrintable(text));
    QCOMPARE(fx.desktop.messages[0].title, QStringLiteral("Larkspan"));
    QCOMPARE(fx.desktop.programEnds, 0);
    // The failed save must not reset the boxes to what is on disk, or the user's entries would be
    // lost.
    QCOMPARE(boxTexts(), newFields);
    if (viaMenu) {
        // Menu still leads on; the message says what was kept and where to save it again.
        QVERIFY2(text.contains(QStringLiteral("Your entries are kept")), qPrintable(text));
        QVERIFY(!frmSetup.IsVisible());
        QVERIFY(frmStartup.IsVisible());
    } else {
        // The logo only saves and does not lead anywhere, so after a failure the next form has not
        // even been loaded.
        QVERIFY(frmSetup.IsVisible());
        QVERIFY(!frmStartup.IsLoaded());
    }

    // Untouched and None give an empty array that is not compared with anything, since the
    // conditions below sort them out first. The last return covers an int that matches no
    // enumerator.
    const auto expectBytes = [&](int copy) {
        switch (Copy(copy)) {
        case Copy::Old:
            return record(oldFields);
        case Copy::New:
            return record(newFields);
        case Copy::Untouched:
        case Copy::None:
            return QByteArray();
        }
        return QByteArray();
    };
    if (Copy(appFolderCopy) != Copy::None)
        QCOMPARE(fx.readFile(Profile), expectBytes(appFolderCopy));
    // The file standing in for Backup must not be deleted or overwritten to make room for the
    // folder.
    if (Copy(backupCopy) == Copy::Untouched)
        QCOMPARE(fx.readFile(QStringLiteral("\\Backup")), QByteArray("not a folder"));
    else if (Copy(backupCopy) != Copy::None)
        QCOMPARE(fx.readFile(ProfileMirror), expectBytes(backupCopy));

    // Once the folder is usable again, the same action saves the entries that were kept.
    injector.repair();
    if (viaMenu) {
        // Menu had led away from the form, so the way back is through the modify action. The
        // entries must still be in the boxes although they have not reached the disk yet.
        frmStartup.mnuModify->trigger();
        QVERIFY(frmSetup.IsVisible());
        QCOMPARE(boxTexts(), newFields);
        QTest::mouseClick(frmSetup.cmdMenu, Qt::LeftButton);
    } else {
        clickLogo();
    }
    // The count stays at one, so the second attempt went through without a message.
    QCOMPARE(fx.desktop.messages.size(), 1);
    QCOMPARE(fx.readFile(Profile), record(newFields));
    QCOMPARE(fx.readFile(ProfileMirror), record(newFields));
    QCOMPARE(frmStartup.IsVisible(), viaMenu);
}

void BusinessProfileTest::ctrlSSavesLikeTheLogo() {
    ProgramFixture fx;
    QVERIFY(startAtProfileForm());
    const QStringList fields = eightFields({"Ace Co", "", "", "Troy", "NY"});
    for (int i = 0; i < BusinessFieldCount; ++i)
        retype(i, fields[i]);
    // The loop above ended with box 7, so that one has the focus. Sending the key to it shows that
    // the shortcut works from inside a text box.
    TextBox* fax = frmSetup.txtBusiness[7];
    QVERIFY(fax->hasFocus());

    QTest::keyClick(fax, Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(fx.readFile(Profile), record(fields));
    QCOMPARE(fx.readFile(ProfileMirror), record(fields));
    QCOMPARE(BusinessCity, QStringLiteral("Troy"));
    // The key typed nothing, and the form stays where it was.
    QCOMPARE(boxTexts(), fields);
    QVERIFY(fax->hasFocus());
    QVERIFY(frmSetup.IsVisible());
    QVERIFY(fx.desktop.messages.isEmpty());
}

void BusinessProfileTest::clickingTheLogoTwiceWritesTheSameBytes() {
    ProgramFixture fx;
    QVERIFY(startAtProfileForm());
    const QStringList fields = eightFields({"Ace Co", "1 Main St", "", "Troy", "NY", "12180"});
    for (int i = 0; i < BusinessFieldCount; ++i)
        retype(i, fields[i]);

    clickLogo();
    // Kept for comparison with the second save, after it has been checked against the expected
    // record itself.
    const QByteArray first = fx.readFile(Profile);
    QCOMPARE(first, record(fields));
    // Spoil both copies: only a second save can bring them back.
    fx.writeFile(Profile, "spoilt");
    fx.writeFile(ProfileMirror, "spoilt");

    clickLogo();
    QCOMPARE(fx.readFile(Profile), first);
    QCOMPARE(fx.readFile(ProfileMirror), first);
    QCOMPARE(boxTexts(), fields);
    QVERIFY(frmSetup.IsVisible());
}

void BusinessProfileTest::menuSavesEvenWhenNothingChanged() {
    ProgramFixture fx;
    // A profile in a form that this program does not write itself, and no mirror yet.
    fx.writeFile(Profile, "Ace Co,,,,NY\r\n");
    QVERIFY(startAtProfileForm());
    QCOMPARE(boxTexts(), eightFields({"Ace Co", "", "", "", "NY"}));
    // No box has been edited or left at this point. A save that depended on a change or on losing
    // the focus would therefore write nothing.
    QCOMPARE(QApplication::focusWidget(), frmSetup.txtBusiness[0]);

    QTest::mouseClick(frmSetup.cmdMenu, Qt::LeftButton);

    // The same 33 bytes as in the first row of savesTheDocumentedBytes_data(): five bare fields
    // come out as eight quoted ones.
    const QByteArray saved =
        QByteArray::fromHex("2241636520436F222C22222C22222C22222C224E59222C22222C22222C22220D0A");
    QCOMPARE(fx.readFile(Profile), saved);
    QCOMPARE(fx.readFile(ProfileMirror), saved);
    // The form is hidden, not unloaded, so its boxes keep their content for the next time it is
    // shown.
    QVERIFY(frmSetup.IsLoaded());
    QVERIFY(!frmSetup.IsVisible());
    QVERIFY(frmStartup.IsVisible());
    QCOMPARE(fx.desktop.programEnds, 0);
    QVERIFY(fx.desktop.messages.isEmpty());
}

namespace {
// Makes 0 to 11 characters. The pool holds commas, spaces, a tab and letters beyond ASCII but no
// double quote and no line end, so that record() gives a valid profile which must read back
// exactly.
QString randomField(QRandomGenerator& random) {
    static const QString pool = QStringLiteral("Ace Co,. &'-0123456789\tüßŁ€–");
    QString field;
    const int length = int(random.bounded(12));
    for (int i = 0; i < length; ++i)
        field += pool[int(random.bounded(int(pool.size())))];
    return field;
}

// Gives 0 to 63 bytes, about half of them from the steering set: the quote, the separators and
// blanks, the two bytes of ü in UTF-8, and 80 and FF, which are invalid in UTF-8 when they stand
// alone.
QByteArray randomBytes(QRandomGenerator& random) {
    // Mostly the bytes that steer the reader.
    static const QByteArray steering("\",\r\n \t\xC3\xBC\x80\xFF");
    QByteArray bytes;
    const int length = int(random.bounded(64));
    for (int i = 0; i < length; ++i)
        bytes += random.bounded(2) ? steering[int(random.bounded(int(steering.size())))]
                                   : char(random.bounded(256));
    return bytes;
}
} // namespace

void BusinessProfileTest::randomInputNeverBreaksTheReader() {
    ProgramFixture fx;
    // The fixed seed gives the same inputs on every run, so the round number in a failure is
    // enough to find the case again.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 3000; ++round) {
        QStringList fields;
        for (int i = 0; i < BusinessFieldCount; ++i)
            fields << randomField(random);
        QByteArray bytes;
        // The rounds take turns, 1000 of each: 0 is junk, 1 an intact record, 2 a record that is
        // then damaged.
        const int kind = round % 3;
        if (kind == 0) {
            bytes = randomBytes(random);
        } else {
            bytes = record(fields);
            if (kind == 2) {
                // A damaged profile: cut short and a few bytes changed.
                bytes.truncate(qsizetype(random.bounded(int(bytes.size()) + 1)));
                // Changes up to two bytes. The check for empty is needed because the cut may leave
                // nothing, and then there is no position to pick.
                for (int flips = int(random.bounded(3)); flips > 0 && !bytes.isEmpty(); --flips)
                    bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            }
        }

        QStringList read;
        try {
            read = readProfileFileFrom(bytes);
        } catch (const std::exception& failure) {
            QFAIL(qPrintable(QStringLiteral("round %1: %2 for %3")
                                 .arg(round)
                                 .arg(QString::fromLocal8Bit(failure.what()),
                                      QString::fromLatin1(bytes.toHex()))));
        }
        QVERIFY2(read.size() == BusinessFieldCount, qPrintable(QString::number(round)));
        qsizetype total = 0;
        for (const QString& field : read)
            total += field.size();
        // Decoding cannot give more UTF-16 units than there are bytes: in UTF-8 one to three bytes
        // make one unit and four make two, and in a single-byte encoding each byte makes one. A
        // larger total would mean that the reader repeated or made up text.
        QVERIFY2(total <= bytes.size(), qPrintable(QString::number(round)));
        // Only intact records have to come back exactly. For the other two kinds, eight fields of
        // plausible length are all that can be asked.
        if (kind == 1)
            QVERIFY2(read == fields, qPrintable(QString::fromLatin1(bytes.toHex())));
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output is included below it;
// through that meta-object QtTest finds the slots to run.
LARKSPAN_TEST_MAIN(BusinessProfileTest)
#include "tst_business_profile.moc"
