#include "FormWindow.h"
#include "Label.h"
#include "MultiLineTextBox.h"
#include "ProposalSteps.h"
#include "TestSupport.h"
#include "app/frmSplash.h"
#include "app/frmStartup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

QWidget* customerBox(const QString& name) {
    return frmShell.window().findChild<QWidget*>(name);
}

QString boxText(const QWidget* box) {
    if (auto* multiLine = qobject_cast<const MultiLineTextBox*>(box))
        return multiLine->Text();
    return qobject_cast<const QLineEdit*>(box)->text();
}

const QStringList customerBoxes{"txtName", "txtStreet", "txtCity", "txtST", "txtZip", "txtTel"};

} // namespace

class CustomerEntryTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void opensClearedWithTheFocusInTheName();
    void boxesStopAtTheirMaximumLength_data();
    void boxesStopAtTheirMaximumLength();
    void continueCarriesTheCustomerBlock_data();
    void continueCarriesTheCustomerBlock();
    void menuKeysHideTheFormAndShowTheSplash_data();
    void menuKeysHideTheFormAndShowTheSplash();
    void tabFollowsTheBoxesThenTheButtons();
    void closingTheWindowEndsTheProgram();

private:
    std::unique_ptr<ProgramFixture> fixture;
};

void CustomerEntryTest::opensClearedWithTheFocusInTheName() {
    openCustomerEntry();
    for (const QString& name : customerBoxes)
        QCOMPARE(boxText(customerBox(name)), QString());
    QVERIFY(hasFocus(frmShell.txtName));

    // A customer typed and abandoned with Menu is not offered at the next Goto.
    for (const QString& name : customerBoxes) {
        click(customerBox(name));
        typeKeys(QStringLiteral("x"));
    }
    pressKey(Qt::Key_Escape);
    QVERIFY(frmSplash.IsVisible());
    fixture->writeFile(QStringLiteral("\\ProposalOptions.txt"), "options\r\n");
    fixture->writeFile(QStringLiteral("\\BusinessInfo.txt"),
                       "\"B\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    activate(&frmSplash.window());
    click(frmSplash.cmdContinue);
    QVERIFY(frmStartup.IsVisible());
    activate(&frmStartup.window());
    click(frmStartup.cmdGosub);
    QVERIFY(frmShell.IsVisible());
    activate(&frmShell.window());
    for (const QString& name : customerBoxes)
        QCOMPARE(boxText(customerBox(name)), QString());
    QVERIFY2(hasFocus(frmShell.txtName), qPrintable(focusName()));
}

void CustomerEntryTest::boxesStopAtTheirMaximumLength_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys"); // "\n" is Enter
    QTest::addColumn<QString>("text");
    const QString a31(31, u'A');
    QTest::newRow("name refuses the 31st") << "txtName" << a31 << QString(30, u'A');
    QTest::newRow("name line break counts two")
        << "txtName"
        << "Ann\n" + QString(27, u'B') << "Ann\r\n" + QString(25, u'B');
    QTest::newRow("name line break does not half fit")
        << "txtName" << QString(29, u'C') + "\nD" << QString(29, u'C') + "D";
    QTest::newRow("street 35") << "txtStreet" << QString(40, u's') << QString(35, u's');
    QTest::newRow("city has no limit of its own")
        << "txtCity" << QString(120, u'c') << QString(120, u'c');
    QTest::newRow("state 2") << "txtST"
                             << "ILX"
                             << "IL";
    QTest::newRow("zip 10") << "txtZip"
                            << "62701-12345"
                            << "62701-1234";
    QTest::newRow("telephone 12") << "txtTel"
                                  << "217-555-01234"
                                  << "217-555-0123";
}

void CustomerEntryTest::boxesStopAtTheirMaximumLength() {
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    openCustomerEntry();
    QWidget* control = customerBox(box);
    click(control);
    typeKeys(keys);
    QCOMPARE(boxText(control), text);
}

void CustomerEntryTest::continueCarriesTheCustomerBlock_data() {
    QTest::addColumn<QStringList>("typed"); // name, street, city, state, zip, telephone
    QTest::addColumn<QStringList>("block");
    QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""}
                               << QStringList{"", "", ",  ", ""};
    QTest::newRow("whole record") << QStringList{"Ann Lee", "12 Elm St", "Springfield",
                                                 "IL",      "62701",     "217-555-0100"}
                                  << QStringList{"Ann Lee", "12 Elm St", "Springfield, IL 62701",
                                                 "217-555-0100"};
    QTest::newRow("untrimmed, two-line name")
        << QStringList{"Ann\nc/o Bob", " 3 Oak ", "lower city", "il", "", ""}
        << QStringList{"Ann\r\nc/o Bob", " 3 Oak ", "lower city, il ", ""};
}

void CustomerEntryTest::continueCarriesTheCustomerBlock() {
    QFETCH(QStringList, typed);
    QFETCH(QStringList, block);
    openCustomerEntry();
    for (int i = 0; i < customerBoxes.size(); ++i) {
        click(customerBox(customerBoxes[i]));
        typeKeys(typed[i]);
    }
    continueToProposal();
    QVERIFY(!frmShell.IsVisible());
    QVERIFY(frmCreateProposal.fraStart->isVisible());
    for (int line = 0; line < 4; ++line)
        QCOMPARE(frmCreateProposal.lblCustomerInfo[line]->Caption(), block[line]);
}

void CustomerEntryTest::menuKeysHideTheFormAndShowTheSplash_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc in the name") << "txtName" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Esc in the city") << "txtCity" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Alt+M in the street") << "txtStreet" << int(Qt::Key_M) << int(Qt::AltModifier);
}

void CustomerEntryTest::menuKeysHideTheFormAndShowTheSplash() {
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    openCustomerEntry();
    click(customerBox(box));
    typeKeys(QStringLiteral("x"));
    pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!frmShell.IsVisible()); // an access key presses the button visibly, then clicks
    QVERIFY(frmSplash.IsVisible());
    QVERIFY(!frmStartup.IsVisible());
    QVERIFY(!frmCreateProposal.IsVisible());
    QCOMPARE(boxText(customerBox(box)), QStringLiteral("x")); // hidden, not unloaded
}

void CustomerEntryTest::tabFollowsTheBoxesThenTheButtons() {
    openCustomerEntry();
    QStringList visited;
    for (int step = 0; step < 8; ++step) {
        pressTab();
        visited << focusName();
    }
    QCOMPARE(visited, (QStringList{"txtStreet", "txtCity", "txtST", "txtZip", "txtTel",
                                   "cmdSchedule", "cmdExit", "txtName"}));
}

void CustomerEntryTest::closingTheWindowEndsTheProgram() {
    openCustomerEntry();
    frmShell.window().close();
    QCOMPARE(fixture->desktop.programEnds, 1);
    QVERIFY(!frmShell.IsLoaded());
}

LARKSPAN_TEST_MAIN(CustomerEntryTest)
#include "tst_customer_entry.moc"
