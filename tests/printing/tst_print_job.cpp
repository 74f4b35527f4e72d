/*
 * Runs whole print jobs against a recording device, with a desktop that plays the user, and checks
 * what a job leaves behind: pages, messages, dialog settings, the file name offered and the
 * proposal kept in the book. A test sets the desktop's answer or a fault on the device, then calls
 * PrintProposal or works the payment form up to Continue. A finished page arrives in
 * releasedPages, while texts and boxes hold what is drawn but not yet released. Answers, faults
 * and hooks must be in place before the job starts.
 */
#include "BookInUse.h"
#include "FormWindow.h"
#include "Label.h"
#include "OptionButton.h"
#include "PageRuns.h"
#include "PrintRoutines.h"
#include "ProposalBook.h"
#include "ProposalSample.h"
#include "ProposalSteps.h"
#include "QtDesktop.h"
#include "RecordingPrinterDevice.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "app/frmStartup.h"
#include "proposal/frmCreateProposal.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <memory>

namespace {

const QString FailureText = QStringLiteral("A failure occurred while printing");
const QString FailureTitle = QStringLiteral("Printer Failure");

// The recording device that also notes every text it is asked to measure: every item
// printed is measured, so the last one shows where the job stopped.
class WatchedPrinter : public RecordingPrinterDevice {
public:
    // The text is noted before the base class measures it, so a text on which the device fails is
    // still the last in the list.
    double TextWidth(const QString& text) const override {
        measured.append(text);
        return RecordingPrinterDevice::TextWidth(text);
    }
    // Mutable because TextWidth is const. The list runs on over all jobs of a test; a released
    // page does not clear it.
    mutable QStringList measured;
};

// Two ways to fail: a page number that has no copy label, which stops the job at its last item, or
// a text on which the device fails, at the start, in the middle or at the end.
enum class Fault {
    PageZero,
    PageSix,
    DeviceFailsOnTheTitle,
    DeviceFailsInThePaymentTable,
    DeviceFailsOnTheAcceptanceHeading,
    DeviceFailsOnTheCopyLabel,
};

// Uses the start-up form's own dialog and not a new one, so a test can read afterwards what the
// job set on it.
PrintOutcome print(const ProposalSample& sample) {
    return PrintProposal(proposalOf(sample), frmStartup.dlgHelp());
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(ProposalStatus)

class PrintJobTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cancelIsSilentAndDrawsNothing();
    void failureShowsOneMessageAndReleasesNothing_data();
    void failureShowsOneMessageAndReleasesNothing();
    void bodyPastThePrintersReachIsToldBeforeTheDialog_data();
    void bodyPastThePrintersReachIsToldBeforeTheDialog();
    void aFailedJobLeavesNothingForTheNext();
    void dialogOffersFileAndCollateWithoutPageRange();
    void dialogOffersTheFileUnderThisProposalsName();
    void everyJobSetsItsOwnFontsAndColours();
    void continueOnThePaymentStageEndsTheProposal_data();
    void continueOnThePaymentStageEndsTheProposal();
    void downPaymentPlanOfOnePaymentPrintsNoBlankLine();

private:
    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<WatchedPrinter> device;
};

// The device is made after the fixture and goes before it in cleanup. No call here hands it to
// PrintProposal, so creating it is all the set-up the tests do for it. The answer set here is the
// default; a test that wants Cancel changes it afterwards.
void PrintJobTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    device = std::make_unique<WatchedPrinter>();
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    fixture->desktop.pdfPath = fixture->path(QStringLiteral("\\unused.pdf"));
}

void PrintJobTest::cleanup() {
    device.reset();
    fixture.reset();
}

void PrintJobTest::cancelIsSilentAndDrawsNothing() {
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::Cancel;

    QCOMPARE(print(sampleFor(Plan::Down)), PrintOutcome::Cancelled);

    // One dialog shows that the job got as far as asking. Without this check, an empty device
    // would also fit a job that never began.
    QCOMPARE(fixture->desktop.printerDialogs, 1);
    QCOMPARE(fixture->desktop.messages.size(), 0);
    QVERIFY(device->texts().isEmpty());
    QVERIFY(device->boxes().isEmpty());
    QVERIFY(device->releasedPages.isEmpty());
}

