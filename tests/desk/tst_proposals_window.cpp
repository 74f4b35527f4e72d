/*
 * Drives the Proposals window with simulated keys and clicks and compares what it shows, prints
 * and stores with what was put into the book. A test saves its proposals first and opens the
 * window afterwards, because the window lists what it has read, and proposals saved later show
 * after a reload. Questions, file choices, printer choices and messages go through the fixture's
 * recording desktop, so answers must be set before the key or click that asks for them. Printed
 * and previewed pages land in the recording device, and TheBook() is asked directly whether a
 * change was really stored. Checks made with QTRY_ macros let the event loop run; the plain ones
 * look at the state exactly as the last key left it, which the tests of background reading depend
 * on.
 */
#include "BookInUse.h"
#include "Currency.h"
#include "DateText.h"
#include "FormWindow.h"
#include "Label.h"
#include "MultiLineTextBox.h"
#include "ProposalBook.h"
#include "ProposalSample.h"
#include "ProposalSteps.h"
#include "RecordingPrinterDevice.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "WindowSteps.h"
#include "app/frmStartup.h"
#include "desk/ProposalTableModel.h"
#include "desk/ProposalsWindow.h"
#include "desk/ReprintDialog.h"
#include "printing/PrintRoutines.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Replaces the search text by `text`, typed key by key.
void type(ProposalsWindow* window, const QString& text) {
    // With the old text selected, one Backspace empties the box whatever its length, so the search
    // starts from no text and then narrows with each key. On an empty box the two steps change
    // nothing.
    window->txtSearch->selectAll();
    QTest::keyClick(window->txtSearch, Qt::Key_Backspace);
    QTest::keyClicks(window->txtSearch, text);
}

// A proposal for the book: the sample's page with another customer, price, date and days.
Proposal proposal(const QString& customer, const QString& price, const QDate& date,
                  const QString& days,
                  const QString& body = QStringLiteral("Replace the roof of the garage.")) {
    // Whatever is not set here stays as the sample has it: the street, the telephone and the
    // payment plan, among others. Tests count on this, for example when "elm street" must find
    // every proposal.
    Proposal made = proposalOf(sampleFor(Plan::Down));
    made.customer.name = customer;
    made.price = Currency::parse(price);
    made.date = date;
    // The days are kept as text, not as a number, so a test can store "a week" and see how the
    // table treats it.
    made.validityDays = days;
    made.body = body;
    return made;
}

// Clicks the middle of a column's header, well away from the edges, where a press would resize the
// column instead of sorting by it. The position is taken in the header's viewport, so the column
// has to be scrolled into view. A click on the column already sorted by turns its order round.
void clickHeader(int column) {
    QHeaderView* header = ProposalsWindow::current()->table->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// The page texts of the last page the device let go of, joined.
QStringList releasedTexts(const RecordingPrinterDevice& device) {
    // With no page released yet the result is an empty list, so a check for a text on the page
    // fails plainly instead of reading the last element of an empty list. The texts stay in the
    // order the device recorded them, which lets a test take the last one as the foot of the page.
    QStringList texts;
    if (device.releasedPages.isEmpty())
        return texts;
    for (const PrintedText& text : device.releasedPages.last().texts)
        texts << text.text;
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. init and cleanup run around every row, so each row starts with its own
// fixture and its own book, and proposal numbers begin at 1 again.
class ProposalsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileMenuOpensTheTableOfTheBook();
    void emptyBookSaysSo();
    void headersSortByValue_data();
    void headersSortByValue();
    void searchFiltersAsYouType_data();
    void searchFiltersAsYouType();
    void searchBoxKeysMoveTheTable();
    void searchFindsEveryProposalOfALargeBook();
    void searchOfAHugeBookGoesOnWhileTheWindowWaits_data();
    void searchOfAHugeBookGoesOnWhileTheWindowWaits();
    void aSearchStoppedByTheBookIsToldAndTheNextKeySearchesAgain();
    void aLargeBookShowsItsFirstRowsAndReadsOnWhileTheWindowWaits();
    void textColumnShowsWhatTellsProposalsApart();
    void keyboardReachesEveryControlAndEscCloses();
    void f1OpensTheHelpPageOfTheBook_data();
    void f1OpensTheHelpPageOfTheBook();
    void windowFitsTheScreensFreeArea();
    void sizeColumnsAndSortOrderAreRemembered();
    void aLinkAtTheSettingsFileIsNotWrittenThrough();
    void openFillsCustomerEntryAndTheProposalForm();
    void openedProposalPrintsAsANewNumber();
    void openAsksBeforeReplacingAnUnfinishedProposal_data();
    void openAsksBeforeReplacingAnUnfinishedProposal();
    void reprintCarriesTheChosenLabelAndDate_data();
    void reprintCarriesTheChosenLabelAndDate();
    void reprintCancelledPrintsNothing();
    void reprintIsRecordedOnlyInTheBookItWasListedFrom();
    void deleteAsksWithNumberAndCustomer_data();
    void deleteAsksWithNumberAndCustomer();
    void aChangeWhoseCopyFailsIsMadeAndSaidSo_data();
    void aChangeWhoseCopyFailsIsMadeAndSaidSo();
    void previewDrawsThePageAsPrinted();
    void aTextTooLongForThePageIsToldNotPrinted_data();
    void aTextTooLongForThePageIsToldNotPrinted();
    void paymentStageFileMenuPreviewsTheProposalAsItStands();

private:
    // Saves the proposals in list order. In a fresh book the first gets number 1, the next 2 and
    // so on, and tests rely on these numbers when they load a proposal or read its events.
    void keep(const QList<Proposal>& proposals);
    // 3,000 proposals, "Customer 0001" to "Customer 3000", three of them of zebrawood: the
    // oldest but four, one in the middle and the newest but ten.
    void keepHugeBook();

    // Holds the test's folder and the recording desktop. It is made first and released last, since
    // the window and the device are used while it stands.
    std::unique_ptr<ProgramFixture> fixture;
    // Records the pages that printing and preview draw, so a test can read their texts.
    std::unique_ptr<RecordingPrinterDevice> device;
};

void ProposalsWindowTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    device = std::make_unique<RecordingPrinterDevice>();
    // Lets a print go ahead by default: the printer question is answered with a PDF file, and the
    // path for it lies in the fixture's own folder. Tests in which nothing may be printed
    // therefore check the count of printer dialogs or of released pages rather than rely on a
    // refusal here.
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    fixture->desktop.pdfPath = fixture->path(QStringLiteral("\\unused.pdf"));
}

void ProposalsWindowTest::cleanup() {
    // The answers handed to whenDialogOpens may hold references to locals of the test that has
    // just ended, so they are stopped before anything else is taken down.
    stopAnsweringDialogs();
    // Many tests end with the window still open. It is deleted at once, not merely closed, so that
    // it is gone before the device and the fixture are released; a window that has already closed
    // leaves current() null.
    if (ProposalsWindow* window = ProposalsWindow::current())
        delete window;
    device.reset();
    fixture.reset();
}

void ProposalsWindowTest::keep(const QList<Proposal>& proposals) {
    // Each proposal is copied out of the const list, so whatever save does to its argument stays
    // out of the caller's list. A failing QVERIFY leaves this helper but not the test that called
    // it; the test is still marked as failed.
    for (Proposal made : proposals)
        QVERIFY(TheBook().save(made).copyFollowed());
}

void ProposalsWindowTest::fileMenuOpensTheTableOfTheBook() {
    Proposal pat = proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "30");
    // Jane keeps the sample's plan and status, while Pat gets others, so the two rows must differ
    // in the plan and status columns too.
    pat.plan = PaymentPlan::Schedule;
    pat.status = ProposalStatus::Printed;
    keep({proposal("Jane Customer", "$900.00", QDate(2026, 11, 20), "45"), pat});

    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Proposals"));
    QVERIFY(hasFocus(window->txtSearch));
    QCOMPARE(window->table->model()->rowCount(), 2);
    // Newest first.
    QCOMPARE(
        QStringList(
            {cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4), cell(0, 5), cell(0, 6)}),
        QStringList({"2", "12/1/2026", "Pat Doe", "$1,500.00", "12/31/2026", "Schedule", "Open"}));
    // The valid-through date is the proposal's date plus its days: 45 days from 11/20/2026 are 10
    // to the end of November, 31 for December and 4 more, which gives 1/4/2027. Pat's 30 days from
    // 12/1/2026 end on 12/31/2026. A proposal with the status Printed reads "Open" in the last
    // column, one never printed "Not printed".
    QCOMPARE(QStringList({cell(1, 0), cell(1, 1), cell(1, 2), cell(1, 3), cell(1, 4), cell(1, 5),
                          cell(1, 6)}),
             QStringList({"1", "11/20/2026", "Jane Customer", "$900.00", "1/4/2027",
                          "Down and final", "Not printed"}));
    QCOMPARE(window->lblCount->text(), QStringLiteral("2 proposals"));
    // A row is current as soon as the window opens, without a click, and that is what makes the
    // Open button usable at once.
    QVERIFY(window->table->currentIndex().isValid());
    QVERIFY(window->cmdOpen->isEnabled());
}

