/*
 * Checks the proposal rules directly and then through the two ways into a book: saving and CSV
 * import. The rule tests give ProposalRules a sample altered to break a rule and look for the
 * problem it names. The import tests build a file with csvOf and row, pass it to importInto, and
 * then ask the book itself what it holds, so a refusal is judged by its message and by the book
 * being left as it was. The numbering tests change the stored count behind the book's back through
 * setLastGiven, then open it and save to see which number is given or refused. Book tests work on
 * files in the fixture's folder, which lasts for one test row.
 */
#include "BookCsv.h"
#include "BookSamples.h"
#include "ProposalBook.h"
#include "ProposalRules.h"
#include "RuntimeError.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

using namespace BookSamples;

// One set of rules for every way into the book: what a proposal must be, money received,
// the numbers near their limits, and the import's CSV as spreadsheets write and read it.
namespace {

// Amounts in the tests are whole cents: cents(90000) is 900.00.
Currency cents(qint64 value) {
    return Currency::fromCents(value);
}

// A file of the export's columns: the header, then the rows as given.
QByteArray csvOf(const QByteArray& rows, char separator = ',') {
    // The column names come from BookCsv itself, so the header follows the import when columns
    // change. The separator is put into the header only; a test that wants the whole file in
    // semicolons or tabs replaces the commas after the rows are joined on.
    QByteArray header = BookCsv::header().join(u',').toUtf8();
    header.replace(',', separator);
    return header + "\r\n" + rows;
}

// A row of a good proposal in full, with the number, name and price given; its 27 columns.
QByteArray row(const QByteArray& number, const QByteArray& name = "Pat Doe",
               const QByteArray& price = "1500.00", const QByteArray& payments = {}) {
    // Without payments given, the plan is one payment of the whole price on 2027-01-15, so the row
    // adds up whatever the price. A caller that wants a bad sum passes payments of its own, such
    // as "2027-01-15 1850.00" against a price of 1950.00.
    const QByteArray plan = payments.isEmpty() ? "2027-01-15 " + price : payments;
    // The commas hold the columns in place: five empty cells between name and price, one between
    // price and plan, one for money received between 30 and en_US, and nine at the end, the last
    // of them for events. Tests replace pieces such as ",30,,en_US" or ",Roof," by exact text, so
    // a change here can turn those replacements into nothing.
    return number + ",2026-12-10,open,," + name + ",,,,,," + price + ",,in full," + plan +
           ",Roof," + "30,,en_US,,,,,,,,,\r\n";
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row,
// with init and cleanup around every row. No row sees a book left by another.
class BookRulesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    // The book goes before the fixture, because its database files lie in the fixture's folder and
    // must be closed before that folder's owner is gone.
    void cleanup() {
        book.reset();
        fixture.reset();
    }

    void whatAProposalMustBe_data();
    void whatAProposalMustBe();
    void moneyReceived_data();
    void moneyReceived();
    void importRefusesARowThatBreaksARule_data();
    void importRefusesARowThatBreaksARule();
    void importTellsATextThePageCannotHold();
    void importReadsWhatSpreadsheetsWrite_data();
    void importReadsWhatSpreadsheetsWrite();
    void importRefusesAccentsMisreadBySpreadsheet();
    void recordsReadInPartsAreTheSame_data();
    void recordsReadInPartsAreTheSame();
    void formulaCellsAreNeutralisedAndReadBack_data();
    void formulaCellsAreNeutralisedAndReadBack();
    void exportIsReadBackTheSame();
    void importNeverGivesANumberTwice();
    void aNumberGivenIsNeverWrittenOver();
    void aBookPastTheHighestNumberIsToldNotWrappedRound();
    void savedTextsComeInTheSameChange();

private:
    // The book's count of numbers given, set by hand in the book and its copy.
    void setLastGiven(qint64 number) const;
    QString bookPath() const { return fixture->path("\\Proposals.db"); }
    QString backupPath() const { return fixture->path("\\Backup\\Proposals.db"); }
    // Opens the same two paths each time, so a second call reopens what the first one kept. The
    // new book is built before the old one is let go; a test that needs the book closed in between
    // resets it first. The reference returned ends with that reset or with the next call.
    ProposalBook& openBook() {
        book = std::make_unique<ProposalBook>(bookPath(), backupPath());
        return *book;
    }
    std::unique_ptr<ProgramFixture> fixture;
    // Declared after the fixture, so it is also destroyed ahead of it.
    std::unique_ptr<ProposalBook> book;
};

// Rows start from a good sample and change what the rule looks at, leaving the rest valid where
// possible so that another rule does not answer first. The second column is a fragment of the
// expected message.
void BookRulesTest::whatAProposalMustBe_data() {
    QTest::addColumn<Proposal>("proposal");
    QTest::addColumn<QString>("problem"); // a part of it; empty for none
    const Proposal good = downAndFinal(); // 1500.00: 500.00 on 12/20, 1000.00 on 1/15
    QTest::newRow("down and final") << good << "";
    QTest::newRow("in full") << inFull() << "";
    QTest::newRow("eight payments") << eightPayments() << "";
    QTest::newRow("non-Latin, name on two lines") << nonLatin() << "";
    Proposal p = good;
    // 500.00 stays and 1000.00 becomes 900.00, which gives the 1400.00 in the message.
    p.payments[1].amount = cents(90000);
    QTest::newRow("payments short of the price")
        << p << "the payments add up to 1400.00, not the price of 1500.00";
    p = good;
    p.price = cents(-50000);
    QTest::newRow("negative price") << p << "the price is negative";
    p = good;
    // One cent over the limit, taken from the rules' own constant so the row follows it if it
    // moves.
    p.price = ProposalRules::largestAmount() + cents(1);
    QTest::newRow("price past the largest") << p << "the largest amount";
    p = good;
    p.price.reset();
    QTest::newRow("no price") << p << "the price has no amount";
    p = good;
    // -1.00 and 1501.00 still add up to 1500.00, so the sum is right and the sign is what is
    // wrong.
    p.payments[0].amount = cents(-100);
    p.payments[1].amount = cents(150100);
    QTest::newRow("a negative payment") << p << "the payment 1 is negative";
    p = good;
    p.payments[1].date = QDate();
    QTest::newRow("an undated payment") << p << "the payment 2 has no date";
    p = good;
    p.payments[0].date = QDate(2026, 12, 1);
    QTest::newRow("due before the proposal") << p << "before the proposal's date";
    p = good;
    // The dates change places while the amounts stay: 500.00 falls due on 1/15 and 1000.00 on
    // 12/20, so the second payment comes before the first.
    std::swap(p.payments[0].date, p.payments[1].date);
    QTest::newRow("out of order") << p << "before the payment ahead of it";
    p = good;
    // The one payment left takes the whole price, 1500.00, so the sum still holds. This plan
    // accepts one payment as well as two.
    p.payments.removeLast();
    p.payments[0].amount = p.price;
    QTest::newRow("down and final of one payment, as the form makes it") << p << "";
    // The payments are good under their own plan; changing the plan alone brings in the lower
    // limit of two.
    p = eightPayments();
    p.plan = PaymentPlan::DownAndFinal;
    QTest::newRow("down and final with eight payments") << p << "one or two payments, not 8";
    p = eightPayments();
    p.payments.append(p.payments.last());
    QTest::newRow("nine payments") << p << "one to eight payments, not 9";
    p = good;
    p.customer.name = QString(31, u'x');
    QTest::newRow("name longer than its box") << p << "customer's name is 31 characters";
    p = good;
    // 15 + 2 + 13 is 30 characters: the CR and LF count towards the length. The row above has 31
    // and is refused, so the two mark both sides of the limit. A name may hold a line break; the
    // street further down may not.
    p.customer.name = QString(15, u'x') + "\r\n" + QString(13, u'y');
    QTest::newRow("name on two lines, at its box's length") << p << "";
    p = good;
    p.customer.state = "ILL";
    QTest::newRow("state of three letters") << p << "customer's state is 3 characters";
    p = good;
    p.customer.name = QStringLiteral("Pat\u001B[2JDoe");
    QTest::newRow("escape in a name") << p << "customer's name holds a control character";
    p = good;
    // The NUL is joined on as a QChar, so the text keeps its full length and "more" still stands
    // behind it.
    p.body = QStringLiteral("Roof") + QChar(0) + "more";
    QTest::newRow("NUL in the text") << p << "proposal text holds a control character";
    p = good;
    p.customer.street = "12 Elm\nStreet";
    QTest::newRow("line break in a street") << p << "customer's street holds a control character";
    p = good;
    // One character past LongestBody; the message's 40001 puts that limit at 40000.
    p.body = QString(ProposalRules::LongestBody + 1, u'x');
    QTest::newRow("text longer than any page holds") << p << "proposal text is 40001 characters";
    p = good;
    // The message's 1000000000 is HighestNumber + 1, so 999999999 is the last number allowed.
    p.number = ProposalRules::HighestNumber + 1;
    QTest::newRow("number past the highest") << p << "the number 1000000000 is not one";
    p = good;
    p.status = ProposalStatus::Accepted;
    // The sample is dated 2026-12-15, two weeks after this acceptance.
    p.statusDate = QDate(2026, 12, 1);
    QTest::newRow("accepted before it was made") << p << "it was accepted on 2026-12-01, before";
    p = good;
    // The date itself is a good one, after the proposal's; it is refused because the status was
    // left unchanged and takes no date.
    p.statusDate = QDate(2026, 12, 16);
    QTest::newRow("a status date on a printed one") << p << "cannot have a status date";
}

void BookRulesTest::whatAProposalMustBe() {
    QFETCH(Proposal, proposal);
    QFETCH(QString, problem);
    const QString found = ProposalRules::problemIn(proposal);
    // Every string contains the empty string, so contains() would pass any problem found for a
    // good proposal. Rows that expect none are compared with an empty text instead.
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

// A receipt names its payment by position from 0, then the day and the amount. The earlier
// receipts are a separate column because the limit is on the total received, not on one receipt.
void BookRulesTest::moneyReceived_data() {
    QTest::addColumn<QList<Receipt>>("earlier");
    QTest::addColumn<Receipt>("receipt");
    QTest::addColumn<QString>("problem");
    // The proposal of 2026-12-15 for 1500.00; today is 2026-12-20.
    QTest::newRow("part of the down payment")
        << QList<Receipt>{} << Receipt{0, QDate(2026, 12, 18), cents(20000)} << "";
    // 1500.00 is put against the first payment, which is 500.00: the limit tested is the price of
    // the whole proposal, not the payment's own amount.
    QTest::newRow("more than the payment, within the price, as asked")
        << QList<Receipt>{} << Receipt{0, QDate(2026, 12, 18), cents(150000)} << "";
    // Both ends of the allowed days count as inside: money on the day of the proposal was taken
    // earlier, and this receipt is dated today.
    QTest::newRow("on the proposal's day and today")
        << QList<Receipt>{{0, QDate(2026, 12, 15), cents(100)}}
        << Receipt{1, QDate(2026, 12, 20), cents(100)} << "";
    // 500.00 + 900.00 + 100.01 is 1500.01, one cent over the price. The earlier receipts belong to
    // different payments, so the sum must run across payments.
    QTest::newRow("over the price with what came before")
        << QList<Receipt>{{0, QDate(2026, 12, 16), cents(50000)},
                          {1, QDate(2026, 12, 17), cents(90000)}}
        << Receipt{1, QDate(2026, 12, 18), cents(10001)} << "more than the price of 1500.00";
    QTest::newRow("a typed year") << QList<Receipt>{} << Receipt{0, QDate(8202, 12, 18), cents(100)}
                                  << "which is after today";
    QTest::newRow("before the proposal")
        << QList<Receipt>{} << Receipt{0, QDate(2026, 12, 14), cents(100)}
        << "before the proposal's date";
    QTest::newRow("nothing") << QList<Receipt>{} << Receipt{0, QDate(2026, 12, 18), cents(0)}
                             << "is not more than nothing";
    // Position 2 is the third payment of a plan that has two; messages count from 1, hence
    // "payment 3".
    QTest::newRow("a payment the plan has not")
        << QList<Receipt>{} << Receipt{2, QDate(2026, 12, 18), cents(100)} << "has no payment 3";
}

void BookRulesTest::moneyReceived() {
    QFETCH(QList<Receipt>, earlier);
    QFETCH(Receipt, receipt);
    QFETCH(QString, problem);
    // Today is handed in as a fixed day, so the rows for today and after today do not depend on
    // the clock.
    const QString found =
        ProposalRules::problemWithReceipt(downAndFinal(), earlier, receipt, QDate(2026, 12, 20));
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

// The header is row 1, so the first proposal is on row 2 and the second on row 3. Where the cells
// can be read but the proposal breaks a rule, the message adds the proposal's number; a cell that
// cannot be read is told by its row alone.
void BookRulesTest::importRefusesARowThatBreaksARule_data() {
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("refusal");
    // A good row stands ahead of the bad one in rows that use it unchanged, which shows that one
    // bad row keeps the good ones out too.
    const QByteArray good = row("1");
    QTest::newRow("payments that do not add up")
        << good + row("2", "Sam Roe", "1950.00", "2027-01-15 1850.00")
        << "row 3 (proposal 2): the payments add up to 1850.00, not the price of 1950.00";
    QTest::newRow("a negative price") << good + row("2", "Sam Roe", "-500.00", "2027-01-15 -500.00")
                                      << "row 3 (proposal 2): the price is negative";
    QTest::newRow("a price past the money type")
        << good + row("2", "Sam Roe", "999999999999999.99")
        << "row 3: the price \"999999999999999.99\" is not an amount";
    // 2147483647 still fits an int, so it is read as a number and then refused by the rule. The
    // next row is one higher, does not fit, and is refused while reading, with another message.
    QTest::newRow("the highest number an int holds")
        << good + row("2147483647", "Sam Roe")
        << "row 3 (proposal 2147483647): the number 2147483647 is not one a proposal can have";
    QTest::newRow("past what an int holds")
        << good + row("2147483648", "Sam Roe") << "row 3: \"2147483648\" is not a proposal number";
    QTest::newRow("past the highest number")
        << good + row("1000000000", "Sam Roe")
        << "row 3 (proposal 1000000000): the number 1000000000 is not one";
    QTest::newRow("a name longer than its box")
        << good + row("2", QByteArray(62, 'x')) << "row 3 (proposal 2): the customer's name is 62";
    QTest::newRow("an escape in a name")
        << good + row("2", "Sam\x1b[2JRoe") << "row 3 (proposal 2): the customer's name holds";
    // Fills the empty cell for money received, written as day, payment counted from 1, and amount.
    // 1600.00 is over the row's price of 1500.00.
    QTest::newRow("money over the price")
        << QByteArray(good).replace(",30,,en_US", ",30,2026-12-12 1 1600.00,en_US")
        << "row 2 (proposal 1): 1600.00 received would make more than the price";
    QTest::newRow("money received in the year 8202")
        << QByteArray(good).replace(",30,,en_US", ",30,8202-12-18 1 100.00,en_US")
        << "row 2 (proposal 1): the money was received on 8202-12-18, which is after today";
    QTest::newRow("a row counted as a spreadsheet counts it, past a text on two lines")
        << QByteArray(good).replace(",Roof,", ",\"Roof\r\nand gutters\",") +
               row("2", "Sam Roe", "1950.00", "2027-01-15 1.00")
        << "row 3 (proposal 2): the payments add up";
    QTest::newRow("a number twice") << good + row("1", "Sam Roe")
                                    << "row 3: proposal 1 is in the file twice (row 2 has it too)";
    // Everything but the number is equal, so a different number does not make it a different
    // proposal.
    QTest::newRow("the same proposal twice")
        << good + row("2") << "row 3: the same proposal as on row 2";
    // The text lands in the last cell, the one for events, since the row ends in an empty cell
    // before its CR LF.
    QTest::newRow("an unknown event") << QByteArray(good).replace("\r\n", "2026-12-12 faxed\r\n")
                                      << "row 2: \"2026-12-12 faxed\" is not an event";
}

void BookRulesTest::importRefusesARowThatBreaksARule() {
    QFETCH(QByteArray, rows);
    QFETCH(QString, refusal);
    ProposalBook& opened = openBook();
    // Kept first and so given number 1. The checks at the end then show that a refused import
    // neither adds to the book nor uses up a number: the count stays 1 and the next number 2.
    Proposal kept = downAndFinal();
    QVERIFY(opened.save(kept).copyFollowed());
    const BookCsv::ImportResult result = BookCsv::importInto(opened, {csvOf(rows), {}, {}});
    // Compared from the start, so the row named must be right; a row may give just the opening
    // words of a longer message.
    QVERIFY2(result.refusal.startsWith(refusal), qPrintable(result.refusal));
    QCOMPARE(result.imported, 0);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.nextNumber(), 2);
}

// The page's own measure decides: a text it cannot hold at all is refused, one that runs
// over the price is imported and told, as the proposal form asks about it.
void BookRulesTest::importTellsATextThePageCannotHold() {
    ProposalBook& opened = openBook();
    // Stands in for the page's measure with limits on length: "Roof" (4 characters) fits, "Roof
    // and gutters" (16) runs over and is told, and 200 characters cannot be printed.
    const auto measure = [](const Proposal& proposal) {
        ProposalRules::PageFit fit;
        if (proposal.body.size() > 100)
            fit.cannotPrint = "the proposal text is 90 lines too long for the page";
        else if (proposal.body.size() > 10)
            fit.overrun = "the proposal text is 2 lines too long for the page";
        return fit;
    };
    const QByteArray overrun = QByteArray(row("2")).replace(",Roof,", ",Roof and gutters,");
    BookCsv::ImportResult result =
        BookCsv::importInto(opened, {csvOf(row("1") + overrun), {}, {}}, measure);
    QCOMPARE(result.refusal, QString());
    QCOMPARE(result.imported, 2);
    QCOMPARE(result.warnings, QStringList{"row 3 (proposal 2): the proposal text is 2 lines too "
                                          "long for the page"});
    // Here the row is the first after the header, so proposal 3 is on row 2.
    const QByteArray tooLong =
        QByteArray(row("3", "Sam Roe")).replace(",Roof,", "," + QByteArray(200, 'r') + ",");
    result = BookCsv::importInto(opened, {csvOf(tooLong), {}, {}}, measure);
    QCOMPARE(result.refusal, "row 2 (proposal 3): the proposal text is 90 lines too long for the "
                             "page");
    // The result starts afresh with each import: the warning of the one before is not carried
    // over, and the refused row leaves the two proposals kept earlier.
    QCOMPARE(result.warnings, QStringList());
    QCOMPARE(opened.count(), 2);
}

// Each file holds one proposal under number 1 and differs in encoding, separator, quoting or
// length of row. The accented name shows whether the bytes were decoded rightly.
void BookRulesTest::importReadsWhatSpreadsheetsWrite_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    const QByteArray utf8 = csvOf(row("1", "José Peña"));
    QTest::newRow("UTF-8") << utf8 << "José Peña";
    QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + utf8 << "José Peña";
    // In Windows-1252 the byte FC is ü and 80 is the euro sign. Neither byte can stand there in
    // UTF-8, so the file cannot be taken for it.
    QTest::newRow("Windows-1252") << csvOf(row("1", "M\xfcller \x80")) << "Müller €";
    QByteArray semicolons = csvOf(row("1", "M\xfcller"));
    // The whole file is changed, header and row, which works because no cell of the sample holds a
    // comma.
    semicolons.replace(',', ';');
    QTest::newRow("semicolons, Windows-1252") << semicolons << "Müller";
    QByteArray tabs = utf8;
    tabs.replace(',', '\t');
    QTest::newRow("tabs") << tabs << "José Peña";
    QByteArray quotedHeader = utf8;
    quotedHeader.replace("number,date,", "\"number\",\"date\",");
    QTest::newRow("header quoted") << quotedHeader << "José Peña";
    QByteArray trailingCellsLeftOut = utf8;
    // The row stops at the 18th of its 27 columns; the missing cells must be read as empty, not as
    // a short row to refuse.
    trailingCellsLeftOut.replace(",en_US,,,,,,,,,\r\n", ",en_US\r\n");
    QTest::newRow("empty cells at the end left out") << trailingCellsLeftOut << "José Peña";
}

void BookRulesTest::importReadsWhatSpreadsheetsWrite() {
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    ProposalBook& opened = openBook();
    const BookCsv::ImportResult result = BookCsv::importInto(opened, {file, {}, {}});
    QCOMPARE(result.refusal, QString());
    QCOMPARE(opened.load(1)->customer.name, name);
}

// The é of UTF-8 is the two bytes C3 A9, which Windows-1252 shows as Ã and ©. The file is valid
// UTF-8 again after being saved back, so decoding alone finds nothing wrong and the text itself
// must be looked at.
void BookRulesTest::importRefusesAccentsMisreadBySpreadsheet() {
    ProposalBook& opened = openBook();
    // "José Peña" written as UTF-8, read as Windows-1252 and saved back as UTF-8.
    const BookCsv::ImportResult result =
        BookCsv::importInto(opened, {csvOf(row("1", "JosÃ© PeÃ±a")), {}, {}});
    QVERIFY2(result.refusal.startsWith("row 2: \"JosÃ© PeÃ±a\" looks like accents misread"),
             qPrintable(result.refusal));
    QCOMPARE(opened.count(), 0);
    // A first line with no known column name gets a message that names the separators accepted.
    const BookCsv::Parsed parsed = BookCsv::parse(";;");
    QVERIFY2(parsed.error.contains("separated by commas, semicolons or tabs"),
             qPrintable(parsed.error));
}

// One character at a time cuts the text at every possible place; two and seven put the cuts
// elsewhere and leave some pairs whole.
void BookRulesTest::recordsReadInPartsAreTheSame_data() {
    QTest::addColumn<int>("partSize");
    QTest::newRow("a character at a time") << 1;
    QTest::newRow("two at a time") << 2;
    QTest::newRow("seven at a time") << 7;
}

// A large file is read a part at a time: a record, a quoted line break, a doubled quote or a
// CR LF cut between two parts reads as it does whole.
void BookRulesTest::recordsReadInPartsAreTheSame() {
    QFETCH(int, partSize);
    // Four records: one with a quoted line break and doubled quotes, ended by CR LF; one ended by
    // a lone CR; one ended by a lone LF; and "last,x", ended by the end of the text. The empty
    // line after the first gives no record.
    const QString text = QStringLiteral("a,\"b \"\"quoted\"\"\r\nover two lines\",c\r\n\r\n"
                                        "d,,\"\"\"\"\rnext,\"\"\nlast,x");
    QList<BookCsv::Record> whole;
    QString error;
    QVERIFY(BookCsv::records(text, whole, error));
    QCOMPARE(whole.size(), 4);
    qsizetype given = 0;
    // The function adds the next part to the text it is handed and returns false once nothing is
    // left. The last part may be shorter than partSize, as mid() stops at the end of the text.
    BookCsv::RecordReader reader(
        [&](QString& more) {
            if (given >= text.size())
                return false;
            more += text.mid(given, partSize);
            given += partSize;
            return true;
        },
        u',');
    QList<BookCsv::Record> inParts;
    BookCsv::Record record;
    // The loop also ends if the reader fails, so the error is checked before the records are
    // compared.
    while (reader.next(record, error))
        inParts << record;
    QCOMPARE(error, QString());
    QCOMPARE(inParts.size(), whole.size());
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Row and line are compared as well as the fields, since messages name them and a break
        // cut in two could be counted twice.
        QCOMPARE(inParts[i].fields, whole[i].fields);
        QCOMPARE(inParts[i].row, whole[i].row);
        QCOMPARE(inParts[i].line, whole[i].line);
    }
    // Two readings that agree could both be wrong, so the hard cells are also held against their
    // expected text: four quotes in a row are a quoted cell holding one quote.
    QCOMPARE(whole[1].fields, (QStringList{"d", "", "\""}));
    QCOMPARE(whole[0].fields[1], QStringLiteral("b \"quoted\"\r\nover two lines"));
}

