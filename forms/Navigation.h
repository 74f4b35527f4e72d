#pragma once

#include "Proposal.h"

#include <QString>
#include <optional>

class CommonDialog;

// Where one form leads to another, and the common dialog that the main menu keeps. The
// forms of the profile, the proposal and the book call it and know no other form; the
// program's top installs the one that knows them all.
class Navigation {
public:
    virtual ~Navigation();

    // The main menu shown, with a line in its status bar when one is given.
    virtual void showMainMenu(const std::optional<QString>& status = std::nullopt) = 0;
    virtual void hideMainMenu() = 0;
    virtual void showSplash() = 0;
    virtual void showProfile() = 0;
    // Customer entry for a new proposal, or for one made from a kept proposal.
    virtual void startProposal(const std::optional<Proposal>& from = std::nullopt) = 0;
    // The customer's name (on one line) of a proposal left unfinished with Menu; nothing
    // when there is none.
    virtual std::optional<QString> unfinishedProposalCustomer() const = 0;
    // The common dialog: the help book and the printer dialog, which keeps the printer
    // chosen from one job to the next.
    virtual CommonDialog& dialog() = 0;
    // Unloads every loaded form and ends the program.
    virtual void quit() = 0;
};

// The program's navigation; a clear failure when none was installed.
Navigation& Navigate();
void installNavigation(Navigation* navigation);

// Opens the help book at the topic with this context number ("400").
void ShowHelpTopic(const QString& topic);
// Opens the help book at its contents.
void ShowHelpContents();
void ShowInvalidDateMessage();
