#pragma once

#include "Proposal.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// The payments of an accepted proposal: each payment of its plan with what came in against
// it and what is left, the money received so far, and the way to record more.
class PaymentsDialog : public QDialog {
public:
    PaymentsDialog(const Proposal& proposal, QWidget* parent);

    QTableWidget* tblPlan = nullptr;
    QTableWidget* tblReceived = nullptr;
    QLabel* lblLeft = nullptr;
    QPushButton* cmdRecord = nullptr;

private:
    void reload();
    void cmdRecord_Click();

    Proposal m_proposal;
    QList<Currency> m_left;
};