void ProposalsWindowTest::emptyBookSaysSo() {
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QCOMPARE(window->table->model()->rowCount(), 0);
    QCOMPARE(window->lblCount->text(), QStringLiteral("No proposals yet"));
    // These buttons act on the current proposal, and an empty table has none. The object name is
    // given as the failure text, since the loop would otherwise not tell which button was wrong.
    for (QPushButton* button : {window->cmdOpen, window->cmdReprint, window->cmdPreview,
                                window->cmdSavePdf, window->cmdDelete})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(window->cmdClose->isEnabled());
}

// The columns listed are those whose text sorts differently from its value. Sorting by customer
// and by text is checked in other tests.
void ProposalsWindowTest::headersSortByValue_data() {
    QTest::addColumn<int>("column");
    QTest::newRow("number") << 0;
    QTest::newRow("date") << 1;
    QTest::newRow("price") << 3;
    QTest::newRow("valid through") << 4;
}

// Ten proposals whose numbers, dates and prices sort differently as text than as values
// ("10" before "2", "1/5/2027" before "11/20/2026", "$1,500.00" before "$900.00"); days that
// are not a number leave the validity empty.
void ProposalsWindowTest::headersSortByValue() {
    QFETCH(int, column);
    // The four lists run in parallel: the proposal at index i takes the price, date and days at i
    // and gets number i + 1. At index 2 that is number 3, $1,500.00, 12/1/2026 and "a week", the
    // one whose validity stays empty.
    const QStringList prices{"$95.00",  "$900.00",   "$1,500.00", "$12,000.00", "$7.50",
                             "$250.00", "$3,000.00", "$80.00",    "$1,000.00",  "$45.00"};
    const QList<QDate> dates{QDate(2026, 11, 20), QDate(2027, 1, 5),   QDate(2026, 12, 1),
                             QDate(2026, 2, 3),   QDate(2026, 10, 10), QDate(2027, 3, 1),
                             QDate(2026, 9, 9),   QDate(2026, 12, 24), QDate(2026, 1, 31),
                             QDate(2026, 12, 2)};
    const QStringList days{"30", "10", "a week", "45", "60", "15", "20", "30", "90", "5"};
    for (int i = 0; i < 10; ++i)
        keep({proposal(QStringLiteral("Customer %1").arg(i), prices[i], dates[i], days[i])});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);

    // Turns a cell's text back into the value it stands for, so the order can be checked without
    // asking the model how it sorts. An empty validity becomes the smallest possible number, which
    // means that the blank row has to come first in ascending order and last in descending order.
    const auto sortKey = [column](const QString& text) -> qint64 {
        if (column == 0)
            return text.toLongLong();
        if (column == 3)
            return Currency::parse(text).raw();
        return text.isEmpty() ? std::numeric_limits<qint64>::min()
                              : dateFromShortText(text).toJulianDay();
    };
    QList<Qt::SortOrder> orders;
    // The test does not assume which direction the first click gives. It reads the direction from
    // the header's arrow each time and checks the rows against that.
    for (int click = 0; click < 2; ++click) {
        clickHeader(column);
        QCOMPARE(window->table->horizontalHeader()->sortIndicatorSection(), column);
        orders << window->table->horizontalHeader()->sortIndicatorOrder();
        QList<qint64> keys;
        for (const QString& text : columnTexts(column))
            keys << sortKey(text);
        QCOMPARE(keys.size(), 10);
        // A descending column is turned round so that one ascending check serves both directions.
        // Equal neighbours pass it, since is_sorted allows them.
        if (window->table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder)
            std::reverse(keys.begin(), keys.end());
        QVERIFY2(std::is_sorted(keys.begin(), keys.end()),
                 qPrintable(columnTexts(column).join(u' ')));
    }
    QVERIFY(orders[0] != orders[1]); // a second click turns the order round
}

// In the keys a \b stands for Backspace; the other characters are typed as they are. The expected
// customers are in the order shown, newest first, so a row fails on a wrong order as well as on a
// wrong match.
void ProposalsWindowTest::searchFiltersAsYouType_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("customers");
    QTest::addColumn<QString>("count");

    const QStringList everyone{"José García", "Hans Müller", "Pat Doe", "Jane Customer",
                               "Łukasz Żółw"};
    QTest::newRow("customer name, any case") << "pat" << QStringList{"Pat Doe"} << "1 of 5";
    // All five share the sample's street. When a search matches every proposal, the count reads as
    // it does with no search, "5 proposals" and not "5 of 5".
    QTest::newRow("customer street") << "elm street" << everyone << "5 proposals";
    QTest::newRow("body text") << "gutter" << QStringList{"Jane Customer"} << "1 of 5";
    QTest::newRow("non-Latin name") << "żółw" << QStringList{"Łukasz Żółw"} << "1 of 5";
    QTest::newRow("without accents") << "muller" << QStringList{"Hans Müller"} << "1 of 5";
    QTest::newRow("without accents, capitals") << "JOSE" << QStringList{"José García"} << "1 of 5";
    QTest::newRow("letters with a stroke")
        << "lukasz zolw" << QStringList{"Łukasz Żółw"} << "1 of 5";
    QTest::newRow("accents typed where there are none")
        << "páť" << QStringList{"Pat Doe"} << "1 of 5";
    QTest::newRow("telephone digits without punctuation")
        << "8285550199" << QStringList{"Hans Müller"} << "1 of 5";
    // The punctuation differs from the stored 828-555-0199, and the number is not finished: the
    // digits typed are 82855501, the beginning of 8285550199.
    QTest::newRow("telephone written otherwise")
        << "(828) 555.01" << QStringList{"Hans Müller"} << "1 of 5";
    QTest::newRow("price without groups") << "4800" << QStringList{"Hans Müller"} << "1 of 5";
    QTest::newRow("price with groups") << "4,800" << QStringList{"Hans Müller"} << "1 of 5";
    QTest::newRow("price as shown") << "$4,800.00" << QStringList{"Hans Müller"} << "1 of 5";
    // Pat was saved third. A single digit must find his number 3 without bringing in the rest of
    // the book.
    QTest::newRow("proposal number") << "3" << QStringList{"Pat Doe"} << "1 of 5";
    QTest::newRow("nothing matches") << "xyz" << QStringList{} << "0 of 5";
    QTest::newRow("typed then erased") << "pat\b\b\b" << everyone << "5 proposals";
    // Typing on narrows what the text found before; erasing widens it again.
    QTest::newRow("one letter too many, erased")
        << "gutterx\b" << QStringList{"Jane Customer"} << "1 of 5";
    // After the erasing, the search must start from the whole book again, because Hans was not
    // among the matches for "pat". He is number 4 with the price $4,800.00. José's $450.00 also
    // begins with a 4, yet he is not expected: one digit is not looked for inside every price.
    QTest::newRow("a word erased, then a number")
        << "pat\b\b\b4" << QStringList{"Hans Müller"} << "1 of 5";
    // Six digits run across the first hyphen of 828-555-0199, so a plain comparison with the
    // telephone as written would miss them. The shorter numbers typed on the way here must not
    // have dropped Hans for good.
    QTest::newRow("digits found by the telephone's once they are enough")
        << "828555" << QStringList{"Hans Müller"} << "1 of 5";
}

