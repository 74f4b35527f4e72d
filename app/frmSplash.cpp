#include "frmSplash.h"

#include "AppFiles.h"
#include "BookInUse.h"
#include "Controls.h"
#include "Dispatch.h"
#include "FormWindow.h"
#include "ImageBox.h"
#include "Master.h"
#include "ProposalBook.h"
#include "frmStartup.h"
#include "profile/frmSetup.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

FrmSplash frmSplash;

namespace {
// Where the licensee's line must end, clear of "Version 1.0.0" on the same line.
constexpr int LicenseeRight = 4080;
// How long after Continue the book's check ahead begins: once the next form is painted.
constexpr int CheckBookAfterMs = 250;
} // namespace

QString CopyrightNotice() {
    return QStringLiteral("Copyright \u00A9 2026 Quorvane Co");
}

QString RightsNotice() {
    return QStringLiteral("Protected by copyright law. Copying or distributing "
                          "it without permission is prohibited.");
}

FrmSplash::FrmSplash() : LarkspanForm(QStringLiteral("frmSplash")) {}

void FrmSplash::build(FormWindow& window) {
    window.setWindowTitle(QStringLiteral("Larkspan by Quorvane Co"));
    window.setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, false, false, true));
    QWidget* form = window.client();

    place(NewLogo(form), QStringLiteral("Image1"), 60, 180, 825, 780);

    auto* lblProductName = new Label(form, QStringLiteral("Larkspan"), false);
    lblProductName->setWordWrap(true);
    lblProductName->setFont(designFont(QStringLiteral("Rockwell"), 21.75, true));
    place(lblProductName, QStringLiteral("lblProductName(0)"), 998, 1020, 3495, 540);

    lblCopyright = new Label(form, CopyrightNotice(), true);
    lblCopyright->setFont(designFont(QStringLiteral("Arial"), 9.75, true));
    place(lblCopyright, QStringLiteral("lblCopyright"), 120, 2220, 1395, 240);

    lblWarning = new Label(form, RightsNotice(), false);
    lblWarning->setWordWrap(true);
    lblWarning->setFont(designFont(QStringLiteral("Arial"), 8.25, true, true));
    lblWarning->setCaptionColour(QPalette::Highlight);
    place(lblWarning, QStringLiteral("lblWarning"), 120, 2640, 2745, 660);

    auto* lblRunning =
        new Label(form,
                  QStringLiteral("Quorvane Programs share files. Exit all other Quorvane "
                                 "Programs before continuing...."),
                  false);
    lblRunning->setWordWrap(true);
    lblRunning->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    lblRunning->setCaptionColour(QColor(192, 0, 0)); // dark red
    place(lblRunning, QStringLiteral("lblRunning"), 3120, 2040, 2235, 615);

    cmdContinue = place(new QPushButton(QStringLiteral("Continue"), form),
                        QStringLiteral("cmdContinue"), 3540, 2820, 1395, 315);
    cmdContinue->setToolTip(QStringLiteral("Click to Start Creating a Proposal"));
    QObject::connect(cmdContinue, &QPushButton::clicked,
                     Dispatch::handler(this, &FrmSplash::cmdContinue_Click));

    lblLicenseTo = new Label(form, QStringLiteral("Licensed to"), true);
    lblLicenseTo->setFont(designFont(QStringLiteral("Arial"), 8.25, true));
    lblLicenseTo->setToolTip(
        QStringLiteral("Displays the Company to whom a License has been Granted"));
    // A long business name stops short of the version beside it.
    lblLicenseTo->setMaximumCaptionWidth(twipsToPixels(LicenseeRight - 60));
    place(lblLicenseTo, QStringLiteral("lblLicenseTo"), 60, 3420, 1005, 210);

    lblVersion = new Label(form, QStringLiteral("Version No"), true);
    lblVersion->setFont(designFont(QStringLiteral("Arial"), 8.25, true));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    place(lblVersion, QStringLiteral("lblVersion"), 4500, 3420, 915, 210);

    window.setDesignSize(5490, 3720, FormWindow::Border::Fixed);
}

void FrmSplash::cmdContinue_Click() {
    // Both files are looked for every time; each may come back from Backup.
    const bool options = AppFileExists(QStringLiteral("\\ProposalOptions.txt"));
    const bool profile = AppFileExists(QStringLiteral("\\BusinessInfo.txt"));
    if (options && profile)
        frmStartup.Show();
    else
        frmSetup.Show();
    Unload();
    // The book's files are checked while the user looks at the next form, so that the first
    // opening of a large book does not wait for it.
    QTimer::singleShot(CheckBookAfterMs, qApp, [] { CheckTheBookAhead(); });
}
