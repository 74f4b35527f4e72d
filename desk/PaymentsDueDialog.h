#pragma once

#include "Proposal.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// Every payment not yet received of the accepted proposals, by due date, the overdue ones
// marked, with what is overdue, due this week and due this month.
class PaymentsDueDialog : public QDialog {
public:
    explicit PaymentsDueDialog(QWidget* parent);

    QTableWidget* tblDue = nullptr;
    QLabel* lblTotals = nullptr;

    // The proposal of the current row, 0 for none.
    int currentNumber() const;

private:
    void reload();

    QList<DuePayment> m_due;
};