void PrintJobTest::failureShowsOneMessageAndReleasesNothing_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("lastMeasured");

    // The signature line, with its 30 underscores, is the last text before the copy label. On page
    // 0 or 6 the job stops when it needs the label, so this is the last text measured.
    const QString signature = QStringLiteral("Signature") + QString(30, u'_');
    QTest::newRow("page 0 has no copy label") << Fault::PageZero << signature;
    QTest::newRow("page 6 has no copy label") << Fault::PageSix << signature;
    QTest::newRow("device fails on the title") << Fault::DeviceFailsOnTheTitle << "Proposal";
    QTest::newRow("device fails in the payment table")
        << Fault::DeviceFailsInThePaymentTable << "1/15/2027";
    QTest::newRow("device fails on the acceptance heading")
        << Fault::DeviceFailsOnTheAcceptanceHeading << "Acceptance of Proposal";
    QTest::newRow("device fails on the copy label")
        << Fault::DeviceFailsOnTheCopyLabel << "Original";
}

void PrintJobTest::failureShowsOneMessageAndReleasesNothing() {
    QFETCH(Fault, fault);
    QFETCH(QString, lastMeasured);

    ProposalSample sample = sampleFor(Plan::Multiple);
    switch (fault) {
    case Fault::PageZero:
        device->page = 0;
        break;
    case Fault::PageSix:
        device->page = 6;
        break;
    case Fault::DeviceFailsOnTheTitle:
        device->failOnText = QStringLiteral("Proposal");
        break;
    case Fault::DeviceFailsInThePaymentTable:
        device->failOnText = QStringLiteral("1/15/2027");
        break;
    case Fault::DeviceFailsOnTheAcceptanceHeading:
        device->failOnText = QStringLiteral("Acceptance of Proposal");
        break;
    case Fault::DeviceFailsOnTheCopyLabel:
        device->failOnText = QStringLiteral("Original");
        break;
    default:
        break;
    }
    // Starts at -1, so a hook that never ran cannot pass for an empty device. The count is taken
    // while the box is up, because the drawing has to be dropped before the user is told.
    qsizetype pendingWhileTheBoxIsUp = -1;
    fixture->desktop.onMessage = [&](const RecordingDesktop::Message&) {
        pendingWhileTheBoxIsUp = device->texts().size() + device->boxes().size();
    };

    QCOMPARE(print(sample), PrintOutcome::Failed);

    QCOMPARE(fixture->desktop.messages.size(), 1);
    QCOMPARE(fixture->desktop.messages[0].text, FailureText);
    QCOMPARE(fixture->desktop.messages[0].title, FailureTitle);
    // The job stopped where it failed, and what it had drawn is gone: no half page.
    QCOMPARE(device->measured.last(), lastMeasured);
    QCOMPARE(pendingWhileTheBoxIsUp, 0);
    QVERIFY(device->texts().isEmpty());
    QVERIFY(device->boxes().isEmpty());
    QVERIFY(device->releasedPages.isEmpty());
}

void PrintJobTest::bodyPastThePrintersReachIsToldBeforeTheDialog_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("mend");
    // Number 0 is a proposal not yet in the book, so the advice is just to shorten it; a kept one
    // is named by its number.
    QTest::newRow("from the form, not kept") << 0 << "Shorten the proposal text to print it.";
    QTest::newRow("kept in the book")
        << 7
        << "Open proposal 7 (File / Proposals, Open) to shorten it, and print it as a new "
           "proposal.";
}

void PrintJobTest::bodyPastThePrintersReachIsToldBeforeTheDialog() {
    QFETCH(int, number);
    QFETCH(QString, mend);
    Proposal proposal = proposalOf(sampleFor(Plan::Multiple));
    proposal.number = number;
    // The 150th line would start at Y 32784, past what a position on the page can be.
    proposal.body.clear();
    for (int i = 1; i <= 150; ++i)
        proposal.body += QStringLiteral("Line %1\r\n").arg(i);

    QCOMPARE(PrintProposal(proposal, frmStartup.dlgHelp()), PrintOutcome::Failed);

    QCOMPARE(fixture->desktop.messages.size(), 1);
    QCOMPARE(fixture->desktop.messages[0].title, QStringLiteral("Proposal Too Long"));
    // 127 is 150 less the 23 lines that fit: from 4176 they end at 8592, above the price at 8640,
    // while a 24th would end at 8784.
    QCOMPARE(fixture->desktop.messages[0].text,
             QStringLiteral("The proposal text is 127 lines too long for the page. It cannot be "
                            "printed.\n\n") +
                 mend);
    QCOMPARE(fixture->desktop.printerDialogs, 0);
    QVERIFY(device->texts().isEmpty());
    QVERIFY(device->releasedPages.isEmpty());
}

