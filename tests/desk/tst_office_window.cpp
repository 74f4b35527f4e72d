#include "BookInUse.h"
#include "BookSamples.h"
#include "BookTool.h"
#include "Clock.h"
#include "DateText.h"
#include "MultiLineTextBox.h"
#include "OptionButton.h"
#include "ProposalBook.h"
#include "ProposalSteps.h"
#include "TestSupport.h"
#include "ThrowawayServer.h"
#include "WindowSteps.h"
#include "desk/BookLocationDialog.h"
#include "desk/ProposalTableModel.h"
#include "desk/ProposalsWindow.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

using namespace BookSamples;

// The Proposals window on the office book: another estimator's proposal shows without a
// restart, and the book's place is chosen, tested and filled from this computer's book in
// the Book Location dialog, with the keys a user presses.
class OfficeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { server.reset(); }
    void init();
    void cleanup();

    void anotherEstimatorsProposalShows();
    void aColleaguesChangeKeepsTheCurrentProposal();
    void aColleaguesChangeReadsOnlyWhatChanged();
    void aRestartedServerIsConnectedAgainUnseen();
    void aStatusLostUnderThePrinterDialogIsWrittenAnew();
    void theOfficeServerIsChosenWithKeys();
    void thisComputersBookIsCopiedToTheServer();
    void aListOfTheBookNoLongerInUseIsReadAgain();

private:
    // File / Book Location... in the Proposals window, answered by `answer`.
    bool chooseBookLocation(const std::function<void(BookLocationDialog*)>& answer);

    std::unique_ptr<ThrowawayServer> server;
    std::unique_ptr<ProgramFixture> fixture;
};

void OfficeWindowTest::initTestCase() {
    server = std::make_unique<ThrowawayServer>();
    if (!server->skipReason().isEmpty())
        QSKIP(qPrintable(server->skipReason()));
    QVERIFY2(server->isRunning(), "the throw-away PostgreSQL server did not start");
}

void OfficeWindowTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    SetOfficeRetrySeconds(0);
    SetOfficeReservedNumbers(0); // numbers from 1, as the tests count them
}

void OfficeWindowTest::cleanup() {
    stopAnsweringDialogs();
    if (ProposalsWindow* window = ProposalsWindow::current())
        delete window;
    closeTheBook();
    fixture.reset();
}

bool OfficeWindowTest::chooseBookLocation(const std::function<void(BookLocationDialog*)>& answer) {
    bool answered = false;
    whenDialogOpens([&](QDialog* dialog) {
        auto* location = dynamic_cast<BookLocationDialog*>(dialog);
        QVERIFY(location);
        answer(location);
        answered = true;
    });
    STEP(pressKey(Qt::Key_F, Qt::AltModifier));
    auto* fileMenu = ProposalsWindow::current()->menuBar->findChild<QMenu*>("mnuFile");
    STEP(fileMenu && QTest::qWaitFor([&] { return fileMenu->isVisible(); }));
    QTest::keyClick(fileMenu, Qt::Key_L);
    return QTest::qWaitFor([&] { return answered; });
}

void OfficeWindowTest::anotherEstimatorsProposalShows() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QCOMPARE(window->lblCount->text(), QStringLiteral("No proposals yet"));
    QProcess estimator;
    estimator.start(BookToolPath(), {"save-office", address.uri(), "1"});
    QVERIFY(estimator.waitForFinished(30000));
    QCOMPARE(estimator.exitCode(), 0);
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("1 proposal"));
    QCOMPARE(cell(0, 0), QStringLiteral("1"));
}

// With a proposal chosen in the list, a colleague's change reads the list again: the same
// proposal stays current (not the row that now stands where it stood), so that Mark
// Declined and the rest act on the proposal the user chose.
void OfficeWindowTest::aColleaguesChangeKeepsTheCurrentProposal() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    const auto colleagueKeeps = [&](int count) {
        QProcess estimator;
        estimator.start(BookToolPath(), {"save-office", address.uri(), QString::number(count)});
        return estimator.waitForFinished(30000) && estimator.exitCode() == 0;
    };
    QVERIFY(colleagueKeeps(3));
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(pressTab()); // to the list
    QVERIFY(pressKey(Qt::Key_Down));
    const QString chosen = cell(window->table->currentIndex().row(), 0);
    QVERIFY(!chosen.isEmpty());
    QVERIFY(chosen != cell(0, 0));
    QVERIFY(colleagueKeeps(1));
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("4 proposals"));
    QVERIFY(window->table->currentIndex().isValid());
    QCOMPARE(cell(window->table->currentIndex().row(), 0), chosen);
    // The history line says who kept it, as the server recorded it.
    QVERIFY2(window->lblHistory->text().contains(
                 QStringLiteral("kept by postgres on %1").arg(shortDateText(QDate::currentDate()))),
             qPrintable(window->lblHistory->text()));
}

