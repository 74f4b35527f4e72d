#include "BookInUse.h"
#include "BookSamples.h"
#include "FormWindow.h"
#include "MultiLineTextBox.h"
#include "ProposalBook.h"
#include "ProposalSteps.h"
#include "TestSupport.h"
#include "WindowSteps.h"
#include "app/frmStartup.h"
#include "desk/ProposalTableModel.h"
#include "desk/ProposalsWindow.h"
#include "printing/ProposalMail.h"
#include "proposal/CustomerCompletion.h"
#include "proposal/SavedTextsDialog.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace BookSamples;

// What a contractor reuses: texts kept in the book and put into the next proposal, and the
// page sent by e-mail through the desktop's mail program (a stand-in xdg-email on PATH that
// writes down how it was called).
namespace {

// The proposal form's File menu, opened by its access key, and one of its entries chosen by
// its own.
bool chooseFromFileMenu(Qt::Key entry) {
    QWidget* window = &frmCreateProposal.window();
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    auto* menu = frmCreateProposal.window().menuBar()->findChild<QMenu*>("mnuFile");
    STEP_VERIFY(menu, "the proposal form has no File menu");
    STEP_VERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }), "the File menu did not open");
    QTest::keyClick(menu, entry);
    return true;
}

// A stand-in for xdg-email in a folder put first on PATH: it writes its arguments, one a
// line, and the first bytes of the file it was given (whole, under its name at once, so the
// test never reads it half written), then ends.
class FakeMailer {
public:
    FakeMailer() : m_path(qgetenv("PATH")) {
        writeTestFile(m_folder.filePath("xdg-email"),
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                      "while [ \"$1\" != --attach ]; do shift; done\n"
                      "head -c 5 \"$2\" > \"$0.part\" && mv \"$0.part\" \"$0.pdf\"\n");
        QFile::setPermissions(m_folder.filePath("xdg-email"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_folder.path().toLocal8Bit() + ':' + m_path);
    }
    ~FakeMailer() { qputenv("PATH", m_path); }
    // The arguments it was called with, once it has run.
    QStringList arguments() const {
        const QString file = m_folder.filePath("xdg-email.args");
        if (!QTest::qWaitFor([&] { return QFile::exists(m_folder.filePath("xdg-email.pdf")); },
                             10000))
            return {};
        return QString::fromUtf8(readTestFile(file)).split(u'\n', Qt::SkipEmptyParts);
    }
    QByteArray attachmentStart() const { return readTestFile(m_folder.filePath("xdg-email.pdf")); }

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
};

// No xdg-email anywhere on PATH.
class NoMailer {
public:
    NoMailer() : m_path(qgetenv("PATH")) { qputenv("PATH", m_empty.path().toLocal8Bit()); }
    ~NoMailer() { qputenv("PATH", m_path); }

private:
    QTemporaryDir m_empty;
    QByteArray m_path;
};

// The payment stage with its plan complete: $1,500.00, $500.00 down and $1,000.00 final.
bool completePaymentStage() {
    STEP(openCustomerEntry());
    STEP(typeKeys(QStringLiteral("Pat Doe")));
    STEP(continueToProposal());
    STEP(enterAmount(QStringLiteral("1500")));
    STEP(click(frmCreateProposal.cmdContinue));
    STEP_VERIFY(frmCreateProposal.fraPayments->isVisible(), "");
    STEP(clickCalendarDate(december(16)));
    STEP(clickCalendarDate(january(4)));
    STEP(typeInPaymentBox(0, QStringLiteral("500")));
    STEP(pressTab());
    STEP(typeInPaymentBox(1, QStringLiteral("1000")));
    STEP(pressTab());
    return true;
}

} // namespace

class ReuseTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() {
        stopAnsweringDialogs();
        if (ProposalsWindow* window = ProposalsWindow::current())
            delete window;
        fixture.reset();
    }

    void customersAreOfferedAsTheNameIsTyped_data();
    void customersAreOfferedAsTheNameIsTyped();
    void aNewNameOffersNothing();
    void aTextIsSavedAndInsertedAtTheCursor();
    void savingUnderATakenNameAsks_data();
    void savingUnderATakenNameAsks();
    void savedTextsAreRenamedAndDeleted();
    void theFileMenuOffersWhatTheStageAllows();
    void sentByEmailFromThePaymentStage();
    void sentByEmailFromTheWindow();
    void withoutAMailProgramTheFileIsNamed();
    void theFoldersOfOldMailsGo();

private:
    std::unique_ptr<ProgramFixture> fixture;
};