void PrintJobTest::aFailedJobLeavesNothingForTheNext() {
    const ProposalSample sample = sampleFor(Plan::Down);
    QCOMPARE(print(sample), PrintOutcome::Printed);
    QCOMPARE(device->releasedPages.size(), 1);
    // Takes the page out of the list, so the count after the third job covers the later two jobs
    // only.
    const auto reference = device->releasedPages.takeFirst();

    device->failOnText = QStringLiteral("Acceptance of Proposal");
    print(sample);
    QCOMPARE(fixture->desktop.messages.size(), 1);
    device->failOnText.clear();
    print(sample);

    QCOMPARE(fixture->desktop.messages.size(), 1);
    QCOMPARE(device->releasedPages.size(), 1);
    // Text left over from the failed job would show up as extra runs. Boxes are compared by number
    // only.
    QCOMPARE(runsOf(device->releasedPages[0].texts), runsOf(reference.texts));
    QCOMPARE(device->releasedPages[0].boxes.size(), reference.boxes.size());
}

void PrintJobTest::dialogOffersFileAndCollateWithoutPageRange() {
    // The opposite of what the job has to set, so a job that left collating and copies alone would
    // fail the checks below.
    device->dialogPrinter().setCollateCopies(false);
    device->setCopies(3);

    print(sampleFor(Plan::Down));

    const auto options = fixture->desktop.lastPrintOptions;
    QVERIFY(options.testFlag(QAbstractPrintDialog::PrintToFile));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(options.testFlag(QAbstractPrintDialog::PrintCollateCopies));
    QVERIFY(fixture->desktop.lastCollate);
    // One copy whatever the dialog or an earlier job left.
    QCOMPARE(device->Copies(), 1);
    // The settings stay on the dialog for later use.
    const CommonDialog& dialog = frmStartup.dlgHelp();
    QVERIFY(dialog.CancelError);
    QCOMPARE(dialog.Flags, CommonDialog::PD_COLLATE | CommonDialog::PD_NOPAGENUMS);
    QVERIFY(dialog.PrinterDefault);
}

namespace {
// The real printer dialog behind the desktop seam; what it offers is read, then it is
// cancelled.
class RealPrinterDialogDesktop : public RecordingDesktop {
public:
    bool choosePrinter(QPrinter& printer,
                       QAbstractPrintDialog::PrintDialogOptions options) override {
        // The dialog blocks in its own event loop, so the reading is queued beforehand and runs
        // once that loop turns. The reject then ends the dialog, and choosePrinter returns as if
        // the user had cancelled.
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The box is found by its object name in Qt's own dialog. If there is none,
            // offeredFile stays empty and the comparison in the test fails.
            if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
                offeredFile = file->text();
            dialog->reject();
        });
        return QtDesktop().choosePrinter(printer, options);
    }
    QString offeredFile;
};

Proposal numbered(int number, const QString& customer) {
    Proposal proposal = proposalOf(sampleFor(Plan::Down));
    proposal.number = number;
    proposal.customer.name = customer;
    return proposal;
}
} // namespace

void PrintJobTest::dialogOffersTheFileUnderThisProposalsName() {
    // Proposal 3 printed to a file, then proposal 1 goes to the dialog.
    fixture->desktop.pdfPath = fixture->path(QStringLiteral("\\Proposal 3 - Sam Roe.pdf"));
    // This job prints to a file of its own. If the next dialog offered that name again, the second
    // proposal could overwrite the first one's file.
    QCOMPARE(PrintProposal(numbered(3, QStringLiteral("Sam Roe")), frmStartup.dlgHelp()),
             PrintOutcome::Printed);
    QString docName, fileName;
    fixture->desktop.onPrinterDialog = [&] {
        docName = device->dialogPrinter().docName();
        fileName = device->dialogPrinter().outputFileName();
    };
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::Cancel;
    const Proposal first = numbered(1, QStringLiteral("Pat Doe"));
    PrintProposal(first, frmStartup.dlgHelp());
    QCOMPARE(docName, QStringLiteral("Proposal 1 - Pat Doe"));
    QCOMPARE(fileName, fixture->path(QStringLiteral("\\Proposal 1 - Pat Doe.pdf")));
    // A copy printed again with its label never offers the original's file.
    PrintProposal(first, frmStartup.dlgHelp(), QStringLiteral("Duplicate"));
    QCOMPARE(fileName, fixture->path(QStringLiteral("\\Proposal 1 - Pat Doe - Duplicate.pdf")));

    // What the real dialog shows in its file box.
    RealPrinterDialogDesktop real;
    // Declared after the real desktop, so it runs before that one is destroyed, and also when a
    // failed QCOMPARE returns early. The fixture's desktop is thus back in place before cleanup.
    const auto restore = qScopeGuard([this] { installDesktop(&fixture->desktop); });
    installDesktop(&real);
    QCOMPARE(PrintProposal(numbered(7, QStringLiteral("Ann Lee")), frmStartup.dlgHelp()),
             PrintOutcome::Cancelled);
    QCOMPARE(real.offeredFile, fixture->path(QStringLiteral("\\Proposal 7 - Ann Lee.pdf")));
}

