/*
 * Lists the payments still to come in and leads from a row to the payments of its proposal.
 * reload() stores what the book gives in m_due and fills the table in the same order, so a row
 * number is also an index into m_due, and currentNumber() depends on that. Opening a row loads its
 * proposal from the book, runs PaymentsDialog on it and then reloads, because receipts may have
 * been recorded or taken back there.
 */
#include "PaymentsDueDialog.h"

#include "BookInUse.h"
#include "DateText.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "FollowUpColours.h"
#include "PaymentsDialog.h"
#include "ProposalBook.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

PaymentsDueDialog::PaymentsDueDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Payments Due"));
    tblDue = new QTableWidget(0, 5, this);
    tblDue->setObjectName(QStringLiteral("tblDue"));
    tblDue->setAccessibleName(QStringLiteral("Payments due"));
    tblDue->setHorizontalHeaderLabels({QStringLiteral("Due"), QStringLiteral("No."),
                                       QStringLiteral("Customer"), QStringLiteral("Left"),
                                       QStringLiteral("Overdue")});
    tblDue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblDue->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblDue->setSelectionMode(QAbstractItemView::SingleSelection);
    tblDue->setTabKeyNavigation(false);
    tblDue->verticalHeader()->hide();
    tblDue->verticalHeader()->setDefaultSectionSize(tblDue->fontMetrics().height() + 6);
    // Widths from the font, not measured over thousands of rows.
    const int digit = tblDue->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    QHeaderView* header = tblDue->horizontalHeader();
    // Counted in digits, with 12 pixels added: where a digit is 8 pixels wide, the Due column gets
    // 12 * 8 + 12 = 108 pixels.
    const int widths[] = {12, 7, 30, 13, 9};
    for (int column = 0; column < 5; ++column)
        header->resizeSection(column, widths[column] * digit + 12);
    // The customer column takes the width the others leave, in place of the one set above.
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblTotals->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* payments =
        buttons->addButton(QStringLiteral("Pa&yments..."), QDialogButtonBox::ActionRole);
    payments->setObjectName(QStringLiteral("cmdPayments"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(QStringLiteral("&Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Serves the button and the double click alike. It takes the current row, which a double click
    // has already moved to the row clicked, so the signal's own row and column are not needed.
    const auto openPayments = [this] {
        Dispatch::run([this] {
            const int number = currentNumber();
            // With no current row the number is 0 and the book is not asked. That case and a
            // proposal the book does not return both end in a beep.
            const std::optional<Proposal> proposal =
                number > 0 ? TheBook().load(number) : std::nullopt;
            if (!proposal) {
                Beep();
                return;
            }
            PaymentsDialog dialog(*proposal, this);
            dialog.exec();
            reload();
        });
    };
    connect(payments, &QPushButton::clicked, this, openPayments);
    connect(tblDue, &QTableWidget::cellDoubleClicked, this, openPayments);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tblDue, 1);
    layout->addWidget(lblTotals);
    layout->addWidget(buttons);
    resize(620, 440);
    reload();
    tblDue->setFocus();
}

// currentRow() is -1 while no cell is current, and the upper bound keeps the index inside m_due.
int PaymentsDueDialog::currentNumber() const {
    const int row = tblDue->currentRow();
    return row >= 0 && row < m_due.size() ? m_due[row].number : 0;
}

void PaymentsDueDialog::reload() {
    // Taken once, so the days overdue and the totals are reckoned from the same day even if
    // midnight passes during the filling.
    const QDate today = Today();
    m_due = TheBook().paymentsDue();
    tblDue->setRowCount(int(m_due.size()));
    // Overdue rows borrow the colour of declined proposals.
    const std::optional<QColor> overdueColour = followUpColour(FollowUp::Declined, palette());
    for (int row = 0; row < m_due.size(); ++row) {
        const DuePayment& payment = m_due[row];
        // A blank proposal that only lends its locale to moneyText(), so each amount is written in
        // the manner of its own proposal.
        Proposal page;
        page.locale = payment.locale;
        const int late = payment.daysOverdue(today);
        // Dates in this computer's own format, whatever the page's: one order of day and
        // month down the column.
        const QStringList texts{shortDateText(payment.due), QString::number(payment.number),
                                payment.customer, page.moneyText(payment.left()),
                                late == 0   ? QString()
                                : late == 1 ? QStringLiteral("1 day")
                                            : QStringLiteral("%1 days").arg(late)};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column == 1 || column == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (late > 0 && overdueColour)
                item->setForeground(*overdueColour);
            tblDue->setItem(row, column, item);
        }
    }
    // On the first filling no row is current, so the first is chosen and Payments has something to
    // open at once. A later reload leaves the current row alone if there still is one.
    if (!m_due.isEmpty() && tblDue->currentRow() < 0)
        tblDue->selectRow(0);
    // One line of totals for each currency: amounts in two currencies never add up.
    QStringList lines;
    for (const DueTotals& totals : dueTotals(m_due, today)) {
        Proposal page;
        page.locale = totals.locale;
        lines << QStringLiteral("Overdue: %1    Due this week: %2    Due this month: %3")
                     .arg(page.moneyText(totals.overdue), page.moneyText(totals.thisWeek),
                          page.moneyText(totals.thisMonth));
    }
    // With nothing due there are no totals to join, and a sentence says so instead.
    lblTotals->setText(m_due.isEmpty()
                           ? QStringLiteral("No payments are due on accepted proposals.")
                           : lines.join(u'\n'));
}