namespace {

Proposal forCustomer(const CustomerBlock& customer) {
    Proposal proposal = downAndFinal();
    proposal.customer = customer;
    return proposal;
}

// The customers offered under the box, as they read.
QStringList offered(const CustomerCompletion* completion) {
    QStringList texts;
    const QAbstractItemModel* model = completion->completer()->popup()->model();
    if (!completion->completer()->popup()->isVisible())
        return texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

} // namespace

void ReuseTest::customersAreOfferedAsTheNameIsTyped_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offers");
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QStringList>("filled"); // the six boxes, once one is chosen
    const QStringList mullerNew{"Hans Müller", "9 Neue Straße", "Springfield",
                                "IL",          "62704",         "555-0177"};
    QTest::newRow("without accents or case, the newest address")
        << "txtName"
        << "MUL" << QStringList{"Hans Müller — 9 Neue Straße, Springfield"} << 1 << mullerNew;
    QTest::newRow("an accent typed, most recent first")
        << "txtName"
        << "jos"
        << QStringList{"José Ortiz — 5 Oak Avenue, Riverton", "Josephine Park — 7 Pine Road, Salem"}
        << 2 << QStringList{"Josephine Park", "7 Pine Road", "Salem", "OR", "97301", "555-0155"};
    QTest::newRow("by the street")
        << "txtStreet"
        << "9 neue" << QStringList{"Hans Müller — 9 Neue Straße, Springfield"} << 1 << mullerNew;
}

// Typing the start of a customer's name or street offers the book's customers; Down and
// Enter fill all six boxes, which stay to edit, and the focus goes on to the street.
void ReuseTest::customersAreOfferedAsTheNameIsTyped() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, offers);
    QFETCH(int, downPresses);
    QFETCH(QStringList, filled);
    for (const CustomerBlock& customer :
         {CustomerBlock{"Josephine Park", "7 Pine Road", "Salem", "OR", "97301", "555-0155"},
          CustomerBlock{"Hans Müller", "1 Alte Gasse", "Springfield", "IL", "62701", "555-0100"},
          CustomerBlock{"José Ortiz", "5 Oak Avenue", "Riverton", "WY", "82501", "555-0166"},
          CustomerBlock{"hans muller", "9 Neue Straße", "Springfield", "IL", "62704",
                        "555-0177"}}) {
        Proposal proposal = forCustomer(customer);
        if (customer.name == "hans muller")
            proposal.customer.name = "Hans Müller";
        QVERIFY(TheBook().save(proposal).copyFollowed());
    }
    QVERIFY(openCustomerEntry());
    FrmShell& form = frmShell;
    QWidget* target = box == "txtName" ? static_cast<QWidget*>(form.txtName) : form.txtStreet;
    if (box == "txtStreet")
        QVERIFY(pressTab());
    QVERIFY(hasFocus(target));
    QVERIFY(typeKeys(typed));
    const CustomerCompletion* completion =
        box == "txtName" ? form.nameCompletion : form.streetCompletion;
    QCOMPARE(offered(completion), offers);
    // The keys go to the list under the box, as a keyboard's do while it is open.
    for (int press = 0; press < downPresses; ++press)
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    QTRY_VERIFY(!completion->completer()->popup()->isVisible());
    QCOMPARE((QStringList{form.txtName->Text(), form.txtStreet->text(), form.txtCity->text(),
                          form.txtST->text(), form.txtZip->text(), form.txtTel->text()}),
             filled);
    QVERIFY(hasFocus(form.txtStreet));
    // Each box stays to edit, and editing offers nothing more than typing does.
    QVERIFY(typeKeys(" Apt 2"));
    QCOMPARE(form.txtStreet->text(), filled[1] + " Apt 2");
}

void ReuseTest::aNewNameOffersNothing() {
    Proposal kept = forCustomer({"Pat Doe", "12 Elm Street", "Springfield", "IL", "62704", ""});
    QVERIFY(TheBook().save(kept).copyFollowed());
    QVERIFY(openCustomerEntry());
    QVERIFY(typeKeys("Zed"));
    QVERIFY(offered(frmShell.nameCompletion).isEmpty());
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(frmShell.txtName->Text(), QStringLiteral("Zed"));
    QCOMPARE(frmShell.txtStreet->text(), QString());
    // The keys are the form's own: Tab goes on to the street.
    QVERIFY(pressTab());
    QVERIFY(hasFocus(frmShell.txtStreet));
}

