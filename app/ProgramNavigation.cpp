/*
 * Carries out the Navigation interface with the program's forms, so its callers need not include
 * them.
 */
#include "Master.h"

#include "frmCreateProposal.h"
#include "frmSetup.h"
#include "frmShell.h"
#include "frmSplash.h"
#include "frmStartup.h"

namespace {

// The one place that knows every form.
class ProgramNavigation : public Navigation {
public:
    void showMainMenu(const std::optional<QString>& status) override {
        frmStartup.Show();
        // Without a status the menu keeps what it shows; an empty string still counts as one.
        if (!status)
            return;
        frmStartup.ShowStatus(*status);
        frmStartup.Refresh();
    }
    void hideMainMenu() override { frmStartup.Hide(); }
    void showSplash() override { frmSplash.Show(); }
    void showProfile() override { frmSetup.Show(); }
    void startProposal(const std::optional<Proposal>& from) override {
        if (from)
            frmShell.ShowWithProposal(*from);
        else
            frmShell.Show();
    }
    std::optional<QString> unfinishedProposalCustomer() const override {
        return frmCreateProposal.UnfinishedProposalCustomer();
    }
    CommonDialog& dialog() override { return frmStartup.dlgHelp(); }
    void quit() override { QuitApplication(); }
};

} // namespace

void InstallProgramNavigation() {
    // Static, because installNavigation() is given a pointer and the object must outlive this
    // call. Calling again installs the same object.
    static ProgramNavigation navigation;
    installNavigation(&navigation);
}
