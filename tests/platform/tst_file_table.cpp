/*
 * Exercises numbered files, file replacement, copying, text decoding and the reporting of write
 * failures, mostly against real files in temporary folders. Input is put on disk as raw bytes and
 * results are read back as raw bytes, so line ends, quotes and encoding are compared exactly.
 * Failures arrive as RuntimeError, and the tests look at its number, and in the write tests also
 * at its path and message. The table of open numbers is shared by the whole process, so it is
 * emptied around each test. The larger tests run one scenario through several writers, which must
 * agree on what is left on disk after a failure.
 */
#include "FailDevice.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "FileTable.h"
#include "RuntimeError.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "TextDecoding.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

namespace {
// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// non-empty bytes also proves that the file exists.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// The QFile closes when it goes out of scope, so the bytes are on disk when this returns. QVERIFY
// leaves just this helper on a failure; the calling test runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
// Takes the call as a function so that it runs inside the try block. 0 stands for "no failure",
// and exceptions other than RuntimeError pass through to the test.
int failureNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& failure) {
        return failure.number();
    }
    return 0;
}
} // namespace

class FileTableTest : public QObject {
    Q_OBJECT
private slots:
    // A failed QCOMPARE returns from a test at once and can leave numbers open. Closing before and
    // after keeps the next test's FreeFile and open calls independent of that.
    void init() { FileTable::CloseAll(); }
    void cleanup() { FileTable::CloseAll(); }

    void takesTheLowestFreeNumber();
    void writesQuotedFieldsAndLines();
    void readsFields_data();
    void readsFields();
    void readsLinesToTheEnd_data();
    void readsLinesToTheEnd();
    void decodesUtf8AndFallsBackToWindows1252_data();
    void decodesUtf8AndFallsBackToWindows1252();
    void outputReplacesTheFileOnlyWhenClosed();
    void writerReportsADeviceThatFails_data();
    void writerReportsADeviceThatFails();
    void failedWriteKeepsTheOldFileWhole_data();
    void failedWriteKeepsTheOldFileWhole();
    void aLinkAtTheTargetIsNeverWrittenThrough_data();
    void aLinkAtTheTargetIsNeverWrittenThrough();
    void aFileTheUserChoseFollowsTheirLink();
    void misuseIsAFailure();
    void fileSystemRules();
};

void FileTableTest::takesTheLowestFreeNumber() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b"), c = dir.filePath("c");
    writeBytes(a, "x");
    writeBytes(b, "y");
    writeBytes(c, "z");
    QCOMPARE(FileTable::FreeFile(), 1);
    FileTable::OpenForInput(1, a);
    QCOMPARE(FileTable::FreeFile(), 2);
    FileTable::OpenForInput(2, b);
    FileTable::OpenForInput(3, c);
    // Closing 2 while 1 and 3 stay open makes a gap. FreeFile has to find it and give 2, not the
    // number after the highest one in use.
    FileTable::Close(2);
    QCOMPARE(FileTable::FreeFile(), 2);
    FileTable::CloseAll();
    QVERIFY(!FileTable::IsOpen(1) && !FileTable::IsOpen(3));
    QCOMPARE(FileTable::FreeFile(), 1);
}

void FileTableTest::writesQuotedFieldsAndLines() {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    FileTable::OpenForOutput(4, path);
    // The empty string still gets its pair of quotes, so the field count survives, and the comma
    // in the third field is protected by its quotes.
    FileTable::WriteFields(4, {QStringLiteral("Ace Co"), QString(), QStringLiteral("a, b")});
    FileTable::PrintLine(4, QStringLiteral("plain line "));
    FileTable::PrintLine(4, QStringLiteral("Müller"));
    FileTable::Close(4);
    // PrintLine adds no quotes and keeps the trailing blank. The ü becomes the two UTF-8 bytes C3
    // BC, and the escape ends there because the following l is not a hex digit.
    QCOMPARE(bytesOf(path),
             QByteArray("\"Ace Co\",\"\",\"a, b\"\r\nplain line \r\nM\xC3\xBCller\r\n"));
}

