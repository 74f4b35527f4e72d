/*
 * Writes a proposal's page as a PDF file into a newly made folder and hands that file to
 * xdg-email. A step that fails shows a message and returns the outcome as filled so far, so the
 * caller can tell an unwritten page from one that was written but not handed over. The folder
 * stays behind after the call, and a separate sweep finds such folders again by their name prefix
 * and deletes the old ones.
 */
#include "ProposalMail.h"

#include "Desktop.h"
#include "PageOutput.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

const QString MailTitle = QStringLiteral("Send by E-mail");

// A folder of the user's alone that outlives this call: the mail program reads the file
// after xdg-email has returned. The runtime folder is emptied when the user logs out.
const QString FolderPrefix = QStringLiteral("larkspan-mail-");

QString privateFolder() {
    QTemporaryDir folder(MailFoldersPlace() + u'/' + FolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        return {};
    // Without this the folder would be deleted when the local object goes out of scope, before the
    // caller could write into it.
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

QString MailFoldersPlace() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return base.isEmpty() || !QFileInfo(base).isDir() ? QDir::tempPath() : base;
}

int RemoveOldMailFolders(const QString& place, const QDateTime& now) {
    int removed = 0;
    const QFileInfoList found =
        QDir(place).entryInfoList({FolderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : found) {
        // The place can be a temporary folder shared with other users, so a matching name does not
        // prove whose folder it is. With now at Tuesday 10:00, a folder last changed on Monday at
        // 10:01 stays and one changed at 10:00 goes.
        if (folder.isSymLink() || folder.ownerId() != ::getuid() ||
            folder.lastModified() > now.addDays(-1))
            continue;
        if (QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

MailOutcome SendProposalByEmail(const Proposal& proposal) {
    MailOutcome outcome;
    const QString folder = privateFolder();
    if (folder.isEmpty()) {
        MsgBox(QStringLiteral("The proposal could not be sent: no private folder could be made "
                              "for its PDF file in %1.")
                   .arg(QDir::toNativeSeparators(QDir::tempPath())),
               MailTitle);
        return outcome;
    }
    const QString path = QDir(folder).filePath(QFileInfo(ProposedPdfPath(proposal)).fileName());
    try {
        WriteProposalPdf(proposal, path);
    } catch (const RuntimeError& failure) {
        MsgBox(QStringLiteral("The proposal could not be sent: its PDF file could not be "
                              "written.\n\n%1")
                   .arg(failure.message()),
               MailTitle);
        return outcome;
    }
    // Set before the mail program is tried, so that a failed start still gives the caller the
    // written file.
    outcome.pdfPath = path;
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    const QStringList arguments{QStringLiteral("--subject"), proposal.title(),
                                QStringLiteral("--attach"), path};
    // Success here means only that the process started; its exit code is not seen.
    if (mailer.isEmpty() || !QProcess::startDetached(mailer, arguments)) {
        MsgBox(QStringLiteral("The mail program could not be started (%1). The proposal has been "
                              "written as\n%2\n\nAttach that file to a message to your customer "
                              "by hand.")
                   .arg(mailer.isEmpty() ? QStringLiteral("xdg-email was not found; on Debian it "
                                                          "comes with the xdg-utils package")
                                         : QStringLiteral("xdg-email would not start"),
                        QDir::toNativeSeparators(path)),
               MailTitle);
        return outcome;
    }
    outcome.started = true;
    return outcome;
}