void ProposalsWindowTest::searchFiltersAsYouType() {
    QFETCH(QString, keys);
    QFETCH(QStringList, customers);
    QFETCH(QString, count);
    // Hans has a telephone of his own; the other four keep the sample's, so the telephone rows can
    // match him alone.
    Proposal hans = proposal("Hans Müller", "$4,800.00", QDate(2026, 12, 4), "30");
    hans.customer.telephone = "828-555-0199";
    // The order fixes the numbers, Łukasz 1, Jane 2, Pat 3, Hans 4 and José 5, and the dates rise
    // with them. Newest first is therefore this list read backwards.
    keep({proposal("Łukasz Żółw", "$100.00", QDate(2026, 12, 1), "30"),
          proposal("Jane Customer", "$200.00", QDate(2026, 12, 2), "30", "Clean the Gutters."),
          proposal("Pat Doe", "$300.00", QDate(2026, 12, 3), "30"), hans,
          proposal("José García", "$450.00", QDate(2026, 12, 5), "30", "Tile the kitchen floor.")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(hasFocus(window->txtSearch));

    for (QChar key : keys) {
        // Backspace needs its real key code, because the line edit has to treat it as a command
        // and not as a character to insert.
        if (key == u'\b')
            QTest::keyClick(window->txtSearch, Qt::Key_Backspace);
        else // a key event that carries its character, as a keyboard of that script sends it
            QTest::sendKeyEvent(QTest::Click, window->txtSearch, Qt::Key_unknown, QString(key),
                                Qt::NoModifier);
    }

    // The list is compared at once, with no waiting: in a book of five the search has to be
    // finished when the last key returns.
    QCOMPARE(columnTexts(2), customers);
    QCOMPARE(window->lblCount->text(), count);
    // The first match is current, so Enter always has something to open.
    QCOMPARE(window->table->currentIndex().isValid(), !customers.isEmpty());
    if (!customers.isEmpty())
        QCOMPARE(window->table->currentIndex().row(), 0);
    // With no match there is no current row, and Open must be disabled rather than act on a
    // proposal that is no longer shown.
    QCOMPARE(window->cmdOpen->isEnabled(), !customers.isEmpty());
}

// More proposals than the search's index takes in at a time while the window waits, but few
// enough for a search to finish the index then and there: a search typed at once finds the
// last of them, a proposal kept since is found once the list is read again, and several
// words are looked for as typed, not each anywhere.
void ProposalsWindowTest::searchFindsEveryProposalOfALargeBook() {
    QList<ImportedProposal> many;
    // The day is 1 + number % 28, which stays between 1 and 28 and so is a valid November date for
    // every number.
    for (int number = 1; number <= 900; ++number) {
        Proposal made = proposal(QStringLiteral("Customer %1").arg(number), "$100.00",
                                 QDate(2026, 11, 1 + number % 28), "30",
                                 QStringLiteral("Job %1: paint the fence.").arg(number));
        // The numbers are set here rather than left to the book, so that customer, job and
        // proposal number agree and an expected result can be named by its number.
        made.number = number;
        if (number == 877)
            made.body = QStringLiteral("Zebrawood decking, oiled.");
        many << ImportedProposal{made, {}, {}};
    }
    QVERIFY(TheBook().importProposals(many).copyFollowed());
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    // The word in the text is "Zebrawood", so this finds it by its beginning and in another case.
    type(window, QStringLiteral("zebra"));
    QCOMPARE(columnTexts(ProposalTableModel::Customer), QStringList{"Customer 877"});

    Proposal fence =
        proposal("Late Customer", "$100.00", QDate(2026, 12, 1), "30", "A zebrawood fence.");
    keep({fence});
    // The list was read before this proposal was saved. Reloading reads it again with "zebra"
    // still in the box, and the search has to be applied to the new rows as well: two matches out
    // of 900 + 1 proposals.
    window->reload();
    QCOMPARE(columnTexts(ProposalTableModel::Customer).size(), 2);
    QCOMPARE(window->lblCount->text(), QStringLiteral("2 of 901"));

    // "Zebrawood decking" contains "wood d" as typed. "A zebrawood fence." contains "wood" and
    // also the letter d, but not the two in this sequence, so it has to drop out.
    type(window, QStringLiteral("wood d"));
    QCOMPARE(columnTexts(ProposalTableModel::Customer), QStringList{"Customer 877"});
    // Two Backspaces remove the d and the space and leave "wood", which both texts contain. The
    // proposal that was filtered out must come back.
    QTest::keyClick(window->txtSearch, Qt::Key_Backspace);
    QTest::keyClick(window->txtSearch, Qt::Key_Backspace);
    QCOMPARE(columnTexts(ProposalTableModel::Customer).size(), 2);
    // The colon belongs to the search: it is matched along with the letters and the digits, so the
    // result is the one text that begins "Job 900:".
    type(window, QStringLiteral("job 900:"));
    QCOMPARE(columnTexts(ProposalTableModel::Customer), QStringList{"Customer 900"});
}

// The names are padded to four digits, so sorting them as text gives the same order as sorting by
// number. The three zebrawood texts replace the "Job" text, so a search for "job" never finds 5,
// 1500 or 2990.
void ProposalsWindowTest::keepHugeBook() {
    QList<ImportedProposal> many;
    for (int number = 1; number <= 3000; ++number) {
        Proposal made = proposal(QStringLiteral("Customer %1").arg(number, 4, 10, QLatin1Char('0')),
                                 "$100.00", QDate(2026, 11, 1 + number % 28), "30",
                                 QStringLiteral("Job %1: paint the fence.").arg(number));
        made.number = number;
        if (number == 5 || number == 1500)
            made.body = QStringLiteral("Zebrawood decking, oiled.");
        if (number == 2990)
            made.body = QStringLiteral("A zebrawood fence.");
        many << ImportedProposal{made, {}, {}};
    }
    QVERIFY(TheBook().importProposals(many).copyFollowed());
}

// indexWhole says whether the search index is finished before the first key, and byCustomer
// whether the table is sorted by customer instead of newest first. The customers are what the
// finished search must show, in the order of that sort.
void ProposalsWindowTest::searchOfAHugeBookGoesOnWhileTheWindowWaits_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("indexWhole");
    QTest::addColumn<bool>("byCustomer");
    // Where the search stands at the last key: Searching, or already Done.
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QStringList>("customers");
    const QStringList zebrawood{"Customer 2990", "Customer 1500", "Customer 0005"};
    QTest::newRow("one word, newest first") << "zebra" << false << false << true << zebrawood;
    QTest::newRow("one word, by customer")
        << "zebra" << false << true << true
        << QStringList{"Customer 0005", "Customer 1500", "Customer 2990"};
    // Customer 2990 is missing here on purpose: its text is "A zebrawood fence.", in which no d
    // follows the word and the space.
    QTest::newRow("several words")
        << "wood d" << false << false << true << QStringList{"Customer 1500", "Customer 0005"};
    // Number 1 is the last to be reached when the newest are read first, so the search must go
    // through to the end of the book. The colon keeps out "Job 10:", "Job 100:" and the like.
    QTest::newRow("signs, in the oldest")
        << "job 1:" << false << false << true << QStringList{"Customer 0001"};
    // The x leaves a search with no match, and the Backspace right after it goes back to "zebraw".
    // Typing on then has to end with the same three matches as "zebrawood" typed straight through.
    QTest::newRow("typed on and erased") << "zebrawx\bood" << false << false << true << zebrawood;
    // The index made: a few proposals hold every word, and their texts are read at once;
    // thousands do, and their texts are read a few hundred at a time.
    QTest::newRow("several words in a few, the index whole")
        << "wood d" << true << false << false << QStringList{"Customer 1500", "Customer 0005"};
    // Nearly all the texts hold "job", so even a whole index leaves thousands to be read, and the
    // search is still going on at the last key although a single proposal matches.
    QTest::newRow("signs, the index whole")
        << "job 1:" << true << false << true << QStringList{"Customer 0001"};
    // Without the colon, "job 1" is the beginning of every job number that starts with a 1: the
    // number 1 itself, 10 to 19, 100 to 199, and 1000 to 1999 without 1500. That makes 1 + 10 +
    // 100 + 999 = 1110 customers.
    QTest::newRow("signs, the index whole, by customer")
        << "job 1" << true << true << true
        << QStringList{"Customer 0001", "Customer 0010", "Customer 0011", "Customer 0012",
                       "Customer 0013", "Customer 0014", "Customer 0015", "Customer 0016",
                       "Customer 0017", "Customer 0018", "Customer 0019"} +
               [] {
                   QStringList hundreds;
                   for (int number = 100; number <= 199; ++number)
                       hundreds
                           << QStringLiteral("Customer %1").arg(number, 4, 10, QLatin1Char('0'));
                   // The text of 1500 is about zebrawood and has no "Job" in it, so this search
                   // cannot find it.
                   for (int number = 1000; number <= 1999; ++number)
                       if (number != 1500)
                           hundreds << QStringLiteral("Customer %1").arg(number);
                   return hundreds;
               }();
}

// Too many proposals for a search to wait for the whole index or for every text it must
// read: the keys typed at once find what can be found at once, the count says the search
// goes on, and the table fills as the window waits, until it shows exactly what the search
// rule finds, its first match current.
void ProposalsWindowTest::searchOfAHugeBookGoesOnWhileTheWindowWaits() {
    QFETCH(QString, keys);
    QFETCH(bool, indexWhole);
    QFETCH(bool, byCustomer);
    QFETCH(bool, goesOn);
    QFETCH(QStringList, customers);
    keepHugeBook();
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    // The sort is chosen before the index is looked at or made anew, so the search runs under it
    // from the first key; the reload below keeps it.
    if (byCustomer)
        clickHeader(ProposalTableModel::Customer);
    auto* filter = static_cast<ProposalFilter*>(window->table->model());
    if (indexWhole) {
        // Waiting lets the event loop run, and that is when the index is built. The other branch
        // must not wait, or the index could be finished before the first key is typed.
        QTRY_VERIFY(filter->searchIndexComplete());
    } else {
        window->reload(); // the index made anew: none of it is made yet
        QVERIFY(!filter->searchIndexComplete());
    }

    // The keys follow one another without a pause, so the search has no idle time between them in
    // which to get ahead.
    for (QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(window->txtSearch, Qt::Key_Backspace);
        else
            QTest::keyClicks(window->txtSearch, QString(key));
    }
    // These two checks must stay plain ones. A QTRY_ macro would let events run if its first look
    // failed, and the search could go on or finish before its state was compared.
    QCOMPARE(filter->searchState(),
             goesOn ? ProposalFilter::SearchState::Searching : ProposalFilter::SearchState::Done);
    QCOMPARE(window->lblCount->text().endsWith(u", searching\u2026"), goesOn);

    // Waiting for the count drives the search to its end. While it goes on the text ends in
    // "searching" and cannot equal this one, so the checks below see the finished result.
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("%1 of 3000").arg(customers.size()));
    QCOMPARE(filter->searchState(), ProposalFilter::SearchState::Done);
    QCOMPARE(columnTexts(ProposalTableModel::Customer), customers);
    QCOMPARE(window->table->currentIndex().row(), 0);
    QVERIFY(window->cmdOpen->isEnabled());
}