void ReuseTest::aTextIsSavedAndInsertedAtTheCursor() {
    QVERIFY(openTermsStage());
    MultiLineTextBox* body = frmCreateProposal.txtBody;
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeKeys("Tear-off to the deck.\nNew shingles."));
    fixture->desktop.inputAnswers = {"Roof"};
    QVERIFY(chooseFromFileMenu(Qt::Key_T)); // Save Text As...
    QCOMPARE(fixture->desktop.inputBoxes.size(), 1);
    QCOMPARE(TheBook().savedTexts(),
             (QList<ProposalBook::SavedText>{{"Roof", "Tear-off to the deck.\r\nNew shingles."}}));
    QVERIFY(hasFocus(body));

    // A new body; the saved text goes where the cursor is.
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeKeys("We propose:\n\nAll debris hauled away."));
    QVERIFY(pressKey(Qt::Key_Up));
    bool answered = false;
    whenModalOpens([](QDialog* dialog) { return dynamic_cast<SavedTextsDialog*>(dialog); },
                   [&](QDialog* dialog) {
                       auto* texts = dynamic_cast<SavedTextsDialog*>(dialog);
                       QVERIFY(texts->txtSearch->hasFocus());
                       QTest::keyClicks(texts->txtSearch, "deck"); // found by what it says
                       QCOMPARE(texts->lstTexts->count(), 1);
                       QTest::keyClick(texts->txtSearch, Qt::Key_Return);
                       answered = true;
                   });
    QVERIFY(chooseFromFileMenu(Qt::Key_I)); // Insert Saved Text...
    QTRY_VERIFY(answered);
    QCOMPARE(body->Text(),
             QStringLiteral("We propose:\r\nTear-off to the deck.\r\nNew shingles.\r\nAll debris "
                            "hauled away."));
    QVERIFY(hasFocus(body));
    QVERIFY(frmCreateProposal.cmdContinue->isEnabled());
}

void ReuseTest::savingUnderATakenNameAsks_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("no keeps the saved one") << false;
    QTest::newRow("yes replaces it") << true;
}

void ReuseTest::savingUnderATakenNameAsks() {
    QFETCH(bool, yes);
    QVERIFY(TheBook().saveText({"Roof", "Old text."}).copyFollowed());
    QVERIFY(openTermsStage());
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeKeys("New text."));
    fixture->desktop.inputAnswers = {"Roof"};
    fixture->desktop.answerYes = yes;
    QVERIFY(chooseFromFileMenu(Qt::Key_T));
    QCOMPARE(fixture->desktop.questions.size(), 1);
    QCOMPARE(fixture->desktop.questions[0].text,
             QStringLiteral("A saved text named \"Roof\" is there already. Replace it?"));
    QCOMPARE(TheBook().savedTexts().first().body, yes ? "New text." : "Old text.");
}

void ReuseTest::savedTextsAreRenamedAndDeleted() {
    QVERIFY(TheBook().saveText({"Fence", "Cedar fence."}).copyFollowed());
    QVERIFY(TheBook().saveText({"Roof", "New shingles."}).copyFollowed());
    SavedTextsDialog dialog(nullptr);
    activate(&dialog);
    QCOMPARE(dialog.lstTexts->count(), 2);
    // Rename "Fence" onto a name that is taken: told, nothing changes; then to a free one.
    fixture->desktop.inputAnswers = {"Roof", "Cedar fence"};
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(fixture->desktop.messages.size(), 1);
    QVERIFY(fixture->desktop.messages[0].text.startsWith("A saved text named \"Roof\""));
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(dialog.lstTexts->item(0)->text(), QStringLiteral("Cedar fence"));
    // Delete asks; Yes deletes.
    fixture->desktop.answerYes = true;
    QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(dialog.lstTexts->count(), 1);
    QCOMPARE(fixture->desktop.questions.size(), 1);
    QCOMPARE(TheBook().savedTexts(), (QList<ProposalBook::SavedText>{{"Roof", "New shingles."}}));
}

void ReuseTest::theFileMenuOffersWhatTheStageAllows() {
    QVERIFY(openTermsStage());
    FrmCreateProposal& form = frmCreateProposal;
    QVERIFY(chooseFromFileMenu(Qt::Key_Escape));
    QVERIFY(form.mnuInsertText->isEnabled() && form.mnuSaveText->isEnabled());
    QVERIFY(!form.mnuPreview->isEnabled() && !form.mnuSendEmail->isEnabled());
    QVERIFY(completePaymentStage());
    QVERIFY(chooseFromFileMenu(Qt::Key_Escape));
    QVERIFY(!form.mnuInsertText->isEnabled() && !form.mnuSaveText->isEnabled());
    QVERIFY(form.mnuPreview->isEnabled() && form.mnuSendEmail->isEnabled());
}