// A colleague's change names the proposals it changed, and the list reads only those: a
// proposal kept, a text changed into what is searched, a status, a deletion of the current
// one, each shown without the list being read whole, and no other proposal put under the
// user's keys.
void OfficeWindowTest::aColleaguesChangeReadsOnlyWhatChanged() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    ProposalBook colleague(address);
    for (int i = 1; i <= 4; ++i) {
        Proposal proposal = BookSamples::downAndFinal();
        proposal.customer.name = QStringLiteral("Customer %1").arg(i);
        proposal.body = QStringLiteral("Gutters and downspouts");
        QVERIFY(colleague.save(proposal).copyFollowed());
    }
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("4 proposals"));
    auto* rows = qobject_cast<QSortFilterProxyModel*>(window->table->model())->sourceModel();
    QSignalSpy readWhole(rows, &QAbstractItemModel::modelReset);
    QTest::keyClicks(window->txtSearch, "shingles");
    QCOMPARE(window->lblCount->text(), QStringLiteral("0 of 4"));
    // Changed into what is searched for: found, though the search's index was made before.
    Proposal second = *colleague.load(2);
    second.body = QStringLiteral("Roof shingles, tear-off and disposal");
    QVERIFY(colleague.save(second).copyFollowed());
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("1 of 4"));
    QCOMPARE(cell(0, 0), QStringLiteral("2"));
    // A new one of the colleague's, found too, and a status.
    Proposal fifth = BookSamples::inFull();
    fifth.body = QStringLiteral("Shingles over the porch");
    QVERIFY(colleague.save(fifth).copyFollowed());
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("2 of 5"));
    QVERIFY(colleague.setStatus(2, ProposalStatus::Declined, Today()).copyFollowed());
    const auto statusShownOf = [&](int number) {
        for (int row = 0; row < window->table->model()->rowCount(); ++row)
            if (cell(row, 0) == QString::number(number))
                return cell(row, ProposalTableModel::Status);
        return QString();
    };
    QTRY_VERIFY(statusShownOf(2).contains(QStringLiteral("Declined")));
    // The current proposal deleted: no row is current, rather than the next one.
    QVERIFY(pressTab()); // to the list
    QVERIFY(window->table->currentIndex().isValid());
    const int current = cell(window->table->currentIndex().row(), 0).toInt();
    QVERIFY(colleague.remove(current).copyFollowed());
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("1 of 4"));
    QVERIFY(!window->table->currentIndex().isValid());
    QVERIFY(!window->cmdDeclined->isEnabled());
    QCOMPARE(readWhole.count(), 0);
}

// The office server restarts under a running program: the next reading connects again
// before anything is told. Customer Entry's first key reads the customers: every key typed
// stays in the box (no message comes up under the keys), and the list shows the book.
void OfficeWindowTest::aRestartedServerIsConnectedAgainUnseen() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    QProcess estimator;
    estimator.start(BookToolPath(), {"save-office", address.uri(), "2"});
    QVERIFY(estimator.waitForFinished(30000));
    QCOMPARE(estimator.exitCode(), 0);
    QVERIFY(TheBook().isOnServer());
    QVERIFY(server->stop());
    QVERIFY(server->start());
    QVERIFY(openCustomerEntry());
    QVERIFY(typeKeys("B901x Customer"));
    QCOMPARE(frmShell.txtName->Text(), QStringLiteral("B901x Customer"));
    QCOMPARE(fixture->desktop.messages.size(), 0);
    QVERIFY(TheBook().isOnServer());
    QCOMPARE(TheBook().count(), 2);
}