// The written form has an apostrophe in front of a cell that a spreadsheet would take for a
// formula. Quoting is a separate step on top: the link needs it for its quotes and comma, the
// carriage return because it is a line break.
void BookRulesTest::formulaCellsAreNeutralisedAndReadBack_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("a formula") << "=cmd|' /C calc'!A0"
                               << "'=cmd|' /C calc'!A0";
    QTest::newRow("a link") << "=HYPERLINK(\"http://x\",\"y\")"
                            << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
    QTest::newRow("plus") << "+1 217 555 0100"
                          << "'+1 217 555 0100";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    QTest::newRow("carriage return") << "\r=1"
                                     << "\"'\r=1\"";
    // Without the second apostrophe, '=1 could not be told from a neutralised =1 on reading, and
    // would lose its own. 'hello needs none, because no formula follows its apostrophe.
    QTest::newRow("an apostrophe before a formula") << "'=1"
                                                    << "''=1";
    QTest::newRow("an apostrophe alone stays") << "'hello"
                                               << "'hello";
    QTest::newRow("plain") << "Pat Doe"
                           << "Pat Doe";
    QTest::newRow("empty") << ""
                           << "";
}

void BookRulesTest::formulaCellsAreNeutralisedAndReadBack() {
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(BookCsv::field(value), written);
    QList<BookCsv::Record> records;
    QString error;
    // A second cell follows, so the empty value still makes a record of two fields and not an
    // empty line.
    QVERIFY(BookCsv::records(written + ",x\r\n", records, error));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].fields, (QStringList{value, "x"}));
}

