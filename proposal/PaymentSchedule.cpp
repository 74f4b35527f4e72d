// The payment stage of the proposal form: plan, number of payments, dates picked on
// the calendar and the amounts, which must add up to the proposed amount.
#include "frmCreateProposal.h"

#include "DateText.h"
#include "Desktop.h"
#include "Label.h"
#include "MonthCalendar.h"
#include "OptionButton.h"
#include "RuntimeError.h"
#include "TextBox.h"
#include "app/Master.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>
#include <optional>

namespace {
// The amount a box shows, to the cent as the Currency format writes it; nothing for
// an empty box or a text that is not an amount.
std::optional<Currency> shownAmount(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        return Currency::parse(text).roundedToCents();
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}
} // namespace

int FrmCreateProposal::NumberOfPayments() const {
    bool isNumber = false;
    const int count = cboPayments->currentText().toInt(&isNumber);
    if (!isNumber)
        throw RuntimeError(RuntimeError::TypeMismatch);
    return count;
}

void FrmCreateProposal::selectPlanCount(const QString& count) {
    fraPaymentSchedule->setVisible(true);
    cboPayments->setCurrentIndex(cboPayments->findText(count));
    cboPayments_Click();
}

void FrmCreateProposal::optDown_Click() { selectPlanCount(QStringLiteral("2")); }

void FrmCreateProposal::optInFull_Click() { selectPlanCount(QStringLiteral("1")); }

void FrmCreateProposal::optPayments_Click() {
    fraPaymentSchedule->setVisible(true);
    cmdClearSchedule_Click();
}

void FrmCreateProposal::cboPayments_Click() {
    ResetSchedule();
    NextPaymentSlot = 1;
    if (NumberOfPayments() > 2)
        optPayments->setValue(true); // runs its Click now when it was not selected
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
    // The total is recomputed from the boxes at each focus loss; zeroing it here only
    // keeps it true while the boxes are empty.
    ScheduledTotal = Currency();
    NextPaymentSlot = 1;
}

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
    const Currency share =
        Currency::fromDouble(parseNumber(txtAmount->text()) / double(count)) - Currency::fromTenThousandths(50);
    Currency sum;
    for (int i = 0; i < count; ++i) {
        txtPayment[i]->setText(share.format());
        sum += Currency::parse(txtPayment[i]->text());
    }
    const Currency amount = Currency::parse(txtAmount->text());
    if (sum != amount) {
        TextBox* last = txtPayment[count - 1];
        last->setText((Currency::parse(last->text()) + (amount - sum)).format());
    }
}

Currency FrmCreateProposal::shownAmountsTotal() const {
    Currency total;
    const int count = NumberOfPayments();
    for (int i = 0; i < count; ++i)
        total += shownAmount(txtPayment[i]->text()).value_or(Currency());
    return total;
}

void FrmCreateProposal::txtPayment_LostFocus(int index) {
    TextBox* box = txtPayment[index];
    const std::optional<Currency> amount = shownAmount(box->text());
    if (!amount) {
        // Empty, or not an amount: the user mends it; nothing is counted.
        Beep();
        return;
    }
    box->setText(amount->format());
    // The total is what the boxes show, so a box left twice counts once and the check
    // compares the amounts that will be printed.
    ScheduledTotal = shownAmountsTotal();
    if (index + 1 != NumberOfPayments())
        return;
    if (Currency::parse(txtAmount->text()) == ScheduledTotal) {
        cmdContinue->setFocus(Qt::OtherFocusReason);
        return;
    }
    Beep();
    MsgBox(QStringLiteral("Your Payments do not match your \r\nProposed Amount of ") + txtAmount->text(),
           QStringLiteral("Scheduling Error"));
    ClearPaymentAmounts();
    ScheduledTotal = Currency();
    txtPayment[0]->setFocus(Qt::OtherFocusReason);
}