void PrintJobTest::everyJobSetsItsOwnFontsAndColours() {
    const ProposalSample sample = sampleFor(Plan::Multiple);
    print(sample);
    // What the first job and anything else left in the device must not reach the second.
    device->setFontName(QStringLiteral("Courier"));
    device->setFontSize(30);
    device->setFontBold(false);
    device->setFontUnderline(true);
    device->setForeColor(0x0000FF);
    device->setDrawWidth(9);
    device->setCurrentX(7777);
    device->setCurrentY(7777);
    print(sample);

    QCOMPARE(fixture->desktop.printerDialogs, 2);
    QCOMPARE(device->releasedPages.size(), 2);
    const auto& first = device->releasedPages[0];
    const auto& second = device->releasedPages[1];
    // A run holds text, position and style, so a leftover font, colour or the position 7777 would
    // show as a difference.
    QCOMPARE(runsOf(second.texts), runsOf(first.texts));
    for (const PrintedText& item : second.texts)
        QCOMPARE(item.fontName, QStringLiteral("MS sans Serif"));
    // The line width is not part of a run, so the boxes are checked on their own: 2, not the 9
    // left on the device.
    QCOMPARE(second.boxes.size(), 5);
    for (const PrintedBox& box : second.boxes)
        QCOMPARE(box.drawWidth, 2);
}

void PrintJobTest::continueOnThePaymentStageEndsTheProposal_data() {
    QTest::addColumn<RecordingDesktop::PrinterAnswer>("answer");
    QTest::addColumn<QString>("failOnText");
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("pages");
    QTest::addColumn<ProposalStatus>("status");

    // Only the failure brings a message and only the finished job a page; a cancelled job leaves
    // neither, just its status in the book.
    const auto pdf = RecordingDesktop::PrinterAnswer::PrintToPdf;
    QTest::newRow("printed") << pdf << QString() << 0 << 1 << ProposalStatus::Printed;
    QTest::newRow("cancelled") << RecordingDesktop::PrinterAnswer::Cancel << QString() << 0 << 0
                               << ProposalStatus::NotPrinted;
    QTest::newRow("failed") << pdf << QStringLiteral("Acceptance of Proposal") << 1 << 0
                            << ProposalStatus::PrintFailed;
}