// A book with a formula for a name, events and money received is written with the mark that
// tells a spreadsheet it is UTF-8, and read back the same, byte for byte when written again.
void BookRulesTest::exportIsReadBackTheSame() {
    ProposalBook& opened = openBook();
    Proposal formula = downAndFinal();
    formula.customer.name = "=HYPERLINK(\"x\")";
    Proposal accepted = nonLatin();
    accepted.status = ProposalStatus::Accepted;
    accepted.statusDate = QDate(2026, 12, 15);
    // Saved in this order into an empty book, the formula becomes proposal 1 and the accepted one
    // proposal 2, the numbers used below.
    for (Proposal* proposal : {&formula, &accepted})
        QVERIFY(opened.save(*proposal).copyFollowed());
    QVERIFY(opened.recordEvent(1, {ProposalEvent::Kind::Reprint, QDate(2026, 12, 15), "Duplicate"})
                .copyFollowed());
    QVERIFY(opened.recordEvent(1, {ProposalEvent::Kind::Email, QDate(2026, 12, 15), {}})
                .copyFollowed());
    QVERIFY(opened.recordReceipt(2, {0, QDate(2026, 12, 15), cents(50000)}).copyFollowed());
    const QByteArray file = BookCsv::exportBook(opened, QDate(2026, 12, 15));
    QVERIFY(file.startsWith("\xEF\xBB\xBFnumber,date,"));
    QVERIFY(file.contains("'=HYPERLINK("));
    // Both events of a proposal share one cell, a line for each, and so the cell is quoted.
    QVERIFY(file.contains("\"2026-12-15 reprint Duplicate\r\n2026-12-15 e-mail\""));

    // A new book has given no numbers, so the rows keep 1 and 2 and can be compared under the same
    // numbers.
    ProposalBook other(fixture->path("\\other.db"), fixture->path("\\Backup\\other.db"));
    const BookCsv::ImportResult result = BookCsv::importInto(other, {file, {}, {}});
    QCOMPARE(result.refusal, QString());
    QCOMPARE(other.load(1), opened.load(1));
    QCOMPARE(other.load(2), opened.load(2));
    QCOMPARE(other.events(1), opened.events(1));
    QCOMPARE(other.receipts(2), opened.receipts(2));
    // Exported for the same day as the first file, so a difference in the bytes can come only from
    // what the books hold.
    QCOMPARE(BookCsv::exportBook(other, QDate(2026, 12, 15)), file);
}

