#pragma once

#include "Proposal.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;

// Money received against one payment of an accepted proposal: which payment, the day it
// came in and the amount (what is left of the payment, unless the user types another).
// An amount that is not one, or more than is left, is told before the dialog closes.
class ReceiptDialog : public QDialog {
public:
    // `left`: what is still to receive of each payment of the plan, by slot.
    ReceiptDialog(const Proposal& proposal, const QList<Currency>& left, const QDate& today,
                  QWidget* parent);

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
    std::optional<Receipt> m_receipt;
};