// The book cannot be read while a search goes on: the table keeps what was found, the count
// says the search stopped, the user is told once, and the next key searches the book again.
void ProposalsWindowTest::aSearchStoppedByTheBookIsToldAndTheNextKeySearchesAgain() {
    keepHugeBook();
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    clickHeader(ProposalTableModel::Customer); // every row read: only the search reads on
    // Makes the index anew, so that the search cannot be answered from an index finished earlier
    // and has to read the book.
    window->reload();
    // Later checks count the messages, so anything told up to here is dropped.
    fixture->desktop.messages.clear();
    QTest::keyClicks(window->txtSearch, QStringLiteral("zebra"));
    auto* filter = static_cast<ProposalFilter*>(window->table->model());
    QCOMPARE(filter->searchState(), ProposalFilter::SearchState::Searching);
    {
        // A second connection to the same database file plays the other program. The block around
        // it makes the connection and its query go out of scope before removeDatabase, which Qt
        // requires: a connection must not be removed while objects still use it.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
        other.setDatabaseName(fixture->path("\\Proposals.db"));
        QVERIFY(other.open());
        QSqlQuery rename(other);
        // With the table gone from under its name, the next read by the search fails. Unlike a
        // lock, this fails at once and does not depend on how long the book would wait.
        QVERIFY(rename.exec("ALTER TABLE proposals RENAME TO proposals_away"));

        // The state is waited for, because the failure comes only when the event loop lets the
        // search read its next portion.
        QTRY_COMPARE(filter->searchState(), ProposalFilter::SearchState::Stopped);
        QVERIFY2(window->lblCount->text().endsWith(u", search stopped"),
                 qPrintable(window->lblCount->text()));
        QTRY_COMPARE(fixture->desktop.messages.size(), 1);
        QVERIFY2(fixture->desktop.messages[0].text.contains("cannot be read"),
                 qPrintable(fixture->desktop.messages[0].text));

        // The table gets its name back before the next key; otherwise the new search would fail
        // too and a second message would come.
        QVERIFY(rename.exec("ALTER TABLE proposals_away RENAME TO proposals"));
        other.close();
    }
    QSqlDatabase::removeDatabase("other program");
    // Any change of the text starts a new search. "zebr" still matches the same three proposals,
    // now listed by customer because the header was clicked earlier.
    QTest::keyClick(window->txtSearch, Qt::Key_Backspace);
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("3 of 3000"));
    QCOMPARE(columnTexts(ProposalTableModel::Customer),
             QStringList({"Customer 0005", "Customer 1500", "Customer 2990"}));
    // Still one message: the search that recovered has nothing to tell.
    QCOMPARE(fixture->desktop.messages.size(), 1);
}

// The newest proposals show at once; the rest come while the window waits, counted as they
// come. A sort asked for meanwhile sorts every proposal, not only those read so far.
void ProposalsWindowTest::aLargeBookShowsItsFirstRowsAndReadsOnWhileTheWindowWaits() {
    QList<ImportedProposal> many;
    for (int number = 1; number <= 4000; ++number) {
        Proposal made = proposal(QStringLiteral("Customer %1").arg(number, 4, 10, QLatin1Char('0')),
                                 "$100.00", QDate(2026, 11, 1 + number % 28), "30");
        made.number = number;
        many << ImportedProposal{made, {}, {}};
    }
    QVERIFY(TheBook().importProposals(many).copyFollowed());
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    // Newest here means the highest number, not the latest date. The dates repeat every 28
    // proposals: number 4000 is dated 11/25/2026, while number 3975, further down, is dated
    // 11/28/2026.
    QCOMPARE(cell(0, ProposalTableModel::Number), QStringLiteral("4000"));
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("4000 proposals"));
    QCOMPARE(window->table->model()->rowCount(), 4000);
    QCOMPARE(cell(3999, ProposalTableModel::Number), QStringLiteral("1"));

    window->reload();
    // This has to be looked at right after the reload, before any event runs; the rows still to
    // come are read when the window is idle.
    QVERIFY(window->table->model()->rowCount() < 4000); // the rest still to come
    // Reads the number from the current row whichever column the current cell is in, so it names
    // the proposal and not its place.
    const auto currentNumber = [window] {
        return window->table->model()
            ->index(window->table->currentIndex().row(), ProposalTableModel::Number)
            .data()
            .toString();
    };
    // Row 2 is the third from the top: 4000, 3999, 3998.
    window->table->setCurrentIndex(window->table->model()->index(2, 0));
    QCOMPARE(currentNumber(), QStringLiteral("3998"));
    clickHeader(ProposalTableModel::Customer);
    // The sort needs every row, so the click reads the rest at once instead of leaving it to idle
    // time. That is why no waiting is needed here.
    QCOMPARE(window->table->model()->rowCount(), 4000);
    QCOMPARE(currentNumber(), QStringLiteral("3998")); // the same proposal, where it sorts now
    // In ascending order of customer, number n stands in row n - 1, so 3998 moves from row 2 to
    // row 3997. The current row has to follow the proposal.
    QCOMPARE(window->table->currentIndex().row(), 3997);
    const QStringList customers = columnTexts(ProposalTableModel::Customer);
    QCOMPARE(customers.first(), QStringLiteral("Customer 0001"));
    QCOMPARE(customers.last(), QStringLiteral("Customer 4000"));
    QVERIFY(std::is_sorted(customers.begin(), customers.end()));
}

void ProposalsWindowTest::searchBoxKeysMoveTheTable() {
    QList<Proposal> proposals;
    // Customer, day and number agree from 1 to 25, so the table opens with Customer 25 in row 0
    // and Customer 1 at the bottom.
    for (int day = 1; day <= 25; ++day)
        proposals << proposal(QStringLiteral("Customer %1").arg(day), "$100.00",
                              QDate(2026, 11, day), "30");
    keep(proposals);
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    const auto currentRow = [window] { return window->table->currentIndex().row(); };
    QCOMPARE(currentRow(), 0);

    // The focus is in the search box, yet the arrows move the table. With nothing typed, the first
    // Down already moves on: two presses lead from row 0 to row 2. After a search the first Down
    // behaves differently, as checked further on.
    QVERIFY(pressKey(Qt::Key_Down));
    QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(currentRow(), 2);
    QVERIFY(pressKey(Qt::Key_Up));
    QCOMPARE(currentRow(), 1);
    // How many rows a page holds depends on the window's height and the font, so the test asks
    // only that Page Down goes further than one row and that Page Up comes back.
    QVERIFY(pressKey(Qt::Key_PageDown));
    QVERIFY(currentRow() > 2);
    const int pageDown = currentRow();
    QVERIFY(pressKey(Qt::Key_PageUp));
    QVERIFY(currentRow() < pageDown);
    // The search box keeps the focus, and typing on filters from the first match again.
    QVERIFY(hasFocus(window->txtSearch));
    QVERIFY(pressKey(Qt::Key_Down));
    QVERIFY(typeKeys(QStringLiteral("customer 1")));
    QCOMPARE(window->txtSearch->text(), QStringLiteral("customer 1"));
    QCOMPARE(currentRow(), 0);
    // "customer 1" matches Customer 1 and Customer 10 to Customer 19. Newest first, 19 is on top,
    // and the search puts the current row there although Down had just moved it elsewhere.
    QCOMPARE(cell(0, ProposalTableModel::Customer), QStringLiteral("Customer 19"));
    // The first Down from the box takes the row the search chose, the first shown; the next
    // moves on.
    QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(cell(currentRow(), ProposalTableModel::Customer), QStringLiteral("Customer 19"));
    QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(cell(currentRow(), ProposalTableModel::Customer), QStringLiteral("Customer 18"));

    // A proposal's number typed: that proposal is the one chosen, though its name, a price or
    // a telephone of others hold the digits too; Down takes it.
    window->txtSearch->selectAll();
    // Typing over the selected text replaces it, so the box holds just the 2.
    QVERIFY(typeKeys(QStringLiteral("2")));
    // More than one match is needed for the next check to mean something: with a single row,
    // number 2 would be current in any case.
    QVERIFY(window->table->model()->rowCount() > 1);
    QCOMPARE(cell(currentRow(), ProposalTableModel::Number), QStringLiteral("2"));
    QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(cell(currentRow(), ProposalTableModel::Number), QStringLiteral("2"));
}

