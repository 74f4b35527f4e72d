#include "BookInUse.h"
#include "FormWindow.h"
#include "PdfText.h"
#include "ProposalBook.h"
#include "ProposalSteps.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "WindowSteps.h"
#include "app/frmStartup.h"
#include "desk/ProposalsWindow.h"
#include "desk/ReprintDialog.h"
#include "proposal/frmCreateProposal.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

// A kept proposal prints one page, whatever the locale of the run that prints it again: the
// page made under one locale and written, previewed, saved or reprinted under another has
// every word the same, at the same place, as pdftotext reads them.
namespace {

// The preview's page goes to a PDF file, to be read as the printed one is.
class PdfPreviewDesktop : public RecordingDesktop {
public:
    void showPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(previewPath);
        RecordingDesktop::showPrintPreview(printer, paint);
    }
    QString previewPath;
};

// Every word with its box, one a line, for a comparison that shows where pages differ.
QStringList pageWords(const QString& pdfPath) {
    QStringList words;
    for (const Word& word : wordsOf(pdfPath))
        words << QStringLiteral("%1 @ %2,%3 %4,%5")
                     .arg(word.text)
                     .arg(word.xMin)
                     .arg(word.yMin)
                     .arg(word.xMax)
                     .arg(word.yMax);
    return words;
}

QStringList textsOf(const QString& pdfPath) {
    QStringList texts;
    for (const Word& word : wordsOf(pdfPath))
        texts << word.text;
    return texts;
}

struct Typed {
    QString amount; // the proposed amount, as typed
    QString down;   // the down payment
    QString final;  // the final payment
    QString shownAmount;
};

} // namespace

Q_DECLARE_METATYPE(Typed)

class PageInEveryLocaleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandLineWritesThePageAsMadeUnderAnyLocale_data();
    void commandLineWritesThePageAsMadeUnderAnyLocale();
    void windowPrintsThePageAsMadeUnderAnotherLocale();

private:
    // Customer entry, the terms and the payments typed as a user under `locale` does, and
    // Continue: the page printed to `pdfPath` and kept in the book as proposal 1.
    bool makeProposal(const QString& locale, const Typed& typed, const QString& pdfPath);
    struct Run {
        int exitCode = -1;
        QString err;
    };
    Run runProgram(const QStringList& arguments, const QString& locale);

    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<PdfPreviewDesktop> desktop;
};

void PageInEveryLocaleTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils (pdftotext) is not installed");
}

void PageInEveryLocaleTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    // Installed over the fixture's own: the last one made answers.
    desktop = std::make_unique<PdfPreviewDesktop>();
    desktop->printerAnswer = RecordingDesktop::PrinterAnswer::PrintToPdf;
}

void PageInEveryLocaleTest::cleanup() {
    stopAnsweringDialogs();
    if (ProposalsWindow* window = ProposalsWindow::current())
        delete window;
    desktop.reset();
    installDesktop(&fixture->desktop);
    fixture.reset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

bool PageInEveryLocaleTest::makeProposal(const QString& locale, const Typed& typed,
                                         const QString& pdfPath) {
    QLocale::setDefault(QLocale(locale));
    desktop->pdfPath = pdfPath;
    STEP(openCustomerEntry());
    STEP(typeKeys(QStringLiteral("Pat Doe")));
    STEP(continueToProposal());
    STEP(pressKey(Qt::Key_End, Qt::ControlModifier));
    STEP(typeKeys(QStringLiteral("the roof of the garage.")));
    STEP(enterAmount(typed.amount));
    STEP_COMPARE(frmCreateProposal.txtAmount->text(), typed.shownAmount);
    STEP(click(frmCreateProposal.cmdContinue));
    STEP(clickCalendarDate(december(16)));
    STEP(clickCalendarDate(january(15)));
    STEP(typeInPaymentBox(0, typed.down));
    STEP(pressTab());
    STEP(typeKeys(typed.final));
    STEP(pressTab());
    STEP_VERIFY(desktop->messages.isEmpty(), qPrintable(desktop->messages.value(0).text));
    STEP(click(frmCreateProposal.cmdContinue));
    STEP_COMPARE(desktop->printerDialogs, 1);
    STEP_VERIFY(textsOf(pdfPath).size() > 100, "the page was printed");
    const std::optional<Proposal> kept = TheBook().load(1);
    STEP_VERIFY(kept, "the proposal is kept");
    STEP_COMPARE(kept->locale, locale);
    return true;
}

PageInEveryLocaleTest::Run PageInEveryLocaleTest::runProgram(const QStringList& arguments,
                                                             const QString& locale) {
    // A portable copy keeps its data beside it: the fixture's folder, with its book.
    const QString program = fixture->path(QStringLiteral("\\larkspan"));
    if (!QFile::exists(program))
        QFile::copy(QStringLiteral(LARKSPAN_EXECUTABLE), program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QStringLiteral("LC_")) || name == QStringLiteral("LANGUAGE") ||
            name == QStringLiteral("DISPLAY") || name == QStringLiteral("WAYLAND_DISPLAY") ||
            name == QStringLiteral("QT_QPA_PLATFORM"))
            environment.remove(name);
    // A runtime folder as a login session has it, private to the user.
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
        result.err = QString::fromUtf8(process.readAllStandardError());
    }
    return result;
}