void FileTableTest::readsFields_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");
    // The last field is empty but quoted, so it counts: Eof must stay false until it has been
    // read, and the list has three entries.
    QTest::newRow("quoted") << QByteArray("\"a\",\"b c\",\"\"\r\n") << QStringList{"a", "b c", ""};
    QTest::newRow("comma and spaces inside quotes")
        << QByteArray("\" x, y \",\"z\"\r\n") << QStringList{" x, y ", "z"};
    QTest::newRow("bare fields trimmed") << QByteArray(" 12 , abc\r\n") << QStringList{"12", "abc"};
    // A line break separates fields just as a comma does, so a reader can go on from one line to
    // the next without noticing.
    QTest::newRow("across lines") << QByteArray("\"a\"\r\n\"b\"\r\n") << QStringList{"a", "b"};
    QTest::newRow("missing closing quote takes the rest")
        << QByteArray("\"a\",\"bc") << QStringList{"a", "bc"};
    // After the closing quote everything up to the next comma is dropped, so xx belongs neither to
    // the first field nor to the second.
    QTest::newRow("text after closing quote skipped")
        << QByteArray("\"a\"xx,\"b\"") << QStringList{"a", "b"};
}

void FileTableTest::readsFields() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    QTemporaryDir dir;
    writeBytes(dir.filePath("in.txt"), bytes);
    FileTable::OpenForInput(1, dir.filePath("in.txt"));
    QStringList read;
    while (!FileTable::Eof(1))
        read << FileTable::InputField(1);
    QCOMPARE(read, fields);
    // The loop stopped at Eof, so one more read has to fail with its own error instead of
    // returning an empty field that looks like data.
    QCOMPARE(failureNumber([] { FileTable::InputField(1); }),
             int(RuntimeError::InputPastEndOfFile));
}

void FileTableTest::readsLinesToTheEnd_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // The bytes hold three breaks and give three lines: the blank after "one" is kept, the middle
    // line is empty, and the final break ends "two" without starting a fourth line.
    QTest::newRow("CR LF, last break gives no line")
        << QByteArray("one \r\n\r\ntwo\r\n") << QStringList{"one ", "", "two"};
    QTest::newRow("no final break") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r\n") << QStringList{"a", "b"};
    // No bytes means Eof at once and no lines, while the next row's single break makes one empty
    // line. The two must not be confused.
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
}

void FileTableTest::readsLinesToTheEnd() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    writeBytes(dir.filePath("in.txt"), bytes);
    FileTable::OpenForInput(7, dir.filePath("in.txt"));
    QStringList read;
    while (!FileTable::Eof(7))
        read << FileTable::LineInput(7);
    QCOMPARE(read, lines);
}

void FileTableTest::decodesUtf8AndFallsBackToWindows1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Ace Co") << QStringLiteral("Ace Co");
    // The d is written as \x64 because a plain d after \xB3 would be read as one more hex digit of
    // that escape.
    QTest::newRow("utf-8") << QByteArray("\xC5\x81\xC3\xB3\x64\xC5\xBA") << QStringLiteral("Łódź");
    // The byte FC cannot occur in valid UTF-8, so the text is taken as Windows-1252, where FC is
    // ü.
    QTest::newRow("windows-1252 umlaut") << QByteArray("M\xFCller") << QStringLiteral("Müller");
    // 80, 93 and 94 are the euro sign and the curly quotes in Windows-1252 but control characters
    // in Latin-1, so this row tells the two encodings apart.
    QTest::newRow("windows-1252 high range")
        << QByteArray("\x80 \x93q\x94") << QStringLiteral("€ “q”");
}

void FileTableTest::decodesUtf8AndFallsBackToWindows1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeFileText(bytes), text);
}

