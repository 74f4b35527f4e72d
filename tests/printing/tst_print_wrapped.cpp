/*
 * Checks the printing routines by letting them draw on a recording device and comparing the texts,
 * positions and font settings it kept. PrintWrapped, SetPrinterFont and MoveToInches take no
 * device argument, yet their effect is read from the fixture's device, so that device has to exist
 * before they are called. It is built afresh for each test function and data row, so what it holds
 * comes from that row alone. The expected breaks and coordinates rest on the 10-point font that is
 * set before a test starts.
 */
#include "PageRuns.h"
#include "PrintRoutines.h"
#include "RecordingPrinterDevice.h"
#include "TestSupport.h"

#include <QApplication>

// On the recording device a character at 10 points is 100 twips wide and a line is 240
// twips high, so a width of W twips takes candidates of up to (W - 20) / 100 characters.
namespace {
// The expected breaks and positions below assume this size. Changing it alone would alter the
// character width and line height and so shift them all.
constexpr double Size = 10;
constexpr double LineHeight = 240;
constexpr int16_t LeftX = 700;
constexpr int16_t TopY = 1000;

// Texts are kept exactly as drawn, trailing spaces included, because the tables tell a space that
// stays at the end of a line from one that is dropped.
QStringList drawnTexts(const PrinterDevice& device) {
    QStringList texts;
    for (const PrintedText& item : device.texts())
        texts << item.text;
    return texts;
}

// "text@x,y" for each item drawn.
QStringList placedTexts(const PrinterDevice& device) {
    // Whole-number coordinates come out without decimals, so the expected strings can be written
    // with plain integers.
    QStringList placed;
    for (const PrintedText& item : device.texts())
        placed << QStringLiteral("%1@%2,%3").arg(item.text).arg(item.x).arg(item.y);
    return placed;
}
} // namespace

class PrintWrappedTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row as well as before each plain test, so texts, font
    // and position left by one row cannot reach the next.
    void init() {
        device = std::make_unique<RecordingPrinterDevice>();
        device->setFontSize(Size);
        // Bold and the colour are set here so that linesStackFromTopYAtLeftX can check that they
        // arrive on each drawn line.
        device->setFontBold(true);
        device->setForeColor(0x123456);
    }
    // Destroys the device before the next init builds another. Without this, the assignment in
    // init would construct the new device while the old one still lived.
    void cleanup() { device.reset(); }

    void breaksIntoLines_data();
    void breaksIntoLines();
    void linesStackFromTopYAtLeftX();
    void emptyTextIsOneBlankLine();
    void longParagraphBreaksGreedily_data();
    void longParagraphBreaksGreedily();
    void setPrinterFont_data();
    void setPrinterFont();
    void moveToInches_data();
    void moveToInches();
    void printPlacesItems_data();
    void printPlacesItems();

private:
    std::unique_ptr<RecordingPrinterDevice> device;
};

