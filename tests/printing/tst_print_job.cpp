#include "Label.h"
#include "PageRuns.h"
#include "ProposalSample.h"
#include "ProposalSteps.h"
#include "RecordingPrinterDevice.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "app/frmStartup.h"
#include "printing/PrintRoutines.h"
#include "proposal/frmCreateProposal.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <memory>

namespace {

const QString FailureText = QStringLiteral("A failure occurred while printing");
const QString FailureTitle = QStringLiteral("Printer Failure");

// The recording device that also notes every text it is asked to measure: every item
// printed is measured, so the last one shows where the job stopped.
class WatchedPrinter : public RecordingPrinterDevice {
public:
    double TextWidth(const QString& text) const override {
        measured.append(text);
        return RecordingPrinterDevice::TextWidth(text);
    }
    mutable QStringList measured;
};

enum class Fault {
    MissingWorkingFile,
    PaymentCountNotANumber,
    BodyPastSixteenBits,
    PageZero,
    PageSix,
    DeviceFailsOnTheTitle,
    DeviceFailsInThePaymentTable,
    DeviceFailsOnTheAcceptanceHeading,
    DeviceFailsOnTheCopyLabel,
};

void selectPaymentCount(const QString& text) {
    QComboBox* list = frmCreateProposal.cboPayments;
    if (list->findText(text) < 0)
        list->addItem(text);
    list->setCurrentIndex(list->findText(text));
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class PrintJobTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cancelIsSilentAndDrawsNothing();
    void failureShowsOneMessageAndReleasesNothing_data();
    void failureShowsOneMessageAndReleasesNothing();
    void paymentCountIsReadOnlyForTheTable_data();
    void paymentCountIsReadOnlyForTheTable();
    void aFailedJobLeavesNothingForTheNext();
    void dialogOffersFileAndCollateWithoutPageRange();
    void everyJobSetsItsOwnFontsAndColours();
    void continueOnThePaymentStageEndsTheProposal_data();
    void continueOnThePaymentStageEndsTheProposal();

private:
    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<WatchedPrinter> device;
};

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
    putOnForm(*fixture, sampleFor(Plan::Down));
    fixture->desktop.printerAnswer = RecordingDesktop::PrinterAnswer::Cancel;

    PrintProposal();

    QCOMPARE(fixture->desktop.printerDialogs, 1);
    QCOMPARE(fixture->desktop.messages.size(), 0);
    QVERIFY(device->measured.isEmpty());
    QVERIFY(device->texts().isEmpty());
    QVERIFY(device->boxes().isEmpty());
    QVERIFY(device->releasedPages.isEmpty());
}

