// The payment stage of the proposal form: plan, number of payments, dates picked on
// the calendar and the amounts, which must add up to the proposed amount.
#include "frmCreateProposal.h"

#include "AmountBox.h"
#include "DateText.h"
#include "Desktop.h"
#include "Label.h"
#include "MonthCalendar.h"
#include "Navigation.h"
#include "OptionButton.h"
#include "PaymentAmounts.h"
#include "RuntimeError.h"
#include "TextBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>
#include <optional>

// The count is read from the combo's text, so with nothing selected this throws TypeMismatch and
// never passes on a zero count.
int FrmCreateProposal::NumberOfPayments() const {
    bool isNumber = false;
    const int count = cboPayments->currentText().toInt(&isNumber);
    if (!isNumber)
        throw RuntimeError(RuntimeError::TypeMismatch);
    return count;
}

// Setting the index from code does not emit QComboBox::activated, the signal cboPayments_Click is
// connected to, so the handler is called by hand.
void FrmCreateProposal::selectPlanCount(const QString& count) {
    fraPaymentSchedule->setVisible(true);
    cboPayments->setCurrentIndex(cboPayments->findText(count));
    cboPayments_Click();
}

void FrmCreateProposal::optDown_Click() {
    selectPlanCount(QStringLiteral("2"));
}

void FrmCreateProposal::optInFull_Click() {
    selectPlanCount(QStringLiteral("1"));
}

void FrmCreateProposal::optPayments_Click() {
    fraPaymentSchedule->setVisible(true);
    cmdClearSchedule_Click();
}

void FrmCreateProposal::cboPayments_Click() {
    ResetSchedule();
    NextPaymentSlot = 1;
    if (NumberOfPayments() > 2)
        optPayments->setValue(true); // runs its Click now when it was not selected
    // Has to come after ResetSchedule, which empties this box.
    if (optInFull->Value())
        txtPayment[0]->setText(txtAmount->text());
    const int count = NumberOfPayments();
    for (int i = 0; i < 8; ++i)
        txtPayment[i]->setVisible(i < count);
}

void FrmCreateProposal::ClearPaymentAmounts() {
    const int count = NumberOfPayments();
    for (int i = 0; i < count; ++i)
        txtPayment[i]->setText(QString());
}

void FrmCreateProposal::ClearPaymentDates() {
    // Also the label just after the plan's last date, when there is one.
    const int last = std::min(NumberOfPayments(), 7);
    // With 3 payments labels 0 to 3 are blanked. The cap of 7 keeps the loop off labels 8 and 9,
    // which are the column headings.
    for (int i = 0; i <= last; ++i)
        lblPaymentDate[i]->setCaption(QString());
}

void FrmCreateProposal::ResetSchedule() {
    ClearPaymentAmounts();
    ClearPaymentDates();
    Calendar1->setValue(Today());
}

void FrmCreateProposal::cmdClearSchedule_Click() {
    ResetSchedule();
    NextPaymentSlot = 1;
}

// NextPaymentSlot is the one-based slot that the next accepted click fills. With 3 payments it
// reaches 4 after the third date, and further clicks do nothing until the schedule is cleared.
void FrmCreateProposal::Calendar1_DateClick() {
    const QDate picked = Calendar1->Value();
    if (picked < Today()) {
        ShowInvalidDateMessage();
        return;
    }
    const int count = NumberOfPayments();
    if (NextPaymentSlot != 1) {
        if (count < NextPaymentSlot)
            return;
        // Slots count from one and labels from zero, so filling slot 3 compares with labels 0 and
        // 1. A date equal to an earlier one is accepted.
        for (int k = 0; k <= NextPaymentSlot - 2; ++k) {
            const QDate earlier = dateFromShortText(lblPaymentDate[k]->Caption());
            if (earlier.isValid() && picked < earlier) {
                Beep();
                return;
            }
        }
    }
    lblPaymentDate[NextPaymentSlot - 1]->setCaption(shortDateText(picked));
    ++NextPaymentSlot;
    // The last date is in. The first amount box may already be filled, as by the In Full plan;
    // then only Continue is left to press.
    if (count < NextPaymentSlot) {
        if (txtPayment[0]->text().isEmpty())
            txtPayment[0]->setFocus(Qt::OtherFocusReason);
        else
            cmdContinue->setFocus(Qt::OtherFocusReason);
    }
}

void FrmCreateProposal::ckAllEqual_Click() {
    if (!ckAllEqual->isChecked()) {
        ClearPaymentAmounts();
        return;
    }
    const int count = NumberOfPayments();
    // Half a cent less, so that the format rounds the share down; never below zero.
    const Currency share =
        std::max(Currency(), Currency::fromDouble(parseNumber(txtAmount->text()) / double(count)) -
                                 Currency::fromTenThousandths(50));
    // Summed from the text in the boxes, so that the rounding done by format is counted in.
    Currency sum;
    for (int i = 0; i < count; ++i) {
        txtPayment[i]->setText(share.format());
        sum += Currency::parse(txtPayment[i]->text());
    }
    const Currency amount = Currency::parse(txtAmount->text());
    // The last payment takes up the rounding: 100.00 in 3 shows 33.33 three times, which makes
    // 99.99, and the last box becomes 33.34.
    if (sum != amount) {
        TextBox* last = txtPayment[count - 1];
        last->setText((Currency::parse(last->text()) + (amount - sum)).format());
    }
}

QStringList FrmCreateProposal::plannedAmounts() const {
    QStringList amounts;
    const int count = NumberOfPayments();
    for (int i = 0; i < count; ++i)
        amounts << txtPayment[i]->text();
    return amounts;
}

void FrmCreateProposal::ShowSchedulingError() {
    Beep();
    MsgBox(QStringLiteral("Your Payments do not match your \r\nProposed Amount of ") +
               txtAmount->text(),
           QStringLiteral("Scheduling Error"));
}

// parseCents can rely on a readable amount here, because continueFromTerms does not open the
// payment stage without one.
bool FrmCreateProposal::planIsComplete() {
    const std::optional<int> wrong =
        firstWrongPayment(plannedAmounts(), Currency::parseCents(txtAmount->text()));
    if (!wrong)
        return true;
    ShowSchedulingError();
    txtPayment[*wrong]->setFocus(Qt::OtherFocusReason);
    return false;
}

void FrmCreateProposal::txtPayment_KeyPress(int index, int& keyAscii) {
    FilterAmountKey(*txtPayment[index], keyAscii);
}

void FrmCreateProposal::txtPayment_LostFocus(int index) {
    TextBox* box = txtPayment[index];
    if (box->text().trimmed().isEmpty()) {
        Beep(); // the user fills it in; nothing is counted
        return;
    }
    if (!AmountBoxIsReadable(*box))
        return;
    // shownAmount has a value only for text that parses, so the readability test must come first.
    box->setText(shownAmount(box->text())->format());
    // Leaving any box but the plan's last stops here; the total means nothing until the last
    // amount is in.
    if (index + 1 != NumberOfPayments())
        return;
    if (!firstWrongPayment(plannedAmounts(), Currency::parseCents(txtAmount->text()))) {
        cmdContinue->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Unlike planIsComplete, which keeps the amounts and points to one box, a mismatch found here
    // empties them all and starts again at the first.
    ShowSchedulingError();
    ClearPaymentAmounts();
    txtPayment[0]->setFocus(Qt::OtherFocusReason);
}