// A number once given, to a proposal deleted since too, is never given again: an import
// of a row under it takes the next number never given; a row under a number never given
// keeps it.
void BookRulesTest::importNeverGivesANumberTwice() {
    ProposalBook& opened = openBook();
    for (int i = 0; i < 3; ++i) {
        Proposal proposal = downAndFinal();
        proposal.customer.name = QStringLiteral("Customer %1").arg(i + 1);
        QVERIFY(opened.save(proposal).copyFollowed());
    }
    // Proposal 3 is gone but its number counts as given, so the next one is still 4.
    QVERIFY(opened.remove(3).copyFollowed());
    const BookCsv::ImportResult result = BookCsv::importInto(
        opened,
        {csvOf(row("3", "Sam Roe") + row("9", "Ana Kowalski") + row("", "Lee Chan")), {}, {}});
    QCOMPARE(result.refusal, QString());
    // Row 3 is moved to 4, and 9 was never given and stays. The row without a number takes 10, the
    // one after the highest now given, and is not listed as renumbered because it had no number to
    // lose.
    QCOMPARE(result.renumbered, (QList<QPair<int, int>>{{3, 4}}));
    QCOMPARE(opened.load(4)->customer.name, "Sam Roe");
    QCOMPARE(opened.load(9)->customer.name, "Ana Kowalski");
    QCOMPARE(opened.load(10)->customer.name, "Lee Chan");
    QVERIFY(!opened.load(3));
    QCOMPARE(opened.nextNumber(), 11);
}

