/*
 * Lays out the main menu window and sends the user on from it: to the proposal or profile form,
 * the list of proposals, a web page, the help contents or the program's end. build() makes the
 * controls and connects their signals, and each click reaches its handler through Dispatch. Going
 * on to the proposal or profile form hides this one without unloading it. The help dialog is a
 * member that build() resets and Form_Load() fills in, so it is ready only once the form is
 * loaded.
 */
#include "frmStartup.h"

#include "Accessibility.h"
#include "Controls.h"
#include "Dispatch.h"
#include "FormWindow.h"
#include "ImageBox.h"
#include "Master.h"
#include "Settings.h"
#include "desk/ProposalsWindow.h"
#include "profile/frmSetup.h"
#include "proposal/frmShell.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

FrmStartup frmStartup;

FrmStartup::FrmStartup() : LarkspanForm(QStringLiteral("frmStartup")) {}

// With no timeout passed, Qt never takes the text away by itself; an empty text clears the line.
void FrmStartup::ShowStatus(const QString& text) {
    window().statusBar()->showMessage(text);
}

CommonDialog& FrmStartup::dlgHelp() {
    // Form_Load() sets the dialog's HelpFile, so without this a caller could get a dialog that
    // names no help book.
    Load();
    return m_dlgHelp;
}

namespace {
// A menu entry whose Click opens one web page.
QAction* webLink(QMenu* menu, const QString& caption, const QString& address) {
    QAction* entry = menu->addAction(caption);
    // The address is captured by value: the click comes long after this function has returned,
    // when a reference to the parameter could be dangling.
    QObject::connect(entry, &QAction::triggered,
                     [address] { Dispatch::run([&] { OpenWebPage(address); }); });
    return entry;
}
} // namespace

void FrmStartup::build(FormWindow& window) {
    window.setWindowTitle(QStringLiteral("Larkspan  - Main Menu"));
    window.setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Drops whatever an earlier load left in the dialog, HelpFile included.
    m_dlgHelp = CommonDialog();

    QMenuBar* bar = window.menuBar();
    QMenu* mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuModify = mnuFile->addAction(QStringLiteral("Create/Modify"));
    QObject::connect(mnuModify, &QAction::triggered,
                     Dispatch::handler(this, &FrmStartup::mnuModify_Click));
    mnuProposals = mnuFile->addAction(QStringLiteral("&Proposals..."));
    mnuProposals->setToolTip(
        QStringLiteral("Find, reprint, preview or save the proposals made so far"));
    QObject::connect(mnuProposals, &QAction::triggered,
                     Dispatch::handler(this, &FrmStartup::mnuProposals_Click));
    mnuExit = mnuFile->addAction(QStringLiteral("&Exit"));
    QObject::connect(mnuExit, &QAction::triggered,
                     Dispatch::handler(this, &FrmStartup::mnuExit_Click));

    QMenu* mnuUpdate = bar->addMenu(QStringLiteral("Update"));
    mnuUpdate->setObjectName(QStringLiteral("mnuUpdate"));
    // Each "Compare Features" belongs to the product above it, which the eye sees and a
    // screen reader is told.
    webLink(mnuUpdate, QStringLiteral("to Ferntide"), Settings::FerntidePurchasePage);
    // Of the three entries with this caption, only Ferntide's is kept in a member.
    mnuCompare =
        webLink(mnuUpdate, QStringLiteral("Compare Features"), Settings::FerntideFeaturesPage);
    setSpokenName(mnuCompare, QStringLiteral("Compare Ferntide Features"));
    webLink(mnuUpdate, QStringLiteral("to Coinroost"), Settings::CoinroostPurchasePage);
    setSpokenName(
        webLink(mnuUpdate, QStringLiteral("Compare Features"), Settings::CoinroostFeaturesPage),
        QStringLiteral("Compare Coinroost Features"));
    webLink(mnuUpdate, QStringLiteral("to Dayloom"), Settings::DayloomPurchasePage);
    setSpokenName(
        webLink(mnuUpdate, QStringLiteral("Compare Features"), Settings::DayloomFeaturesPage),
        QStringLiteral("Compare Dayloom Features"));
    mnuVist = webLink(mnuUpdate, QStringLiteral("Visit Us"), Settings::MakerHomePage);

    // An action placed straight on the bar has no drop-down, so one click opens the page.
    mnuSupplies = bar->addAction(QStringLiteral("Order Supplies"));
    QObject::connect(mnuSupplies, &QAction::triggered,
                     Dispatch::handler(this, &FrmStartup::mnuSupplies_Click));

    QMenu* mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuIndex = mnuHelp->addAction(QStringLiteral("&Proposal Help Index"));
    QObject::connect(mnuIndex, &QAction::triggered,
                     Dispatch::handler(this, &FrmStartup::mnuIndex_Click));

    QWidget* form = window.client();
    place(NewLogo(form), QStringLiteral("imgLogo(0)"), 60, 120, 585, 570);

    auto* Label1 = new Label(form, QStringLiteral("Create A Proposal"), false);
    Label1->setFont(designFont(QStringLiteral("MS Sans Serif"), 13.5, true));
    Label1->setToolTip(QStringLiteral("Click GOTO to Create a Proposal"));
    place(Label1, QStringLiteral("Label1"), 1020, 720, 2595, 435);

    // Centred across the form: 1758 + 1118 / 2 = 2317, half the design width of 4635.
    cmdGosub = place(new QPushButton(QStringLiteral("&Goto"), form), QStringLiteral("cmdGosub"),
                     1758, 1740, 1118, 324);
    cmdGosub->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    cmdGosub->setToolTip(QStringLiteral("Create a Proposal"));
    window.setDefaultButton(cmdGosub);
    QObject::connect(cmdGosub, &QPushButton::clicked,
                     Dispatch::handler(this, &FrmStartup::cmdGosub_Click));

    place(NewLogo(form), QStringLiteral("imgLogo(1)"), 3720, 1680, 585, 570);

    // Says what became of the last proposal ("Kept as proposal 7").
    window.statusBar();
    window.setDesignSize(4635, 2505, FormWindow::Border::Sizable);
}

// Must run after build(), which replaces the dialog and would wipe the path set here.
void FrmStartup::Form_Load() {
    m_dlgHelp.HelpFile = Settings::HelpFile;
}

void FrmStartup::cmdGosub_Click() {
    Hide();
    frmShell.Show();
}

// Opens the form that the splash goes to when the options or profile file is absent. Should Show()
// throw, Hide() is not reached and the menu stays on screen.
void FrmStartup::mnuModify_Click() {
    frmSetup.Show();
    Hide();
}

// The menu stays visible here, and its window is passed along.
void FrmStartup::mnuProposals_Click() {
    ProposalsWindow::showOver(&window());
}

// QuitApplication() unloads the forms from the last to the first, so this window may be gone when
// it returns; nothing that uses it should follow.
void FrmStartup::mnuExit_Click() {
    QuitApplication();
}

void FrmStartup::mnuIndex_Click() {
    ShowHelpContents();
}

// Needs no Dispatch::run() as in webLink(), since build() connects it through Dispatch::handler().
void FrmStartup::mnuSupplies_Click() {
    OpenWebPage(Settings::SuppliesPage);
}