void FileTableTest::outputReplacesTheFileOnlyWhenClosed() {
    QTemporaryDir dir;
    const QString path = dir.filePath("profile.txt");
    writeBytes(path, "old\r\n");
    FileTable::OpenForOutput(1, path);
    FileTable::PrintLine(1, QStringLiteral("new"));
    // The printed line is not visible under the target name yet; a reader still gets the whole old
    // content while the output is open.
    QCOMPARE(bytesOf(path), QByteArray("old\r\n"));
    // CloseAll has to complete pending output just as Close does, not discard it.
    FileTable::CloseAll();
    QCOMPARE(bytesOf(path), QByteArray("new\r\n"));
}

void FileTableTest::writerReportsADeviceThatFails_data() {
    // capacity is how many bytes the device accepts before it fails with failureErrno, and chunk
    // is the most it takes in one write, with 0 for no such limit.
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<qint64>("chunk");
    QTest::addColumn<int>("failureErrno");
    QTest::addColumn<int>("number"); // 0: everything was written

    QTest::newRow("room for all of it") << qint64(100) << qint64(0) << ENOSPC << 0;
    QTest::newRow("room for all of it, a few bytes at a time")
        << qint64(100) << qint64(3) << ENOSPC << 0;
    QTest::newRow("full at once: disk full") << qint64(0) << qint64(0) << ENOSPC << 61;
    QTest::newRow("full after 10 bytes: disk full") << qint64(10) << qint64(0) << ENOSPC << 61;
    QTest::newRow("full after 10 bytes, short writes: disk full")
        << qint64(10) << qint64(4) << ENOSPC << 61;
    QTest::newRow("one byte short: disk full") << qint64(32) << qint64(0) << ENOSPC << 61;
    QTest::newRow("quota exceeded: disk full") << qint64(10) << qint64(0) << EDQUOT << 61;
    QTest::newRow("an I/O error") << qint64(10) << qint64(0) << EIO << 57;
    // With errno 0 there is no sign that space ran out, so the general number 57 is expected, as
    // for EIO, and not 61.
    QTest::newRow("a failure that says nothing more") << qint64(10) << qint64(0) << 0 << 57;
}

void FileTableTest::writerReportsADeviceThatFails() {
    QFETCH(qint64, capacity);
    QFETCH(qint64, chunk);
    QFETCH(int, failureErrno);
    QFETCH(int, number);

    const QByteArray bytes("\"Ace Co\",\"\",\"\",\"\",\"NY\",\"\",\"\",\"\"\r\n");
    // Eight fields take 8 + 4 + 6 × 2 = 24 bytes, the seven commas 7 and the line end 2, which
    // makes 33. The row with capacity 32 is one byte short only while this holds.
    QCOMPARE(bytes.size(), 33);
    FailDevice device(capacity, failureErrno, chunk);
    const QString path = QStringLiteral("/data/BusinessInfo.txt");
    try {
        writeChecked(device, bytes, path);
        // Reached when nothing was thrown, so a row that expects 61 or 57 fails here if the writer
        // stays silent about the error.
        QCOMPARE(number, 0);
        QCOMPARE(device.buffer(), bytes);
    } catch (const RuntimeError& failure) {
        QCOMPARE(failure.number(), number);
        QCOMPARE(failure.path(), path);
        QVERIFY2(failure.message().contains(path), qPrintable(failure.message()));
        // The device must hold exactly the leading bytes. With capacity 10 and chunk 4 that is the
        // first 10, with none repeated or skipped where a short write was continued.
        QCOMPARE(device.buffer(), bytes.left(capacity));
    }
}

namespace {
// Both enums travel through the test data as int and are cast back in the test, which saves
// registering them as meta types.
enum class Writer { FileTableOutput, Copy, Replacement };
enum class Fault { FullDisk, AlmostFullDisk, FileSizeLimit };
} // namespace