void PageInEveryLocaleTest::commandLineWritesThePageAsMadeUnderAnyLocale_data() {
    QTest::addColumn<QString>("madeUnder");
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<QStringList>("pageSays"); // words of the page in its own locale
    QTest::addColumn<QString>("writtenUnder");

    const Typed british{"1,234.50", "234.50", "1,000", QStringLiteral("\u00A31,234.50")};
    QTest::newRow("made under en_GB, written under C")
        << "en_GB" << british << QStringList{"15/12/2026", "\u00A31,234.50", "16/12/2026"} << "C";
    const Typed german{"1.234,50", "234,50", "1.000", QStringLiteral("1.234,50\u00A0\u20AC")};
    QTest::newRow("made under de_DE, written under en_US")
        << "de_DE" << german << QStringList{"15.12.2026", "1.234,50", "16.12.2026"}
        << "en_US.UTF-8";
    const Typed american{"1,234.50", "234.50", "1,000", "$1,234.50"};
    QTest::newRow("made under en_US, written under de_DE")
        << "en_US" << american << QStringList{"12/15/2026", "$1,234.50", "12/16/2026"}
        << "de_DE.UTF-8";
}

void PageInEveryLocaleTest::commandLineWritesThePageAsMadeUnderAnyLocale() {
    QFETCH(QString, madeUnder);
    QFETCH(Typed, typed);
    QFETCH(QStringList, pageSays);
    QFETCH(QString, writtenUnder);
    const QString made = fixture->path(QStringLiteral("\\made.pdf"));
    QVERIFY(makeProposal(madeUnder, typed, made));
    const QStringList texts = textsOf(made);
    for (const QString& word : pageSays)
        QVERIFY2(texts.contains(word), qPrintable(word + " is not on " + texts.join(u' ')));

    const QString written = fixture->path(QStringLiteral("\\written.pdf"));
    const Run run = runProgram({"--pdf", written, "--proposal", "1"}, writtenUnder);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(pageWords(written), pageWords(made));
}

// Made under en_US; the Proposals window under de_DE previews it, saves it as PDF and reprints
// it: the same page, the reprint with its own copy label at the foot.
void PageInEveryLocaleTest::windowPrintsThePageAsMadeUnderAnotherLocale() {
    const QString made = fixture->path(QStringLiteral("\\made.pdf"));
    QVERIFY(makeProposal(QStringLiteral("en_US"), {"1234.5", "234.50", "1000", "$1,234.50"}, made));
    const QStringList original = pageWords(made);
    QVERIFY(original.join(u'\n').contains(QStringLiteral("12/16/2026 @")));

    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    frmStartup.Show();
    activate(&frmStartup.window());
    QTest::keyClick(&frmStartup.window(), Qt::Key_F, Qt::AltModifier);
    auto* fileMenu = frmStartup.window().menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(fileMenu);
    QTRY_VERIFY(fileMenu->isVisible());
    QTest::keyClick(fileMenu, Qt::Key_P);
    ProposalsWindow* window = ProposalsWindow::current();
    QVERIFY(window);
    activate(window);
    // The window's own columns are the run's; the page is the proposal's.
    QCOMPARE(window->table->model()->index(0, 1).data().toString(), QStringLiteral("15.12.2026"));

    desktop->previewPath = fixture->path(QStringLiteral("\\previewed.pdf"));
    QVERIFY(click(window->cmdPreview));
    QCOMPARE(desktop->previews, 1);
    QCOMPARE(pageWords(desktop->previewPath), original);

    desktop->saveAnswer = fixture->path(QStringLiteral("\\saved.pdf"));
    QVERIFY(click(window->cmdSavePdf));
    QCOMPARE(pageWords(desktop->saveAnswer), original);

    desktop->pdfPath = fixture->path(QStringLiteral("\\reprinted.pdf"));
    whenDialogOpens([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    QVERIFY(click(window->cmdReprint));
    QTRY_VERIFY(QFile::exists(desktop->pdfPath));
    QStringList reprinted = pageWords(desktop->pdfPath);
    // Word for word the page first printed, but for the copy label at its foot.
    QVERIFY(!reprinted.isEmpty() && reprinted.last().startsWith(QStringLiteral("Duplicate @")));
    QVERIFY(original.last().startsWith(QStringLiteral("Original @")));
    reprinted.removeLast();
    QStringList originalWithoutLabel = original;
    originalWithoutLabel.removeLast();
    QCOMPARE(reprinted, originalWithoutLabel);
    QVERIFY(desktop->messages.size() == 1); // "saved as a PDF file"
}

LARKSPAN_TEST_MAIN(PageInEveryLocaleTest)
#include "tst_page_in_every_locale.moc"