void PrintWrappedTest::breaksIntoLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");

    // Width 820 takes up to 8 characters, 819 up to 7.
    QTest::newRow("candidate of exactly width - 20 fits")
        << "aaa bbb ccc ddd" << 820 << QStringList{"aaa bbb ", "ccc ddd"};
    // With 7 characters a line, "aaa bbb " is 8 and no longer fits, since a word is measured
    // together with the space after it. The last line "ccc ddd" has no such space and fits with
    // exactly 7.
    QTest::newRow("one twip less does not")
        << "aaa bbb ccc ddd" << 819 << QStringList{"aaa ", "bbb ", "ccc ddd"};
    QTest::newRow("leading spaces stay on the first line")
        << "  aa bb cc" << 620 << QStringList{"  aa ", "bb cc"};
    // Seven characters fit: four letters and three of the four spaces. The fourth space is dropped
    // and does not open the next line.
    QTest::newRow("run of spaces at a break: what fits stays, the rest goes")
        << "aaaa    bbbb cc" << 720 << QStringList{"aaaa   ", "bbbb cc"};
    // "bbbbbb " is 7 characters with its space, exactly the 700 twips available, so the space
    // stays and "cc" moves down.
    QTest::newRow("run of spaces that all fit")
        << "aa   bbbbbb cc" << 720 << QStringList{"aa   ", "bbbbbb ", "cc"};
    QTest::newRow("word longer than the line is broken between characters")
        << "abcdefghijklmnopqrstuvwxyz" << 320
        << QStringList{"abc", "def", "ghi", "jkl", "mno", "pqr", "stu", "vwx", "yz"};
    // Five characters fit and "aa bbb" is 6, so the last word must wrap although no space follows
    // it that would trigger a check.
    QTest::newRow("last word is measured too") << "aa bbb" << 520 << QStringList{"aa ", "bbb"};
    QTest::newRow("last word of exactly width - 20 fits") << "aa bb" << 520 << QStringList{"aa bb"};
    // The long word does not fill up the line of "ab ": it starts on a new line and is then cut
    // every 5 characters.
    QTest::newRow("too long last word is broken on lines of its own")
        << "ab cdefghijklmnop" << 520 << QStringList{"ab ", "cdefg", "hijkl", "mnop"};
    // The remainder "fgh " is treated as the start of a line that may take more words. Here "ij "
    // would make 7 characters against a limit of 5, so it wraps after all.
    QTest::newRow("too wide first word is broken, the rest fills on")
        << "abcdefgh ij kl" << 520 << QStringList{"abcde", "fgh ", "ij kl"};
    QTest::newRow("too wide words one after another")
        << "abcdefgh ijklmnop qr" << 520 << QStringList{"abcde", "fgh ", "ijklm", "nop ", "qr"};
    QTest::newRow("too wide word with trailing space ends the paragraph")
        << "abcdefgh " << 520 << QStringList{"abcde", "fgh "};
    // "abcde " is 6 characters and too wide, but "abcde" is exactly 5. The word is therefore not
    // broken; only its space is lost.
    QTest::newRow("word that fits only without its space ends its line")
        << "abcde fg" << 520 << QStringList{"abcde", "fg"};
    // The usable width is 30 twips and a character needs 100. One character is still drawn on each
    // line, so the breaking always moves forward and comes to an end.
    QTest::newRow("a character wider than the line takes a line")
        << "abc" << 50 << QStringList{"a", "b", "c"};
    // Each accented letter is two code units, a letter and a combining mark. Five units would fit,
    // but the cut would then part the third letter from its accent, so the line ends after four.
    QTest::newRow("accents stay with their letters")
        << QString("e\u0301e\u0301e\u0301e\u0301") << 520
        << QStringList{QString("e\u0301e\u0301"), QString("e\u0301e\u0301")};
    // Four characters fit, so two of the five spaces are drawn. The other three are dropped
    // without adding a blank line.
    QTest::newRow("trailing spaces beyond the width are dropped")
        << "ab     " << 420 << QStringList{"ab  "};
    QTest::newRow("only spaces") << "     " << 320 << QStringList{"   "};
    // Only the ordinary space is a break. The 8 characters before it form one word, which is cut
    // into 4 and 4, and the space that no longer fits is dropped.
    QTest::newRow("tab and no-break space are no spaces")
        << QString("ab\tcd\u00A0ef gh") << 420
        << QStringList{QString("ab\tc"), QString("d\u00A0ef"), "gh"};
    // Once far wider than the 16 bits of a twip position, now broken like any long word.
    QTest::newRow("word of 40,000 twips") << QString(400, u'w') + " end" << 5020
                                          << QStringList(8, QString(50, u'w')) + QStringList{"end"};
    QTest::newRow("wide width keeps one line")
        << "The quick brown fox jumps over the lazy dog" << 9720
        << QStringList{"The quick brown fox jumps over the lazy dog"};
    // Twelve characters fit: "The quick " is 10 and "brown " would make 16. The last line, "the
    // lazy dog", fills the 12 exactly.
    QTest::newRow("sentence at a narrow width")
        << "The quick brown fox jumps over the lazy dog" << 1220
        << QStringList{"The quick ", "brown fox ", "jumps over ", "the lazy dog"};
}

void PrintWrappedTest::breaksIntoLines() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    const QString before = text;

    // The table holds widths as int, so they are narrowed here; a new row must stay below 32768.
    PrintWrapped(LeftX, TopY, int16_t(width), text);

    QCOMPARE(drawnTexts(*device), lines);
    // The caller's string has to be the same after printing, however the paragraph was taken
    // apart.
    QCOMPARE(text, before);
}

// The position is first set far from the paragraph's corner, which shows that the lines are placed
// by the arguments and not by where the device happened to stand.
void PrintWrappedTest::linesStackFromTopYAtLeftX() {
    device->setCurrentX(4321);
    device->setCurrentY(9999);
    PrintWrapped(LeftX, TopY, 1220, QStringLiteral("The quick brown fox jumps over the lazy dog"));

    QCOMPARE(placedTexts(*device), (QStringList{"The quick @700,1000", "brown fox @700,1240",
                                                "jumps over @700,1480", "the lazy dog@700,1720"}));
    // Every line in the font and colour the device held when the paragraph began.
    for (const PrintedText& item : device->texts()) {
        QCOMPARE(item.fontSize, Size);
        QVERIFY(item.bold);
        QCOMPARE(item.color, quint32(0x123456));
    }
    // The last line is ended too.
    QCOMPARE(device->CurrentX(), 0.0);
    // Four lines of 240 twips from 1000 leave Y at 1960, where a following paragraph can start.
    QCOMPARE(device->CurrentY(), TopY + 4 * LineHeight);
}