void FileTableTest::failedWriteKeepsTheOldFileWhole_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("fault");

    QTest::newRow("file table output, full disk")
        << int(Writer::FileTableOutput) << int(Fault::FullDisk);
    QTest::newRow("file table output, one page free")
        << int(Writer::FileTableOutput) << int(Fault::AlmostFullDisk);
    QTest::newRow("file table output, file size limit")
        << int(Writer::FileTableOutput) << int(Fault::FileSizeLimit);
    QTest::newRow("copy, full disk") << int(Writer::Copy) << int(Fault::FullDisk);
    QTest::newRow("copy, one page free") << int(Writer::Copy) << int(Fault::AlmostFullDisk);
    QTest::newRow("copy, file size limit") << int(Writer::Copy) << int(Fault::FileSizeLimit);
    QTest::newRow("replacement, one page free")
        << int(Writer::Replacement) << int(Fault::AlmostFullDisk);
}

// The old file stays whole, nothing is left beside it, and the failure names the file and
// says "Disk full". A real full disk where a tmpfs can be mounted; everywhere, the file size
// limit, which fails a write past it the way a full disk does (EFBIG).
void FileTableTest::failedWriteKeepsTheOldFileWhole() {
    QFETCH(int, writer);
    QFETCH(int, fault);

    // Declared before the disk and therefore destroyed after it, so the folder that serves as
    // mount point is removed once SmallDisk has gone.
    QTemporaryDir dir;
    std::unique_ptr<SmallDisk> disk;
    if (Fault(fault) != Fault::FileSizeLimit) {
        disk = std::make_unique<SmallDisk>(dir.path());
        if (!disk->mounted())
            QSKIP(qPrintable(disk->reason()));
    }
    const QString target = dir.filePath("BusinessInfo.txt");
    const QString source = dir.filePath("source.txt");
    const QByteArray old("\"Old Co\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    // Longer than a page, so that one free page takes only part of it.
    const QString newName(6000, u'N');
    // These are the bytes WriteFields makes from newName and seven empty fields: 6000 + 2 + 21 + 2
    // = 6025. One array can therefore check all three writers.
    const QByteArray fresh = "\"" + newName.toUtf8() + "\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    // The old file and the copy's source are written before the disk is filled or the limit
    // lowered, since afterwards there would be no room for them.
    writeBytes(target, old);
    if (Writer(writer) == Writer::Copy)
        writeBytes(source, fresh);

    struct rlimit oldLimit {};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit returns EFBIG and the code under test can report it.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    switch (Fault(fault)) {
    case Fault::FullDisk:
        // The argument is the room to leave free: nothing here, one page in the next case.
        disk->fill(0);
        break;
    case Fault::AlmostFullDisk:
        disk->fill(SmallDisk::PageSize);
        break;
    case Fault::FileSizeLimit: {
        struct rlimit limit = oldLimit;
        // Lowering just the soft limit lets the process raise it again later without privileges.
        // 4096 is less than the 6025 bytes to write, so the write breaks off partway.
        limit.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        break;
    }
    }

    int number = 0;
    QString failedPath;
    try {
        switch (Writer(writer)) {
        case Writer::FileTableOutput:
            FileTable::OpenForOutput(3, target);
            FileTable::WriteFields(3, {newName, "", "", "", "", "", "", ""});
            FileTable::Close(3);
            break;
        case Writer::Copy:
            CopyFile(source, target);
            break;
        case Writer::Replacement: {
            // The exception unwinds this object without a completed commit, so its destruction has
            // to remove what was written so far. Two writes, of 100 and 5925 bytes, check that the
            // pieces are joined.
            FileReplacement replacement(target);
            replacement.write(fresh.left(100));
            replacement.write(fresh.mid(100));
            replacement.commit();
            break;
        }
        }
    } catch (const RuntimeError& failure) {
        number = failure.number();
        failedPath = failure.path();
    }
    // Limit and signal are put back before the first check, because a failing QCOMPARE returns at
    // once and would leave both changed for the tests that follow. The result was kept in number
    // and failedPath for this reason.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldSignal);

    QCOMPARE(number, int(RuntimeError::DiskFull));
    QCOMPARE(failedPath, target);
    QCOMPARE(RuntimeError(number, failedPath).message(),
             QStringLiteral("Run-time error '61':\n\nDisk full\n\n") + target);
    QCOMPARE(bytesOf(target), old);
    // A failed output must also give up its number, or opening 3 again below would be refused as
    // already open.
    QVERIFY(!FileTable::IsOpen(3));
    // entryList sorts by name, so BusinessInfo.txt comes before source.txt in the copy rows.
    QStringList expected{"BusinessInfo.txt"};
    if (Writer(writer) == Writer::Copy)
        expected << "source.txt";
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), expected);

    // With room again, the same write goes through.
    if (disk)
        disk->empty();
    // The replacement row also takes the FileTable branch here, which yields the same bytes as
    // fresh.
    if (Writer(writer) == Writer::Copy) {
        CopyFile(source, target);
    } else {
        FileTable::OpenForOutput(3, target);
        FileTable::WriteFields(3, {newName, "", "", "", "", "", "", ""});
        FileTable::Close(3);
    }
    QCOMPARE(bytesOf(target), fresh);
}