void ProposalsWindowTest::textColumnShowsWhatTellsProposalsApart() {
    Proposal fence =
        proposal("Pat Doe", "$100.00", QDate(2026, 11, 10), "30", "Paint the fence.\r\nTwo coats.");
    // The opening lines that every proposal begins with tell nothing apart.
    Proposal gutters = proposal("Pat Doe", "$200.00", QDate(2026, 12, 1), "30",
                                InitialBodyText() + "replace the gutters on the garage.");
    // The opening lines are stored with the second proposal, but the column has to leave them out.
    // In the first, the line break inside the text has to show as one space, so that the row stays
    // a single line.
    keep({fence, gutters});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QCOMPARE(window->table->model()->headerData(ProposalTableModel::Text, Qt::Horizontal),
             QVariant(QStringLiteral("Text")));
    // Newest first, so the gutters of 12/1/2026 stand above the fence of 11/10/2026. One click on
    // the header then turns them round, P coming before r.
    QCOMPARE(columnTexts(ProposalTableModel::Text),
             QStringList({"replace the gutters on the garage.", "Paint the fence. Two coats."}));
    // Sorted by it, as by any column.
    clickHeader(ProposalTableModel::Text);
    QCOMPARE(columnTexts(ProposalTableModel::Text),
             QStringList({"Paint the fence. Two coats.", "replace the gutters on the garage."}));
}

void ProposalsWindowTest::keyboardReachesEveryControlAndEscCloses() {
    keep({proposal("Pat Doe", "$300.00", QDate(2026, 12, 3), "30")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QStringList order{focusName()};
    // Twelve steps and the starting point give thirteen names. The last must be the first again,
    // which shows that Tab goes round and no control holds the focus for good.
    for (int step = 0; step < 12; ++step) {
        QVERIFY(pressTab());
        order << focusName();
    }
    // The follow-up buttons that apply to a proposal not yet printed, then the Show list,
    // and round again.
    QCOMPARE(order, QStringList({"txtSearch", "table", "cmdOpen", "cmdReprint", "cmdPreview",
                                 "cmdSavePdf", "cmdDelete", "cmdClose", "cmdAccepted",
                                 "cmdDeclined", "cmdEmail", "cboShow", "txtSearch"}));
    // The buttons' access keys.
    QCOMPARE(
        QStringList({window->cmdOpen->text(), window->cmdReprint->text(),
                     window->cmdPreview->text(), window->cmdSavePdf->text(),
                     window->cmdDelete->text(), window->cmdClose->text()}),
        QStringList({"&Open", "&Reprint...", "Pre&view", "Save as &PDF...", "&Delete", "&Close"}));
    // cmdReopen and cmdPayments are not in the Tab order of an unprinted proposal, but their texts
    // are checked all the same. The letters after the & signs must differ among all eleven
    // buttons, since a letter used twice would no longer press its button directly.
    QCOMPARE(QStringList({window->cmdAccepted->text(), window->cmdDeclined->text(),
                          window->cmdReopen->text(), window->cmdPayments->text(),
                          window->cmdEmail->text()}),
             QStringList(
                 {"Mark &Accepted", "Mark Dec&lined", "Mark Ope&n", "Pa&yments...", "&E-mail..."}));

    QVERIFY(pressKey(Qt::Key_Escape));
    // The window may go away only after the key has been handled, so the test waits for it.
    // Closing leads back to the startup window and does not begin customer entry.
    QTRY_VERIFY(!ProposalsWindow::current());
    QVERIFY(frmStartup.IsVisible());
    QVERIFY(!frmShell.IsVisible());
}

// The steps follow the Tab order: 0 stays in the search box, 1 is the table and 4 is cmdPreview.
void ProposalsWindowTest::f1OpensTheHelpPageOfTheBook_data() {
    QTest::addColumn<int>("tabs"); // from the search box
    QTest::newRow("in the search box") << 0;
    QTest::newRow("in the table") << 1;
    QTest::newRow("on a button") << 4;
}

void ProposalsWindowTest::f1OpensTheHelpPageOfTheBook() {
    QFETCH(int, tabs);
    keep({proposal("Pat Doe", "$300.00", QDate(2026, 12, 3), "30")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    for (int step = 0; step < tabs; ++step)
        QVERIFY(pressTab());
    // Remembered so that the end of the test can tell whether asking for help moved the focus.
    QWidget* focused = QApplication::focusWidget();

    QVERIFY(pressKey(Qt::Key_F1));

    QCOMPARE(fixture->desktop.helpRequests.size(), 1);
    // Command and context are the same for every row: the help page belongs to the window and does
    // not depend on the control that has the focus.
    QCOMPARE(fixture->desktop.helpRequests[0].command, 1);
    QCOMPARE(fixture->desktop.helpRequests[0].context, 430);
    // The window stays as it was.
    QCOMPARE(ProposalsWindow::current(), window);
    QCOMPARE(QApplication::focusWidget(), focused);
}

void ProposalsWindowTest::windowFitsTheScreensFreeArea() {
    // A size kept on a larger screen.
    fixture->writeFile(QStringLiteral("\\Larkspan.ini"),
                       "[ProposalsWindow]\nsize=@Size(3000 2000)\n");
    // The settings file is written before the window opens, because the kept size has to be there
    // when the window looks for it. The text has the form in which QSettings stores a QSize.
    keep({proposal("Pat Doe", "$300.00", QDate(2026, 12, 3), "30")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    // The free area leaves out taskbars and the like. It is compared with the frame, not with the
    // contents alone, so the title bar has to fit in as well.
    const QRect room = window->screen()->availableGeometry();
    QVERIFY2(room.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(room.width())
                            .arg(room.height())));
}

void ProposalsWindowTest::sizeColumnsAndSortOrderAreRemembered() {
    keep({proposal("Pat Doe", "$300.00", QDate(2026, 12, 3), "30"),
          proposal("Ann Lee", "$900.00", QDate(2026, 12, 4), "30")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    window->resize(640, 380);
    // The price column widened by its right edge, and the table sorted by customer.
    QHeaderView* header = window->table->horizontalHeader();
    // The width is taken before the drag, so that the result can be given as a difference from it,
    // whatever the font or the style makes of the column at first.
    const int priceWidth = header->sectionSize(ProposalTableModel::Price);
    // The last pixel of the column, where the header takes a press as the start of resizing and
    // not as a click to sort.
    const int edge = header->sectionViewportPosition(ProposalTableModel::Price) + priceWidth - 1;
    const int middle = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, middle));
    // Two moves of 20 pixels each, as a drag goes, make the column 40 pixels wider. Releasing at
    // the same place adds nothing.
    QTest::mouseMove(header->viewport(), QPoint(edge + 20, middle));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, middle));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, middle));
    QCOMPARE(header->sectionSize(ProposalTableModel::Price), priceWidth + 40);
    clickHeader(ProposalTableModel::Customer);
    QCOMPARE(columnTexts(ProposalTableModel::Customer), QStringList({"Ann Lee", "Pat Doe"}));
    QVERIFY(pressKey(Qt::Key_Escape));
    QTRY_VERIFY(!ProposalsWindow::current());
    // The layout is kept when the window closes. A failure would be told to the user, so no
    // message means that the file was written.
    QVERIFY(fixture->desktop.messages.isEmpty());
    QVERIFY(fixture->readFile(QStringLiteral("\\Larkspan.ini")).contains("[ProposalsWindow]"));

    // The next time, and in the next run of the program, it opens as it was left.
    resetProgram();
    window = openProposalsWindow();
    QVERIFY(window);
    QCOMPARE(window->size(), QSize(640, 380));
    // The first header was destroyed with its window, so the pointer must be fetched again from
    // the new one.
    header = window->table->horizontalHeader();
    QCOMPARE(header->sectionSize(ProposalTableModel::Price), priceWidth + 40);
    // The header gives the column as an int, and QCOMPARE wants both sides of the same type, hence
    // the conversion of the enum value.
    QCOMPARE(header->sortIndicatorSection(), int(ProposalTableModel::Customer));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(columnTexts(ProposalTableModel::Customer), QStringList({"Ann Lee", "Pat Doe"}));
}

// Larkspan.ini is replaced whole, never written through a link put in its place: the file the
// link points to stays as it was, and the user is told that the layout was not kept.
void ProposalsWindowTest::aLinkAtTheSettingsFileIsNotWrittenThrough() {
    // The link must stand under the name of the settings file before the window is opened and
    // closed, since closing is what writes the layout.
    const QString elsewhere = fixture->path(QStringLiteral("\\elsewhere.txt"));
    fixture->writeFile(QStringLiteral("\\elsewhere.txt"), "someone else's file\n");
    QVERIFY(QFile::link(elsewhere, fixture->path(QStringLiteral("\\Larkspan.ini"))));
    keep({proposal("Pat Doe", "$300.00", QDate(2026, 12, 3), "30")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);

    QVERIFY(pressKey(Qt::Key_Escape));

    QTRY_VERIFY(!ProposalsWindow::current());
    // The target is compared byte for byte: it must be neither emptied nor added to.
    QCOMPARE(readTestFile(elsewhere), QByteArray("someone else's file\n"));
    QCOMPARE(fixture->desktop.messages.size(), 1);
    // The check covers the message up to the file's path. What follows the path is left open,
    // because it may vary.
    QVERIFY2(fixture->desktop.messages[0].text.startsWith(
                 QStringLiteral("The size, the columns and the sort order of the Proposals "
                                "window could not be kept for the next time:\n") +
                 fixture->path(QStringLiteral("\\Larkspan.ini"))),
             qPrintable(fixture->desktop.messages[0].text));
}

void ProposalsWindowTest::openFillsCustomerEntryAndTheProposalForm() {
    // The text has line breaks, an empty line and no break at its end. It is later compared whole,
    // so the form must neither trim it nor put the usual opening lines in front of it.
    Proposal pat =
        proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "45",
                 "Paint the fence.\r\nTwo coats.\r\n\r\n" + QStringLiteral("All material"));
    pat.customer.street = "7 Oak Lane";
    pat.customer.city = "Salem";
    pat.customer.state = "OR";
    pat.customer.zip = "97301";
    pat.customer.telephone = "503-555-0199";
    keep({proposal("Jane Customer", "$900.00", QDate(2026, 11, 20), "30"), pat});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    // Pat is the newest and would be current anyway; the search leaves him as the single row, so
    // Enter acts on a match that was searched for.
    QTest::keyClicks(window->txtSearch, "pat");

    QVERIFY(pressKey(Qt::Key_Return)); // Enter opens the current row

    QTRY_VERIFY(!ProposalsWindow::current());
    QVERIFY(!frmStartup.IsVisible());
    QVERIFY(frmShell.IsVisible());
    QCOMPARE(
        QStringList({frmShell.txtName->Text(), frmShell.txtStreet->text(), frmShell.txtCity->text(),
                     frmShell.txtST->text(), frmShell.txtZip->text(), frmShell.txtTel->text()}),
        QStringList({"Pat Doe", "7 Oak Lane", "Salem", "OR", "97301", "503-555-0199"}));

    activate(&frmShell.window());
    QVERIFY(continueToProposal());
    QVERIFY(frmCreateProposal.fraStart->isVisible());
    QCOMPARE(frmCreateProposal.lblCustomerInfo[0]->Caption(), QStringLiteral("Pat Doe"));
    // The city, state and zip typed into separate boxes come out joined in one line.
    QCOMPARE(frmCreateProposal.lblCustomerInfo[2]->Caption(), QStringLiteral("Salem, OR 97301"));
    QCOMPARE(frmCreateProposal.txtBody->Text(), pat.body);
    QCOMPARE(frmCreateProposal.txtAmount->text(), QStringLiteral("$1,500.00"));
    QCOMPARE(frmCreateProposal.cboDays->currentText(), QStringLiteral("45"));
    // Continue is enabled without a key being typed, because the amount came with the opened
    // proposal.
    QVERIFY(frmCreateProposal.cmdContinue->isEnabled());

    // The next proposal begins as any other: customer entry cleared, the amount empty.
    QVERIFY(click(frmCreateProposal.cmdMenu));
    QVERIFY(openCustomerEntry());
    QCOMPARE(frmShell.txtName->Text(), QString());
    QVERIFY(continueToProposal());
    QCOMPARE(frmCreateProposal.txtAmount->text(), QString());
}

void ProposalsWindowTest::openAsksBeforeReplacingAnUnfinishedProposal_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the unfinished proposal") << false;
    QTest::newRow("Yes replaces it") << true;
}