// Nothing is drawn for an empty string, but the line is still ended: Y goes from 1000 to 1240 and
// X from 555 to 0.
void PrintWrappedTest::emptyTextIsOneBlankLine() {
    device->setCurrentX(555);
    PrintWrapped(LeftX, TopY, 9720, QString());
    QVERIFY(device->texts().isEmpty());
    QCOMPARE(device->CurrentY(), TopY + LineHeight);
    QCOMPARE(device->CurrentX(), 0.0);
}

void PrintWrappedTest::longParagraphBreaksGreedily_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("body width") << 9720;
    // 46 characters fit here, so the 70-letter words are broken at this width and the narrower
    // ones; at 9720 twips, with room for 97, they stay whole.
    QTest::newRow("column width") << 4680;
    QTest::newRow("a few words a line") << 2020;
    // 510 usable twips take 5 whole characters, so a word of 6 letters or more has to be cut.
    QTest::newRow("narrower than many words") << 530;
}

// Every line fits, and none could have taken the next line's first word with its space:
// the breaks are those of filling each line word by word, however they are searched.
void PrintWrappedTest::longParagraphBreaksGreedily() {
    QFETCH(int, width);
    // Some 15,000 characters in words of 1 to 13 letters, with a 70-letter one now and then.
    QStringList words;
    int length = 0;
    for (int i = 0; length < 15000; ++i) {
        // The lengths run through 1 to 13 in a mixed order because 7 and 13 share no factor: i = 1
        // gives 8 letters, i = 2 gives 2. The long word comes at i = 0, 97, 194 and so on, so the
        // paragraph also begins with one.
        const QString word =
            i % 97 == 0 ? QString(70, u'x') : QString((i * 7) % 13 + 1, QChar(u'a' + i % 26));
        words << word;
        // The added 1 counts the space that join puts after the word.
        length += int(word.size()) + 1;
    }
    const QString text = words.join(u' ');

    PrintWrapped(LeftX, TopY, int16_t(width), text);

    const QStringList lines = drawnTexts(*device);
    // Nothing is lost or doubled; spaces go only at the breaks.
    QCOMPARE(lines.join(QString()).remove(u' '), QString(text).remove(u' '));
    // The same 20-twip margin that the tables above assume.
    const double limit = width - 20;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY2(device->TextWidth(lines[i]) <= limit, qPrintable(lines[i]));
        // The last line has no successor, so only its width can be checked.
        if (i + 1 < lines.size()) {
            const QString& next = lines[i + 1];
            QVERIFY(!next.startsWith(u' '));
            const qsizetype space = next.indexOf(u' ');
            // The next word is taken with its space, as the breaking measures it. Without a space,
            // the next line is a single word or a piece of a broken one and is taken whole.
            const QString nextWord = space < 0 ? next : next.left(space + 1);
            // Shows that no line was ended too early. At width 530, a line of 3 characters
            // followed by "cc " would measure 600 twips, more than 510, so that break is right.
            QVERIFY2(device->TextWidth(lines[i] + nextWord) > limit,
                     qPrintable(lines[i] + u'|' + nextWord));
        }
    }
}

// Sizes of zero and below leave the current size alone, while both flags are applied in every row,
// also when they are to be switched off.
void PrintWrappedTest::setPrinterFont_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<double>("expectedSize");

    // The device starts at 9 points, with the opposite of the flags asked for.
    QTest::newRow("size set") << 14 << true << true << 14.0;
    QTest::newRow("size 0 keeps the size, flags on") << 0 << true << true << 9.0;
    QTest::newRow("size 0 keeps the size, flags off") << 0 << false << false << 9.0;
    QTest::newRow("negative size keeps the size") << -4 << true << false << 9.0;
    QTest::newRow("size 1") << 1 << false << true << 1.0;
}

void PrintWrappedTest::setPrinterFont() {
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    QFETCH(double, expectedSize);
    // Replaces the size and bold flag from init, so that a kept size shows up as 9 and a flag that
    // was not set shows up as wrong.
    device->setFontSize(9);
    device->setFontBold(!bold);
    device->setFontUnderline(!underline);

    SetPrinterFont(int16_t(size), bold, underline);
    // The font is judged by a drawn item, because the recording stores size and flags with each
    // text.
    device->Print({QStringLiteral("x")});

    const PrintedText& drawn = device->texts().constFirst();
    QCOMPARE(drawn.fontSize, expectedSize);
    QCOMPARE(drawn.bold, bold);
    QCOMPARE(drawn.underline, underline);
}