// The server restarts while the printer dialog is up: the proposal was kept before the
// dialog, and what the job came to (printed) is written in the office book on a connection
// made anew, not lost.
void OfficeWindowTest::aStatusLostUnderThePrinterDialogIsWrittenAnew() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    QVERIFY(TheBook().isOnServer());
    TheBook().takeOpeningNotice(); // the book set up: told before, as the window would
    QTemporaryDir pdfs;
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    fixture->desktop.pdfPath = pdfs.filePath("proposal.pdf");
    bool restarted = false;
    fixture->desktop.onPrinterDialog = [&] { restarted = server->stop() && server->start(); };
    QVERIFY(openPaymentStage(QStringLiteral("1500")));
    QVERIFY(click(frmCreateProposal.optInFull));
    QVERIFY(clickCalendarDate(QDate(2027, 1, 4)));
    QVERIFY(click(frmCreateProposal.cmdContinue));
    QVERIFY(restarted);
    QCOMPARE(fixture->desktop.printerDialogs, 1);
    QVERIFY2(fixture->desktop.messages.isEmpty(),
             qPrintable(fixture->desktop.messages.value(0).text));
    QVERIFY(TheBook().isOnServer());
    QCOMPARE(TheBook().count(), 1);
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::Printed);
}

void OfficeWindowTest::theOfficeServerIsChosenWithKeys() {
    const ServerBook::ServerAddress address = server->newDatabase(ThrowawayServer::Book::None);
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(chooseBookLocation([&](BookLocationDialog* dialog) {
        QVERIFY(dialog->lblNow->text().contains("this computer's book"));
        QVERIFY(!dialog->txtHost->isEnabled());
        QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
        // A button's access key clicks it as a click looks: pressed, then released.
        QTRY_VERIFY(dialog->optOfficeServer->isChecked());
        QVERIFY(dialog->txtHost->isEnabled());
        // The four fields make the address, and the address fills the four.
        QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
        QVERIFY(dialog->txtAddress->hasFocus());
        QTest::keyClicks(dialog->txtAddress, address.uri());
        QCOMPARE(dialog->txtDatabase->text(), address.database);
        QCOMPARE(dialog->txtHost->text(), address.host);
        QTest::keyClick(dialog, Qt::Key_D, Qt::AltModifier);
        QTest::keyClick(dialog->txtDatabase, Qt::Key_End);
        QTest::keyClick(dialog->txtDatabase, Qt::Key_Backspace);
        QCOMPARE(ServerBook::ServerAddress::fromUri(dialog->txtAddress->text())->database,
                 address.database.chopped(1));
        QTest::keyClicks(dialog->txtDatabase, address.database.right(1));
        QCOMPARE(dialog->txtAddress->text(), address.uri());
        // Test Connection says what it found and chooses nothing.
        QTest::keyClick(dialog, Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(!fixture->desktop.messages.isEmpty());
        // A test makes nothing: the new database holds no book yet, and the message says who
        // sets it up and how.
        QVERIFY2(fixture->desktop.messages.last().text.contains("there is no office book yet") &&
                     fixture->desktop.messages.last().text.contains("Set Up Office Book"),
                 qPrintable(fixture->desktop.messages.last().text));
        QCOMPARE(ConfiguredServer(), std::nullopt);
        // The owner sets it up with its access key, and is told what was made.
        const qsizetype told = fixture->desktop.messages.size();
        QTest::keyClick(dialog, Qt::Key_B, Qt::AltModifier);
        QTRY_COMPARE(fixture->desktop.messages.size(), told + 1);
        QVERIFY2(fixture->desktop.messages.last().text.contains("has been set up"),
                 qPrintable(fixture->desktop.messages.last().text));
        QCOMPARE(ConfiguredServer(), std::nullopt);
        QTest::keyClick(dialog, Qt::Key_Return);
    }));
    QCOMPARE(ConfiguredServer(), std::optional(address));
    QVERIFY(TheBook().isOnServer());
    // Kept in Larkspan.ini, without a password.
    QVERIFY(fixture->readFile("\\Larkspan.ini").contains(address.uri().toUtf8()));

    // Back to this computer.
    activate(window); // the offscreen platform gives it no activation back
    QVERIFY(chooseBookLocation([&](BookLocationDialog* dialog) {
        QVERIFY(dialog->lblNow->text().contains(address.uri()));
        QTest::keyClick(dialog, Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(dialog->optThisComputer->isChecked());
        QTest::keyClick(dialog, Qt::Key_Return);
    }));
    QCOMPARE(ConfiguredServer(), std::nullopt);
    QVERIFY(!TheBook().isOnServer());
}

void OfficeWindowTest::thisComputersBookIsCopiedToTheServer() {
    const ServerBook::ServerAddress address = server->newDatabase();
    {
        ProposalBook office(address);
        Proposal there = downAndFinal();
        QVERIFY(office.save(there).copyFollowed()); // 1, taken on the server
    }
    Proposal another = inFull();
    another.body = QStringLiteral("Paint the fence.");
    for (Proposal proposal : {downAndFinal(), another}) // 1 and 2 here
        QVERIFY(TheBook().save(proposal).copyFollowed());
    QVERIFY(TheBook().saveText({"Terms", "Net 30."}).copyFollowed());
    fixture->desktop.answerYes = true;
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(chooseBookLocation([&](BookLocationDialog* dialog) {
        QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(dialog->cmdCopy->isEnabled());
        dialog->txtAddress->setText(address.uri());
        QTest::keyClick(dialog, Qt::Key_Y, Qt::AltModifier);
        QTRY_COMPARE(fixture->desktop.messages.size(), 1);
        QCOMPARE(fixture->desktop.questions.size(), 1);
        const QString told = fixture->desktop.messages.last().text;
        // Proposal 1 here is the same as the server's 1: not kept twice.
        QVERIFY2(told.contains("1 proposal copied") && told.contains("1 proposal was already"),
                 qPrintable(told));
        // Copying twice copies nothing more.
        QTest::keyClick(dialog, Qt::Key_Y, Qt::AltModifier);
        QTRY_COMPARE(fixture->desktop.messages.size(), 2);
        QVERIFY2(fixture->desktop.messages.last().text.contains("0 proposals copied"),
                 qPrintable(fixture->desktop.messages.last().text));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }));
    ProposalBook office(address);
    QCOMPARE(office.list().size(), 2);
    QCOMPARE(office.load(2)->body, another.body);
    QCOMPARE(office.savedTexts().size(), 1);
    // Cancel chose nothing; this computer's book is as it was.
    QCOMPARE(ConfiguredServer(), std::nullopt);
    QCOMPARE(TheBook().list().size(), 2);
}

// The server goes away under an open window: the first action fails and says so, and the
// next finds this computer's book in use, reads the list again and acts on nothing, as
// the number chosen was the office book's.
void OfficeWindowTest::aListOfTheBookNoLongerInUseIsReadAgain() {
    const ServerBook::ServerAddress address = server->newDatabase();
    SetConfiguredServer(address);
    QVERIFY(server->stop());
    Proposal local = downAndFinal(); // this computer's proposal 1, waiting
    BookChange change;
    QVERIFY(!KeepInTheBook(local, change).isOnServer());
    closeTheBook();
    QVERIFY(server->start());
    {
        ProposalBook office(address);
        Proposal there = inFull();
        QVERIFY(office.save(there).copyFollowed()); // the office book's 1
    }
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    // Reached again: proposal 1 moved in as 2.
    QCOMPARE(window->lblCount->text(), QStringLiteral("2 proposals"));
    fixture->desktop.messages.clear();
    QVERIFY(server->stop());
    window->table->setFocus();
    QVERIFY(pressKey(Qt::Key_A, Qt::AltModifier)); // Mark Accepted: the server is gone
    QTRY_VERIFY(!fixture->desktop.messages.isEmpty());
    // Either the mark finds the connection lost, or the table's texts read on screen found it
    // first and the mark finds the office book away.
    QVERIFY2(fixture->desktop.messages[0].text.contains("connection to the server was lost") ||
                 fixture->desktop.messages[0].text.contains("office book cannot be reached"),
             qPrintable(fixture->desktop.messages[0].text));
    if (!fixture->desktop.messages.last().text.contains("The list has been read again"))
        QVERIFY(pressKey(Qt::Key_A, Qt::AltModifier)); // again: this computer's book now
    QTRY_VERIFY(fixture->desktop.messages.size() >= 2);
    QVERIFY2(fixture->desktop.messages.last().text.contains("The list has been read again"),
             qPrintable(fixture->desktop.messages.last().text));
    QVERIFY(!TheBook().isOnServer());
    QCOMPARE(window->lblCount->text(), QStringLiteral("No proposals yet"));
}

LARKSPAN_TEST_MAIN(OfficeWindowTest)
#include "tst_office_window.moc"