void PrintJobTest::failureShowsOneMessageAndReleasesNothing_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("lastMeasured");

    const QString lastCustomerLine = sampleFor(Plan::Down).customer.last();
    const QString signature = QStringLiteral("Signature") + QString(30, u'_');
    QTest::newRow("working file missing") << Fault::MissingWorkingFile << lastCustomerLine;
    QTest::newRow("number of payments not a number") << Fault::PaymentCountNotANumber << "Amount";
    QTest::newRow("body line below Y 32767") << Fault::BodyPastSixteenBits << "Line 149";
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
    case Fault::BodyPastSixteenBits:
        // The 150th line would start at Y 32784.
        sample.body.clear();
        for (int i = 1; i <= 150; ++i)
            sample.body += "Line " + QByteArray::number(i) + "\r\n";
        break;
    default:
        break;
    }
    putOnForm(*fixture, sample);
    switch (fault) {
    case Fault::MissingWorkingFile:
        QVERIFY(QFile::remove(fixture->path(QStringLiteral("\\ProposalTemp.txt"))));
        break;
    case Fault::PaymentCountNotANumber:
        selectPaymentCount(QStringLiteral("x"));
        break;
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
    qsizetype pendingWhileTheBoxIsUp = -1;
    fixture->desktop.onMessage = [&](const RecordingDesktop::Message&) {
        pendingWhileTheBoxIsUp = device->texts().size() + device->boxes().size();
    };

    PrintProposal();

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

void PrintJobTest::paymentCountIsReadOnlyForTheTable_data() {
    QTest::addColumn<Plan>("plan");
    QTest::addColumn<bool>("prints");
    QTest::newRow("down payment") << Plan::Down << true;
    QTest::newRow("in full") << Plan::InFull << true;
    QTest::newRow("multiple payments") << Plan::Multiple << false;
}

void PrintJobTest::paymentCountIsReadOnlyForTheTable() {
    QFETCH(Plan, plan);
    QFETCH(bool, prints);
    putOnForm(*fixture, sampleFor(plan));
    selectPaymentCount(QStringLiteral("two"));

    PrintProposal();

    QCOMPARE(device->releasedPages.size(), prints ? 1 : 0);
    QCOMPARE(fixture->desktop.messages.size(), prints ? 0 : 1);
}

void PrintJobTest::aFailedJobLeavesNothingForTheNext() {
    putOnForm(*fixture, sampleFor(Plan::Down));
    PrintProposal();
    QCOMPARE(device->releasedPages.size(), 1);
    const auto reference = device->releasedPages.takeFirst();

    device->failOnText = QStringLiteral("Acceptance of Proposal");
    PrintProposal();
    QCOMPARE(fixture->desktop.messages.size(), 1);
    device->failOnText.clear();
    PrintProposal();

    QCOMPARE(fixture->desktop.messages.size(), 1);
    QCOMPARE(device->releasedPages.size(), 1);
    QCOMPARE(runsOf(device->releasedPages[0].texts), runsOf(reference.texts));
    QCOMPARE(device->releasedPages[0].boxes.size(), reference.boxes.size());
}

void PrintJobTest::dialogOffersFileAndCollateWithoutPageRange() {
    putOnForm(*fixture, sampleFor(Plan::Down));
    device->dialogPrinter().setCollateCopies(false);
    device->setCopies(3);

    PrintProposal();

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
    QCOMPARE(dialog.Flags, 0x100018L);
    QVERIFY(dialog.PrinterDefault);
}

void PrintJobTest::everyJobSetsItsOwnFontsAndColours() {
    putOnForm(*fixture, sampleFor(Plan::Multiple));
    PrintProposal();
    // What the first job and anything else left in the device must not reach the second.
    device->setFontName(QStringLiteral("Courier"));
    device->setFontSize(30);
    device->setFontBold(false);
    device->setFontUnderline(true);
    device->setForeColor(0x0000FF);
    device->setDrawWidth(9);
    device->setCurrentX(7777);
    device->setCurrentY(7777);
    PrintProposal();

    QCOMPARE(fixture->desktop.printerDialogs, 2);
    QCOMPARE(device->releasedPages.size(), 2);
    const auto& first = device->releasedPages[0];
    const auto& second = device->releasedPages[1];
    QCOMPARE(runsOf(second.texts), runsOf(first.texts));
    for (const PrintedText& item : second.texts)
        QCOMPARE(item.fontName, QStringLiteral("MS sans Serif"));
    QCOMPARE(second.boxes.size(), 5);
    for (const PrintedBox& box : second.boxes)
        QCOMPARE(box.drawWidth, 2);
}

void PrintJobTest::continueOnThePaymentStageEndsTheProposal_data() {
    QTest::addColumn<RecordingDesktop::PrinterAnswer>("answer");
    QTest::addColumn<bool>("removeWorkingFile");
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("pages");

    QTest::newRow("printed") << RecordingDesktop::PrinterAnswer::PrintToPdf << false << 0 << 1;
    QTest::newRow("cancelled") << RecordingDesktop::PrinterAnswer::Cancel << false << 0 << 0;
    QTest::newRow("failed") << RecordingDesktop::PrinterAnswer::PrintToPdf << true << 1 << 0;
}

void PrintJobTest::continueOnThePaymentStageEndsTheProposal() {
    QFETCH(RecordingDesktop::PrinterAnswer, answer);
    QFETCH(bool, removeWorkingFile);
    QFETCH(int, messages);
    QFETCH(int, pages);
    fixture->desktop.printerAnswer = answer;
    FrmCreateProposal& form = frmCreateProposal;

    openPaymentStage(QStringLiteral("1500"));
    clickCalendarDate(december(16));
    clickCalendarDate(january(4));
    typeInPaymentBox(0, QStringLiteral("500"));
    pressTab();
    typeInPaymentBox(1, QStringLiteral("1000"));
    pressTab();
    QCOMPARE(fixture->desktop.messages.size(), 0);
    if (removeWorkingFile)
        QVERIFY(QFile::remove(fixture->path(QStringLiteral("\\ProposalTemp.txt"))));
    click(form.cmdContinue);

    QCOMPARE(fixture->desktop.printerDialogs, 1);
    QCOMPARE(fixture->desktop.messages.size(), messages);
    if (messages > 0) {
        QCOMPARE(fixture->desktop.messages[0].text, FailureText);
        QCOMPARE(fixture->desktop.messages[0].title, FailureTitle);
    }
    QCOMPARE(device->releasedPages.size(), pages);
    QVERIFY(!form.IsLoaded());
    QVERIFY(frmStartup.IsVisible());
    if (pages == 0)
        return;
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

LARKSPAN_TEST_MAIN(PrintJobTest)
#include "tst_print_job.moc"
