#pragma once

#include "Proposal.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// The payments of an accepted proposal: each payment of its plan with what came in against
// it and what is left, the money received so far, the way to record more, and to take back
// one recorded by mistake (to correct it, take it back and record it again).
class PaymentsDialog : public QDialog {
public:
    PaymentsDialog(const Proposal& proposal, QWidget* parent);

    QTableWidget* tblPlan = nullptr;
    QTableWidget* tblReceived = nullptr;
    QLabel* lblLeft = nullptr;
    QPushButton* cmdRecord = nullptr;
    QPushButton* cmdRemove = nullptr;

private:
    void reload();
    void cmdRecord_Click();
    void cmdRemove_Click();

    Proposal m_proposal;
    QList<Currency> m_left;
    QList<Receipt> m_receipts;
};
