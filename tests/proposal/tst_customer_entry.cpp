/*
 * Checks customer entry as a user meets it: a test opens the form through openCustomerEntry,
 * types, pastes or drops text into its boxes, and compares the box texts, the focus, the forms on
 * screen or the lines carried over to the proposal form. Table tests take their rows from the
 * _data method of the same name. The forms are global objects, while the fixture with its files
 * and its recording desktop is built anew for each row.
 */
#include "FormWindow.h"
#include "Label.h"
#include "MultiLineTextBox.h"
#include "ProposalSteps.h"
#include "TestSupport.h"
#include "app/frmSplash.h"
#include "app/frmStartup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <memory>

namespace {

// findChild gives null for an unknown name and the callers use the result as it is, so a name in a
// table must match the object name exactly.
QWidget* customerBox(const QString& name) {
    return frmShell.window().findChild<QWidget*>(name);
}

QString boxText(const QWidget* box) {
    // The name is the multi-line box and the others are line edits. A box of a third kind would
    // need its own branch here, because the second cast is not checked.
    if (auto* multiLine = qobject_cast<const MultiLineTextBox*>(box))
        return multiLine->Text();
    return qobject_cast<const QLineEdit*>(box)->text();
}

// The order matters: continueCarriesTheCustomerBlock types entry i of its `typed` list into box i.
const QStringList customerBoxes{"txtName", "txtStreet", "txtCity", "txtST", "txtZip", "txtTel"};

} // namespace

class CustomerEntryTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    // Reset here and not left to the next init, where the new fixture would be built before the
    // old one was destroyed.
    void cleanup() { fixture.reset(); }

    void opensClearedWithTheFocusInTheName();
    void boxesStopAtTheirMaximumLength_data();
    void boxesStopAtTheirMaximumLength();
    void inputMethodTextKeepsTheLimits_data();
    void inputMethodTextKeepsTheLimits();
    void pasteIntoALineBecomesOneLine();
    void altWithoutAccessKeyTypesNothing();
    void nameShowsItsStartAfterATwoLineName();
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
    QVERIFY(openCustomerEntry());
    for (const QString& name : customerBoxes)
        QCOMPARE(boxText(customerBox(name)), QString());
    QVERIFY(hasFocus(frmShell.txtName));

    // A customer typed and abandoned with Menu is not offered at the next Goto.
    for (const QString& name : customerBoxes) {
        // Every box gets a letter, so one that is missed when the form is cleared shows up below.
        QVERIFY(click(customerBox(name)));
        QVERIFY(typeKeys(QStringLiteral("x")));
    }
    QVERIFY(pressKey(Qt::Key_Escape));
    QVERIFY(frmSplash.IsVisible());
    // Both files are put in place while the splash is up, before its Continue is expected to open
    // the main menu.
    fixture->writeFile(QStringLiteral("\\ProposalOptions.txt"), "options\r\n");
    fixture->writeFile(QStringLiteral("\\BusinessInfo.txt"),
                       "\"B\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    activate(&frmSplash.window());
    QVERIFY(click(frmSplash.cmdContinue));
    QVERIFY(frmStartup.IsVisible());
    activate(&frmStartup.window());
    QVERIFY(click(frmStartup.cmdGosub));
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
    // A line break is kept as "\r\n" and counts two: 3 letters and 2 for the break leave 25 of the
    // 30 places, so the last 2 of the 27 letters are refused.
    QTest::newRow("name line break counts two")
        << "txtName"
        << "Ann\n" + QString(27, u'B') << "Ann\r\n" + QString(25, u'B');
    // With 29 letters in, one place is left. The break needs two and is refused whole, and the D
    // then takes the last place.
    QTest::newRow("name line break does not half fit")
        << "txtName" << QString(29, u'C') + "\nD" << QString(29, u'C') + "D";
    QTest::newRow("street 35") << "txtStreet" << QString(40, u's') << QString(35, u's');
    // 120 characters show that none of the other boxes' limits applies here; the paste test finds
    // where the city does stop.
    QTest::newRow("city has no limit of its own")
        << "txtCity" << QString(120, u'c') << QString(120, u'c');
    QTest::newRow("state 2") << "txtST"
                             << "ILX"
                             << "IL";
    QTest::newRow("zip 10") << "txtZip"
                            << "62701-12345"
                            << "62701-1234";
    QTest::newRow("telephone with its area code") << "txtTel"
                                                  << "(217) 555-0199"
                                                  << "(217) 555-0199";
    // 23 characters typed and 20 kept, the space after "ext" being the 20th.
    QTest::newRow("telephone 20") << "txtTel"
                                  << "+1 217 555 0199 ext 123"
                                  << "+1 217 555 0199 ext ";
}

