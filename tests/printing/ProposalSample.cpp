#include "ProposalSample.h"

#include "BusinessProfile.h"
#include "Label.h"
#include "OptionButton.h"
#include "TestSupport.h"
#include "TextBox.h"
#include "proposal/frmCreateProposal.h"

#include <QComboBox>

void putOnForm(const ProgramFixture& fixture, const ProposalSample& sample) {
    FrmCreateProposal& form = frmCreateProposal;
    form.Load();
    BusinessName = sample.businessName;
    for (int i = 0; i < 4; ++i)
        form.lblCustomerInfo[i]->setCaption(sample.customer.value(i));
    form.txtAmount->setText(sample.amount);
    form.cboDays->setEditText(sample.days);

    // Selecting a plan resets the schedule, so the plan comes before its entries.
    switch (sample.plan) {
    case Plan::Down:
        form.optDown->setValue(true);
        break;
    case Plan::InFull:
        form.optInFull->setValue(true);
        break;
    case Plan::Multiple:
        form.optPayments->setValue(true);
        form.cboPayments->setCurrentIndex(
            form.cboPayments->findText(QString::number(sample.dates.size())));
        break;
    }
    for (int i = 0; i < 8; ++i) {
        form.lblPaymentDate[i]->setCaption(sample.dates.value(i));
        form.txtPayment[i]->setText(sample.amounts.value(i));
    }
    fixture.writeFile(QStringLiteral("\\ProposalTemp.txt"), sample.body);
}

ProposalSample sampleFor(Plan plan) {
    ProposalSample sample;
    sample.plan = plan;
    switch (plan) {
    case Plan::Down:
        break;
    case Plan::InFull:
        sample.dates = QStringList{"1/15/2027"};
        sample.amounts = QStringList{"$1,500.00"};
        break;
    case Plan::Multiple:
        sample.dates = QStringList{"12/20/2026", "1/15/2027", "2/15/2027"};
        sample.amounts = QStringList{"$500.00", "$500.00", "$500.00"};
        break;
    }
    return sample;
}
