#include "MultiLineTextBox.h"
#include "ProposalSteps.h"
#include "RecordingPrinterDevice.h"
#include "TestSupport.h"
#include "proposal/frmCreateProposal.h"

#include <QGroupBox>
#include <QPushButton>
#include <memory>

// A body too long for its room on the page is told of when the terms stage is left,
// measured on the page as it prints: the recording device's 8-point line is 192 twips, so
// 23 lines fit above the price and the terms. The initial body's two lines, the typed lines,
// the blank line and the two lines of the appended clause make typed + 5.
class LongBodyTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void continueMeasuresTheBody_data();
    void continueMeasuresTheBody();

private:
    std::unique_ptr<ProgramFixture> fixture;
    std::unique_ptr<RecordingPrinterDevice> device;
};

void LongBodyTest::init() {
    fixture = std::make_unique<ProgramFixture>();
    device = std::make_unique<RecordingPrinterDevice>();
}

void LongBodyTest::cleanup() {
    device.reset();
    fixture.reset();
}

void LongBodyTest::continueMeasuresTheBody_data() {
    QTest::addColumn<int>("typedLines");
    QTest::addColumn<bool>("goBack");
    QTest::addColumn<QString>("question");

    QTest::newRow("18 lines fit") << 18 << true << QString();
    QTest::newRow("19 lines, back to shorten it")
        << 19 << true
        << "The proposal text is 1 line too long for the page: its last lines would print over the "
           "price and "
           "the terms.\n\nGo back and shorten it?\n(No goes on with the text as it is.)";
    QTest::newRow("25 lines, on as it is")
        << 25 << false
        << "The proposal text is 7 lines too long for the page: its last lines would print over "
           "the price and "
           "the terms.\n\nGo back and shorten it?\n(No goes on with the text as it is.)";
    // Past where the printer can place anything: there is no page to go on to.
    QTest::newRow("200 lines cannot be printed")
        << 200 << false
        << "The proposal text is 182 lines too long for the page. It cannot be printed.\n\n"
           "Shorten it to go on.";
    QTest::newRow("40 lines reach the acceptance block")
        << 40 << false
        << "The proposal text is 22 lines too long for the page: its last lines would print over "
           "the acceptance "
           "block.\n\nGo back and shorten it?\n(No goes on with the text as it is.)";
}

void LongBodyTest::continueMeasuresTheBody() {
    QFETCH(int, typedLines);
    QFETCH(bool, goBack);
    QFETCH(QString, question);
    fixture->desktop.answerYes = goBack;
    QVERIFY(openTermsStage());
    QVERIFY(hasFocus(frmCreateProposal.txtBody));
    QVERIFY(pressKey(Qt::Key_End, Qt::ControlModifier));
    for (int line = 1; line <= typedLines; ++line)
        QVERIFY(typeKeys(QStringLiteral("Line %1%2").arg(line).arg(line < typedLines ? "\n" : "")));
    QVERIFY(enterAmount("1500"));

    QVERIFY(click(frmCreateProposal.cmdContinue));

    // Told with a message where the only way is back, asked where the user may go on.
    const bool told = question.contains(QStringLiteral("cannot be printed"));
    const bool asked = !question.isEmpty() && !told;
    QCOMPARE(fixture->desktop.questions.size(), asked ? 1 : 0);
    QCOMPARE(fixture->desktop.messages.size(), told ? 1 : 0);
    const auto& said = told ? fixture->desktop.messages : fixture->desktop.questions;
    if (asked || told) {
        QCOMPARE(said[0].text, question);
        QCOMPARE(said[0].title, QStringLiteral("Proposal Too Long"));
    }
    const bool stays = (asked && goBack) || told;
    QCOMPARE(frmCreateProposal.fraStart->isVisible(), stays);
    QCOMPARE(frmCreateProposal.fraPayments->isVisible(), !stays);
    QCOMPARE(fixture->exists(QStringLiteral("\\ProposalTemp.txt")), !stays);
    if (stays) {
        QVERIFY(hasFocus(frmCreateProposal.txtBody));
        // Shortened, the text goes on without a word.
        QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(typeKeys(QStringLiteral("Short.")));
        QVERIFY(click(frmCreateProposal.cmdContinue));
        QCOMPARE(fixture->desktop.questions.size() + fixture->desktop.messages.size(), 1);
        QVERIFY(frmCreateProposal.fraPayments->isVisible());
    }
    QCOMPARE(device->releasedPages.size(), 0);
}

LARKSPAN_TEST_MAIN(LongBodyTest)
#include "tst_long_body.moc"