// Should the book's count of numbers ever be behind what it holds (set back by hand), the
// opening puts it up again, and a new proposal given a number that is taken fails rather
// than replace the proposal under it.
void BookRulesTest::aNumberGivenIsNeverWrittenOver() {
    {
        ProposalBook& opened = openBook();
        Proposal first = downAndFinal();
        QVERIFY(opened.save(first).copyFollowed());
        Proposal second = inFull();
        QVERIFY(opened.save(second).copyFollowed());
        book.reset();
    }
    // The book holds 1 and 2 while its count says that 1 was the last given.
    setLastGiven(1);
    const QList<Proposal> before = everyProposal(bookPath());
    ProposalBook& opened = openBook();
    // Opening saw proposal 2 in the book and put the count up to it.
    QCOMPARE(opened.nextNumber(), 3);
    // Set back again while the book is open: the number the book gives is taken, and the
    // new proposal is refused, not written over it.
    setLastGiven(1);
    // With the count at 1 the book would give 2, which is taken. The save must throw, leave the
    // caller's proposal without a number, and leave both files as they were.
    Proposal third = eightPayments();
    QVERIFY_THROWS_EXCEPTION(RuntimeError, (void)opened.save(third));
    QCOMPARE(third.number, 0);
    QCOMPARE(everyProposal(bookPath()), before);
    QCOMPARE(everyProposal(backupPath()), before);
}