void CustomerEntryTest::inputMethodTextKeepsTheLimits_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("text");
    // 28 letters and 3 accented ones make 31, so one accented letter is dropped. Each of them
    // counts as one character.
    QTest::newRow("name stops at 30")
        << "txtName" << QString(28, u'a') + QString("\u00E9\u00E9\u00E9")
        << QString(28, u'a') + "\u00E9\u00E9";
    QTest::newRow("state stops at 2")
        << "txtST" << QString("\u00E9\u00E9\u00E9") << QString("\u00E9\u00E9");
}

void CustomerEntryTest::inputMethodTextKeepsTheLimits() {
    QFETCH(QString, box);
    QFETCH(QString, committed);
    QFETCH(QString, text);
    QVERIFY(openCustomerEntry());
    QWidget* control = customerBox(box);
    QVERIFY(click(control));
    // An input method delivers its text in one event and not key by key, so a limit kept only in
    // the key handling would let this text through.
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(control, &commit);
    QCOMPARE(boxText(control), text);
}

void CustomerEntryTest::pasteIntoALineBecomesOneLine() {
    QVERIFY(openCustomerEntry());
    QWidget* street = customerBox("txtStreet");
    QVERIFY(click(street));
    // "\r\n" becomes one space, not two, and the tab becomes one as well.
    QApplication::clipboard()->setText(QStringLiteral("12 Elm\r\nStreet\tRear"));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(boxText(street), QStringLiteral("12 Elm Street Rear"));
    // A long paste is cut at the limit, in one insertion.
    QWidget* city = customerBox("txtCity");
    QVERIFY(click(city));
    QApplication::clipboard()->setText(QString(200000, u'c'));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    // 32767 is QLineEdit's own default maximum, which applies because the city sets none.
    QCOMPARE(boxText(city).size(), qsizetype(32767));
    // Text dragged in from another program is one line as well.
    QWidget* zip = customerBox("txtZip");
    QMimeData dragged;
    dragged.setText(QStringLiteral("62701\r\n4321"));
    // Both events hold a pointer to `dragged`, which has to outlive them. The enter comes before
    // the drop, as in a real drag, where a refused enter means that no drop follows.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zip, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zip, &drop);
    QVERIFY(drop.isAccepted());
    // With the break turned into one space the text is 10 characters, exactly the zip's limit.
    QCOMPARE(boxText(zip), QStringLiteral("62701 4321"));
    // Control characters pasted from a terminal stay out, in a line and in the name's lines.
    QWidget* name = customerBox("txtName");
    for (QWidget* box : {street, name}) {
        QVERIFY(click(box));
        // The old text is selected first so that the paste replaces it; the street still holds the
        // address pasted above.
        QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
        // Escape, bell and U+0085 are dropped one by one. The printable "[31m" after the escape
        // stays, since no terminal sequence is recognised as a whole.
        QApplication::clipboard()->setText(QStringLiteral("Pat\x1b[31m Doe\x07\u0085"));
        QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
        QCOMPARE(boxText(box), QStringLiteral("Pat[31m Doe"));
    }
}

void CustomerEntryTest::altWithoutAccessKeyTypesNothing() {
    QVERIFY(openCustomerEntry());
    QVERIFY(typeKeys(QStringLiteral("Ann")));
    // Tried in the multi-line name and then in a line edit, because the two are different widget
    // classes with their own key handling.
    QVERIFY(pressKey(Qt::Key_X, Qt::AltModifier));
    QCOMPARE(boxText(customerBox("txtName")), QStringLiteral("Ann"));
    QVERIFY(pressTab());
    QVERIFY(pressKey(Qt::Key_X, Qt::AltModifier));
    QCOMPARE(boxText(customerBox("txtStreet")), QString());
}

void CustomerEntryTest::nameShowsItsStartAfterATwoLineName() {
    QVERIFY(openCustomerEntry());
    MultiLineTextBox* name = frmShell.txtName;
    QVERIFY(typeKeys(QStringLiteral("Ann\nBrown")));
    // Makes sure that the second line did scroll the box; otherwise the check at the end would
    // pass without proving anything.
    QVERIFY(name->verticalScrollBar()->value() > 0);
    // Menu hides the form without unloading it, so the same box comes back and could bring its old
    // scroll position along.
    QVERIFY(click(frmShell.cmdExit));
    QVERIFY(openCustomerEntry());
    QCOMPARE(name->Text(), QString());
    QVERIFY(typeKeys(QStringLiteral("Cy")));
    QCOMPARE(name->verticalScrollBar()->value(), 0);
}

void CustomerEntryTest::boxesStopAtTheirMaximumLength() {
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QVERIFY(openCustomerEntry());
    QWidget* control = customerBox(box);
    QVERIFY(click(control));
    QVERIFY(typeKeys(keys));
    QCOMPARE(boxText(control), text);
}

