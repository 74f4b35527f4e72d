/*
 * Shows how far the money received covers each payment of one proposal's plan, and changes the
 * book when a receipt is recorded or taken back. reload() reads the receipts, adds them up by slot
 * and refills both tables and the line below them; it runs once at construction and again after
 * each change to the book. Between two runs the button handlers work from the amounts left and the
 * receipts that the last one stored. The plan comes from the dialog's own copy of the proposal and
 * is not read again.
 */
#include "PaymentsDialog.h"

#include "BookInUse.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "ProposalBook.h"
#include "ReceiptDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString BookTitle = QStringLiteral("Proposal Book");

QTableWidget* table(const QStringList& headers, const QString& name, QWidget* parent) {
    auto* made = new QTableWidget(0, int(headers.size()), parent);
    made->setObjectName(name);
    made->setHorizontalHeaderLabels(headers);
    made->setEditTriggers(QAbstractItemView::NoEditTriggers);
    made->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to the next control instead of from cell to cell.
    made->setTabKeyNavigation(false);
    made->verticalHeader()->hide();
    made->verticalHeader()->setDefaultSectionSize(made->fontMetrics().height() + 6);
    made->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return made;
}

// The row must exist already, so reload() sets the row count before it calls this. The table owns
// the items and deletes the one that a new item replaces.
void setRow(QTableWidget* table, int row, const QStringList& texts) {
    for (int column = 0; column < texts.size(); ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        // In both tables the first two columns hold a payment number and a date, and the amounts
        // start at the third.
        if (column > 1)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
}

} // namespace

PaymentsDialog::PaymentsDialog(const Proposal& proposal, QWidget* parent)
    : QDialog(parent), m_proposal(proposal) {
    setWindowTitle(QStringLiteral("Payments - ") + proposal.title());
    tblPlan = table({QStringLiteral("Payment"), QStringLiteral("Due"), QStringLiteral("Amount"),
                     QStringLiteral("Received"), QStringLiteral("Left")},
                    QStringLiteral("tblPlan"), this);
    tblPlan->setAccessibleName(QStringLiteral("Payments of the plan"));
    tblReceived =
        table({QStringLiteral("Received on"), QStringLiteral("Payment"), QStringLiteral("Amount")},
              QStringLiteral("tblReceived"), this);
    tblReceived->setAccessibleName(QStringLiteral("Money received"));
    auto* planCaption = new QLabel(QStringLiteral("The p&lan:"), this);
    planCaption->setBuddy(tblPlan);
    auto* receivedCaption = new QLabel(QStringLiteral("Money recei&ved:"), this);
    receivedCaption->setBuddy(tblReceived);
    lblLeft = new QLabel(this);
    lblLeft->setObjectName(QStringLiteral("lblLeft"));

    auto* buttons = new QDialogButtonBox(this);
    cmdRecord = buttons->addButton(QStringLiteral("&Record Payment Received..."),
                                   QDialogButtonBox::ActionRole);
    cmdRecord->setObjectName(QStringLiteral("cmdRecord"));
    cmdRecord->setDefault(true);
    cmdRemove =
        buttons->addButton(QStringLiteral("&Take Back Received..."), QDialogButtonBox::ActionRole);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdRemove->setToolTip(QStringLiteral("Takes back the money received chosen in the list, "
                                         "recorded by mistake"));
    connect(cmdRemove, &QPushButton::clicked, this,
            [this] { Dispatch::run([this] { cmdRemove_Click(); }); });
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(QStringLiteral("&Close"));
    connect(cmdRecord, &QPushButton::clicked, this,
            [this] { Dispatch::run([this] { cmdRecord_Click(); }); });
    // The Close button has the reject role, so its click arrives here as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(planCaption);
    layout->addWidget(tblPlan, 2);
    layout->addWidget(receivedCaption);
    layout->addWidget(tblReceived, 1);
    layout->addWidget(lblLeft);
    layout->addWidget(buttons);
    connect(tblReceived, &QTableWidget::itemSelectionChanged, this, [this] {
        cmdRemove->setEnabled(!tblReceived->selectionModel()->selectedRows().isEmpty());
    });
    resize(560, 420);
    // Needs both tables, lblLeft and cmdRemove, so it comes after they are all made.
    reload();
    cmdRecord->setFocus();
}

