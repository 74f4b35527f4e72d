#pragma once

#include "CommonDialog.h"
#include "LarkspanForm.h"

class QAction;
class QPushButton;

// The main menu.
class FrmStartup : public LarkspanForm {
public:
    FrmStartup();

    // The common dialog; using it loads the form (hidden) first.
    CommonDialog& dlgHelp();
    // A line in the status bar, which stays until the next one.
    void ShowStatus(const QString& text);

    QPushButton* cmdGosub = nullptr;
    QAction* mnuModify = nullptr;
    QAction* mnuProposals = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuCompare = nullptr;
    QAction* mnuVist = nullptr;
    QAction* mnuSupplies = nullptr;
    QAction* mnuIndex = nullptr;

protected:
    void build(FormWindow& window) override;
    void Form_Load() override;

private:
    void cmdGosub_Click();
    void mnuModify_Click();
    void mnuProposals_Click();
    void mnuExit_Click();
    void mnuIndex_Click();
    void mnuSupplies_Click();

    CommonDialog m_dlgHelp;
};

extern FrmStartup frmStartup;