void CustomerEntryTest::continueCarriesTheCustomerBlock_data() {
    QTest::addColumn<QStringList>("typed"); // name, street, city, state, zip, telephone
    QTest::addColumn<QStringList>("block");
    // The third line is city, comma, space, state, space, zip. With all three empty, the comma and
    // both spaces remain.
    QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""}
                               << QStringList{"", "", ",  ", ""};
    QTest::newRow("whole record") << QStringList{"Ann Lee", "12 Elm St", "Springfield",
                                                 "IL",      "62701",     "217-555-0100"}
                                  << QStringList{"Ann Lee", "12 Elm St", "Springfield, IL 62701",
                                                 "217-555-0100"};
    // Nothing is trimmed: the street keeps its outer spaces, and the empty zip leaves the space
    // after "il" at the end of the line.
    QTest::newRow("untrimmed, two-line name")
        << QStringList{"Ann\nc/o Bob", " 3 Oak ", "lower city", "il", "", ""}
        << QStringList{"Ann\r\nc/o Bob", " 3 Oak ", "lower city, il ", ""};
    // Name and street are 30 and 33 characters, within their limits of 30 and 35, so any
    // shortening comes from the label and not from the box.
    QTest::newRow("longer than the box")
        << QStringList{"Wolfgang Mueller-Luedenscheidt",
                       "1234 North Westmoreland Boulevard",
                       "Rancho Santa Margarita",
                       "CA",
                       "92688",
                       ""}
        << QStringList{"Wolfgang Mueller-Luedenscheidt", "1234 North Westmoreland Boulevard",
                       "Rancho Santa Margarita, CA 92688", ""};
}

void CustomerEntryTest::continueCarriesTheCustomerBlock() {
    QFETCH(QStringList, typed);
    QFETCH(QStringList, block);
    QVERIFY(openCustomerEntry());
    for (int i = 0; i < customerBoxes.size(); ++i) {
        QVERIFY(click(customerBox(customerBoxes[i])));
        QVERIFY(typeKeys(typed[i]));
    }
    QVERIFY(continueToProposal());
    QVERIFY(!frmShell.IsVisible());
    QVERIFY(frmCreateProposal.fraStart->isVisible());
    for (int line = 0; line < 4; ++line) {
        // Caption() is the whole text and text() is what the label displays; the two differ when
        // the text is cut to fit.
        Label* label = frmCreateProposal.lblCustomerInfo[line];
        QCOMPARE(label->Caption(), block[line]);
        // What the box shows fits its label, cut short with an ellipsis where it must be.
        const QString shown = label->text();
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
                 qPrintable(shown));
        if (shown != label->Caption()) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            // Without its last character, the ellipsis, the displayed text must be the beginning
            // of the caption.
            QVERIFY(label->Caption().startsWith(shown.chopped(1)));
        }
    }
}

void CustomerEntryTest::menuKeysHideTheFormAndShowTheSplash_data() {
    QTest::addColumn<QString>("box");
    // Key and modifiers are stored as ints, which a test table takes as they are, and cast back to
    // their enum types in the test.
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
    QVERIFY(openCustomerEntry());
    QVERIFY(click(customerBox(box)));
    QVERIFY(typeKeys(QStringLiteral("x")));
    QVERIFY(pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers)));
    QTRY_VERIFY(!frmShell.IsVisible()); // an access key presses the button visibly, then clicks
    QVERIFY(frmSplash.IsVisible());
    QVERIFY(!frmStartup.IsVisible());
    QVERIFY(!frmCreateProposal.IsVisible());
    QCOMPARE(boxText(customerBox(box)), QStringLiteral("x")); // hidden, not unloaded
}

void CustomerEntryTest::tabFollowsTheBoxesThenTheButtons() {
    QVERIFY(openCustomerEntry());
    QStringList visited;
    // Eight steps go once round the form: the focus starts in the name and the eighth Tab has to
    // bring it back there.
    for (int step = 0; step < 8; ++step) {
        QVERIFY(pressTab());
        visited << focusName();
    }
    QCOMPARE(visited, (QStringList{"txtStreet", "txtCity", "txtST", "txtZip", "txtTel",
                                   "cmdSchedule", "cmdExit", "txtName"}));
}

void CustomerEntryTest::closingTheWindowEndsTheProgram() {
    QVERIFY(openCustomerEntry());
    // Closing differs from Menu: the form is unloaded and the program ends, exactly once.
    frmShell.window().close();
    QCOMPARE(fixture->desktop.programEnds, 1);
    QVERIFY(!frmShell.IsLoaded());
}

LARKSPAN_TEST_MAIN(CustomerEntryTest)
#include "tst_customer_entry.moc"