// Send by E-mail on the payment stage: kept as proposal 1, its page handed to the mail
// program as "Proposal 1 - Pat Doe.pdf" with its title as the subject, and recorded.
void ReuseTest::sentByEmailFromThePaymentStage() {
    FakeMailer mailer;
    QVERIFY(completePaymentStage());
    QVERIFY(chooseFromFileMenu(Qt::Key_E));
    const QStringList arguments = mailer.arguments();
    QCOMPARE(arguments.size(), 4);
    QCOMPARE(arguments.mid(0, 3), (QStringList{"--subject", "Proposal 1 - Pat Doe", "--attach"}));
    QVERIFY2(arguments[3].endsWith("/Proposal 1 - Pat Doe.pdf"), qPrintable(arguments[3]));
    QCOMPARE(mailer.attachmentStart(), QByteArray("%PDF-"));
    QVERIFY(!frmCreateProposal.IsLoaded());
    QCOMPARE(frmStartup.window().statusBar()->currentMessage(),
             QStringLiteral("Kept as proposal 1 and handed to the mail program"));
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::Printed);
    QCOMPARE(TheBook().events(1), (QList<ProposalEvent>{{ProposalEvent::Kind::Email,
                                                         fixture->desktop.todayDate, QString()}}));
}

void ReuseTest::sentByEmailFromTheWindow() {
    Proposal kept = downAndFinal();
    QVERIFY(TheBook().save(kept).copyFollowed());
    FakeMailer mailer;
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(pressKey(Qt::Key_E, Qt::AltModifier));
    const QStringList arguments = mailer.arguments();
    QCOMPARE(arguments.value(1), QStringLiteral("Proposal 1 - Pat Doe"));
    QTRY_COMPARE(TheBook().events(1).size(), 1);
    // Not printed before, it went to the customer now: open.
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::Printed);
    QCOMPARE(cell(0, ProposalTableModel::Status), QStringLiteral("Open"));
}

// Without xdg-email the page is written all the same, and the message names the file, so
// that it can be attached by hand; nothing is recorded as sent.
void ReuseTest::withoutAMailProgramTheFileIsNamed() {
    Proposal kept = downAndFinal();
    QVERIFY(TheBook().save(kept).copyFollowed());
    NoMailer noMailer;
    ProposalsWindow* window = openProposalsWindow();
    QVERIFY(window);
    QVERIFY(pressKey(Qt::Key_E, Qt::AltModifier));
    QTRY_COMPARE(fixture->desktop.messages.size(), 1);
    const QString text = fixture->desktop.messages[0].text;
    QVERIFY2(text.contains("xdg-email was not found"), qPrintable(text));
    const QString file = text.section(u'\n', 1, 1);
    QVERIFY2(file.endsWith("Proposal 1 - Pat Doe.pdf"), qPrintable(text));
    QVERIFY(readTestFile(file).startsWith("%PDF-"));
    QVERIFY(TheBook().events(1).isEmpty());
    QCOMPARE(TheBook().load(1)->status, ProposalStatus::NotPrinted);
}

LARKSPAN_TEST_MAIN(ReuseTest)
// The folders that the e-mails of earlier days left for the mail program go at a start; one
// made today stays (its message may still be written), and nothing is taken through a link
// or that is not such a folder.
void ReuseTest::theFoldersOfOldMailsGo() {
    QTemporaryDir place;
    QTemporaryDir elsewhere;
    const auto made = [&](const QString& name, int daysAgo) {
        const QString folder = place.filePath(name);
        if (!QDir().mkpath(folder))
            return false;
        writeTestFile(folder + "/Proposal 7 - Pat Doe.pdf", "%PDF-");
        const qint64 when = QDateTime::currentSecsSinceEpoch() - daysAgo * 86400LL;
        const timespec times[2] = {{when, 0}, {when, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
    };
    QVERIFY(made("larkspan-mail-old123", 2));
    QVERIFY(made("larkspan-mail-new456", 0));
    QVERIFY(made("other-old", 2));
    writeTestFile(elsewhere.filePath("keep.txt"), "mine");
    QVERIFY(QFile::link(elsewhere.path(), place.filePath("larkspan-mail-link00")));

    QCOMPARE(RemoveOldMailFolders(place.path()), 1);
    QVERIFY(!QFileInfo::exists(place.filePath("larkspan-mail-old123")));
    QVERIFY(QFileInfo::exists(place.filePath("larkspan-mail-new456/Proposal 7 - Pat Doe.pdf")));
    QVERIFY(QFileInfo::exists(place.filePath("other-old")));
    QVERIFY(QFileInfo(place.filePath("larkspan-mail-link00")).isSymLink());
    QCOMPARE(readTestFile(elsewhere.filePath("keep.txt")), QByteArray("mine"));
}

#include "tst_reuse.moc"
