#include "ReprintDialog.h"

#include "PrintRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReprintDialog::ReprintDialog(const Proposal& proposal, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReprintDialog"));
    setWindowTitle(QStringLiteral("Reprint Proposal %1").arg(proposal.number));

    // The date as the page writes it: the reprint is that page.
    lblPage = new QLabel(QStringLiteral("The page of %1, dated %2, prints again as it was.")
                             .arg(proposal.title(), proposal.dateText(proposal.date)),
                         this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setTextFormat(Qt::PlainText);

    cboCopyLabel = new QComboBox(this);
    cboCopyLabel->setObjectName(QStringLiteral("cboCopyLabel"));
    cboCopyLabel->addItems(CopyLabels());
    // A second print of a proposal is its duplicate, unless the user says otherwise.
    cboCopyLabel->setCurrentIndex(1);
    auto* copyCaption = new QLabel(QStringLiteral("&Copy label:"), this);
    copyCaption->setBuddy(cboCopyLabel);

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
    layout->addWidget(lblPage);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The window manager writes the title in a bolder, larger face than the dialog's, beside
    // the window's icon and buttons: the dialog is made wide enough for all of it.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    else
        titleFont.setPixelSize(titleFont.pixelSize() * 5 / 4);
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 160);
    cboCopyLabel->setFocus();
}

QString ReprintDialog::copyLabel() const {
    return cboCopyLabel->currentText();
}