void BookRulesTest::setLastGiven(qint64 number) const {
    // Both files are set, so the copy does not keep a count that differs from the book's.
    for (const QString& path : {bookPath(), backupPath()}) {
        {
            // A named connection of its own, apart from the one the book uses. The inner block
            // ends it and its query before removeDatabase, which Qt requires to be called with
            // neither still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "numbers");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(
                QStringLiteral("UPDATE book_numbers SET last_given = %1").arg(number)));
        }
        QSqlDatabase::removeDatabase("numbers");
    }
}

// A book that an earlier version let take proposal 2147483647 has no number left: a new
// proposal is refused with the way on, never given a number that wraps round onto another.
void BookRulesTest::aBookPastTheHighestNumberIsToldNotWrappedRound() {
    {
        ProposalBook& opened = openBook();
        Proposal first = downAndFinal();
        QVERIFY(opened.save(first).copyFollowed());
        book.reset();
    }
    // This is the largest int, so adding one for the next proposal would overflow.
    setLastGiven(2147483647);
    ProposalBook& opened = openBook(); // opens: its proposals can still be read
    QCOMPARE(opened.count(), 1);
    Proposal next = inFull();
    try {
        (void)opened.save(next);
        QFAIL("a proposal was kept under a number past the highest");
    } catch (const RuntimeError& failure) {
        QVERIFY2(failure.description().contains("no number left to give"),
                 qPrintable(failure.description()));
    }
    QCOMPARE(everyProposal(bookPath()).size(), 1);
    QCOMPARE(everyProposal(bookPath()).first().customer.name, "Pat Doe");
}