// Leaves m_left with one amount for each payment of the plan, by slot, and m_receipts in the order
// of the rows of tblReceived; cmdRecord_Click() and cmdRemove_Click() rely on both.
void PaymentsDialog::reload() {
    m_receipts = TheBook().receipts(m_proposal.number);
    const QList<Receipt>& receipts = m_receipts;
    const QList<Payment>& plan = m_proposal.payments;
    QList<Currency> received(plan.size());
    // A receipt whose slot lies outside the plan counts towards no payment, and the check keeps it
    // from indexing past the list; it still gets its row in the table of money received.
    for (const Receipt& receipt : receipts)
        if (receipt.slot >= 0 && receipt.slot < received.size())
            received[receipt.slot] += receipt.amount;
    m_left.clear();
    Currency totalLeft;
    tblPlan->setRowCount(int(plan.size()));
    for (int slot = 0; slot < plan.size(); ++slot) {
        // A payment without an amount counts as zero, so nothing is left on it.
        const Currency amount = plan[slot].amount.value_or(Currency());
        // Never below zero: with 500 due and 200 received, 300 is left; with 500 due and 600
        // received, 0 is left. The 100 too much therefore does not lower what the total says is
        // left on other payments.
        const Currency left = amount > received[slot] ? amount - received[slot] : Currency();
        m_left << left;
        totalLeft += left;
        // Slots count from 0 and are shown from 1.
        setRow(tblPlan, slot,
               {QString::number(slot + 1), m_proposal.dateText(plan[slot].date),
                m_proposal.moneyText(amount), m_proposal.moneyText(received[slot]),
                m_proposal.moneyText(left)});
    }
    tblReceived->setRowCount(int(receipts.size()));
    for (int row = 0; row < receipts.size(); ++row)
        setRow(tblReceived, row,
               {m_proposal.dateText(receipts[row].date), QString::number(receipts[row].slot + 1),
                m_proposal.moneyText(receipts[row].amount)});
    // Refilling can take the selected row away, so the button's state is worked out again from the
    // selection that remains.
    cmdRemove->setEnabled(!tblReceived->selectionModel()->selectedRows().isEmpty());
    lblLeft->setText(
        totalLeft > Currency()
            ? QStringLiteral("Left to receive: %1").arg(m_proposal.moneyText(totalLeft))
            : QStringLiteral("Every payment has been received."));
}

// Cancelling, or a dialog that ends without a receipt, leaves the book and the tables as they
// were.
void PaymentsDialog::cmdRecord_Click() {
    ReceiptDialog dialog(m_proposal, m_left, m_receipts, Today(), this);
    if (dialog.exec() != QDialog::Accepted || !dialog.receipt())
        return;
    const BookChange kept = TheBook().recordReceipt(m_proposal.number, *dialog.receipt());
    // Comes before the message, so the tables behind it already show the new receipt. The message
    // is about the copy alone: the receipt itself is in the book by then.
    reload();
    if (!kept.copyFollowed())
        MsgBox(kept.copyFailureMessage(
                   QStringLiteral("The payment received has been kept in the book")),
               BookTitle);
}

void PaymentsDialog::cmdRemove_Click() {
    const QModelIndexList chosen = tblReceived->selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return;
    // The table's row is also the position in m_receipts, since reload() fills the rows in that
    // order.
    const int index = chosen.first().row();
    // value() returns a copy, which this reference keeps alive to the end of the function.
    const Receipt& receipt = m_receipts.value(index);
    // The amount and the date fill %1 and %2 together, and the payment number then fills %3. Any
    // answer but yes leaves the book untouched.
    if (!AskYesNo(QStringLiteral("Take back the %1 received on %2 for payment %3?\n\nThe "
                                 "proposal's history keeps that it was taken back.")
                      .arg(m_proposal.moneyText(receipt.amount), m_proposal.dateText(receipt.date))
                      .arg(receipt.slot + 1),
                  BookTitle))
        return;
    const BookChange kept = TheBook().removeReceipt(m_proposal.number, index);
    reload();
    if (!kept.copyFollowed())
        MsgBox(kept.copyFailureMessage(QStringLiteral("The payment received has been taken back")),
               BookTitle);
}
