#pragma once

#include "Proposal.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;

// What a reprint carries: the copy label at the foot of the page. Everything else is the
// page as it was first printed, its date too; a proposal with a new date is a new proposal,
// which Open makes.
class ReprintDialog : public QDialog {
public:
    ReprintDialog(const Proposal& proposal, QWidget* parent);

    QString copyLabel() const;

    QLabel* lblPage = nullptr;
    QComboBox* cboCopyLabel = nullptr;
};