// Whatever the job comes to, the proposal is in the book under number 1, with what was
// typed, and its status says how the job ended.
void PrintJobTest::continueOnThePaymentStageEndsTheProposal() {
    QFETCH(RecordingDesktop::PrinterAnswer, answer);
    QFETCH(QString, failOnText);
    QFETCH(int, messages);
    QFETCH(int, pages);
    QFETCH(ProposalStatus, status);
    fixture->desktop.printerAnswer = answer;
    device->failOnText = failOnText;
    FrmCreateProposal& form = frmCreateProposal;

    QVERIFY(openPaymentStage(QStringLiteral("1500")));
    // Both dates are picked first, then the amounts are filled in: 500 for December 16 and 1000
    // for January 4 make up the price of 1500. Tab leaves each box before the next step.
    QVERIFY(clickCalendarDate(december(16)));
    QVERIFY(clickCalendarDate(january(4)));
    QVERIFY(typeInPaymentBox(0, QStringLiteral("500")));
    QVERIFY(pressTab());
    QVERIFY(typeInPaymentBox(1, QStringLiteral("1000")));
    QVERIFY(pressTab());
    QCOMPARE(fixture->desktop.messages.size(), 0);
    // The proposal has to be in the book before the dialog opens, so that cancelling or failing
    // cannot lose it. The -1 remains if the dialog never opened.
    int bookedWhenTheDialogOpened = -1;
    fixture->desktop.onPrinterDialog = [&] { bookedWhenTheDialogOpened = TheBook().list().size(); };
    QVERIFY(click(form.cmdContinue));

    QCOMPARE(fixture->desktop.printerDialogs, 1);
    QCOMPARE(bookedWhenTheDialogOpened, 1);
    QCOMPARE(fixture->desktop.messages.size(), messages);
    if (messages > 0) {
        QCOMPARE(fixture->desktop.messages[0].text, FailureText);
        QCOMPARE(fixture->desktop.messages[0].title, FailureTitle);
    }
    QCOMPARE(device->releasedPages.size(), pages);
    QVERIFY(!form.IsLoaded());
    QVERIFY(frmStartup.IsVisible());
    // Printed, cancelled or failed, the main menu says under which number it was kept.
    QCOMPARE(frmStartup.window().statusBar()->currentMessage(),
             QStringLiteral("Kept as proposal 1"));

    // Read back from the book and not from the form, which is no longer loaded by now.
    const std::optional<Proposal> kept = TheBook().load(1);
    QVERIFY(kept.has_value());
    QCOMPARE(kept->status, status);
    QCOMPARE(kept->date, fixture->desktop.todayDate);
    QCOMPARE(kept->price, std::optional<Currency>(Currency::fromCents(150000)));
    QCOMPARE(kept->locale, QStringLiteral("en_US"));
    QCOMPARE(kept->plan, PaymentPlan::DownAndFinal);
    QCOMPARE(kept->payments, (QList<Payment>{{QDate(2026, 12, 16), Currency::fromCents(50000)},
                                             {QDate(2027, 1, 4), Currency::fromCents(100000)}}));
    QVERIFY(kept->body.endsWith(frmCreateProposal.StandardClause));
    QCOMPARE(TheBook().nextNumber(), 2);
    // Without a released page there is no plan to read, and the index below would run past the
    // list.
    if (pages == 0)
        return;
    // Cuts the plan out of the page: runs at the left edge of 1224 twips, from the price at 8640
    // to just above 9500. The price line takes 288, which puts the heading at 8928; each later
    // line takes 192, so the payments stand at 9120 and 9312.
    const QList<Run> plan = runsWhere(device->releasedPages[0].texts, [](const Run& run) {
        return run.y >= 8640 && run.y < 9500 && run.x == 1224;
    });
    QCOMPARE(
        plan,
        (QList<Run>{
            {"Proposed Price: $1,500.00", 1224, 8640, Styles::Price},
            {"With Payments to be made as follows:", 1224, 8928, Styles::Blue8Bold},
            {"Down Payment of $500.00 on or before 12/16/2026", 1224, 9120, Styles::Blue8Bold},
            {"Final Payment of $1,000.00 on or before 1/4/2027", 1224, 9312, Styles::Blue8Bold},
        }));
}

// The down-payment plan with its number of payments set to 1 keeps and prints the one
// payment it has, as the final payment; no blank second payment reaches the page.
void PrintJobTest::downPaymentPlanOfOnePaymentPrintsNoBlankLine() {
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
    QVERIFY(openPaymentStage(QStringLiteral("1500")));
    QVERIFY(frmCreateProposal.optDown->Value());
    QVERIFY(chooseNumberOfPayments(1));
    QVERIFY(frmCreateProposal.optDown->Value());
    QVERIFY(clickCalendarDate(january(4)));
    QVERIFY(typeInPaymentBox(0, QStringLiteral("1500")));
    QVERIFY(pressTab());
    QVERIFY(click(frmCreateProposal.cmdContinue));

    QCOMPARE(fixture->desktop.messages.size(), 0);
    QCOMPARE(device->releasedPages.size(), 1);
    const std::optional<Proposal> kept = TheBook().load(1);
    QVERIFY(kept.has_value());
    QCOMPARE(kept->payments, (QList<Payment>{{QDate(2027, 1, 4), Currency::fromCents(150000)}}));
    // Starting at 9000 leaves out the price and the heading. A blank second payment would stand at
    // 9312, inside the range, and make the list longer than the one run at 9120.
    const QList<Run> plan = runsWhere(device->releasedPages[0].texts, [](const Run& run) {
        return run.y >= 9000 && run.y < 9500 && run.x == 1224;
    });
    QCOMPARE(plan, (QList<Run>{{"Final Payment of $1,500.00 on or before 1/4/2027", 1224, 9120,
                                Styles::Blue8Bold}}));
}

LARKSPAN_TEST_MAIN(PrintJobTest)
#include "tst_print_job.moc"