// An inch is 1440 twips, so 6.1 inches become 8784. Each coordinate is handled on its own: a value
// of zero or less leaves that one where it was.
void PrintWrappedTest::moveToInches_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<double>("expectedX");
    QTest::addColumn<double>("expectedY");

    // The position starts at (111, 222).
    QTest::newRow("6.1 across only") << 6.1f << 0.0f << 8784.0 << 222.0;
    QTest::newRow("0.85 and 6") << 0.85f << 6.0f << 1224.0 << 8640.0;
    QTest::newRow("1 and 1.2") << 1.0f << 1.2f << 1440.0 << 1728.0;
    QTest::newRow("1 and 1.6") << 1.0f << 1.6f << 1440.0 << 2304.0;
    QTest::newRow("3.5 across") << 3.5f << 0.0f << 5040.0 << 222.0;
    QTest::newRow("4.1 across") << 4.1f << 0.0f << 5904.0 << 222.0;
    QTest::newRow("down only") << 0.0f << 2.9f << 111.0 << 4176.0;
    QTest::newRow("0 and 0 change nothing") << 0.0f << 0.0f << 111.0 << 222.0;
    QTest::newRow("negatives change nothing") << -1.0f << -0.5f << 111.0 << 222.0;
    // 43200 and 36000 both exceed the range of a signed 16-bit number, so the position has to be
    // held in something wider.
    QTest::newRow("beyond the page is not refused") << 30.0f << 25.0f << 43200.0 << 36000.0;
}

void PrintWrappedTest::moveToInches() {
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(double, expectedX);
    QFETCH(double, expectedY);
    device->setCurrentX(111);
    device->setCurrentY(222);

    MoveToInches(x, y);

    // Inches are single precision: 1.2 inches is 1728 and a ten-thousandth.
    QVERIFY2(std::abs(device->CurrentX() - expectedX) < 0.01,
             qPrintable(QString::number(device->CurrentX())));
    QVERIFY2(std::abs(device->CurrentY() - expectedY) < 0.01,
             qPrintable(QString::number(device->CurrentY())));
}

void PrintWrappedTest::printPlacesItems_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("endLine");
    QTest::addColumn<QStringList>("placed");
    QTest::addColumn<double>("finalX");
    QTest::addColumn<double>("finalY");

    // Printing starts at (500, 1000); an item of n characters is n * 100 twips wide.
    QTest::newRow("items follow each other, line ended")
        << QStringList{"ab", "cde"} << true << QStringList{"ab@500,1000", "cde@700,1000"} << 0.0
        << 1240.0;
    // Two and three characters advance X from 500 by 200 and 300 to 1000, and Y stays because the
    // line is not ended.
    QTest::newRow("line left open")
        << QStringList{"ab", "cde"} << false << QStringList{"ab@500,1000", "cde@700,1000"} << 1000.0
        << 1000.0;
    QTest::newRow("no items: a blank line")
        << QStringList{} << true << QStringList{} << 0.0 << 1240.0;
    // "x" ends at 600, where the second item starts, so "cd" returns to 600 and not to 500 or 0.
    // It ends at 800, and "ef" follows there on the new line.
    QTest::newRow("CR LF inside an item goes on at the item's X")
        << QStringList{"x", "ab\r\ncd", "ef"} << true
        << QStringList{"x@500,1000", "ab@600,1000", "cd@600,1240", "ef@800,1240"} << 0.0 << 1480.0;
    // The break moves down and back to the item's own X, 500, so the next item starts there. X
    // goes to 0 only when the whole line is ended.
    QTest::newRow("CR LF at the end of an item")
        << QStringList{"ab\r\n", "cd"} << false << QStringList{"ab@500,1000", "cd@500,1240"}
        << 700.0 << 1240.0;
    // Y runs 1000, 1240 for the blank line, 1480 for "cd", and 1720 once the line is ended. The
    // blank line leaves no item in the recording.
    QTest::newRow("two line breaks leave a blank line")
        << QStringList{"ab\r\n\r\ncd"} << true << QStringList{"ab@500,1000", "cd@500,1480"} << 0.0
        << 1720.0;
    // 130 characters reach from 500 to 13500 twips and stay one item, since wrapping is the work
    // of PrintWrapped and not of Print.
    QTest::newRow("text past the right edge is not carried over")
        << QStringList{QString(130, u'm')} << true << QStringList{QString(130, u'm') + "@500,1000"}
        << 0.0 << 1240.0;
}

void PrintWrappedTest::printPlacesItems() {
    QFETCH(QStringList, items);
    QFETCH(bool, endLine);
    QFETCH(QStringList, placed);
    QFETCH(double, finalX);
    QFETCH(double, finalY);
    device->setCurrentX(500);
    device->setCurrentY(1000);

    device->Print(items, endLine);

    QCOMPARE(placedTexts(*device), placed);
    QCOMPARE(device->CurrentX(), finalX);
    QCOMPARE(device->CurrentY(), finalY);
}

LARKSPAN_TEST_MAIN(PrintWrappedTest)
#include "tst_print_wrapped.moc"
