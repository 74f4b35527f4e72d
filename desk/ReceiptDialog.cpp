/*
 * Collects one receipt and hands it back only after its checks pass. The constructor fills the
 * payment list, storing in each row the slot that indexes both the plan's payments and m_left.
 * Choosing another payment refills the amount through fillAmount. Recording parses the amount,
 * puts the receipt to ProposalRules, then asks about an excess; a refusal at any of these steps
 * keeps the dialog open with the amount selected for retyping.
 */
#include "ReceiptDialog.h"

#include "DateText.h"
#include "Desktop.h"
#include "ProposalRules.h"
#include "RuntimeError.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReceiptDialog::ReceiptDialog(const Proposal& proposal, const QList<Currency>& left,
                             const QList<Receipt>& earlier, const QDate& today, QWidget* parent)
    : QDialog(parent), m_proposal(proposal), m_left(left), m_earlier(earlier), m_today(today) {
    setWindowTitle(QStringLiteral("Payment Received - Proposal %1").arg(proposal.number));

    cboPayment = new QComboBox(this);
    cboPayment->setObjectName(QStringLiteral("cboPayment"));
    // -1 stands for "no payment with money left found yet". With 0, 250 and 250 left, slot 1 is
    // preselected; when nothing is left anywhere, the max below turns -1 into row 0.
    int first = -1;
    for (int slot = 0; slot < proposal.payments.size(); ++slot) {
        const Payment& payment = proposal.payments[slot];
        // The two texts go in through one arg call, so a percent sign inside the first cannot be
        // taken for the place of the second.
        cboPayment->addItem(
            QStringLiteral("%1: due %2, %3 left")
                .arg(slot + 1)
                .arg(proposal.dateText(payment.date), proposal.moneyText(left.value(slot))),
            slot);
        if (first < 0 && left.value(slot) > Currency())
            first = slot;
    }
    cboPayment->setCurrentIndex(std::max(first, 0));
    auto* paymentCaption = new QLabel(QStringLiteral("&Payment:"), this);
    paymentCaption->setBuddy(cboPayment);

    dtpReceived = new QDateEdit(today, this);
    dtpReceived->setObjectName(QStringLiteral("dtpReceived"));
    dtpReceived->setCalendarPopup(true);
    dtpReceived->setDisplayFormat(shortDateFormat());
    // Money comes in after the proposal was made and by today: a date typed past either end
    // stops at it.
    if (proposal.date.isValid() && proposal.date <= today)
        dtpReceived->setDateRange(proposal.date, today);
    auto* dateCaption = new QLabel(QStringLiteral("&Received on:"), this);
    dateCaption->setBuddy(dtpReceived);

    txtAmount = new QLineEdit(this);
    txtAmount->setObjectName(QStringLiteral("txtAmount"));
    txtAmount->setMaxLength(30);
    auto* amountCaption = new QLabel(QStringLiteral("&Amount:"), this);
    amountCaption->setBuddy(txtAmount);
    // The row was chosen before the signal is connected, so the first amount has to be filled in
    // by hand.
    fillAmount();
    connect(cboPayment, &QComboBox::currentIndexChanged, this, [this] { fillAmount(); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* record =
        buttons->addButton(QStringLiteral("Re&cord"), QDialogButtonBox::AcceptRole);
    record->setObjectName(QStringLiteral("cmdRecord"));
    record->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &ReceiptDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(paymentCaption, cboPayment);
    form->addRow(dateCaption, dtpReceived);
    form->addRow(amountCaption, txtAmount);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    txtAmount->setFocus();
    txtAmount->selectAll();
}

// Replaces whatever was typed, as an amount meant for one payment seldom suits another. A slot
// that m_left does not reach gives a default Currency.
void ReceiptDialog::fillAmount() {
    const int slot = cboPayment->currentData().toInt();
    txtAmount->setText(m_left.value(slot).format());
    txtAmount->selectAll();
}

void ReceiptDialog::accept() {
    const int slot = cboPayment->currentData().toInt();
    Currency amount;
    try {
        // Rounding comes before the test below, so 0.004 becomes zero and is refused rather than
        // kept as an empty receipt.
        amount = Currency::parse(txtAmount->text()).roundedToCents();
    } catch (const RuntimeError&) {
        // Text that does not parse becomes zero, so one test and one message serve both cases.
        amount = Currency();
    }
    if (amount <= Currency()) {
        MsgBox(QStringLiteral("\"%1\" is not an amount received. Type the amount, such as %2.")
                   .arg(txtAmount->text(), Currency::fromCents(50000).format()),
               QStringLiteral("Amount Error"));
        txtAmount->setFocus();
        txtAmount->selectAll();
        return;
    }
    const Receipt receipt{slot, dtpReceived->date(), amount};
    // An empty answer means the rules accept the receipt; otherwise it is a phrase that completes
    // the sentence shown.
    const QString problem =
        ProposalRules::problemWithReceipt(m_proposal, m_earlier, receipt, m_today);
    if (!problem.isEmpty()) {
        MsgBox(QStringLiteral("This payment cannot be recorded: %1.").arg(problem),
               QStringLiteral("Payment Received"));
        txtAmount->setFocus();
        txtAmount->selectAll();
        return;
    }
    const Currency left = m_left.value(slot);
    // The question comes up only above what is left: with 250 left, 250 passes silently and 300
    // asks. Answering no returns to the amount.
    if (amount > left &&
        !AskYesNo(QStringLiteral("%1 is more than the %2 still due on payment %3.\n\nRecord it "
                                 "all the same?")
                      .arg(amount.format(), left.format())
                      .arg(slot + 1),
                  QStringLiteral("Payment Received"))) {
        txtAmount->setFocus();
        txtAmount->selectAll();
        return;
    }
    // Set only here, so receipt() stays empty after Cancel.
    m_receipt = receipt;
    QDialog::accept();
}