void ProposalsWindowTest::openAsksBeforeReplacingAnUnfinishedProposal() {
    QFETCH(bool, yes);
    // The book's proposal is for another customer with another text, so whichever of the two ends
    // up in the form can be told by its name and its body.
    keep({proposal("Sam Roe", "$900.00", QDate(2026, 11, 20), "30", "Mow the lawn.")});
    // A proposal begun for Pat Doe, taken to its payment stage and left with Menu.
    QVERIFY(openCustomerEntry());
    QVERIFY(typeKeys(QStringLiteral("Pat Doe")));
    QVERIFY(continueToProposal());
    QVERIFY(typeKeys(QStringLiteral("Build a shed.")));
    QVERIFY(enterAmount(QStringLiteral("4800")));
    QVERIFY(click(frmCreateProposal.cmdContinue));
    QVERIFY(frmCreateProposal.fraPayments->isVisible());
    QVERIFY(click(frmCreateProposal.cmdMenu));
    // Kept whole, since the form's body may hold more than the words typed; after a No it must be
    // exactly the same.
    const QString unfinishedBody = frmCreateProposal.txtBody->Text();

    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    // The answer has to be set before the click, because the question is put and answered while
    // the click is being handled.
    fixture->desktop.answerYes = yes;
    QVERIFY(click(window->cmdOpen));

    QCOMPARE(fixture->desktop.questions.size(), 1);
    QCOMPARE(fixture->desktop.questions[0].text,
             QStringLiteral("Replace the unfinished proposal for Pat Doe?"));
    // No is the default, so a hasty Enter does not throw the unfinished work away.
    QCOMPARE(fixture->desktop.questions[0].byDefault, DefaultAnswer::No);
    if (!yes) {
        // Nothing happens: the window stays, and so does the proposal in the hidden form.
        QCOMPARE(ProposalsWindow::current(), window);
        QVERIFY(window->isVisible());
        QVERIFY(!frmShell.IsVisible());
        QCOMPARE(frmCreateProposal.txtBody->Text(), unfinishedBody);
        QVERIFY(unfinishedBody.contains(QStringLiteral("Build a shed.")));
        // The form is hidden at this point, so isVisible would be false for everything in it.
        // isVisibleTo asks whether the frame would show if its window did, that is, whether the
        // form still stands at its payment stage.
        QVERIFY(frmCreateProposal.fraPayments->isVisibleTo(&frmCreateProposal.window()));
        return;
    }
    QTRY_VERIFY(!ProposalsWindow::current());
    QVERIFY(frmShell.IsVisible());
    QCOMPARE(frmShell.txtName->Text(), QStringLiteral("Sam Roe"));
    activate(&frmShell.window());
    QVERIFY(continueToProposal());
    // The body must be Sam's text alone, with nothing of the shed left in it.
    QCOMPARE(frmCreateProposal.txtBody->Text(), QStringLiteral("Mow the lawn."));
}

