/*
 * Asks under which copy label and with which date a proposal is to be printed again. The
 * constructor builds the controls and ties the buttons to accept and reject; the printing itself
 * is left to the caller. After the dialog was accepted, the caller reads copyLabel() and
 * pageDate(), which look at the controls themselves, so the dialog must still exist at that point.
 */
#include "ReprintDialog.h"

#include "DateText.h"
#include "printing/PrintRoutines.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ReprintDialog::ReprintDialog(int number, const QDate& ownDate, const QDate& today, QWidget* parent)
    : QDialog(parent), m_ownDate(ownDate), m_today(today) {
    setWindowTitle(QStringLiteral("Reprint Proposal %1").arg(number));

    cboCopyLabel = new QComboBox(this);
    cboCopyLabel->setObjectName(QStringLiteral("cboCopyLabel"));
    // The choice made below goes by position, so the duplicate's label has to stay second in
    // CopyLabels().
    cboCopyLabel->addItems(CopyLabels());
    // A second print of a proposal is its duplicate, unless the user says otherwise.
    cboCopyLabel->setCurrentIndex(1);
    auto* copyCaption = new QLabel(QStringLiteral("&Copy label:"), this);
    copyCaption->setBuddy(cboCopyLabel);

    auto* dates = new QGroupBox(QStringLiteral("Date on the page"), this);
    // Both buttons have the group box as their parent, and that is what makes them exclude each
    // other.
    optOwnDate =
        new QRadioButton(QStringLiteral("Its &own date, %1").arg(shortDateText(ownDate)), dates);
    optOwnDate->setObjectName(QStringLiteral("optOwnDate"));
    optToday =
        new QRadioButton(QStringLiteral("&Today's date, %1").arg(shortDateText(today)), dates);
    optToday->setObjectName(QStringLiteral("optToday"));
    optOwnDate->setChecked(true);
    auto* dateLayout = new QVBoxLayout(dates);
    dateLayout->addWidget(optOwnDate);
    dateLayout->addWidget(optToday);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* print =
        buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("cmdPrint"));
    print->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(copyCaption, cboCopyLabel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(dates);
    layout->addWidget(buttons);
    cboCopyLabel->setFocus();
}

QString ReprintDialog::copyLabel() const {
    return cboCopyLabel->currentText();
}

QDate ReprintDialog::pageDate() const {
    // One of the two buttons is checked from the start, so "not today" can only mean the
    // proposal's own date.
    return optToday->isChecked() ? m_today : m_ownDate;
}
