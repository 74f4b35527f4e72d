#pragma once

#include "LarkspanForm.h"

class Label;
class QPushButton;

// The splash: licensee, version, and the way on to the main menu or the profile form.
class FrmSplash : public LarkspanForm {
public:
    FrmSplash();

    QPushButton* cmdContinue = nullptr;
    Label* lblLicenseTo = nullptr;
    Label* lblCopyright = nullptr;
    Label* lblVersion = nullptr;
    Label* lblWarning = nullptr;

protected:
    void build(FormWindow& window) override;

private:
    void cmdContinue_Click();
};

extern FrmSplash frmSplash;

QString CopyrightNotice();
QString RightsNotice();
