#pragma once

#include "Proposal.h"

#include <QDateTime>
#include <QString>

// The proposal sent by e-mail: its page written as a PDF file ("Proposal 7 - Pat Doe.pdf")
// in a private folder of the user's, and the desktop's mail program started on a new
// message with that file attached and the proposal's title as its subject, through
// xdg-email (run with its arguments, never through a shell). The customer's address is not
// guessed: the user types it in the message. A file that cannot be written, or a mail program
// that cannot be started, is told in plain words, with the file where there is one, so that
// the user can attach it by hand.
struct MailOutcome {
    bool started = false; // the mail program has the message
    QString pdfPath;      // the page, when it was written
};
MailOutcome SendProposalByEmail(const Proposal& proposal);

// Where the private folders of the e-mails are made: the user's runtime folder, or the
// temporary folder where there is none.
QString MailFoldersPlace();
// The folders that earlier e-mails left in `place` for the mail program, removed once a day
// has passed since they were made (the mail program has long taken the file by then); done at
// the start. Only folders of this user's, never through a link. Returns how many went.
int RemoveOldMailFolders(const QString& place = MailFoldersPlace(),
                         const QDateTime& now = QDateTime::currentDateTime());
