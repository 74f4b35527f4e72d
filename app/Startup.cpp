#include "Master.h"

#include "AppInfo.h"
#include "BusinessProfile.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "Form.h"
#include "Label.h"
#include "frmSplash.h"
#include "profile/frmSetup.h"
#include "proposal/frmCreateProposal.h"

bool Main() {
    if (App::PrevInstance()) {
        MsgBox(App::Title() + QStringLiteral(" is already Running!"), App::Title());
        return false;
    }
    frmSplash.Load();
    frmSetup.Load();
    frmCreateProposal.Load();
    frmSplash.Show();
    // A profile that cannot be read is reported; the splash still gets its captions.
    Dispatch::run(LoadBusinessInfo);
    frmSplash.lblLicenseTo->setCaption(QStringLiteral("Licensed to ") + BusinessName);
    frmSplash.lblVersion->setCaption(QStringLiteral("Version %1.%2.%3")
                                         .arg(App::Major())
                                         .arg(App::Minor())
                                         .arg(App::Revision()));
    frmSplash.lblCopyright->setCaption(CopyrightNotice());
    frmSplash.Refresh();
    return true;
}

void QuitApplication() {
    const int count = Forms::Count();
    for (int i = count - 1; i >= 0; --i) {
        if (i < Forms::Count())
            Forms::At(i).Unload();
    }
    desktop().endProgram();
}