// The saved texts of an import come with its proposals in one change: a texts file that
// cannot be read keeps the proposals out too.
void BookRulesTest::savedTextsComeInTheSameChange() {
    ProposalBook& opened = openBook();
    QVERIFY(opened.saveText({"Fence", "Vinyl"}).copyFollowed());
    // The proposal's row is good; the fault is in the texts file, whose quote on row 2 is never
    // closed. The refusal names that file, and the count of 0 shows the proposal was not kept
    // ahead of it.
    BookCsv::ImportResult result = BookCsv::importInto(
        opened, {csvOf(row("1")), QByteArray("name,text\r\nRoof,\"open quote\r\n"), "texts.csv"});
    QVERIFY2(result.refusal.startsWith("in the saved texts' file texts.csv, row 2"),
             qPrintable(result.refusal));
    QCOMPARE(opened.count(), 0);
    // The texts file has its own separator and UTF-8 mark, independent of the proposals' file.
    // Roof is new and added; Fence is already in the book, so "Vinyl" stays and "Cedar" is left
    // out, and the name is reported.
    result = BookCsv::importInto(
        opened,
        {csvOf(row("1")), QByteArray("\xEF\xBB\xBFname;text\r\nRoof;Tear-off\r\nFence;Cedar\r\n"),
         "texts.csv"});
    QCOMPARE(result.refusal, QString());
    QCOMPARE(result.textsAdded, 1);
    QCOMPARE(result.textsKeptAsTheyWere, QStringList{"Fence"});
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.savedTexts(),
             (QList<ProposalBook::SavedText>{{"Fence", "Vinyl"}, {"Roof", "Tear-off"}}));
}

LARKSPAN_TEST_MAIN(BookRulesTest)
#include "tst_book_rules.moc"