void FileTableTest::aLinkAtTheTargetIsNeverWrittenThrough_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("dangling");
    QTest::newRow("file table output") << int(Writer::FileTableOutput) << false;
    QTest::newRow("copy") << int(Writer::Copy) << false;
    QTest::newRow("replacement") << int(Writer::Replacement) << false;
    QTest::newRow("replacement, a link to nothing yet") << int(Writer::Replacement) << true;
}

// A link planted in the data folder under a data file's name (BusinessInfo.txt,
// ProposalTemp.txt ...): the write is refused with a message that names the file, the file
// the link points to stays as it was (or is not made), and nothing is left behind.
void FileTableTest::aLinkAtTheTargetIsNeverWrittenThrough() {
    QFETCH(int, writer);
    QFETCH(bool, dangling);
    QTemporaryDir data, elsewhere;
    const QString outside = elsewhere.filePath("someone else's file");
    if (!dangling)
        writeBytes(outside, "theirs");
    const QString target = data.filePath("ProposalTemp.txt");
    // A symbolic link can be made before its target exists, which is what the dangling row needs.
    QVERIFY(QFile::link(outside, target));
    const QString source = data.filePath("source.txt");
    writeBytes(source, "ours");

    // Declared outside the try block so that the checks can use it after the handler. QFAIL below
    // returns from the test if no writer objects.
    RuntimeError failure(0);
    try {
        switch (Writer(writer)) {
        case Writer::FileTableOutput:
            FileTable::OpenForOutput(3, target);
            FileTable::PrintLine(3, "ours");
            FileTable::Close(3);
            break;
        case Writer::Copy:
            CopyFile(source, target);
            break;
        case Writer::Replacement: {
            FileReplacement replacement(target);
            replacement.write("ours");
            replacement.commit();
            break;
        }
        }
        QFAIL("a write went through a link");
    } catch (const RuntimeError& refused) {
        failure = refused;
    }
    // The failure names the link itself, the path the caller passed in, and not the place it
    // points to.
    QCOMPARE(failure.path(), target);
    QVERIFY2(failure.message().contains("link"), qPrintable(failure.message()));
    // The outside file must exist exactly if it did before: in the dangling row a write through
    // the link would have created it.
    QCOMPARE(QFileInfo::exists(outside), !dangling);
    if (!dangling)
        QCOMPARE(readTestFile(outside), QByteArray("theirs"));
    QVERIFY(QFileInfo(target).isSymLink());
    // The two entries are the link and source.txt. Hidden is included to catch leftover dot files,
    // and System because Qt lists a broken link under that filter.
    QCOMPARE(QDir(data.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// A PDF saved where the user chose, through a link the user made, lands where it points.
void FileTableTest::aFileTheUserChoseFollowsTheirLink() {
    QTemporaryDir documents, synced;
    const QString real = synced.filePath("Proposal 7.pdf");
    writeBytes(real, "old");
    const QString chosen = documents.filePath("Proposal 7.pdf");
    QVERIFY(QFile::link(real, chosen));
    // Following a link has to be asked for; the one-argument constructor used in the tests above
    // refuses it.
    FileReplacement replacement(chosen, FileReplacement::Links::Follow);
    replacement.write("new");
    replacement.commit();
    QCOMPARE(readTestFile(real), QByteArray("new"));
    // The content went to the real file, and the link is still a link: a plain rename onto the
    // chosen path would have replaced it with a regular file.
    QVERIFY(QFileInfo(chosen).isSymLink());
}

void FileTableTest::misuseIsAFailure() {
    QTemporaryDir dir;
    writeBytes(dir.filePath("a"), "x");
    QCOMPARE(failureNumber([&] { FileTable::OpenForInput(1, dir.filePath("missing")); }),
             int(RuntimeError::FileNotFound));
    // An open that fails must not occupy its number, and the next line relies on 1 still being
    // free.
    QVERIFY(!FileTable::IsOpen(1));
    FileTable::OpenForInput(1, dir.filePath("a"));
    QCOMPARE(failureNumber([&] { FileTable::OpenForInput(1, dir.filePath("a")); }),
             int(RuntimeError::FileAlreadyOpen));
    QCOMPARE(failureNumber([] { FileTable::LineInput(9); }),
             int(RuntimeError::BadFileNameOrNumber));
    QCOMPARE(failureNumber([] { FileTable::Close(256); }), int(RuntimeError::BadFileNameOrNumber));
    // Number 1 is open, but for input. Printing to it gives the same error as a number that is not
    // open at all.
    QCOMPARE(failureNumber([] { FileTable::PrintLine(1, QStringLiteral("x")); }),
             int(RuntimeError::BadFileNameOrNumber));
    // Any failure will do here; the test fixes just that a missing parent folder is not passed
    // over in silence.
    QCOMPARE(
        failureNumber([&] { FileTable::OpenForOutput(2, dir.filePath("no/such/folder/f")); }) != 0,
        true);
}

void FileTableTest::fileSystemRules() {
    QTemporaryDir dir;
    // The folder carries a .txt name so that the checks cannot be satisfied by looking at the
    // extension.
    const QString file = dir.filePath("f.txt"), folder = dir.filePath("d.txt");
    writeBytes(file, "abc");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(FileExists(file));
    QVERIFY(!FileExists(folder));
    QVERIFY(PathExists(folder));
    QVERIFY(!FileExists(dir.filePath("none")));

    CopyFile(file, dir.filePath("copy.txt"));
    QCOMPARE(bytesOf(dir.filePath("copy.txt")), QByteArray("abc"));
    // The second copy goes onto an existing target, which must be replaced and not refused.
    writeBytes(file, "longer content");
    CopyFile(file, dir.filePath("copy.txt"));
    QCOMPARE(bytesOf(dir.filePath("copy.txt")), QByteArray("longer content"));

    QCOMPARE(failureNumber([&] { CopyFile(dir.filePath("none"), dir.filePath("x")); }),
             int(RuntimeError::FileNotFound));
    // Deleting a file that is not there is an error and not a silent success, so callers that do
    // not mind have to check or catch.
    QCOMPARE(failureNumber([&] { DeleteFile(dir.filePath("none")); }),
             int(RuntimeError::FileNotFound));
    QCOMPARE(failureNumber([&] { MakeFolder(folder); }) != 0, true);
    DeleteFile(file);
    QVERIFY(!FileExists(file));
}

LARKSPAN_TEST_MAIN(FileTableTest)
#include "tst_file_table.moc"
