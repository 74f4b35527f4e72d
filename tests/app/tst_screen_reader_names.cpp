#include "Form.h"
#include "FormWindow.h"
#include "Label.h"
#include "MonthCalendar.h"
#include "ProposalSteps.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "app/frmSplash.h"
#include "app/frmStartup.h"
#include "profile/frmSetup.h"
#include "proposal/frmCreateProposal.h"
#include "proposal/frmShell.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace {

const QList<Form*> allForms{&frmSplash, &frmStartup, &frmSetup, &frmShell, &frmCreateProposal};

Form* formNamed(const QString& name) {
    for (Form* form : allForms)
        if (form->name() == name)
            return form;
    return nullptr;
}

// What a screen reader announces a control by: its name, or for a combo box, whose name
// under Linux is its current text, the first label that it is tied to.
QString spokenName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return QStringLiteral("(no accessible interface)");
    if (qobject_cast<QComboBox*>(widget)) {
        const auto labels = accessible->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.constFirst().first->text(QAccessible::Name);
    }
    return accessible->text(QAccessible::Name);
}

// The form's own controls that a user types into or picks from (not the parts that Qt
// builds inside a combo box or a calendar).
bool isInput(const QWidget* widget) {
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")))
        return false;
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QCalendarWidget*>(widget);
}

} // namespace

class ScreenReaderNamesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { fixture.reset(); }

    void eachControlIsNamedByItsOwnCaption_data();
    void eachControlIsNamedByItsOwnCaption();
    void noInputIsNamedAfterItsFrameOrLeftUnnamed();
    void aPickedDateIsHeardWithItsPayment();
    void theCalendarKeepsItsNameWhenTheFocusIsInIt();

private:
    std::unique_ptr<ProgramFixture> fixture;
};

void ScreenReaderNamesTest::eachControlIsNamedByItsOwnCaption_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    const QStringList profile{"Name",  "Address 1", "Address 2", "City",
                              "State", "Zip",       "Telephone", "Fax"};
    for (int i = 0; i < profile.size(); ++i)
        QTest::addRow("profile %s", qPrintable(profile[i]))
            << "frmSetup" << QStringLiteral("txtBusiness(%1)").arg(i) << profile[i];

    QTest::newRow("customer name") << "frmShell"
                                   << "txtName"
                                   << "Name";
    QTest::newRow("customer street") << "frmShell"
                                     << "txtStreet"
                                     << "Street";
    QTest::newRow("customer city") << "frmShell"
                                   << "txtCity"
                                   << "City";
    QTest::newRow("customer state") << "frmShell"
                                    << "txtST"
                                    << "State";
    QTest::newRow("customer zip") << "frmShell"
                                  << "txtZip"
                                  << "Zip code";
    QTest::newRow("customer telephone") << "frmShell"
                                        << "txtTel"
                                        << "Telephone Number";

    QTest::newRow("body") << "frmCreateProposal"
                          << "txtBody"
                          << "Proposal text";
    QTest::newRow("amount") << "frmCreateProposal"
                            << "txtAmount"
                            << "Proposed Amount";
    QTest::newRow("days") << "frmCreateProposal"
                          << "cboDays"
                          << "Enter Effective for";
    QTest::newRow("number of payments") << "frmCreateProposal"
                                        << "cboPayments"
                                        << "Number of Payments";
    QTest::newRow("calendar") << "frmCreateProposal"
                              << "Calendar1"
                              << "Payment date calendar";
    QTest::newRow("equal amounts") << "frmCreateProposal"
                                   << "ckAllEqual"
                                   << "Equal Payment Amounts";
    QTest::newRow("down payment plan") << "frmCreateProposal"
                                       << "optDown"
                                       << "Down Payment and Final Payment";
    for (int i = 0; i < 8; ++i) {
        QTest::addRow("payment %d amount", i + 1)
            << "frmCreateProposal" << QStringLiteral("txtPayment(%1)").arg(i)
            << QStringLiteral("Payment %1 amount").arg(i + 1);
        QTest::addRow("payment %d date", i + 1)
            << "frmCreateProposal" << QStringLiteral("lblPaymentDate(%1)").arg(i)
            << QStringLiteral("Payment %1 date").arg(i + 1);
    }
    QTest::newRow("date heading") << "frmCreateProposal"
                                  << "lblPaymentDate(8)"
                                  << "Date";
    QTest::newRow("proposal menu button") << "frmCreateProposal"
                                          << "cmdMenu"
                                          << "Menu";
}

void ScreenReaderNamesTest::eachControlIsNamedByItsOwnCaption() {
    QFETCH(QString, form);
    QFETCH(QString, control);
    QFETCH(QString, name);

    if (form == QStringLiteral("frmCreateProposal")) {
        // The payment stage as the user meets it: its date labels are emptied on the way in.
        QVERIFY(openPaymentStage(QStringLiteral("1000")));
    }
    QWidget* widget = formNamed(form)->window().findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(spokenName(widget), name);
}

void ScreenReaderNamesTest::noInputIsNamedAfterItsFrameOrLeftUnnamed() {
    for (Form* form : allForms) {
        QStringList frameTitles;
        for (const QGroupBox* frame : form->window().findChildren<QGroupBox*>())
            frameTitles << frame->title();
        for (QWidget* widget : form->window().findChildren<QWidget*>()) {
            if (!isInput(widget))
                continue;
            const QString name = spokenName(widget);
            const QString where = form->name() + QStringLiteral(".") + widget->objectName() +
                                  QStringLiteral(": ") + name;
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(where));
            QVERIFY2(!frameTitles.contains(name), qPrintable(where));
        }
    }
}

void ScreenReaderNamesTest::aPickedDateIsHeardWithItsPayment() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(clickCalendarDate(december(20)));
    QCOMPARE(spokenName(frmCreateProposal.lblPaymentDate[0]),
             QStringLiteral("Payment 1 date, ") + shown(december(20)));
    QCOMPARE(spokenName(frmCreateProposal.lblPaymentDate[1]), QStringLiteral("Payment 2 date"));

    // Clear empties the dates, and the names with them.
    QVERIFY(click(frmCreateProposal.cmdClearSchedule));
    QCOMPARE(spokenName(frmCreateProposal.lblPaymentDate[0]), QStringLiteral("Payment 1 date"));
}

void ScreenReaderNamesTest::theCalendarKeepsItsNameWhenTheFocusIsInIt() {
    QVERIFY(openPaymentStage(QStringLiteral("1000")));
    QVERIFY(click(frmCreateProposal.txtPayment[0]));
    // Back from the first amount box is the calendar, in the form's tab order.
    QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
    QVERIFY2(hasFocus(frmCreateProposal.Calendar1), qPrintable(focusName()));
    QCOMPARE(spokenName(QApplication::focusWidget()), QStringLiteral("Payment date calendar"));
}

LARKSPAN_TEST_MAIN(ScreenReaderNamesTest)
#include "tst_screen_reader_names.moc"
