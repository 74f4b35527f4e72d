#pragma once

#include "Proposal.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;

// Money received against one payment of an accepted proposal: which payment, the day it
// came in (from the proposal's date to today) and the amount (what is left of the payment,
// unless the user types another). An amount that is not one, or that the book's rules
// refuse (more than the price in all), is told before the dialog closes; more than is left
// of the one payment is asked about.
class ReceiptDialog : public QDialog {
public:
    // `left`: what is still to receive of each payment of the plan, by slot; `earlier`:
    // the money received so far.
    ReceiptDialog(const Proposal& proposal, const QList<Currency>& left,
                  const QList<Receipt>& earlier, const QDate& today, QWidget* parent);

    // The receipt to keep, once the dialog was accepted.
    std::optional<Receipt> receipt() const { return m_receipt; }

    QComboBox* cboPayment = nullptr;
    QDateEdit* dtpReceived = nullptr;
    QLineEdit* txtAmount = nullptr;

private:
    void accept() override;
    void fillAmount();

    Proposal m_proposal;
    QList<Currency> m_left;
    QList<Receipt> m_earlier;
    QDate m_today;
    std::optional<Receipt> m_receipt;
};