void ProposalsWindowTest::openedProposalPrintsAsANewNumber() {
    keep({proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "45", "Paint the fence.")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(click(window->cmdOpen));
    QTRY_VERIFY(frmShell.IsVisible());
    activate(&frmShell.window());
    QVERIFY(continueToProposal());
    QVERIFY(click(frmCreateProposal.cmdContinue)); // the amount is there already
    QVERIFY(frmCreateProposal.fraPayments->isVisible());
    QVERIFY(clickCalendarDate(december(20)));
    QVERIFY(clickCalendarDate(january(15)));
    // The two payments, 500 and 1000, add up to the price of $1,500.00. Tab then leaves the second
    // box before Continue is pressed.
    QVERIFY(typeInPaymentBox(0, "500"));
    QVERIFY(typeInPaymentBox(1, "1000"));
    QVERIFY(pressTab());
    QVERIFY(click(frmCreateProposal.cmdContinue));

    const QList<ProposalSummary> book = TheBook().list();
    QCOMPARE(book.size(), 2);
    // The opened proposal was number 1 and the print adds number 2. Opening only fills the forms;
    // it does not tie them to the old entry.
    const std::optional<Proposal> reprinted = TheBook().load(2);
    QVERIFY(reprinted);
    QCOMPARE(reprinted->customer.name, QStringLiteral("Pat Doe"));
    QVERIFY(reprinted->body.startsWith(QStringLiteral("Paint the fence.")));
    QCOMPARE(reprinted->price, std::optional<Currency>(Currency::fromCents(150000)));
    QCOMPARE(reprinted->validityDays, QStringLiteral("45"));
    // Customer, price and days are carried over, but the date is the day of the new print and not
    // the 12/1/2026 of the proposal it came from.
    QCOMPARE(reprinted->date, fixture->desktop.todayDate);
    QCOMPARE(TheBook().load(1)->date, QDate(2026, 12, 1)); // the first one stays as it was
}

// The dialog opens on "Duplicate", and each press of Down goes one label further.
void ProposalsWindowTest::reprintCarriesTheChosenLabelAndDate_data() {
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("label");
    QTest::newRow("duplicate") << 0 << "Duplicate";
    QTest::newRow("triplicate") << 1 << "Triplicate";
    QTest::newRow("file copy") << 2 << "File Copy";
}

// A reprint is the page first printed, its own date and terms, with the label chosen at
// its foot; the book keeps it, and the window shows it.
void ProposalsWindowTest::reprintCarriesTheChosenLabelAndDate() {
    QFETCH(int, downPresses);
    QFETCH(QString, label);
    keep({proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "45")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QCOMPARE(window->lblHistory->text(), QStringLiteral("Not reprinted."));

    // A failing QVERIFY inside the handler leaves just the handler, not the test. The flag is set
    // on its last line, so waiting for it proves that the dialog came and that every check in it
    // was reached.
    bool answered = false;
    // The handler must be in place before the key that opens the dialog, as the dialog holds up
    // the code that opened it until it is answered.
    whenDialogOpens([&](QDialog* dialog) {
        auto* reprint = dynamic_cast<ReprintDialog*>(dialog);
        QVERIFY(reprint);
        QCOMPARE(reprint->windowTitle(), QStringLiteral("Reprint Proposal 1"));
        QCOMPARE(reprint->lblPage->text(),
                 QStringLiteral("The page of Proposal 1 - Pat Doe, dated 12/1/2026, prints again "
                                "as it was."));
        // No other date to choose: a new date is a new proposal.
        QVERIFY(reprint->findChildren<QRadioButton*>().isEmpty());
        QCOMPARE(reprint->cboCopyLabel->currentText(), QStringLiteral("Duplicate"));
        QVERIFY(reprint->cboCopyLabel->hasFocus());
        for (int press = 0; press < downPresses; ++press)
            QTest::keyClick(reprint->cboCopyLabel, Qt::Key_Down);
        // Return goes to whatever has the focus, as it would from a keyboard, so the label list
        // must let it through to the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        answered = true;
    });
    QVERIFY(pressKey(Qt::Key_R, Qt::AltModifier));

    QTRY_VERIFY(answered);
    QTRY_COMPARE(device->releasedPages.size(), 1);
    QCOMPARE(fixture->desktop.printerDialogs, 1);
    const QList<PrintedText>& texts = device->releasedPages.last().texts;
    // The label is the last text on the page. Further down, "Original" must be absent: the label
    // takes its place and does not stand beside it.
    QCOMPARE(texts.last().text, label); // at the foot of the page
    const QStringList page = releasedTexts(*device);
    QVERIFY(page.contains(QStringLiteral("Date: 12/1/2026")));
    // 12/15/2026 is the day of the reprint. It belongs in the book's history and must not appear
    // as the date of the page.
    QVERIFY(!page.contains(QStringLiteral("Date: 12/15/2026")));
    QVERIFY(page.contains(QStringLiteral("Proposal may be withdrawn if not accepted in 45 Days")));
    QVERIFY(!page.contains(QStringLiteral("Original")));
    // The reprint went to paper: the book says so, and keeps it with its label and day.
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::Printed);
    QCOMPARE(cell(0, 6), QStringLiteral("Open"));
    QCOMPARE(TheBook().load(1)->date, QDate(2026, 12, 1));
    QCOMPARE(TheBook().events(1),
             QList<ProposalEvent>({{ProposalEvent::Kind::Reprint, QDate(2026, 12, 15), label}}));
    QCOMPARE(window->lblHistory->text(),
             QStringLiteral("Reprinted as %1 on 12/15/2026.").arg(label));

    // A second reprint, days later, is kept beside the first.
    fixture->desktop.todayDate = QDate(2026, 12, 20);
    // Return on the dialog takes the label it opens with. The second reprint is therefore a
    // Duplicate in every row, whatever was chosen for the first.
    whenDialogOpens([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    QVERIFY(click(window->cmdReprint));
    QTRY_COMPARE(device->releasedPages.size(), 2);
    QCOMPARE(TheBook().events(1).size(), 2);
    QCOMPARE(
        window->lblHistory->text(),
        QStringLiteral("Reprinted as %1 on 12/15/2026, as Duplicate on 12/20/2026.").arg(label));
    QVERIFY(fixture->desktop.messages.isEmpty());
}

void ProposalsWindowTest::reprintCancelledPrintsNothing() {
    keep({proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "45")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    // Escape gives up the reprint before the printer is asked for, so no printer dialog, page,
    // status or event may follow from it.
    whenDialogOpens([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QVERIFY(click(window->cmdReprint));
    QCOMPARE(fixture->desktop.printerDialogs, 0);
    QVERIFY(device->releasedPages.isEmpty());
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::NotPrinted);
    QVERIFY(TheBook().events(1).isEmpty());
    QCOMPARE(window->lblHistory->text(), QStringLiteral("Not reprinted."));
}

// The book is opened anew while the reprint dialog is up (as when the office book is
// reached again): the reprint is not written into a book the list was not read from, whose
// proposal under that number may be another's; the list is read again and the user told.
void ProposalsWindowTest::reprintIsRecordedOnlyInTheBookItWasListedFrom() {
    keep({proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "45")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    whenDialogOpens([](QDialog* dialog) {
        // Closing the book while the dialog is up makes the next use of TheBook() open it anew. It
        // is the same file here, but the window must go by the opening it listed from, as it
        // cannot take the numbers to mean the same.
        closeTheBook();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QVERIFY(click(window->cmdReprint));
    QTRY_COMPARE(fixture->desktop.messages.size(), 1);
    QVERIFY2(fixture->desktop.messages[0].text.startsWith("The proposal book in use is now"),
             qPrintable(fixture->desktop.messages[0].text));
    // Neither the event nor the printed status may have been written, although the book now open
    // does hold a proposal number 1.
    QVERIFY(TheBook().events(1).isEmpty());
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::NotPrinted);
}

void ProposalsWindowTest::deleteAsksWithNumberAndCustomer_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("no keeps it") << false;
    QTest::newRow("yes deletes it") << true;
}

// Pat is saved last, so he is number 2 and the first row, the one that becomes current in the
// table. Delete must name exactly this proposal in its question.
void ProposalsWindowTest::deleteAsksWithNumberAndCustomer() {
    QFETCH(bool, yes);
    keep({proposal("Jane Customer", "$900.00", QDate(2026, 11, 20), "30"),
          proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "45")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    fixture->desktop.answerYes = yes;
    QVERIFY(pressTab()); // into the table, on the newest proposal
    QVERIFY(hasFocus(window->table));

    QVERIFY(pressKey(Qt::Key_Delete));

    QCOMPARE(fixture->desktop.questions.size(), 1);
    QCOMPARE(fixture->desktop.questions[0].title, QStringLiteral("Delete Proposal"));
    QCOMPARE(fixture->desktop.questions[0].byDefault, DefaultAnswer::No);
    // Only the beginning is compared: the number and the customer must be there, and the rest of
    // the sentence may change.
    QVERIFY2(fixture->desktop.questions[0].text.startsWith(
                 QStringLiteral("Delete proposal 2 for Pat Doe")),
             qPrintable(fixture->desktop.questions[0].text));
    QCOMPARE(TheBook().load(2).has_value(), !yes);
    QCOMPARE(columnTexts(2),
             yes ? QStringList({"Jane Customer"}) : QStringList({"Pat Doe", "Jane Customer"}));
    QCOMPARE(window->lblCount->text(),
             yes ? QStringLiteral("1 proposal") : QStringLiteral("2 proposals"));
    // After either answer a row is current and the table has the focus. After a Yes this is the
    // row that was left, so the keyboard can go on from there.
    QVERIFY(window->table->currentIndex().isValid());
    QVERIFY(hasFocus(window->table));
}

void ProposalsWindowTest::aChangeWhoseCopyFailsIsMadeAndSaidSo_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("told");
    QTest::newRow("delete") << "delete"
                            << "Proposal 2 has been deleted from the book.";
    QTest::newRow("reprint")
        << "reprint"
        << "Proposal 2 is now marked printed, and its reprint kept, in the book.";
}

// Another program holds the book's copy in Backup locked: the change is made in the book,
// the table shows it, and the message says that only the copy could not follow.
void ProposalsWindowTest::aChangeWhoseCopyFailsIsMadeAndSaidSo() {
    QFETCH(QString, change);
    QFETCH(QString, told);
    keep({proposal("Jane Customer", "$900.00", QDate(2026, 11, 20), "30"),
          proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "45")});
    // keep has just used the book, so it is closed to let go of its files before the other
    // connection takes the lock. openProposalsWindow then opens it again with the copy already
    // locked.
    closeTheBook();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
        other.setDatabaseName(fixture->path("\\Backup\\Proposals.db"));
        QVERIFY(other.open());
        QSqlQuery lock(other);
        // In SQLite an exclusive transaction keeps every other connection from writing to the
        // file. It is held until the ROLLBACK, that is, through the whole change and its checks.
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
        ProposalsWindow* window = openProposalsWindow();
        QVERIFY(window);
        // The locked copy may already have been mentioned when the book was opened. Only what the
        // change itself tells is to be counted.
        fixture->desktop.messages.clear();
        QVERIFY(pressTab()); // into the table, on the newest proposal
        if (change == "delete") {
            fixture->desktop.answerYes = true;
            QVERIFY(pressKey(Qt::Key_Delete));
            QCOMPARE(columnTexts(2), QStringList({"Jane Customer"}));
            // The book is asked as well as the table: the proposal must really be gone, not just
            // hidden from the list.
            QVERIFY(!TheBook().load(2));
        } else {
            whenDialogOpens([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
            QVERIFY(pressKey(Qt::Key_R, Qt::AltModifier));
            QTRY_COMPARE(device->releasedPages.size(), 1);
            QCOMPARE(cell(0, 6), QStringLiteral("Open"));
            QCOMPARE(TheBook().load(2)->status, ProposalStatus::Printed);
            QCOMPARE(TheBook().events(2).size(), 1);
        }
        QCOMPARE(fixture->desktop.messages.size(), 1);
        // One message has to say both things: first what was done, in the words of the row, then
        // that the copy was not updated, with the lock as the reason.
        const QString message = fixture->desktop.messages[0].text;
        QVERIFY2(message.startsWith(told + " Only its copy in the Backup folder could not be "
                                           "updated") &&
                     message.contains("locked"),
                 qPrintable(message));
        // Gives up the lock and closes the connection before the block ends, so that cleanup finds
        // the files free.
        QVERIFY(lock.exec("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase("other program");
}

// Each row names a button by its object name, and the test looks the button up by it.
void ProposalsWindowTest::aTextTooLongForThePageIsToldNotPrinted_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Preview") << "cmdPreview";
    QTest::newRow("Save as PDF") << "cmdSavePdf";
    QTest::newRow("Reprint") << "cmdReprint";
}

// A proposal kept from a time when its text could go to the printer whole: no empty preview,
// no failed file, but what is wrong and how to mend it.
void ProposalsWindowTest::aTextTooLongForThePageIsToldNotPrinted() {
    QFETCH(QString, button);
    QString body;
    for (int line = 1; line <= 150; ++line)
        body += QStringLiteral("Line %1\r\n").arg(line);
    Proposal tooLong = proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "45", body);
    // The status from before is one that no button may change here; the end of the test looks for
    // it again.
    tooLong.status = ProposalStatus::PrintFailed;
    keep({tooLong});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    // An answer stands ready for the save question and for a dialog. Should a button get that far,
    // it would go through and leave a trace that the checks below find: a request, a file, a page
    // or an event.
    fixture->desktop.saveAnswer = fixture->path(QStringLiteral("\\page.pdf"));
    whenDialogOpens([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });

    QVERIFY(click(window->findChild<QPushButton*>(button)));

    QTRY_COMPARE(fixture->desktop.messages.size(), 1);
    // The three buttons must give the same message word for word, since the text is too long for
    // the page whichever way the page is to be made.
    QCOMPARE(fixture->desktop.messages[0].title, QStringLiteral("Proposal Too Long"));
    QCOMPARE(fixture->desktop.messages[0].text,
             QStringLiteral("The proposal text is 127 lines too long for the page. It cannot be "
                            "printed.\n\nOpen proposal 1 (File / Proposals, Open) to shorten it, "
                            "and print it as a new proposal."));
    QCOMPARE(fixture->desktop.previews, 0);
    QVERIFY(fixture->desktop.saveRequests.isEmpty());
    QCOMPARE(fixture->desktop.printerDialogs, 0);
    QVERIFY(!fixture->exists(QStringLiteral("\\page.pdf")));
    QVERIFY(device->releasedPages.isEmpty());
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::PrintFailed);
    QVERIFY(TheBook().events(1).isEmpty());
}

void ProposalsWindowTest::previewDrawsThePageAsPrinted() {
    keep({proposal("Pat Doe", "$1,500.00", QDate(2026, 12, 1), "45")});
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);

    QVERIFY(pressKey(Qt::Key_V, Qt::AltModifier));
    QTRY_COMPARE(fixture->desktop.previews, 1);
    QCOMPARE(device->releasedPages.size(), 1);
    // The texts are copied before the second page is drawn, because releasedTexts looks at the
    // last page alone.
    const QStringList previewed = releasedTexts(*device);

    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    // Prints the stored proposal directly, past the window, so that the preview is compared with
    // the real printing routine and not with itself.
    PrintProposal(*TheBook().load(1), frmStartup.dlgHelp());
    QCOMPARE(device->releasedPages.size(), 2);
    QCOMPARE(previewed, releasedTexts(*device));
    QVERIFY(previewed.contains(QStringLiteral("Date: 12/1/2026")));
    // A preview shows the first print, so its foot says "Original", while a reprint carries the
    // label chosen for it.
    QCOMPARE(previewed.last(), QStringLiteral("Original"));
}

void ProposalsWindowTest::paymentStageFileMenuPreviewsTheProposalAsItStands() {
    QVERIFY(openTermsStage());
    auto* fileMenu =
        frmCreateProposal.window().menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(fileMenu);
    // On the terms stage there is no plan yet to show.
    QTest::keyClick(&frmCreateProposal.window(), Qt::Key_F, Qt::AltModifier);
    // Menus open through the event loop, so the test waits until the menu shows before it looks at
    // the entry; the same goes for closing it.
    QTRY_VERIFY(fileMenu->isVisible());
    QVERIFY(!frmCreateProposal.mnuPreview->isEnabled());
    QTest::keyClick(fileMenu, Qt::Key_Escape);
    QTRY_VERIFY(!fileMenu->isVisible());

    // The form is put away first, so that openPaymentStage can start a proposal from the
    // beginning.
    frmCreateProposal.Hide();
    QVERIFY(openPaymentStage("1500"));
    QVERIFY(clickCalendarDate(december(20)));
    QVERIFY(clickCalendarDate(january(15)));
    QTest::keyClick(&frmCreateProposal.window(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(fileMenu->isVisible());
    QVERIFY(frmCreateProposal.mnuPreview->isEnabled());
    QTest::keyClick(fileMenu, Qt::Key_V);

    // The preview is made while the key is being handled, so the count can be compared without
    // waiting.
    QCOMPARE(fixture->desktop.previews, 1);
    QCOMPARE(device->releasedPages.size(), 1);
    const QStringList page = releasedTexts(*device);
    QVERIFY(page.contains(QStringLiteral("Proposed Price: $1,500.00")));
    // 12/20/2026 is the first date clicked in the calendar. It shows that the page is drawn from
    // what stands in the form, as nothing has been saved yet.
    QVERIFY(page.contains(QStringLiteral("12/20/2026")));
    // Looking is not printing: nothing kept, the form still on its payment stage.
    QCOMPARE(TheBook().list().size(), 0);
    QVERIFY(frmCreateProposal.fraPayments->isVisible());
}

// The class with Q_OBJECT is defined in this source file, so the code that moc makes for it has to
// be included here, after the class; without it the program would not link.
LARKSPAN_TEST_MAIN(ProposalsWindowTest)
#include "tst_proposals_window.moc"
