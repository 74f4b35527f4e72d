#include "PageOutput.h"

#include "AppInfo.h"
#include "Desktop.h"
#include "FileReplacement.h"
#include "PdfAuthor.h"
#include "PrintRoutines.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace {

const QString SaveTitle = QStringLiteral("Save as PDF");

} // namespace

void WriteProposalPdf(const Proposal& proposal, const QString& path,
                      const std::optional<QString>& copyLabel) {
    // Qt writes the file where it is told, and does not report a write that failed (a full
    // disk leaves an empty or a torn file): the draft is written aside and checked, and only
    // a complete one replaces the destination.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw RuntimeError(RuntimeError::PathFileAccessError, QDir::tempPath());
    const QString draftPath = scratch.filePath(QStringLiteral("page.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(draftPath);
    pdf.setDocName(proposal.title());
    pdf.setCreator(App::Title());
    PrintProposalOn(pdf, proposal, copyLabel);

    QFile draft(draftPath);
    const QByteArray page = finishedPdf(
        draft.open(QIODevice::ReadOnly) ? draft.readAll() : QByteArray(), proposal.business.name);
    if (page.isEmpty()) {
        const QString folder = QDir::toNativeSeparators(scratch.path());
        const bool full = QStorageInfo(scratch.path()).bytesAvailable() < 64 * 1024;
        throw RuntimeError(
            full ? RuntimeError::DiskFull : RuntimeError::PathFileAccessError,
            QStringLiteral("%1: the page came out %2 in the temporary folder %3")
                .arg(RuntimeError::standardDescription(full ? RuntimeError::DiskFull
                                                            : RuntimeError::PathFileAccessError),
                     draft.size() == 0 ? QStringLiteral("empty") : QStringLiteral("incomplete"),
                     QFileInfo(folder).absolutePath()),
            scratch.path());
    }
    // A file the user chose: a link there is the user's own and is followed.
    FileReplacement target(path, FileReplacement::Links::Follow);
    target.write(page);
    target.commit();
}

QString ProposalPdfName(const Proposal& proposal, const std::optional<QString>& copyLabel) {
    QString name = proposal.title();
    if (copyLabel && !copyLabel->trimmed().isEmpty())
        name += QStringLiteral(" - ") + copyLabel->trimmed();
    // The title is the file's name; a slash would make it a folder.
    name.replace(u'/', u'-');
    name.replace(u'\\', u'-');
    if (name.endsWith(QStringLiteral(" - ")))
        name.chop(3);
    return name.trimmed() + QStringLiteral(".pdf");
}

QString ProposedPdfPath(const Proposal& proposal) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(ProposalPdfName(proposal));
}

bool SaveProposalAsPdf(const Proposal& proposal, const std::optional<QString>& copyLabel) {
    if (PageCannotBeMadeIsTold(proposal))
        return false;
    QString path = desktop().chooseSaveFile(SaveTitle, ProposedPdfPath(proposal),
                                            QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
        // The dialog asked about the name as typed, not about this one.
        if (QFileInfo::exists(path) &&
            !AskYesNo(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                          .arg(QDir::toNativeSeparators(path)),
                      SaveTitle))
            return false;
    }
    if (App::IsDataFolderFile(path)) {
        MsgBox(QStringLiteral("The PDF file was not saved: %1 is a file of Larkspan's data folder, "
                              "and could replace the program's own files.\n\nChoose another "
                              "folder.")
                   .arg(QDir::toNativeSeparators(path)),
               SaveTitle);
        return false;
    }
    try {
        WriteProposalPdf(proposal, path, copyLabel);
    } catch (const RuntimeError& failure) {
        // A failure on the way to the chosen file, or before it: the page made aside.
        const bool atTheFile = failure.path().isEmpty() || failure.path() == path;
        MsgBox(QStringLiteral("The PDF file could not be written:\n%1\n\n%2.\n\nNothing was saved. "
                              "%3")
                   .arg(QDir::toNativeSeparators(path), failure.description(),
                        atTheFile ? QStringLiteral("Choose another folder or file name and try "
                                                   "again.")
                                  : QStringLiteral("Make room on the disk of the temporary "
                                                   "folder and try again.")),
               SaveTitle);
        return false;
    }
    MsgBox(QStringLiteral("The proposal was saved as a PDF file:\n%1")
               .arg(QDir::toNativeSeparators(path)),
           SaveTitle);
    return true;
}

void PreviewProposal(const Proposal& proposal, const std::optional<QString>& copyLabel) {
    // No empty preview: what keeps the page from being made is told instead.
    if (PageCannotBeMadeIsTold(proposal))
        return;
    QPrinter sheet(QPrinter::HighResolution);
    sheet.setDocName(proposal.title());
    desktop().showPrintPreview(sheet, [&](QPrinter& printer) {
        // The preview's window asks for the page from inside its own event; a failure is
        // told here and goes no further.
        try {
            PrintProposalOn(printer, proposal, copyLabel);
        } catch (const RuntimeError&) {
            MsgBox(QStringLiteral("A failure occurred while printing"),
                   QStringLiteral("Printer Failure"));
        }
    });
}
